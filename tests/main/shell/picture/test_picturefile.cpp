// Reading picture files: trim and shrink arithmetic, orientation, scaled decoding, the small
// image fallback and damaged files.
#include "picturefile.h"
#include "imagecomments.h"
#include "picturetestutil.h"
#include "testenv.h"

#include <QImageReader>
#include <QTransform>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// Checks how a picture file becomes an image ready to show, from the pure size arithmetic up to
// whole loads. The loading tests write their files under the test environment's root, pass them to
// LoadPictureForScreen and check its result together with the size, the depth or a few sampled
// pixels. A result of 1 goes with a filled image and 0 with a null one. storedFor makes the turned
// inputs of the orientation test, and tiffWithExif builds the metadata blocks of the damage table,
// with cleanExifTiff as the undamaged reference.
struct TrimCase {
    const char* name;
    QSize picture, target;
    QRect expected;
};

TEST(PictureFile, TrimKeepsTheLargestCentredRectangleOfTheTargetsRatio)
{
    // The side that is too long for the ratio is cut and the rest centred: 640x480 for 16:9 keeps
    // 640 * 9 / 16 = 360 rows from row (480 - 360) / 2 = 60. An odd remainder rounds down, so 101
    // wide cut to 50 starts at 25, not 25.5. A target side of 0 has no ratio and leaves the
    // picture whole.
    const TrimCase cases[] = {
        {"landscape to square", {400, 200}, {100, 100}, {100, 0, 200, 200}},
        {"portrait to square", {200, 400}, {100, 100}, {0, 100, 200, 200}},
        {"4:3 to 16:9", {640, 480}, {16, 9}, {0, 60, 640, 360}},
        {"odd width, truncated edge", {101, 50}, {1, 1}, {25, 0, 50, 50}},
        {"same ratio keeps all", {300, 200}, {30, 20}, {0, 0, 300, 200}},
        {"target without height trims nothing", {300, 200}, {30, 0}, {0, 0, 300, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimRectForTarget(c.picture, c.target), c.expected) << c.name;
}

struct ShrinkCase {
    const char* name;
    QSize picture, target;
    bool keepAspect;
    QSize expected;
};

TEST(PictureFile, ShrinkNeverEnlargesAndKeepsTheAspectWhenAsked)
{
    // With the aspect kept, the tighter side sets the scale for both: 120x40 in 100x100 gives 40 *
    // 100 / 120 = 33 rows. 1000x1 in 10x10 would come to 0.01 rows, so the height is held at 1,
    // because an image with a side of 0 is null.
    const ShrinkCase cases[] = {
        {"keep aspect fits inside", {400, 200}, {100, 100}, true, {100, 50}},
        {"without keep aspect takes the target", {400, 200}, {100, 100}, false, {100, 100}},
        {"smaller picture is never enlarged", {50, 40}, {100, 100}, true, {50, 40}},
        {"smaller picture is not stretched either", {50, 40}, {100, 100}, false, {50, 40}},
        {"only one side too large", {120, 40}, {100, 100}, true, {100, 33}},
        {"a side never drops to 0", {1000, 1}, {10, 10}, true, {10, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShrinkSizeForTarget(c.picture, c.target, c.keepAspect), c.expected) << c.name;
}

TEST(PictureFile, LandscapeTrimmedForASquareTargetIsItsCentredSquare)
{
    // Green bands at both ends, grey in the middle: the centred square is all grey.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // The temporary painter ends with its statement. It has to, since an image can have only one
    // active painter and the next line opens another.
    QPainter(&image).fillRect(0, 0, 100, 200, Qt::green);
    QPainter(&image).fillRect(300, 0, 100, 200, Qt::green);
    const QString path = TestEnv::root() + "/landscape.jpg";
    ASSERT_TRUE(saveJpeg(image, path));

    QImage out;
    ASSERT_EQ(LoadPictureForScreen(path, out, {100, 100}, true, true, true), 1);
    EXPECT_EQ(out.size(), QSize(100, 100));
    // The trimmed square is 200 wide from column 100 and is halved, so output column 3 comes from
    // about column 106 and column 96 from about 292. Both lie just inside the grey, which runs
    // from 100 to 299, so a trim off centre by a few pixels shows up as green.
    EXPECT_TRUE(near(out.pixel(3, 50), Qt::gray));
    EXPECT_TRUE(near(out.pixel(96, 50), Qt::gray));

    ASSERT_EQ(LoadPictureForScreen(path, out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(out.size(), QSize(100, 50));
    // Without the trim the whole width is scaled by 1/4, so column 5 comes from about column 20,
    // inside the left green band.
    EXPECT_TRUE(near(out.pixel(5, 25), Qt::green));

    ASSERT_EQ(LoadPictureForScreen(path, out, {1000, 1000}, false, true, true), 1);
    EXPECT_EQ(out.size(), QSize(400, 200)) << "never enlarged";
}

// The picture as stored for each orientation tag, so that turning it upright gives quadrants().
QImage storedFor(int orientation, const QImage& upright)
{
    const int w = upright.width(), h = upright.height();
    // Swaps the axes, so the result is h wide and w high. The plain form mirrors about the main
    // diagonal, the transverse one about the other diagonal: for a 64x32 picture its pixel (0, 0)
    // is taken from (63, 31).
    auto transposed = [&](bool transverse) {
        QImage t(h, w, upright.format());
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
                t.setPixel(x, y, transverse ? upright.pixel(w - 1 - y, h - 1 - x) : upright.pixel(y, x));
        return t;
    };
    // Each case applies the inverse of the turn its tag asks of a reader. The mirrorings, the half
    // turn and both transpositions undo themselves. The quarter turns do not: tag 6 asks for 90
    // degrees clockwise, so the stored picture is turned by -90, and tag 8 is the reverse.
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.mirrored(true, true);
    case 4: return upright.mirrored(false, true);
    case 5: return transposed(false);
    case 6: return upright.transformed(QTransform().rotate(-90));
    case 7: return transposed(true);
    case 8: return upright.transformed(QTransform().rotate(90));
    default: return upright;
    }
}

TEST(PictureFile, EveryOrientationTagGivesTheUprightPicture)
{
    const QImage upright = quadrants({64, 32});
    // The target is larger than the picture, so no scaling takes part and only the turning is
    // tested. Four different colours, each sampled at the centre of its quarter, tell all eight
    // orientations apart, where size alone could not separate a mirroring from the upright
    // picture.
    for (int o = 1; o <= 8; ++o) {
        const QString path = TestEnv::root() + QString("/orientation_%1.jpg").arg(o);
        ASSERT_TRUE(saveJpeg(storedFor(o, upright), path));
        tagExif(path, {{"Exif.Image.Orientation", std::to_string(o)}});
        QImage out;
        ASSERT_EQ(LoadPictureForScreen(path, out, {1000, 1000}, false, true, true), 1) << o;
        ASSERT_EQ(out.size(), QSize(64, 32)) << "orientation " << o;
        EXPECT_TRUE(near(out.pixel(16, 8), Qt::red)) << "orientation " << o;
        EXPECT_TRUE(near(out.pixel(48, 8), Qt::green)) << "orientation " << o;
        EXPECT_TRUE(near(out.pixel(16, 24), Qt::blue)) << "orientation " << o;
        EXPECT_TRUE(near(out.pixel(48, 24), Qt::yellow)) << "orientation " << o;
    }
}

TEST(PictureFile, SmallResultsDecodeAJpegScaledDown)
{
    const QString path = makeJpeg(TestEnv::root() + "/big.jpg", {1600, 1200});
    EXPECT_EQ(ReadPictureFile(path, {200, 150}).size(), QSize(200, 150)) << "1/8";
    // At 1/8 the width would be 200, one short of the 201 asked for, so the reader has to take the
    // next larger step, 1/4.
    EXPECT_EQ(ReadPictureFile(path, {201, 150}).size(), QSize(400, 300)) << "1/4: never below the size asked";
    EXPECT_EQ(ReadPictureFile(path).size(), QSize(1600, 1200));

    QImage out;
    ASSERT_EQ(LoadPictureForScreen(path, out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(out.size(), QSize(100, 75));
    EXPECT_TRUE(near(out.pixel(10, 10), Qt::red));
    EXPECT_TRUE(near(out.pixel(90, 65), Qt::yellow));
    ASSERT_EQ(LoadPictureForScreen(path, out, {100, 100}, true, true, true), 1);
    EXPECT_EQ(out.size(), QSize(100, 100));
    EXPECT_TRUE(near(out.pixel(10, 10), Qt::red));

    // A rotated photo: the scaled sizes are worked out upright.
    const QString turned = makeJpeg(TestEnv::root() + "/turned.jpg", {1600, 1200}, {{"Exif.Image.Orientation", "6"}});
    // Stored 1600x1200, this photo stands upright at 1200x1600, so 1/8 gives 150x200. Comparing
    // the size asked for with the stored sides would find 1200 / 8 = 150 rows too few for 200 and
    // pick a larger step.
    EXPECT_EQ(ReadPictureFile(turned, {150, 200}).size(), QSize(150, 200));
    ASSERT_EQ(LoadPictureForScreen(turned, out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(out.size(), QSize(75, 100));
}

TEST(PictureFile, StoredDepthIsKept)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(128);
    ASSERT_TRUE(saveJpeg(grey, TestEnv::root() + "/grey.jpg"));
    // The palette picture is saved as PNG because JPEG has no palette form.
    QImage indexed = quadrants({40, 30}).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(indexed.save(TestEnv::root() + "/palette.png"));
    makeJpeg(TestEnv::root() + "/colour.jpg", {40, 30});

    QImage out;
    ASSERT_EQ(LoadPictureForScreen(TestEnv::root() + "/grey.jpg", out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(StoredBitDepth(out), 8);
    ASSERT_EQ(LoadPictureForScreen(TestEnv::root() + "/palette.png", out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(StoredBitDepth(out), 8);
    ASSERT_EQ(LoadPictureForScreen(TestEnv::root() + "/colour.jpg", out, {100, 100}, false, true, true), 1);
    EXPECT_EQ(StoredBitDepth(out), 24);
}

TEST(PictureFile, AnUnreadablePhotoFallsBackToItsSmallImage)
{
    const QString folder = TestEnv::makeFolder("album");
    writeFile(folder + "P1_1.png", "not a picture");
    QImage out;
    // The photo's bytes are no image and nothing lies in the small folder yet, so both sources
    // fail and the output must be null.
    EXPECT_EQ(LoadPictureForScreen(folder + "P1_1.png", out, {100, 100}, false, true, true), 0) << "no small image";
    EXPECT_TRUE(out.isNull());

    makeJpeg(folder + "small/S_P1_1.jpg", {80, 60});
    // The small image is a .jpg whatever the photo's own extension is.
    EXPECT_EQ(SmallImagePathOf(folder + "P1_1.png"), folder + "small/S_P1_1.jpg");
    ASSERT_EQ(LoadPictureForScreen(folder + "P1_1.png", out, {40, 40}, false, true, true), 1);
    EXPECT_EQ(out.size(), QSize(40, 30));

    writeFile(folder + "small/S_P1_1.jpg", "");
    EXPECT_EQ(LoadPictureForScreen(folder + "P1_1.png", out, {40, 40}, false, true, true), 0) << "broken small image";
}

// --- Damaged files: each gives a failure (or, for damaged metadata, the picture without it) ---

QByteArray tiffWithExif(const std::vector<IfdEntry>& ifd0, quint32 next0, const QByteArray& rest, quint16 countOverride = 0)
{
    // The length is given because the signature ends in a zero byte, at which a plain string
    // constructor would stop. "II" makes all numbers little-endian, and the next four bytes place
    // IFD0 at offset 8, straight after this header. Offsets inside the entries count from the
    // start of this block.
    QByteArray t("II*\0", 4);
    put32(t, 8);
    t += ifd(ifd0, next0, countOverride);
    return t + rest;
}

// Offsets are fixed by hand, so adding an entry moves everything behind it. An IFD takes 2 + 12 *
// entries + 4 bytes: two entries make 30, one makes 18. The date's 20 bytes are 19 characters and
// the closing zero.
QByteArray cleanExifTiff()
{
    // IFD0 at 8 (30 bytes), the EXIF IFD at 38 (18 bytes), the date text at 56.
    QByteArray exifIfd = ifd({{0x9003, 2, 20, 56}}, 0);
    return tiffWithExif({{0x0112, 3, 1, 1}, {0x8769, 4, 1, 38}}, 0, exifIfd + QByteArray("2023:01:02 10:11:12", 20));
}

// One damaged file: how to make it from an intact JPEG, and what loading it and reading its date
// must give.
struct DamageCase {
    const char* name;  // also the file name
    std::function<QByteArray(const QByteArray& cleanJpeg)> make;
    int loadResult;
    bool dateReadable;
};

TEST(PictureFile, DamagedFilesFailCleanly)
{
    const QString clean = makeJpeg(TestEnv::root() + "/clean.jpg", {64, 48});
    const QByteArray cleanBytes = readFile(clean);
    // Broken picture data gives 0, while broken metadata around intact picture data still gives 1.
    // In exif_offset_loop.jpg both the EXIF pointer and the next-IFD link name offset 8, which is
    // IFD0 itself, so a reader following them without a limit would never finish.
    const DamageCase cases[] = {
        {"zero_bytes.jpg", [](const QByteArray&) { return QByteArray(); }, 0, false},
        {"garbage_after_soi.jpg", [](const QByteArray&) { return QByteArray("\xFF\xD8", 2) + QByteArray(500, '\x5A'); }, 0, false},
        {"jpeg_truncated.jpg", [](const QByteArray& c) { return c.left(c.size() * 6 / 10); }, 0, false},
        {"jpeg_cut_in_header.jpg", [](const QByteArray& c) { return c.left(40); }, 0, false},
        // Found by the fuzz target: four bytes another reader takes for a picture 0 pixels wide.
        {"header_with_zero_width.jpg", [](const QByteArray&) { return QByteArray("\0\0\x12\0", 4); }, 0, false},
        {"exif_clean.jpg", [](const QByteArray& c) { return withExifBlock(c, cleanExifTiff()); }, 1, true},
        {"exif_tag_count_past_end.jpg",
         [](const QByteArray& c) {
             // The date claims 1,048,576 bytes at offset 56, where only 20 follow.
             QByteArray exifIfd = ifd({{0x9003, 2, 0x00100000, 56}}, 0);
             return withExifBlock(c, tiffWithExif({{0x0112, 3, 1, 1}, {0x8769, 4, 1, 38}}, 0, exifIfd + QByteArray(20, 'x')));
         },
         1, false},
        {"exif_offset_loop.jpg",
         [](const QByteArray& c) { return withExifBlock(c, tiffWithExif({{0x0112, 3, 1, 1}, {0x8769, 4, 1, 8}}, 8, {})); }, 1,
         false},
        {"exif_huge_tag.jpg",
         [](const QByteArray& c) {
             // The count is chosen for its overflow: 0x40000001 values of 4 bytes are 0x100000004
             // bytes, which wraps to 4 in 32 bits and would pass a bounds check done at that
             // width.
             return withExifBlock(c, tiffWithExif({{0x0112, 3, 1, 1}, {0x010e, 4, 0x40000001, 8}}, 0, QByteArray(16, 'y')));
         },
         1, false},
        {"exif_entry_count_past_end.jpg",
         [](const QByteArray& c) { return withExifBlock(c, tiffWithExif({{0x0112, 3, 1, 1}}, 0, {}, 0xFFFF)); }, 1, false},
    };
    for (const auto& c : cases) {
        const QString path = TestEnv::root() + "/" + c.name;
        ASSERT_TRUE(writeFile(path, c.make(cleanBytes))) << c.name;
        QImage out;
        EXPECT_EQ(LoadPictureForScreen(path, out, {32, 32}, false, true, true), c.loadResult) << c.name;
        EXPECT_EQ(out.isNull(), c.loadResult == 0) << c.name;
        EXPECT_EQ(!ReadShootingDateText(path).isEmpty(), c.dateReadable) << c.name;
        // Setting the comments depends on the file's own date being readable, not on the date
        // passed in.
        EXPECT_EQ(SetShootingDateComments(path, 2024, 5, 7), c.dateReadable ? 1 : 0) << c.name;
    }
    // The call for exif_clean.jpg succeeded, so the comments are reset before another test runs.
    ResetImageComments();
}

TEST(PictureFile, DamagedPngAndUnsupportedTiffFail)
{
    // PNG whose image-data chunk carries a wrong CRC.
    const QString png = TestEnv::root() + "/png_wrong_crc.png";
    ASSERT_TRUE(quadrants({16, 16}).save(png));
    QByteArray bytes = readFile(png);
    const int idat = bytes.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // A PNG chunk is length, type, data and CRC, so the big-endian length sits in the 4 bytes
    // before the type name.
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + idat - 4);
    // Skipping the 4 type bytes and the data lands on the first CRC byte. XOR with a nonzero value
    // is certain to change it, and the image data itself stays intact.
    bytes[idat + 4 + int(length)] = char(bytes[idat + 4 + int(length)] ^ 0x55);
    writeFile(png, bytes);

    // TIFF with a compression scheme no reader knows.
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    // The pixels follow the header and an IFD of eight entries: 8 + 2 + 96 + 4 = 110. The strip
    // offset entry needs this value, so a change in the number of entries must be made here too.
    const quint32 data = 8 + 2 + 8 * 12 + 4;
    // Apart from compression 65000 the entries agree with each other: 8x8 pixels of 8 bits in one
    // strip of 64 bytes. The failure can then come only from the compression.
    tiff += ifd({{256, 3, 1, 8}, {257, 3, 1, 8}, {258, 3, 1, 8}, {259, 3, 1, 65000}, {262, 3, 1, 1},
                 {273, 4, 1, data}, {278, 3, 1, 8}, {279, 4, 1, 64}},
                0);
    tiff += QByteArray(64, '\x40');
    const QString tif = TestEnv::root() + "/tiff_unknown_compression.tif";
    writeFile(tif, tiff);

    for (const QString& path : {png, tif}) {
        QImage out;
        EXPECT_EQ(LoadPictureForScreen(path, out, {32, 32}, false, true, true), 0) << path.toStdString();
        EXPECT_TRUE(out.isNull());
    }
}

}  // namespace
