/*
 * Reads the input data XML of a data link and stores its values in the open work. The XML elements
 * are walked by path, each value is mapped to an item key, a group and an occurrence, checked
 * against the item's definition, converted where needed and written. Work information keeps a
 * value that is already stored, while photo information is written over. BuildItemList must run
 * before the walks, because only keys in its list are stored. Messages about photo values are
 * gathered until the photo is finished and then become findings with its title.
 */
#include "inputdatalinkreader.h"
#include "fileutils.h"

#include "checkresultlist.h"
#include "daodatabasepool.h"
#include "daoresult.h"
#include "inputchecker.h"
#include "itemdefinition.h"
#include "photodatabase.h"
#include "photofiling.h"
#include "photoregistrar.h"
#include "treenodelookup.h"
#include "vidavudoc.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

constexpr int kValueBuffer = 514;  // every value of the data is read as at most 513 bytes
// Absolute: the wrapper evaluates without a context node.
const QString kFiles = QStringLiteral("/RSaveElement/RSaveRoot/RFile");

// XPath positions count from 1, so the callers' loops run from 1 to the count.
QString indexed(const QString& path, int k) { return QStringLiteral("%1[%2]").arg(path, QString::number(k)); }

// Full-width digits and date separators as the single-byte ones, so that such a date is read.
QString halfWidthDate(const QString& value)
{
    QString out = value;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        // Full-width digits lie in one run from U+FF10, so U+FF15 becomes '5'. The minus sign and
        // the long vowel mark are taken as hyphens too; other characters pass unchanged.
        if (u >= 0xFF10 && u <= 0xFF19) c = QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0F) c = u'/';
        else if (u == 0xFF0D || u == 0x2212 || u == 0x30FC) c = u'-';
        else if (u == 0xFF0E) c = u'.';
    }
    return out;
}

QString quoted(const QString& s) { return QStringLiteral("\"") + s + QStringLiteral("\""); }

}  // namespace

CInputDataLinkReader::CInputDataLinkReader(CVidavuDoc* doc, CWorkPhotoStore* store) : m_doc(doc), m_store(store) {}

CInputDataLinkReader::~CInputDataLinkReader() = default;

int CInputDataLinkReader::LoadXml(const QString& path)
{
    // The former document is closed first, so after a failed load no values of an earlier source
    // can be read.
    m_xml.Close();
    m_loadError.clear();
    if (!QFileInfo(path).isFile()) {
        m_loadError = path + QStringLiteral(": ファイルがありません。");
        return 1;
    }
    // Positions belong to one document, so the file index must be built again after a load.
    m_filesIndexed = false;
    const int rc = m_xml.Load(path);
    // LoadErrorText has something to show even when the wrapper gives no text: the path stands in
    // its place.
    if (rc != 0) m_loadError = m_xml.LastErrorText().isEmpty() ? path : m_xml.LastErrorText();
    return rc;
}

void CInputDataLinkReader::CloseXml()
{
    m_xml.Close();
    m_filesIndexed = false;
}

void CInputDataLinkReader::indexFiles()
{
    // The index is built on first use and kept until the next load or close.
    if (m_filesIndexed) return;
    m_filesIndexed = true;
    m_fileIds.clear();
    m_filePositions.clear();
    // The kept node set lets PhotoElementPath bind one element by its position.
    m_xml.KeepNodes(QStringLiteral("files"), kFiles);
    if (m_xml.SelectNodes(kFiles) != 1) return;
    // k advances for an element without a FileID too, and an empty id is listed for it, so that
    // the numbers agree with the XPath positions. A repeated id collects several positions.
    for (int k = 1; m_xml.NextNode() == XmlResult::Ok; ++k) {
        QString id;
        m_xml.GetAttribute(QStringLiteral("FileID"), kValueBuffer, &id);
        m_fileIds << id;
        m_filePositions[id] << k;
    }
    m_xml.ReleaseSelection();
}

int CInputDataLinkReader::count(const QString& path)
{
    // The wrapper walks one current selection, so each helper here releases its own before another
    // path is selected. A path that cannot be selected counts as 0.
    if (m_xml.SelectNodes(path) != 1) return 0;
    const int n = qMax(0, m_xml.GetNodeCount());
    m_xml.ReleaseSelection();
    return n;
}

