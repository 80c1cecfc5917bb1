// CPhotoTable: queries on Photo.mdb and single photo rows and item values.
#include "phototable.h"
#include "argtext.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "recordset.h"

namespace {

// Built without arg(): this runs for every value of a batch read.
QString itemColumnName(qint32 itemId) { return QLatin1String("ID_") + QString::number(itemId); }

}  // namespace

int CPhotoTable::OpenPhotoMain(int openType, int options, const QString& sql)
{
    return OpenPhotoMain(openType, options, sql, {});
}

int CPhotoTable::OpenPhotoMain(int openType, int options, const QString& sql, const QVariantList& params)
{
    if (m_recordset) return DAO_RECORDSET_EXISTS;
    const QString text = sql.isNull() ? QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN") : sql;
    // Without a pool a query alone needs no more than a shared, read-only open.
    bool openedHere = false;
    const int rc = UsePooledOrOwnDatabase(PhotoDatabasePath(), false, true, &openedHere);
    if (rc != DAO_OK) return rc;
    return OpenRecordsetOnDatabase(openType, text, options, openedHere, params);
}

int CPhotoTable::OpenByPhotoId(int openType, int options, qint32 photoId, const QString& table)
{
    // The table name is the program's own (a fixed or item table name), never user text. The
    // id is bound: one statement serves every photo.
    return OpenPhotoMain(openType, options, QStringLiteral("SELECT * FROM %1 WHERE PhotoID = ?").arg(table), {photoId});
}

int CPhotoTable::OpenPhotoRowById(int openType, int options, qint32 photoId, bool texts)
{
    static const QString narrow = FixedColumnsSelect().replace(QStringLiteral(" FROM "), QStringLiteral(", ID_1017 FROM ")) +
                                  QStringLiteral(" WHERE PhotoID = ?");
    static const QString withTexts = FixedColumnsSelect().replace(QStringLiteral(" FROM "), QStringLiteral(", ID_1017, ID_4, ID_5, ID_6, ID_1042 FROM ")) +
                                     QStringLiteral(" WHERE PhotoID = ?");
    const int rc = OpenPhotoMain(openType, options, texts ? withTexts : narrow, {photoId});
    if (rc == DAO_OK || !IsDatabaseOpen()) return rc;
    return OpenByPhotoId(openType, options, photoId);
}

namespace {
// The photo's rows of an item table by its keys (the first keyCount of them), bound.
QString itemRowsWhere(const PhotoItemValueRecord* record, int keyCount, QVariantList* params)
{
    const ItemDefinition& d = record->Definition;
    QString where = QStringLiteral("PhotoID=?");
    *params << record->PhotoID;
    // The keys are compared as values (+0), so that the photo's index finds the rows: a key's own
    // index holds most photos' rows under 1, and the engine took it for an equal key, reading
    // every photo's rows for each value.
    for (int k = 1; k <= keyCount; ++k) {
        where += QStringLiteral(" AND ") + d.keyColumn(k) + QStringLiteral("+0=?");
        *params << record->Keys[k - 1];
    }
    return where;
}
}  // namespace

namespace {
// The query of an item's rows: the columns given, the photo's rows by their keys, key order.
QString itemRowsQuery(const PhotoItemValueRecord* record, const QString& columns, QVariantList* params)
{
    const ItemDefinition& d = record->Definition;
    const int keys = qBound(0, int(record->KeyCount), 9);
    const QString where = itemRowsWhere(record, keys, params);
    QString order = QStringLiteral("PhotoID");
    for (int k = 1; k <= keys; ++k) order += QStringLiteral(", ") + d.keyColumn(k);
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + d.DBTableName + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") +
           order;
}
}  // namespace

int CPhotoTable::OpenItemRows(int openType, int options, const PhotoItemValueRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    QVariantList params;
    const QString sql = itemRowsQuery(record, QStringLiteral("*"), &params);
    return OpenPhotoMain(openType, options, sql, params);
}

