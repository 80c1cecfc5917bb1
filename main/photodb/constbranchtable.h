#pragma once
// "ConstBranch.mdb" (TBL_CONST_BRANCH): the work fields, Code and BranchName, listed in table order. Read only.
// Codes as CCodeTable.
#include "codetable.h"

class CConstBranchTable : public CCodeTable {
public:
    // sql empty: "SELECT * FROM TBL_CONST_BRANCH".
    int OpenCodes(int openType, int options, const QString& sql = QString());
    // Code and BranchName of the current row; a Null column is skipped.
    int ReadCode(CodeNameRecord* record);
};
