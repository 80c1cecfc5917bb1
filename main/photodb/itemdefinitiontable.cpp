/*
 * Caches the item definitions of one delivery standard, answers lookups from that cache, and reads
 * the photo-check settings from the standard's folder. Folder and key must be set first, then
 * LoadDefinitions fills two parallel lists, full definitions and short summaries; the lookups scan
 * the definitions, while the necessary-item methods filter the summaries. A changed folder or key
 * empties the definitions, which is the signal for the next load to read again. The Read...
 * methods and CheckStandardDatabase bypass the cache and query the item database through readNth
 * on each call.
 */
#include "itemdefinitiontable.h"

#include "formatcategoryquery.h"
#include "photodatabase.h"
#include "daoresult.h"
#include "profileini.h"

#include <QDir>

namespace {
constexpr int kSnapshot = 4;
constexpr int kReadOnly = 4;

// Keeps just the fields that CountNecessaryItems and CollectNecessaryItems filter on, plus the
// name.
ItemSummary summaryOf(const ItemDefinition& d)
{
    ItemSummary s;
    s.ItemID = d.ItemID;
    s.ItemName = d.ItemName;
    s.InformationCategory = d.InformationCategory;
    s.EnableChange = d.EnableChange;
    s.Necessary = d.Necessary;
    return s;
}
}  // namespace

CItemDefinitionTable::CItemDefinitionTable() = default;
CItemDefinitionTable::~CItemDefinitionTable() = default;

void CItemDefinitionTable::SetStandardFolder(const QString& folder)
{
    // The key alone does not name the file: a maker's and a user's standard of the same name
    // live in different folders.
    if (folder != m_folder) m_definitions.clear();
    m_folder = folder;
}

QString CItemDefinitionTable::SetStandardKey(const QString& key)
{
    QString previous = m_key;
    if (key != m_key) m_definitions.clear();
    m_key = key;
    return previous;
}

// The separator is added only when needed: folder "C:/std" and key "A" give "C:/std/A.MDB". An
// empty folder adds none, so the path stays relative instead of pointing at the root.
QString CItemDefinitionTable::GetStandardDatabasePath() const
{
    QString folder = m_folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + m_key + QStringLiteral(".MDB");
}

int CItemDefinitionTable::LoadDefinitions()
{
    // An empty list means "not loaded", so a failed load, or a table without rows, is tried again
    // on the next call.
    if (!m_definitions.isEmpty()) return 0;
    const QString path = GetStandardDatabasePath();
    CFormatCategoryTable table;
    const int rc = table.OpenCategories(path, kSnapshot, kReadOnly);
    if (rc != 0) {
        // The count of -1 makes GetItemAt refuse every n and the necessary-item loops run zero
        // times, whatever m_summaries still holds.
        m_itemCount = -1;
        const QString file = QDir::toNativeSeparators(path);
        switch (rc) {
        case DAO_FILE_NOT_FOUND: m_lastError = QStringLiteral("%1: the item database does not exist").arg(file); break;
        case DAO_OPEN_FAILED: m_lastError = QStringLiteral("%1: the item database cannot be opened (damaged or not a database)").arg(file); break;
        case DAO_RECORDSET_OPEN_FAILED: m_lastError = QStringLiteral("%1: TBL_FORMAT_CATEGORY cannot be read").arg(file); break;
        default: m_lastError = QStringLiteral("%1: the item database cannot be read (code %2)").arg(file, QString::number(rc)); break;
        }
        return 1;
    }
    m_lastError.clear();
    const int rows = table.GetRecordCount();
    int loaded = 0;
    if (rows > 0) {
        // Both lists are sized up front and filled by row number, so that slot i of each describes
        // the same row.
        m_summaries = QList<ItemSummary>(rows);
        m_definitions = QList<ItemDefinition>(rows);
        for (int i = 0; i < rows; ++i) {
            // A fresh record for each row: ReadCategory leaves a field alone when its column is
            // Null, so a reused record would carry over the previous row's value.
            ItemDefinition d;
            if (table.ReadCategory(&d) == 0) {
                m_definitions[i] = d;
                m_summaries[i] = summaryOf(d);
                ++loaded;
            }
            // A row that cannot be read stays a zeroed slot; the rows after it are still read.
            table.MoveNext();
        }
    }
    m_itemCount = loaded;
    table.CloseRecordset(1);
    return 0;
}

