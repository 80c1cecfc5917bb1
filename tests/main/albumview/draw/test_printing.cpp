// Printing the sample album to PDF through the view's print job: the PDF read back with poppler
// (page count, paper, the first page rendered and compared with the screen drawing), mirrored
// pages, margins, the centre mark, a missing photo and the job's trace.
#include "appcontext.h"
#include "drawalbum.h"
#include "decodebudget.h"
#include "jpegdecode.h"
#include "largejpeg.h"
#include "memorygroup.h"
#include "registry.h"
#include "messagebox.h"
#include "picturefile.h"
#include "pipesentry.h"
#include "outsidedrawing.h"
#include "picturedifference.h"
#include "printrun.h"
#include "printsettingsdlg.h"
#include "quadrantpictures.h"
#include "shotcheck.h"
#include "stringtable.h"

#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPdfWriter>
#include <QImageReader>
#include <QProcess>
#include <QTransform>

#include <QDir>
#include <sys/file.h>
#include <png.h>
#include <QRegularExpression>
#include <QStandardPaths>

using drawtest::DrawAlbum;

namespace {

const QColor kPrintedPlaceholder(224, 224, 224);
constexpr int kDpi = 100;

void setPrintSetting(const char* key, const QString& value)
{
    ASSERT_TRUE(SaveProfileSetting(AppProfileName(), QStringLiteral("PrintSetting"), QString::fromUtf8(key), value));
}

int printPx(double mm) { return int(kDpi * mm / 25.4); }

double printedPhotoShare(const QImage& image, const QRect& r)
{
    int photo = 0, all = 0;
    for (int y = r.top() + 2; y < r.bottom() - 2; y += 2)
        for (int x = r.left() + 2; x < r.right() - 2; x += 2, ++all) {
            const QRgb p = image.pixel(x, y);
            photo += shot::distance(p, Qt::white) > 24 && shot::distance(p, kPrintedPlaceholder) > 8;
        }
    return all ? double(photo) / all : 0;
}

QString runPoppler(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintAlbum : public DrawAlbum {
protected:
    void SetUp() override
    {
        DrawAlbum::SetUp();
        if (HasFatalFailure()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
        for (const char* key : {"写真印刷中心", "上余白", "下余白", "左余白", "右余白"}) setPrintSetting(key, QString());
        setPrintSetting("写真印刷反転", QStringLiteral("FALSE"));
    }
    // Prints the album's pages to a PDF at kDpi; the path.
    QString printPdf(const char* name, bool duplex = false, int from = 1, int to = 2)
    {
        const QString path = TestEnv::root() + u'/' + QLatin1String(name) + QStringLiteral(".pdf");
        QPdfWriter pdf(path);
        pdf.setResolution(kDpi);
        EXPECT_TRUE(view->PrintPages(pdf, from, to, duplex));
        return path;
    }
    QImage renderPage(const QString& pdf, int page)
    {
        const QString out = pdf.chopped(4) + QStringLiteral("-p%1").arg(page);
        runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QString::number(page),
                                             QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, out});
        return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    // Frame n's photo slot on paper at kDpi (mirrored across the paper when asked).
    QRect slotOnPaper(int frame, bool mirror = false)
    {
        double l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
        cache->GetPictureSlotRect(layout, 1, l, t, r, b, false);
        cache->GetFrameBounds(layout, frame, fl, ft, fr, fb, false);
        QRect slot(printPx(fl + l), printPx(ft + t), printPx(r - l), printPx(b - t));
        if (mirror) slot.moveLeft(printPx(210) - slot.left() - slot.width());
        return slot;
    }
};

}  // namespace

TEST_F(PrintAlbum, APrintedPageAgreesWithTheScreenDrawingAtTheSameResolution)
{
    const QString pdf = printPdf("agree");
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))) << info.toStdString();

    const QImage printed = renderPage(pdf, 1);
    ASSERT_EQ(printed.size(), QSize(printPx(210) + 1, printPx(297) + 1).boundedTo(printed.size()));
    printed.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/album-printed-page1.png"));

    // The screen drawing at zoom 100 on a picture of the same dpi.
    QImage screen(printed.size(), QImage::Format_RGB32);
    screen.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    screen.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        view->SetZoom(100);
        view->DrawPageContents(p, 1);
    }
    // Photos in all three slots of both, and the same pixels nearly everywhere (text
    // rasterisers differ at glyph edges).
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_GT(printedPhotoShare(printed, slotOnPaper(frame)), 0.6) << frame;
        EXPECT_GT(printedPhotoShare(screen, slotOnPaper(frame)), 0.6) << frame;
    }
    int differ = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) differ += shot::distance(screen.pixel(x, y), printed.pixel(x, y)) > 60;
    EXPECT_LT(double(differ) / (screen.width() * screen.height()), 0.02);
    // The header text printed.
    double l = 0, t = 0, r = 0, b = 0;
    cache->GetHeaderTextRect(layout, l, t, r, b, false);
    EXPECT_TRUE(shot::HasInk(printed, QRect(printPx(l), printPx(t), printPx(r - l), printPx(b - t)), Qt::white));
}