QString CInputDataLinkReader::attributeOf(const QString& path, const QString& name)
{
    QString value;
    if (m_xml.SelectNodes(path) != 1) return value;
    // Only the first matching element is asked; without a match the value stays empty.
    if (m_xml.GetNodeCount() >= 1 && m_xml.NextNode() == XmlResult::Ok) m_xml.GetAttribute(name, kValueBuffer, &value);
    m_xml.ReleaseSelection();
    return value;
}

QList<CInputDataLinkReader::NodeValue> CInputDataLinkReader::nodeValues(const QString& path)
{
    // The values are copied out before anything is stored, so the callers can select other paths
    // while they go through the list.
    QList<NodeValue> out;
    if (m_xml.SelectNodes(path + QStringLiteral("/RItem")) != 1) return out;
    while (m_xml.NextNode() == XmlResult::Ok) {
        NodeValue v;
        m_xml.GetAttribute(QStringLiteral("CatID"), kValueBuffer, &v.catId);
        m_xml.GetAttribute(QStringLiteral("InputID"), kValueBuffer, &v.inputId);
        m_xml.GetNodeText(kValueBuffer, &v.text);
        out << v;
    }
    m_xml.ReleaseSelection();
    return out;
}

QString CInputDataLinkReader::ResolveSourceFile(const QString& sourceFolder, const QString& relative)
{
    QString path;
    // Empty means outside the folder. A path inside it is returned without a test whether the file
    // exists, which the callers make themselves.
    return ResolveInFolder(sourceFolder, relative, &path) == FolderPlace::Outside ? QString() : path;
}

QString CInputDataLinkReader::CheckSourcePaths(const QString& sourceFolder)
{
    QStringList paths;
    // Photo and figure elements are taken wherever they stand in the document. Those without a
    // path are passed over; the first path leading outside is returned for the refusal message.
    if (m_xml.SelectNodes(QStringLiteral("//RFile | //RSubFile")) == 1) {
        while (m_xml.NextNode() == XmlResult::Ok) {
            QString p;
            if (m_xml.GetAttribute(QStringLiteral("FilePath"), kValueBuffer, &p) == XmlResult::Ok && !p.isEmpty()) paths << p;
        }
        m_xml.ReleaseSelection();
    }
    for (const QString& p : paths)
        if (ResolveSourceFile(sourceFolder, p).isEmpty()) return p;
    return {};
}

int CInputDataLinkReader::BuildItemList(int kind)
{
    m_items.clear();
    if (!m_store) return 0;
    // Work information takes its keys from the item definitions, photo information from the values
    // that text links can show. A return of 0 means there is nothing to store, and the callers
    // then skip the reading.
    if (kind == 0) {
        ItemDefinition def;
        for (int n = 1; n <= m_store->GetItemCount(); ++n) {
            if (m_store->GetItemAt(n, &def) != 0) break;
            if (def.InformationCategory != 0) continue;
            if (def.ConstructionInfoCategory == 1 || def.ConstructionInfoCategory == 2)
                m_items << ListedItem{QString::number(def.ItemID), def.MultiInput};
        }
    } else {
        int counter = 0;
        for (qint16 n = 1;; ++n) {
            QString name, id;
            int multi = 0;
            qint16 k = n;
            const int r = m_store->ResolveTextLinkValue(k, &name, &id, &multi, 0, counter);
            // Only -1 ends the walk; numbers that give other results than 1 or 2 are passed over.
            if (r == -1) break;
            if (r == 1 || r == 2) m_items << ListedItem{id, multi};
        }
    }
    return m_items.isEmpty() ? 0 : 1;
}

bool CInputDataLinkReader::IsListedItem(const QString& key) const
{
    for (const ListedItem& i : m_items)
        if (i.id == key) return true;
    return false;
}

QString CInputDataLinkReader::FindWorkHead()
{
    // The first root in this order that has a head supplies all work information; heads of the
    // other roots are not read.
    for (const char* root : {"INDEX_C", "PHOTO_JH", "PHOTO"}) {
        const QString path = QStringLiteral("/RSaveElement/RSaveRoot[@RootName = \"%1\"]/RHead").arg(QLatin1String(root));
        if (count(path) > 0) return path;
    }
    return {};
}

