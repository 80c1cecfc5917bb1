#pragma once
// One fixed picture of a layout header: a file of the program's user folder.
// Equal when leftRight, headerNo, indexNo, fileName, corners are equal; the layout code is never
// compared, so one layout under two codes compares equal (corners and points within 1e-6, other
// doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"

#include <QString>
#include <QtGlobal>

class CStaticPicInfo {
public:
    CStaticPicInfo() = default;
    virtual ~CStaticPicInfo() = default;
    CStaticPicInfo(const CStaticPicInfo&) = default;
    CStaticPicInfo& operator=(const CStaticPicInfo&) = default;

    bool operator==(const CStaticPicInfo& o) const;
    bool operator!=(const CStaticPicInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 headerNo = 0;     // "ヘッダー№"
    qint16 indexNo = 0;      // "インデックス№"
    QString fileName;        // "ファイル名"
    CLayoutCorners corners;  // the eight corner columns
};
