/*
 * Looks up address names in two linked steps over one table: a prefecture is found by its code,
 * and its number then limits the search for the municipality. The query's code kind selects the
 * column both steps compare.
 */
#include "addresscodetable.h"

#include "daorecordsetex.h"

namespace {
const QString kAddressFile = QStringLiteral("Address.mdb");
}

// An unlisted kind falls back to CorinsCode, so the SQL built from this result only ever names one
// of four fixed columns.
QString CAddressCodeTable::codeColumn(qint16 codeKind)
{
    switch (codeKind) {
    case CodeKindTecris: return QStringLiteral("TecrisCode");
    case CodeKindLasdec: return QStringLiteral("LasdecCode");
    case CodeKindLasdec2016: return QStringLiteral("Lasdec2016Code");
    default: return QStringLiteral("CorinsCode");
    }
}

int CAddressCodeTable::OpenCodes(int openType, int options, const QString& sql)
{
    return OpenQuery(kAddressFile, openType, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_ADDRESS_CODE") : sql, options);
}

int CAddressCodeTable::OpenAll(int openType, int options)
{
    return OpenCodes(openType, options,
                     QStringLiteral("SELECT * FROM TBL_ADDRESS_CODE ORDER BY LevelCode, ParentFolderNo, ViewOder"));
}

int CAddressCodeTable::ReadCode(AddressCodeRecord* record)
{
    // The first failing step ends the read with its code, and the address codes are then not read.
    if (int rc = CheckRead(record); rc != DAO_OK) return rc;
    if (int rc = readNode(record); rc != DAO_OK) return rc;
    return readTexts({{"CorinsCode", &record->CorinsCode},
                      {"TecrisCode", &record->TecrisCode},
                      {"LasdecCode", &record->LasdecCode},
                      {"Lasdec2016Code", &record->Lasdec2016Code}});
}

int CAddressCodeTable::LookupNames(AddressCodeQuery* query)
{
    if (!query) return DAO_NULL_ARGUMENT;
    const QString column = codeColumn(query->codeKind);
    qint32 prefecture = 0;
    int rc = firstRow(kAddressFile,
                      QStringLiteral("SELECT * FROM TBL_ADDRESS_CODE WHERE LevelCode = 1 AND ParentFolderNo = 0 AND ") +
                          codeTerm(column, query->prefectureCode),
                      &query->prefectureName, &prefecture);
    if (rc != DAO_OK) return rc;
    // The number from the first step becomes the parent: 13 there searches ParentFolderNo = 13
    // here. The code term is appended after arg has run, so a percent sign in it is not taken as a
    // placeholder.
    return firstRow(kAddressFile,
                    QStringLiteral("SELECT * FROM TBL_ADDRESS_CODE WHERE LevelCode = 2 AND ParentFolderNo = %1 AND ")
                            .arg(prefecture) +
                        codeTerm(column, query->municipalityCode),
                    &query->municipalityName, nullptr);
}
