#pragma once
// Filtered reads of a delivery standard's item database. Every call opens the file (unless a
// database is attached), reads and closes recordset and database again before it returns.
// Result codes as CFormatCategoryTable.
#include "formatcategorytable.h"

#include <QStringList>

class CFormatCategoryQuery : public CFormatCategoryTable {
public:
    ~CFormatCategoryQuery() override = default;

    // The definition of one item. 0 also when no row matches: def is then untouched (callers
    // clear it first and compare its ItemID). 2 without a path or a record.
    int OpenByItemId(const QString& dbPath, qint32 itemId, ItemDefinition* def);

    // The n-th item (from 1, table order) of an information category. Category 0: every
    // work-information item; any other category: the changeable items (EnableChange 1) of that
    // category that have a photo group (PhotoInfoCategory not 0). Outputs: itemIdText = ItemID
    // in decimal, nameText = ItemName (each assigned only when not empty), multiInput = 1 when
    // MultiInput is not 0, group (optional) = PhotoInfoCategory for category 1,
    // ConstructionInfoCategory for category 0, untouched otherwise.
    // -1 when n is not a row of the list; 2 when the path or an output is missing.
    int OpenByInformationCategory(qint16 n, const QString& dbPath, qint16 category, QString* itemIdText,
                                  QString* nameText, int* multiInput, qint16* group = nullptr);

    // The allowed photo kinds (EnableValue of every row, table order; Null as empty text).
    // values is emptied first. The open failure, or the code of the last row read.
    int ReadColumnList(const QString& dbPath, QStringList* values);
};
