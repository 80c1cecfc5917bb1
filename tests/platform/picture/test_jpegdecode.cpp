// The door's own JPEG decode: the very pixels Qt's reader gives for a whole picture, and a scan
// cut short or damaged told from the same decode (Qt's reader keeps the grey libjpeg fills in).
#include "jpegdecode.h"
#include "picturesource.h"

#include "testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <jpeglib.h>

namespace {

// Gradients and rings: scan data long enough to cut in its middle.
QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), ((x * x + y * y) / 40) % 256));
    QPainter p(&image);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 5), size / 2));
    return image;
}

QByteArray written(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, "jpeg");
    w.setProgressiveScanWrite(progressive);
    w.setQuality(90);
    EXPECT_TRUE(w.write(image));
    return bytes;
}

// An inverted CMYK JPEG, as Adobe's programs write them, through libjpeg.
// smooth: gradients only (no detail finer than a pixel or two).
QByteArray cmykJpeg(QSize size, bool progressive = false, bool smooth = false)
{
    unsigned char* out = nullptr;
    unsigned long length = 0;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &length);
    c.image_width = JDIMENSION(size.width());
    c.image_height = JDIMENSION(size.height());
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            JSAMPLE* px = &row[size_t(x) * 4];
            px[0] = JSAMPLE(255 - x * 255 / size.width());
            px[1] = JSAMPLE(255 - y * 255 / size.height());
            px[2] = JSAMPLE(smooth ? 180 : 128 + (x ^ y) % 100);
            px[3] = JSAMPLE(smooth ? 230 : 200 + (x + y) % 50);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(length));
    std::free(out);
    return bytes;
}

// The JPEG with an EXIF block holding only an orientation, right after its start marker.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto put16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)); put16(quint16(v >> 16)); };
    put16(1);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(orientation);
    put16(0);
    put32(0);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + app1 + jpeg.mid(2);
}

// The offset of the first scan's data (after its header).
int scanDataAt(const QByteArray& jpeg)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        if (uchar(jpeg[pos + 1]) == 0xDA) return pos + 2 + length;
        pos += 2 + length;
    }
    return -1;
}

// Cut halfway through the data of its first scan, an end marker written after the cut.
QByteArray cutInScan(const QByteArray& jpeg, bool endMarker = true)
{
    const int data = scanDataAt(jpeg);
    EXPECT_GT(data, 0);
    QByteArray cut = jpeg.left(data + (jpeg.size() - data) / 2);
    while (cut.endsWith('\xFF')) cut.chop(1);  // no half marker left at the cut
    return endMarker ? cut + QByteArray("\xFF\xD9", 2) : cut;
}

QString saved(const char* name, const QByteArray& bytes)
{
    const QString path = TestEnv::root() + u'/' + QString::fromUtf8(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    return path;
}

}  // namespace

