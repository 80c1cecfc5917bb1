// A camera photo cut in the middle of its scan with an end marker written after the cut: its
// markers walk whole, and only the decode tells it. (Also: a photo without its end marker, and a
// picture declaring more than a decode may hold.) Every road of the main program that decodes
// it names it as a damaged photo and loses nothing: 画像取込, the folder import tool, the small
// image's remake and the detail screen's picture.
#include "importfixture.h"
#include "lead.h"
#include "messagebox.h"
#include "picturefile.h"
#include "picturesource.h"
#include "smallimage.h"

#include "jpegdecode.h"
#include "largejpeg.h"
#include "picturewhole.h"
#include "decodebudget.h"
#include "oleclientitem.h"
#include "pageolemap.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTextStream>

#include <QFileInfo>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {
// The most a fresh run of this program held at once while it took one road with the file (kB):
// the road runs in a process of its own, started anew (no thread of this one goes with it).
// readable: the road is to read the file as a picture (else to refuse it).
long peakOfRoadKb(const QString& road, const QString& file, bool readable = false)
{
    const QByteArray exe = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QByteArray filter = "--gtest_filter=CutScan.DISABLED_TakesTheRoadNamed";
    const QByteArray also = "--gtest_also_run_disabled_tests";
    char* argv[] = {const_cast<char*>(exe.constData()), const_cast<char*>(filter.constData()), const_cast<char*>(also.constData()), nullptr};
    qputenv("RZ_HUGE_ROAD", road.toUtf8());
    qputenv("RZ_HUGE_FILE", QFile::encodeName(file));
    qputenv("RZ_HUGE_READ", readable ? "1" : "0");
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, exe.constData(), nullptr, nullptr, argv, environ);
    qunsetenv("RZ_HUGE_ROAD");
    qunsetenv("RZ_HUGE_FILE");
    qunsetenv("RZ_HUGE_READ");
    if (spawned != 0) return -1;
    int status = 0;
    rusage used{};
    if (::wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return used.ru_maxrss;
}
}  // namespace

// Every road that decodes a picture from outside is bounded in memory: a progressive JPEG whose
// frame declares 20000 x 20000 is refused by its declared size before a decode takes it, and
// the refusal is named (the import's summary), on the import, in the detail screen's picture (its
// reference drawings too), as an embedded object and in a page's frame.
TEST(CutScan, AProgressiveJpegDeclaringAHugeFrameIsRefusedWithinAFewMegabytesOnEveryRoad)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    const QString camera = TestEnv::makeFolder(QStringLiteral("huge")) + u'/';
    const QString huge = camera + QStringLiteral("huge.jpg");
    ASSERT_TRUE(picturetest::writeFile(huge, progressiveJpegDeclaring(20000)));
    ASSERT_EQ(QImageReader(huge).size(), QSize(20000, 20000));
    ImportAlbum album;
    // The program's own start (its libraries, the test's work) is about 100 MB of it.
    const long start = peakOfRoadKb(QStringLiteral("none"), huge);
    ASSERT_GT(start, 0);
    for (const char* road : {"import", "detail screen", "embedded object", "printed frame"}) {
        SCOPED_TRACE(road);
        const long peak = peakOfRoadKb(QString::fromUtf8(road), huge);
        ASSERT_GT(peak, 0);
        EXPECT_LT(peak - start, 150 * 1024) << peak << " kB at the most, " << start << " kB for the start alone";
    }
    // Named where it comes in.
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(huge));
    EXPECT_TRUE(registrar.ImportSummaryText().contains(QStringLiteral("huge.jpg: ") + JpegTooLargeText(QSize(20000, 20000))))
        << registrar.ImportSummaryText().toStdString();
    const PreparedSmallImage judged = PrepareSmallImage(huge, 160000, 400);
    EXPECT_EQ(judged.why, JpegTooLargeText(QSize(20000, 20000)));
    MessageBoxScript::clear();
}

// One road of the test above, in a process of its own (run only by it).
TEST(CutScan, DISABLED_TakesTheRoadNamed)
{
    const QString road = qEnvironmentVariable("RZ_HUGE_ROAD"), huge = QFile::decodeName(qgetenv("RZ_HUGE_FILE"));
    ASSERT_FALSE(huge.isEmpty());
    const bool readable = qEnvironmentVariable("RZ_HUGE_READ") == QLatin1String("1");
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    ImportAlbum album;
    if (road == QLatin1String("import")) {
        CPhotoRegistrar registrar(album.store.get(), album.settings());
        EXPECT_TRUE(registrar.RegisterPhotoFile(huge));
        if (readable) EXPECT_FALSE(registrar.ImportSummaryText().contains(QFileInfo(huge).fileName())) << registrar.ImportSummaryText().toStdString();
    } else if (road == QLatin1String("detail screen")) {
        // The detail screen's picture and its reference drawings (豆図) are read by the same view.
        CLead lead;
        EXPECT_EQ(lead.Load(huge, 24) == 0, readable);
        if (readable) EXPECT_TRUE(lead.ReducedFrom().isValid()) << "shown reduced";
    } else if (road == QLatin1String("embedded object")) {
        CVidavuCntrItem object(nullptr);
        ASSERT_TRUE(object.LoadFromFile(huge));
        EXPECT_TRUE(object.RenderToFile(TestEnv::root() + QStringLiteral("/object.jpg")));
        EXPECT_EQ(object.PictureFailure().isEmpty(), readable) << object.PictureFailure().toStdString();
    } else if (road == QLatin1String("delivery")) {
        EXPECT_EQ(IsPictureWhole(huge), readable);
    } else if (road == QLatin1String("printed frame")) {
        // A page's frame, on the screen or on paper, as the page's decoders read it.
        EXPECT_EQ(!CPageOleMap::DecodeForSlot(huge, QSize(1600, 1200), false).isNull(), readable);
    }
    MessageBoxScript::clear();
}

// A valid progressive photo in full colour resolution above what a decode was allowed to gather
// before the one budget (70.8 megapixels, 425 MB of coefficients): read on every road as its
// baseline twin is, shown reduced, within the budget. The peaks go to the test's output.
TEST(LargeProgressive, AProgressivePhotoWithinTheBudgetIsReadOnEveryRoad)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString photo = camera + QStringLiteral("P70.JPG");
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(photo, 10320, 6860, true));
    const long start = peakOfRoadKb(QStringLiteral("none"), photo, true);
    ASSERT_GT(start, 0);
    for (const char* road : {"import", "detail screen", "embedded object", "printed frame", "delivery"}) {
        SCOPED_TRACE(road);
        const long peak = peakOfRoadKb(QString::fromUtf8(road), photo, true);
        ASSERT_GT(peak, 0) << "the road failed";
        std::printf("%s: %ld MB at the most (%ld MB for the start alone)\n", road, peak / 1024, start / 1024);
        EXPECT_LT(qint64(peak - start) * 1024, CDecodeBudget::Process().Total());
    }
}
