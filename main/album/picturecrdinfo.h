#pragma once
// One picture slot of a frame of a layout, relative to its frame.
// Equal when leftRight, frameCode, indexNo, corners are equal; the layout code is never compared,
// so one layout under two codes compares equal (corners and points within 1e-6, other doubles
// exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"

#include <QString>
#include <QtGlobal>

class CPictureCrdInfo {
public:
    CPictureCrdInfo() = default;
    virtual ~CPictureCrdInfo() = default;
    CPictureCrdInfo(const CPictureCrdInfo&) = default;
    CPictureCrdInfo& operator=(const CPictureCrdInfo&) = default;

    bool operator==(const CPictureCrdInfo& o) const;
    bool operator!=(const CPictureCrdInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 frameCode = 0;    // "フレームコード"
    qint16 indexNo = 0;      // "インデックス№"
    CLayoutCorners corners;  // the eight corner columns
};
