#pragma once
// One table of a layout header: its area, rows, font and border.
// Equal when leftRight, headerNo, tableNo, titleWidth, rowCount, border, font, corners,
// borderWidth, borderColour, borderLineStyle are equal; the layout code is never compared, so one
// layout under two codes compares equal (corners and points within 1e-6, other doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"
#include "tfontinfo.h"

#include <QString>
#include <QtGlobal>

class CSheetCrdInfo {
public:
    CSheetCrdInfo() = default;
    virtual ~CSheetCrdInfo() = default;
    CSheetCrdInfo(const CSheetCrdInfo&) = default;
    CSheetCrdInfo& operator=(const CSheetCrdInfo&) = default;

    bool operator==(const CSheetCrdInfo& o) const;
    bool operator!=(const CSheetCrdInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;       // "レイアウトコード"
    qint16 leftRight = 0;        // "左右タイプ"
    qint16 headerNo = 0;         // "ヘッダー№"
    qint16 tableNo = 0;          // "表№"
    double titleWidth = 0;       // "タイトル幅"
    qint16 rowCount = 0;         // "行数"
    qint32 border = 0;           // "枠線有無" (a true Yes/No reads as -1)
    TFontInfo font;              // the six font columns
    CLayoutCorners corners;      // the eight corner columns
    qint16 borderWidth = 0;      // "枠線太さ"
    qint32 borderColour = 0;     // "枠線線色"
    qint32 borderLineStyle = 0;  // "枠線線種"
};
