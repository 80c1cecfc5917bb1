// Pictures above the readers' 128 MB limit are decoded straight to a reduced size, and headers
// that claim more than a picture may have are refused unread.
#include "largepicture.h"
#include "largepicturefixture.h"
#include "picturefile.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// 35 megapixels: 140 MB decoded whole at 4 bytes a pixel.
const QSize kLarge(7000, 5000);

// The colours at the centres of the four quadrants.
void expectQuadrants(const QImage& image, const char* name)
{
    ASSERT_FALSE(image.isNull()) << name;
    const int w = image.width(), h = image.height();
    struct Spot {
        int x, y;
        QColor colour;
    } spots[] = {{w / 4, h / 4, Qt::red}, {3 * w / 4, h / 4, Qt::green}, {w / 4, 3 * h / 4, Qt::blue}, {3 * w / 4, 3 * h / 4, Qt::yellow}};
    for (const Spot& s : spots) EXPECT_EQ(image.pixelColor(s.x, s.y).rgb(), s.colour.rgb()) << name << " at " << s.x << "," << s.y;
}

}  // namespace

TEST(LargePicture, PngAndTiffAboveTheReadersLimitAreDecodedReduced)
{
    struct Case {
        const char* name;
        QString path;
        QByteArray format;
    } cases[] = {
        {"png", largepicture::quadrantsPng(kLarge), "png"},
        {"png of 16 bits a sample", largepicture::quadrantsPng(kLarge, 16), "png"},
        {"tiff in strips", largepicture::quadrantsTiff(kLarge, false), "tiff"},
        {"tiff in tiles", largepicture::quadrantsTiff(kLarge, true), "tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        EXPECT_TRUE(IsLargePicture(kLarge));
        EXPECT_EQ(PictureSizeRefusal(kLarge, QFileInfo(c.path).size()), QString());
        QString why;
        const QImage small = ReadLargePicture(c.path, c.format, QSize(400, 286), &why);
        EXPECT_EQ(small.size(), QSize(400, 286)) << why.toStdString();
        expectQuadrants(small, c.name);
        // The picture layer takes the same road when a reduced picture will do.
        const QImage shown = ReadPictureFile(c.path, QSize(700, 500));
        EXPECT_EQ(shown.size(), QSize(700, 500));
        expectQuadrants(shown, c.name);
    }
}

TEST(LargePicture, HeadersClaimingTooMuchAreRefusedUnread)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("bombs"));
    // Every reason the size judgement gives, in the words a user reads (the print's frame, the
    // conversion's warning): Japanese, naming the cause.
    struct Case {
        const char* name;
        QSize claimed;
        int bodyBytes;
        QString refusal;  // empty: believed
    } cases[] = {
        {"absurd dimensions", QSize(60000, 60000), 100,
         QStringLiteral("画像が大きすぎるため、読み込めません（ヘッダーの示す大きさ 60000 × 60000 画素は、画像として扱える大きさを超えています）")},
        {"absurd side", QSize(70000, 100), 100,
         QStringLiteral("画像が大きすぎるため、読み込めません（ヘッダーの示す大きさ 70000 × 100 画素は、画像として扱える大きさを超えています）")},
        {"tiny file, huge claim", QSize(20000, 15000), 1000, QStringLiteral("画像が壊れているため、読み込めません（%1 バイトのファイルには、ヘッダーの示す大きさ 20000 × 15000 画素の画像は入りません）")},
        {"small picture, small file", QSize(640, 480), 100, QString()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = largepicture::pngClaiming(folder + QString::fromLatin1(c.name) + QStringLiteral(".png"), c.claimed, c.bodyBytes);
        const qint64 bytes = QFileInfo(path).size();
        if (c.refusal.contains(QLatin1String("%1"))) c.refusal = c.refusal.arg(bytes);
        const QString refusal = PictureSizeRefusal(c.claimed, bytes);
        EXPECT_EQ(refusal, c.refusal);
        // Refused or damaged, the picture layer fails at once.
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(ReadPictureFile(path, QSize(400, 300)).isNull());
        EXPECT_LT(clock.elapsed(), 2000);
        if (c.refusal.isEmpty()) continue;
        // The same words on the roads that give a reason: a picture read for paper, a conversion.
        const OutputPicture out = ReadPictureForOutput(path, QSize(400, 300));
        EXPECT_TRUE(out.image.isNull());
        EXPECT_EQ(out.why, c.refusal);
        EXPECT_EQ(PictureFailureText(path), c.refusal);
        if (!IsLargePicture(c.claimed)) continue;  // a small one is converted by a whole read
        QString why;
        const QString target = folder + QString::fromLatin1(c.name) + QStringLiteral(".jpg");
        EXPECT_EQ(ConvertIfLargeToJpeg(path, target, 90, &why), 0);
        EXPECT_EQ(why, c.refusal);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}