// What a printed construction photo album shows: each frame's text rows filled from its photo's
// information (copied in when the sample was made) and the page number at the foot.
TEST_F(PrintAlbum, PrintedPagesShowThePhotosInformationAndThePageNumber)
{
    setPrintSetting("写真印刷ページ", QStringLiteral("1"));
    const QString pdf = printPdf("texts");
    double tl = 0, tt = 0, tr = 0, tb = 0, fl = 0, ft = 0, fr = 0, fb = 0;
    ASSERT_TRUE(cache->GetTextSlotRect(layout, 1, tl, tt, tr, tb, false));
    ASSERT_TRUE(cache->GetFooterTextRect(layout, fl, ft, fr, fb, false)) << "the template has a footer line";
    const double rowHeight = (tb - tt) / 8;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage printed = renderPage(pdf, page);
        ASSERT_FALSE(printed.isNull());
        printed.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/album-printed-texts-page%1.png").arg(page));
        for (int frame = 1; frame <= 3; ++frame) {
            double l = 0, t = 0, r = 0, b = 0;
            cache->GetFrameBounds(layout, frame, l, t, r, b, false);
            // The first six rows above their underlines: 工種, 種別, 細別, title, place, date.
            for (int row = 0; row < 6; ++row) {
                const QRect text(printPx(l + tl), printPx(t + tt + row * rowHeight), printPx(tr - tl), printPx(rowHeight - 1.5));
                EXPECT_TRUE(shot::HasInk(printed, text, Qt::white)) << "frame " << frame << " row " << row + 1;
            }
        }
        EXPECT_TRUE(shot::HasInk(printed, QRect(printPx(fl), printPx(ft), printPx(fr - fl), printPx(fb - ft)), Qt::white))
            << "the page number";
    }
}

TEST_F(PrintAlbum, SecondPagesOfTheJobAreMirroredAsTheSettingAndThePrinterSay)
{
    setPrintSetting("左余白", QStringLiteral("20"));
    setPrintSetting("右余白", QStringLiteral("5"));
    struct Case {
        const char* mirror;
        bool duplex;
        bool secondMirrored;
    };
    for (const Case& c : {Case{"TRUE", false, true}, Case{"FALSE", true, false}, Case{"AUTO", false, false},
                          Case{"AUTO", true, true}}) {
        SCOPED_TRACE(std::string(c.mirror) + (c.duplex ? " duplex" : " simplex"));
        setPrintSetting("写真印刷反転", QString::fromLatin1(c.mirror));
        const QString pdf = printPdf(c.mirror, c.duplex);
        const QImage front = renderPage(pdf, 1), back = renderPage(pdf, 2);
        const int margin = printPx(20);
        // The front page moved right by the left margin; the back one as its mirror image.
        EXPECT_GT(printedPhotoShare(front, slotOnPaper(1).translated(margin, 0)), 0.6);
        const QRect backSlot = c.secondMirrored ? slotOnPaper(1, true).translated(-margin, 0) : slotOnPaper(1).translated(margin, 0);
        EXPECT_GT(printedPhotoShare(back, backSlot), 0.6);
        // The clip: 20 mm blank at the left of a front page, at the right of a mirrored one.
        const QRect frontBlank(0, 0, margin - 2, front.height());
        EXPECT_EQ(shot::inkIn(front, frontBlank, Qt::white, 40), 0);
        const QRect backBlank = c.secondMirrored ? QRect(back.width() - margin + 2, 0, margin - 2, back.height()) : frontBlank;
        EXPECT_EQ(shot::inkIn(back, backBlank, Qt::white, 40), 0);
    }
}

