/*
 * Turns SVG drawings into JPEG small images, either in a plain loop or behind a dialog that works
 * through them one by one. Both ways build the same job list and save through the same function,
 * so they differ only in pacing. The dialog needs Run before it is shown: the first show event
 * starts a chain in which startNextJob picks a job and queues pageReady, which saves it and calls
 * startNextJob again. The abort question shares flags with that chain, so a turn that falls due
 * while it is open is held back and queued again on No.
 */
#include "svgpreviewdlg.h"
#include "regularfile.h"

#include "messagebox.h"
#include "photosaveasidestore.h"
#include "smallimage.h"
#include "picturesource.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

namespace {
// The drawing's own text, every outside reference taken out, loaded; false when it is none.
bool loadOwnText(const QString& svgPath, QSvgRenderer* svg)
{
    CPictureSource source(svgPath);
    if (!source.IsReadable() || !source.IsDrawing()) return false;
    return svg->load(source.DrawingText()) && svg->isValid();
}

// Fits the drawing into size without distortion and centres it on white. A 200 x 100 drawing in
// 400 x 300 is scaled to 400 x 200 and starts at (0, 50), leaving 50 rows white above and below.
QImage renderInto(QSvgRenderer& svg, QSize size, QSizeF drawing)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QSizeF fitted = drawing.scaled(size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    QPainter p(&image);
    svg.render(&p, target);
    return image;
}

// The view box counts first, for its proportions; the default size steps in only when the view box
// is empty.
QSizeF ownSize(const QSvgRenderer& svg)
{
    QSizeF drawing = svg.viewBoxF().size();
    if (drawing.isEmpty()) drawing = svg.defaultSize();
    return drawing;
}
}  // namespace

QImage RenderSvgPreview(const QString& svgPath, QSize size)
{
    QSvgRenderer svg;
    if (!loadOwnText(svgPath, &svg)) return {};
    QSizeF drawing = ownSize(svg);
    if (drawing.isEmpty()) drawing = size;
    return renderInto(svg, size, drawing);
}

QImage RenderSvgDrawing(const QString& svgPath, int maxSide)
{
    QSvgRenderer svg;
    if (!loadOwnText(svgPath, &svg)) return {};
    // Here the declared size goes before the view box, the reverse of the preview, because the
    // result's pixel size follows from it and not only its proportions.
    QSizeF drawing = svg.defaultSize();
    if (drawing.isEmpty()) drawing = ownSize(svg);
    if (drawing.isEmpty()) drawing = QSizeF(640, 480);
    // Only ever shrinks. With maxSide 1000, 2000 x 500 becomes 1000 x 250, while 300 x 200 stays
    // as it is. A very thin drawing such as 4000 x 1 would round to a height of 0, so each side is
    // held to at least 1.
    const QSize size = (drawing.width() > maxSide || drawing.height() > maxSide ? drawing.scaled(maxSide, maxSide, Qt::KeepAspectRatio) : drawing)
                           .toSize()
                           .expandedTo(QSize(1, 1));
    return renderInto(svg, size, drawing);
}

QList<SvgPreviewJob> SvgPreviewJobsOf(const QStringList& files)
{
    QList<SvgPreviewJob> jobs;
    for (const QString& path : files) {
        // The name is tested first, so a file is opened to look at its content only when its
        // suffix is not svg.
        const QFileInfo fi(path);
        // A drawing by its name or by its content (SVG text under a photo's name).
        if (fi.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0 && !CPictureSource(path).IsDrawing()) continue;
        // The name the registrar gives the small image of a stored file.
        jobs << SvgPreviewJob{path, fi.path() + QStringLiteral("/small/S_") + fi.completeBaseName() + QStringLiteral(".jpg")};
    }
    return jobs;
}

