#pragma once
// "Category.mdb" (TBL_CATEGORY_CODE): work types (level 1) and their methods or forms (level 2,
// three-digit codes). Read only. Codes as CCodeTable; code kind 1 compares TecrisCode, any other
// CorinsCode.
#include "codetable.h"

class CCategoryCodeTable : public CCodeTable {
public:
    // sql empty: "SELECT * FROM TBL_CATEGORY_CODE".
    int OpenCodes(int openType, int options, const QString& sql = QString());
    int OpenAll(int openType, int options);
    int ReadCode(CategoryCodeRecord* record);

    // The name of the top-level row with the code ("%ld").
    int GetTopName(qint16 codeKind, qint32 code, QString* name);
    // The name of the second-level row with the code ("%03ld") under the top-level row named
    // topName (compared as a bound text, whatever it holds).
    int GetSubName(qint16 codeKind, const QString& topName, qint32 code, QString* name);
    // The names of the second-level row with the code ("%ld") and of its parent.
    int GetNamesOfSubCode(qint16 codeKind, qint32 code, QString* topName, QString* subName);

    static QString codeColumn(qint16 codeKind);
};
