#include "codetable.h"

#include "daorecordsetex.h"

int CCodeTable::readNode(CodeNodeFields* node) const
{
    const CDaoRecordsetEx& rs = *m_recordset;
    const std::pair<const char*, qint32*> longs[] = {
        {"FolderNo", &node->FolderNo}, {"LevelCode", &node->LevelCode},
        {"ParentFolderNo", &node->ParentFolderNo}, {"ViewOder", &node->ViewOder}};
    for (const auto& [column, field] : longs) {
        qint32 v = 0;
        const int rc = rs.GetFieldLong(QString::fromLatin1(column), &v);
        if (rc == DAO_OK) *field = v;
        else if (rc != DAO_VALUE_NULL) return rc;
    }
    if (int rc = readTexts({{"Name", &node->Name}}); rc != DAO_OK) return rc;
    qint32 v = 0;
    const int rc = rs.GetFieldLong(QStringLiteral("Attribute"), &v);
    if (rc == DAO_OK) node->Attribute = v;
    return rc == DAO_VALUE_NULL ? DAO_OK : rc;
}

int CCodeTable::readTexts(std::initializer_list<std::pair<const char*, QString*>> columns) const
{
    for (const auto& [column, field] : columns) {
        QString v;
        const int rc = m_recordset->GetFieldString(QString::fromLatin1(column), &v);
        if (rc == DAO_OK) *field = v;
        else if (rc != DAO_VALUE_NULL) return rc;
    }
    return DAO_OK;
}

int CCodeTable::firstRow(const QString& fileName, const QString& sql, QString* name, qint32* folderNo,
                         qint32* parentFolderNo)
{
    int rc = OpenQuery(fileName, dbOpenSnapshot, sql, dbReadOnly);
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() <= 0) {
        CloseRecordset(0);
        return DAO_NO_ROW;
    }
    QString n;
    qint32 folder = 0, parent = 0;
    rc = m_recordset->GetFieldString(QStringLiteral("Name"), &n);
    if (rc == DAO_OK || rc == DAO_VALUE_NULL) rc = m_recordset->GetFieldLong(QStringLiteral("FolderNo"), &folder);
    if (rc == DAO_OK && parentFolderNo) rc = m_recordset->GetFieldLong(QStringLiteral("ParentFolderNo"), &parent);
    CloseRecordset(0);
    if (rc != DAO_OK) return rc;
    if (name) *name = n;
    if (folderNo) *folderNo = folder;
    if (parentFolderNo) *parentFolderNo = parent;
    return DAO_OK;
}

QString CCodeTable::codeTerm(const QString& column, const QString& code)
{
    return column + QStringLiteral(" = ") + MakeSqlString(code);
}
