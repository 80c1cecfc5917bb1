#pragma once
// One cell (one row) of a table of a layout header.
// Equal when leftRight, headerNo, tableNo, cellNo, title, shownTitle, rowHeight, shared are equal;
// the layout code is never compared, so one layout under two codes compares equal (corners and
// points within 1e-6, other doubles exactly).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CCellInfo {
public:
    CCellInfo() = default;
    virtual ~CCellInfo() = default;
    CCellInfo(const CCellInfo&) = default;
    CCellInfo& operator=(const CCellInfo&) = default;

    bool operator==(const CCellInfo& o) const;
    bool operator!=(const CCellInfo& o) const { return !(*this == o); }
    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;  // "レイアウトコード"
    qint16 leftRight = 0;   // "左右タイプ"
    qint16 headerNo = 0;    // "ヘッダー№"
    qint16 tableNo = 0;     // "表№"
    qint16 cellNo = 0;      // "セル№"
    QString title;          // "タイトル"
    QString shownTitle;     // "表示タイトル"; shown instead of the title when not empty
    double rowHeight = 0;   // "行高さ"; millimetres
    qint16 shared = 0;      // "共有指定"
};
