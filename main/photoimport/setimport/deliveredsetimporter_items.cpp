// The delivered-set importer's XML access, delivery records, the walk over every occurrence of an
// item, the construction-information reader, the value stores and the value check.
#include "deliveredsetimporter.h"
#include "deliveredsetimporter_p.h"

#include "constructionitemstore.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "daorecordsetex.h"
#include "deliveryxmlwriter.h"
#include "formatcategorytable.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photoitemrowstore.h"
#include "photoitemstore.h"
#include "progressdlg.h"
#include "workphotostore.h"
#include "xmldocument.h"

#include <QVariant>

#include <algorithm>

using namespace setimport;

namespace {
QString withSlash(const QString& p) { return p.endsWith(u'/') ? p : p + u'/'; }
QString indexed(int q) { return u'[' + QString::number(q) + u']'; }
}  // namespace

// ---- XML access ---------------------------------------------------------------------------------

int CDeliveredSetImporter::ReadNodeText(int which, const QString& xpath, QString* text)
{
    // A result of 1 means that *text was set, to an empty string when nothing matches. Everything
    // else gives 0 and leaves *text untouched: bad arguments, no document, a failed query, or two
    // or more matches, so callers must pass a path that picks out one occurrence.
    if (which != 0 && which != 1 || !text || xpath.isEmpty() || !m_docs[which] || !m_docs[which]->HasDocument()) return 0;
    CXmlDocument& doc = *m_docs[which];
    if (doc.SelectNodes(BoundPhotoPath(which, xpath)) != 1) return 0;
    const int n = doc.GetNodeCount();
    int result = 0;
    if (n == 0) {
        text->clear();
        result = 1;
    } else if (n == 1) {
        QString value;
        if (doc.GetNodeText(1024, &value) == XmlResult::Ok) {
            // Line feeds become spaces so that a value spread over several lines in the XML is
            // checked and stored as one line.
            value.replace(u'\n', u' ');
            *text = value;
            result = 1;
        }
    }
    doc.ReleaseSelection();
    return result;
}

int CDeliveredSetImporter::CountNodes(int which, const QString& xpath)
{
    // Here -1 means the count could not be taken, while 0 means nothing matched. The walk stops on
    // the first and just passes over the second, so the two must stay distinct.
    if (which != 0 && which != 1 || xpath.isEmpty() || !m_docs[which] || !m_docs[which]->HasDocument()) return -1;
    CXmlDocument& doc = *m_docs[which];
    const QString path = BoundPhotoPath(which, xpath);
    const bool fromRoot = path.startsWith(u'/');
    // Counts are kept for absolute paths alone, since what a relative path matches can depend on
    // the context node. The key is the bound path, not the one passed in. A kept count is returned
    // without a new query, so it holds only while the document under this index stays the same.
    if (fromRoot) {
        const auto kept = m_rootCounts[which].constFind(path);
        if (kept != m_rootCounts[which].cend()) return *kept;
    }
    if (doc.SelectNodes(path) != 1) return -1;
    const int n = doc.GetNodeCount();
    doc.ReleaseSelection();
    if (fromRoot) m_rootCounts[which].insert(path, n);
    return n;
}

// ---- Records ------------------------------------------------------------------------------------

int CDeliveredSetImporter::LoadDeliveryRecords()
{
    // The result reports category 1 alone. If category 0 fails to open, m_records[0] stays as it
    // was, and a null map there makes ReadConstructionInformation walk zero items.
    if (m_flags & 1) LoadCategoryRecords(0);
    return LoadCategoryRecords(1);
}

