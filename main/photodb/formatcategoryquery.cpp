#include "formatcategoryquery.h"

#include "daorecordsetex.h"

int CFormatCategoryQuery::OpenByItemId(const QString& dbPath, qint32 itemId, ItemDefinition* def)
{
    if (dbPath.isEmpty() || !def) return DAO_NULL_ARGUMENT;
    int rc = OpenCategories(dbPath, dbOpenSnapshot, dbReadOnly,
                            QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE ItemID=%1").arg(itemId));
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() > 0) {
        // Read into a copy: a row that fails half-way must not leave the caller a mixed record.
        ItemDefinition read = *def;
        rc = ReadCategory(&read);
        if (rc == DAO_OK) *def = read;
    }
    CloseRecordset(1);
    return rc;
}

int CFormatCategoryQuery::OpenByInformationCategory(qint16 n, const QString& dbPath, qint16 category, QString* itemIdText,
                                                    QString* nameText, int* multiInput, qint16* group)
{
    if (dbPath.isEmpty() || !itemIdText || !nameText || !multiInput) return DAO_NULL_ARGUMENT;
    const QString sql =
        category == 0
            ? QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE InformationCategory=0;")
            : QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE InformationCategory=%1 AND PhotoInfoCategory<>0 "
                             "AND EnableChange=1;")
                  .arg(category);
    int rc = OpenCategories(dbPath, dbOpenSnapshot, dbReadOnly, sql);
    if (rc != DAO_OK) return rc;
    if (n < 1 || n > GetRecordCount()) {
        CloseRecordset(1);
        return -1;
    }
    rc = Move(n - 1);
    // Only the columns handed out are read; a Null leaves its output as it was.
    qint32 id = 0;
    QString name;
    qint16 multi = 0, photoGroup = 0, workGroup = 0;
    const CDaoRecordsetEx& rs = *m_recordset;
    auto read = [&rc](int r) {
        if (rc == DAO_OK && r != DAO_OK && r != DAO_VALUE_NULL) rc = r;
        return r == DAO_OK;
    };
    const bool hasId = read(rc == DAO_OK ? rs.GetFieldLong(QStringLiteral("ItemID"), &id) : rc);
    const bool hasName = read(rc == DAO_OK ? rs.GetFieldString(QStringLiteral("ItemName"), &name) : rc);
    read(rc == DAO_OK ? rs.GetFieldShort(QStringLiteral("MultiInput"), &multi) : rc);
    bool hasGroup = false;
    if (group && category == 1) hasGroup = read(rc == DAO_OK ? rs.GetFieldShort(QStringLiteral("PhotoInfoCategory"), &photoGroup) : rc);
    if (group && category == 0) hasGroup = read(rc == DAO_OK ? rs.GetFieldShort(QStringLiteral("ConstructionInfoCategory"), &workGroup) : rc);
    if (rc == DAO_OK) {
        if (hasId) *itemIdText = QString::number(id);
        if (hasName && !name.isEmpty()) *nameText = name;
        *multiInput = multi != 0 ? 1 : 0;
        if (hasGroup) *group = category == 1 ? photoGroup : workGroup;
    }
    CloseRecordset(1);
    return rc;
}

int CFormatCategoryQuery::ReadColumnList(const QString& dbPath, QStringList* values)
{
    if (!values) return DAO_NULL_ARGUMENT;
    values->clear();
    int rc = OpenKubunRelations(dbPath, dbOpenSnapshot, dbReadOnly);
    if (rc != DAO_OK) return rc;
    const int rows = GetRecordCount();
    for (int i = 0; i < rows; ++i) {
        QString value;
        rc = ReadKubunValue(&value);
        values->append(value);
        MoveNext();
    }
    CloseRecordset(1);
    return rc;
}
