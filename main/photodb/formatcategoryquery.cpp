/*
 * Answers single questions about an item database by opening a read-only snapshot through the base
 * class, copying out what is asked and closing again. Once the opening has succeeded, every way
 * out passes CloseRecordset(1); a recordset left open would make openOn refuse the next call.
 */
#include "formatcategoryquery.h"

#include "daorecordsetex.h"

int CFormatCategoryQuery::OpenByItemId(const QString& dbPath, qint32 itemId, ItemDefinition* def)
{
    if (dbPath.isEmpty() || !def) return DAO_NULL_ARGUMENT;
    int rc = OpenCategories(dbPath, dbOpenSnapshot, dbReadOnly,
                            QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE ItemID=%1").arg(itemId));
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() > 0) rc = ReadCategory(def);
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
    // Checked before moving, so an empty list gives -1 for every n. The recordset starts on its
    // first row, so n 3 needs a move by 2.
    if (n < 1 || n > GetRecordCount()) {
        CloseRecordset(1);
        return -1;
    }
    rc = Move(n - 1);
    // Only the columns handed out are read; a Null leaves its output as it was.
    const CDaoRecordsetEx& rs = *m_recordset;
    qint32 id = 0;
    QString name;
    qint16 multi = 0, groupValue = 0;
    bool hasId = false, hasName = false, hasGroup = false;
    // Null is no failure: it only leaves the flag false. Any other code goes into rc, and the
    // checks before each further read then skip the remaining columns.
    auto read = [&rc](int r, bool* has) {
        if (r == DAO_OK && has) *has = true;
        if (r != DAO_OK && r != DAO_VALUE_NULL) rc = r;
    };
    if (rc == DAO_OK) read(rs.GetFieldLong(QStringLiteral("ItemID"), &id), &hasId);
    if (rc == DAO_OK) read(rs.GetFieldString(QStringLiteral("ItemName"), &name), &hasName);
    if (rc == DAO_OK) read(rs.GetFieldShort(QStringLiteral("MultiInput"), &multi), nullptr);
    if (rc == DAO_OK && group && (category == 0 || category == 1)) {
        const QString column = category == 1 ? QStringLiteral("PhotoInfoCategory") : QStringLiteral("ConstructionInfoCategory");
        read(rs.GetFieldShort(column, &groupValue), &hasGroup);
    }
    // Outputs are assigned only when all reads went through, so a failure leaves the caller's
    // values untouched. A Null MultiInput counts as 0, since multi starts at 0.
    if (rc == DAO_OK) {
        if (hasId) *itemIdText = QString::number(id);
        if (hasName && !name.isEmpty()) *nameText = name;
        *multiInput = multi != 0 ? 1 : 0;
        if (hasGroup) *group = groupValue;
    }
    CloseRecordset(1);
    return rc;
}

// A value is appended for each row even when its read gave Null or failed, so positions in values
// match the rows of the table. With no rows the result is the 0 of the opening.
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