// Returns 0 when the table can't be opened and 1 otherwise, even for an empty result. In the empty
// case the section keeps its earlier records, because the map is replaced only once rows are known
// to exist.
int CDeliveredSetImporter::LoadCategoryRecords(int category)
{
    if (m_standard.databasePath.isEmpty()) return 0;
    CFormatCategoryTable table;
    // Rising level order puts groups ahead of the items inside them, and within a level those with
    // children come first. BuildElementPaths depends on this, as it finds a parent's occurrences
    // only if that parent was handled earlier.
    const QString sql = QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE InformationCategory = %1 "
                                       "ORDER BY DeliverCategoryLevel, DeliverCategoryExistChild DESC, ItemID")
                            .arg(category);
    if (table.OpenCategories(m_standard.databasePath, 4, 4, sql) != 0) return 0;
    const int n = table.GetRecordCount();
    if (n <= 0) {
        table.CloseRecordset(1);
        return 1;
    }
    const int section = category == 1 ? 1 : 0;
    m_records[section] = std::make_unique<CDeliveryRecordMap>();
    m_noElement[section].clear();
    table.MoveFirst();
    for (int i = 0; i < n; ++i) {
        ItemDefinition def;
        if (table.ReadCategory(&def) == 0 || true) {
            // A definition without an element name has nothing to look up in the XML, so it is set
            // aside in m_noElement and stays out of the walk.
            if (def.DeliverCategoryName.isEmpty()) m_noElement[section] << def;
            else m_records[section]->AddDefinition(def);
        }
        if (table.MoveNext() != 0) break;
    }
    table.CloseRecordset(1);
    return 1;
}

int CDeliveredSetImporter::CountPhotoRecords()
{
    // Gives -1 when there are no records, the document does not open, or the map has no photo
    // element. Once OpenXml has succeeded, CloseXml runs whether or not the lookup found anything.
    if (!m_records[1]) return -1;
    if (!OpenXml(1)) return -1;
    DeliveryItemRecord r;
    int n = -1;
    if (m_records[1]->Lookup(kPhotoElement, &r)) n = CountNodes(1, r.ElementPath);
    CloseXml(1);
    return n;
}

QStringList CDeliveredSetImporter::ListItemTables(int category) const
{
    QStringList tables;
    // Store positions start at 1. Each table name is listed once, at its first use: items in
    // tables A, B, A give A, B.
    for (int i = 1; i <= m_store->GetItemCount(); ++i) {
        ItemDefinition d;
        if (m_store->GetItemAt(i, &d) != 0 || d.InformationCategory != category || d.DBTableName.isEmpty()) continue;
        if (!tables.contains(d.DBTableName)) tables << d.DBTableName;
    }
    return tables;
}

// ---- The walk -----------------------------------------------------------------------------------

int CDeliveredSetImporter::BuildElementPaths(int section, const DeliveryItemRecord& r, PathMap& paths, int photo)
{
    // In an ElementPaths, counts[k] is the number of elements called name under prefixes[k], so
    // the two lists must grow together. A group that is absent adds no entry to paths and still
    // returns 1; its descendants then find no parent and are passed over. Only a failed count
    // returns -1.
    const bool photoMode = section == 1;
    ElementPaths e;
    // The photo's index is built into the name and its count is fixed at 1, which ties everything
    // below to that one photo. For photo 3 the name ends in [3], and the underPhoto tests keep a
    // second index from being added after it.
    if (photoMode && r.ItemID == quint32(kPhotoElement)) {
        e.level = 0;
        e.name = r.ElementName + indexed(photo);
        e.prefixes << QStringLiteral("/*/");
        e.counts << 1;
        paths.insert(qint32(r.ItemID), e);
        return 1;
    }
    if (r.DeliverCategoryParentID <= 0) {
        const int c = CountNodes(section, r.ElementPath);
        if (c < 0) return -1;
        if (c == 0) return 1;
        e.level = photoMode ? 0 : 1;
        e.name = r.ElementName;
        e.prefixes << QStringLiteral("/*/");
        e.counts << c;
        paths.insert(qint32(r.ItemID), e);
        return 1;
    }
    const auto g = paths.constFind(r.DeliverCategoryParentID);
    if (g == paths.constEnd()) return 1;
    e.level = r.DeliverCategoryLevel;
    e.name = r.ElementName;
    e.parentId = r.DeliverCategoryParentID;
    e.parentName = g->name;
    const bool underPhoto = photoMode && r.DeliverCategoryParentID == kPhotoElement;
    // Each occurrence of the parent gives one prefix. If parent G has counts 2 and 1 under P1 and
    // P2, the prefixes are P1/G[1]/, P1/G[2]/ and P2/G[1]/, in document order. A count of 0 is
    // still appended, so that counts stays parallel to prefixes.
    for (int k = 0; k < g->prefixes.size(); ++k)
        for (int q = 1; q <= g->counts.value(k); ++q) {
            const QString prefix = withSlash(g->prefixes[k]) + g->name + (underPhoto ? QString() : indexed(q)) + u'/';
            const int c = CountNodes(section, prefix + r.ElementName);
            if (c < 0) return -1;
            e.prefixes << prefix;
            e.counts << c;
        }
    paths.insert(qint32(r.ItemID), e);
    return 1;
}

