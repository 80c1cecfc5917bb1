// Drawings brought in as photos through 画像取込 (an .svg file and SVG text named .JPG), each
// naming a picture outside the album and a pipe, directly and through inline drawings, beside a
// link to a file that is no picture. They are placed on a page, saved, opened in the
// detail screen, printed by tools/printalbum and delivered by tools/deliver: every step ends by
// itself, the pipe is never opened, and no pixel of the outside picture is anywhere.
#include "roadfixture.h"

#include "albumpageindex.h"
#include "camerapicture.h"
#include "albumpagestore.h"
#include "aphotoviewex.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "pagehitregion.h"
#include "pipesentry.h"
#include "outsidedrawing.h"
#include "recordset.h"
#include "workphotostore.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <exiv2/exiv2.hpp>

using namespace road;

namespace {
class DrawingPhotoRoad : public StartedSampleWork {
protected:
    // 豆図 clicked in the detail screen, and file chosen from folder in its file dialog as the user
    // chooses it (a file the dialog's filter shows).
    void chooseTemplate(CPhotoDetailDlg& screen, const QString& folder, const QString& file)
    {
        QPushButton* template_ = nullptr;
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("豆図")) template_ = b;
        ASSERT_TRUE(template_ && template_->isEnabled());
        bool asked = false;
        const DialogCloser::Handler outer = dialogs.handler;
        dialogs.handler = [&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return false;
            asked = true;
            const QStringList patterns = fd->selectedNameFilter().section(u'(', 1).section(u')', 0, 0).split(u' ', Qt::SkipEmptyParts);
            EXPECT_TRUE(QDir::match(patterns, file)) << fd->selectedNameFilter().toStdString();
            fd->setDirectory(folder);
            fd->selectFile(file);
            QMetaObject::invokeMethod(fd, "accept");
            return true;
        };
        messages.clear();
        watchdog.arm(QStringLiteral("豆図"), 60);
        QTest::mouseClick(template_, Qt::LeftButton);
        settle();
        watchdog.disarm();
        dialogs.handler = outer;
        ASSERT_TRUE(asked) << dialogs.shown.join(u'|').toStdString();
    }
};
}  // namespace