int CItemDefinitionTable::GetItemAt(int n, ItemDefinition* out) const
{
    // The list size is checked besides the count because a new folder or key empties the list
    // while m_itemCount keeps its value until the next load.
    if (!out || n < 1 || n > m_itemCount || n > m_definitions.size()) return 2;
    *out = m_definitions[n - 1];
    return 0;
}

// The pointer refers into the cache and is valid only until the folder or key changes; use the
// copying overload to keep a definition longer.
const ItemDefinition* CItemDefinitionTable::FindItem(qint32 itemId, qint16 category) const
{
    for (const ItemDefinition& d : m_definitions)
        if (d.ItemID == itemId && d.InformationCategory == category) return &d;
    return nullptr;
}

int CItemDefinitionTable::FindItem(qint32 itemId, qint16 category, ItemDefinition* out) const
{
    if (!out) return 2;
    const ItemDefinition* d = FindItem(itemId, category);
    if (!d) return kItemNotFound;
    *out = *d;
    return 0;
}

int CItemDefinitionTable::GetItemName(qint32 itemId, qint16 category, QString* out) const
{
    if (!out) return 2;
    const ItemDefinition* d = FindItem(itemId, category);
    if (!d) return kItemNotFound;
    *out = d->ItemName;
    return 0;
}

// Existing contents of out are kept, and an id listed twice is appended twice. The result depends
// on what this call appended, not on the size of out.
int CItemDefinitionTable::FindItems(const QList<qint32>& itemIds, qint16 category, QList<ItemDefinition>* out) const
{
    if (!out) return 2;
    int appended = 0;
    for (qint32 id : itemIds) {
        if (const ItemDefinition* d = FindItem(id, category)) {
            out->append(*d);
            ++appended;
        }
    }
    return appended > 0 ? 0 : kItemNotFound;
}

int CItemDefinitionTable::CountNecessaryItems() const
{
    int count = 0;
    const int n = qMin<qsizetype>(qMax(m_itemCount, 0), m_summaries.size());
    for (int i = 0; i < n; ++i) {
        const ItemSummary& s = m_summaries[i];
        if (s.InformationCategory == kPhotoInformation && s.EnableChange == 1 && s.Necessary == 0) ++count;
    }
    return count;
}

// With an unchanged cache, the number from CountNecessaryItems is the matching value for expected.
// A summary whose definition is no longer cached adds nothing, so the sizes then differ and the
// result is 0.
int CItemDefinitionTable::CollectNecessaryItems(int expected, QList<ItemDefinition>* out) const
{
    if (!out) return 0;
    out->clear();
    const int n = qMin<qsizetype>(qMax(m_itemCount, 0), m_summaries.size());
    for (int i = 0; i < n; ++i) {
        const ItemSummary& s = m_summaries[i];
        if (s.InformationCategory != kPhotoInformation || s.EnableChange != 1 || s.Necessary != 0) continue;
        if (const ItemDefinition* d = FindItem(s.ItemID, kPhotoInformation)) out->append(*d);
    }
    return out->size() == expected ? 1 : 0;
}

int CItemDefinitionTable::readNth(int n, qint16 category, QString* itemName, QString* itemIdText, int* multiInput,
                                  qint16* group)
{
    if (!itemName || !itemIdText || !multiInput) return 2;
    // The query takes n as a qint16; without the upper limit, 32768 would wrap to -32768.
    if (n < 1 || n > 0x7fff) return -1;
    // The query fills locals first, so the caller's name, id and multi-input values stay untouched
    // when it fails.
    QString id, name;
    int multi = 0;
    CFormatCategoryQuery query;
    const int rc = query.OpenByInformationCategory(qint16(n), GetStandardDatabasePath(), category, &id, &name, &multi, group);
    if (rc != 0) return rc;
    *itemIdText = id;
    *itemName = name;
    *multiInput = multi;
    return 0;
}