int CDeliveredSetImporter::WalkLeaf(int section, const DeliveryItemRecord& leaf, PathMap& paths, int photo,
                                    const std::function<int(const QString&, const qint32*, int)>& value)
{
    // Calls value once for each occurrence of the leaf, with its path and row keys. A non-zero
    // return from value ends the walk and is passed on; -1 means a count failed and 1 that the
    // walk finished. A callback that stops with 1 therefore looks like a finished walk, so the
    // caller must record the outcome itself.
    const bool photoMode = section == 1;
    const ItemDefinition& def = leaf.Definition;
    const int repeat = photoMode ? def.DeliverCategoryRepetCount : 0;
    // The clamp to 9 matches the size of the keys arrays below and keeps the SubIndexItem index
    // from going negative.
    const int levels = qBound(0, int(def.Level), 9);
    // The innermost key counts the enclosing group's occurrences when it names that group, the
    // item's own when it names the item (or the item + 100000, unless that is the group's id:
    // 1047's group is 101047). Reading the key from the wrong level put every value on row 1.
    const qint32 innermost = levels > 0 ? def.SubIndexItem[levels - 1] : 0;
    const int offset = levels > 0 && innermost != leaf.DeliverCategoryParentID &&
                               (innermost == def.ItemID || innermost == def.ItemID + 100000)
                           ? 0
                           : 1;
    if (leaf.DeliverCategoryParentID <= 0) {
        if (leaf.ElementPath.isEmpty()) return -1;
        const int c = repeat >= 1 ? repeat : CountNodes(section, leaf.ElementPath);
        if (c < 0) return -1;
        for (int k = 1; k <= c; ++k) {
            // A fixed repetition numbers the element's own name; the name is never a format.
            const QString path = repeat >= 1 ? CDeliveryXmlWriter::NumberedName(leaf.ElementPath, k) : leaf.ElementPath + indexed(k);
            qint32 keys[9] = {};
            int n = 0;
            if (levels == 1) keys[n++] = k + offset;
            if (const int r = value(path, keys, n)) return r;
        }
        return 1;
    }
    const auto g = paths.constFind(leaf.DeliverCategoryParentID);
    // With no enclosing occurrence there is nothing to visit, which counts as success.
    if (g == paths.constEnd() || g->prefixes.isEmpty() || (g->prefixes.size() == 1 && g->counts.value(0) == 0)) return 1;
    QHash<int, LevelCursor> cursors;
    LevelCursor own;
    own.id = qint32(leaf.ItemID);
    const bool underPhoto = photoMode && leaf.DeliverCategoryParentID == kPhotoElement;
    for (int k = 0; k < g->prefixes.size(); ++k)
        for (int q = 1; q <= g->counts.value(k); ++q) {
            PathCursor e;
            e.path = withSlash(g->prefixes[k]) + g->name + (underPhoto ? QString() : indexed(q)) + u'/' + leaf.ElementName;
            // A fixed repetition is visited in full without asking the document. Numbered elements
            // that are absent then read as empty text, because ReadNodeText accepts zero matches.
            if (repeat >= 1) {
                e.count = repeat;
                e.format = true;
            } else {
                e.count = CountNodes(section, e.path);
                if (e.count < 0) return -1;
            }
            own.entries << e;
        }
    const int leafLevel = leaf.DeliverCategoryLevel;
    cursors.insert(leafLevel, own);
    // The enclosing groups, up to the one under the document root.
    qint32 id = leaf.DeliverCategoryParentID;
    const ElementPaths* a = &*g;
    // Climbs from the enclosing group to the topmost one, adding a cursor per level. The guard
    // ends the climb after 16 steps, even if the parent ids form a loop.
    for (int guard = 0; a && guard < 16; ++guard) {
        const auto up = a->parentId > 0 ? paths.constFind(a->parentId) : paths.constEnd();
        const bool parentHasPaths = up != paths.constEnd();
        // In photo mode the topmost group gets no cursor. It is the photo itself, which is fixed
        // for the whole walk and gives no row number.
        if (!photoMode || parentHasPaths) {
            LevelCursor c;
            c.id = id;
            for (int k = 0; k < a->prefixes.size(); ++k) {
                PathCursor e;
                e.path = withSlash(a->prefixes[k]) + a->name;
                e.count = CountNodes(section, e.path);
                c.entries << e;
            }
            cursors.insert(a->level, c);
        }
        if (!parentHasPaths) break;
        id = a->parentId;
        a = &*up;
    }
    // The reference is taken after the last insert, because inserting into a QHash can move its
    // entries and leave a reference dangling.
    LevelCursor& lc = cursors[leafLevel];
    while (lc.current < lc.entries.size()) {
        const PathCursor& e = lc.entries[lc.current];
        // An entry with count 0 has no value to report but must still reach the advance step
        // below, which moves on to the next entry. Skipping that step would loop forever.
        if (e.count > 0) {
            QString path = e.path;
            // The position is added only when there are several occurrences; the plain path
            // already picks out a single one.
            if (e.count > 1) path = e.format ? CDeliveryXmlWriter::NumberedName(e.path, e.current + 1) : e.path + indexed(e.current + 1);
            qint32 keys[9] = {};
            int n = 0;
            // Keys are gathered from the inside out, each new one pushed in front. With leafLevel
            // 3, levels 2 and offset 1, level 2 is read first and then level 1: at the first
            // occurrence of level 2 and the second of level 1, keys goes from {1} to {2, 1}. With
            // offset 0 the levels read would be 3 and 2. A level without a cursor counts as 1.
            for (int k = 0; k < levels; ++k) {
                const auto c = cursors.constFind(leafLevel - offset - k);
                int key = 1;
                if (c != cursors.constEnd() && c->current < c->entries.size()) key = c->entries[c->current].current + 1;
                // Outermost first.
                for (int m = n; m > 0; --m) keys[m] = keys[m - 1];
                keys[0] = key;
                ++n;
            }
            if (const int r = value(path, keys, n)) return r;
        }
        int level = leafLevel;
        // Advances like an odometer: when a level's entry is used up, it moves to its next entry
        // and the level above steps once. For a level 2 leaf with counts 2 and 1 under a group
        // occurring twice, the visits are group 1 leaf 1, group 1 leaf 2, group 2 leaf 1. The
        // second visit carries into the group; the third uses up both levels and ends the walk.
        for (int steps = 0; steps < cursors.size() && level > 0; ++steps) {
            auto it = cursors.find(level);
            if (it == cursors.end() || it->current >= it->entries.size()) break;
            PathCursor& cur = it->entries[it->current];
            if (++cur.current >= cur.count) {
                ++it->current;
                --level;
            } else {
                break;
            }
        }
    }
    return 1;
}

