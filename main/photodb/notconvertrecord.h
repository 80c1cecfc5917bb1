#pragma once
// One row of TBL_CONSTRUCT_NOT_CONVERT in "Construction.mdb": a work-information value that a
// change of delivery standard could not carry over.
#include <QString>
#include <QtGlobal>

struct NotConvertRecord {
    qint32 ItemID = 0;
    QString ItemName;  // at most 255 characters are stored
    qint16 DataType = 0;
    QString Value;     // at most 255 characters are stored
    qint16 Level = 0;
    qint32 SubIndexItem[9] = {};  // SubIndex1Item .. SubIndex9Item
};
