#pragma once
// A second file name of a picture slot (album table 48).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CAlbPictureExInfo {
public:
    CAlbPictureExInfo() = default;
    virtual ~CAlbPictureExInfo() = default;
    CAlbPictureExInfo(const CAlbPictureExInfo&) = default;
    CAlbPictureExInfo& operator=(const CAlbPictureExInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(indexNo);
        ar.Exchange(fileName);
    }

    qint32 frameNo = 0;  // "フレーム№"
    qint32 indexNo = 0;  // "インデックス№"
    QString fileName;    // "ファイル名"
};