// ---- Construction information -------------------------------------------------------------------

int CDeliveredSetImporter::ReadConstructionInformation()
{
    if (!m_docs[0]) return Nothing;
    // Cancelled is the starting value and becomes Done only after the loop has run through every
    // record, so leaving early by the cancel question needs no further bookkeeping.
    int result = Cancelled;
    if (m_progress) m_progress->SetMessage(QStringLiteral("工事管理情報 読込み中..."));
    CConstructionItemStore store;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* database = pool ? pool->GetDatabase(m_workFolder + QStringLiteral("Construction.mdb")) : nullptr;
    // The order matters: the tables are loaded only once a database is attached. A failure at any
    // point sets Error, which keeps the loop from starting but still lets CloseAll run.
    if (!database || store.AttachDatabase(database) != 0 || store.LoadAllItemTables(ListItemTables(0)) != 0) result = Error;
    const int n = m_records[0] ? m_records[0]->GetCount() : 0;
    PathMap paths;
    int i = 0;
    for (; i < n && result != Error; ++i) {
        if (m_progress && m_progress->CheckCancelButton() &&
            MessageBoxEx(QString::fromUtf8(kStopQuestion), MB_YESNO | MB_ICONQUESTION, {}, m_parent) == IDYES) {
            result = Cancelled;
            break;
        }
        DeliveryItemRecord r;
        if (!m_records[0]->GetAt(i, &r)) {
            result = Error;
            break;
        }
        // Groups hold no value themselves. Their occurrences are recorded in paths for the items
        // below them, which is why they must be handled before the EnableChange test can skip a
        // record.
        if (!r.ChildList.isEmpty()) {
            if (BuildElementPaths(0, r, paths, 0) < 0) result = Error;
            continue;
        }
        if (r.Definition.EnableChange != 1) continue;
        int itemResult = Done;
        // The callback returns 0 to go on with the next occurrence and 1 to stop this item. Its
        // real outcome goes into itemResult, which the code after the walk reads.
        const int walked = WalkLeaf(0, r, paths, 0, [&](const QString& path, const qint32* keys, int keyCount) {
            QString text;
            if (ReadNodeText(0, path, &text) != 1) {
                itemResult = Error;
                return 1;
            }
            // An empty element holds no value: it is stored as none, not checked (an empty date
            // is no wrong date).
            if (text.isEmpty()) {
                itemResult = StoreConstructionItemValue(store, qint32(r.ItemID), QString(), keys, keyCount, true);
                return itemResult == Done || itemResult == Refused ? 0 : 1;
            }
            const int checked = CheckItemValue(QString(), QString(), &text, r.Definition);
            // A refused value has already been reported by CheckItemValue, so only this occurrence
            // is dropped.
            if (checked == Refused) return 0;
            if (checked != Done) {
                itemResult = checked;
                return 1;
            }
            const int stored = StoreConstructionItemValue(store, qint32(r.ItemID), text, keys, keyCount);
            itemResult = stored;
            // The item is unknown to the store or the write was refused. That becomes a finding
            // for the user, not an error, and the import continues.
            if (stored == Refused) {
                m_findings->AddRow({QString(), QStringLiteral("工事情報"), QString(), u'[' + r.ElementName + u']', QString::fromUtf8(kNoItem), {}, {}});
                return 0;
            }
            return stored == Done ? 0 : 1;
        });
        // Only Error ends the whole import. Nothing, as for a data type TypedValue does not
        // handle, ends the walk of this item and the next record follows.
        if (walked < 0 || itemResult == Error) result = Error;
    }
    store.CloseAll(0);
    if (i >= n && result != Error) result = Done;
    if (m_progress) m_progress->StepIt();
    return result;
}

