// The preview pane on a real detail screen (its undo log and undo folder) with real JPEG files:
// labels and buttons by file kind, the zoom steps and their undo, quarter turns and brightness
// written into the file with EXIF kept, undo of file changes, unwritable files, the submit flag.
#include "brightnessdlg.h"
#include "jpegdecode.h"
#include "lead.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photoeditdlg.h"
#include "photopreviewlabels.h"
#include "exiflosswarningdlg.h"
#include "photopreviewpane.h"
#include "picturetestutil.h"
#include "shotcheck.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "largejpeg.h"
#include "memorygroup.h"

#include <QProcess>

using namespace picturetest;

namespace {

// A later modification time, as a program's save gives it (the change test compares times).
void touch(const QString& path, int seconds)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

struct Answers {
    explicit Answers(int answer) { MessageBoxScript::set([answer](const ShownMessage&) { return answer; }); }
    ~Answers() { MessageBoxScript::clear(); }
};

class TestPane : public CPhotoPreviewPane {
public:
    using CPhotoPreviewPane::CPhotoPreviewPane;
    int brightness = 0;
    bool acceptBrightness = true;
    bool paintBrightness = false;
    std::function<int(CPhotoEditDlg&)> edit;
    QStringList started;
    // The desktop as the test plays it: the program "started" runs on and writes when the test says.
    bool desktopStarts = false;

protected:
    int RunBrightnessDialog(CBrightnessDlg& dlg) override
    {
        dlg.SetValues(brightness, 0, 100);
        if (paintBrightness) {
            // Shown and drawn with its preview, as the user sees it.
            dlg.show();
            dlg.grab();
            dlg.hide();
        }
        return acceptBrightness ? QDialog::Accepted : QDialog::Rejected;
    }
    int RunEditDialog(CPhotoEditDlg& dlg) override { return edit ? edit(dlg) : QDialog::Rejected; }
    bool RunExternalEditor(const QString& file) override
    {
        started.push_back(file);
        return desktopStarts || CPhotoPreviewPane::RunExternalEditor(file);
    }
};

struct PaneFixture : ::testing::Test {
    void SetUp() override
    {
        album = TestEnv::makeFolder(QStringLiteral("album"));
        screen = std::make_unique<CPhotoDetailDlg>(nullptr, album);
        screen->UndoPaths().SetAlbumFolder(album);
        screen->UndoPaths().PrepareUndoFolder();
        pane = new TestPane(screen.get());
        pane->resize(640, 520);
        // The screen has no album here: the edits' warning is answered はい.
        CExifLossWarningDlg::Script() = [](bool*) { return IDOK; };
    }
    QString photo(const QString& name, QSize size, const std::map<std::string, std::string>& tags = {})
    {
        return makeJpeg(album + name, size, tags);
    }
    void show(quint32 id, const QString& path, int submit = 0, int slot = 1)
    {
        pane->SetPhotoId(id);
        pane->SetImageKind(slot);
        pane->SetPhotoPath(path);
        pane->SetSubmitFlag(submit);
        pane->ShowPhoto();
    }
    QList<PhotoUndoEntry> entries() const
    {
        return QList<PhotoUndoEntry>(screen->UndoLog().Entries().begin(), screen->UndoLog().Entries().end());
    }
    bool enabled(int id) const { return pane->button(id)->isEnabled(); }

