#pragma once
// One fixed text of a layout header.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "layoutcorners.h"
#include "tfontinfo.h"

#include <QString>
#include <QtGlobal>

class CHeaderLiteralInfo {
public:
    CHeaderLiteralInfo() = default;
    virtual ~CHeaderLiteralInfo() = default;
    CHeaderLiteralInfo(const CHeaderLiteralInfo&) = default;
    CHeaderLiteralInfo& operator=(const CHeaderLiteralInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;   // "レイアウトコード"
    qint16 leftRight = 0;    // "左右タイプ"
    qint16 headerNo = 0;     // "ヘッダー№"
    qint16 indexNo = 0;      // "インデックス№"
    QString text;            // "文字列"
    TFontInfo font;          // the six font columns
    CLayoutCorners corners;  // the eight corner columns
};