bool CDeliveredSetImporter::TypedValue(const ItemDefinition& def, const QString& text, QVariant* value) const
{
    switch (def.DataType) {
    case 1:
    case 3:
    case 4:
        *value = text.trimmed().toInt();
        return true;
    case 2:
        *value = int(quint8(text.trimmed().toInt()));
        return true;
    case 7:
        *value = text.trimmed().toDouble();
        return true;
    case 8: {
        int y = 0, m = 0, d = 0;
        const QString sep = m_standard.dateSeparator;
        // With separator "/", "2024/5/1" gives 2024, 5, 1, and a missing part gives 0. Without a
        // separator the digits are taken by position, so "20240501" gives 2024, 5, 1 and both
        // month and day need two digits.
        if (!sep.isEmpty()) {
            const QStringList parts = text.split(sep);
            y = parts.value(0).trimmed().toInt();
            m = parts.value(1).trimmed().toInt();
            d = parts.value(2).trimmed().toInt();
        } else {
            y = text.left(4).toInt();
            m = text.mid(4, 2).toInt();
            d = text.right(2).toInt();
        }
        *value = QVariantList{y, m, d};
        return true;
    }
    case 10:
    case 12:
        *value = CWorkPhotoStore::TruncateBytes(text, 1023);
        return true;
    default:
        return false;
    }
}

