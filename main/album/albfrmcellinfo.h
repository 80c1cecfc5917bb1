#pragma once
// One cell of a frame's table (album table 33 holds the first four values, for copies of
// frames). The page store fills the rest from the cell's row of the work's photo database
// (TBL_PHOTO_DIAGRAM), where the cells of the album's frames live; the cell number is that row's
// RowNo. A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CAlbFrmCellInfo {
public:
    CAlbFrmCellInfo() = default;
    virtual ~CAlbFrmCellInfo() = default;
    CAlbFrmCellInfo(const CAlbFrmCellInfo&) = default;
    CAlbFrmCellInfo& operator=(const CAlbFrmCellInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(tableNo);
        ar.Exchange(cellNo);
        ar.Exchange(text);
        ar.Exchange(photoId);
        ar.Exchange(linkFlag);
        ar.Exchange(linkedItem);
        for (qint32& k : subIndex) ar.Exchange(k);
    }

    qint32 frameNo = 0;   // "フレーム№"
    qint16 tableNo = 0;   // "表№"
    qint16 cellNo = 0;    // "セル№"
    QString text;         // "本文"
    // No columns of table 33: the diagram row's PhotoID, EnableRelationItem, RelationItemID and
    // RelationSubIndex1-9.
    qint32 photoId = 0;
    qint16 linkFlag = 0;
    qint32 linkedItem = 0;
    qint32 subIndex[9] = {};
};
