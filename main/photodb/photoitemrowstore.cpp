#include "photoitemrowstore.h"

#include "constructiontable.h"
#include "daoresult.h"
#include "phototable.h"
#include "recordset.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <algorithm>

namespace {

// The rows request of the item-value request; false when it cannot name rows safely.
bool rowsOf(qint32 photoId, const ItemValueRecord& r, PhotoItemValueRecord* rows)
{
    // The table name and key columns go into the query text: only names Jet can bracket.
    if (JetBracketName(r.Definition.DBTableName).isEmpty()) return false;
    rows->PhotoID = photoId;
    rows->ItemID = r.ItemID;
    rows->KeyCount = qint16(qBound(0, qMin(int(r.KeyCount), int(r.Definition.Level)), 9));
    for (int k = 0; k < rows->KeyCount; ++k) {
        if (r.Keys[k] < 0) return false;
        if (JetBracketName(r.Definition.keyColumn(k + 1)).isEmpty()) return false;
        rows->Keys[k] = r.Keys[k];
    }
    rows->Definition = r.Definition;
    return true;
}

// The storage of dataType as a value for CPhotoTable (a null buffer gives Null).
QVariant fromBuffer(int dataType, const void* buffer)
{
    if (!buffer) return QVariant();
    switch (dataType & 0xFFFF) {
    case dbBoolean: return *static_cast<const qint32*>(buffer) == 1 ? 1 : 0;
    case dbByte: return QVariant::fromValue(*static_cast<const quint8*>(buffer));
    case dbInteger: return QVariant::fromValue(*static_cast<const qint16*>(buffer));
    case dbLong: return *static_cast<const qint32*>(buffer);
    case dbDouble: return *static_cast<const double*>(buffer);
    case dbDate: return QVariant::fromValue(*static_cast<const DbDateTime*>(buffer));
    case dbText:
    case dbMemo: return *static_cast<const QString*>(buffer);
    default: return QVariant();
    }
}

void toBuffer(int dataType, const QVariant& v, void* buffer)
{
    switch (dataType & 0xFFFF) {
    case dbBoolean: *static_cast<qint32*>(buffer) = v.toInt() ? 1 : 0; break;
    case dbByte: *static_cast<quint8*>(buffer) = quint8(v.toUInt()); break;
    case dbInteger: *static_cast<qint16*>(buffer) = qint16(v.toInt()); break;
    case dbLong: *static_cast<qint32*>(buffer) = v.toInt(); break;
    case dbDouble: *static_cast<double*>(buffer) = v.toDouble(); break;
    case dbDate: *static_cast<DbDateTime*>(buffer) = v.value<DbDateTime>(); break;
    case dbText:
    case dbMemo: *static_cast<QString*>(buffer) = v.toString(); break;
    default: break;
    }
}

bool typeHasStorage(int dataType)
{
    switch (dataType & 0xFFFF) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbDouble: case dbDate: case dbText: case dbMemo:
        return true;
    default:
        return false;
    }
}

// The rows of one value: the item's column and the keys only; a table that lacks one of them
// (the narrow query fails) is opened whole, so the request gets the code it had.
int openRows(CPhotoTable& table, CDaoDatabase* database, int openType, int options, const PhotoItemValueRecord& rows)
{
    int rc = table.AttachDatabase(database);
    if (rc != DAO_OK) return rc;
    rc = table.OpenItemRowsOf(openType, options, &rows);
    if (rc != DAO_OK && table.IsDatabaseOpen()) rc = table.OpenItemRows(openType, options, &rows);
    return rc;
}

}  // namespace

