// Whether a picture file is there whole, told from the file alone: cut short, junk, a folder, a
// file this user may not read.
#include "picturefilecheck.h"
#include "notfoundpicture.h"
#include "picturesource.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>
#include <tiffio.h>
#include <vector>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format));
    return bytes;
}

QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    return img;
}

// A JPEG carrying a small JPEG (a thumbnail, with its own end marker) in an APP1 segment before
// its own data, as cameras write them.
QByteArray jpegWithThumbnail()
{
    const QByteArray main = encoded(picture(320, 240), "JPG"), thumb = encoded(picture(40, 30), "JPG");
    QByteArray app1 = QByteArray("Exif\0\0", 6) + thumb;
    const int length = int(app1.size()) + 2;
    return QByteArrayLiteral("\xFF\xD8\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + app1 + main.mid(2);
}
}  // namespace

TEST(PictureFileCheck, CutShortJunkAndWholeFilesAreTold)
{
    const QByteArray jpeg = encoded(picture(320, 240), "JPG"), png = encoded(picture(320, 240), "PNG"),
                     bmp = encoded(picture(320, 240), "BMP"), thumbed = jpegWithThumbnail();
    const struct {
        const char* name;
        QByteArray bytes;
        PictureFileState state;
    } cases[] = {
        {"whole.jpg", jpeg, PictureFileState::Whole},
        {"trailer.jpg", jpeg + QByteArray(100, 'z'), PictureFileState::Whole},
        {"cut.jpg", jpeg.left(jpeg.size() * 2 / 3), PictureFileState::CutShort},
        {"thumbnail.jpg", thumbed, PictureFileState::Whole},
        {"thumbnail-cut.jpg", thumbed.left(thumbed.size() - 200), PictureFileState::CutShort},
        // As the main program judges them: a camera photo cut before its first scan (its
        // thumbnail whole), a phone photo with its video after its end, a cut one given an end.
        {"cut-before-scan.jpg", thumbed.left(thumbed.lastIndexOf("\xFF\xDA")), PictureFileState::CutShort},
        {"video-after.jpg", jpeg + QByteArray("\0\0\0\x18" "ftypmp42\xFF\xDA\0\x08", 16) + QByteArray(4000, '\x5A'), PictureFileState::Whole},
        {"cut-then-end.jpg", jpeg.left(60) + QByteArray("\xFF\xD9"), PictureFileState::CutShort},
        {"whole.png", png, PictureFileState::Whole},
        {"cut.png", png.left(png.size() / 2), PictureFileState::CutShort},
        {"whole.bmp", bmp, PictureFileState::Whole},
        {"cut.bmp", bmp.left(bmp.size() - 100), PictureFileState::CutShort},
        {"junk.png", QByteArray(4096, 'x'), PictureFileState::NotAPicture},
        {"empty.jpg", QByteArray(), PictureFileState::NotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestEnv::root() + QLatin1Char('/') + QLatin1String(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(CheckPictureFile(path), c.state);
    }
    ASSERT_TRUE(QDir().mkpath(TestEnv::root() + QStringLiteral("/folder.png")));
    EXPECT_EQ(CheckPictureFile(TestEnv::root() + QStringLiteral("/folder.png")), PictureFileState::NotAFile);
    EXPECT_EQ(CheckPictureFile(TestEnv::root() + QStringLiteral("/gone.png")), PictureFileState::Missing);
    EXPECT_EQ(FixedPictureProblem(QStringLiteral("SPL10101.png"), PictureFileState::CutShort),
              QStringLiteral("固定画像「SPL10101.png」は画像として読み込めません。"));
    EXPECT_EQ(FixedPictureProblem(QStringLiteral("SPL10101.png"), PictureFileState::NoPermission),
              QStringLiteral("固定画像「SPL10101.png」は読み取りの権限がないため、読み込めません。"));
}

// A file this user may not read is told as such, not as no picture; the same file made readable
// is whole. As root (whom no permission stops) it is asked as another user.
TEST(PictureFileCheck, AFileThisUserMayNotReadIsToldByItsPermission)
{
    ASSERT_TRUE(QFile::setPermissions(TestEnv::root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString path = TestEnv::root() + QStringLiteral("/locked.png");
    ASSERT_TRUE(picture(64, 48).save(path, "PNG"));
    const auto asked = [&] {
        if (::geteuid() == 0) ::setfsgid(65534), ::setfsuid(65534);
        const PictureFileState state = CheckPictureFile(path);
        if (::geteuid() == 0) ::setfsuid(0), ::setfsgid(0);
        return state;
    };
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    EXPECT_EQ(asked(), PictureFileState::NoPermission);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_EQ(asked(), PictureFileState::Whole);
}

// A TIFF of a few hundred KB stating 16384 x 16384 RGB pixels (lawful: its strips hold them),
// read for the screen as the header editor and the paper read pictures: decoded a band at a
// time to the size shown, never whole.
TEST(PictureFileCheck, ALargeTiffIsReadForTheScreenInBands)
{
    const QString path = TestEnv::root() + QStringLiteral("/large.tif");
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_NE(tif, nullptr);
        const uint32_t side = 16384, rowsPerStrip = 64;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        std::vector<uint8_t> strip(size_t(side) * 3 * rowsPerStrip);
        for (size_t i = 0; i < strip.size(); i += 3) strip[i] = 200, strip[i + 1] = 40, strip[i + 2] = 40;
        for (uint32_t s = 0; s < side / rowsPerStrip; ++s) ASSERT_GE(TIFFWriteEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size())), 0);
        TIFFClose(tif);
    }
    ASSERT_LT(QFileInfo(path).size(), 4 * 1024 * 1024);
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    CPictureSource picture(path);
    ASSERT_TRUE(picture.IsReadable()) << picture.Why().toStdString();
    QSize full;
    const QImage shown = ReadScreenSize(picture.Reader(), 1024, &full);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(full, QSize(16384, 16384));
    ASSERT_EQ(shown.size(), QSize(1024, 1024));
    EXPECT_GT(qRed(shown.pixel(512, 512)), 180);
    // Peak memory (kB): a band and the result, not the gigabyte of the whole picture.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300 * 1024);
}
