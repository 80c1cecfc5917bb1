#include "itemvaluetext.h"
#include "argtext.h"

#include "constructioninfotable.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "photoitemvaluestore.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr int kTextBytes = 1023;

struct ItemNumber {
    qint32 itemId;
    qint32 entry;  // 0 when the number names the item itself
};

ItemNumber splitItemNumber(qint64 v)
{
    if (v >= 9 && v <= 17) return {9, qint32(v - 8)};
    if (v >= 100 && v <= 999) return {qint32(v / 10 * 10), qint32(v % 10 + 1)};
    return {qint32(v), 0};
}
}  // namespace

void* CItemValueText::Slot::of(int dataType)
{
    switch (dataType) {
    case 1: return &boolean;
    case 2: return &byte;
    case 3: return &integer;
    case 4: return &longValue;
    case 7: return &dbl;
    case 8: return &date;
    case 10: case 12: return &text;
    default: return nullptr;
    }
}

CItemValueText::CItemValueText(const CItemDefinitionTable* definitions) : m_definitions(definitions) {}
CItemValueText::~CItemValueText() = default;

qint64 CItemValueText::LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || (text[i].unicode() >= 9 && text[i].unicode() <= 13))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
    qint64 v = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        v = v * 10 + (text[i].unicode() - '0');
        if (v > (qint64(1) << 40)) break;  // far beyond every column type
    }
    return negative ? -v : v;
}

QString CItemValueText::ValueToText(int dataType, const void* slot)
{
    if (!slot) return {};
    switch (dataType) {
    case 1: return *static_cast<const qint32*>(slot) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    case 2: return QString::number(*static_cast<const quint8*>(slot));
    case 3: return QString::number(*static_cast<const qint16*>(slot));
    case 4: return QString::number(*static_cast<const qint32*>(slot));
    case 7: return QString::asprintf("%f", *static_cast<const double*>(slot));
    case 8: {
        const DbDateTime& d = *static_cast<const DbDateTime*>(slot);
        return QStringLiteral("%1/%2/%3").arg(rz::argText(d.year), rz::argText(d.month), rz::argText(d.day));
    }
    case 10: case 12: return *static_cast<const QString*>(slot);
    default: return {};
    }
}

int CItemValueText::TextToValue(int dataType, const QString& text, void* slot)
{
    if (!slot) return DAO_FAILED;
    switch (dataType) {
    case 1: *static_cast<qint32*>(slot) = qint32(LeadingInteger(text)); return DAO_OK;
    case 2: *static_cast<quint8*>(slot) = quint8(LeadingInteger(text)); return DAO_OK;
    case 3: *static_cast<qint16*>(slot) = qint16(LeadingInteger(text)); return DAO_OK;
    case 4: *static_cast<qint32*>(slot) = qint32(LeadingInteger(text)); return DAO_OK;
    case 7: *static_cast<double*>(slot) = std::atof(text.toLatin1().constData()); return DAO_OK;
    case 8: {
        const QChar sep = text.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-');
        const int first = text.indexOf(sep);
        const int second = first < 0 ? -1 : text.indexOf(sep, first + 1);
        if (first < 0 || second < 0) return DAO_NULL_ARGUMENT;  // no date to store
        DbDateTime d;
        d.year = qint32(LeadingInteger(text.left(first)));
        d.month = qint32(LeadingInteger(text.mid(first + 1, second - first - 1)));
        d.day = qint32(LeadingInteger(text.mid(second + 1)));
        if (d.isNull()) return DAO_NULL_ARGUMENT;
        *static_cast<DbDateTime*>(slot) = d;
        return DAO_OK;
    }
    case 10: case 12: *static_cast<QString*>(slot) = text; return DAO_OK;
    default: return DAO_FAILED;
    }
}

bool CItemValueText::findItem(qint32 itemId, qint16 category, ItemDefinition* def) const
{
    if (!m_definitions) return false;
    return m_definitions->FindItem(itemId, category, def) == 0 && def->ItemID == itemId;
}

void CItemValueText::fillKeys(ItemValueRecord* r, const ItemDefinition& def, qint32 outerKey, qint32 innerKey)
{
    r->ItemID = def.ItemID;
    r->KeyCount = def.Level;
    r->Definition = def;
    if (def.Level == 1) {
        r->Keys[0] = innerKey;
    } else if (def.Level == 2) {
        r->Keys[0] = outerKey;
        r->Keys[1] = innerKey;
    }
    r->BufferSize = kTextBytes;
}

