#include "constbranchtable.h"

#include "daorecordsetex.h"

int CConstBranchTable::OpenCodes(int openType, int options, const QString& sql)
{
    return OpenQuery(QStringLiteral("ConstBranch.mdb"), openType, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_CONST_BRANCH") : sql, options);
}

int CConstBranchTable::ReadCode(CodeNameRecord* record)
{
    if (int rc = CheckRead(record); rc != DAO_OK) return rc;
    qint32 code = 0;
    const int rc = m_recordset->GetFieldLong(QStringLiteral("Code"), &code);
    if (rc == DAO_OK) record->Code = code;
    else if (rc != DAO_VALUE_NULL) return rc;
    return readTexts({{"BranchName", &record->Name}});
}
