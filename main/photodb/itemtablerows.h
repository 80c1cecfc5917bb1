#pragma once
// The keyed row operations of an item table, shared by the work-information item store and the
// photo item store. Each works on one open recordset of the table whose rows are ordered by all
// their "No_" key columns, driven by an ItemValueRecord.
//
// Row model: for an item with MultiInput 1 the first KeyCount - 1 keys name the parent and the
// last key numbers the rows under it (from 1); any other item has one row, and the operations use
// the recordset's first row. The recordset's position is left where the operation ends (FindRow
// leaves it on the row a read then takes).
//
// Codes of daoresult.h unless said otherwise. User-interface thread.
#include "itemvaluerecord.h"

#include <functional>

namespace ItemTableRows {

// Called on a row SetValue has just appended, before its key columns are set (the photo store
// sets PhotoID there). 0 to go on; any other code ends the write.
using NewRowStep = std::function<int(CDaoRecordsetEx*)>;

// Writes the value into the row the keys name, appending the row when there is none; a last key
// of -1 becomes the next free number under the parent and is written back into the request.
// A row appended here whose key or value is refused is deleted again, so that a refused value
// (66: it does not fit the column's type) leaves the table as it was. 1 when the row scan ended
// on an unreadable row; else the value write's code.
int SetValue(CDaoRecordsetEx* rs, ItemValueRecord* request, const NewRowStep& newRow = {});
// Moves to the first row under the parent and puts its number into the last key. 0; 68 no row.
int FindRow(CDaoRecordsetEx* rs, ItemValueRecord* request);
// The next row under the same parent. 0; 72 no further row; 1 another parent or unreadable key.
int FindRowNext(CDaoRecordsetEx* rs, ItemValueRecord* request);
// The number of rows under the parent (a count).
int CountRows(CDaoRecordsetEx* rs, const ItemValueRecord* request);
// The value of key column keyItem in the n-th row (from 1) under the parent; -1 when none.
qint32 FindRowByKey(CDaoRecordsetEx* rs, qint32 keyItem, const ItemValueRecord* request, int n);
// Deletes the row all given keys name (a single-row item: the first row). 0; noRow when there is
// no such row; 1 the scan ended on an unreadable row; the delete's code.
int DeleteRow(CDaoRecordsetEx* rs, const ItemValueRecord* request, int noRow);

}  // namespace ItemTableRows
