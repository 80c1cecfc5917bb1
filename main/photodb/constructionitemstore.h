#pragma once
// CConstructionItemStore: all item tables of "Construction.mdb" open at once, one dynaset per
// table kept in a map by table name (case counts), with keyed operations on their rows, each
// driven by an ItemValueRecord. Used by the work-information sheet, the delivery output, the data
// check and the input-data link.
//
// The owner attaches the document's work-information database (from the pool) with
// AttachDatabase, loads the tables once, and calls CloseAll before the store goes away (flag 1
// only when the owner opened the database itself).
//
// Row model: rows are read ordered by all their "No_" key columns. For an item with MultiInput 1
// the first KeyCount - 1 keys name the parent and the last key numbers the rows under it (from 1);
// any other item has one row and every operation uses the table's first row. Each table's
// position persists between calls (FindItemRow leaves it on the row GetItemValue reads).
//
// A table missing from the database is absent from the map: reads report 1, writes 0 and store
// nothing. Results are codes of daoresult.h unless said otherwise. No message is shown.
// User-interface thread.
#include "constructioninfotable.h"

#include <QStringList>
#include <map>
#include <memory>

class CConstructionItemStore : public CConstructionInfoTable {
public:
    CConstructionItemStore();
    ~CConstructionItemStore() override;

    // Opens every named table that exists ("SELECT * FROM t ORDER BY its No_ columns;", dynaset);
    // an entry of the same name is replaced (its recordset closed). 0; 28 no database; 1 a
    // recordset could not be opened (the load stops; tables loaded so far stay).
    int LoadAllItemTables(const QStringList& tables);
    // As LoadAllItemTables, but every table other than TBL_CONSTRUCT_MAIN keeps only the rows in
    // which at least one value column ("ID_") is filled (a text: not Null and not empty).
    int OpenFilledItems(const QStringList& tables);
    // Closes every item recordset and empties the map; with closeDatabase 1 the database too.
    int CloseAll(int closeDatabase);
    // The open recordset of the table; null when the name is empty or not loaded.
    CDaoRecordsetEx* GetItemRecordset(const QString& table) const;

    // Reads the item's value from its table's current row. 1 not loaded; the read's code.
    int GetItemValue(ItemValueRecord* request);
    // Writes the value into the row its keys name, adding the row when there is none; a last key
    // of -1 becomes the next free number under the parent and is written back into the request.
    // 0 also when the table is not loaded; 1 when the row scan ended on an unreadable row.
    int SetItemValue(ItemValueRecord* request);
    // Moves to the first row under the parent keys and puts its number into the last key.
    // 0; 1 not loaded; 68 no row under the parent.
    int FindItemRow(ItemValueRecord* request);
    // The next row under the same parent. 0; 72 no further row; 1 the next row has another
    // parent (or an unreadable key); 0 when not loaded.
    int FindItemRowNext(ItemValueRecord* request);
    // The number of rows under the parent keys (a count); 0 when not loaded.
    int CountItemRows(const ItemValueRecord* request);
    // The value of key column keyItem in the n-th row (from 1) under the parent; -1 when there is
    // no such row or keyItem is not one of the item's key items. The request is not changed.
    qint32 FindItemRowByKey(qint32 keyItem, const ItemValueRecord* request, int n);
    // Deletes the row all given keys name (a single-row item: the first row). 0; 54 no such row;
    // 1 the scan ended on an unreadable row; the delete's code; 0 when not loaded.
    int DeleteItemRow(ItemValueRecord* request);

private:
    int loadTables(const QStringList& tables, bool filledOnly);
    CDaoRecordsetEx* entry(const ItemValueRecord* request) const;

    struct Entry {
        QString name;
        std::unique_ptr<CDaoRecordsetEx> recordset;
    };
    std::map<QString, Entry> m_tables;
};
