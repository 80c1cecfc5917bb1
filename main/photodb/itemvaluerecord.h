#pragma once
// ItemValueRecord: the request that names one value of one item (the item, its row keys and its
// definition) and carries the caller's value storage; every item-value operation of the work
// information and photo stores exchanges it.
//
// ValueBuffer points at the caller's storage, typed by Definition.DataType:
//   1 Boolean  qint32      reading gives 0 or 1; writing stores True only for 1
//   2 Byte     quint8
//   3 Integer  qint16
//   4 Long     qint32
//   7 Double   double
//   8 Date     DbDateTime  all six 0 is Null
//   10 Text, 12 Memo  QString: a read gives at most BufferSize code page 932 bytes of the value
//              (never half a double-byte character); a write stores the text whole
// Other types are neither read nor written (success, storage untouched). A null ValueBuffer on a
// write stores Null. The storage is borrowed; the record owns nothing.
#include "daorecordsetex.h"
#include "itemdefinition.h"

#include <QtGlobal>

struct ItemValueRecord {
    qint32 ItemID = 0;
    qint16 KeyCount = 0;       // keys given, at most Definition.Level
    qint32 Keys[9] = {};       // key k is the value of Definition.keyColumn(k); -1 asks for a new number
    ItemDefinition Definition;
    void* ValueBuffer = nullptr;
    qint32 BufferSize = 0;     // Text and Memo reads: the most code page 932 bytes to give
};

// Reads column "ID_<itemId>" of the recordset's current row into buffer by dataType.
// 0 (also for a type without storage); 2 buffer or recordset null; the column read codes of
// CDaoRecordsetEx otherwise (53, 68, 69 Null with the buffer untouched).
int ReadItemValueColumn(const CDaoRecordsetEx* recordset, qint32 itemId, int dataType, void* buffer, int bufferSize);
// Writes buffer into column "ID_<itemId>" of the current row; a null buffer stores Null.
// 0; 2 recordset null or an invalid date; the column write codes of CDaoRecordsetEx otherwise.
int WriteItemValueColumn(CDaoRecordsetEx* recordset, qint32 itemId, int dataType, const void* buffer);