int CPhotoTable::OpenItemRowsOf(int openType, int options, const PhotoItemValueRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    QString columns = QStringLiteral("PhotoID");
    for (int k = 1; k <= qBound(0, int(record->KeyCount), 9); ++k) columns += QStringLiteral(", ") + record->Definition.keyColumn(k);
    columns += QStringLiteral(", ") + itemColumnName(record->ItemID);
    QVariantList params;
    const QString sql = itemRowsQuery(record, columns, &params);
    return OpenPhotoMain(openType, options, sql, params);
}

int CPhotoTable::OpenItemRowsUnderParent(int openType, int options, const PhotoItemValueRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    QVariantList params;
    const QString where = itemRowsWhere(record, qBound(0, int(record->KeyCount), 9) - 1, &params);
    return OpenPhotoMain(openType, options, QStringLiteral("SELECT * FROM ") + record->Definition.DBTableName + QStringLiteral(" WHERE ") + where, params);
}

int CPhotoTable::MoveToFirstRow()
{
    if (!m_recordset) return DAO_NO_RECORDSET;
    m_recordset->MoveFirst();
    return DAO_OK;
}

int CPhotoTable::GetCurrentPhotoId(qint32* photoId)
{
    if (const int state = CheckRead(photoId); state != DAO_OK) return state;
    return m_recordset->GetFieldLong(QStringLiteral("PhotoID"), photoId);
}