TEST_F(PrintAlbum, TheCentreMarkIsPrintedOnlyWhenSwitchedOn)
{
    const QRect leftEdge(0, printPx(297 / 2) - 3, printPx(2), 6);
    const QImage unset = renderPage(printPdf("no-mark"), 1);
    EXPECT_EQ(shot::inkIn(unset, leftEdge, Qt::white, 40), 0);
    setPrintSetting("写真印刷中心", QStringLiteral("1"));
    setPrintSetting("左余白", QStringLiteral("10"));  // the mark sits on the paper's edge, not the margin's
    const QImage marked = renderPage(printPdf("mark"), 1);
    EXPECT_TRUE(shot::HasColour(marked, leftEdge.adjusted(1, 2, -1, -2), Qt::black, 60, 0.8));
}

TEST_F(PrintAlbum, AMissingPhotoPrintsAPlaceholderAndTheRest)
{
    // Neither the photo nor its small image: nothing to print from.
    QFile::remove(SmallImagePathOf(pictureOf(2)));
    ASSERT_TRUE(QFile::remove(pictureOf(2)));
    CPageOleMap::ClearSharedCache();
    const QImage page = renderPage(printPdf("missing"), 1);
    EXPECT_TRUE(shot::HasColour(page, slotOnPaper(2).adjusted(8, 8, -8, -8), kPrintedPlaceholder, 16, 0.5));
    EXPECT_GT(printedPhotoShare(page, slotOnPaper(1)), 0.6);
    EXPECT_GT(printedPhotoShare(page, slotOnPaper(3)), 0.6);
}

// A photo no decode may read (its frame declares more than the memory budget holds) prints its
// placeholder with why, in words on the paper.
TEST_F(PrintAlbum, APhotoThatCannotBeReadSaysWhyOnThePrintedFrame)
{
    QFile::remove(SmallImagePathOf(pictureOf(2)));
    ASSERT_TRUE(QFile::remove(pictureOf(2)));
    QFile huge(pictureOf(2));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_EQ(huge.write(progressiveJpegDeclaring(20000)), huge.size());
    huge.close();
    CPageOleMap::ClearSharedCache();
    const QString pdf = printPdf("refused");
    const QString text = runPoppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified().remove(u' ');
    EXPECT_TRUE(text.contains(QString(JpegTooLargeText(QSize(20000, 20000))).remove(u' '))) << text.toStdString();
    const QImage page = renderPage(pdf, 1);
    EXPECT_GT(printedPhotoShare(page, slotOnPaper(1)), 0.6);
}

