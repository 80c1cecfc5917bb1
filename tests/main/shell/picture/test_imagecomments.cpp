// Picture metadata through exiv2: copying between files, rewriting the shooting date, the
// pending comments of the next save, and files that cannot be written.
#include "dibpicture.h"
#include "imagecomments.h"
#include "picturetestutil.h"
#include "pipesentry.h"
#include "testenv.h"

#include <QFileInfo>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace picturetest;

namespace {

class ImageCommentsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetImageComments(); }
    void TearDown() override { ResetImageComments(); }
};

const std::map<std::string, std::string> kSourceTags = {
    {"Exif.Image.Make", "Maker A"},
    {"Exif.Image.Model", "Site camera 7"},
    {"Exif.Image.Orientation", "6"},
    {"Exif.Photo.DateTimeOriginal", "2023:01:02 10:11:12"},
    {"Exif.Photo.DateTimeDigitized", "2023:01:02 10:11:12"},
    {"Exif.Photo.UserComment", "charset=Ascii bridge pier 3, east side"},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},
};

TEST_F(ImageCommentsTest, CopyGivesTheTargetEveryTagOfTheSourceAndKeepsItsImageData)
{
    const QString source = makeJpeg(TestEnv::root() + "/source.jpg", {64, 48}, kSourceTags);
    const QString target = makeJpeg(TestEnv::root() + "/target.jpg", {80, 60}, {{"Exif.Image.Artist", "someone else"}});
    const QByteArray targetScan = scanData(readFile(target));
    ASSERT_FALSE(targetScan.isEmpty());

    ASSERT_EQ(CopyImageMetadata(source, target), 1);
    const auto from = readExif(source);
    const auto to = readExif(target);
    EXPECT_EQ(to, from);  // every tag, key by key and value by value
    EXPECT_EQ(to.count("Exif.Image.Artist"), 0u) << "the target's own tags are replaced";
    EXPECT_EQ(scanData(readFile(target)), targetScan) << "image data unchanged";
    EXPECT_EQ(QImage(target).size(), QSize(80, 60));
}

TEST_F(ImageCommentsTest, RewritingTheDateKeepsTheTimeOfDayAndEverythingElse)
{
    const QString file = makeJpeg(TestEnv::root() + "/photo.jpg", {64, 48}, kSourceTags);
    const QByteArray scan = scanData(readFile(file));
    auto expected = readExif(file);

    ASSERT_EQ(RewriteShootingDate(file, 2024, 5, 7), 1);
    expected["Exif.Photo.DateTimeOriginal"] = "2024:05:07 10:11:12";
    expected["Exif.Photo.DateTimeDigitized"] = "2024:05:07 10:11:12";
    EXPECT_EQ(readExif(file), expected);
    EXPECT_EQ(scanData(readFile(file)), scan);

    ASSERT_EQ(RewriteShootingDate(file, 0, 0, 0), 1) << "year 0 empties both";
    expected.erase("Exif.Photo.DateTimeOriginal");
    expected.erase("Exif.Photo.DateTimeDigitized");
    EXPECT_EQ(readExif(file), expected);
    EXPECT_EQ(RewriteShootingDate(file, 2024, 5, 7), 0) << "no date to rewrite";
}

TEST_F(ImageCommentsTest, DateTextsAreReadWhole)
{
    // Longer than the 20 bytes of the usual text: read whole, time from its last 8 characters
    // once the trailing blanks are off.
    const std::string longText = "2023:01:02 (site A, second visit) 10:11:12     ";
    const QString file = makeJpeg(TestEnv::root() + "/long.jpg", {64, 48}, {{"Exif.Photo.DateTimeOriginal", longText}});
    EXPECT_EQ(ReadShootingDateText(file), QString::fromStdString(longText));
    ASSERT_EQ(RewriteShootingDate(file, 2024, 12, 31), 1);
    EXPECT_EQ(ReadShootingDateText(file), "2024:12:31 10:11:12");
}