void CInputDataLinkReader::NormaliseItemKey(QString& key, int& occurrence)
{
    bool ok = false;
    const int k = key.toInt(&ok);
    if (!ok) return;
    // Some keys carry their occurrence in the number. 9 to 17 are occurrences 1 to 9 of item 9, so
    // "11" becomes item 9, occurrence 3. For three-digit keys the last digit counts from 0: "123"
    // becomes item 120, occurrence 4. An occurrence above 1 that the caller already knows is kept.
    if (k >= 9 && k < 18) {
        key = QStringLiteral("9");
        if (occurrence <= 1) occurrence = k - 8;
    } else if (k >= 100 && k < 1000) {
        key = QString::number(k / 10 * 10);
        if (occurrence <= 1) occurrence = k % 10 + 1;
    }
}

QPair<qint32, qint32> CInputDataLinkReader::RowKeys(const ItemDefinition& def, int group, int occurrence)
{
    // Gives the two row keys under which a value is stored. A level 1 item uses the occurrence
    // alone. For level 2, group -1 means the single first row, group 0 makes the occurrence the
    // first key, and a group above 0 is itself the first key: group 3, occurrence 2 gives {3, 2}.
    // Items of other levels have one value at {0, 0}.
    if (def.Level == 1) return {0, occurrence};
    if (def.Level == 2) {
        if (group == -1) return {1, 1};
        if (group == 0) return {occurrence, 1};
        return {group, occurrence};
    }
    return {0, 0};
}

int CInputDataLinkReader::readItems(bool work, const QString& photoIdText, const QString& path, int group, int firstOccurrence,
                                    const QString& forcedKey)
{
    // With a forced key each RItem is the next occurrence of that one item, and firstOccurrence is
    // not used. Otherwise neighbouring items with the same CatID are numbered on: A, A, B with
    // first occurrence 1 gives 1, 2, 1.
    const QList<NodeValue> nodes = nodeValues(path);
    QString previous;
    int running = firstOccurrence;
    int i = 0;
    for (const NodeValue& node : nodes) {
        ++i;
        QString key;
        int occurrence;
        if (!forcedKey.isEmpty()) {
            key = forcedKey;
            occurrence = i;
        } else {
            key = node.catId;
            running = (!key.isEmpty() && key == previous) ? running + 1 : firstOccurrence;
            // The key is remembered as the data gives it, before it is normalised, since the next
            // node is compared in that form.
            previous = key;
            // Only work information falls back to the InputID. Such items never continue a run,
            // because an empty CatID starts again at firstOccurrence.
            if (work && key.isEmpty()) key = node.inputId;
            occurrence = running;
        }
        // An empty value is skipped after it was counted, so the values behind it keep their own
        // rows.
        if (node.text.isEmpty()) continue;
        NormaliseItemKey(key, occurrence);
        // The count goes on from the occurrence found in the key. Two neighbours with key "12" are
        // stored as item 9, occurrences 4 and 5.
        if (forcedKey.isEmpty()) running = occurrence;
        if (!IsListedItem(key)) continue;
        if (work) StoreWorkItemValue(key, node.text, group, occurrence);
        else StorePhotoItemValue(photoIdText, key, node.text, group, occurrence);
    }
    return 1;
}

int CInputDataLinkReader::ReadWorkItems(const QString& path, int group, int firstOccurrence, const QString& forcedKey)
{
    return readItems(true, {}, path, group, firstOccurrence, forcedKey);
}

int CInputDataLinkReader::ReadWorkMultiItems(const QString& head, int group)
{
    const QString m = head + QStringLiteral("/RMultiItem");
    const int n = count(m);
    for (int k = 1; k <= n; ++k) {
        const QString mk = indexed(m, k);
        // The CatID of the multi item is the key for all values below it. Without one, the values
        // use their own keys and start at occurrence k.
        ReadWorkItems(mk, group, k, attributeOf(mk, QStringLiteral("CatID")));
    }
    return 1;
}