TEST_F(PrintAlbum, TheJobWritesItsTraceAndTheRangeFollowsThePageOffset)
{
    view->SetPageNumbering(10, -1);
    // Printed pages 11 and 12 are album pages 1 and 2; a range beyond the album is cut.
    const QString pdf = printPdf("offset", false, 11, 40);
    EXPECT_TRUE(runPoppler(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    QFile log(CVidavuView::PrintLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each page traces its frames' drawing: the tables, texts and pictures of every frame.
    const auto page = [&](int p) {
        QString frames;
        for (int k = 0, n = doc->GetPageIndex()->GetPageFrameCount(p); k < n; ++k) frames += QStringLiteral(" Sheet\n Text\n Pic\n");
        return QStringLiteral("Print S P%1\nClipRgn\nViewportOrg\nFrameItem S\n").arg(p) + frames + QStringLiteral("FrameItem E\nPrint E\n");
    };
    EXPECT_EQ(QString::fromLatin1(log.readAll()),
              QStringLiteral("start 11 - 12\nBeginPrinting S\nBeginPrinting E\n") + page(1) + page(2) +
                  QStringLiteral("EndPrinting S\nEndPrinting E\n"));
    // Nothing to print outside the album.
    QPdfWriter none(TestEnv::root() + QStringLiteral("/none.pdf"));
    EXPECT_FALSE(view->PrintPages(none, 1, 10, false));
}

TEST_F(PrintAlbum, TheSettingsDialogOpensOnWhatPrintingDoesAndRefusesBadValues)
{
    MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
    MessageBoxScript::clearShown();
    view->SetPageNumbering(4, -1);
    {
        CPrintSettingDlg dlg(view.get(), 2);
        // No centre-mark value: "なし", as printing prints none.
        EXPECT_TRUE(dlg.radio(1019)->isChecked());
        EXPECT_TRUE(dlg.radio(1016)->isChecked());
        EXPECT_TRUE(dlg.radio(1023)->isChecked());
        EXPECT_EQ(dlg.edit(1033)->text(), QStringLiteral("5"));
        EXPECT_FALSE(dlg.totalCheck()->isChecked());
        EXPECT_FALSE(dlg.edit(1036)->isEnabled());
        EXPECT_EQ(dlg.edit(1036)->text(), QStringLiteral("2"));
        dlg.show();
        dlg.adjustSize();
        const QImage picture = dlg.grab().toImage();
        ASSERT_TRUE(picture.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/print-settings-dialog.png")));
        EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
        // The margin note wraps whole: every line of it has its height.
        const auto* note = dlg.findChild<QLabel*>(QStringLiteral("marginNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }
    struct Case {
        const char* name;
        int field;
        const char* value;
        bool totalOn;
        int message;
    };
    for (const Case& c : {Case{"left margin 51", 1029, "51", false, 62570}, Case{"start page 0", 1033, "0", false, 62612},
                          Case{"total below start", 1036, "3", true, 62611}}) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        CPrintSettingDlg dlg(view.get(), 2);
        dlg.show();
        dlg.totalCheck()->setChecked(c.totalOn);
        if (c.totalOn) dlg.edit(1033)->setText(QStringLiteral("4"));
        dlg.edit(c.field)->setText(QString::fromLatin1(c.value));
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << "stays open";
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown().first().text, StringTable::text(c.message));
        EXPECT_EQ(view->GetPageNumberOffset(), 4) << "nothing changed";
    }
    // OK writes the profile and the view; printing then follows it.
    CPrintSettingDlg dlg(view.get(), 2);
    dlg.radio(1018)->click();
    dlg.radio(1022)->click();
    dlg.edit(1029)->setText(QStringLiteral("20"));
    dlg.edit(1033)->setText(QStringLiteral("11"));
    dlg.totalCheck()->click();
    dlg.edit(1036)->setText(QStringLiteral("30"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(view->GetPageNumberOffset(), 10);
    EXPECT_EQ(view->GetTotalPages(), 30);
    const CVidavuView::PrintSettings s = CVidavuView::ReadPrintSettings();
    EXPECT_TRUE(s.centreMark);
    EXPECT_EQ(s.mirror, QStringLiteral("TRUE"));
    EXPECT_EQ(s.left, 20);
    MessageBoxScript::clear();
}

TEST_F(PrintAlbum, TheDevelopersToolPrintsTheAlbumFolderWithoutAWindow)
{
    QString log;
    QTextStream out(&log);
    PrintRunOptions o;
    o.albumFolder = folder;
    o.pdfPath = TestEnv::root() + QStringLiteral("/tool.pdf");
    o.dpi = kDpi;
    const PrintRunResult r = RunPrintAlbum(o, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 2);
    EXPECT_TRUE(runPoppler(QStringLiteral("pdfinfo"), {o.pdfPath}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    EXPECT_GT(printedPhotoShare(renderPage(o.pdfPath, 2), slotOnPaper(1)), 0.6);
    // A folder without an album is refused with the reason.
    o.albumFolder = TestEnv::makeFolder(QStringLiteral("empty"));
    const PrintRunResult none = RunPrintAlbum(o, out);
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.error.isEmpty());
}

// The tool killed in the middle of its job (after the first and after the last page) leaves the
// earlier file under the name; a run that goes through puts the whole new PDF there.
TEST_F(PrintAlbum, AKilledToolLeavesTheEarlierPdfAndARunThatEndsReplacesIt)
{
    const QString pdf = TestEnv::root() + QStringLiteral("/album.pdf");
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier file");
    }
    const auto run = [&](const QString& killPoint) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!killPoint.isEmpty()) env.insert(QStringLiteral("RZ_KILL_POINT"), killPoint);
        env.insert(QStringLiteral("RZ_PROGRAM_DIR"), TestEnv::programFolder());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(PRINTALBUM_EXE), {QStringLiteral("--dpi"), QString::number(kDpi), folder, pdf});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()));
    };
    for (const char* point : {"print-page@1", "print-page@2"}) {
        SCOPED_TRACE(point);
        const auto killed = run(QString::fromLatin1(point));
        EXPECT_EQ(killed.first, -1) << killed.second.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the earlier file"));
    }
    const auto beside = [&] {
        return QDir(TestEnv::root()).entryList({QStringLiteral(".album.pdf.*")}, QDir::Files | QDir::Hidden);
    };
    // What the last killed run was writing (the run after the first took that one's away).
    EXPECT_EQ(beside().size(), 1) << beside().join(u'|').toStdString();
    // A file beside that a writer still holds (another run of the same PDF) is not taken away.
    const QString held = TestEnv::root() + QStringLiteral("/.album.pdf.Held01");
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    const auto whole = run({});
    ASSERT_EQ(whole.first, 0) << whole.second.toStdString();
    EXPECT_TRUE(runPoppler(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    // The next run cleared what the killed ones left.
    EXPECT_EQ(beside(), QStringList{QStringLiteral(".album.pdf.Held01")});
    holder.close();
}

// Photos that are drawings (SVG text under the photo's ".JPG" name), naming a picture outside the
// album and a pipe, directly and through an inline drawing, and a photo that is a link out of the
// album: the page, its print and the tool's PDF each end by themselves, the pipe is never opened,
// and no outside pixel is anywhere.
TEST_F(PrintAlbum, DrawingPhotosAreDrawnFromTheirOwnTextOnly)
{
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(elsewhere + QStringLiteral("/secret.png")));
    PipeSentry pipe(elsewhere + QStringLiteral("/pipe.png"));
    ASSERT_TRUE(pipe.made());
    const QByteArray secret = QFile::encodeName(elsewhere + QStringLiteral("/secret.png"));
    const QByteArray pipeName = QFile::encodeName(elsewhere + QStringLiteral("/pipe.png"));
    using namespace outsidedrawing;
    const QByteArray direct = Drawing(ImageOf(secret) + ImageOf(pipeName));
    const QByteArray inlined = Drawing(ImageOf(Inlined(Drawing(ImageOf(secret) + ImageOf("file://" + pipeName)))));
    for (const auto& [frame, text] : {std::pair{1, direct}, std::pair{2, inlined}}) {
        // The small image is gone too: the page reads the photo itself.
        QFile::remove(SmallImagePathOf(pictureOf(frame)));
        QFile f(pictureOf(frame));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
    }
    // Frame 3's photo a link out of the album to the outside picture.
    QFile::remove(SmallImagePathOf(pictureOf(3)));
    ASSERT_TRUE(QFile::remove(pictureOf(3)));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/secret.png"), pictureOf(3)));
    CPageOleMap::ClearSharedCache();
    auto outsidePixels = [](const QImage& page, const QRect& r) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(page.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(page.width() - 1, r.right()); ++x) {
                const QRgb p = page.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return n;
    };
    auto ownPixels = [](const QImage& page, const QRect& r) {
        int n = 0;
        for (int y = r.top() + 4; y < r.bottom() - 4; y += 2)
            for (int x = r.left() + 4; x < r.right() - 4; x += 2) n += qBlue(page.pixel(x, y)) > 200 && qRed(page.pixel(x, y)) < 80;
        return n;
    };
    const QImage screen = draw(1, 50).convertToFormat(QImage::Format_RGB32);
    const QImage printed = renderPage(printPdf("drawings", false, 1, 1), 1);
    QString log;
    QTextStream out(&log);
    PrintRunOptions o;
    o.albumFolder = folder;
    o.pdfPath = TestEnv::root() + QStringLiteral("/drawings-tool.pdf");
    o.dpi = kDpi;
    o.toPage = 1;
    const PrintRunResult r = RunPrintAlbum(o, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QImage tool = renderPage(o.pdfPath, 1);
    for (int frame : {1, 2, 3}) {
        SCOPED_TRACE(frame);
        if (frame == 3) {
            EXPECT_EQ(outsidePixels(screen, slotOnPicture(frame, 50)), 0);
            for (const QImage& paper : {printed, tool}) EXPECT_EQ(outsidePixels(paper, slotOnPaper(frame)), 0);
            continue;
        }
        EXPECT_EQ(outsidePixels(screen, slotOnPicture(frame, 50)), 0);
        EXPECT_GT(ownPixels(screen, slotOnPicture(frame, 50)), 0);
        for (const QImage& paper : {printed, tool}) {
            EXPECT_EQ(outsidePixels(paper, slotOnPaper(frame)), 0);
            EXPECT_GT(ownPixels(paper, slotOnPaper(frame)), 0);
        }
    }
    EXPECT_FALSE(pipe.opened());
}

namespace {
// An EXIF block with only the orientation tag, put after the JPEG's start marker.
void tagOrientation(const QString& path, int orientation)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += QByteArray(7, '\0');
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char((exif.size() + 2) >> 8) + char((exif.size() + 2) & 0xFF) + exif;
    bytes.insert(2, segment);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct PdfImage {
    QSize size;
    QImage picture;  // the largest image of the page, as pdfimages writes it
};

// The largest image on page 1 of a PDF, pulled out of it.
PdfImage largestImage(const QString& pdf)
{
    PdfImage found;
    const QString prefix = pdf.chopped(4) + QStringLiteral("-img");
    runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                             QStringLiteral("-png"), pdf, prefix});
    const QDir dir = QFileInfo(pdf).dir();
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files)) {
        QImage image(dir.filePath(name));
        QFile::remove(dir.filePath(name));
        if (qint64(image.width()) * image.height() > qint64(found.size.width()) * found.size.height()) {
            found.size = image.size();
            found.picture = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    return found;
}


// An interlaced (Adam7) PNG of four quadrants, RGB at 8 bits a sample, written through libpng.
bool writeInterlacedPng(const QString& path, QSize size)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> top(size_t(size.width()) * 3), bottom(top.size());
    for (int x = 0; x < size.width(); ++x) {
        const QRgb a = quadrants::colourAt(x, 0, size), b = quadrants::colourAt(x, size.height() - 1, size);
        top[size_t(x) * 3] = png_byte(qRed(a)), top[size_t(x) * 3 + 1] = png_byte(qGreen(a)), top[size_t(x) * 3 + 2] = png_byte(qBlue(a));
        bottom[size_t(x) * 3] = png_byte(qRed(b)), bottom[size_t(x) * 3 + 1] = png_byte(qGreen(b)), bottom[size_t(x) * 3 + 2] = png_byte(qBlue(b));
    }
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < size.height(); ++y) png_write_row(png, (y < size.height() / 2 ? top : bottom).data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The photo as Qt's own reader decodes it, reduced and upright: what the frame must show.
QImage uprightPhoto(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(0);  // a PNG is read whole first
    const QSize stored = reader.size();
    reader.setScaledSize(stored / 8);
    return reader.read();
}
}  // namespace

// Camera-sized photos in a frame printed by printalbum (the tool a user runs, its PDF read back):
// the frame's picture in the PDF is the photo itself, upright, with at least the pixels the
// frame has at that resolution (or the photo's own), never its 400 x 300 small image; the tool
// says every page printed. JPEGs, and a BMP and a turned TIFF above what is read whole (read a
// band at a time; the frame's file holds them, as the reader goes by the content).
TEST_F(PrintAlbum, CameraSizedPhotosPrintAsThemselvesAtEveryResolution)
{
    enum class Kind { Jpeg, Bmp, Tiff };
    const struct {
        const char* name;
        QSize size;
        bool progressive444;
        int orientation;  // EXIF or the TIFF's tag; 0 none
        int dpi;
        Kind kind = Kind::Jpeg;
    } cases[] = {
        {"48 MP baseline 4:2:0 at 1200 dpi", {8000, 6000}, false, 0, 1200},
        {"48 MP baseline 4:2:0 at 150 dpi", {8000, 6000}, false, 0, 150},
        {"64 MP progressive 4:4:4 turned (6) at 1200 dpi", {9248, 6936}, true, 6, 1200},
        // Its coefficients alone hold 648 MB: the frame's pixels beside them, not the picture's.
        {"108 MP progressive 4:4:4 at 1200 dpi", {12000, 9000}, true, 0, 1200},
        {"24 MP BMP at 300 dpi", {6000, 4000}, false, 0, 300, Kind::Bmp},
        {"24 MP TIFF turned (6) at 600 dpi", {6000, 4000}, false, 6, 600, Kind::Tiff},
    };
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(cache->GetPictureSlotRect(layout, 1, l, t, r, b, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read in full colour while the decode budget is its most (a machine of 3 GB or more).
        if (c.size.width() == 12000 && CDecodeBudget::Process().Total() < 704LL * 1024 * 1024) continue;
        const QString photo = pictureOf(2);
        if (c.kind == Kind::Bmp) {
            ASSERT_TRUE(quadrants::writeBmp(photo, c.size));
        } else if (c.kind == Kind::Tiff) {
            ASSERT_TRUE(quadrants::writeTiff(photo, c.size, c.orientation));
        } else {
            ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(photo, c.size.width(), c.size.height(), c.progressive444));
            if (c.orientation) ASSERT_NO_FATAL_FAILURE(tagOrientation(photo, c.orientation));
        }
        // The small image the album keeps beside it, as the import makes it.
        const QImage upright = uprightPhoto(photo);
        ASSERT_FALSE(upright.isNull());
        ASSERT_TRUE(upright.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(SmallImagePathOf(photo), "JPEG"));

        const QString pdf = TestEnv::root() + QStringLiteral("/large-%1.pdf").arg(c.dpi);
        QProcess p;
        p.start(QStringLiteral(PRINTALBUM_EXE), {QStringLiteral("--dpi"), QString::number(c.dpi), QStringLiteral("--to"), QStringLiteral("1"), folder, pdf});
        ASSERT_TRUE(p.waitForFinished(300000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("printed 1 pages")));

        const PdfImage printed = largestImage(pdf);
        const QSize shown = c.orientation == 6 ? c.size.transposed() : c.size;
        // The slot on paper, the photo fitted into it: what the frame needs at this resolution.
        const QSize slot(int((r - l) * c.dpi / 25.4), int((b - t) * c.dpi / 25.4));
        const QSize needed = shown.scaled(slot, Qt::KeepAspectRatio).boundedTo(shown);
        EXPECT_GE(printed.size.width(), needed.width() - 2) << printed.size.width() << " x " << printed.size.height();
        EXPECT_GE(printed.size.height(), needed.height() - 2);
        EXPECT_LT(pictureDifference(printed.picture, upright), 6.0) << "the photo itself, upright";
        EXPECT_GT(pictureDifference(printed.picture, upright.transformed(QTransform().rotate(90))), 12.0) << "a sideways picture differs";
    }
}

// With no room for the photo's decode at that moment (the tool started in a memory group of
// 640 MiB beside a neighbour holding 300 MiB, a 64 MP progressive photo in full colour whose
// decode holds 385 MB; beside one holding 400 MiB, a 64 MP interlaced PNG that is read whole,
// 256 MB), the frame names why in
// Japanese, the tool names the photo and its page, and the page is not counted as printed; the
// small image is never put in the frame. Once the neighbour has given its memory back, the photo
// itself.
TEST_F(PrintAlbum, WithoutRoomThePhotoIsNamedAndItsPageNotCountedAsPrinted)
{
    MemoryGroup group(QStringLiteral("print-no-room"), 640LL * 1024 * 1024);
    if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
    for (const bool png : {false, true}) {
        SCOPED_TRACE(png ? "interlaced PNG" : "progressive JPEG");
        const QString photo = pictureOf(2);
        if (png)
            ASSERT_TRUE(writeInterlacedPng(photo, QSize(9248, 6936)));
        else
            ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(photo, 9248, 6936, true));
        // A small image of a colour the photo does not have: found at once if it stands in.
        QImage marker(400, 300, QImage::Format_RGB32);
        marker.fill(qRgb(250, 0, 250));
        ASSERT_TRUE(marker.save(SmallImagePathOf(photo), "JPEG"));
        const QString pdf = TestEnv::root() + QStringLiteral("/no-room.pdf");
        const QStringList args{QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--to"), QStringLiteral("1"), folder, pdf};

        QProcess neighbour;
        group.Start(neighbour, QStringLiteral("python3"),
                    {QStringLiteral("-c"), QStringLiteral("import time; b = b'x' * (%1 << 20); print('ready', flush=True); time.sleep(300)").arg(png ? 400 : 300)});
        ASSERT_TRUE(neighbour.waitForReadyRead(60000)) << neighbour.readAllStandardError().toStdString();
        QProcess p;
        group.Start(p, QStringLiteral(PRINTALBUM_EXE), args);
        ASSERT_TRUE(p.waitForFinished(300000));
        neighbour.kill();
        neighbour.waitForFinished();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("printed 0 pages")));
        EXPECT_TRUE(err.contains(QStringLiteral("1ページ: ") + QFileInfo(photo).fileName())) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("メモリの上限"))) << err.toStdString();
        const QString text = runPoppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified().remove(u' ');
        EXPECT_TRUE(text.contains(QStringLiteral("写真を読み込めません"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("メモリの上限"))) << text.toStdString();
        const QImage page = renderPage(pdf, 1);
        EXPECT_FALSE(shot::HasColour(page, slotOnPaper(2), qRgb(250, 0, 250), 40, 0.05)) << "the small image stood in";
        EXPECT_GT(printedPhotoShare(page, slotOnPaper(1)), 0.6);

        // The room back: the photo itself, every page printed.
        QProcess again;
        group.Start(again, QStringLiteral(PRINTALBUM_EXE), args);
        ASSERT_TRUE(again.waitForFinished(300000));
        EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(again.readAllStandardOutput()).contains(QStringLiteral("printed 1 pages")));
        EXPECT_LT(pictureDifference(largestImage(pdf).picture, uprightPhoto(photo)), 6.0);
    }
}