// A result of 0 does not tell a failed read from an item in another group; in the second case the
// outputs have been written.
int CItemDefinitionTable::ReadCategoryItems(int n, QString* itemName, QString* itemIdText, int* multiInput)
{
    qint16 group = 0;
    if (readNth(n, kPhotoInformation, itemName, itemIdText, multiInput, &group) != 0) return 0;
    return group == 1 || group == 2 ? group : 0;
}

int CItemDefinitionTable::ReadCategoryItemNames(int n, QString* itemName, QString* itemIdText, int* multiInput)
{
    return readNth(n, kWorkInformation, itemName, itemIdText, multiInput, nullptr);
}

// Unlike ReadCategoryItems, passes a failing code of readNth on to the caller.
int CItemDefinitionTable::ReadWorkItemWithCategory(int n, QString* itemName, QString* itemIdText, int* multiInput)
{
    qint16 group = 0;
    const int rc = readNth(n, kWorkInformation, itemName, itemIdText, multiInput, &group);
    if (rc != 0) return rc;
    return group == 1 || group == 2 ? group : 0;
}

int CItemDefinitionTable::CheckStandardDatabase()
{
    QString name, id;
    int multi = 0;
    return ReadCategoryItemNames(1, &name, &id, &multi) == 0 ? 0 : -1;
}

int CItemDefinitionTable::LoadPhotoCheckSettings()
{
    // Cleared first, so that each early return below leaves GetPhotoCheckSettings giving null
    // rather than the settings of an earlier load.
    m_checkLoaded = false;
    m_check.otherKinds.clear();
    m_check.entries.clear();

    QString folder = m_folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const ProfileIni ini(folder + QStringLiteral("Check.ini"));
    const int count = ini.intValue(QStringLiteral("PHOTOCHECKCOUNT"), QStringLiteral("datacount"), 0);
    if (count <= 0) return 0;

    // Sections that are not in the file are skipped anyway; a damaged count must not make the
    // loop run for billions of absent sections.
    int last = 0;
    // Finds the highest numbered section within count. With a datacount of 2000000000 and sections
    // 1, 2 and 5, last becomes 5; sections 3 and 4 then yield no KUBUN and are skipped. Names that
    // are not numbers fail toInt and are ignored.
    for (const QString& section : ini.sections()) {
        bool ok = false;
        const int i = section.toInt(&ok);
        if (ok && i > last && i <= count) last = i;
    }

    QList<PhotoCheckEntry> entries;
    for (int i = 1; i <= last; ++i) {
        const QString section = QString::number(i);
        PhotoCheckEntry e;
        e.division = ini.value(section, QStringLiteral("KUBUN"));
        // An entry counts only with a division and three accepted necessities; one bad value drops
        // that entry, and the following sections are still read.
        if (e.division.isEmpty()) continue;
        e.workTypeNecessity = ParseNecessity(ini.value(section, QStringLiteral("KOUSYU")));
        if (e.workTypeNecessity < 0) continue;
        e.kindNecessity = ParseNecessity(ini.value(section, QStringLiteral("SYUBETU")));
        if (e.kindNecessity < 0) continue;
        e.subKindNecessity = ParseNecessity(ini.value(section, QStringLiteral("SAIBETU")));
        if (e.subKindNecessity < 0) continue;
        entries.append(e);
    }
    if (entries.isEmpty()) return 0;

    m_check.entries = entries;
    m_check.frequentSubmissionFlag = ini.intValue(QStringLiteral("FREQUENTSUBMITCHECKFLAG"), QStringLiteral("check"), 0);
    // The words from here on are fixed and do not come from Check.ini.
    m_check.constructionWord = QStringLiteral("工事");
    m_check.otherKinds = {QStringLiteral("測量"), QStringLiteral("調査"), QStringLiteral("地質"),
                          QStringLiteral("広報"), QStringLiteral("設計"), QStringLiteral("その他")};
    // Set last, once every field is filled, because it is what makes the settings visible to
    // callers.
    m_checkLoaded = true;
    return 1;
}
