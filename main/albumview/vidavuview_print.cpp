// Printing the album: one job prints a range of pages onto a paged device through the same page
// drawing as the screen, shifted and clipped by the margins, every second page mirrored when
// asked, with a centre mark and a trace in "PrintLog.txt".
#include "appcontext.h"
#include "argtext.h"
#include "cmdui.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "killpoint.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "printsettingsdlg.h"
#include "progressdlg.h"
#include "registry.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "programfolder.h"
#include "wholefilewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {
const QString kPrintSection = QStringLiteral("PrintSetting");
const QString kPrintFailed = QStringLiteral("印刷できませんでした。");

int profileInt(const QString& key, int def)
{
    bool ok = false;
    const int v = GetProfileSetting(AppProfileName(), kPrintSection, key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

int margin(const QString& key) { return std::clamp(profileInt(key, 0), 0, 50); }

// A job run without the program's database pool (the album print tool) reads the frames' table
// cells through a pool of its own; without one the tables would be left off the paper.
struct JobPool {
    CDaoDatabasePool pool;
    JobPool()
    {
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
    }
    ~JobPool()
    {
        SetApplicationDatabasePool(nullptr);
        if (pool.IsWorkspaceOpen()) {
            if (pool.IsInTransaction()) pool.RollbackAll();
            pool.CloseAll();
        }
    }
};
}  // namespace

CVidavuView::PrintSettings CVidavuView::ReadPrintSettings()
{
    PrintSettings s;
    s.centreMark = profileInt(QStringLiteral("写真印刷中心"), 0) != 0;
    s.mirror = GetProfileSetting(AppProfileName(), kPrintSection, QStringLiteral("写真印刷反転"), QStringLiteral("FALSE")).trimmed();
    s.top = margin(QStringLiteral("上余白"));
    s.bottom = margin(QStringLiteral("下余白"));
    s.left = margin(QStringLiteral("左余白"));
    s.right = margin(QStringLiteral("右余白"));
    return s;
}

QString CVidavuView::PrintLogPath()
{
    const QString program = ProgramFolder();
    const QFileInfo folder(program);
    if (folder.isDir() && folder.isWritable()) return QDir(program).filePath(QStringLiteral("PrintLog.txt"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(QStringLiteral("PrintLog.txt"));
}

void CVidavuView::WritePrintLog(const char* text, const QPaintDevice* device)
{
    if (!m_printLog || !m_printLog->isOpen()) return;
    if (device && !IsPrinterDevice(device)) return;
    m_printLog->write(text);
    m_printLog->flush();
}

bool CVidavuView::IsReversedPage(int page) const
{
    const int printed = page + m_pageNumberOffset;
    return printed >= m_printFirstPage && (printed - m_printFirstPage) % 2 == 1;
}

bool CVidavuView::IsMirrorDrawing(const QPainter& painter) const
{
    return m_printing && m_mirrorMode && IsPrinterDevice(painter.device()) && IsReversedPage(m_printPage);
}

void CVidavuView::DrawCenterMark(qint32 layout, QPainter& painter)
{
    if (!IsPrinterDevice(painter.device()) || !m_printSettings.centreMark || !m_doc || !m_doc->GetLayoutCache()) return;
    WritePrintLog("CenterMark S\n", painter.device());
    int width = 0, height = 0;
    m_doc->GetLayoutCache()->GetPaperSize(layout, width, height);
    const double middle = height / 2;
    const bool mirrored = IsMirrorDrawing(painter);
    QRect mark = mirrored ? MmToDeviceRect(painter, width - 2, middle - 0.5, width, middle + 0.5)
                          : MmToDeviceRect(painter, 0, middle - 0.5, 2, middle + 0.5);
    mark.adjust(0, 0, 1, 1);
    // On the paper itself: outside the margins' shift and clip.
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.fillRect(mark, Qt::black);
    painter.restore();
    WritePrintLog("CenterMark E\n", painter.device());
}

bool CVidavuView::PrintPages(QPagedPaintDevice& device, int fromPage, int toPage, bool duplex, const PrintProgress& progress)
{
    if (!m_doc || !m_doc->GetLayoutCache()) return false;
    const int count = m_doc->GetPageCount();
    fromPage = std::max(fromPage, m_pageNumberOffset + 1);
    toPage = std::min(toPage, count + m_pageNumberOffset);
    if (fromPage > toPage) return false;
    std::optional<JobPool> ownPool;
    if (!GetApplicationDatabasePool()) ownPool.emplace();

    m_printLog = std::make_unique<QFile>(PrintLogPath());
    if (!m_printLog->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) m_printLog.reset();
    WritePrintLog(QStringLiteral("start %1 - %2\n").arg(rz::argText(fromPage), rz::argText(toPage)).toLatin1().constData());

    WritePrintLog("BeginPrinting S\n");
    // The window stays drawn while the job runs (its progress is shown over it).
    if (isVisible()) m_printSnapshot = viewport()->grab();
    m_printing = true;
    m_printSettings = ReadPrintSettings();
    m_mirrorMode = m_printSettings.mirror == QLatin1String("TRUE") || (m_printSettings.mirror != QLatin1String("FALSE") && duplex);
    m_printFirstPage = fromPage;
    // The screen's pictures are not printed: each page decodes its own at printer resolution.
    ClearPictureCaches();
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    WritePrintLog("BeginPrinting E\n");

    const auto paperOf = [&](int page) {
        int w = 0, h = 0;
        m_doc->GetLayoutCache()->GetPaperSize(m_doc->GetPageIndex()->GetPageLayout(page), w, h);
        return QSize(w, h);
    };
    const auto pageSizeOf = [](QSize mm) {
        return QPageSize(QSizeF(mm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    device.setPageSize(pageSizeOf(paperOf(fromPage - m_pageNumberOffset)));
    QPainter painter;
    bool ok = painter.begin(&device);
    for (int printed = fromPage; ok && printed <= toPage; ++printed) {
        if (progress && !progress(printed - fromPage, toPage - fromPage + 1)) {
            if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
            ok = false;
            break;
        }
        const int page = printed - m_pageNumberOffset;
        const QSize paper = paperOf(page);
        if (printed != fromPage) {
            device.setPageSize(pageSizeOf(paper));
            if (!device.newPage()) {
                ok = false;
                break;
            }
        }
        m_printPage = page;
        WritePrintLog("Print S ");
        WritePrintLog(QStringLiteral("P%1\n").arg(page).toLatin1().constData());
        painter.resetTransform();
        painter.setClipping(false);
        const bool mirrored = m_mirrorMode && IsReversedPage(page);
        const int left = mirrored ? m_printSettings.right : m_printSettings.left;
        const int right = mirrored ? m_printSettings.left : m_printSettings.right;
        WritePrintLog("ClipRgn\n");
        painter.setClipRect(MmToDeviceRect(painter, left, m_printSettings.top, paper.width() - right,
                                           paper.height() - m_printSettings.bottom));
        WritePrintLog("ViewportOrg\n");
        QSize origin = MmToDeviceSize(painter, m_printSettings.left, m_printSettings.top);
        if (mirrored) origin.setWidth(-origin.width());
        painter.translate(origin.width(), origin.height());
        DrawPageContents(painter, page);
        DrawCenterMark(m_doc->GetPageIndex()->GetPageLayout(page), painter);
        WritePrintLog("Print E\n");
        db::testing::killPoint(QStringLiteral("print-page"));
    }
    if (painter.isActive()) painter.end();

    WritePrintLog("EndPrinting S\n");
    m_printing = false;
    m_printSnapshot = QPixmap();
    m_printPage = 0;
    viewport()->update();
    WritePrintLog("EndPrinting E\n");
    m_printLog.reset();
    return ok;
}

void CVidavuView::OnFilePrint()
{
    if (!m_doc || GetPageCount() <= 0) return;
    SetFocusToAlbum();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(m_pageNumberOffset + 1, GetPageCount() + m_pageNumberOffset);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(m_pageNumberOffset + 1, GetPageCount() + m_pageNumberOffset);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    int from = m_pageNumberOffset + 1, to = GetPageCount() + m_pageNumberOffset;
    if (printer.printRange() == QPrinter::PageRange) from = printer.fromPage(), to = printer.toPage();
    const bool duplex = printer.duplex() == QPrinter::DuplexLongSide || printer.duplex() == QPrinter::DuplexShortSide ||
                        printer.duplex() == QPrinter::DuplexAuto;
    // A PDF file is written beside its name and takes its place only when whole.
    const QString pdf = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    std::optional<CFileBeside> beside;
    if (!pdf.isEmpty()) {
        beside.emplace(pdf);
        if (!beside->isValid()) {
            MessageBoxEx(kPrintFailed + QLatin1Char('\n') + pdf, MB_OK | MB_ICONERROR, {}, this);
            return;
        }
        printer.setOutputFileName(beside->path());
    }
    CProgressDlg progress(QStringLiteral("しばらくお待ちください・・"));
    progress.SetCancelMode(1);
    progress.Create(this);
    progress.SetStep(1);
    bool stopped = false;
    const bool printed = PrintPages(printer, from, to, duplex, [&](int done, int total) {
        if (done == 0) progress.SetRange(0, total);
        // The page about to be printed, shown before it takes its time.
        progress.SetMessage(QStringLiteral("印刷中 ・・・ (%1/%2)").arg(rz::argText(done + 1), rz::argText(total)));
        progress.SetPos(done);
        if (progress.CheckCancelButton()
            && MessageBoxEx(QStringLiteral("印刷を中止します\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, &progress) == IDYES) {
            stopped = true;
            return false;
        }
        return true;
    });
    const bool placed = printed && (!beside || PlacePrintedPdf(*beside));
    progress.DestroyProgress();
    if (!placed && !stopped) MessageBoxEx(kPrintFailed + (pdf.isEmpty() ? QString() : QLatin1Char('\n') + pdf), MB_OK | MB_ICONERROR, {}, this);
}

bool CVidavuView::PlacePrintedPdf(CFileBeside& beside)
{
    // A PDF ends with its end-of-file marker (and a line break or two).
    QFile file(beside.path());
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32 || !file.seek(file.size() - 32)) return false;
    const QByteArray tail = file.read(32).trimmed();
    file.close();
    return tail.endsWith("%%EOF") && beside.commit();
}

void CVidavuView::registerPrintCommands()
{
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    onUpdate(ID_FILE_PRINT, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0 && !m_printing); });
    onCommand(ID_FILE_PAGE_SETUP, [this] { OnPrintSettings(); });
    onUpdate(ID_FILE_PAGE_SETUP, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0 && !m_printing); });
}

void CVidavuView::OnPrintSettings()
{
    CPrintSettingDlg dialog(this, GetPageCount(), this);
    if (dialog.exec() == QDialog::Accepted) viewport()->update();
}
