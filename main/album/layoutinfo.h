#pragma once
// The master row of a page layout: name, group, paper size, frames per page and centre.
// Equal when leftRight, groupCode, sizeCode, frameCount, centre are equal; the layout code is
// never compared, so one layout under two codes compares equal (corners and points within 1e-6,
// other doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcornerpoint.h"

#include <QString>
#include <QtGlobal>

class CLayoutInfo {
public:
    CLayoutInfo() = default;
    virtual ~CLayoutInfo() = default;
    CLayoutInfo(const CLayoutInfo&) = default;
    CLayoutInfo& operator=(const CLayoutInfo&) = default;

    bool operator==(const CLayoutInfo& o) const;
    bool operator!=(const CLayoutInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;      // "レイアウトコード"
    qint16 leftRight = 0;       // "左右タイプ"
    qint16 groupCode = 0;       // "グループコード"
    qint16 sizeCode = 0;        // "サイズコード"
    QString layoutName;         // "レイアウト名"
    qint16 frameCount = 0;      // "フレーム数"
    CLayoutCornerPoint centre;  // "センターＸ座標", "センターＹ座標"
};