int CInputDataLinkReader::ReadWorkCategories(const QString& head)
{
    const QString c = head + QStringLiteral("/RMultCategory");
    const int n = count(c);
    for (int k = 1; k <= n; ++k) {
        const QString ck = indexed(c, k);
        const QString cat = attributeOf(ck, QStringLiteral("CatID"));
        // The category itself is recorded as chosen by the value "1". It does not pass the item
        // list; a definition for its key is enough.
        if (!cat.isEmpty()) StoreWorkItemValue(cat, QStringLiteral("1"), 0, 1);
        const QString t = ck + QStringLiteral("/RMultTopCategory");
        const int tops = count(t);
        for (int j = 1; j <= tops; ++j) {
            const QString tj = indexed(t, j);
            // The number of the top category serves as group and as first occurrence. In the third
            // one a level 1 item is stored at {0, 3}, and a level 2 item of its second subcategory
            // at {3, 2}.
            ReadWorkItems(tj, j, j, {});
            const QString s = tj + QStringLiteral("/RMultSubCategory");
            const int subs = count(s);
            for (int m = 1; m <= subs; ++m) ReadWorkItems(indexed(s, m), j, m, {});
        }
    }
    return 1;
}

int CInputDataLinkReader::ReadPhotoItems(const QString& photoIdText, const QString& path, int group, int firstOccurrence,
                                         const QString& forcedKey)
{
    // Numbers the values as the work information does, but does not fall back to the InputID for
    // an item without a CatID.
    return readItems(false, photoIdText, path, group, firstOccurrence, forcedKey);
}

int CInputDataLinkReader::ReadPhotoMultiItems(const QString& photoIdText, const QString& path, int group)
{
    const QString m = path + QStringLiteral("/RMultiItem");
    const int n = count(m);
    for (int k = 1; k <= n; ++k) {
        const QString mk = indexed(m, k);
        ReadPhotoItems(photoIdText, mk, group, k, attributeOf(mk, QStringLiteral("CatID")));
    }
    return 1;
}

int CInputDataLinkReader::ReadPhotoSubFiles(const QString& photoIdText, const QString& path)
{
    const QString r = path + QStringLiteral("/RSubFile");
    const int n = count(r);
    for (int s = 1; s <= n; ++s) {
        // The number is ours, never the data's.
        const QString ss = QStringLiteral("%1[@SubFileID = \"%2\"]").arg(r, QString::number(s));
        // Figure s starts at occurrence s with group 0, so a level 2 item lands at {s, 1}. Values
        // of its multi items use s as the group: the second value of such an item in figure 3
        // lands at {3, 2}.
        ReadPhotoItems(photoIdText, ss, 0, s, {});
        ReadPhotoMultiItems(photoIdText, ss, s);
    }
    return 1;
}

QList<QPair<QString, QString>> CInputDataLinkReader::TakePhotoMessages()
{
    QList<QPair<QString, QString>> out;
    // The swap empties the member, so messages of one photo are not shown again with the next.
    out.swap(m_photoMessages);
    return out;
}

void CInputDataLinkReader::addWorkRow(const ItemDefinition& def, const QString& value, const QString& message)
{
    if (!m_checkList) return;
    CheckResultRow row;
    row.Place = QStringLiteral("工事情報");
    row.Item = QStringLiteral("[%1] %2").arg(def.ItemName, value);
    row.Content = message;
    m_checkList->AddRow(row);
}

