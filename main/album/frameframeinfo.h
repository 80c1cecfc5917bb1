#pragma once
// One frame item with everything the user put into it, as a copy carries it to the clipboard:
// the frame row (its xmlLinkNo holds the frame's XML link id), the frame's tables and cells,
// texts with their rows and extras, pictures with their extras, and the files behind the text
// and picture slots (one name per text record, one path per picture record, same order).
// A value: copies are deep. Serialize writes the members in declaration order, arrays as their
// count and elements; loading a bad archive leaves the members partly read (see
// CLayoutAllInfo::Serialize).
#include "albfrmcellinfo.h"
#include "albfrmsheetinfo.h"
#include "albpictureexinfo.h"
#include "albpictureinfo.h"
#include "albrowinfo.h"
#include "albtextexinfo.h"
#include "albtextinfo.h"
#include "albumarchive.h"
#include "tframe.h"

#include <QList>
#include <QStringList>

class CFrameFrameInfo {
public:
    CFrameFrameInfo() = default;
    virtual ~CFrameFrameInfo() = default;
    CFrameFrameInfo(const CFrameFrameInfo&) = default;
    CFrameFrameInfo& operator=(const CFrameFrameInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    TFrame frame;                             // table 10
    QList<CAlbFrmSheetInfo> sheets;           // 32
    QList<CAlbFrmCellInfo> cells;             // 33
    QList<CAlbTextInfo> texts;                // 21
    QList<CAlbRowInfo> rows;                  // 12
    QList<CAlbTextExInfo> textExtras;         // 47
    QList<CAlbPictureInfo> pictures;          // 11
    QList<CAlbPictureExInfo> pictureExtras;   // 48
    QStringList textFiles;                    // one per element of texts
    QStringList pictureFiles;                 // one per element of pictures
};

// A list of texts: its count in the array count form, then each text.
void SerializeStrings(CAlbumArchive& ar, QStringList& list);
