/*
 * Opens the tables of an item database and copies the current row into plain values. Both Open
 * methods go through openOn, which uses a database already open and otherwise opens the one at
 * dbPath. The reading methods neither move nor close, so the caller opens, steps through the rows
 * and closes the recordset before it opens another.
 */
#include "formatcategorytable.h"

#include "daorecordsetex.h"

// An open recordset is refused before the database is touched, so that refusal never leaves a
// newly opened file behind. When a database is already open dbPath is not looked at. openedHere
// tells OpenRecordsetOnDatabase whether this call opened the database or found it open.
int CFormatCategoryTable::openOn(const QString& dbPath, int openType, int options, const QString& sql)
{
    if (m_recordset) return DAO_RECORDSET_EXISTS;
    bool openedHere = false;
    if (!IsDatabaseOpen()) {
        const int rc = OpenDatabase(dbPath, 0, 0);
        if (rc != DAO_OK) return rc;
        openedHere = true;
    }
    return OpenRecordsetOnDatabase(openType, sql, options, openedHere);
}

int CFormatCategoryTable::OpenCategories(const QString& dbPath, int openType, int options, const QString& sql)
{
    return openOn(dbPath, openType, options, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY") : sql);
}

int CFormatCategoryTable::OpenKubunRelations(const QString& dbPath, int openType, int options, const QString& sql)
{
    return openOn(dbPath, openType, options,
                  sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE;") : sql);
}

// Stops at the first column whose code is not DAO_OK, leaving def filled only up to there; its
// content counts only when the result is 0.
int CFormatCategoryTable::ReadCategory(ItemDefinition* def)
{
    if (const int state = CheckRead(def); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;

    using R = CDaoRecordsetEx;
    int rc;
// Relies on the local names rs, rc and def, and returns from ReadCategory itself on a failure.
// Column name and field are given separately, so a renamed member does not change the column that
// is read.
#define RZ_READ(reader, column, field) \
    if ((rc = ReadFieldInto(rs, &R::reader, QStringLiteral(column), &def->field)) != DAO_OK) return rc
    RZ_READ(GetFieldLong, "ItemID", ItemID);
    RZ_READ(GetFieldString, "ItemName", ItemName);
    RZ_READ(GetFieldShort, "InformationCategory", InformationCategory);
    RZ_READ(GetFieldShort, "ConstructionInfoCategory", ConstructionInfoCategory);
    RZ_READ(GetFieldShort, "PhotoInfoCategory", PhotoInfoCategory);
    RZ_READ(GetFieldString, "DBTableName", DBTableName);
    RZ_READ(GetFieldShort, "DataType", DataType);
    RZ_READ(GetFieldString, "DefaultValue", DefaultValue);
    RZ_READ(GetFieldShort, "EnableChange", EnableChange);
    RZ_READ(GetFieldByte, "EnableInputCharKind", EnableInputCharKind);
    RZ_READ(GetFieldShort, "EnableInputCharCount", EnableInputCharCount);
    RZ_READ(GetFieldShort, "Necessary", Necessary);
    RZ_READ(GetFieldShort, "NecessaryCondCheckFunc", NecessaryCondCheckFunc);
    RZ_READ(GetFieldString, "NecessaryCondEnableChar", NecessaryCondEnableChar);
    RZ_READ(GetFieldShort, "MultiInput", MultiInput);
    RZ_READ(GetFieldShort, "Level", Level);
    // Column numbers start at 1 and the array at 0: "SubIndex1Item" goes to SubIndexItem[0],
    // "SubIndex9Item" to SubIndexItem[8].
    for (int k = 0; k < 9; ++k) {
        const QByteArray column = "SubIndex" + QByteArray::number(k + 1) + "Item";
        if ((rc = ReadFieldInto(rs, &R::GetFieldLong, QString::fromLatin1(column), &def->SubIndexItem[k])) != DAO_OK) return rc;
    }
    RZ_READ(GetFieldLong, "DeliverCategoryLevel", DeliverCategoryLevel);
    RZ_READ(GetFieldLong, "DeliverCategoryID", DeliverCategoryID);
    RZ_READ(GetFieldString, "DeliverCategoryName", DeliverCategoryName);
    RZ_READ(GetFieldLong, "DeliverCategoryParentID", DeliverCategoryParentID);
    RZ_READ(GetFieldLong, "DeliverCategoryExistChild", DeliverCategoryExistChild);
    RZ_READ(GetFieldLong, "DeliverCategoryMulti", DeliverCategoryMulti);
#undef RZ_READ
    // Item databases of older standards have no DeliverCategoryRepetCount column.
    rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("DeliverCategoryRepetCount"), &def->DeliverCategoryRepetCount);
    // Only for this column does a failed read count as success; the same code from an earlier
    // column has already ended the method. As it is read last, all other fields are filled by
    // then.
    return rc == DAO_READ_FAILED ? DAO_OK : rc;
}

// A Null name comes back as DAO_VALUE_NULL with out untouched, so the caller can tell it from a
// name that was read.
int CFormatCategoryTable::GetDBTableName(QString* out)
{
    if (const int state = CheckRead(out); state != DAO_OK) return state;
    QString value;
    const int rc = m_recordset->GetFieldString(QStringLiteral("DBTableName"), &value);
    if (rc == DAO_OK) *out = value;
    return rc;
}

// Null gives 0 here and leaves out as it was, so the caller must pass an empty string to get empty
// text for it; ReadColumnList uses a fresh one for each row.
int CFormatCategoryTable::ReadKubunValue(QString* out)
{
    if (const int state = CheckRead(out); state != DAO_OK) return state;
    QString value;
    const int rc = m_recordset->GetFieldString(QStringLiteral("EnableValue"), &value);
    if (rc == DAO_OK) *out = value;
    return rc == DAO_VALUE_NULL ? DAO_OK : rc;
}
