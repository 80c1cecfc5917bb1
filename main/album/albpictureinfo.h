#pragma once
// The picture placed in one picture slot of a frame (album table 11). A default record has
// scales 0; a row made by CAlbPictureInfoTable::AddDefaultRow has 100 and 100.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CAlbPictureInfo {
public:
    CAlbPictureInfo() = default;
    virtual ~CAlbPictureInfo() = default;
    CAlbPictureInfo(const CAlbPictureInfo&) = default;
    CAlbPictureInfo& operator=(const CAlbPictureInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(indexNo);
        ar.Exchange(fileName);
        ar.Exchange(scaleV);
        ar.Exchange(scaleH);
        ar.Exchange(rotation);
    }

    qint32 frameNo = 0;   // "フレーム№"
    qint32 indexNo = 0;   // "インデックス№", the slot from 1
    QString fileName;     // "ファイル名", a name in the album folder; empty for an empty slot
    qint32 scaleV = 0;    // "縮尺縦"
    qint32 scaleH = 0;    // "縮尺横"
    qint16 rotation = 0;  // "回転角度"
};
