#pragma once
// Whether a picture slot of a layout is drawn with a border line.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CPicFrameLineInfo {
public:
    CPicFrameLineInfo() = default;
    virtual ~CPicFrameLineInfo() = default;
    CPicFrameLineInfo(const CPicFrameLineInfo&) = default;
    CPicFrameLineInfo& operator=(const CPicFrameLineInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;  // "レイアウトコード"
    qint16 leftRight = 0;   // "左右タイプ"
    qint16 frameCode = 0;   // "フレームコード"
    qint16 indexNo = 0;     // "インデックス№"
    qint32 border = 0;      // "枠線有無" (a true Yes/No reads as -1)
};