int CPhotoItemRowStore::ReadPhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database)
{
    PhotoItemValueRecord rows;
    if (!request || !database || !rowsOf(photoId, *request, &rows)) return DAO_NULL_ARGUMENT;
    const int type = request->Definition.DataType;
    if (!typeHasStorage(type)) return DAO_OK;
    if (!request->ValueBuffer) return DAO_NULL_ARGUMENT;
    CPhotoTable table;
    int rc = openRows(table, database, dbOpenSnapshot, dbReadOnly, rows);
    if (rc != DAO_OK) return rc;
    if (table.GetRecordCount() <= 0) {
        rc = DAO_NO_ROW;
    } else {
        QVariant value;
        rc = table.ReadItemValues(request->ItemID, type, &value, request->BufferSize > 0 ? request->BufferSize : 255);
        if (rc == DAO_OK) toBuffer(type, value, request->ValueBuffer);
    }
    table.CloseRecordset(0);
    return rc;
}

int CPhotoItemRowStore::WritePhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database)
{
    PhotoItemValueRecord rows;
    if (!request || !database || !rowsOf(photoId, *request, &rows)) return DAO_NULL_ARGUMENT;
    const int type = request->Definition.DataType;
    if (!typeHasStorage(type)) return DAO_OK;
    CPhotoTable table;
    int rc = openRows(table, database, dbOpenDynaset, dbConsistent, rows);
    if (rc != DAO_OK) return rc;
    if (table.GetRecordCount() <= 0) {
        // A photo's main row is made with the photo, never here.
        if (rows.Definition.DBTableName.compare(CPhotoTable::kMainTable, Qt::CaseInsensitive) == 0) {
            table.CloseRecordset(0);
            return DAO_NO_ROW;
        }
        rc = table.AddNewRecord();
        CDaoRecordsetEx* rs = table.GetRecordsetEx();
        if (rc == DAO_OK) rc = rs->SetFieldLong(QStringLiteral("PhotoID"), photoId);
        for (int k = 1; rc == DAO_OK && k <= rows.KeyCount; ++k) rc = rs->SetFieldLong(rows.Definition.keyColumn(k), rows.Keys[k - 1]);
    }
    if (rc == DAO_OK) rc = table.WriteItemValues(request->ItemID, type, fromBuffer(type, request->ValueBuffer));
    table.CloseRecordset(0);
    return rc;
}

namespace {

// A photo id and the keys of one row, as the batch read matches rows to requests.
struct RowKey {
    qint32 values[10] = {};
    friend bool operator==(const RowKey& a, const RowKey& b) { return std::equal(a.values, a.values + 10, b.values); }
};
size_t qHash(const RowKey& key, size_t seed = 0) { return qHashBits(key.values, sizeof key.values, seed); }

}  // namespace

