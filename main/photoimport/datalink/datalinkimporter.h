#pragma once
// CDataLinkImporter: the data link from another program's saved work data (the folder "Velmora"
// with its album database and its input data "InputData.xml") into the open album and work: the
// source album is opened unseen, each of its frames is pasted behind the last frame of the open
// album with its files, and the work information and each frame's photo information are read
// from the input data. The album document runs it to take over old photo data of kind 1.
//
// A source is refused before anything is written when it holds a photo database of this
// program's own, when its input data cannot be read or names files outside it, or when its
// album cannot be opened; the run then says what failed and answers 0. One importer serves one
// run: construct, Run once, destroy. UI thread.
#include "albumdatabase.h"
#include "albumpageindex.h"
#include "inputdatalinkreader.h"

#include <functional>
#include <memory>

class CAlbumPageStore;
class CFilePath;
class CLayoutCache;
class CProgressDlg;
class QWidget;

class CDataLinkImporter : public CInputDataLinkReader {
public:
    CDataLinkImporter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent = nullptr);
    ~CDataLinkImporter() override;

    // The link from the source folder (holding "Velmora.pex" and "Velmora") into the target
    // folder (holding the album's "Velmora"); conversion non-zero for the takeover of old data.
    // 1 linked; 0 when a folder is missing, the space is short, the source was refused, a frame
    // could not be pasted or the user cancelled (what was linked before stays).
    int Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion);

    int OpenSourceAlbum(const QString& sourceDataFolder);
    int LinkPhotos(const QString& sourceDataFolder);
    // The pictures of a pasted frame put in the order this program keeps: a frame of several
    // pictures has its first two exchanged (rows, files, small images and companions), and each
    // picture records the original file its source picture came from. 1, or 0 after a finding
    // that says what could not be done.
    int LinkFrameFiles(qint32 item, qint32 sourceItem);

    // The application's conversion of an old album folder (folder, name); 1 converted. A source
    // without "Velmora.pex" is converted in a copy inside the target folder, so that neither a
    // failed nor a successful conversion touches it; without a conversion it is refused.
    std::function<int(const QString& folder, const QString& name)> convertOldAlbum;
    std::function<void(CCheckResultList&)> showFindings;
    // The frames pasted by the last run, in source order.
    const QList<qint32>& PastedFrames() const { return m_pasted; }

private:
    bool cancelPressed();
    void step();

    QWidget* m_parent;
    std::unique_ptr<CProgressDlg> m_progress;
    CAlbumDatabase m_source;
    std::unique_ptr<CAlbumPageStore> m_sourcePages;
    std::unique_ptr<CLayoutCache> m_sourceLayouts;
    CAlbumPageIndex m_sourceIndex;
    std::unique_ptr<CCheckResultList> m_findings;
    int m_cancelled = 0;
    QString m_albumTitle;
    QList<qint32> m_pasted;
};
