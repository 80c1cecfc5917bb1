#pragma once
// Reader of a delivery standard's item database ("<standard>.MDB", read only): the item
// definitions of TBL_FORMAT_CATEGORY and the allowed photo kinds of
// TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE.
//
// Result codes are those of CDaoTable (0 success, 2 argument missing, 51 a recordset is already
// open, 52 no recordset, 53 recordset not open, 68 a column could not be read, 69 Null, 24/25 the
// file is missing or cannot be opened). Nothing is shown and nothing is written.
// Short-lived local objects, user-interface thread.
#include "daotable.h"
#include "itemdefinition.h"

#include <QString>

class CFormatCategoryTable : public CDaoTable {
public:
    ~CFormatCategoryTable() override = default;

    // Opens a recordset over the item database (callers pass 4, 4: snapshot, read-only). Without
    // an attached database the file at dbPath is opened here and closed again with the recordset
    // (CloseRecordset(1)). sql empty: "SELECT * FROM TBL_FORMAT_CATEGORY".
    int OpenCategories(const QString& dbPath, int openType, int options, const QString& sql = QString());
    // Reads the current row into def, column by column in the record's order: a Null column
    // leaves its field as it was; any other failure ends the read and is returned. A missing or
    // unreadable DeliverCategoryRepetCount counts as Null (older item databases lack it).
    int ReadCategory(ItemDefinition* def);
    // DBTableName of the current row; 69 when Null.
    int GetDBTableName(QString* out);

    // As OpenCategories; sql empty: "SELECT * FROM TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE;".
    int OpenKubunRelations(const QString& dbPath, int openType, int options, const QString& sql = QString());
    // EnableValue of the current row; a Null value gives 0 and leaves out unchanged.
    int ReadKubunValue(QString* out);

protected:
    int openOn(const QString& dbPath, int openType, int options, const QString& sql);
};