TEST_F(DrawingPhotoRoad, DrawingPhotosNamingOutsideFilesAreShownPrintedAndDeliveredWithNothingOfThem)
{
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage green(80, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(elsewhere + QStringLiteral("/secret.png")));
    PipeSentry pipe(elsewhere + QStringLiteral("/pipe.png"));
    ASSERT_TRUE(pipe.made());
    const QByteArray secret = QFile::encodeName(elsewhere + QStringLiteral("/secret.png"));
    const QByteArray pipeName = QFile::encodeName(elsewhere + QStringLiteral("/pipe.png"));
    const auto svg = [](const QByteArray& body) { return outsidedrawing::Drawing(body); };
    const auto image = [](const QByteArray& href) { return outsidedrawing::ImageOf(href); };
    const auto inlined = outsidedrawing::Inlined;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    // Style text naming outside files too, which the renderer ignores but a stored copy would keep;
    // the second after leading blanks, as a drawing named .JPG may come.
    const QByteArray sheet = QFile::encodeName(elsewhere + QStringLiteral("/sheet.css"));
    const QByteArray style = "<style>@import url('" + sheet + "'); circle{fill:url(" + secret + ")}</style>";
    const QByteArray files[] = {svg(style + image(secret) + image(inlined(svg(image(pipeName))))),
                                "  \n\t " + svg(image(pipeName) + style + image(inlined(svg(image(inlined(svg(image(secret))))))))};
    for (const auto& [name, text] : {std::pair{QStringLiteral("/plan.svg"), files[0]}, std::pair{QStringLiteral("/drawing.JPG"), files[1]}}) {
        QFile f(camera + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    }
    // A link to what is no picture, picked with them by hand: judged as the file it leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), camera + QStringLiteral("/passwd.JPG")));

    // 画像取込 of the three.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const int lastBefore = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    dialogs.handler = choosingFiles(camera, {QStringLiteral("plan.svg"), QStringLiteral("drawing.JPG"), QStringLiteral("passwd.JPG")});
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = nullptr;
    QList<qint32> added;
    for (auto rs = photos->openRecordset(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID > %1 ORDER BY PhotoID").arg(lastBefore),
                                         db::RecordsetType::Snapshot);
         !rs->isEOF(); rs->moveNext())
        added << rs->value(0).toInt();
    ASSERT_EQ(added.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("passwd.JPG: リンク先のファイルは取り込めません（画像ではありません）。")))
        << messages.join(u'|').toStdString();
    // The album holds each drawing's own text only, and the summary names both.
    for (const qint32 id : added) {
        const QString name = photos->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(id)).toString();
        QFile stored(QDir(doc()->GetAlbumFolder()).filePath(name));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = stored.readAll();
        EXPECT_TRUE(text.contains("<svg")) << name.toStdString();
        EXPECT_FALSE(text.contains("elsewhere")) << text.toStdString();
    }
    const QString summary = [&] {
        for (const QString& m : messages)
            if (m.contains(QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて取り込みました。"))) return m;
        return QString();
    }();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nplan.svg")) && summary.contains(QStringLiteral("\ndrawing.JPG"))) << messages.join(u'|').toStdString();

    // Each onto a frame of the first page.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = [&] {
                                     for (int r = 0; r < list->GetRowCount(); ++r)
                                         if (list->GetRowPhotoId(r) == added[k]) return r;
                                     return -1;
                                 }()) >= 0,
                                 20000);
        ASSERT_NO_FATAL_FAILURE(dragPhotoOnto(row, doc()->GetPageIndex()->GetPageItem(1, k)));
    }
    // The page as the screen shows it.
    settle();
    EXPECT_EQ(outsidedrawing::OutsidePixels(albumView()->viewport()->grab().toImage()), 0);

    // 保存 saves.
    messages.clear();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    dialogs.handler = nullptr;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // The detail screen of the first frame's photo, opened by Ctrl+I on its picture.
    const CFrameRegion* f = frameRegion(doc()->GetPageIndex()->GetPageItem(1, 0));
    ASSERT_TRUE(f);
    QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, f->pictures.first().rect().center() - albumView()->scrollPosition());
    settle();
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    albumView()->setFocus();
    QImage detail;
    dialogs.handler = [&](QDialog* d) {
        if (QString::fromLatin1(d->metaObject()->className()) != QLatin1String("CPhotoDetailDlg")) return false;
        detail = d->grab().toImage();
        return false;  // closed as the user closes it
    };
    watchdog.arm(QStringLiteral("detail screen"), 30);
    QTest::keyClick(albumView()->viewport(), Qt::Key_I, Qt::ControlModifier);
    settle();
    watchdog.disarm();
    dialogs.handler = nullptr;
    ASSERT_FALSE(detail.isNull()) << dialogs.shown.join(u'|').toStdString();
    EXPECT_EQ(outsidedrawing::OutsidePixels(detail), 0);

    // tools/printalbum and tools/deliver on the saved album.
    const QString album = doc()->GetAlbumFolder();
    const QString pdf = TestEnv::root() + QStringLiteral("/album.pdf");
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral(PRINTALBUM_EXE), {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--dpi"), QStringLiteral("60"), album, pdf}, &output))
        << output.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0) << output.toStdString();
    if (const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm")); !pdftoppm.isEmpty()) {
        QString rendered;
        ASSERT_TRUE(RunTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                       TestEnv::root() + QStringLiteral("/album")},
                            &rendered));
        const QImage page(TestEnv::root() + QStringLiteral("/album.png"));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(outsidedrawing::OutsidePixels(page), 0);
    }
    const QString out = TestEnv::makeFolder(QStringLiteral("delivered"));
    ASSERT_TRUE(RunTool(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), album, out}, &output))
        << output.toStdString();
    int pictures = 0;
    for (QDirIterator it(out, {QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QImage delivered(file);
        if (delivered.isNull()) continue;
        ++pictures;
        EXPECT_EQ(outsidedrawing::OutsidePixels(delivered), 0) << file.toStdString();
    }
    EXPECT_GT(pictures, 0) << output.toStdString();
    EXPECT_FALSE(pipe.opened());

    // What was saved is what the next session opens: the frames hold the two photos.
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存しない(&N)")); };
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs.handler = nullptr;
    for (int k = 0; k < 2; ++k) {
        qint32 linked = 0;
        doc()->GetPageStore()->GetXmlId(doc()->GetPageIndex()->GetPageItem(1, k), linked);
        EXPECT_EQ(linked, added[k]);
    }
}

// 豆図 in the detail screen, the file chosen in its file dialog as the user chooses it: a pipe, a
// link to a device and a text file named .png are refused with their reason and leave no drawing;
// a drawing naming outside files becomes a drawing holding its own text only, and the screen says
// what was taken out. Nothing waits on the pipe, and no byte the drawing names from outside
// reaches the album.
TEST_F(DrawingPhotoRoad, TemplateDrawingsChosenFromOutsideAreJudgedAsOpenedAndCopiedFromThatOpening)
{
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage green(80, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(elsewhere + QStringLiteral("/secret.png")));
    const QByteArray secret = QFile::encodeName(elsewhere + QStringLiteral("/secret.png"));
    const QString chosen = TestEnv::makeFolder(QStringLiteral("templates"));
    PipeSentry pipe(chosen + QStringLiteral("/pipe.png"));
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), chosen + QStringLiteral("/zero.png")));
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(chosen + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    ASSERT_TRUE(write(QStringLiteral("/notes.png"), "not a picture at all\n"));
    ASSERT_TRUE(write(QStringLiteral("/plan.svg"), outsidedrawing::Drawing(outsidedrawing::ImageOf(secret))));

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const QString photo = QString::number(list->GetRowPhotoId(0));
    const QString album = doc()->GetAlbumFolder();
    const auto albumFiles = [&] {
        QStringList files;
        for (QDirIterator it(album, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
        return files;
    };
    const QStringList before = albumFiles();

    struct Case {
        const char* name;
        QString file;
        QString said;  // what the message says
        bool becomesDrawing;
    };
    const Case cases[] = {
        {"pipe", QStringLiteral("pipe.png"), QStringLiteral("通常のファイルではありません"), false},
        {"device", QStringLiteral("zero.png"), QStringLiteral("通常のファイルではありません"), false},
        {"no picture", QStringLiteral("notes.png"), QStringLiteral("画像ではありません"), false},
        {"drawing naming an outside file", QStringLiteral("plan.svg"),
         QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて取り込みました。\nplan.svg"), true},
    };
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int drawingsBefore = screen.GetWorkPhotoStore()->CountReferenceFigures(photo);
            ASSERT_NO_FATAL_FAILURE(chooseTemplate(screen, chosen, c.file));
            EXPECT_TRUE(messages.join(u'\n').contains(c.said)) << messages.join(u'|').toStdString();
            if (!c.becomesDrawing) EXPECT_TRUE(messages.join(u'\n').contains(c.file)) << messages.join(u'|').toStdString();
            EXPECT_EQ(screen.GetWorkPhotoStore()->CountReferenceFigures(photo), drawingsBefore + (c.becomesDrawing ? 1 : 0));
        }
    }));
    EXPECT_FALSE(pipe.opened());
    // The album's new files: the drawing and its small image, with nothing of the outside.
    int drawings = 0;
    for (const QString& file : albumFiles()) {
        if (before.contains(file)) continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.read(1 << 20);
        EXPECT_FALSE(bytes.isEmpty()) << file.toStdString();
        EXPECT_FALSE(bytes.contains("elsewhere")) << file.toStdString();
        drawings += bytes.contains("<svg");
        const QImage picture = QImage::fromData(bytes);
        if (!picture.isNull()) EXPECT_EQ(outsidedrawing::OutsidePixels(picture), 0) << file.toStdString();
    }
    EXPECT_EQ(drawings, 1);
}

