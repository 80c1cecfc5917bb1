#pragma once
// The underline of one text row of a text area, relative to the area, and the XML-link item
// the row feeds.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcornerpoint.h"

#include <QString>
#include <QtGlobal>

class CRowCrdInfo {
public:
    CRowCrdInfo() = default;
    virtual ~CRowCrdInfo() = default;
    CRowCrdInfo(const CRowCrdInfo&) = default;
    CRowCrdInfo& operator=(const CRowCrdInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;              // "レイアウトコード"
    qint16 leftRight = 0;               // "左右タイプ"
    qint16 frameCode = 0;               // "フレームコード"
    qint16 indexNo = 0;                 // "インデックス№"; the text area
    qint16 rowNo = 0;                   // "行№"
    CLayoutCornerPoint underlineStart;  // "下線開始Ｘ座標", "下線開始Ｙ座標"
    CLayoutCornerPoint underlineEnd;    // "下線終了Ｘ座標", "下線終了Ｙ座標"
    qint16 xmlLink = 0;                 // "ＸＭＬ連携"
};