TEST(JpegDecode, GivesTheReadersOwnPixelsForAWholePicture)
{
    const QImage colour = scene(QSize(203, 131));
    const struct {
        const char* name;
        QByteArray bytes;
        QSize scaled;  // invalid: none
        bool turn;
    } cases[] = {
        {"baseline", written(colour), {}, false},
        {"progressive", written(colour, true), {}, false},
        {"grey", written(colour.convertToFormat(QImage::Format_Grayscale8)), {}, false},
        {"grey reduced to an eighth", written(colour.convertToFormat(QImage::Format_Grayscale8)), QSize(26, 17), false},
        {"cmyk", cmykJpeg(QSize(97, 61)), {}, false},
        // libjpeg's exact quarter, then a size between its scales (decoded larger, then scaled)
        {"reduced to a quarter", written(colour), QSize(51, 33), false},
        {"reduced to a size between scales", written(colour), QSize(70, 45), false},
        {"turned by its orientation", withOrientation(written(colour), 6), {}, true},
        {"mirrored and turned, reduced", withOrientation(written(colour), 7), QSize(51, 33), true},
        {"bytes after its end", written(colour) + QByteArray(500, '\x5A'), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = saved("whole.jpg", c.bytes);
        QImageReader qt(path);
        qt.setAutoTransform(c.turn);
        if (c.scaled.isValid()) qt.setScaledSize(c.scaled);
        const QImage expected = qt.read();
        ASSERT_FALSE(expected.isNull()) << qt.errorString().toStdString();

        CPictureSource source(path);
        ASSERT_TRUE(source.IsReadable());
        source.Reader().setAutoTransform(c.turn);
        if (c.scaled.isValid()) source.Reader().setScaledSize(c.scaled);
        QImage image;
        QString why;
        ASSERT_TRUE(ReadWholePicture(source.Reader(), &image, &why)) << why.toStdString();
        EXPECT_EQ(image.format(), expected.format());
        EXPECT_EQ(image.size(), expected.size());
        EXPECT_TRUE(image == expected) << "pixels differ from Qt's reader";
        EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
    }
}

TEST(JpegDecode, TellsAScanCutShortOrDamagedThatTheReaderTakesAsWhole)
{
    const QImage colour = scene(QSize(203, 131));
    const QByteArray baseline = withOrientation(written(colour), 1), progressive = written(colour, true);
    QByteArray flipped = baseline;  // a run of the scan's data overwritten: codes no table holds
    const int middle = scanDataAt(baseline) + (baseline.size() - scanDataAt(baseline)) / 3;
    for (int i = 0; i < 64; ++i) flipped[middle + i] = char(i % 2 ? 0xFE : 0x7F);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize scaled;
        JpegDecode expected;
    } cases[] = {
        {"whole", baseline, {}, JpegDecode::Decoded},
        {"cut in its scan, an end marker after the cut", cutInScan(baseline), {}, JpegDecode::Damaged},
        {"the same read at an eighth", cutInScan(baseline), QSize(26, 17), JpegDecode::Damaged},
        {"progressive cut in its first scan, an end marker after", cutInScan(progressive), {}, JpegDecode::Damaged},
        {"cut in its scan, nothing after", cutInScan(baseline, false), {}, JpegDecode::Damaged},
        {"its scan's data overwritten", flipped, {}, JpegDecode::Damaged},
        {"no frame", baseline.left(scanDataAt(baseline) / 2) + QByteArray("\xFF\xD9", 2), {}, JpegDecode::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QImage image;
        EXPECT_EQ(DecodeJpeg(device, c.scaled, &image), c.expected);
        EXPECT_EQ(image.isNull(), c.expected != JpegDecode::Decoded);
        if (c.expected == JpegDecode::Damaged && c.bytes.endsWith("\xFF\xD9")) {
            // What the fault was: Qt's reader gives a picture, greyed where the data stops.
            QBuffer again(&bytes);
            again.open(QIODevice::ReadOnly);
            EXPECT_FALSE(QImageReader(&again, "jpeg").read().isNull());
        }
    }
    // Through the door: the reason is the damaged picture's.
    const QString path = saved("cut.jpg", cutInScan(baseline));
    QString why;
    EXPECT_TRUE(ReadPicture(path, {}, &why).isNull());
    EXPECT_EQ(why, PictureDamagedText());
    EXPECT_TRUE(ReadPictureWithin(path, 40, {}, &why).isNull());
    EXPECT_EQ(why, PictureDamagedText());
}

// A decode held within the budget (a picture read for paper) of a progressive picture, asked for
// less than its scale gives: rows averaged straight into the size asked for, which a smooth
// scaling of Qt's own whole decode matches; a picture cut in its scan is still no picture.
TEST(JpegDecode, WithinTheBudgetAProgressivePictureIsAveragedStraightToTheSizeAsked)
{
    // Gradients and an edge: no detail finer than the result keeps (scalings differ there).
    QImage colour(403, 261, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) colour.setPixel(x, y, qRgb(x * 255 / colour.width(), y * 255 / colour.height(), 90));
    {
        QPainter p(&colour);
        p.fillRect(QRect(100, 60, 180, 120), Qt::yellow);
    }
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {"colour", written(colour, true), QSize(134, 87), QImage::Format_RGB32},
        {"grey", written(colour.convertToFormat(QImage::Format_Grayscale8), true), QSize(100, 65), QImage::Format_Grayscale8},
        {"cmyk", cmykJpeg(QSize(301, 187), true, true), QSize(75, 46), QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = saved("averaged.jpg", c.bytes);
        const QImage expected = QImageReader(path).read().scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QImage image;
        ASSERT_EQ(DecodeJpeg(file, c.size, &image, 64LL * 1024 * 1024), JpegDecode::Decoded);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        double sum = 0;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(sum / (3.0 * c.size.width() * c.size.height()), 6.0) << "the picture itself, averaged";
        file.close();

        const QString cut = saved("averaged-cut.jpg", cutInScan(c.bytes));
        QFile damaged(cut);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        EXPECT_NE(DecodeJpeg(damaged, c.size, &image, 64LL * 1024 * 1024), JpegDecode::Decoded);
        EXPECT_TRUE(image.isNull());
    }
}
