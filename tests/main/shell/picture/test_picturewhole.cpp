// Whether a picture is whole, told from its structure: a JPEG's markers walked to its end marker
// (cut and damaged files of every kind that matters), other kinds decoded.
#include "picturewhole.h"
#include "camerapicture.h"
#include "jpegdecode.h"
#include "picturesource.h"
#include "picturetestutil.h"
#include "testenv.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// The offset of the first segment with this marker (its 0xFF), walking by the lengths.
int segmentAt(const QByteArray& jpeg, uchar marker)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (uchar(jpeg[pos + 1]) == marker) return pos;
        pos += 2 + ((uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]));
    }
    return -1;
}

QByteArray cameraJpeg(bool progressive)
{
    const QString path = TestEnv::root() + (progressive ? QStringLiteral("/p.jpg") : QStringLiteral("/b.jpg"));
    QImageWriter w(path, "jpeg");
    w.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(w.write(quadrants(QSize(96, 64))));
    tagExif(path, {{"Exif.Photo.DateTimeOriginal", "2026:04:06 10:00:00"}});
    return readFile(path);
}

}  // namespace

TEST(PictureWhole, JpegStructureWalk)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray whole = cameraJpeg(progressive);
        const int app1 = segmentAt(whole, 0xE1), sof = segmentAt(whole, progressive ? 0xC2 : 0xC0), sos = segmentAt(whole, 0xDA);
        ASSERT_GT(app1, 0);
        ASSERT_GT(sof, 0);
        ASSERT_GT(sos, sof);
        auto patched = [&](int at, QByteArray bytes) { return QByteArray(whole).replace(at, bytes.size(), bytes); };
        QByteArray noFrame = whole;
        noFrame.remove(sof, 2 + ((uchar(whole[sof + 2]) << 8) | uchar(whole[sof + 3])));
        const struct {
            const char* name;
            QByteArray bytes;
            JpegWalk expected;
        } cases[] = {
            {"whole", whole, JpegWalk::Whole},
            {"bytes after the end marker", whole + QByteArray(300, '\x5A'), JpegWalk::Whole},
            {"cut in the EXIF block", whole.left(app1 + 40), JpegWalk::Cut},
            {"cut in a segment's length", whole.left(sof + 3), JpegWalk::Cut},
            // Ending inside a scan after which the picture is complete: only a decode tells whether
            // that scan's data reached its last block.
            {"cut in the first scan", whole.left(sos + 40), progressive ? JpegWalk::Cut : JpegWalk::EndsInLastScan},
            {"cut at a third", whole.left(whole.size() / 3), JpegWalk::Cut},
            {"cut before the end marker", whole.left(whole.size() - 2), JpegWalk::EndsInLastScan},
            {"cut inside the end marker", whole.left(whole.size() - 1), JpegWalk::EndsInLastScan},
            {"no frame before the scan", noFrame, JpegWalk::Broken},
            {"frame of width 0", patched(sof + 7, QByteArray(2, '\0')), JpegWalk::Broken},
            {"segment length below 2", patched(sof + 2, QByteArray("\x00\x01", 2)), JpegWalk::Broken},
            {"no marker where one must be", patched(sof, QByteArray("\x12\x34", 2)), JpegWalk::Broken},
            {"second start marker", patched(sof, QByteArray("\xFF\xD8", 2)), JpegWalk::Broken},
            {"end marker before any scan", whole.left(sos) + QByteArray("\xFF\xD9", 2), JpegWalk::Broken},
            {"empty", QByteArray(), JpegWalk::NotJpeg},
            {"PNG", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), JpegWalk::NotJpeg},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QSize frame;
            EXPECT_EQ(WalkJpegStructure(c.bytes.constData(), c.bytes.size(), &frame), c.expected);
            if (c.expected == JpegWalk::Whole) EXPECT_EQ(frame, QSize(96, 64));
        }
    }
}

