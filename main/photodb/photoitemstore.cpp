/*
 * Keeps one open recordset per item table for a single photo and sends each item operation to the
 * recordset found by the request's table name. LoadPhotoItems fills the map with the help of
 * ReadTableInfo, which supplies the query text and the column list that CopyItemRows uses later.
 * The keyed calls turn the request into an ItemValueRecord for ItemTableRows, while the searches
 * by distinct value or position walk the rows here and depend on the query's key order. Callers
 * share each recordset's current row, so GetItemValue reads whichever row the call before it left
 * current.
 */
#include "photoitemstore.h"

#include "constructiontable.h"
#include "database.h"
#include "itemtablerows.h"
#include "recordset.h"
#include "tabledef.h"

#include <utility>

#include <algorithm>
#include <iterator>

namespace {

// Texts read through the store fit a 255-byte buffer with its terminator.
constexpr int kItemReadBytes = 254;

// The keys are copied but ValueBuffer is the caller's own pointer, so values reach the caller
// directly while changed keys need takeKeys. PhotoID has no place in the result; SetItemValue
// passes it separately.
ItemValueRecord itemRequest(const PhotoItemValueRecord& r)
{
    ItemValueRecord out;
    out.ItemID = r.ItemID;
    out.KeyCount = r.KeyCount;
    std::copy(std::begin(r.Keys), std::end(r.Keys), out.Keys);
    out.Definition = r.Definition;
    out.ValueBuffer = r.ValueBuffer;
    out.BufferSize = kItemReadBytes;
    return out;
}

void takeKeys(const ItemValueRecord& from, PhotoItemValueRecord* to) { std::copy(std::begin(from.Keys), std::end(from.Keys), to->Keys); }

bool isMainTable(const QString& table) { return table == CPhotoTable::kMainTable; }

// Keeps key loops inside the nine-element Keys arrays, whatever Level the definition holds.
int levels(const ItemDefinition* d) { return qBound<int>(0, d->Level, 9); }

}  // namespace

CPhotoItemStore::CPhotoItemStore() = default;
CPhotoItemStore::~CPhotoItemStore() = default;

CPhotoItemStore::Entry* CPhotoItemStore::entry(const QString& table)
{
    if (table.isEmpty()) return nullptr;
    const auto it = m_tables.find(table);
    return it == m_tables.end() ? nullptr : &it->second;
}

const CPhotoItemStore::Entry* CPhotoItemStore::entry(const QString& table) const
{
    return const_cast<CPhotoItemStore*>(this)->entry(table);
}

// A missing table, or a name that JetBracketName turns down, is no error: the result is DAO_OK
// with exists false, and the load skips the table. Only a definition that throws gives DAO_FAILED.
int CPhotoItemStore::ReadTableInfo(const QString& name, TableInfo* info) const
{
    info->exists = false;
    if (name.isEmpty() || !TableExists(name)) return DAO_OK;
    const QString table = JetBracketName(name);
    if (table.isEmpty()) return DAO_OK;
    db::TableDef def;
    try {
        def = m_database->tableDef(name);
    } catch (...) {
        return DAO_FAILED;
    }
    QStringList keys;
    for (const db::FieldInfo& f : def.fields()) {
        if (f.name.startsWith(QLatin1String("No_"))) keys << JetBracketName(f.name);
        const bool copied = f.name.startsWith(QLatin1String("ID_")) || f.name.startsWith(QLatin1String("No_")) ||
                            f.name.startsWith(QLatin1String("PhotoID"));
        // Automatic numbers stay out of the list, so CopyItemRows does not write to them.
        if (copied && !(f.attributes & db::AttrAutoIncrement)) info->copyColumns << f.name;
    }
    // Sorting by the key columns puts equal keys next to each other. GetDistinctKey and
    // FindItemRowByOrdinal compare a key only with the one before it, so they would count a value
    // twice without this order.
    const QString order = keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    // The photo id bound, not written into the text: the same text for every photo is
    // translated and prepared once and then reused.
    info->select = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE PhotoID = ?") + order + QLatin1Char(';');
    info->exists = true;
    return DAO_OK;
}

