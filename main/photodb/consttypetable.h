#pragma once
// "ConstType.mdb" (TBL_CONST_TYPE): the construction trades, Code and TypeName, listed in table order. Read only.
// Codes as CCodeTable.
#include "codetable.h"

class CConstTypeTable : public CCodeTable {
public:
    // sql empty: "SELECT * FROM TBL_CONST_TYPE".
    int OpenCodes(int openType, int options, const QString& sql = QString());
    // Code and TypeName of the current row; a Null column is skipped.
    int ReadCode(CodeNameRecord* record);
};
