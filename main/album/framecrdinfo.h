#pragma once
// The position of one frame of a layout on the page.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"

#include <QString>
#include <QtGlobal>

class CFrameCrdInfo {
public:
    CFrameCrdInfo() = default;
    virtual ~CFrameCrdInfo() = default;
    CFrameCrdInfo(const CFrameCrdInfo&) = default;
    CFrameCrdInfo& operator=(const CFrameCrdInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 frameCode = 0;    // "フレームコード"
    CLayoutCorners corners;  // the eight corner columns
};
