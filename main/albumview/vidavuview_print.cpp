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
#include "pagerangetext.h"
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
#include <QPageLayout>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#include <cups/cups.h>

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

// The print engine's options for the print system (name, value, name, value...), filled by the
// print dialog; the key is the engine's own for them.
const auto kPrintSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Why the print system refused the job the printer's engine handed it when its painter ended
// (the engine does not say); empty when it took it. The print system keeps the answer to the
// last request of this thread.
QString printSystemRefusal()
{
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return QString();
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty() ? QString::fromUtf8(ippErrorString(cupsLastError())) : reason;
}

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
    return UserDataFilePath(QStringLiteral("PrintLog.txt"));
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
    // Every second sheet of the job, whichever pages were chosen.
    if (m_printing && m_printSheet >= 0 && page == m_printPage) return m_printSheet % 2 == 1;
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

void CVidavuView::noteUnprinted(const QString& file, const QString& why, bool noRoom)
{
    if (!m_printing) return;
    m_unprinted.append({m_printPage + m_pageNumberOffset, file, why.isEmpty() ? QStringLiteral("画像を読み込めません") : why, noRoom});
}

QString CVidavuView::UnprintedText(const QList<UnprintedPicture>& pictures)
{
    QStringList lines;
    for (const UnprintedPicture& p : pictures)
        lines << QStringLiteral("%1ページ: %2（%3）").arg(rz::argText(p.page), QFileInfo(p.file).fileName(), p.why);
    return lines.join(u'\n');
}

bool CVidavuView::PrintPages(QPagedPaintDevice& device, int fromPage, int toPage, bool duplex, const PrintProgress& progress)
{
    if (!m_doc) return false;
    QList<int> pages;
    for (int p = std::max(fromPage, m_pageNumberOffset + 1); p <= toPage && p <= m_doc->GetPageCount() + m_pageNumberOffset; ++p) pages << p;
    return PrintPages(device, pages, duplex, progress);
}