bool SaveSvgPreview(const SvgPreviewJob& job, CPhotoSaveAsideStore* store, QImage* rendered)
{
    const QImage image = RenderSvgPreview(job.svgPath, QSize(CSvgPreviewDlg::kPreviewWidth, CSvgPreviewDlg::kPreviewHeight));
    if (rendered) *rendered = image;
    if (image.isNull()) return false;  // the icon small image stays
    // Announced after the drawing has rendered but before anything at previewPath changes, so a
    // drawing that fails to render is never announced.
    if (store) store->PreUpdateFile(job.previewPath);
    // Written beside and swapped in whole: a failed save keeps the earlier small image.
    const QString part = job.previewPath + QStringLiteral(".part");
    QImageWriter writer(part, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        QFile::remove(part);
        return false;
    }
    // Makes the writer let go of the file it opened, so the data is written out and closed before
    // the mode is changed and the file renamed.
    writer.setDevice(nullptr);
    TakeWorkFolderModeAndGroup(part);
    // QFile::rename does not replace an existing file, so the name has to be free first.
    QFile::remove(job.previewPath);
    if (!QFile::rename(part, job.previewPath)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

int MakeSvgPreviews(const QStringList& files, CPhotoSaveAsideStore* store)
{
    int saved = 0;
    for (const SvgPreviewJob& job : SvgPreviewJobsOf(files))
        if (SaveSvgPreview(job, store)) ++saved;
    return saved;
}

CSvgPreviewDlg::CSvgPreviewDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("プレビュー用画像作成中ﾞ"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_view = new QLabel(this);
    m_view->setGeometry(7, 7, kPreviewWidth, kPreviewHeight);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(7, 310, 400, 16);
    m_progress->setTextVisible(false);
    m_abort = new QPushButton(QStringLiteral("中断"), this);
    m_abort->adjustSize();
    m_abort->move((420 - m_abort->width()) / 2, 335);
    connect(m_abort, &QPushButton::clicked, this, &CSvgPreviewDlg::reject);
    setFixedSize(420, 335 + m_abort->height() + 10);
}

CSvgPreviewDlg::~CSvgPreviewDlg() = default;

int CSvgPreviewDlg::Run(const QStringList& files)
{
    m_jobs = SvgPreviewJobsOf(files);
    return int(m_jobs.size());
}

// Counts the jobs gone through, whether or not their small image could be saved.
int CSvgPreviewDlg::DoneCount() const { return m_progress->value() - m_progress->minimum(); }

void CSvgPreviewDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another show event; the jobs must not start over.
    if (m_started) return;
    m_started = true;
    m_progress->setRange(0, int(m_jobs.size()));
    m_progress->setValue(0);
    m_nextJob = m_jobs.isEmpty() ? -1 : 0;
    // After the window is on screen, so that a long first drawing does not hold it back.
    QMetaObject::invokeMethod(this, &CSvgPreviewDlg::startNextJob, Qt::QueuedConnection);
}

void CSvgPreviewDlg::startNextJob()
{
    // Does nothing while a job is under way. With no job left and none running it closes the
    // dialog, which covers an empty list; m_finished keeps that from being queued twice.
    if (m_nextJob < 0 || m_running) {
        if (m_nextJob < 0 && !m_running && !m_finished) {  // nothing to do
            m_finished = true;
            QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
        }
        return;
    }
    m_running = true;
    m_currentIndex = m_nextJob;
    m_currentJob = m_jobs[m_nextJob];
    // Moves on before the job is rendered: with three jobs m_nextJob goes 0, 1, 2, then -1 for
    // none left.
    m_nextJob = m_nextJob + 1 < m_jobs.size() ? m_nextJob + 1 : -1;
    // Rendered when the event loop comes back, so "中断" is handled between drawings.
    QMetaObject::invokeMethod(this, &CSvgPreviewDlg::pageReady, Qt::QueuedConnection);
}

void CSvgPreviewDlg::pageReady()
{
    if (m_abortAsked) {  // the abort question is open: go on when it is answered with No
        // m_running stays true, so no other job can start meanwhile. reject reads this flag and
        // queues pageReady again; without it the chain would end here and the dialog would stay
        // open.
        m_readyWhileAsking = true;
        return;
    }
    // Cleared before startNextJob is called below, which would otherwise return at once.
    m_running = false;
    captureAndSave(m_currentJob);
    m_progress->setValue(m_progress->value() + 1);
    if (onJobDone) onJobDone(m_currentIndex);
    if (m_abortAsked) return;  // ended while the job was saved
    if (m_nextJob >= 0) startNextJob();
    else {
        m_finished = true;
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
    }
}

bool CSvgPreviewDlg::captureAndSave(const SvgPreviewJob& job)
{
    QImage image;
    const bool saved = SaveSvgPreview(job, m_fileStore, &image);
    if (!image.isNull()) m_view->setPixmap(QPixmap::fromImage(image));
    return saved;
}

void CSvgPreviewDlg::reject()
{
    if (!m_finished) {
        // Set before the question opens, since a pageReady already queued can arrive while the
        // question is handling events.
        m_abortAsked = true;
        const int answer = MessageBoxEx(QStringLiteral("プレビュー用画像の作成を中止しますか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                                        QString(), this);
        if (answer != IDYES) {
            m_abortAsked = false;
            if (m_readyWhileAsking) {
                m_readyWhileAsking = false;
                QMetaObject::invokeMethod(this, &CSvgPreviewDlg::pageReady, Qt::QueuedConnection);
            }
            return;
        }
        // On Yes m_abortAsked stays true as well, so a pageReady still in the queue returns
        // without saving its job.
        m_nextJob = -1;
    }
    QDialog::reject();
}

#include "moc_svgpreviewdlg.cpp"
