// A camera photo cut in the middle of its scan with an end marker written after the cut: its
// markers walk whole, and only the decode tells it. Every road of the main program that decodes
// it names it as a damaged photo and loses nothing: 画像取込, the folder import tool, the small
// image's remake and the detail screen's picture.
#include "importfixture.h"
#include "lead.h"
#include "messagebox.h"
#include "picturefile.h"
#include "picturesource.h"
#include "smallimage.h"

#include <QImageReader>
#include <QTextStream>

using namespace importtest;

namespace {

// The photo cut halfway through the data of its scan, an end marker after the cut.
QByteArray cutInScan(const QByteArray& jpeg)
{
    int pos = 2, data = -1;
    while (pos + 4 <= jpeg.size()) {
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        if (uchar(jpeg[pos + 1]) == 0xDA) {
            data = pos + 2 + length;
            break;
        }
        pos += 2 + length;
    }
    EXPECT_GT(data, 0);
    QByteArray cut = jpeg.left(data + (jpeg.size() - data) / 2);
    while (cut.endsWith('\xFF')) cut.chop(1);
    return cut + QByteArray("\xFF\xD9", 2);
}

}  // namespace

TEST(CutScan, APhotoCutInItsScanWithAnEndMarkerIsNamedAsDamagedOnEveryRoad)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QByteArray whole = picturetest::readFile(cameraJpeg(camera + QStringLiteral("whole.jpg"), QSize(640, 480)));
    QFile::remove(camera + QStringLiteral("whole.jpg"));
    const QByteArray cut = cutInScan(whole);
    ASSERT_TRUE(picturetest::writeFile(camera + QStringLiteral("cut.jpg"), cut));
    // What the fault was: a picture to Qt's reader, EXIF and all, grey below the cut.
    ASSERT_FALSE(QImageReader(camera + QStringLiteral("cut.jpg")).read().isNull());
    ASSERT_FALSE(IsTruncatedJpeg(camera + QStringLiteral("cut.jpg")));
    const QString damaged = PictureDamagedText();

    // 画像取込: registered as it came, the icon as its small image, named in the summary.
    {
        ImportAlbum album;
        CPhotoRegistrar registrar(album.store.get(), album.settings());
        ASSERT_TRUE(registrar.RegisterPhotoFile(camera + QStringLiteral("cut.jpg")));
        const QString stored = album.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toString();
        EXPECT_EQ(picturetest::readFile(album.folder + stored), cut) << "the photo is kept as it came";
        EXPECT_EQ(QImageReader(album.folder + QStringLiteral("small/S_") + QFileInfo(stored).completeBaseName() + QStringLiteral(".jpg")).size(),
                  QSize(32, 32));
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 0);
        const QString summary = registrar.ImportSummaryText();
        EXPECT_TRUE(summary.contains(QStringLiteral("cut.jpg: ") + damaged)) << summary.toStdString();

        // The small image's remake: the photo does not read either ("写真も読めない") and says why.
        const PreparedSmallImage judged = PrepareSmallImage(album.folder + stored, 160000, 400);
        EXPECT_FALSE(judged.picture);
        EXPECT_EQ(judged.why, damaged);

        // The detail screen: no picture to show (its placeholder and no picture command follow).
        CLead lead;
        EXPECT_EQ(lead.Load(album.folder + stored, 24), -1);
        EXPECT_TRUE(ReadPictureFile(album.folder + stored, QSize(80, 60)).isNull());
    }

    // The folder import tool: imported, and the line says why it has no picture.
    {
        TestEnv::seedProgramFolder();
        ImportRunOptions o;
        o.albumFolder = TestEnv::makeFolder(QStringLiteral("toolalbum"));
        o.pictureFolder = camera;
        QString text;
        QTextStream out(&text);
        const ImportRunResult r = RunFolderImport(o, out);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(r.imported, 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("cut.jpg: imported: 写真 "))) << text.toStdString();
        EXPECT_TRUE(text.contains(damaged)) << text.toStdString();
    }
    MessageBoxScript::clear();
}

// A camera photo whose last two bytes (the end marker) went missing, as some cameras, copy tools
// and transfers leave it: every scanline decodes, so it is whole on every road that brings it in
// (its own small image, its pixel count, no line in the summary) and in the detail screen.
TEST(CutScan, APhotoWithoutItsEndMarkerIsWholeOnEveryRoad)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    const QString camera = TestEnv::makeFolder(QStringLiteral("endless")) + u'/';
    const QByteArray whole = picturetest::readFile(cameraJpeg(camera + QStringLiteral("whole.jpg"), QSize(640, 480)));
    QFile::remove(camera + QStringLiteral("whole.jpg"));
    ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
    const QByteArray endless = whole.left(whole.size() - 2);
    ASSERT_TRUE(picturetest::writeFile(camera + QStringLiteral("endless.jpg"), endless));
    EXPECT_FALSE(IsTruncatedJpeg(camera + QStringLiteral("endless.jpg")));
    {
        ImportAlbum album;
        CPhotoRegistrar registrar(album.store.get(), album.settings());
        ASSERT_TRUE(registrar.RegisterPhotoFile(camera + QStringLiteral("endless.jpg")));
        const QString stored = album.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toString();
        EXPECT_EQ(picturetest::readFile(album.folder + stored), endless) << "the photo is kept as it came";
        const QString small = album.folder + QStringLiteral("small/S_") + QFileInfo(stored).completeBaseName() + QStringLiteral(".jpg");
        EXPECT_EQ(QImageReader(small).size(), QSize(400, 300)) << "its own small image, not the icon";
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 640 * 480);
        EXPECT_TRUE(registrar.ImportSummaryText().isEmpty()) << registrar.ImportSummaryText().toStdString();
        CLead lead;
        EXPECT_EQ(lead.Load(album.folder + stored, 24), 0);
        EXPECT_EQ(lead.Picture().size(), QSize(640, 480));
    }
    {
        TestEnv::seedProgramFolder();
        ImportRunOptions o;
        o.albumFolder = TestEnv::makeFolder(QStringLiteral("endlesstool"));
        o.pictureFolder = camera;
        QString text;
        QTextStream out(&text);
        const ImportRunResult r = RunFolderImport(o, out);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(r.imported, 1) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("切れて"))) << text.toStdString();
    }
    // Cut inside its scan and without its end marker it is still named, as a photo cut short.
    const int scan = int(whole.indexOf("\xFF\xDA"));
    ASSERT_TRUE(picturetest::writeFile(camera + QStringLiteral("endless.jpg"), whole.left(scan + (whole.size() - scan) / 2)));
    const PreparedSmallImage judged = PrepareSmallImage(camera + QStringLiteral("endless.jpg"), 160000, 400);
    EXPECT_FALSE(judged.picture);
    EXPECT_EQ(judged.why, QStringLiteral("画像が途中で切れています"));
    MessageBoxScript::clear();
}