void CPhotoItemRowStore::ReadPhotoItems(const QList<qint32>& photoIds, QList<ItemValueRecord>* requests, CDaoDatabase* database,
                                        QList<int>* codes)
{
    codes->clear();
    const qsizetype n = qMin(photoIds.size(), requests->size());
    if (n == 0) return;
    // Requests a single query cannot serve safely go the one-by-one way. Items of one table read
    // together when their rows are found by the same key columns. The names that go into the
    // query text are checked once, on the first request: the others must name the same.
    PhotoItemValueRecord firstRows;
    const ItemValueRecord& first = requests->at(0);
    bool batch = database != nullptr && rowsOf(photoIds[0], first, &firstRows);
    const int keyCount = firstRows.KeyCount;
    for (qsizetype i = 0; batch && i < n; ++i) {
        const ItemValueRecord& r = requests->at(i);
        batch = r.ValueBuffer && typeHasStorage(r.Definition.DataType)
            && qBound(0, qMin(int(r.KeyCount), int(r.Definition.Level)), 9) == keyCount
            && r.Definition.DBTableName == first.Definition.DBTableName;
        for (int k = 0; batch && k < keyCount; ++k)
            batch = r.Keys[k] >= 0 && r.Definition.SubIndexItem[k] == first.Definition.SubIndexItem[k];
    }
    if (!batch) {
        IPhotoItemValueStore::ReadPhotoItems(photoIds, requests, database, codes);
        return;
    }
    const ItemDefinition d = first.Definition;  // the requests are written below
    QStringList keyColumns;
    QString order = QStringLiteral("PhotoID");
    for (int k = 1; k <= keyCount; ++k) {
        keyColumns << d.keyColumn(k);
        order += QStringLiteral(", ") + keyColumns.last();
    }
    // Only the columns read: an item table can be wide. A table that lacks one of them fails the
    // narrow query, and the whole rows are read instead, so each request gets the code it had.
    QString columns = order;
    QList<qint32> items;
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 item = requests->at(i).ItemID;
        if (items.contains(item)) continue;
        items << item;
        columns += QStringLiteral(", ID_") + QString::number(item);
    }

    QList<qint32> distinct = photoIds.first(n);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    codes->fill(DAO_NO_ROW, n);
    auto keyOf = [keyCount](qint32 photo, const qint32* keys) {
        RowKey key;
        key.values[0] = photo;
        for (int k = 0; k < keyCount; ++k) key.values[k + 1] = keys[k];
        return key;
    };
    QHash<RowKey, QList<qsizetype>> wanted;
    wanted.reserve(n);
    for (qsizetype i = 0; i < n; ++i) wanted[keyOf(photoIds[i], requests->at(i).Keys)].append(i);

    constexpr qsizetype kSlice = 500;
    for (qsizetype from = 0; from < distinct.size(); from += kSlice) {
        const QList<qint32> slice = distinct.mid(from, kSlice);
        CPhotoTable table;
        int rc = table.AttachDatabase(database);
        // Consecutive ids (photos imported together) read as one range, bound, so the query text
        // is the same for every slice; the rows of ids not asked for are passed over below.
        QString where;
        QVariantList params;
        if (slice.last() - qint64(slice.first()) < 2 * slice.size()) {
            where = QStringLiteral(" FROM %1 WHERE PhotoID BETWEEN ? AND ? ORDER BY %2").arg(d.DBTableName, order);
            params << slice.first() << slice.last();
        } else {
            QStringList ids;
            for (qint32 id : slice) ids << QString::number(id);
            where = QStringLiteral(" FROM %1 WHERE PhotoID IN (%2) ORDER BY %3").arg(d.DBTableName, ids.join(u','), order);
        }
        if (rc == DAO_OK) rc = table.OpenPhotoMain(dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT ") + columns + where, params);
        if (rc != DAO_OK && table.IsDatabaseOpen())
            rc = table.OpenPhotoMain(dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT *") + where, params);
        if (rc != DAO_OK) {
            for (qsizetype i = 0; i < n; ++i)
                if (std::binary_search(slice.begin(), slice.end(), photoIds[i])) (*codes)[i] = rc;
            continue;
        }
        CDaoRecordsetEx* rs = table.GetRecordsetEx();
        // The key columns by number, looked up once for the query.
        QList<int> keyAt{rs->GetRecordset()->fieldIndex(QStringLiteral("PhotoID"))};
        for (const QString& c : std::as_const(keyColumns)) keyAt << rs->GetRecordset()->fieldIndex(c);
        QSet<RowKey> seen;
        for (int row = 0, count = table.GetRecordCount(); row < count; ++row) {
            // The open leaves the first row current.
            if (row > 0 && rs->MoveNext() != DAO_OK) break;
            qint32 keys[9] = {};
            qint32 photo = 0;
            bool ok = rs->GetFieldLongAt(keyAt[0], &photo) == DAO_OK;
            for (int k = 0; ok && k < keyCount; ++k) ok = rs->GetFieldLongAt(keyAt[k + 1], &keys[k]) == DAO_OK;
            if (!ok) continue;
            const RowKey key = keyOf(photo, keys);
            // The first matching row, as the single read takes it.
            if (seen.contains(key)) continue;
            seen.insert(key);
            const auto it = wanted.constFind(key);
            if (it == wanted.constEnd()) continue;
            for (qsizetype i : *it) {
                ItemValueRecord& r = (*requests)[i];
                const int type = r.Definition.DataType;
                QVariant value;
                const int read = table.ReadItemValues(r.ItemID, type, &value, r.BufferSize > 0 ? r.BufferSize : 255);
                if (read == DAO_OK) toBuffer(type, value, r.ValueBuffer);
                (*codes)[i] = read;
            }
        }
        table.CloseRecordset(0);
    }
}