bool CInputDataLinkReader::checkValue(const ItemDefinition& def, QString& value, const std::function<void(const QString&)>& report,
                                      const QString& prefix, bool photo)
{
    // prefix: "[name]の" for a photo's messages, empty for the work information's.
    auto changed = [&](const char* check, const QString& before) {
        report(QString::fromUtf8(check) + QStringLiteral("：") + prefix + quoted(before) + QStringLiteral("を") + quoted(value) +
               QStringLiteral("に変換しました。"));
    };
    // The steps build on each other: forbidden characters, then the date form, then padding, and
    // the character kinds are tested on the result. value is changed in place, and false means
    // that it must not be stored. Replacements and refusals go to report, which therefore sees
    // value in its new form.
    const CInputChecker checker(m_doc ? m_doc->GetStandardId() : 0);
    QString before = value;
    checker.ReplaceForbiddenCharsInPlace(&value);
    if (value != before) changed("禁則文字チェック", before);

    if (def.DataType == 8) {
        before = value;
        // The document's own date separator is used when it has one, else a slash.
        const QString separator = m_doc && !m_doc->GetDateDataFormat().isEmpty() ? m_doc->GetDateDataFormat() : QStringLiteral("/");
        QString out;
        CInputChecker::ReplaceNonAlnumChars(halfWidthDate(value), &out, separator);
        if (out != before) {
            value = out;
            changed("日付チェック", before);
        }
        int y = 0, m = 0, d = 0;
        // A text that is no real date is refused, not stored as it stands.
        if (!ParseDate(value, &y, &m, &d)) {
            report(QStringLiteral("データ型不一致：") + prefix + quoted(value) + QStringLiteral("を取り込みが出来ませんでした。"));
            return false;
        }
        // The stored form of the date, which the character-kind check of dates reads.
        auto digits = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
        // Month and day get two digits and the year four, so "20240501" is stored as "2024/05/01"
        // with a slash as separator. This last change of form is not reported.
        value = digits(y, 4) + separator + digits(m, 2) + separator + digits(d, 2);
    }
    if (def.EnableInputCharCount != 0) {
        before = value;
        value = CInputChecker::PadNumberText(value, def.EnableInputCharCount);
        if (value != before) changed("文字数チェック", before);
    }
    const unsigned kinds = def.EnableInputCharKind;
    if (kinds != 0 && checker.CheckCharKind(kinds, value) != 0) {
        report(QStringLiteral("データ型不一致：") + (photo ? prefix + quoted(value) : quoted(def.ItemName)) +
               QStringLiteral("を取り込みが出来ませんでした。"));
        return false;
    }
    // These two types are cut to 1023 bytes without a message.
    if (def.DataType == 10 || def.DataType == 12) value = CWorkPhotoStore::TruncateBytes(value, 1023);
    return true;
}

bool CInputDataLinkReader::ParseDate(const QString& text, int* year, int* month, int* day)
{
    const QString value = halfWidthDate(text);
    int y = 0, m = 0, d = 0;
    bool ok1 = false, ok2 = false, ok3 = false;
    // Only two forms are read: ten characters with separators, such as "2024/05/01", and eight
    // digits, such as "20240501". "2024/5/1" has eight characters but no digits-only parts and is
    // refused.
    if (value.size() == 10) {
        const QChar sep = value.contains(u'/') ? u'/' : u'-';
        const QStringList parts = value.split(sep);
        if (parts.size() != 3) return false;
        y = parts[0].toInt(&ok1);
        m = parts[1].toInt(&ok2);
        d = parts[2].toInt(&ok3);
    } else if (value.size() == 8) {
        y = value.mid(0, 4).toInt(&ok1);
        m = value.mid(4, 2).toInt(&ok2);
        d = value.mid(6, 2).toInt(&ok3);
    }
    // QDate refuses days that do not exist, such as February 30. The outputs are written only on
    // success, so a caller's values survive a failure.
    if (!ok1 || !ok2 || !ok3 || !QDate(y, m, d).isValid()) return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
}

int CInputDataLinkReader::ReadWorkItemValue(const QString& key, QString* out, int group, int occurrence)
{
    out->clear();
    const ItemDefinition* def = m_store ? m_store->FindItem(key.toInt(), CItemDefinitionTable::kWorkInformation) : nullptr;
    if (!def) return CItemDefinitionTable::kItemNotFound;
    // An item that may not be changed reads as empty with success, so StoreWorkItemValue does not
    // see a stored value for it.
    if (def->EnableChange != 1) return 0;
    const auto keys = RowKeys(*def, group, occurrence);
    const int rc = m_store->ItemValues()->GetWorkItemValue(key, out, keys.first, keys.second);
    if (rc != 0) out->clear();
    return rc;
}