int CPhotoTable::ReadPhotoRow(PhotoRow* row, PhotoRowTexts* texts)
{
    if (const int state = CheckRead(row); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;

    using R = CDaoRecordsetEx;
    int rc;
#define RZ_READ(reader, field) \
    if ((rc = ReadFieldInto(rs, &R::reader, QStringLiteral(#field), &row->field)) != DAO_OK) return rc
    RZ_READ(GetFieldLong, PhotoID);
    RZ_READ(GetFieldString, MasterFileName);
    RZ_READ(GetFieldString, MasterFilePath);
    RZ_READ(GetFieldString, PhotoFileName);
    RZ_READ(GetFieldString, ThumbnailFileName);
    RZ_READ(GetFieldLong, MasterFileNumberOfPixels);
    RZ_READ(GetFieldShort, AlubmAttached);
    RZ_READ(GetFieldShort, TextFileExist);
    RZ_READ(GetFieldShort, NecessaryItemInput);
    RZ_READ(GetFieldLong, PrePhotoID);
    RZ_READ(GetFieldLong, NextPhotoID);
    RZ_READ(GetFieldLong, PrePhotoIDCustom);
    RZ_READ(GetFieldLong, NextPhotoIDCustom);
    RZ_READ(GetFieldShort, TopOfAssort);
    RZ_READ(GetFieldLong, FolderIDAssort);
    RZ_READ(GetFieldLong, FolderIDCustom);
    RZ_READ(GetFieldLong, FolderIDDate);
    RZ_READ(GetFieldLong, FolderIDPosition);
    RZ_READ(GetFieldShort, DeliverItemPhoto);
    RZ_READ(GetFieldShort, ExistReferencePic);
#undef RZ_READ

    QString fileName;
    if (rs.GetFieldString(itemColumnName(1017), &fileName) == DAO_OK)
        row->FileNameText = fileName;
    else if (!row->MasterFileName.isEmpty())
        row->FileNameText = row->MasterFileName;

    if (texts) {
        QString t;
        texts->Title = rs.GetFieldString(itemColumnName(4), &t) == DAO_OK ? t : QString();
        texts->Location = rs.GetFieldString(itemColumnName(5), &t) == DAO_OK ? t : QString();
        DbDateTime date;
        texts->ShootDate = rs.GetFieldDate(itemColumnName(6), &date) == DAO_OK && !date.isNull()
                               ? QString::asprintf("%d-%02d-%02d", date.year, date.month, date.day)
                               : QString();
        texts->Explanation = rs.GetFieldString(itemColumnName(1042), &t) == DAO_OK ? cp932::cutToBytes(t, 254) : QString();
    }
    return DAO_OK;
}

int CPhotoTable::WritePhotoRow(PhotoRow row)
{
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    // One store for the row: a column at a time wrote the row nineteen times.
    auto text = [](const QString& t) { return QVariant(t.isNull() ? QStringLiteral("") : t); };
    return m_recordset->SetFieldValues({
        {QStringLiteral("MasterFileName"), text(row.MasterFileName)},
        {QStringLiteral("MasterFilePath"), text(row.MasterFilePath)},
        {QStringLiteral("PhotoFileName"), text(row.PhotoFileName)},
        {QStringLiteral("ThumbnailFileName"), text(row.ThumbnailFileName)},
        {QStringLiteral("MasterFileNumberOfPixels"), QVariant(qint32(row.MasterFileNumberOfPixels))},
        {QStringLiteral("AlubmAttached"), QVariant(int(row.AlubmAttached))},
        {QStringLiteral("TextFileExist"), QVariant(int(row.TextFileExist))},
        {QStringLiteral("NecessaryItemInput"), QVariant(int(row.NecessaryItemInput))},
        {QStringLiteral("PrePhotoID"), QVariant(qint32(row.PrePhotoID))},
        {QStringLiteral("NextPhotoID"), QVariant(qint32(row.NextPhotoID))},
        {QStringLiteral("PrePhotoIDCustom"), QVariant(qint32(row.PrePhotoIDCustom))},
        {QStringLiteral("NextPhotoIDCustom"), QVariant(qint32(row.NextPhotoIDCustom))},
        {QStringLiteral("TopOfAssort"), QVariant(int(row.TopOfAssort))},
        {QStringLiteral("FolderIDAssort"), QVariant(qint32(row.FolderIDAssort))},
        {QStringLiteral("FolderIDCustom"), QVariant(qint32(row.FolderIDCustom))},
        {QStringLiteral("FolderIDDate"), QVariant(qint32(row.FolderIDDate))},
        {QStringLiteral("FolderIDPosition"), QVariant(qint32(row.FolderIDPosition))},
        {QStringLiteral("DeliverItemPhoto"), QVariant(int(row.DeliverItemPhoto))},
        {QStringLiteral("ExistReferencePic"), QVariant(int(row.ExistReferencePic))},
    });
}

int CPhotoTable::FindPhotoRow(qint32 photoId, PhotoRow* row, PhotoRowTexts* texts)
{
    if (const int state = CheckRead(row); state != DAO_OK) return state;
    if (SeekPhoto(photoId) != DAO_OK) return DAO_NO_KEY;
    return ReadPhotoRow(row, texts);
}

int CPhotoTable::FindAndWritePhotoRow(qint32 photoId, PhotoRow row)
{
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    if (SeekPhoto(photoId) != DAO_OK) return DAO_NO_KEY;
    return WritePhotoRow(std::move(row));
}

int CPhotoTable::ColumnIndex(const char* column) const
{
    const CDaoRecordset* rs = GetRecordset();
    return rs ? rs->fieldIndex(QString::fromLatin1(column)) : -1;
}

void CPhotoTable::BuildRowIndex()
{
    CDaoRecordsetEx& rs = *m_recordset;
    m_rowIndex.clear();
    m_rowIndexOwner = &rs;
    m_rowIndexCount = rs.GetRecordCount();
    const int idColumn = ColumnIndex("PhotoID");
    if (idColumn < 0 || rs.MoveFirst() != DAO_OK) return;
    m_rowIndex.reserve(m_rowIndexCount);
    for (int n = 0; n < m_rowIndexCount; ++n) {
        qint32 id = 0;
        if (rs.GetFieldLongAt(idColumn, &id) == DAO_OK && !m_rowIndex.contains(id)) m_rowIndex.insert(id, n);
        if (rs.MoveNext() != DAO_OK) break;
    }
}

int CPhotoTable::SeekPhoto(qint32 photoId)
{
    CDaoRecordsetEx& rs = *m_recordset;
    const int count = rs.GetRecordCount();
    const int idColumn = ColumnIndex("PhotoID");
    // Small queries are read through here (a search makes a statement for each id, with the id
    // written in; it stays for a miss, which leaves the position as a search does); the map
    // pays off from a few hundred rows.
    if (count <= 256 && idColumn >= 0) {
        for (int i = 0; i < count; ++i) {
            qint32 id = 0;
            if ((i == 0 ? rs.MoveFirst() : rs.MoveNext()) != DAO_OK) break;
            if (rs.GetFieldLongAt(idColumn, &id) == DAO_OK && id == photoId) return DAO_OK;
        }
    } else if (count > 256) {
        for (int attempt = 0; idColumn >= 0 && attempt < 2; ++attempt) {
            if (attempt == 1 || m_rowIndexOwner != &rs || m_rowIndexCount != count) BuildRowIndex();
            const auto it = m_rowIndex.constFind(photoId);
            if (it == m_rowIndex.constEnd()) break;  // maybe added after the map was made: search
            qint32 id = 0;
            if (rs.MoveFirst() == DAO_OK && rs.Move(*it) == DAO_OK && rs.GetFieldLongAt(idColumn, &id) == DAO_OK && id == photoId)
                return DAO_OK;
        }
    }
    return rs.FindFirst(QStringLiteral("PhotoID"), QString::number(photoId)) == DAO_OK ? DAO_OK : DAO_NO_KEY;
}

int CPhotoTable::ReadItemValues(qint32 itemId, int dataType, QVariant* value, int maxBytes)
{
    if (!value) return DAO_NULL_ARGUMENT;
    if (!m_recordset) return DAO_NO_RECORDSET;
    const CDaoRecordsetEx& rs = *m_recordset;
    const QString column = itemColumnName(itemId);
    int rc = DAO_OK;
    switch (dataType & 0xFFFF) {
    case dbBoolean: {
        int v = 0;
        if ((rc = rs.GetFieldBool(column, &v)) == DAO_OK) *value = v ? 1 : 0;
        break;
    }
    case dbByte: {
        quint8 v = 0;
        if ((rc = rs.GetFieldByte(column, &v)) == DAO_OK) *value = QVariant::fromValue(v);
        break;
    }
    case dbInteger: {
        qint16 v = 0;
        if ((rc = rs.GetFieldShort(column, &v)) == DAO_OK) *value = QVariant::fromValue(v);
        break;
    }
    case dbLong: {
        qint32 v = 0;
        if ((rc = rs.GetFieldLong(column, &v)) == DAO_OK) *value = v;
        break;
    }
    case dbDouble: {
        double v = 0;
        if ((rc = rs.GetFieldDouble(column, &v)) == DAO_OK) *value = v;
        break;
    }
    case dbDate: {
        DbDateTime v;
        if ((rc = rs.GetFieldDate(column, &v)) == DAO_OK) *value = QVariant::fromValue(v);
        break;
    }
    case dbText:
    case dbMemo: {
        QString v;
        if ((rc = rs.GetFieldString(column, &v)) == DAO_OK) *value = cp932::cutToBytes(v, qMax(0, maxBytes));
        break;
    }
    default:
        break;
    }
    return rc;
}

int CPhotoTable::WriteItemValues(qint32 itemId, int dataType, const QVariant& value)
{
    if (!m_recordset) return DAO_NO_RECORDSET;
    CDaoRecordsetEx& rs = *m_recordset;
    const QString column = itemColumnName(itemId);
    if (value.isNull()) return rs.SetFieldNull(column);
    switch (dataType & 0xFFFF) {
    case dbBoolean: return rs.SetFieldBool(column, value.toInt());
    case dbByte: return rs.SetFieldByte(column, quint8(value.toUInt()));
    case dbInteger: return rs.SetFieldShort(column, qint16(value.toInt()));
    case dbLong: return rs.SetFieldLong(column, value.toInt());
    case dbDouble: return rs.SetFieldDouble(column, value.toDouble());
    case dbDate: return rs.SetFieldDate(column, value.value<DbDateTime>());
    case dbText:
    case dbMemo: return rs.SetFieldString(column, value.toString());
    default: return DAO_OK;
    }
}

int CPhotoTable::DeletePhotoRows(qint32 photoId, const QString& table)
{
    if (table.isEmpty()) return DAO_NULL_ARGUMENT;
    return Execute(QStringLiteral("DELETE FROM %1 WHERE PhotoID = ?").arg(table), dbConsistent, {photoId});
}