// 豆図 of a link the user made to a picture of their own (as a file manager makes one on the
// desktop), chosen in the file dialog: the drawing is the picture the link leads to, its bytes in a
// file of the album's own.
TEST_F(DrawingPhotoRoad, AUsersOwnLinkChosenAsATemplateIsThePictureItLeadsTo)
{
    const QString pictures = TestEnv::makeFolder(QStringLiteral("Pictures"));
    QImage blue(80, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(pictures + QStringLiteral("/mine.png")));
    QFile mineFile(pictures + QStringLiteral("/mine.png"));
    ASSERT_TRUE(mineFile.open(QIODevice::ReadOnly));
    const QByteArray mine = mineFile.readAll();
    const QString desktop = TestEnv::makeFolder(QStringLiteral("Desktop"));
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("/mine.png"), desktop + QStringLiteral("/mine.png")));

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const QString photo = QString::number(list->GetRowPhotoId(0));
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        const int before = screen.GetWorkPhotoStore()->CountReferenceFigures(photo);
        ASSERT_NO_FATAL_FAILURE(chooseTemplate(screen, desktop, QStringLiteral("mine.png")));
        EXPECT_FALSE(messages.join(u'\n').contains(QStringLiteral("リンク"))) << messages.join(u'|').toStdString();
        EXPECT_EQ(screen.GetWorkPhotoStore()->CountReferenceFigures(photo), before + 1) << messages.join(u'|').toStdString();
    }));
    int taken = 0;
    for (QDirIterator it(doc()->GetAlbumFolder(), QDir::Files | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        QFile f(file);
        taken += !QFileInfo(file).isSymLink() && f.open(QIODevice::ReadOnly) && f.readAll() == mine;
    }
    EXPECT_EQ(taken, 1);
}

