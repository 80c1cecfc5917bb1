#pragma once
// One text area of a layout's frame 1 as the layout cache keeps it. A plain value.
#include "layoutcorners.h"

#include <QtGlobal>

struct CTextAreaInfo {
    qint16 indexNo = 0;      // "インデックス№"
    qint16 rowCount = 0;     // "行数"
    CLayoutCorners corners;  // relative to the frame
};
