#pragma once
// "Address.mdb" (TBL_ADDRESS_CODE): prefectures (level 1) and municipalities (level 2) with their
// CORINS, TECRIS, LASDEC and LASDEC 2016 codes. Read only. Codes as CCodeTable.
#include "codetable.h"

class CAddressCodeTable : public CCodeTable {
public:
    // sql empty: "SELECT * FROM TBL_ADDRESS_CODE".
    int OpenCodes(int openType, int options, const QString& sql = QString());
    // Top level first, then each level by parent and display order.
    int OpenAll(int openType, int options);
    int ReadCode(AddressCodeRecord* record);
    // Names of the prefecture and the municipality of the query's codes, compared in the column
    // of its code kind (1 TecrisCode, 2 LasdecCode, 3 Lasdec2016Code, else CorinsCode).
    // 54 when a level finds no row (a failing prefecture leaves the municipality untouched);
    // 2 without a query.
    int LookupNames(AddressCodeQuery* query);

    static QString codeColumn(qint16 codeKind);
};
