#pragma once
// One header or frame table of a layout as the layout cache keeps it. A plain value.
#include "layoutcorners.h"
#include "tableborderinfo.h"
#include "tfontinfo.h"

#include <QtGlobal>

struct CTableLayoutInfo {
    qint16 tableNo = 0;   // "表№"
    qint16 rowCount = 0;  // "行数", one cell per row
    TFontInfo font;
    CLayoutCorners corners;
    CTableBorderInfo border;
};