    QString album;
    std::unique_ptr<CPhotoDetailDlg> screen;
    TestPane* pane = nullptr;  // owned by nobody but the test: deleted in TearDown
    void TearDown() override
    {
        CExifLossWarningDlg::Script() = nullptr;
        delete pane;
    }
};

TEST_F(PaneFixture, LabelsAndButtonsByFileKind)
{
    saveJpeg(quadrants({64, 48}), TestEnv::programFolder() + "/NOIMAGE.JPG");
    show(1, QString());
    EXPECT_EQ(pane->typeLabel()->text(), QStringLiteral("画像なし"));
    EXPECT_TRUE(pane->pixelLabel()->text().isEmpty());
    EXPECT_NE(pane->imageView()->GetProp01(), 0) << "the program folder's NOIMAGE.JPG";
    for (int id : {1153, 1154, 1156, 1158, 1160, 1162}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(pane->submitBox()->isEnabled());

    show(2, photo("p.jpg", {1600, 1200}), 1);
    EXPECT_EQ(pane->typeLabel()->text(), QStringLiteral("種類  JPEG形式"));
    EXPECT_EQ(pane->pixelLabel()->text(), QStringLiteral("192 万画素"));
    for (int id : {1153, 1154, 1158, 1160, 1162}) EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(1156));
    EXPECT_TRUE(pane->submitBox()->isEnabled());
    EXPECT_EQ(pane->GetSubmitFlag(), 1);

    // Other kinds show their small image.
    saveJpeg(quadrants({40, 30}), album + "small/S_chart.jpg");
    writeFile(album + "chart.gif", "GIF89a");
    writeFile(album + "sheet.xlsx", "PK");
    saveJpeg(quadrants({40, 30}), album + "small/S_sheet.jpg");
    show(3, album + "chart.gif");
    EXPECT_EQ(pane->imageView()->GetBitmapWidth(), 40.0f);
    for (int id : {1153, 1154, 1156, 1158, 1160, 1162}) EXPECT_FALSE(enabled(id)) << id;
    show(4, album + "sheet.xlsx");
    EXPECT_EQ(pane->typeLabel()->text(), QStringLiteral("種類  XLSX形式"));
    EXPECT_TRUE(enabled(1162));
    for (int id : {1153, 1154, 1156, 1158, 1160}) EXPECT_FALSE(enabled(id)) << id;

    // A drawing slot: no submit check box.
    show(4, photo("d.jpg", {320, 240}), 0, 2);
    EXPECT_FALSE(pane->submitBox()->isEnabled());

    // An unreadable photo: the placeholder, no picture command, the submit flag still editable.
    writeFile(album + "broken.jpg", "not a jpeg");
    show(5, album + "broken.jpg");
    EXPECT_FALSE(enabled(1158));
    EXPECT_FALSE(enabled(1162));
    EXPECT_TRUE(pane->submitBox()->isEnabled());
}

TEST_F(PaneFixture, ZoomStepsAndTheirUndo)
{
    show(7, photo("z.jpg", {800, 600}));
    const float fitted = pane->imageView()->GetDstWidth();
    for (int i = 0; i < 4; ++i) pane->ZoomIn();
    EXPECT_EQ(pane->zoomStep(), 4);
    EXPECT_FALSE(enabled(1154));
    EXPECT_TRUE(enabled(1156));
    EXPECT_NEAR(pane->imageView()->GetDstWidth(), fitted * 4, 4) << "400 % of the fitted picture";
    pane->ZoomIn();
    EXPECT_EQ(pane->zoomStep(), 4);
    const auto log = entries();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].kind, 14);
    EXPECT_EQ(log[0].text, QStringLiteral("ZOOM=3"));
    EXPECT_EQ(log[0].number, 7);

    PhotoUndoEntry e;
    screen->UndoLog().PopEntry(e);
    EXPECT_TRUE(pane->UndoZoomEntry(e));
    EXPECT_EQ(pane->zoomStep(), 3);
    EXPECT_NEAR(pane->imageView()->GetDstWidth(), fitted * 2, 3);
    EXPECT_FALSE(pane->UndoZoomEntry({14, 8, 1, QStringLiteral("ZOOM=0")})) << "another photo's entry";
    for (int i = 0; i < 3; ++i) pane->ZoomOut();
    EXPECT_EQ(pane->zoomStep(), 0);
    EXPECT_FALSE(enabled(1156));
    EXPECT_FLOAT_EQ(pane->imageView()->GetDstWidth(), fitted);
}