int CInputDataLinkReader::StoreWorkItemValue(const QString& key, const QString& value, int group, int occurrence)
{
    const ItemDefinition* found = m_store ? m_store->FindItem(key.toInt(), CItemDefinitionTable::kWorkInformation) : nullptr;
    // A key without a definition is passed over without a finding.
    if (!found) return 1;
    const ItemDefinition def = *found;
    QString stored;
    // What the user already has wins: the value from the data is not stored, and a finding says
    // so.
    if (ReadWorkItemValue(key, &stored, group, occurrence) == 0 && !stored.isEmpty()) {
        addWorkRow(def, value, QStringLiteral("既にデータが存在する為、データの取り込みを行いませんでした。"));
        return 0;
    }
    QString v = value;
    QString shown = value;
    auto report = [&](const QString& message) {
        addWorkRow(def, shown, message);
        // Each row names the value as it was before the change it reports. After two changes the
        // first row shows the original and the second the result of the first change.
        shown = v;
    };
    if (!checkValue(def, v, report, {}, false)) return 0;
    const auto keys = RowKeys(def, group, occurrence);
    if (m_store->ItemValues()->SetWorkItemValue(key, v, keys.first, keys.second) != 0) {
        addWorkRow(def, v, QStringLiteral("データの書き込みに失敗しました。"));
        return 0;
    }
    return 1;
}

int CInputDataLinkReader::StorePhotoItemValue(const QString& photoIdText, const QString& key, const QString& value, int group,
                                              int occurrence)
{
    const ItemDefinition* found = m_store ? m_store->FindItem(key.toInt(), CItemDefinitionTable::kPhotoInformation) : nullptr;
    if (!found) return 1;
    const ItemDefinition def = *found;
    QString v = value;
    // The photo's title may still change while its values are stored, so the messages wait here
    // until LinkPhotoInformation adds them to the findings.
    auto report = [&](const QString& message) { m_photoMessages << qMakePair(message, def.ItemName); };
    // Construction management values are taken as they come.
    if (key != QLatin1String("7") && !checkValue(def, v, report, QStringLiteral("[") + def.ItemName + QStringLiteral("]の"), true))
        return 0;
    // There is no test for a stored value as in StoreWorkItemValue: the value from the data
    // replaces it.
    const auto keys = RowKeys(def, group, occurrence);
    CItemValueText* values = m_store->ItemValues();
    if (values->SetPhotoItemValue(photoIdText, key, v, keys.first, keys.second) != 0) {
        report(QStringLiteral("データの書き込みに失敗しました：[") + def.ItemName + QStringLiteral("]の") + quoted(v));
        return 0;
    }
    // A drawing title also becomes the photo's title (item 1017 is the main row's own column).
    if (key == QLatin1String("260") && !v.isEmpty())
        values->SetPhotoItemValue(photoIdText, QStringLiteral("1017"), CWorkPhotoStore::TruncateBytes(v, 255), 0, 1);
    return 1;
}

int CInputDataLinkReader::ReadPhotoItemValue(qint32 photoId, const QString& itemIdText, QString* out, int group, int occurrence)
{
    out->clear();
    const ItemDefinition* def = m_store ? m_store->FindItem(itemIdText.toInt(), CItemDefinitionTable::kPhotoInformation) : nullptr;
    if (!def) return 1;
    const auto keys = RowKeys(*def, group, occurrence);
    const int rc = m_store->ItemValues()->GetPhotoItemValue(QString::number(photoId), itemIdText, out, keys.first, keys.second);
    // A failed read leaves an empty text, so callers may use the text without looking at the
    // result.
    if (rc != 0) out->clear();
    return rc;
}