bool CItemValueText::request(const QString& itemId, qint16 category, qint32 outerKey, qint32 innerKey,
                             ItemValueRecord* r) const
{
    ItemDefinition def;
    if (!findItem(qint32(LeadingInteger(itemId)), category, &def)) return false;
    fillKeys(r, def, outerKey, innerKey);
    return true;
}

CDaoDatabase* CItemValueText::database(const char* fileName) const
{
    return GetPooledFolderDatabase(m_dataFolder, QLatin1String(fileName));
}

int CItemValueText::readPhoto(qint32 photoId, const ItemDefinition& def, ItemValueRecord* r, Slot* slot, QString* out)
{
    CDaoDatabase* db = database("Photo.mdb");
    if (!db || !m_photoStore) return DAO_FAILED;
    r->ValueBuffer = slot->of(def.DataType);
    const int rc = m_photoStore->ReadPhotoItem(photoId, r, db);
    if (rc == DAO_OK && r->ValueBuffer) *out = ValueToText(def.DataType, r->ValueBuffer);
    return rc;
}

int CItemValueText::GetPhotoItemValue(const QString& photoId, const QString& itemId, QString* out, qint32 outerKey,
                                      qint32 innerKey)
{
    ItemValueRecord r;
    if (!out || !request(itemId, 1, outerKey, innerKey, &r)) return DAO_FAILED;
    Slot slot;
    return readPhoto(qint32(LeadingInteger(photoId)), r.Definition, &r, &slot, out);
}

int CItemValueText::SetPhotoItemValue(const QString& photoId, const QString& itemId, const QString& value, qint32 outerKey,
                                      qint32 innerKey)
{
    ItemValueRecord r;
    if (!request(itemId, 1, outerKey, innerKey, &r)) return DAO_FAILED;
    const qint16 type = r.Definition.DataType;
    Slot slot;
    r.ValueBuffer = slot.of(type);
    if (r.ValueBuffer) {
        const int parsed = TextToValue(type, value, r.ValueBuffer);
        if (parsed != DAO_OK) return parsed;
    }
    CDaoDatabase* db = database("Photo.mdb");
    if (!db || !m_photoStore) return DAO_FAILED;
    return m_photoStore->WritePhotoItem(qint32(LeadingInteger(photoId)), &r, db);
}

int CItemValueText::GetWorkItemValue(const QString& itemId, QString* out, qint32 outerKey, qint32 innerKey)
{
    ItemValueRecord r;
    if (!out || !request(itemId, 0, outerKey, innerKey, &r)) return DAO_FAILED;
    CDaoDatabase* db = database(CConstructionTable::kFileName);
    if (!db) return DAO_FAILED;
    const qint16 type = r.Definition.DataType;
    Slot slot;
    // A type without storage is read into a spare slot that the read leaves alone.
    r.ValueBuffer = slot.of(type) ? slot.of(type) : &slot.text;
    CConstructionInfoTable table;
    const int rc = table.ReadInfoRecord(&r, db);
    if (rc == DAO_OK && slot.of(type)) *out = ValueToText(type, r.ValueBuffer);
    return rc;
}

int CItemValueText::ReadWorkItemValue(const QString& itemId, QString* out, qint32 outerKey, qint32 innerKey)
{
    const QString path = m_dataFolder.endsWith(u'/') ? m_dataFolder + QLatin1String(CConstructionTable::kFileName)
                                                     : m_dataFolder + u'/' + QLatin1String(CConstructionTable::kFileName);
    const CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (!pool || m_dataFolder.isEmpty() || pool->HeldUnderName(path)) return GetWorkItemValue(itemId, out, outerKey, innerKey);
    ItemValueRecord r;
    if (!out || !request(itemId, 0, outerKey, innerKey, &r)) return DAO_FAILED;
    db::Database file;
    try {
        file.open(path, db::Database::Shared);
    } catch (const std::exception&) {
        return DAO_FAILED;
    }
    const qint16 type = r.Definition.DataType;
    Slot slot;
    r.ValueBuffer = slot.of(type) ? slot.of(type) : &slot.text;
    int rc = DAO_FAILED;
    {
        CConstructionInfoTable table;
        rc = table.ReadInfoRecord(&r, &file);
    }
    if (rc == DAO_OK && slot.of(type)) *out = ValueToText(type, r.ValueBuffer);
    return rc;
}