TEST_F(PaneFixture, RotationIsWrittenWithExifAndUndone)
{
    const QString path = photo("r.jpg", {400, 200}, {{"Exif.Image.Orientation", "1"}, {"Exif.Photo.DateTimeOriginal", "2023:01:02 03:04:05"}});
    show(9, path);
    pane->Rotate(9000);
    EXPECT_EQ(QImage(path).size(), QSize(200, 400));
    auto exif = readExif(path);
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"], "2023:01:02 03:04:05");
    EXPECT_EQ(exif["Exif.Image.Orientation"], "1");
    EXPECT_EQ(pane->imageChangedSet().value(9), 1);
    ASSERT_EQ(entries().size(), 1);
    const PhotoUndoEntry e = entries().front();
    EXPECT_EQ(e.kind, 0);
    EXPECT_TRUE(e.text.startsWith(QStringLiteral("UPD=")));
    EXPECT_TRUE(e.text.contains(QStringLiteral(",ORG=r.jpg,ZOOM=0,INTENSITY=0,CONTRAST=0,GAMMA=100")));
    EXPECT_TRUE(QFile::exists(album + "small/S_r.jpg")) << "small image made again";

    PhotoUndoEntry popped;
    screen->UndoLog().PopEntry(popped);
    EXPECT_TRUE(pane->UndoFileEntry(popped));
    EXPECT_EQ(QImage(path).size(), QSize(400, 200)) << "the copy is back";
    EXPECT_EQ(pane->imageView()->GetBitmapWidth(), 400.0f);
}

