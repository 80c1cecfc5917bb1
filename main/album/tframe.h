#pragma once
// One frame item of the album (album table 10): the frames form a chain through the previous
// and next frame numbers, -1 ending it at either side.
// A plain value; Serialize writes and reads the fields in declaration order (4 bytes each).
#include "albumarchive.h"

#include <QtGlobal>

class TFrame {
public:
    TFrame() = default;
    virtual ~TFrame() = default;
    TFrame(const TFrame&) = default;
    TFrame& operator=(const TFrame&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(layoutCode);
        ar.Exchange(prevFrame);
        ar.Exchange(nextFrame);
        ar.Exchange(present);
        ar.Exchange(xmlLinkNo);
    }

    qint32 frameNo = 0;     // "フレーム№"
    qint32 layoutCode = 0;  // "レイアウトコード"
    qint32 prevFrame = -1;  // "前ポインタ"
    qint32 nextFrame = -1;  // "次ポインタ"
    qint32 present = 0;     // "有無フラグ" (flag)
    // No column: the frame's XMLID, carried by a copy of the frame on the clipboard.
    qint32 xmlLinkNo = 0;
};
