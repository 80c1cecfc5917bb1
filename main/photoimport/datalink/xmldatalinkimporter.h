#pragma once
// CXmlDataLinkImporter: the data link from another program's XML data set (the folder "Quistal"
// with its photo database "VivedIvu.mdb", its input data "pht.xml" and the photo files named
// there) into the open work: the work information, then one new photo per "RFile" with its
// photo file, reference figures and photo information. No album frame is touched.
//
// A source is refused before anything is written when it is not such a data set, when its
// input data cannot be read, or when a file path of it leads out of its folder; the run then
// says what failed and answers 0. The findings of the values go to one check-result list shown
// at the end. One importer serves one run: construct, Run once, destroy. UI thread.
#include "inputdatalinkreader.h"

#include <functional>
#include <memory>

class CFilePath;
class CProgressDlg;
class QWidget;

class CXmlDataLinkImporter : public CInputDataLinkReader {
public:
    CXmlDataLinkImporter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent = nullptr);
    ~CXmlDataLinkImporter() override;

    // The link from the source folder (holding "Quistal") into the target folder (holding the
    // album's "Velmora"); conversion non-zero for the takeover of old data (no cancel button,
    // its own last message). 1 linked; 0 when a folder is missing, the space is short, the
    // source was refused or the user cancelled (what was linked before the cancel stays).
    int Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion);

    int LinkWorkInformation();
    int LinkXmlPhotos(const QString& sourceDataFolder, const QString& targetDataFolder);

    // Shows the findings (dialog 173, its jump hidden); tests put their own.
    std::function<void(CCheckResultList&)> showFindings;
    // Photos created by the last run, in "RFile" order.
    const QList<qint32>& LinkedPhotoIds() const { return m_linked; }

private:
    bool cancelPressed();
    void step();

    QWidget* m_parent;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<CCheckResultList> m_findings;
    int m_cancelled = 0;
    QList<qint32> m_linked;
};
