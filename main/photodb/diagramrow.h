#pragma once
// DiagramRow: one row of TBL_PHOTO_DIAGRAM in "Photo.mdb". A photo's table frames in the album
// keep their cell texts there: numbered diagrams of numbered text rows, each row optionally tied
// to a photo item (and the keys of that item's row).
#include <QString>
#include <QtGlobal>

struct DiagramRow {
    qint32 PhotoID = 0;
    qint32 DiagramNo = 0;
    qint32 RowNo = 0;
    QString DiagramValue;  // memo column; a read gives at most 255 code page 932 bytes
    qint16 EnableRelationItem = 0;
    qint32 RelationItemID = 0;
    qint32 RelationSubIndex[9] = {};  // RelationSubIndex1 .. RelationSubIndex9
};