// A scan's data dense with stuffed bytes and restart markers, the next marker at every place
// against the reading's blocks and the file's windows: found there and nowhere else.
TEST(PictureWhole, TheScanEndsAtItsFirstMarkerWhereverItLies)
{
    const QByteArray head("\xFF\xD8"
                          "\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00"
                          "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00",
                          25);
    const QByteArray dense = QByteArray("\xFF\x00\xFF\xD3\x12\xFF\x00\xFF\x00\xFF\xD7", 11).repeated(4);
    const struct {
        const char* name;
        QByteArray tail;
        JpegWalk expected;
    } tails[] = {
        {"end marker", QByteArray("\xFF\xD9", 2), JpegWalk::Whole},
        {"fill bytes before the end marker", QByteArray("\xFF\xFF\xFF\xD9", 4), JpegWalk::Whole},
        {"a marker followed by no marker", QByteArray("\xFF\x01\x12\xFF\xD9", 5), JpegWalk::Broken},
        {"a restart marker as the last bytes", QByteArray("\xFF\xD5", 2), JpegWalk::EndsInLastScan},
        {"a stuffed byte as the last bytes", QByteArray("\xFF\x00", 2), JpegWalk::EndsInLastScan},
        {"0xFF as the last byte", QByteArray("\xFF", 1), JpegWalk::EndsInLastScan},
    };
    const QString path = TestEnv::root() + QStringLiteral("/scan.jpg");
    // Every place within a few blocks, and around the end of the file walk's first window.
    std::vector<int> leads;
    for (int n = 0; n < 40; ++n) leads.push_back(n);
    for (int n = 256 * 1024 - 76; n < 256 * 1024 - 22; ++n) leads.push_back(n);
    for (const int lead : leads) {
        const QByteArray data = head + QByteArray(lead, '\x5A') + dense;
        for (const auto& t : tails) {
            SCOPED_TRACE(std::string(t.name) + " after " + std::to_string(lead) + " bytes");
            const QByteArray jpeg = data + t.tail;
            EXPECT_EQ(WalkJpegStructure(jpeg.constData(), jpeg.size()), t.expected);
            if (lead < 1000) continue;
            ASSERT_TRUE(writeFile(path, jpeg));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(WalkJpegFile(file.handle()), t.expected);
        }
    }
}

// The scan data is searched for its end a block at a time: wherever the blocks fall in the data
// (a segment of every length before it), the end marker, fill bytes before it, a restart marker
// inside the data, a stray marker and a 0xFF as the last byte are told as one byte at a time
// tells them.
TEST(PictureWhole, TheEndOfTheScanIsFoundWhereverItFalls)
{
    const QByteArray whole = cameraJpeg(false);
    const int sos = segmentAt(whole, 0xDA);
    ASSERT_GT(sos, 0);
    const int data = sos + 2 + ((uchar(whole[sos + 2]) << 8) | uchar(whole[sos + 3]));
    for (int pad = 0; pad < 70; ++pad) {
        SCOPED_TRACE(pad);
        // A comment segment of 2 + pad bytes after the start marker shifts everything after it.
        const QByteArray shifted = whole.left(2) + QByteArray("\xFF\xFE", 2) + char((pad + 2) >> 8) + char((pad + 2) & 0xFF) +
                                   QByteArray(pad, 'c') + whole.mid(2);
        const int at = data + 4 + pad;  // the scan data in the shifted picture
        const QByteArray restart = shifted.left(at + 5) + QByteArray("\xFF\xD3", 2) + shifted.mid(at + 5);
        const QByteArray fill = shifted.left(shifted.size() - 2) + QByteArray(pad % 5 + 1, '\xFF') + shifted.right(2);
        const QByteArray stray = shifted.left(shifted.size() - 2 - pad % 7) + QByteArray("\xFF\x12", 2) + shifted.right(2 + pad % 7);
        const QByteArray cutStuffed = shifted.left(shifted.size() - 2) + QByteArray("\xFF", 1);
        EXPECT_EQ(WalkJpegStructure(shifted.constData(), shifted.size()), JpegWalk::Whole);
        EXPECT_EQ(WalkJpegStructure(restart.constData(), restart.size()), JpegWalk::Whole);
        EXPECT_EQ(WalkJpegStructure(fill.constData(), fill.size()), JpegWalk::Whole);
        // A marker of no meaning there is read as a segment, which runs past the end.
        EXPECT_EQ(WalkJpegStructure(stray.constData(), stray.size()), JpegWalk::Cut);
        EXPECT_EQ(WalkJpegStructure(cutStuffed.constData(), cutStuffed.size()), JpegWalk::EndsInLastScan);
        EXPECT_EQ(WalkJpegStructure(shifted.constData(), shifted.size() - 2), JpegWalk::EndsInLastScan);
    }
}

