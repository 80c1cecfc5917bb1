#pragma once
// One picture slot of a layout's frame 1 as the layout cache keeps it. A plain value.
#include "layoutcorners.h"

#include <QtGlobal>

struct CPictureAreaInfo {
    qint16 indexNo = 0;      // "インデックス№"
    CLayoutCorners corners;  // relative to the frame
    qint32 value = 0;        // set to 0 when read
};
