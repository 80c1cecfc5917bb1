// The refusal of a JPEG whose decode would hold too much is told from its headers as the walk
// reads them, without a decoder, and says what libjpeg's own reading of the same header says.
#include "jpegdecode.h"
#include "jpegwalk.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void segment(QByteArray* out, uchar marker, const QByteArray& body)
{
    out->append(char(0xFF));
    out->append(char(marker));
    const int length = int(body.size()) + 2;
    out->append(char(length >> 8));
    out->append(char(length & 0xFF));
    out->append(body);
}

struct Header {
    uchar frame;                 // 0xC0, 0xC1, 0xC2, or another frame marker
    QList<uchar> sampling;       // per component, h << 4 | v
    int firstScanComponents;
    int exifBytes;               // an APP1 before the frame, as a camera writes one
};

// A JPEG's header up to its first scan header: the data after it is no concern of the judgement.
QByteArray headerBytes(const Header& h, int width, int height)
{
    QByteArray out("\xFF\xD8", 2);
    if (h.exifBytes > 0) segment(&out, 0xE1, QByteArray("Exif\0\0", 6) + QByteArray(h.exifBytes, 'x'));
    out.append("\xFF\xFF", 2);  // fill bytes before a marker
    QByteArray frame;
    frame.append(char(8));
    frame.append(char(height >> 8)).append(char(height & 0xFF)).append(char(width >> 8)).append(char(width & 0xFF));
    frame.append(char(h.sampling.size()));
    for (int c = 0; c < h.sampling.size(); ++c) frame.append(char(c + 1)).append(char(h.sampling[c])).append(char(0));
    segment(&out, h.frame, frame);
    QByteArray scan;
    scan.append(char(h.firstScanComponents));
    for (int c = 0; c < h.firstScanComponents; ++c) scan.append(char(c + 1)).append(char(0));
    scan.append(char(0)).append(char(h.frame == 0xC2 ? 0 : 63)).append(char(0));
    segment(&out, 0xDA, scan);
    out.append(QByteArray(64, '\0'));
    out.append("\xFF\xD9", 2);
    return out;
}

}  // namespace

// For each kind of frame, around the size where its coefficients pass the bound: the judgement of
// the file (from its headers) is libjpeg's judgement of the same bytes (a buffer, read by libjpeg).
TEST(JpegHeader, TheRefusalFromTheHeadersIsLibjpegsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Header headers[] = {
        {0xC2, {0x11, 0x11, 0x11}, 1, 0},      // progressive 4:4:4
        {0xC2, {0x22, 0x11, 0x11}, 1, 30000},  // progressive 4:2:0 behind a camera's EXIF
        {0xC2, {0x21, 0x11, 0x11}, 1, 9000},   // progressive 4:2:2
        {0xC2, {0x11}, 1, 0},                  // progressive grey
        {0xC2, {0x12, 0x11, 0x11, 0x11}, 1, 0},  // progressive, four components
        {0xC0, {0x22, 0x11, 0x11}, 1, 0},      // baseline, each component a scan of its own
        {0xC1, {0x11, 0x11, 0x11}, 2, 0},      // extended, two components in the first scan
        {0xC0, {0x22, 0x11, 0x11}, 3, 60000},  // baseline interleaved: decoded a band at a time
        {0xC0, {0x11}, 1, 0},                  // baseline grey
    };
    int refused = 0, taken = 0;
    for (const Header& h : headers) {
        int maxH = 1, maxV = 1;
        for (uchar s : h.sampling) {
            maxH = qMax(maxH, s >> 4);
            maxV = qMax(maxV, s & 15);
        }
        // A square picture whose blocks just pass the bound, and sizes around it, odd ones too.
        int side = 8;
        while (side < 65000) {
            QBuffer probe;
            probe.setData(headerBytes(h, side, side));
            probe.open(QIODevice::ReadOnly);
            if (!JpegDecodeRefusal(probe).isEmpty()) break;
            side += 512;
        }
        for (int w : {side - 513, side - 17, side - 1, side, side + 1, side + 15, side + 16}) {
            for (int hgt : {side - 9, side, side + 7}) {
                if (w < 1 || hgt < 1 || w > 65500 || hgt > 65500) continue;
                SCOPED_TRACE(QStringLiteral("frame %1, %2 components, %3 x %4").arg(h.frame, 0, 16).arg(h.sampling.size()).arg(w).arg(hgt).toStdString());
                const QByteArray bytes = headerBytes(h, w, hgt);
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                const QString byLibjpeg = JpegDecodeRefusal(buffer);
                QFile file(dir.filePath(QStringLiteral("h.jpg")));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
                file.close();
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                JpegHeader header;
                ASSERT_TRUE(ReadJpegHeader(file.handle(), &header));
                EXPECT_EQ(header.size, QSize(w, hgt));
                EXPECT_EQ(header.firstScanComponents, h.firstScanComponents);
                ASSERT_TRUE(file.seek(5));
                EXPECT_EQ(JpegDecodeRefusal(file), byLibjpeg);
                EXPECT_EQ(file.pos(), 5);
                (byLibjpeg.isEmpty() ? taken : refused)++;
            }
        }
    }
    // Both sides of the bound were met.
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
}

// What the headers alone do not tell as the walk reads them goes to libjpeg: a header it reads
// leniently (bytes between segments), a frame of another coding.
TEST(JpegHeader, AHeaderTheWalkDoesNotReadIsJudgedByLibjpeg)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray stray = headerBytes({0xC2, {0x11, 0x11, 0x11}, 1, 0}, 20000, 20000);
    stray.insert(2, "junk");
    const QByteArray arithmetic = headerBytes({0xCA, {0x11, 0x11, 0x11}, 1, 0}, 20000, 20000);
    const QByteArray small = headerBytes({0xCA, {0x11, 0x11, 0x11}, 1, 0}, 2000, 2000);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const Case cases[] = {{"bytes before a marker", stray, true}, {"arithmetic progressive", arithmetic, true}, {"arithmetic, small", small, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QStringLiteral("h.jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(c.bytes) == c.bytes.size());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(JpegDecodeRefusal(file).isEmpty(), !c.refused);
    }
}
