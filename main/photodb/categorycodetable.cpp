#include "categorycodetable.h"

#include "daorecordsetex.h"

namespace {
const QString kCategoryCodeFile = QStringLiteral("Category.mdb");
}

QString CCategoryCodeTable::codeColumn(qint16 codeKind)
{
    return codeKind == CodeKindTecris ? QStringLiteral("TecrisCode") : QStringLiteral("CorinsCode");
}

int CCategoryCodeTable::OpenCodes(int openType, int options, const QString& sql)
{
    return OpenQuery(kCategoryCodeFile, openType, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE") : sql, options);
}

int CCategoryCodeTable::OpenAll(int openType, int options)
{
    return OpenCodes(openType, options,
                     QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE ORDER BY LevelCode, ParentFolderNo, ViewOder"));
}

int CCategoryCodeTable::ReadCode(CategoryCodeRecord* record)
{
    if (int rc = CheckRead(record); rc != DAO_OK) return rc;
    if (int rc = readNode(record); rc != DAO_OK) return rc;
    return readTexts({{"CorinsCode", &record->CorinsCode}, {"TecrisCode", &record->TecrisCode}});
}

int CCategoryCodeTable::GetTopName(qint16 codeKind, qint32 code, QString* name)
{
    if (!name) return DAO_NULL_ARGUMENT;
    return firstRow(kCategoryCodeFile,
                    QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE WHERE LevelCode = 1 AND ParentFolderNo = 0 AND ") +
                        codeTerm(codeColumn(codeKind), QString::number(code)),
                    name, nullptr);
}

int CCategoryCodeTable::GetSubName(qint16 codeKind, const QString& topName, qint32 code, QString* name)
{
    if (!name) return DAO_NULL_ARGUMENT;
    // The name comes from the work data; it is put in as a Jet string expression, so a quote in
    // it cannot end the text.
    qint32 top = 0;
    int rc = firstRow(kCategoryCodeFile,
                      QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE WHERE LevelCode = 1 AND ParentFolderNo = 0 AND Name=") +
                          MakeSqlString(topName),
                      nullptr, &top);
    if (rc != DAO_OK) return rc;
    return firstRow(kCategoryCodeFile,
                    QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE WHERE LevelCode = 2 AND ParentFolderNo = %1 AND ").arg(top) +
                        codeTerm(codeColumn(codeKind), QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'))),
                    name, nullptr);
}

int CCategoryCodeTable::GetNamesOfSubCode(qint16 codeKind, qint32 code, QString* topName, QString* subName)
{
    if (!topName || !subName) return DAO_NULL_ARGUMENT;
    qint32 parent = 0;
    int rc = firstRow(kCategoryCodeFile,
                      QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE WHERE LevelCode = 2 AND ") +
                          codeTerm(codeColumn(codeKind), QString::number(code)) + QStringLiteral(";"),
                      subName, nullptr, &parent);
    if (rc != DAO_OK) return rc;
    return firstRow(kCategoryCodeFile, QStringLiteral("SELECT * FROM TBL_CATEGORY_CODE WHERE LevelCode = 1 AND FolderNo = %1;").arg(parent),
                    topName, nullptr);
}
