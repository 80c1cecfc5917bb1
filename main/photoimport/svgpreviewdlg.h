#pragma once
// CSvgPreviewDlg: "プレビュー用画像作成中ﾞ". After an import, the small images of the drawings
// (".svg", registered with an icon stand-in) are replaced by renderings of the drawings, one at
// a time on the UI thread, behind a progress bar and "中断". A drawing is rendered only after
// every reference to another file or address was taken out of it (svgreferences.h).
//
// The caller passes the files it placed in the album folder to Run and shows the dialog modally
// when Run answers more than 0; the dialog closes itself after the last drawing.
#include <QDialog>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class CPhotoSaveAsideStore;
class QLabel;
class QProgressBar;
class QPushButton;

struct SvgPreviewJob {
    QString svgPath;      // the drawing
    QString previewPath;  // its small image: <folder>/small/S_<title>.jpg
};

// The drawing of an SVG file rendered into a white size.width() x size.height() picture, fitted
// and centred; a null image when the file is no well-formed drawing (or larger than 32 MiB).
QImage RenderSvgPreview(const QString& svgPath, QSize size);
// The drawing of an SVG file at its own size (width and height, else its view box), shrunk to
// at most maxSide pixels on its longer side, on white; read as RenderSvgPreview reads it (outside
// references taken out first). Null as there.
QImage RenderSvgDrawing(const QString& svgPath, int maxSide);

// The jobs for the ".svg" files among files (extension without regard to case).
QList<SvgPreviewJob> SvgPreviewJobsOf(const QStringList& files);
// Renders the job's drawing into its small image, announced to store (may be null) first; false
// when the drawing cannot be rendered or the picture not saved (the earlier small image stays).
bool SaveSvgPreview(const SvgPreviewJob& job, CPhotoSaveAsideStore* store, QImage* rendered = nullptr);
// Every job of files without windows (tools); the number of previews saved.
int MakeSvgPreviews(const QStringList& files, CPhotoSaveAsideStore* store);

class CSvgPreviewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 400, kPreviewHeight = 300;

    explicit CSvgPreviewDlg(QWidget* parent = nullptr);
    ~CSvgPreviewDlg() override;

    // The jobs for the ".svg" files of files (extension without regard to case); their number.
    int Run(const QStringList& files);
    const QList<SvgPreviewJob>& Jobs() const { return m_jobs; }
    // The album's photo file store: each small image is announced before it is replaced.
    void SetFileStore(CPhotoSaveAsideStore* store) { m_fileStore = store; }
    bool IsFinished() const { return m_finished; }
    int DoneCount() const;

    // Test seam: called after each job was saved (index of the job).
    std::function<void(int)> onJobDone;

    // "中断", Esc and the close box: asks unless every drawing is done.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startNextJob();
    void pageReady();
    bool captureAndSave(const SvgPreviewJob& job);

    QList<SvgPreviewJob> m_jobs;
    int m_nextJob = -1;  // -1: none left
    SvgPreviewJob m_currentJob;
    int m_currentIndex = -1;
    bool m_running = false;
    bool m_abortAsked = false;
    bool m_readyWhileAsking = false;
    bool m_finished = false;
    bool m_started = false;
    CPhotoSaveAsideStore* m_fileStore = nullptr;
    QLabel* m_view = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_abort = nullptr;
};