int CInputDataLinkReader::PlacePhotoInTrees(qint32 photoId)
{
    if (!m_store) return 0;
    const QString folder = m_store->GetDataFolder();
    auto value = [&](int item) {
        QString v;
        ReadPhotoItemValue(photoId, QString::number(item), &v, 0, 1);
        return v;
    };
    // A new row waits hidden; it is filed like any shown photo and hidden again only when its
    // file is not there.
    CDaoDatabase* database = GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb"));
    auto setHidden = [&](int hide) {
        if (!database) return;
        CPhotoDataBase photos;
        photos.AttachDatabase(database);
        photos.SetPhotosHidden({photoId}, hide);
    };
    // When the database cannot be had, the hidden mark stays as it is and the photo is still
    // filed.
    setHidden(0);
    CTreeNodeLookup lookup(1, folder);
    QString names[5];
    int depth = 0;
    // The items that name the category levels, from the outermost inwards. The walk ends at the
    // first empty one: with 19, 18 and 1 filled and 2 empty the depth is 3, even if 3 has a value,
    // and folders[2] is the target.
    const int levels[5] = {19, 18, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        names[i] = value(levels[i]);
        if (names[i].isEmpty()) break;
        depth = i + 1;
    }
    for (int i = depth; i < 5; ++i) names[i].clear();
    qint32 folders[5] = {0, 0, 0, 0, 0};
    // Without any level, or when the tree has no such branch, the photo is filed under -1.
    if (depth > 0 && lookup.FindCategoryNode(names, folders) == 1) MovePhotoToAssortFolder(folder, photoId, folders[depth - 1]);
    else MovePhotoToAssortFolder(folder, photoId, -1);

    int result = 0;
    qint32 location = -1;
    if (lookup.FindPhotoPoint(value(5), &location)) {
        // The result tells only whether the photo point was found; the category and custom folders
        // do not affect it.
        result = 1;
        if (location >= 0) SetPhotoPositionFolder(folder, photoId, location);
    }

    QMap<qint32, QString> custom;
    for (const int item : {19, 18, 1, 2, 3, 4, 5, 7, 1042}) {
        const QString v = value(item);
        if (!v.isEmpty()) custom.insert(item, v);
    }
    CustomNodePath path;
    if (lookup.FindCustomNode(custom, &path) == 1) {
        // The level is held within 0 to 9 before it is used as an index, and a folder number of 0
        // or less moves nothing.
        const qint32 deepest = path.levels[size_t(qBound(0, path.deepestLevel, 9))].folderNo;
        if (deepest > 0) MovePhotoToCustomFolder(folder, photoId, deepest);
    }
    const QString file = m_store->GetPhotoFileName(QString::number(photoId));
    if (file.isEmpty() || !QFileInfo(QDir(folder).filePath(file)).isFile()) setHidden(1);
    return result;
}

int CInputDataLinkReader::GetFileCount() { return count(kFiles); }

QString CInputDataLinkReader::GetFileId(int n)
{
    if (n < 1) return {};
    indexFiles();
    // n counts from 1 and the list from 0; a number beyond the end gives an empty id.
    return m_fileIds.value(n - 1);
}

QString CInputDataLinkReader::PhotoElementPath(const QString& fileId, int* matches)
{
    indexFiles();
    const QList<int> found = m_filePositions.value(fileId);
    if (matches) *matches = int(found.size());
    // The variable $file is bound anew by the next call, so a returned path is good only until
    // then.
    if (found.size() == 1 && m_xml.BindNode(QStringLiteral("file"), QStringLiteral("files"), found[0])) return QStringLiteral("$file");
    QStringList parts;
    // The brackets make k count over the whole document. Without them "[3]" would pick the third
    // file of each RSaveRoot instead of the third file overall.
    for (const int k : found) parts << QStringLiteral("(%1)[%2]").arg(kFiles, QString::number(k));
    if (parts.isEmpty()) return {};
    if (parts.size() == 1) return parts[0];
    // Several elements with the same id are joined, so the information of all of them is read;
    // CopyPhotoFiles accepts a single match only.
    return QStringLiteral("(") + parts.join(QStringLiteral(" | ")) + QStringLiteral(")");
}