namespace {
// Storage typed as the value records expect it.
struct TypedBuffer {
    // One member per storage width, since the record carries an untyped pointer and the width
    // behind it must fit the data type.
    qint32 i32 = 0;
    qint16 i16 = 0;
    quint8 u8 = 0;
    double f = 0;
    DbDateTime date;
    QString text;
    // The pointer returned leads into this object, so the buffer must outlive every use of it.
    void* set(int type, const QVariant& v)
    {
        switch (type) {
        case 1:
        case 4:
            i32 = v.toInt();
            return &i32;
        case 2:
            u8 = quint8(v.toInt());
            return &u8;
        case 3:
            i16 = qint16(v.toInt());
            return &i16;
        case 7:
            f = v.toDouble();
            return &f;
        case 8: {
            const QVariantList l = v.toList();
            date.year = l.value(0).toInt();
            date.month = l.value(1).toInt();
            date.day = l.value(2).toInt();
            return &date;
        }
        default:
            text = v.toString();
            return &text;
        }
    }
};
}  // namespace

// Shared by both value stores: finds the definition, converts the text, fills a record and hands
// it to write. From write, 0 becomes Done, 66 Refused and any other code Error. An unknown item is
// Refused before anything is written.
int CDeliveredSetImporter::StoreItemValue(qint32 itemId, int category, const QString& text, const qint32* keys, int keyCount, bool none,
                                          const std::function<int(ItemValueRecord*)>& write)
{
    ItemDefinition def;
    if (m_store->FindItem(itemId, category, &def) != 0) return Refused;
    QVariant v;
    // The conversion runs even when none is set, so an unhandled data type is turned away with
    // Nothing in that case too.
    if (!TypedValue(def, text, &v)) return Nothing;
    TypedBuffer buffer;
    ItemValueRecord r;
    r.ItemID = itemId;
    r.Definition = def;
    // Uses no more keys than the item has levels: at Level 1, keys {2, 1} store only the 2, the
    // outermost.
    r.KeyCount = qint16(qMin<int>(def.Level, keyCount));
    for (int k = 0; k < r.KeyCount; ++k) r.Keys[k] = keys[k];
    // A null ValueBuffer marks the record as having no value, which keeps an empty number from
    // being written as 0. Otherwise it points into the local buffer, so the record is good only
    // during the write call.
    r.ValueBuffer = none ? nullptr : buffer.set(def.DataType, v);
    const int code = write(&r);
    return code == 0 ? Done : code == 66 ? Refused : Error;
}

int CDeliveredSetImporter::StoreConstructionItemValue(CConstructionItemStore& store, qint32 itemId, const QString& text, const qint32* keys,
                                                      int keyCount, bool none)
{
    if (itemId < 1 || !keys) return Nothing;
    // Keyed rows of every item (the store's own rows are keyed only for multi-input items).
    return StoreItemValue(itemId, 0, text, keys, keyCount, none, [&store](ItemValueRecord* r) {
        CConstructionInfoTable table;
        return table.WriteInfoRecord(r, store.GetDatabase());
    });
}

