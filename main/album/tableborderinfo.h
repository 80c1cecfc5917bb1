#pragma once
// The border and title column of a layout table (header or frame table). A plain value.
#include <QtGlobal>

struct CTableBorderInfo {
    qint32 border = 0;      // "枠線有無", non-zero = drawn (a true Yes/No reads as -1)
    qint16 width = 0;       // "枠線太さ"
    qint32 colour = 0;      // "枠線線色", 0x00BBGGRR
    qint32 lineStyle = 0;   // "枠線線種" as stored
    double titleWidth = 0;  // "タイトル幅", millimetres
};
