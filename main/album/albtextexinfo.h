#pragma once
// The extra settings of one text slot of a frame (album table 47).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QtGlobal>

class CAlbTextExInfo {
public:
    CAlbTextExInfo() = default;
    virtual ~CAlbTextExInfo() = default;
    CAlbTextExInfo(const CAlbTextExInfo&) = default;
    CAlbTextExInfo& operator=(const CAlbTextExInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(indexNo);
        ar.Exchange(topUnderline);
    }

    qint32 frameNo = 0;       // "フレーム№"
    qint32 indexNo = 0;       // "インデックス№"
    qint32 topUnderline = 0;  // "上部下線" (flag)
};
