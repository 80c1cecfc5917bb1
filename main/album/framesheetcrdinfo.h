#pragma once
// One table of a layout's frame: the fields of a header table with the frame code in place of
// the header number, streamed alike.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"
#include "tfontinfo.h"

#include <QString>
#include <QtGlobal>

class CFrameSheetCrdInfo {
public:
    CFrameSheetCrdInfo() = default;
    virtual ~CFrameSheetCrdInfo() = default;
    CFrameSheetCrdInfo(const CFrameSheetCrdInfo&) = default;
    CFrameSheetCrdInfo& operator=(const CFrameSheetCrdInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;       // "レイアウトコード"
    qint16 leftRight = 0;        // "左右タイプ"
    qint16 frameCode = 0;        // "フレームコード"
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