// An SVG drawing declaring 80 x 60 in a frame is drawn for the paper: the frame's picture in the
// PDF has the slot's pixels at the print's resolution, not the drawing's declared size.
TEST_F(PrintAlbum, ADrawingPrintsAtTheResolutionOfThePaper)
{
    const QString photo = pictureOf(2);
    QFile::remove(SmallImagePathOf(photo));
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"60\" viewBox=\"0 0 80 60\">"
            "<rect width=\"80\" height=\"60\" fill=\"#0000ff\"/><line x1=\"0\" y1=\"0\" x2=\"80\" y2=\"60\" stroke=\"#ffff00\" stroke-width=\"0.5\"/></svg>");
    f.close();
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(cache->GetPictureSlotRect(layout, 1, l, t, r, b, false));
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        QString log;
        QTextStream out(&log);
        PrintRunOptions o;
        o.albumFolder = folder;
        o.pdfPath = TestEnv::root() + QStringLiteral("/drawing-%1.pdf").arg(dpi);
        o.dpi = dpi;
        o.toPage = 1;
        const PrintRunResult run = RunPrintAlbum(o, out);
        ASSERT_TRUE(run.ok) << run.error.toStdString();
        EXPECT_TRUE(run.unprinted.isEmpty()) << run.error.toStdString();
        // The drawing's picture: the blue one.
        const QString prefix = o.pdfPath.chopped(4) + QStringLiteral("-img");
        runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-png"), o.pdfPath, prefix});
        QSize drawn;
        const QDir dir = QFileInfo(o.pdfPath).dir();
        for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files)) {
            const QImage image(dir.filePath(name));
            if (!image.isNull() && shot::distance(image.pixel(image.width() / 2, image.height() / 4), qRgb(0, 0, 255)) < 40) drawn = image.size();
        }
        const QSize slot(int((r - l) * dpi / 25.4), int((b - t) * dpi / 25.4));
        const QSize needed = QSize(80, 60).scaled(slot, Qt::KeepAspectRatio);
        EXPECT_GE(drawn.width(), needed.width() - 2) << drawn.width() << " x " << drawn.height();
        EXPECT_GE(drawn.height(), needed.height() - 2);
    }
}

