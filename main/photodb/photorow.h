#pragma once
// PhotoRow: one row of TBL_PHOTO_MAIN as the photo database layer moves it; PhotoRowTexts: four
// display texts of the same row. A value-initialised record is the "cleared" record the readers
// expect: a Null column leaves its field as it was.
#include <QString>
#include <QtGlobal>

struct PhotoRow {
    qint32 PhotoID = 0;
    QString MasterFileName;
    QString MasterFilePath;
    QString PhotoFileName;
    QString ThumbnailFileName;
    qint32 MasterFileNumberOfPixels = 0;
    qint16 AlubmAttached = 0;
    qint16 TextFileExist = 0;
    qint16 NecessaryItemInput = 0;
    qint32 PrePhotoID = 0;
    qint32 NextPhotoID = 0;
    qint32 PrePhotoIDCustom = 0;
    qint32 NextPhotoIDCustom = 0;
    qint16 TopOfAssort = 0;
    qint32 FolderIDAssort = 0;
    qint32 FolderIDCustom = 0;
    qint32 FolderIDDate = 0;
    qint32 FolderIDPosition = 0;
    qint16 DeliverItemPhoto = 0;
    qint16 ExistReferencePic = 0;
    // The photo file name item (ID_1017), or MasterFileName when the item has no value. Read only.
    QString FileNameText;

    friend bool operator==(const PhotoRow&, const PhotoRow&) = default;
};

struct PhotoRowTexts {
    QString Title;        // ID_4
    QString Location;     // ID_5
    QString ShootDate;    // ID_6 as "YYYY-MM-DD", empty when Null
    QString Explanation;  // ID_1042, at most 254 code page 932 bytes

    friend bool operator==(const PhotoRowTexts&, const PhotoRowTexts&) = default;
};
