#pragma once
// One row of TBL_PHOTO_NOT_CONVERT in "Photo.mdb": a photo item value that a change of delivery
// standard could not carry over, kept as text with the item's name and type and the keys of the
// row it came from, so that it can be shown and entered again.
#include <QString>
#include <QtGlobal>

struct PhotoNotConvertRecord {
    qint32 PhotoID = 0;
    qint32 ItemID = 0;
    QString ItemName;  // read: at most 255 code page 932 bytes
    qint16 DataType = 0;
    QString Value;     // read: at most 255 code page 932 bytes
    qint16 Level = 0;
    qint32 SubIndexItem[9] = {};  // SubIndex1Item .. SubIndex9Item
};