int CDeliveredSetImporter::StorePhotoItemValue(CPhotoItemStore& store, qint32 photoId, qint32 itemId, const QString& text, const qint32* keys,
                                               int keyCount)
{
    if (photoId < 1 || itemId < 1 || !keys) return Nothing;
    // With none fixed at false, empty text is converted like any other: a number is written as 0
    // and a text as an empty string.
    return StoreItemValue(itemId, 1, text, keys, keyCount, false, [&store, photoId](ItemValueRecord* r) {
        CPhotoItemRowStore rows;
        return rows.WritePhotoItem(photoId, r, store.GetDatabase());
    });
}

// ---- The value check ----------------------------------------------------------------------------

int CDeliveredSetImporter::CheckItemValue(const QString& idText, const QString& fileText, QString* value, const ItemDefinition& def)
{
    // Done means that the value can be stored, not that it is unchanged: *value may have been
    // replaced or shortened, with a finding added. Refused and Error leave it as it was.
    if (!value) return Nothing;
    const QString place = def.InformationCategory == 0 ? QStringLiteral("工事情報") : QStringLiteral("写真情報");
    auto row = [&](const QString& message) {
        m_findings->AddRow({QString(), place, fileText, u'[' + def.ItemName + u']', message, idText, {}});
    };
    CInputChecker checker;
    QString text = *value;
    if (checker.CheckCharKind(def.EnableInputCharKind, text) == -100) {
        row(QStringLiteral("項目に設定されているデータの表現が適切ではありません。"));
        return Refused;
    }
    const bool isText = def.DataType == 10 || def.DataType == 12;
    // Both rule lists are read on the first check and kept for the importer's later ones, so a
    // list edited in between does not affect this test.
    if (!m_forbidden) {
        m_forbidden.emplace();
        for (const QString& path : {CInputChecker::UserListPath(), CInputChecker::FixedListPath()}) {
            QList<CInputChecker::Rule> rules;
            bool exists = false;
            CInputChecker::readRules(path, &rules, &exists);
            for (const CInputChecker::Rule& r : rules) m_forbidden->append(r.from);
        }
    }
    // A quick search first, so that the replacement and its finding come up only for text that
    // contains a listed string.
    if (std::any_of(m_forbidden->cbegin(), m_forbidden->cend(), [&](const QString& f) { return text.contains(f); })) {
        QString replaced;
        if (checker.ReplaceForbiddenChars(text, &replaced, isText ? 1 << 20 : 260) != 1) {
            row(QStringLiteral("項目のデータに入力されている禁則文字の置換に失敗しました。"));
            return Error;
        }
        // The length check below must see the replaced text, since a replacement can change its
        // length.
        text = replaced;
        *value = text;
        row(QStringLiteral("項目のデータに禁則文字が入力されていた為、置換しました。"));
    }
    if (!isText) return Done;
    // The size of EnableInputCharCount is the limit and a negative sign makes it a fixed length.
    // With -5, a text of 3 is reported but kept as it is, and one of 7 is cut to 5.
    const int n = qAbs(int(def.EnableInputCharCount));
    const unsigned kinds = def.EnableInputCharKind;
    // When the kinds combine 0x08 with any of the three lowest bits, length is measured in CP932
    // bytes against twice the count. A count of 10 with kinds 0x09 allows 20 bytes, which is 10
    // two-byte characters or 20 single-byte ones; with 0x08 alone it allows 10 characters.
    const bool bytes = (kinds & 0x07) && (kinds & 0x08);
    const int limit = bytes ? 2 * n : n;
    const int length = bytes ? int(cp932::byteLength(text)) : CInputChecker::CountChars(text);
    if (length > limit) {
        row(QStringLiteral("項目の文字列長が上限を超えていた為、適切な長さへ変更しました。"));
        *value = bytes ? CWorkPhotoStore::TruncateBytes(text, limit) : CInputChecker::TruncateChars(text, limit);
    } else if (def.EnableInputCharCount < 0 && length < limit) {
        row(QStringLiteral("項目の文字列長が%1文字固定ではありません。").arg(limit));
    }
    return Done;
}