namespace {
// A whole PNG of a few hundred bytes.
QByteArray smallPng()
{
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    return bytes;
}

// The JPEG with a frame header claiming 60000 x 60000 pixels in a file of a few kilobytes.
QByteArray claimingHugeFrame(const QByteArray& jpeg)
{
    QByteArray bomb = jpeg;
    bomb.replace(segmentAt(jpeg, 0xC0) + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    return bomb;
}
}  // namespace

TEST(PictureWhole, FilesOfEveryKind)
{
    const QString folder = TestEnv::root() + QLatin1Char('/');
    const QByteArray jpeg = cameraJpeg(false);
    const QByteArray pngBytes = smallPng();
    const QByteArray bomb = claimingHugeFrame(jpeg);
    // A photo of some megabytes is read in many pieces.
    QByteArray large;
    {
        QBuffer buffer(&large);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(cameraPicture(QSize(2000, 1500)).save(&buffer, "JPEG", 92));
    }
    ASSERT_GT(large.size(), 1024 * 1024);
    const struct {
        const char* name;
        QByteArray bytes;  // null: no file
        bool whole;
    } cases[] = {
        {"whole JPEG", jpeg, true},
        {"whole large JPEG", large, true},
        {"large JPEG cut near its end", large.left(large.size() - 100), false},
        {"cut JPEG", jpeg.left(jpeg.size() * 2 / 3), false},
        {"JPEG claiming more than a picture may have", bomb, false},
        {"whole PNG", pngBytes, true},
        {"cut PNG", pngBytes.left(pngBytes.size() / 2), false},
        {"zero bytes", QByteArray(""), false},
        {"missing", QByteArray(), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("case%1.pic").arg(++n);
        if (!c.bytes.isNull()) ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(IsPictureWhole(path), c.whole);
    }
}

// The copying walk judges as the walk of the bytes does, and what it copies of a whole picture is
// the file byte for byte: pieces read across its window's edges, segments stepping past a window,
// what follows the end marker.
TEST(PictureWhole, TheCopyingWalkCopiesWhatItJudgesWhole)
{
    const QString folder = TestEnv::root() + QLatin1Char('/');
    const QByteArray small = cameraJpeg(false);
    QByteArray large;
    {
        QBuffer buffer(&large);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(cameraPicture(QSize(2000, 1500)).save(&buffer, "JPEG", 92));
    }
    // Application segments of near their largest size after the start marker: the walk steps
    // over bytes it never looks at, across several windows.
    QByteArray segments = large.left(2);
    for (int i = 0; i < 12; ++i) segments += QByteArray("\xFF\xE2\xEA\x60", 4) + QByteArray(60000 - 2, char('A' + i));
    segments += large.mid(2);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"small", small},
        {"large", large},
        {"large segments before the frame", segments},
        {"bytes after the end marker", large + QByteArray(700000, '\x5A')},
        {"cut near the end", large.left(large.size() - 100)},
        {"cut in a large segment", segments.left(300000)},
        {"no frame", small.left(2) + QByteArray("\xFF\xD9", 2)},
        {"PNG", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = folder + QStringLiteral("copying%1.jpg").arg(++n), to = from + QStringLiteral(".copy");
        ASSERT_TRUE(writeFile(from, c.bytes));
        const JpegWalk expected = WalkJpegStructure(c.bytes.constData(), c.bytes.size());
        const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        bool copied = true;
        EXPECT_EQ(WalkJpegFileCopying(in, out, &copied), expected);
        ::close(in);
        ::close(out);
        // A file ending inside its last scan is copied whole too: a decode then tells whether it is.
        const bool whole = expected == JpegWalk::Whole || expected == JpegWalk::EndsInLastScan;
        EXPECT_EQ(copied, whole);
        if (whole) EXPECT_TRUE(readFile(to) == c.bytes);
    }
    // A sink that takes nothing: the walk still judges, and says nothing was copied.
    const QString from = folder + QStringLiteral("copying1.jpg");
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    bool copied = true;
    EXPECT_EQ(WalkJpegFileCopying(in, full, &copied), JpegWalk::Whole);
    EXPECT_FALSE(copied);
    ::close(in);
    ::close(full);
}

// The judgement of an opened picture agrees with the judgement by name, and a copy made on the way
// is left only for a whole picture, with the picture's time; other kinds copy nothing.
TEST(PictureWhole, AnOpenedPictureIsJudgedAndCopiedOnce)
{
    const QString folder = TestEnv::root() + QLatin1Char('/');
    const QByteArray jpeg = cameraJpeg(false);
    const QByteArray pngBytes = smallPng();
    const QByteArray bomb = claimingHugeFrame(jpeg);
    const struct {
        const char* name;
        QByteArray bytes;
        bool whole;
        bool copy;
    } cases[] = {
        {"whole JPEG", jpeg, true, true},
        {"cut JPEG", jpeg.left(jpeg.size() * 2 / 3), false, false},
        {"JPEG claiming more than a picture may have", bomb, false, false},
        {"whole PNG", pngBytes, true, false},
        {"cut PNG", pngBytes.left(pngBytes.size() / 2), false, false},
    };
    const QDateTime taken(QDate(2024, 6, 1), QTime(10, 0));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("opened%1.pic").arg(++n), copy = path + QStringLiteral(".copy");
        ASSERT_TRUE(writeFile(path, c.bytes));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(writeFile(copy, "an earlier copy"));
        CPictureSource source(path);
        bool copied = !c.copy;
        EXPECT_EQ(IsPictureWhole(source, path), c.whole);
        EXPECT_EQ(IsPictureWhole(source, path, copy, &copied), c.whole);
        EXPECT_EQ(copied, c.copy);
        if (c.copy) {
            EXPECT_TRUE(readFile(copy) == c.bytes);
            EXPECT_EQ(QFileInfo(copy).lastModified(), taken);
        } else if (source.Format() == "jpeg") {
            EXPECT_FALSE(QFileInfo::exists(copy));
        } else {
            EXPECT_TRUE(readFile(copy) == "an earlier copy");
        }
    }
}