int CInputDataLinkReader::CopyPhotoFiles(const QString& albumFolder, const QString& sourceFolder, const QString& photoIdText,
                                         const QString& fileId, QString* failure)
{
    int matches = 0;
    const QString path = PhotoElementPath(fileId, &matches);
    // An id that is unknown or not unique copies nothing and counts no failure. The result is
    // otherwise the number of files that could not be taken over.
    if (matches != 1 || !m_store) return 0;
    // The paths are collected first, because the copying below makes selections of its own.
    QStringList figures;
    if (m_xml.SelectNodes(path + QStringLiteral("/RSubFile")) == 1) {
        while (m_xml.NextNode() == XmlResult::Ok) {
            QString p;
            m_xml.GetAttribute(QStringLiteral("FilePath"), kValueBuffer, &p);
            figures << p;
        }
        m_xml.ReleaseSelection();
    }
    RegistrarSettings settings;
    // The target name is joined directly to the folder, so the folder must end with a slash.
    settings.albumFolder = albumFolder.endsWith(u'/') ? albumFolder : albumFolder + u'/';
    CPhotoRegistrar registrar(m_store, settings);
    registrar.EnsureSmallFolder();
    registrar.SetQuietCopies(true);
    int failed = 0;
    auto note = [&] {
        // Only the first failure's text is kept for the caller.
        if (failure && failure->isEmpty()) *failure = registrar.LastCopyFailure();
    };
    const QString source = ResolveSourceFile(sourceFolder, attributeOf(path, QStringLiteral("FilePath")));
    // A photo that lies outside the source folder or does not exist is skipped and not counted as
    // failed.
    if (!source.isEmpty() && QFileInfo(source).isFile()) {
        const QString prefix = m_store->GetAlbumSide() ? m_store->GetAlbumSide()->GetAlbumItemPath() : QString();
        const QString ext = QFileInfo(source).suffix();
        // The photo's own file is number 1: photo 25 from "P1.jpg" becomes "25_1.jpg" behind the
        // album's prefix.
        const QString target = settings.albumFolder + prefix + photoIdText + QStringLiteral("_1") + (ext.isEmpty() ? QString() : u'.' + ext);
        if (!registrar.CopyPhotoFile(source, target) || !registrar.RegisterFigureFile(source, target, photoIdText, 1, true, {})) {
            ++failed;
            note();
        } else {
            // An untitled photo is named after its file, as a photo import names it.
            QString title;
            m_store->ItemValues()->GetPhotoItemValue(photoIdText, QStringLiteral("1017"), &title, 0, 1);
            if (title.isEmpty())
                m_store->ItemValues()->SetPhotoItemValue(photoIdText, QStringLiteral("1017"), QFileInfo(source).completeBaseName(), 0, 1);
        }
    }
    for (const QString& f : figures) {
        const QString figure = ResolveSourceFile(sourceFolder, f);
        if (figure.isEmpty() || !QFileInfo(figure).isFile()) continue;
        // A figure whose copy failed keeps its row without a file: the copy's failure counts too.
        if (registrar.AddReferenceFigure(figure, photoIdText.toInt(), {}) < 0 || !registrar.LastCopyFailure().isEmpty()) {
            ++failed;
            note();
        }
    }
    return failed;
}

int CInputDataLinkReader::LinkWorkInformationWalks(const std::function<void()>& step)
{
    auto stepIt = [&] {
        if (step) step();
    };
    // No listed items and no work head are both success: there is simply nothing to link.
    if (!BuildItemList(0)) return 1;
    stepIt();
    const QString head = FindWorkHead();
    if (head.isEmpty()) return 1;
    stepIt();
    // The order matters because a stored value is not replaced: where two walks reach the same
    // row, the head's own items win over multi items, and those over categories.
    ReadWorkItems(head, 0, 1, {});
    stepIt();
    ReadWorkMultiItems(head, 0);
    stepIt();
    ReadWorkCategories(head);
    stepIt();
    return 1;
}

int CInputDataLinkReader::LinkPhotoInformation(qint32 photoId, const QString& fileId)
{
    if (!BuildItemList(1)) return 1;
    int matches = 0;
    const QString path = PhotoElementPath(fileId, &matches);
    const QString id = QString::number(photoId);
    if (!path.isEmpty()) {
        // Group -1 puts level 2 items of the photo itself in row {1, 1}. Photo values are
        // replaced, so where rows meet, the later walks win.
        ReadPhotoItems(id, path, -1, 1, {});
        ReadPhotoMultiItems(id, path, 0);
        ReadPhotoSubFiles(id, path);
    }
    // Filing comes after the values, because the tree lookup reads them back from the photo. It
    // also runs for a photo without an element in the data.
    PlacePhotoInTrees(photoId);
    const auto messages = TakePhotoMessages();
    if (!messages.isEmpty() && m_checkList) {
        QString title;
        // The title is read only now, since a drawing title stored above may have replaced it.
        ReadPhotoItemValue(photoId, QStringLiteral("1017"), &title, 0, 1);
        for (const auto& m : messages) {
            CheckResultRow row;
            row.Place = QStringLiteral("写真情報");
            row.PhotoTitle = title;
            row.Content = m.first;
            row.PhotoId = id;
            m_checkList->AddRow(row);
        }
    }
    return 1;
}
