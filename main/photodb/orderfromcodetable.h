#pragma once
// "OrderFrom.mdb" (TBL_ORDER_FROM_CODE): ordering bodies in four levels. Read only. Codes as
// CCodeTable; code kind 1 compares TecrisCode, 3 Corins2016Code, any other CorinsCode.
#include "codetable.h"

class COrderFromCodeTable : public CCodeTable {
public:
    // sql empty: "SELECT * FROM TBL_ORDER_FROM_CODE".
    int OpenCodes(int openType, int options, const QString& sql = QString());
    int OpenAll(int openType, int options);
    int ReadCode(OrderFromCodeRecord* record);
    // Names of levels 1 to 4 for the query's codes, each level under the row found above it;
    // stops at the first level without a row (54), the names found so far filled.
    int LookupNames(OrderFromCodeQuery* query);

    static QString codeColumn(qint16 codeKind);
};