bool CVidavuView::PrintPages(QPagedPaintDevice& device, const QList<int>& printedPages, bool duplex, const PrintProgress& progress)
{
    if (!m_doc || !m_doc->GetLayoutCache()) return false;
    const int count = m_doc->GetPageCount();
    QList<int> pages;
    for (int p : printedPages)
        if (p > m_pageNumberOffset && p <= count + m_pageNumberOffset) pages << p;
    if (pages.isEmpty()) return false;
    std::optional<JobPool> ownPool;
    if (!GetApplicationDatabasePool()) ownPool.emplace();

    m_printLog = std::make_unique<QFile>(PrintLogPath());
    if (!m_printLog->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) m_printLog.reset();
    const auto [lowest, highest] = std::minmax_element(pages.cbegin(), pages.cend());
    WritePrintLog(QStringLiteral("start %1 - %2\n").arg(rz::argText(*lowest), rz::argText(*highest)).toLatin1().constData());

    m_unprinted.clear();
    WritePrintLog("BeginPrinting S\n");
    // The window stays drawn while the job runs (its progress is shown over it).
    if (isVisible()) m_printSnapshot = viewport()->grab();
    m_printing = true;
    m_printSettings = ReadPrintSettings();
    m_mirrorMode = m_printSettings.mirror == QLatin1String("TRUE") || (m_printSettings.mirror != QLatin1String("FALSE") && duplex);
    m_printFirstPage = pages.first();
    // The screen's pictures are not printed: each page decodes its own at printer resolution.
    ClearPictureCaches();
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    WritePrintLog("BeginPrinting E\n");

    const auto paperOf = [&](int page) {
        int w = 0, h = 0;
        m_doc->GetLayoutCache()->GetPaperSize(m_doc->GetPageIndex()->GetPageLayout(page), w, h);
        return QSize(w, h);
    };
    // The paper as the layout has it, wide or tall: a direction the user set for the printer
    // would turn the page under a drawing made for the layout's and cut it (and the print
    // system would be asked to turn it once more).
    const auto layoutOf = [](QSize mm) {
        return QPageLayout(QPageSize(QSizeF(mm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
    };
    device.setPageLayout(layoutOf(paperOf(pages.first() - m_pageNumberOffset)));
    QPainter painter;
    bool ok = painter.begin(&device);
    for (int sheet = 0; ok && sheet < pages.size(); ++sheet) {
        if (progress && !progress(sheet, int(pages.size()))) {
            if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
            ok = false;
            break;
        }
        const int page = pages[sheet] - m_pageNumberOffset;
        const QSize paper = paperOf(page);
        if (sheet > 0) {
            device.setPageLayout(layoutOf(paper));
            if (!device.newPage()) {
                ok = false;
                break;
            }
        }
        m_printPage = page;
        m_printSheet = sheet;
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
    m_printSheet = -1;
    viewport()->update();
    WritePrintLog("EndPrinting E\n");
    m_printLog.reset();
    return ok;
}

namespace {
// The job's options for the print system without `name`; its value, empty when it has none.
QString takePrintSystemOption(QPrinter& printer, QLatin1String name)
{
    QPrintEngine* engine = printer.printEngine();
    if (!engine) return QString();
    const QStringList options = engine->property(kPrintSystemOptions).toStringList();
    QStringList kept;
    QString value;
    for (int i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == name) value = options[i + 1];
        else kept << options[i] << options[i + 1];
    }
    if (kept.size() != options.size()) engine->setProperty(kPrintSystemOptions, kept);
    return value;
}
}  // namespace

CVidavuView::PageChoice CVidavuView::ReadPageChoice(const QPrintDialog& dialog)
{
    PageChoice choice;
    const auto* pagesButton = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    const auto* pagesText = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    if (pagesButton && pagesText && pagesButton->isChecked()) choice.pagesText = pagesText->text();
    // Its entries: all, odd, even; a page set the dialog does not offer (a file) is not asked.
    if (const auto* pageSet = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo")); pageSet && pageSet->count() == 3) {
        const int i = pageSet->isEnabled() ? pageSet->currentIndex() : 0;
        choice.pageSet = i == 1 ? PageChoice::OddPages : i == 2 ? PageChoice::EvenPages : PageChoice::AllPages;
    }
    return choice;
}

QList<int> CVidavuView::TakeChosenPages(QPrinter& printer, int first, int last, const PageChoice& choice)
{
    QList<int> pages;
    if (choice.pagesText) {
        pages = rz::pagesOfRangeText(*choice.pagesText, first, last).value_or(QList<int>());
    } else if (printer.printRange() == QPrinter::PageRange) {
        const QPageRanges ranges = printer.pageRanges();
        if (!ranges.isEmpty()) {
            for (int p = first; p <= last; ++p)
                if (ranges.contains(p)) pages << p;
        } else {
            for (int p = std::max(first, printer.fromPage()); p <= std::min(last, printer.toPage()); ++p) pages << p;
        }
    } else {
        for (int p = first; p <= last; ++p) pages << p;
    }
    // The job holds the chosen pages only: a range or page set left on the printer would be
    // applied to it once more by the print system, on its sheets.
    printer.setPageRanges(QPageRanges());
    printer.setPrintRange(QPrinter::AllPages);
    takePrintSystemOption(printer, QLatin1String("page-ranges"));
    const QString systemPageSet = takePrintSystemOption(printer, QLatin1String("page-set"));
    const PageChoice::PageSet pageSet = choice.pageSet.value_or(systemPageSet == QLatin1String("odd")    ? PageChoice::OddPages
                                                                : systemPageSet == QLatin1String("even") ? PageChoice::EvenPages
                                                                                                         : PageChoice::AllPages);
    if (pageSet != PageChoice::AllPages)
        pages.removeIf([&](int p) { return (p % 2 == 1) != (pageSet == PageChoice::OddPages); });
    // 逆順: the job itself holds the pages last first (neither a file nor every print system
    // turns the order round on its own); the order is not asked of the print system again.
    if (printer.pageOrder() == QPrinter::LastPageFirst) {
        std::reverse(pages.begin(), pages.end());
        printer.setPageOrder(QPrinter::FirstPageFirst);
    }
    takePrintSystemOption(printer, QLatin1String("outputorder"));
    // A file has no copies of its own: they are pages of the file.
    const int copies = printer.copyCount();
    if (printer.outputFormat() == QPrinter::PdfFormat && copies > 1) {
        QList<int> copied;
        if (printer.collateCopies())
            for (int c = 0; c < copies; ++c) copied += pages;
        else
            for (int p : pages)
                for (int c = 0; c < copies; ++c) copied << p;
        pages = copied;
        printer.setCopyCount(1);
    }
    return pages;
}

void CVidavuView::OnFilePrint()
{
    if (!m_doc || GetPageCount() <= 0) return;
    SetFocusToAlbum();
    // Without a printer the dialog would only offer a file: said before it comes up.
    if (QPrinterInfo::availablePrinterNames().isEmpty()
        && MessageBoxEx(QStringLiteral("使用できるプリンターがありません。\nPDFファイルに印刷しますか？"), MB_OKCANCEL | MB_ICONEXCLAMATION, {}, this) != IDOK)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(m_pageNumberOffset + 1, GetPageCount() + m_pageNumberOffset);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(m_pageNumberOffset + 1, GetPageCount() + m_pageNumberOffset);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog's grayscale choice reaches a file, but not a printer's job: it is the job's here.
    if (const auto* gray = dialog.findChild<QRadioButton*>(QStringLiteral("grayscale")); gray && gray->isEnabled() && gray->isChecked())
        printer.setColorMode(QPrinter::GrayScale);
    const QList<int> pages = TakeChosenPages(printer, m_pageNumberOffset + 1, GetPageCount() + m_pageNumberOffset, ReadPageChoice(dialog));
    if (pages.isEmpty()) {
        MessageBoxEx(kPrintFailed + QStringLiteral("\n指定されたページがありません。"), MB_OK | MB_ICONERROR, {}, this);
        return;
    }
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
    const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    const QString printerName = printer.printerName();
    const bool printed = PrintPages(printer, pages, duplex, [&](int done, int total) {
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
    const QString refusal = printed && toPrinter ? printSystemRefusal() : QString();
    const bool placed = printed && refusal.isEmpty() && (!beside || PlacePrintedPdf(*beside));
    progress.DestroyProgress();
    // Printed, but not every photo as itself: which ones, on which pages, and why.
    if (placed && !m_unprinted.isEmpty())
        MessageBoxEx(QStringLiteral("次の写真は写真そのものを印刷できませんでした（枠に理由を印刷しました）。\n") + UnprintedText(m_unprinted),
                     MB_OK | MB_ICONEXCLAMATION, {}, this);
    if (!refusal.isEmpty())
        MessageBoxEx(kPrintFailed + QStringLiteral("\nプリンター: %1\n%2").arg(printerName, refusal), MB_OK | MB_ICONERROR, {}, this);
    else if (!placed && !stopped)
        MessageBoxEx(kPrintFailed + (pdf.isEmpty() ? QString() : QLatin1Char('\n') + pdf), MB_OK | MB_ICONERROR, {}, this);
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
