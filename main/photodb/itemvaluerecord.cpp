/*
 * Moves one item value between a recordset column and untyped caller storage, with the data type
 * choosing both the cast and the field call. The pointer's real type cannot be checked, so it must
 * match the data type exactly. Both directions use the same column name and the same test for
 * supported types.
 */
#include "itemvaluerecord.h"

#include "cp932.h"

namespace {
QString valueColumn(qint32 itemId) { return QStringLiteral("ID_%1").arg(itemId); }
// The switches below rely on this list: their default branch takes types 10 and 12 as text. A type
// added here without its own case would be treated as a QString.
bool hasStorage(int dataType)
{
    switch (dataType) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 10: case 12: return true;
    default: return false;
    }
}
}  // namespace

int ReadItemValueColumn(const CDaoRecordsetEx* recordset, qint32 itemId, int dataType, void* buffer, int bufferSize)
{
    // Checked before the type, so a null buffer is an error here even for a type that is not read.
    if (!buffer || !recordset) return DAO_NULL_ARGUMENT;
    if (!hasStorage(dataType)) return DAO_OK;
    const QString column = valueColumn(itemId);
    switch (dataType) {
    case 1: return recordset->GetFieldBool(column, static_cast<int*>(buffer));
    case 2: return recordset->GetFieldByte(column, static_cast<quint8*>(buffer));
    case 3: return recordset->GetFieldShort(column, static_cast<qint16*>(buffer));
    case 4: return recordset->GetFieldLong(column, static_cast<qint32*>(buffer));
    case 7: return recordset->GetFieldDouble(column, static_cast<double*>(buffer));
    case 8: return recordset->GetFieldDate(column, static_cast<DbDateTime*>(buffer));
    default: {
        // The caller's text keeps its value on 68 and 69, as the other types do.
        QString text;
        // Reads into a local text first, so that the cut happens only after success. A negative
        // buffer size counts as 0.
        const int rc = recordset->GetFieldString(column, &text);
        if (rc != DAO_OK) return rc;
        *static_cast<QString*>(buffer) = cp932::cutToBytes(text, qMax(0, bufferSize));
        return DAO_OK;
    }
    }
}

int WriteItemValueColumn(CDaoRecordsetEx* recordset, qint32 itemId, int dataType, const void* buffer)
{
    if (!recordset) return DAO_NULL_ARGUMENT;
    if (!hasStorage(dataType)) return DAO_OK;
    const QString column = valueColumn(itemId);
    // Null is stored only for supported types, as the others have already returned.
    if (!buffer) return recordset->SetFieldNull(column);
    switch (dataType) {
    case 1: return recordset->SetFieldBool(column, *static_cast<const qint32*>(buffer));
    case 2: return recordset->SetFieldByte(column, *static_cast<const quint8*>(buffer));
    case 3: return recordset->SetFieldShort(column, *static_cast<const qint16*>(buffer));
    case 4: return recordset->SetFieldLong(column, *static_cast<const qint32*>(buffer));
    case 7: return recordset->SetFieldDouble(column, *static_cast<const double*>(buffer));
    case 8: return recordset->SetFieldDate(column, *static_cast<const DbDateTime*>(buffer));
    default: return recordset->SetFieldString(column, *static_cast<const QString*>(buffer));
    }
}