void CPhotoItemStore::KeepTableDefinitions(int on)
{
    // Every call, even one that repeats the current setting, drops the kept definitions and their
    // spare queries; tables already loaded stay loaded.
    m_keepDefinitions = on != 0;
    m_kept.clear();
    m_keptFor = nullptr;
}

int CPhotoItemStore::LoadPhotoItems(qint32 photoId, const QStringList& tables)
{
    if (photoId < 1) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_RECORDSET_NO_DATABASE;
    // Kept definitions and spare queries belong to one database, so attaching another one empties
    // them before the first lookup.
    if (m_keptFor != m_database) {
        m_kept.clear();
        m_keptFor = m_database;
    }
    for (const QString& name : tables) {
        TableInfo read;
        TableInfo* info = &read;
        const auto kept = m_keepDefinitions ? m_kept.find(name) : m_kept.end();
        if (kept != m_kept.end()) {
            info = &kept->second;
        } else {
            if (ReadTableInfo(name, &read) != DAO_OK) return DAO_FAILED;
            // The map's elements do not move when others are added, so the pointer stays valid for
            // the rest of this pass.
            if (m_keepDefinitions) info = &(m_kept[name] = std::move(read));
        }
        if (!info->exists) continue;
        // The table's query of the photo loaded before, or the one kept aside, run again with
        // this photo's id: the same statement, without opening and analysing the query anew.
        std::unique_ptr<CDaoRecordsetEx> rs;
        if (m_keepDefinitions) {
            // A table still loaded gives up its own recordset, otherwise the spare is taken. Until
            // the new recordset is stored below, the loaded entry holds null, which is why a
            // failed open has to erase it.
            if (Entry* loaded = entry(name)) rs = std::move(loaded->recordset);
            else rs = std::move(info->spare);
            // A query that cannot be run again is dropped, and the table then goes through a
            // normal open.
            if (rs && rs->Requery({photoId}) != DAO_OK) rs.reset();
        }
        if (!rs) {
            rs = std::make_unique<CDaoRecordsetEx>();
            rs->SetDatabase(m_database);
            if (rs->Open(dbOpenDynaset, info->select, dbConsistent, {photoId}) != DAO_OK) {
                if (m_keepDefinitions) m_tables.erase(name);  // its earlier recordset was taken above
                return DAO_FAILED;
            }
        }
        // The entry is created only after its query has opened, so a failed load leaves no new
        // entry without a recordset.
        Entry& e = m_tables[name];
        e.name = name;
        e.recordset = std::move(rs);  // an earlier recordset of the name closes here
        e.copyColumns = info->copyColumns;
    }
    return DAO_OK;
}

int CPhotoItemStore::CloseAll(int closeDatabase)
{
    // Kept aside for the next photo's load; the rows read stay in memory only, no lock is held.
    if (m_keepDefinitions && closeDatabase != 1 && m_keptFor == m_database)
        for (auto& [name, e] : m_tables) {
            const auto kept = m_kept.find(name);
            if (kept != m_kept.end() && e.recordset) kept->second.spare = std::move(e.recordset);
        }
    m_tables.clear();
    if (closeDatabase == 1) {
        // The spare queries run on this database and must close before it does. The definitions
        // beside them stay.
        for (auto& [name, info] : m_kept) info.spare.reset();
        CloseDatabase();
    }
    return DAO_OK;
}

CDaoRecordsetEx* CPhotoItemStore::GetItemRecordset(const QString& table) const
{
    const Entry* e = entry(table);
    return e ? e->recordset.get() : nullptr;
}

int CPhotoItemStore::ReadMainRow(PhotoRow* row)
{
    Entry* e = entry(kMainTable);
    if (!e) return DAO_OK;
    // The row readers of CPhotoTable work on the object's query: lend it the main table's.
    std::swap(m_recordset, e->recordset);
    const int rc = ReadPhotoRow(row);
    // Gives both owners their recordsets back. Without this second swap the map entry would keep
    // the object's own query, and later item calls would work on the wrong rows.
    std::swap(m_recordset, e->recordset);
    return rc;
}

int CPhotoItemStore::WriteMainRow(PhotoRow row)
{
    Entry* e = entry(kMainTable);
    if (!e) return DAO_OK;
    std::swap(m_recordset, e->recordset);
    const int rc = WritePhotoRow(std::move(row));
    std::swap(m_recordset, e->recordset);
    return rc;
}

