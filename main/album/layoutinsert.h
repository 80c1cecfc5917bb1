#pragma once
// Putting a page layout into the album: the layout's rows are copied from the layout library
// (or from a page holder) into the album's layout tables under a new album code (101, 102, ...)
// with its header pictures copied into the album folder; then the copy is checked against the
// layout of page 1 (one header and one paper size per album) and dropped for an equal layout
// the album already holds.
//
// Results of InsertFromLibrary / InsertFromHolder:
//   101 and up  the album code to use (the new copy, or an equal layout already in the album);
//   2           the user declined at the XML link question;
//   -1          refused (header or paper differ from page 1: the message was shown), or the copy
//               failed (LastFailure says which; no message).
// Whatever is not used leaves nothing behind: a refused, declined, reused or failed copy has all
// its rows and copied header pictures taken out again. The paper row is written only when the
// album lacks it.
//
// A short-lived object over the album's layout cache (its table accessors must be open). Shows
// the messages 62489, 62582 and 62618 through the message-box function. Main thread only.
#include "layoutallinfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CLayoutCache;
class CLayoutTableSet;
class CPhotoSaveAsideStore;
class CVidavuDoc;

// What a layout insertion needs of the album around it.
struct CLayoutAlbumSide {
    QString albumFolder;         // header pictures are copied here
    QString itemPrefix;          // the album's file prefix, the start of their names
    bool albumCreated = false;   // a pasted layout is checked against page 1 only then
    QString libraryPictureFolder;  // the library's header pictures (the program's "User")
    QString holderPictureFolder;   // a pasted layout's header pictures; empty: not looked for
    std::function<int()> pageCount;
    std::function<qint32(int page)> pageLayout;
    CPhotoSaveAsideStore* fileStore = nullptr;  // keeps the saved state of replaced files
};

// The side of the document's open album.
CLayoutAlbumSide AlbumSideOf(CVidavuDoc& doc);

class CLayoutInserter {
public:
    enum Failure {
        NoFailure,
        LibraryNotOpened,    // the layout library (or one of its tables) could not be opened
        LayoutNotInLibrary,  // the library holds no layout row of the code
        WriteFailed,         // the album refused a row
        PictureCopyFailed,   // a header picture could not be copied into the album folder
        HeaderDiffers,       // 62489 was shown
        PaperDiffers,        // 62582 was shown
    };
    enum : int { IDS_HEADER_DIFFERS = 62489, IDS_PAPER_DIFFERS = 62582, IDS_XML_LINK_DIFFERS = 62618 };

    explicit CLayoutInserter(CVidavuDoc& doc);
    CLayoutInserter(CLayoutCache& cache, CLayoutAlbumSide side);
    virtual ~CLayoutInserter();

    // asked: 0 before the first XML link question of a command, set to 1 once it was asked.
    int InsertFromLibrary(qint32 libraryCode, int& asked);
    int InsertFromHolder(const CLayoutAllInfo& info, int& asked);
    // Whether the library opens and holds the layout of the code, before anything is changed for
    // it: 1, or 0 with LastFailure (LibraryNotOpened, LayoutNotInLibrary).
    int CheckLibraryLayout(qint32 libraryCode);
    Failure LastFailure() const { return m_failure; }

    // The copy's writers; each answers 0 as soon as the album refuses a row.
    // The layout row under the next album code: that code, or 0.
    qint32 WriteLayoutRow(const QList<CLayoutInfo>& layouts);
    int WritePaperRow(const QList<CSizeInfo>& papers);
    // Header pictures whose file exists in sourceFolder (named plainly) are copied into the album
    // folder under the album's names; the others keep their names and copy nothing.
    int WriteHeaderPictures(const QList<CStaticPicInfo>& pictures, qint32 code, const QString& sourceFolder);

    // The checks against another layout of the album (1 match, 0 not).
    int HeaderMatches(qint32 newCode, qint32 otherCode);
    int PaperMatches(qint32 newCode, qint32 otherCode);
    // The first layout of the album equal to newCode (newCode itself when none is older), or 2
    // when the user declined at the XML link question.
    int FindSameLayout(qint32 newCode, int& asked);

private:
    int readLibrary(CLayoutTableSet& set, qint32 code, CLayoutAllInfo& info);
    // Writes the holder under a new code: the code, or 0 (the partial copy is taken out).
    qint32 writeLayout(const CLayoutAllInfo& info, const QString& pictureFolder);
    int decide(qint32 newCode, int& asked, bool checkPageOne);
    void removeCopy(qint32 code);
    qint32 fail(Failure failure);    // -1
    int failed(Failure failure);     // 0
    // Compares frame f's text rows of area i; 1 equal, 0 not, 2 declined.
    int textRowsMatch(const CLayoutAllInfo& a, const CLayoutAllInfo& b, qint16 leftRight, qint16 frame, qint16 area, int& asked);
    int frameContentsMatch(const CLayoutAllInfo& a, const CLayoutAllInfo& b, int& asked);
    QString pictureKey(const CStaticPicInfo& picture) const;

    CLayoutCache& m_cache;
    CLayoutAlbumSide m_side;
    Failure m_failure = NoFailure;
    QStringList m_copiedFiles;  // header pictures this copy put into the album folder
    qint16 m_addedPaper = 0;    // the paper row this copy added (0: none)
};