// A drawing's title taken from its file name loses what no delivered set may hold, and the user
// is told where the drawing comes in, not at the delivery's end.
TEST_F(DrawingPhotoRoad, ADrawingNamedWithAControlCharacterHasItTakenOutOfItsTitleAndSaid)
{
    const QString chosen = TestEnv::makeFolder(QStringLiteral("named"));
    QImage own(80, 60, QImage::Format_RGB32);
    own.fill(Qt::white);
    ASSERT_TRUE(own.save(chosen + QStringLiteral("/site\u0001plan.png"), "PNG"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const QString photo = QString::number(list->GetRowPhotoId(0));
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QPushButton* template_ = nullptr;
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("豆図")) template_ = b;
        ASSERT_TRUE(template_ && template_->isEnabled());
        const int drawingsBefore = screen.GetWorkPhotoStore()->CountReferenceFigures(photo);
        ASSERT_EQ(drawingsBefore, 0);
        const DialogCloser::Handler outer = dialogs.handler;
        dialogs.handler = choosingFiles(chosen, {QStringLiteral("site\u0001plan.png")});
        messages.clear();
        watchdog.arm(QStringLiteral("豆図"), 60);
        QTest::mouseClick(template_, Qt::LeftButton);
        settle();
        watchdog.disarm();
        dialogs.handler = outer;
        EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("その文字を取り除いて参考図タイトルとしました。\nsiteplan: (U+0001)")))
            << messages.join(u'|').toStdString();
        ASSERT_EQ(screen.GetWorkPhotoStore()->CountReferenceFigures(photo), 1);
        PictureInfo info;
        info.PhotoID = photo;
        info.Slot = 2;
        ASSERT_EQ(screen.GetWorkPhotoStore()->ReadPictureInfo(&info), 0);
        EXPECT_EQ(info.Title, QStringLiteral("siteplan"));
        EXPECT_EQ(info.MasterName, QStringLiteral("site\u0001plan.png"));
    }));
}

// A link the user made to one of their photos (on the desktop, to a photo in their pictures
// folder), picked in 画像取込's dialog: the photo it leads to comes in, byte for byte.
TEST_F(DrawingPhotoRoad, AUsersOwnLinkToAPhotoPickedByHandIsImportedAsThatPhoto)
{
    const QString desktop = TestEnv::makeFolder(QStringLiteral("Desktop"));
    const QString photo = writeCameraPictures(TestEnv::makeFolder(QStringLiteral("Pictures")), 1, QSize(320, 240), [](const QString& path, int) {
                              auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
                              image->readMetadata();
                              image->exifData()["Exif.Photo.DateTimeOriginal"] = "2026:03:04 05:06:07";
                              image->writeMetadata();
                          }).first();
    QFile original(photo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    ASSERT_TRUE(QFile::link(photo, desktop + QStringLiteral("/現場の写真.JPG")));

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const int lastBefore = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    dialogs.handler = choosingFiles(desktop, {QStringLiteral("現場の写真.JPG")});
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = nullptr;
    EXPECT_FALSE(messages.join(u'\n').contains(QStringLiteral("リンク"))) << messages.join(u'|').toStdString();
    auto rs = photos->openRecordset(
        QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID > %1").arg(lastBefore), db::RecordsetType::Snapshot);
    ASSERT_FALSE(rs->isEOF()) << messages.join(u'|').toStdString();
    QFile stored(QDir(doc()->GetAlbumFolder()).filePath(rs->value(0).toString()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << rs->value(0).toString().toStdString();
    EXPECT_EQ(stored.readAll(), bytes);
    rs->moveNext();
    EXPECT_TRUE(rs->isEOF());
}