int CPhotoItemStore::GetItemValue(PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_FAILED;
    const ItemDefinition& d = request->Definition;
    return ReadItemValueColumn(rs, d.ItemID, d.DataType, request->ValueBuffer, kItemReadBytes);
}

int CPhotoItemStore::SetItemValue(PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_OK;
    // The photo's main row is the photo: without it there is nothing to write into.
    if (isMainTable(request->Definition.DBTableName) && rs->GetRecordCount() <= 0) return DAO_NO_ROW;
    ItemValueRecord r = itemRequest(*request);
    const qint32 photoId = request->PhotoID;
    // ItemTableRows knows nothing of photos, so the callback puts the PhotoID into a row it
    // appends; without it the row would not belong to this photo's query.
    const int rc = ItemTableRows::SetValue(
        rs, &r, [photoId](CDaoRecordsetEx* added) { return added->SetFieldLong(QStringLiteral("PhotoID"), photoId); });
    takeKeys(r, request);
    return rc;
}

int CPhotoItemStore::FindItemRow(PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_FAILED;
    ItemValueRecord r = itemRequest(*request);
    const int rc = ItemTableRows::FindRow(rs, &r);
    takeKeys(r, request);
    return rc;
}

int CPhotoItemStore::FindItemRowNext(PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_OK;
    ItemValueRecord r = itemRequest(*request);
    const int rc = ItemTableRows::FindRowNext(rs, &r);
    takeKeys(r, request);
    return rc;
}

int CPhotoItemStore::CountItemRows(const PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return 0;
    const ItemValueRecord r = itemRequest(*request);
    return ItemTableRows::CountRows(rs, &r);
}

qint32 CPhotoItemStore::FindItemRowByKey(qint32 keyItem, const PhotoItemValueRecord* request, int n)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return -1;
    const ItemValueRecord r = itemRequest(*request);
    return ItemTableRows::FindRowByKey(rs, keyItem, &r, n);
}

int CPhotoItemStore::DeleteItemRow(PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_OK;
    const ItemValueRecord r = itemRequest(*request);
    return ItemTableRows::DeleteRow(rs, &r, DAO_OK);
}

// Walks the sorted rows and counts each change of key n under the matching prefix. With keys
// (1,1), (1,2), (1,2), (2,1), n = 2, keys[0] = 1 and m = 2, the counter reaches 2 at the second
// row and keys[1] becomes 2.
int CPhotoItemStore::GetDistinctKey(int n, qint32* keys, const ItemDefinition* definition, int m)
{
    if (!keys || !definition || n < 1 || n > levels(definition)) return DAO_FAILED;
    CDaoRecordsetEx* rs = GetItemRecordset(definition->DBTableName);
    if (!rs) return DAO_FAILED;
    if (rs->GetRecordCount() <= 0 || rs->MoveFirst() != DAO_OK) return DAO_OK;
    qint32 last = 0;
    int counter = 0;
    int rc = DAO_OK;
    do {
        bool matches = true;
        for (int k = 1; matches && k < n; ++k) {
            qint32 v = 0;
            rc = rs->GetFieldLong(definition->keyColumn(k), &v);
            if (rc != DAO_OK) rc = DAO_FAILED;
            matches = rc == DAO_OK && v == keys[k - 1];
        }
        // In a do-while loop, continue goes to the MoveNext test, so a skipped row still advances
        // the walk.
        if (!matches) continue;
        qint32 v = 0;
        rc = rs->GetFieldLong(definition->keyColumn(n), &v);
        if (rc != DAO_OK || v == last) continue;
        last = v;
        if (++counter == m) {
            keys[n - 1] = v;
            return DAO_OK;
        }
    } while (rs->MoveNext() == DAO_OK);
    return rc;
}

int CPhotoItemStore::CountKeyRows(int n, const qint32* keys, const ItemDefinition* definition)
{
    if (!keys || !definition || n < 0 || n > levels(definition)) return DAO_FAILED;
    CDaoRecordsetEx* rs = GetItemRecordset(definition->DBTableName);
    if (!rs) return DAO_FAILED;
    if (n == 0 || rs->GetRecordCount() <= 0 || rs->MoveFirst() != DAO_OK) return 0;
    int count = 0;
    do {
        bool matches = true;
        for (int k = 1; matches && k <= n; ++k) {
            qint32 v = 0;
            // An unreadable or Null key makes the row a non-match and does not end the count.
            matches = rs->GetFieldLong(definition->keyColumn(k), &v) == DAO_OK && v == keys[k - 1];
        }
        if (matches) ++count;
    } while (rs->MoveNext() == DAO_OK);
    return count;
}