// An embedded object that is a picture no decode may read prints no placeholder sheet in its
// place: its frame names why, and the job names it with its page.
TEST_F(PrintAlbum, AnEmbeddedObjectWhosePictureCannotBeReadIsNamed)
{
    const QString object = store->GetItemFileWithExt(store->GetItem(1), 1, QStringLiteral(".OLE"));
    ASSERT_FALSE(object.isEmpty());
    QFile f(object);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(f.write(progressiveJpegDeclaring(20000)), 0);
    f.close();
    QString log;
    QTextStream out(&log);
    PrintRunOptions o;
    o.albumFolder = folder;
    o.pdfPath = TestEnv::root() + QStringLiteral("/object.pdf");
    o.dpi = kDpi;
    o.toPage = 1;
    const PrintRunResult r = RunPrintAlbum(o, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.unprinted.size(), 1) << r.error.toStdString();
    if (!r.unprinted.isEmpty()) EXPECT_EQ(r.unprinted[0].page, 1);
    EXPECT_EQ(r.pages, 0);
    EXPECT_TRUE(r.error.contains(QStringLiteral("1ページ: ") + QFileInfo(object).fileName())) << r.error.toStdString();
    const QString text = runPoppler(QStringLiteral("pdftotext"), {o.pdfPath, QStringLiteral("-")}).simplified().remove(u' ');
    EXPECT_TRUE(text.contains(QStringLiteral("埋め込みオブジェクトの画像を読み込めません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(JpegTooLargeText(QSize(20000, 20000))).remove(u' '))) << text.toStdString();
    EXPECT_GT(printedPhotoShare(renderPage(o.pdfPath, 1), slotOnPaper(1)), 0.6);
}