TEST_F(PaneFixture, AnUnwritablePhotoIsNotChanged)
{
    const QString path = photo("ro.jpg", {300, 200});
    const QByteArray before = readFile(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    show(10, path);
    {
        Answers ok(IDOK);
        pane->Rotate(-9000);
        ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
        EXPECT_EQ(MessageBoxScript::shown().back().icon(), unsigned(MB_ICONERROR));
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(entries().isEmpty()) << "no undo entry for a change that did not happen";
    EXPECT_EQ(pane->imageView()->GetBitmapWidth(), 300.0f) << "the pane shows the file as it is";
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PaneFixture, BrightnessIsBurntInWhenLeavingThePhoto)
{
    QImage grey(120, 90, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    const QString first = album + "g.jpg";
    saveJpeg(grey, first);
    tagExif(first, {{"Exif.Image.Make", "SiteCam"}});
    show(11, first);
    pane->acceptBrightness = false;
    pane->AdjustBrightness();
    EXPECT_TRUE(entries().isEmpty()) << "a cancelled dialog leaves no entry";
    pane->acceptBrightness = true;
    pane->brightness = 20;
    pane->AdjustBrightness();
    int b = 0;
    pane->GetAdjustments(&b, nullptr, nullptr);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(pane->imageView()->GetPropAE(), 200);
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(entries().front().text.endsWith(QStringLiteral("INTENSITY=0,CONTRAST=0,GAMMA=100")));
    EXPECT_NEAR(qRed(QImage(first).pixel(60, 45)), 100, 3) << "not yet in the file";

    show(12, photo("next.jpg", {200, 100}));
    EXPECT_NEAR(qRed(QImage(first).pixel(60, 45)), 151, 3) << "burnt in on leaving";
    EXPECT_EQ(readExif(first)["Exif.Image.Make"], "SiteCam");
    pane->GetAdjustments(&b, nullptr, nullptr);
    EXPECT_EQ(b, 0);
}

TEST_F(PaneFixture, EditWindowResultAndOtherFiles)
{
    const QString path = photo("e.jpg", {400, 300});
    show(13, path);
    pane->edit = [](CPhotoEditDlg& dlg) {
        if (!dlg.InitDialog()) return int(QDialog::Rejected);
        dlg.RotateRight();
        Answers yes(IDYES);
        dlg.CloseWindow();
        return dlg.result();
    };
    pane->EditPhoto();
    EXPECT_EQ(QImage(path).size(), QSize(300, 400));
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().front().kind, 0);
    pane->edit = [](CPhotoEditDlg&) { return int(QDialog::Rejected); };
    pane->EditPhoto();
    EXPECT_EQ(entries().size(), 1) << "a window closed without saving leaves no entry";
    EXPECT_EQ(QDir(album + "_$UNDO$_").entryList(QDir::Files).size(), 1) << "its copy is deleted";

    // A file of a kind the system does not know is never handed to the desktop.
    writeFile(album + "tool.exe", "MZ");
    show(14, album + "tool.exe");
    EXPECT_TRUE(enabled(1162));
    {
        Answers ok(IDOK);
        pane->EditPhoto();
        ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("このファイル形式を編集するアプリケーションが存在しません"));
    }
    EXPECT_EQ(entries().size(), 1);
}

// A file handed to the desktop's program: each save the program makes while the screen is open
// becomes an undo step with a new small image; nothing is recorded before the program writes.
TEST_F(PaneFixture, OutsideProgramSavesAreTakenWhenTheyHappen)
{
    const QString sheet = album + "sheet.xlsx";
    ASSERT_TRUE(writeFile(sheet, "PK first"));
    show(40, sheet);
    pane->desktopStarts = true;
    pane->EditPhoto();
    ASSERT_EQ(pane->started, QStringList{sheet});
    EXPECT_TRUE(pane->isWatchingShellEdit());
    EXPECT_TRUE(entries().isEmpty()) << "the program has not written yet";
    EXPECT_FALSE(QFile::exists(album + "small/S_sheet.jpg"));

    // Waits for the pane to take a save (a time-out only ends a test that would hang).
    auto taken = [this] {
        QEventLoop loop;
        bool got = false;
        QObject::connect(pane, &CPhotoPreviewPane::shellEditTaken, &loop, [&] {
            got = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return got;
    };
    const QByteArray saves[] = {"PK second", "PK third"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writeFile(sheet, saves[i]));
        touch(sheet, 60 * (i + 1));
        ASSERT_TRUE(taken()) << "save " << i + 1;
        ASSERT_EQ(entries().size(), i + 1);
        EXPECT_EQ(entries().front().kind, 0);
        EXPECT_TRUE(entries().front().text.startsWith(QStringLiteral("UPD=")));
    }
    EXPECT_TRUE(QFile::exists(album + "small/S_sheet.jpg"));
    EXPECT_TRUE(pane->imageChangedSet().contains(40));

    // Step by step back to what the file was before the program.
    EXPECT_TRUE(pane->UndoFileEntry(entries().front()));
    EXPECT_EQ(readFile(sheet), QByteArray("PK second"));
    EXPECT_TRUE(pane->UndoFileEntry(entries().back()));
    EXPECT_EQ(readFile(sheet), QByteArray("PK first"));
    pane->TakeShellEdit();
    EXPECT_EQ(entries().size(), 2) << "what undo put back is no save of the program";

    // The screen closing ends the watch.
    pane->SaveAdjustedPhoto();
    EXPECT_FALSE(pane->isWatchingShellEdit());
}

TEST_F(PaneFixture, SubmitFlagsAreEachPhotosOwn)
{
    show(20, photo("s.jpg", {100, 80}), 0);
    pane->submitBox()->setChecked(true);
    pane->OnSubmitClicked();
    EXPECT_EQ(pane->submitChangedSet().value(20), 1);
    EXPECT_TRUE(pane->UndoSubmitEntry({6, 21, 1, QStringLiteral("DELI=0")}));
    EXPECT_EQ(pane->submitChangedSet().value(21, -1), 0) << "the other photo keeps its own flag";
    EXPECT_TRUE(pane->GetSubmitFlag()) << "the shown photo's box is not touched";
    EXPECT_TRUE(pane->UndoSubmitEntry({6, 20, 1, QStringLiteral("DELI=0")}));
    EXPECT_FALSE(pane->GetSubmitFlag());
    EXPECT_FALSE(pane->UndoSubmitEntry({14, 20, 1, QStringLiteral("ZOOM=0")}));
    pane->FlushChanges();
    EXPECT_TRUE(pane->submitChangedSet().isEmpty());
}

TEST_F(PaneFixture, Screenshot)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 1600, 600, QColor(140, 180, 230));
    p.fillRect(0, 600, 1600, 600, QColor(120, 95, 60));
    p.fillRect(500, 250, 40, 700, Qt::red);
    p.fillRect(800, 700, 400, 250, QColor(30, 80, 40));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(60);
    p.setFont(f);
    p.drawText(QRect(800, 700, 400, 250), Qt::AlignCenter, QStringLiteral("No.5 掘削"));
    p.end();
    saveJpeg(image, album + "site.jpg");
    show(30, album + "site.jpg", 1);
    pane->show();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    const QImage fitted = pane->grab().toImage();
    ASSERT_TRUE(fitted.save(QStringLiteral(RZ_SCREENSHOT_DIR "/photopreviewpane.png")));
    pane->ZoomIn();
    pane->ZoomIn();
    const QImage zoomed = pane->grab().toImage();
    ASSERT_TRUE(zoomed.save(QStringLiteral(RZ_SCREENSHOT_DIR "/photopreviewpane_zoom150.png")));

    // The view above the strip of controls, every control inside the pane.
    CLead* view = pane->imageView();
    EXPECT_TRUE(shot::VisibleInside(view, pane));
    EXPECT_LE(shot::rectIn(view, pane).bottom(), pane->typeLabel()->mapTo(pane, QPoint(0, 0)).y());
    // Each shows its text: ink over the pane's background.
    for (QWidget* w : std::initializer_list<QWidget*>{pane->typeLabel(), pane->pixelLabel(), pane->submitBox()}) {
        EXPECT_TRUE(shot::VisibleInside(w, pane));
        EXPECT_TRUE(shot::HasInk(fitted, shot::rectIn(w, pane), pane->palette().color(QPalette::Window))) << shot::nameOf(w).toStdString();
    }
    for (int id : {CPhotoPreviewPane::IDC_BRIGHTNESS, CPhotoPreviewPane::IDC_ZOOM_IN, CPhotoPreviewPane::IDC_ZOOM_OUT,
                   CPhotoPreviewPane::IDC_ROTATE_LEFT, CPhotoPreviewPane::IDC_ROTATE_RIGHT, CPhotoPreviewPane::IDC_EDIT})
        EXPECT_TRUE(shot::VisibleInside(pane->button(id), pane)) << id;
    EXPECT_TRUE(pane->submitBox()->isChecked());

    // The photo fitted into the view and centred, then at 150 % around the same middle: each part
    // of the photo in its colour where that puts it.
    const QRect area = shot::rectIn(view, pane);
    const double fit = std::min(area.width() / 1600.0, area.height() / 1200.0);
    const struct {
        const char* part;
        QPoint inPhoto;
        QColor colour;
    } parts[] = {{"sky", {300, 300}, QColor(140, 180, 230)},  {"ground", {300, 1000}, QColor(120, 95, 60)},
                 {"pole", {520, 500}, QColor(255, 0, 0)},     {"board", {830, 920}, QColor(30, 80, 40)},
                 {"sky right", {1400, 450}, QColor(140, 180, 230)}, {"ground right", {1450, 1100}, QColor(120, 95, 60)}};
    for (const auto& [picture, scale] : {std::pair{fitted, fit}, std::pair{zoomed, fit * 1.5}}) {
        SCOPED_TRACE(scale);
        int seen = 0;
        for (const auto& p : parts) {
            const QPointF at = QPointF(area.center()) + (QPointF(p.inPhoto) - QPointF(800, 600)) * scale;
            const QRect spot(at.toPoint() - QPoint(2, 2), QSize(5, 5));
            if (!area.adjusted(4, 4, -4, -4).contains(spot)) continue;
            ++seen;
            EXPECT_TRUE(shot::HasColour(picture, spot, p.colour, 24)) << p.part;
        }
        EXPECT_GE(seen, 3);
    }
    // The board's caption is drawn inside it.
    const QPointF board = QPointF(area.center()) + (QPointF(1000, 825) - QPointF(800, 600)) * fit;
    EXPECT_TRUE(shot::HasInk(fitted, QRect(board.toPoint() - QPoint(20, 6), QSize(40, 12)), QColor(30, 80, 40)));
}

}  // namespace