int CPhotoItemStore::CopyItemRows(CPhotoItemStore* target, qint32 targetPhotoId, const QString& table)
{
    if (!target) return DAO_NULL_ARGUMENT;
    const Entry* from = entry(table);
    Entry* to = target->entry(table);
    if (!from || !to) return DAO_NO_RECORDSET;
    CDaoRecordsetEx* src = from->recordset.get();
    CDaoRecordsetEx* dst = to->recordset.get();
    const int sourceRows = qMax(0, src->GetRecordCount());
    const int targetRows = qMax(0, dst->GetRecordCount());
    // A photo's main row belongs to the photo: it is copied into, never made or removed here.
    const bool mainTable = isMainTable(table);
    // With 3 source and 5 target rows, three are overwritten and two deleted below; with 5 and 3,
    // three are overwritten and two appended. For the main table the smaller count applies, so
    // neither happens.
    const int rows = mainTable ? qMin(sourceRows, targetRows) : sourceRows;
    src->MoveFirst();
    dst->MoveFirst();
    for (int i = 0; i < rows; ++i) {
        if (i >= targetRows && dst->AddNewRecord() != DAO_OK) break;
        for (const QString& column : from->copyColumns) {
            if (column == QLatin1String("PhotoID")) {
                dst->SetFieldLong(column, targetPhotoId);
                continue;
            }
            QVariant v;
            const int rc = src->GetFieldValue(column, &v);
            // Null is written explicitly, since an overwritten target row would otherwise keep its
            // old value.
            if (rc == DAO_VALUE_NULL) dst->SetFieldNull(column);
            else if (rc == DAO_OK) dst->SetFieldValue(column, v);
        }
        src->MoveNext();
        // Moves on only among rows that existed before; appended rows need no step.
        if (i < targetRows) dst->MoveNext();
    }
    if (!mainTable) {
        // The target's current row is now its first surplus row; Delete moves on to the next.
        for (int i = sourceRows; i < targetRows; ++i)
            if (dst->Delete() != DAO_OK) break;
    }
    try {
        // Runs the target's query again so that appended rows take their place in key order.
        dst->GetRecordset()->requery();
    } catch (...) {
    }
    return DAO_OK;
}

int CPhotoItemStore::FindItemRowByOrdinal(const PhotoItemValueRecord* request)
{
    CDaoRecordsetEx* rs = request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
    if (!rs) return DAO_FAILED;
    // The move comes before the MultiInput test because an item without multiple input is expected
    // to be left on the first row.
    const bool hasRows = rs->GetRecordCount() > 0 && rs->MoveFirst() == DAO_OK;
    if (request->Definition.MultiInput != 1) return DAO_OK;
    if (!hasRows) return DAO_READ_FAILED;
    const int n = qBound<int>(0, request->KeyCount, 9);
    int counter[9] = {};
    qint32 last[9] = {};
    do {
        for (int k = 0; k < n; ++k) {
            qint32 v = 0;
            if (rs->GetFieldLong(request->Definition.keyColumn(k + 1), &v) != DAO_OK) return DAO_FAILED;
            if (v == last[k]) continue;
            last[k] = v;
            ++counter[k];
            // A new value restarts the levels below it. With rows (3,1), (3,2), (7,2) and Keys 2,
            // 1, the third row sets the first counter to 2 and clears the second, so its key 2
            // counts as position 1 and the row is found. Without the reset it would equal the
            // previous key and stay at position 2.
            for (int deeper = k + 1; deeper < 9; ++deeper) counter[deeper] = last[deeper] = 0;
        }
        bool found = true;
        for (int k = 0; found && k < n; ++k) found = counter[k] == request->Keys[k];
        if (found) return DAO_OK;
    } while (rs->MoveNext() == DAO_OK);
    return DAO_READ_FAILED;
}
