#pragma once
// One text area of a frame of a layout, relative to its frame.
// Equal when leftRight, frameCode, indexNo, rowCount, corners are equal; the layout code is never
// compared, so one layout under two codes compares equal (corners and points within 1e-6, other
// doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"

#include <QString>
#include <QtGlobal>

class CTextCrdInfo {
public:
    CTextCrdInfo() = default;
    virtual ~CTextCrdInfo() = default;
    CTextCrdInfo(const CTextCrdInfo&) = default;
    CTextCrdInfo& operator=(const CTextCrdInfo&) = default;

    bool operator==(const CTextCrdInfo& o) const;
    bool operator!=(const CTextCrdInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 frameCode = 0;    // "フレームコード"
    qint16 indexNo = 0;      // "インデックス№"
    qint16 rowCount = 0;     // "行数"
    CLayoutCorners corners;  // the eight corner columns
};