namespace {
// The peak resident size since the last reset, in MB (0 when the system does not say).
double peakMbSinceReset(bool reset)
{
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
}  // namespace

// A photo's metadata is read from the segments before its picture data: a photo of hundreds of
// MB costs no more memory than a small one, and a pipe under a photo's name is never opened.
TEST_F(ImageCommentsTest, MetadataIsReadFromThePhotosHeadOnly)
{
    const QString file = makeJpeg(TestEnv::root() + "/large.jpg", {64, 48}, kSourceTags);
    const auto expected = readExif(file);
    // 512 MB of picture data after the scan header, as a sparse file: nothing on the disk.
    ASSERT_TRUE(QFile(file).resize(qint64(512) << 20));
    const double before = peakMbSinceReset(true);
    EXPECT_EQ(ReadShootingDateText(file), QStringLiteral("2023:01:02 10:11:12"));
    CImageComments comments;
    ASSERT_TRUE(comments.Read(file));
    EXPECT_EQ(comments.ExifText("Exif.Image.Model"), QStringLiteral("Site camera 7"));
    const double after = peakMbSinceReset(false);
    if (before > 0) EXPECT_LT(after - before, 64.0) << "peak " << before << " -> " << after << " MB";
    PipeSentry pipe(TestEnv::root() + "/pipe.jpg");
    ASSERT_TRUE(pipe.made());
    EXPECT_EQ(ReadShootingDateText(TestEnv::root() + "/pipe.jpg"), QString());
    EXPECT_FALSE(comments.Read(TestEnv::root() + "/pipe.jpg"));
    EXPECT_FALSE(pipe.opened());
}

namespace {
// The bytes this process has read from files so far (0 when the system does not say).
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

// A picture of noise, whose data hardly compresses.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
    return image;
}
}  // namespace

// A PNG's, a TIFF's and a WebP's metadata is read from the parts of the file that hold it (the
// chunks walked by their lengths, the directories by their offsets), as a JPEG's is: its picture
// data is never read, and every tag reads as it does from the whole file.
TEST_F(ImageCommentsTest, MetadataOfEveryKindIsReadWithoutItsPictureData)
{
    const QImage picture = noise(QSize(1200, 1000));
    for (const char* kind : {"png", "tif", "webp", "jpg"}) {
        SCOPED_TRACE(kind);
        const QString file = TestEnv::root() + QStringLiteral("/large.") + QLatin1String(kind);
        QImageWriter writer(file, QByteArray(kind) == "tif" ? "tiff" : kind);
        writer.setQuality(100);  // a WebP without loss
        ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
        tagExif(file, kSourceTags);
        const auto expected = readExif(file);
        ASSERT_EQ(expected.at("Exif.Image.Model"), "Site camera 7");
        const qint64 size = QFileInfo(file).size();
        ASSERT_GT(size, 1 << 20);
        const qint64 before = bytesReadSoFar();
        CImageComments comments;
        ASSERT_TRUE(comments.Read(file));
        EXPECT_EQ(ReadShootingDateText(file), QStringLiteral("2023:01:02 10:11:12"));
        const qint64 read = bytesReadSoFar() - before;
        if (before > 0) EXPECT_LT(read, 256 * 1024) << "of " << size << " bytes";
        for (const auto& [key, value] : expected) EXPECT_EQ(comments.ExifText(key.c_str()).toStdString(), value) << key;
    }
}

TEST_F(ImageCommentsTest, PendingCommentsGoIntoTheNextSave)
{
    const QString source = makeJpeg(TestEnv::root() + "/source.jpg", {64, 48}, kSourceTags);
    CDibPicture picture;
    ASSERT_EQ(picture.Load(source, {32, 32}, 1), 1);

    // Nothing pending: a save writes no metadata.
    ASSERT_EQ(picture.SaveJpeg(TestEnv::root() + "/bare.jpg"), 1);
    EXPECT_TRUE(readExif(TestEnv::root() + "/bare.jpg").empty());

    CopyImageComments(source);
    ASSERT_EQ(SetShootingDateComments(source, 2024, 5, 7), 1);
    const QString saved = TestEnv::root() + "/saved.jpg";
    ASSERT_EQ(picture.SaveJpeg(saved), 1);
    auto expected = readExif(source);
    expected["Exif.Photo.DateTimeOriginal"] = "2024:05:07 10:11:12";
    expected["Exif.Photo.DateTimeDigitized"] = "2024:05:07 10:11:12";
    expected["Exif.Image.Orientation"] = "1";  // the saved pixels are upright
    EXPECT_EQ(readExif(saved), expected);
    EXPECT_EQ(QImage(saved).size(), QSize(24, 32));

    // Only a date pending: applied onto a file's own metadata, nothing else changes.
    ResetImageComments();
    const QString other = makeJpeg(TestEnv::root() + "/other.jpg", {64, 48}, kSourceTags);
    ASSERT_EQ(SetShootingDateComments(other, 2020, 2, 29), 1);
    ASSERT_EQ(ApplyImageComments(other), 1);
    auto otherExpected = readExif(source);
    otherExpected["Exif.Photo.DateTimeOriginal"] = "2020:02:29 10:11:12";
    otherExpected["Exif.Photo.DateTimeDigitized"] = "2020:02:29 10:11:12";
    EXPECT_EQ(readExif(other), otherExpected);

    ClearImageComments();
    ASSERT_EQ(picture.SaveJpeg(saved), 1);
    EXPECT_TRUE(readExif(saved).empty()) << "cleared comments write none";
}