// A photo whose every scanline decodes is whole, with its end marker or without it (as some
// cameras, copy tools and transfers leave the last bytes off); one cut inside its scan is not,
// whether an end marker was written after the cut or not, nor is a progressive one whose later
// scans are missing. A JPEG whose cut only a decode tells is decoded unless the road that brought
// it in recorded its pixel count after decoding it whole.
TEST(PictureWhole, AJpegIsWholeWhenEveryScanlineDecodesWithOrWithoutItsEndMarker)
{
    const QString folder = TestEnv::root() + QLatin1Char('/');
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray jpeg = cameraJpeg(progressive);
        const int firstScan = segmentAt(jpeg, 0xDA);
        const int lastScan = int(jpeg.lastIndexOf("\xFF\xDA"));
        ASSERT_GT(firstScan, 0);
        QByteArray cutWithEnd = jpeg.left(lastScan + (jpeg.size() - lastScan) / 2);
        while (cutWithEnd.endsWith('\xFF')) cutWithEnd.chop(1);
        QByteArray cutInScan = jpeg.left(firstScan + 40 + (jpeg.size() - firstScan) / 3);
        const struct {
            const char* name;
            QByteArray bytes;
            bool whole;
            qint64 judgedPixels;  // as the import recorded it
        } cases[] = {
            {"whole", jpeg, true, -1},
            {"without its end marker", jpeg.left(jpeg.size() - 2), true, -1},
            {"without the end marker's last byte", jpeg.left(jpeg.size() - 1), true, -1},
            {"without its end marker, judged whole on the way in", jpeg.left(jpeg.size() - 2), true, 96 * 64},
            {"cut in its scan", cutInScan, false, -1},
            {"cut in its scan, an end marker after the cut", cutWithEnd + QByteArray("\xFF\xD9", 2), false, -1},
            {"cut in its scan, an end marker after the cut, judged damaged on the way in", cutWithEnd + QByteArray("\xFF\xD9", 2), false, 0},
            {"ending before its last scan", jpeg.left(lastScan), false, -1},
        };
        QImage wholePixels;
        {
            QBuffer b;
            b.setData(jpeg);
            ASSERT_TRUE(b.open(QIODevice::ReadOnly));
            ASSERT_EQ(DecodeJpeg(b, {}, &wholePixels), JpegDecode::Decoded);
        }
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = folder + QStringLiteral("endless%1%2.jpg").arg(int(progressive)).arg(++n), copy = path + QStringLiteral(".copy");
            ASSERT_TRUE(writeFile(path, c.bytes));
            EXPECT_EQ(IsPictureWhole(path), c.whole);
            CPictureSource source(path);
            bool copied = false;
            EXPECT_EQ(IsPictureWhole(source, path, copy, &copied, c.judgedPixels), c.whole);
            EXPECT_EQ(copied, c.whole);
            if (c.whole) EXPECT_TRUE(readFile(copy) == c.bytes) << "delivered as it came";
            // The decode every road makes: the complete file's pixels, or none.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QImage decoded;
            const JpegDecode judged = DecodeJpeg(f, {}, &decoded);
            if (c.whole) {
                EXPECT_EQ(judged, JpegDecode::Decoded);
                EXPECT_EQ(decoded, wholePixels);
            } else {
                EXPECT_NE(judged, JpegDecode::Decoded);
            }
        }
    }
}

// The record of the road that brought a photo in is taken only for the frame it recorded: a cut
// photo whose recorded count is another picture's is decoded, and named.
TEST(PictureWhole, ARecordedPixelCountSparesTheDecodeOnlyForItsOwnFrame)
{
    const QByteArray jpeg = cameraJpeg(false);
    const int scan = segmentAt(jpeg, 0xDA);
    QByteArray cut = jpeg.left(scan + (jpeg.size() - scan) / 2);
    while (cut.endsWith('\xFF')) cut.chop(1);
    const QString path = TestEnv::root() + QStringLiteral("/recorded.jpg");
    ASSERT_TRUE(writeFile(path, cut + QByteArray("\xFF\xD9", 2)));
    for (const qint64 recorded : {qint64(-1), qint64(0), qint64(95 * 64), qint64(4000 * 3000)}) {
        CPictureSource source(path);
        EXPECT_FALSE(IsPictureWhole(source, path, {}, nullptr, recorded)) << recorded;
    }
}
