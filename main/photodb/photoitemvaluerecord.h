#pragma once
// PhotoItemValueRecord: names the rows of one photo item's table: the photo, how many sub-index
// keys are given and their values (key k is the column "No_<SubIndex k Item>"), and the item's
// definition (DBTableName and the sub-index item ids are used). ValueBuffer, where an operation
// moves a value, is the caller's storage typed by Definition.DataType as in ItemValueRecord (a
// null buffer on a write stores Null).
#include "itemdefinition.h"

struct PhotoItemValueRecord {
    qint32 PhotoID = 0;
    qint32 ItemID = 0;
    qint16 KeyCount = 0;  // 0 .. 9
    qint32 Keys[9] = {};
    ItemDefinition Definition;
    void* ValueBuffer = nullptr;
};