int CItemValueText::SetWorkItemValue(const QString& itemId, const QString& value, qint32 outerKey, qint32 innerKey)
{
    ItemValueRecord r;
    if (!request(itemId, 0, outerKey, innerKey, &r)) return DAO_FAILED;
    const qint16 type = r.Definition.DataType;
    Slot slot;
    r.ValueBuffer = slot.of(type);
    if (r.ValueBuffer) {
        const int parsed = TextToValue(type, value, r.ValueBuffer);
        if (parsed != DAO_OK) return parsed;
    } else {
        return DAO_OK;  // nothing to store for this type
    }
    CDaoDatabase* db = database(CConstructionTable::kFileName);
    if (!db) return DAO_FAILED;
    CConstructionInfoTable table;
    return table.WriteInfoRecord(&r, db);
}

int CItemValueText::GetItemValueText(const QString& itemNumber, QString* out, const QString& photoId, qint32 innerKey,
                                     qint32 outerKey)
{
    const qint64 v = LeadingInteger(itemNumber);
    const ItemNumber n = splitItemNumber(v);
    if (v >= 9 && v <= 17) {
        innerKey = n.entry;
    } else if (v >= 100 && v <= 999) {
        ItemDefinition def;
        if (findItem(n.itemId, 1, &def)) {
            if (def.Level == 2) {
                if (outerKey == 0) outerKey = n.entry;
            } else if (innerKey == 1) {
                innerKey = n.entry;
            }
        }
    }
    return GetPhotoItemValue(photoId, QString::number(n.itemId), out, outerKey, innerKey);
}

int CItemValueText::SetItemValueFromText(const QString& itemNumber, const QString& value, const QString& photoId,
                                         qint32 innerKey, qint32 outerKey)
{
    const qint64 v = LeadingInteger(itemNumber);
    const ItemNumber n = splitItemNumber(v);
    if (v >= 9 && v <= 17) innerKey = n.entry;
    else if (v >= 100 && v <= 999 && innerKey == 1) innerKey = n.entry;
    return SetPhotoItemValue(photoId, QString::number(n.itemId), value, outerKey, innerKey);
}

int CItemValueText::ReadItemTextsForPhotos(const QStringList& itemNumbers, const QStringList& photoIds,
                                           const QList<qint16>& entryCounts, QStringList* out,
                                           const std::function<void()>& progress)
{
    if (!out || !m_definitions) return 1;
    QList<qint32> ids;
    for (const QString& s : itemNumbers) ids << splitItemNumber(LeadingInteger(s)).itemId;
    QList<ItemDefinition> found;
    m_definitions->FindItems(ids, 1, &found);
    // The j-th item is used only when the j-th definition found is its own.
    QList<const ItemDefinition*> defs;
    for (qsizetype j = 0; j < ids.size(); ++j) defs << (j < found.size() && found[j].ItemID == ids[j] ? &found[j] : nullptr);
    QList<QStringList> texts;
    readItemTexts(itemNumbers, defs, photoIds, entryCounts, &texts, progress);
    for (qsizetype p = 0; p < photoIds.size(); ++p)
        for (qsizetype j = 0; j < texts.size(); ++j)
            if (defs[j]) out->append(texts[j].value(p));
    return 1;
}

int CItemValueText::ReadItemTextsByItem(const QStringList& itemNumbers, const QStringList& photoIds, const QList<qint16>& entryCounts,
                                        QList<QStringList>* texts, QList<bool>* defined, const std::function<void()>& progress)
{
    if (!texts) return 1;
    texts->clear();
    if (defined) defined->clear();
    if (!m_definitions) return 1;
    // Each item's own definition (none for an item the standard does not define).
    QList<const ItemDefinition*> defs;
    for (const QString& s : itemNumbers) defs << m_definitions->FindItem(splitItemNumber(LeadingInteger(s)).itemId, 1);
    readItemTexts(itemNumbers, defs, photoIds, entryCounts, texts, progress);
    if (defined)
        for (const ItemDefinition* d : std::as_const(defs)) defined->append(d != nullptr);
    return 1;
}