TEST_F(ImageCommentsTest, AFileThatCannotBeWrittenIsLeftUnchanged)
{
    const QString source = makeJpeg(TestEnv::root() + "/source.jpg", {64, 48}, kSourceTags);
    const QString readOnly = makeJpeg(TestEnv::root() + "/readonly.jpg", {64, 48}, {{"Exif.Photo.DateTimeOriginal", "2001:01:01 01:01:01"}});
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString notPicture = TestEnv::root() + "/notes.jpg";
    writeFile(notPicture, "plain text, not a picture");
    const QString missing = TestEnv::root() + "/missing.jpg";

    for (const QString& target : {readOnly, notPicture, missing}) {
        const QByteArray before = readFile(target);
        EXPECT_EQ(CopyImageMetadata(source, target), 0) << target.toStdString();
        EXPECT_EQ(RewriteShootingDate(target, 2024, 5, 7), 0) << target.toStdString();
        EXPECT_EQ(readFile(target), before) << target.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(TestEnv::root()).entryList(QDir::Files).size(), 3);
}

}  // namespace

namespace {

TEST_F(ImageCommentsTest, FuzzSeedsRoundTripTheirDate)
{
    const QDir seeds(QStringLiteral(RZ_SOURCE_DIR "/tests/fuzz/seeds/exif"));
    for (const QString& name : seeds.entryList(QDir::Files)) {
        const QByteArray bytes = readFile(seeds.filePath(name));
        CImageComments comments;
        ASSERT_TRUE(comments.ReadFromData(bytes)) << name.toStdString();
        ASSERT_TRUE(comments.SetExifText(kExifDateTimeOriginal, "2024:05:07 10:11:12"));
        QByteArray rewritten = bytes;
        ASSERT_EQ(comments.WriteToNewPicture(rewritten, 16, 16), 1) << name.toStdString();
        CImageComments again;
        ASSERT_TRUE(again.ReadFromData(rewritten)) << name.toStdString();
        EXPECT_EQ(again.ExifText(kExifDateTimeOriginal), "2024:05:07 10:11:12") << name.toStdString();
        EXPECT_EQ(again.ExifLines().filter("Orientation"), comments.ExifCount() && comments.HasExif("Exif.Image.Orientation") ? QStringList{"Exif.Image.Orientation=1"} : QStringList{}) << name.toStdString();
    }
}

}  // namespace

namespace {

// Found by the fuzz target: a file whose XMP segment runs into a second picture with its own
// EXIF. A rewrite either reads back what it wrote or fails and leaves the file as it was.
TEST_F(ImageCommentsTest, ARewriteThatDoesNotReadBackFailsAndChangesNothing)
{
    const QString file = TestEnv::root() + "/damaged.jpg";
    ASSERT_TRUE(QFile::copy(TestEnv::fixture("pictures/jpeg_second_exif_inside_xmp_segment.jpg"), file));
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
    const QByteArray before = readFile(file);
    const int rc = RewriteShootingDate(file, 2024, 5, 7);
    if (rc == 1) EXPECT_EQ(ReadShootingDateText(file), "2024:05:07 10:11:12");
    else EXPECT_EQ(readFile(file), before);
    CImageComments comments;
    ASSERT_TRUE(comments.ReadFromData(before));
    comments.SetExifText(kExifDateTimeOriginal, "2024:05:07 10:11:12");
    QByteArray bytes = before;
    if (comments.WriteToNewPicture(bytes, 16, 16) == 1) {
        CImageComments again;
        ASSERT_TRUE(again.ReadFromData(bytes));
        EXPECT_EQ(again.ExifText(kExifDateTimeOriginal), "2024:05:07 10:11:12");
    } else {
        EXPECT_EQ(bytes, before);
    }
}

}  // namespace
