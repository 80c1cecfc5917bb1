#pragma once
// PhotoListRecord: one photo of the thumbnail list as the photo database layer fills it; the
// photo list keeps its own state beside it. A value-initialised record is the cleared record.
#include <QString>
#include <QtGlobal>

struct PhotoListRecord {
    qint32 PhotoID = 0;
    QString PhotoFileName;
    QString ThumbnailFileName;
    qint16 AlubmAttached = 0;
    qint16 NecessaryItemInput = 0;
    qint16 DeliverItemPhoto = 0;   // 1: not submitted
    qint16 ExistReferencePic = 0;
    QString FileNameText;          // the shown file name: item 1017, else MasterFileName
    QString Title;                 // item 4
    QString Location;              // item 5
    QString ShootDate;             // item 6 as "YYYY-MM-DD"
    QString Explanation;           // item 1042

    friend bool operator==(const PhotoListRecord&, const PhotoListRecord&) = default;
};
