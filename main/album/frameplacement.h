#pragma once
// What placing photos and pictures into album frames needs of the work photo store beyond the
// item definitions and the photo rows that CItemDefinitionTable already offers: the photo
// registrar (which lives above the album library) and the rebuilding of a text box's rows from
// its rich-text file. The main frame's work photo store implements it; the document finds it on
// the store it was given (SetWorkPhotoStore). Without it a placement still links and names the
// frames, but registers no picture and leaves the text rows as they are.
//
// Frames are frame numbers of the album page store; slots count from 1 (1 the photo itself).
// User-interface thread only.
#include <QString>
#include <QStringList>

class CVidavuDoc;

class IFramePictureServices {
public:
    virtual ~IFramePictureServices() = default;

    // Registers the picture file stored in the album folder as picture `slot` of the photo
    // linkText (its small image, the photo row's file columns): source is the file it came from
    // (empty: an empty picture), givenName the name the user gave, sourceKnown whether source
    // replaces the recorded origin. The names of the files made are appended to importedNames.
    // 1 done, 0 failed.
    virtual int RegisterSlotPicture(CVidavuDoc& doc, const QString& stored, const QString& linkText, int slot, const QString& source,
                                    const QString& givenName, int sourceKnown, QStringList* importedNames) = 0;
    // Rows 1 to the text box's row count of the frame rebuilt from the box's rich-text file.
    virtual void RebuildTextRows(CVidavuDoc& doc, qint32 frame, int textBox) = 0;
};
