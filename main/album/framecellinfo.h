#pragma once
// One cell (one row) of a table of a layout's frame: the fields of a header cell with the frame
// code in place of the header number, streamed alike.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CFrameCellInfo {
public:
    CFrameCellInfo() = default;
    virtual ~CFrameCellInfo() = default;
    CFrameCellInfo(const CFrameCellInfo&) = default;
    CFrameCellInfo& operator=(const CFrameCellInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint32 layoutCode = 0;  // "レイアウトコード"
    qint16 leftRight = 0;   // "左右タイプ"
    qint16 frameCode = 0;   // "フレームコード"
    qint16 tableNo = 0;     // "表№"
    qint16 cellNo = 0;      // "セル№"
    QString title;          // "タイトル"
    QString shownTitle;     // "表示タイトル"; shown instead of the title when not empty
    double rowHeight = 0;   // "行高さ"; millimetres
    qint16 shared = 0;      // "共有指定"
};
