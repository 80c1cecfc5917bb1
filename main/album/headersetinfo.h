#pragma once
// One header of a layout (a block such as a title block) and its area on the page.
// Equal when leftRight, headerNo, headerName, corners are equal; the layout code is never
// compared, so one layout under two codes compares equal (corners and points within 1e-6, other
// doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"

#include <QString>
#include <QtGlobal>

class CHeaderSetInfo {
public:
    CHeaderSetInfo() = default;
    virtual ~CHeaderSetInfo() = default;
    CHeaderSetInfo(const CHeaderSetInfo&) = default;
    CHeaderSetInfo& operator=(const CHeaderSetInfo&) = default;

    bool operator==(const CHeaderSetInfo& o) const;
    bool operator!=(const CHeaderSetInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 headerNo = 0;     // "ヘッダー№"
    QString headerName;      // "ヘッダー名"
    CLayoutCorners corners;  // the eight corner columns
};