TEST_F(PaneFixture, SmallImagesTakeTheAdjustmentTheViewShows)
{
    QImage grey(160, 120, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    const QString path = album + "adj.jpg";
    saveJpeg(grey, path);
    const QString small = album + "small/S_adj.jpg";
    struct Case {
        int brightness, contrast, gamma;  // as the dialog shows them
    };
    const Case cases[] = {{20, 0, 100}, {0, 60, 100}, {0, -50, 100}, {0, 0, 250}, {-30, 40, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << "/" << c.contrast << "/" << c.gamma);
        ASSERT_EQ(screen->MakeSmallImage(QStringLiteral("adj.jpg"), c.brightness * 10, c.contrast * 10, c.gamma), 1);
        const int expected = CLead::AdjustedValue(100, c.brightness * 10, c.contrast * 10, c.gamma);
        EXPECT_NEAR(qRed(QImage(small).pixel(40, 30)), expected, 3);
    }

    // Through the pane: the small image made after the dialog is the shown picture.
    show(21, path);
    pane->brightness = 30;
    pane->AdjustBrightness();
    QImage shown = pane->imageView()->grab().toImage();
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(qRed(QImage(small).pixel(40, 30)), qRed(middle), 3);
    EXPECT_NEAR(qRed(middle), CLead::AdjustedValue(100, 300, 0, 100), 3);
}

namespace {

// A pixel of a picture file, read at an eighth of its size (no reader's limit on the way).
QRgb eighthPixel(const QString& path, QPointF at)
{
    QImageReader r(path);
    const QSize s = r.size() / 8;
    r.setScaledSize(s);
    const QImage i = r.read();
    return i.isNull() ? 0 : i.pixel(int(at.x() * (s.width() - 1)), int(at.y() * (s.height() - 1)));
}

// The photo shown, just turned 右90: its top row (darker red) went to the right side of the whole
// file, now of size turned; 明るさ then is burnt into the whole file on leaving the photo.
void expectTurnedThenBrightenedWhole(PaneFixture& f, const QString& path, QSize turned)
{
    EXPECT_EQ(QImageReader(path).size(), turned);
    EXPECT_LT(qRed(eighthPixel(path, {1.0, 0.5})), qRed(eighthPixel(path, {0.0, 0.5})));
    const int before = qBlue(eighthPixel(path, {0.5, 0.5}));
    f.pane->brightness = 20;
    f.pane->AdjustBrightness();
    f.show(22, f.photo("next.jpg", {200, 100}));
    EXPECT_NEAR(qBlue(eighthPixel(path, {0.5, 0.5})), before + 51, 4);
    EXPECT_EQ(QImageReader(path).size(), turned) << "the whole photo, not a reduced one";
}
}  // namespace

// A 35-megapixel camera's photo (above the readers' limit of about 33.5): shown, its pixel count
// said, every picture command on; a quarter turn and the brightness are written into the whole
// file with its EXIF. One above what is edited at its own size is shown reduced, and a turn of it
// is refused with the reason: the file is never written from the reduced picture.
TEST_F(PaneFixture, ALargeCameraPhotoIsShownAndEditedWhole)
{
    const QString path = album + "large.jpg";
    ASSERT_NO_FATAL_FAILURE(writeLargeJpeg(path, 7000, 5000));
    tagExif(path, {{"Exif.Photo.DateTimeOriginal", "2024:06:01 10:00:00"}});
    show(21, path);
    ASSERT_NE(pane->imageView()->GetProp01(), 0) << "the picture is shown";
    EXPECT_EQ(pane->pixelLabel()->text(), QStringLiteral("3500 万画素"));
    for (int id : {1153, 1154, 1158, 1160, 1162}) EXPECT_TRUE(enabled(id)) << id;
    pane->ZoomIn();
    EXPECT_TRUE(enabled(1156));
    pane->ZoomOut();

    pane->Rotate(9000);
    EXPECT_EQ(readExif(path)["Exif.Photo.DateTimeOriginal"], "2024:06:01 10:00:00");
    expectTurnedThenBrightenedWhole(*this, path, QSize(5000, 7000));

    // Above what is edited at its own size: shown reduced, not changed, and said why.
    const QString huge = album + "huge.jpg";
    ASSERT_NO_FATAL_FAILURE(writeLargeJpeg(huge, 10000, 7000));
    const QByteArray hugeBytes = readFile(huge);
    show(23, huge);
    ASSERT_NE(pane->imageView()->GetProp01(), 0);
    EXPECT_EQ(pane->pixelLabel()->text(), QStringLiteral("7000 万画素"));
    EXPECT_LE(std::max(pane->imageView()->GetBitmapWidth(), pane->imageView()->GetBitmapHeight()), float(CLead::kReducedPictureSide));
    {
        Answers ok(IDOK);
        pane->Rotate(9000);
        ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
        EXPECT_TRUE(MessageBoxScript::shown().back().text.contains(QStringLiteral("大きすぎる"))) << MessageBoxScript::shown().back().text.toStdString();
    }
    EXPECT_TRUE(readFile(huge) == hugeBytes);
    for (const PhotoUndoEntry& e : entries()) EXPECT_FALSE(e.number == 23 && e.kind == 0) << "no undo entry for it";
}

// A 35-megapixel BMP (above the readers' limit, read a band at a time) is held and edited at its own
// size as a large JPEG is: a quarter turn is written into the whole file, never refused as reduced.
TEST_F(PaneFixture, ALargeBmpIsShownAndTurnedWhole)
{
    const QString path = album + "large.bmp";
    const QSize size(7000, 5000);
    {
        QImage quarters(size, QImage::Format_RGB32);
        const int w = size.width() / 2, h = size.height() / 2;
        for (const auto& [rect, colour] : {std::pair{QRect(0, 0, w, h), qRgb(255, 0, 0)}, {QRect(w, 0, w, h), qRgb(0, 255, 0)},
                                           {QRect(0, h, w, h), qRgb(0, 0, 255)}, {QRect(w, h, w, h), qRgb(255, 255, 0)}})
            for (int y = rect.top(); y <= rect.bottom(); ++y) std::fill_n(reinterpret_cast<QRgb*>(quarters.scanLine(y)) + rect.left(), rect.width(), colour);
        ASSERT_TRUE(quarters.save(path, "BMP"));
    }
    show(21, path);
    ASSERT_NE(pane->imageView()->GetProp01(), 0) << "the picture is shown";
    EXPECT_FALSE(pane->imageView()->ReducedFrom().isValid()) << "held whole, not reduced";
    EXPECT_EQ(pane->pixelLabel()->text(), QStringLiteral("3500 万画素"));
    {
        Answers ok(IDOK);
        pane->Rotate(9000);
        for (const auto& shown : MessageBoxScript::shown()) EXPECT_FALSE(shown.text.contains(QStringLiteral("大きすぎる"))) << shown.text.toStdString();
    }
    QImageReader reader(path);
    reader.setAllocationLimit(0);
    const QImage turned = reader.read();
    ASSERT_EQ(turned.size(), size.transposed()) << "the whole photo, turned";
    // A quarter turn clockwise: the lower left quadrant (blue) comes to the upper left.
    EXPECT_EQ(turned.pixel(turned.width() / 4, turned.height() / 4), qRgb(0, 0, 255));
    EXPECT_EQ(turned.pixel(3 * turned.width() / 4, turned.height() / 4), qRgb(255, 0, 0));
}

// A photo file that cannot be read is not an empty screen: the placeholder says why, in words;
// the next photo shown takes the words away.
TEST_F(PaneFixture, APhotoThatCannotBeReadSaysWhy)
{
    const QString refused = album + "giant.jpg";
    QFile f(refused);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_GT(f.write(progressiveJpegDeclaring(20000)), 0);
    f.close();
    show(31, refused);
    EXPECT_TRUE(pane->failureLabel()->isVisibleTo(pane));
    EXPECT_TRUE(pane->failureLabel()->text().contains(JpegTooLargeText(QSize(20000, 20000)))) << pane->failureLabel()->text().toStdString();
    for (int id : {1153, 1154, 1158, 1160, 1162}) EXPECT_FALSE(enabled(id)) << id;
    show(32, photo("next.jpg", {200, 100}));
    EXPECT_FALSE(pane->failureLabel()->isVisibleTo(pane));
}

// A 64-megapixel phone's full-resolution photo (9248 x 6936, above 64 million pixels) is edited as
// a 60-megapixel one is: a quarter turn and the brightness are written into the whole file.
// (A suite of its own: the decode, turn and rewrite of the whole photo take seconds.)
struct LargePhotoEdit : PaneFixture {};

TEST_F(LargePhotoEdit, A64MegapixelPhonePhotoIsTurnedAndBrightenedWhole)
{
    const QString path = album + "phone64.jpg";
    ASSERT_NO_FATAL_FAILURE(writeLargeJpeg(path, 9248, 6936));
    show(21, path);
    ASSERT_NE(pane->imageView()->GetProp01(), 0) << "the picture is shown";
    EXPECT_FALSE(pane->imageView()->ReducedFrom().isValid()) << "held whole, not reduced";
    for (int id : {1153, 1154, 1158, 1160, 1162}) EXPECT_TRUE(enabled(id)) << id;

    {
        // Any message answered, to see that none refuses the turn.
        Answers ok(IDOK);
        pane->Rotate(9000);
        for (const auto& shown : MessageBoxScript::shown()) EXPECT_FALSE(shown.text.contains(QStringLiteral("大きすぎる"))) << shown.text.toStdString();
    }
    expectTurnedThenBrightenedWhole(*this, path, QSize(6936, 9248));
}

// In memory groups, the detail screen on a 64 MP progressive photo in full colour resolution:
// in 1 GiB, 右90, 明るさ +30, 右90 and 明るさ again, then the next photo (the brightness burnt
// in): the program is never killed and the file is turned twice and brightened; in 640 MiB,
// where the photo is shown reduced for the room the limit leaves, 右90 is refused in words
// naming the memory limit, not the photo's size, and the file is left as it was.
TEST_F(LargePhotoEdit, EditsOfA64MegapixelPhotoInAMemoryGroupAreJudgedByTheLimit)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const QByteArray in = qgetenv("RZ_PANE_IN_GROUP");
    if (!in.isEmpty()) {
        // The child, in the group.
        const QString path = album + "phone64.jpg";
        ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(path, 9248, 6936, true));
        const QByteArray before = readFile(path);
        show(21, path);
        ASSERT_NE(pane->imageView()->GetProp01(), 0) << "the picture is shown";
        Answers ok(IDOK);
        if (in == "640") {
            ASSERT_TRUE(pane->imageView()->ReducedForRoom()) << "shown reduced for the limit's room";
            pane->Rotate(9000);
            ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
            const QString said = MessageBoxScript::shown().back().text;
            EXPECT_TRUE(said.contains(QStringLiteral("メモリの上限（640 MB）"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("大きすぎる"))) << said.toStdString();
            EXPECT_TRUE(readFile(path) == before);
        } else {
            EXPECT_FALSE(pane->imageView()->ReducedFrom().isValid()) << "held whole, not reduced";
            // Each step drawn as the screen draws it.
            pane->paintBrightness = true;
            pane->Rotate(9000);
            pane->grab();
            pane->brightness = 30;
            pane->AdjustBrightness();
            pane->grab();
            pane->Rotate(9000);
            pane->grab();
            pane->brightness = 40;
            pane->AdjustBrightness();
            pane->grab();
            show(22, photo("next.jpg", {200, 100}));
            for (const auto& shown : MessageBoxScript::shown()) ADD_FAILURE() << shown.text.toStdString();
            EXPECT_EQ(QImageReader(path).size(), QSize(9248, 6936)) << "turned twice";
            EXPECT_FALSE(readFile(path) == before);
        }
        if (!HasFailure()) std::printf("pane: done\n");
        std::fflush(stdout);
        return;
    }
    for (const qint64 limit : {qint64(1024), qint64(640)}) {
        SCOPED_TRACE(limit);
        MemoryGroup group(QStringLiteral("pane-edits"), limit * kMiB);
        if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_PANE_IN_GROUP"), QString::number(limit));
        env.remove(QStringLiteral("GTEST_FILTER"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        group.Start(child, QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LargePhotoEdit.EditsOfA64MegapixelPhotoInAMemoryGroupAreJudgedByTheLimit")});
        ASSERT_TRUE(child.waitForFinished(900000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed within the limit: " << out.toStdString();
        EXPECT_TRUE(out.contains("pane: done")) << out.toStdString();
    }
}