void CItemValueText::readItemTexts(const QStringList& itemNumbers, const QList<const ItemDefinition*>& defs, const QStringList& photoIds,
                                   const QList<qint16>& entryCounts, QList<QStringList>* texts, const std::function<void()>& progress)
{
    QList<qint32> ids;
    QList<qint32> entries;
    for (const QString& s : itemNumbers) {
        const ItemNumber n = splitItemNumber(LeadingInteger(s));
        ids << n.itemId;
        entries << (n.entry ? n.entry : 1);
    }
    QList<qint32> photos;
    for (const QString& photo : photoIds) photos << qint32(LeadingInteger(photo));
    CDaoDatabase* db = database("Photo.mdb");
    // (*texts)[j][p]: the j-th item's text of the p-th photo. The items of one id (the entries of
    // a repeated item), and the items of one table found by the same keys, are read for all
    // photos at once, in one pass of their table.
    texts->fill(QStringList(photos.size()), ids.size());
    QList<bool> done(ids.size(), false);
    auto hasStorage = [](const ItemDefinition& d) { return Slot().of(d.DataType) != nullptr; };
    auto sameRows = [&hasStorage](const ItemDefinition& a, const ItemDefinition& b) {
        if (a.DBTableName != b.DBTableName || a.Level != b.Level || !hasStorage(a) || !hasStorage(b)) return false;
        for (int k = 1; k <= qBound(0, int(a.Level), 9); ++k)
            if (a.keyColumn(k) != b.keyColumn(k)) return false;
        return true;
    };
    for (qsizetype first = 0; first < ids.size(); ++first) {
        if (done[first] || !defs[first]) continue;
        struct Part {
            qsizetype item;
            const ItemDefinition* def;
            QList<std::pair<qint32, qint32>> keys;
        };
        QList<Part> parts;
        for (qsizetype j = first; j < ids.size(); ++j) {
            if (done[j] || !defs[j]) continue;
            if (ids[j] != ids[first] && !sameRows(*defs[first], *defs[j])) continue;
            done[j] = true;
            const ItemDefinition& def = *defs[j];
            const int count = qMax<int>(1, j < entryCounts.size() ? entryCounts[j] : 1);
            Part part{j, &def, {}};
            if (def.Level == 2) {
                for (int e = 0; e < count; ++e) part.keys.append({entries[j], e + 1});
            } else if (def.Level == 1 && def.PhotoInfoCategory == 1) {
                for (int e = 0; e < count; ++e) part.keys.append({entries[j] + e, 0});
            } else {
                part.keys.append({entries[j], 0});
            }
            parts << part;
        }
        qsizetype perPhoto = 0;
        for (const Part& part : std::as_const(parts)) perPhoto += part.keys.size();
        const qsizetype total = photos.size() * perPhoto;
        std::vector<Slot> buffers(static_cast<size_t>(total));
        QList<qint32> owners;
        owners.reserve(total);
        QList<ItemValueRecord> requests(total);
        for (qsizetype p = 0, i = 0; p < photos.size(); ++p) {
            for (const Part& part : std::as_const(parts)) {
                for (const auto& [k1, k2] : part.keys) {
                    ItemValueRecord& r = requests[i];
                    fillKeys(&r, *part.def, 0, 0);
                    r.Keys[0] = k1;
                    r.Keys[1] = k2;
                    r.ValueBuffer = buffers[size_t(i)].of(part.def->DataType);
                    owners << photos[p];
                    ++i;
                }
            }
        }
        QList<int> codes;
        if (db && m_photoStore) m_photoStore->ReadPhotoItems(owners, &requests, db, &codes);
        for (qsizetype p = 0, i = 0; p < photos.size(); ++p) {
            for (const Part& part : std::as_const(parts)) {
                QStringList lines;
                for (qsizetype e = 0; e < part.keys.size(); ++e, ++i) {
                    const ItemValueRecord& r = requests[i];
                    lines << (codes.value(i, DAO_FAILED) == DAO_OK && r.ValueBuffer ? ValueToText(part.def->DataType, r.ValueBuffer) : QString());
                }
                (*texts)[part.item][p] = lines.join(QLatin1Char('\n'));
            }
        }
    }
    if (progress)
        for (qsizetype p = 0; p < photos.size(); ++p) progress();
}
