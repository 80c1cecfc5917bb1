#pragma once
// One line of a text slot of a frame, with its font (album table 12).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"
#include "tfontinfo.h"

#include <QString>
#include <QtGlobal>

class CAlbRowInfo {
public:
    CAlbRowInfo() = default;
    virtual ~CAlbRowInfo() = default;
    CAlbRowInfo(const CAlbRowInfo&) = default;
    CAlbRowInfo& operator=(const CAlbRowInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(indexNo);
        ar.Exchange(rowNo);
        ar.Exchange(text);
        font.Serialize(ar);
    }

    qint32 frameNo = 0;  // "フレーム№"
    qint32 indexNo = 0;  // "インデックス№"
    qint16 rowNo = 0;    // "行№"
    QString text;        // "文字列"
    TFontInfo font;      // the six font columns
};
