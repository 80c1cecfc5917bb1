#pragma once
// One fixed text of a layout. Index 1-10 is the page's header line, 11-99 its footer line,
// 100 + n the n-th user fixed text.
// Equal when leftRight, indexNo, text, editText, font, corners are equal; the layout code is never
// compared, so one layout under two codes compares equal (corners and points within 1e-6, other
// doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"
#include "tfontinfo.h"

#include <QString>
#include <QtGlobal>

class CLiteralTextInfo {
public:
    CLiteralTextInfo() = default;
    virtual ~CLiteralTextInfo() = default;
    CLiteralTextInfo(const CLiteralTextInfo&) = default;
    CLiteralTextInfo& operator=(const CLiteralTextInfo&) = default;

    bool operator==(const CLiteralTextInfo& o) const;
    bool operator!=(const CLiteralTextInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 indexNo = 0;      // "インデックス№"
    QString text;            // "文字列"
    QString editText;        // "編集文字列"
    TFontInfo font;          // the six font columns
    CLayoutCorners corners;  // the eight corner columns
};
