// Pictures too large to decode whole, read a band at a time: a BMP of every kind Qt's reader
// takes gives the same pixels as that reader, a damaged one is named in Japanese; and a picture
// converted at its own size comes out turned as its orientation tag says, whatever the tag.
#include "largepicture.h"
#include "picturesource.h"
#include "quadrantpictures.h"
#include "testenv.h"

#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

const QSize kSmall(70, 46);  // odd halves in neither side: every row padding is met

QString variantName(const quadrants::BmpVariant& v)
{
    return QStringLiteral("bmp-%1bit-c%2-%3-h%4.bmp").arg(v.bits).arg(v.compression).arg(v.topDown ? QLatin1String("top") : QLatin1String("bottom")).arg(v.headerSize);
}

}  // namespace

TEST(LargeBmp, EveryKindReadsAsQtsReaderReadsIt)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("bmp"));
    const quadrants::BmpVariant variants[] = {
        {1, 0, false, 40},  {4, 0, false, 40}, {8, 0, false, 40}, {8, 0, true, 40},  {8, 0, false, 12}, {24, 0, false, 12},
        {16, 0, false, 40}, {16, 3, false, 40}, {24, 0, false, 40}, {24, 0, true, 124}, {32, 0, false, 40}, {32, 3, false, 124},
        {8, 1, false, 40},  {4, 2, false, 40},
    };
    for (const quadrants::BmpVariant& v : variants) {
        const QString path = folder + variantName(v);
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(quadrants::writeBmp(path, kSmall, v));
        const QImage qt = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(qt.size(), kSmall) << "Qt's reader does not take this variant";
        QString why;
        const QImage banded = ReadLargePicture(path, "bmp", kSmall, &why);
        ASSERT_EQ(banded.size(), kSmall) << why.toStdString();
        int differing = 0;
        for (int y = 0; y < kSmall.height(); ++y)
            for (int x = 0; x < kSmall.width(); ++x) {
                const QRgb a = banded.pixel(x, y), b = qt.pixel(x, y);
                // Qt widens 5 and 6 bits by a shift, this reader to the full 255.
                differing += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8 || qAlpha(a) != qAlpha(b);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(banded.pixel(kSmall.width() / 4, 1), quadrants::bmpColourAt(kSmall.width() / 4, 1, kSmall, v.bits) | 0xFF000000u);
        // Reduced, each result pixel is its part of the picture.
        const QImage reduced = ReadLargePicture(path, "bmp", QSize(10, 6), &why);
        ASSERT_EQ(reduced.size(), QSize(10, 6)) << why.toStdString();
        EXPECT_EQ(reduced.pixel(8, 5) & 0xFFFFFF, quadrants::bmpColourAt(kSmall.width() - 1, kSmall.height() - 1, kSmall, v.bits) & 0xFFFFFF);
        // At its own size as a JPEG, from the first row whatever order the file keeps them in.
        const QString jpeg = folder + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg");
        ASSERT_TRUE(ConvertLargePictureToJpeg(path, "bmp", jpeg, 95, &why)) << why.toStdString();
        QString unlike;
        EXPECT_TRUE(quadrants::sameQuadrants(QImage(jpeg), qt, &unlike)) << unlike.toStdString();
    }
}

TEST(LargeBmp, ACutOrUntakenBmpIsNamedInJapanese)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("cut"));
    const QString whole = folder + QStringLiteral("whole.bmp");
    ASSERT_TRUE(quadrants::writeBmp(whole, kSmall));
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"cut in its rows", bytes.left(bytes.size() - 300), PictureDamagedText()},
        {"cut in its header", bytes.left(30), PictureDamagedText()},
        {"of a compression no reader takes", QByteArray(bytes).replace(30, 1, "\x04"), QStringLiteral("画像を読み込めません（この種類の BMP は読み込めません）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QString::fromLatin1(c.name) + QStringLiteral(".bmp");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(c.bytes) == c.bytes.size());
        out.close();
        QString why;
        EXPECT_TRUE(ReadLargePicture(path, "bmp", QSize(10, 6), &why).isNull());
        EXPECT_EQ(why, c.why);
        const QString jpeg = folder + QString::fromLatin1(c.name) + QStringLiteral(".jpg");
        EXPECT_FALSE(ConvertLargePictureToJpeg(path, "bmp", jpeg, 95, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(QFileInfo::exists(jpeg)) << "a part of a conversion was left";
    }
}

// Every orientation tag a TIFF can carry: the converted JPEG is the picture as Qt's reader turns
// it, and carries no tag of its own; the stage it was turned through is left nowhere.
TEST(LargeBmp, AConvertedPictureIsTurnedAsItsTagSays)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("turned"));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString tiff = folder + QStringLiteral("o%1.tif").arg(orientation);
        ASSERT_TRUE(quadrants::writeTiff(tiff, kSmall, orientation));
        QImageReader reader(tiff);
        const QImageIOHandler::Transformations turn = reader.transformation();
        const QImage upright = quadrants::uprightDecode(tiff);
        ASSERT_FALSE(upright.isNull());
        const QString jpeg = folder + QStringLiteral("o%1.jpg").arg(orientation);
        QString why;
        ASSERT_TRUE(ConvertLargePictureToJpeg(tiff, "tiff", jpeg, 95, &why, turn)) << why.toStdString();
        QImageReader written(jpeg);
        EXPECT_EQ(written.transformation(), QImageIOHandler::TransformationNone);
        QString unlike;
        EXPECT_TRUE(quadrants::sameQuadrants(written.read(), upright, &unlike)) << unlike.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("stage")), QStringList());
    }
}
