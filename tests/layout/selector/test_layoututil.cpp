// The layout program's message texts and its small shared routines.
#include "layoututil.h"
#include "messagetext.h"
#include "notfoundpicture.h"
#include "picturesource.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

TEST(MessageText, CodesGiveTheirTextsAndUnknownCodesNothing)
{
    const struct {
        int code, count;
        QString text;
    } cases[] = {
        {10001, 0, QStringLiteral("エラーが発生しました！ 強制終了します。")},
        {20004, 0, QStringLiteral("入力可能文字数(半角80字)を超えています！\r\n現在行の文字数を減らして再実行してください。")},
        {30004, 0, QStringLiteral("貼り付け位置には既にデータが存在します。上書きしてもよろしいですか？")},
        {30005, 0, QStringLiteral("フォルダ名が挿入されるので、最終行の文字列が削除されます。\r\nよろしいですか？")},
        {30006, 3, QStringLiteral("撮影日付とフォルダ名が挿入されるので、下から3行の文字列が削除されます。\r\nよろしいですか？")},
        {50001, 0, QStringLiteral("指定されたアルバムは、他のユーザーによって使用中の可能性があります。\r他のユーザーが使用していないことをご確認の上、再度実行してください。")},
        {60005, 0, QStringLiteral("XML写真情報をｱﾙﾊﾞﾑﾃﾞｰﾀへｺﾋﾟｰします。実行すると元へは戻せません。\rｺﾋﾟｰしてもよろしいですか？")},
        {0, 0, QString()},
        {-1, 0, QString()},
        {10002, 0, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMessageText(c.code, c.count), c.text) << c.code;
}

TEST(LayoutUtil, GridSnapping)
{
    const struct {
        int mode;
        float v, origin;
        double zoom;
        bool perMm, unscaled;
        float want;
    } cases[] = {
        {1, 100, 0, 56.7, false, false, 113.4f},
        {3, 283.5f, 0, 56.7, false, false, 0},     // half a 10 mm step goes to the even line
        {0, 850.5f, 0, 56.7, false, false, 1134},
        {1, 0, 30, 56.7, false, false, 26.7f},
        {1, -100, 0, 56.7, false, false, -113.4f},
        {2, 7.4f, 0, 3, false, true, 5},
        {1, 100, 0, 1.0, true, false, 113.4f},      // magnification 100 %
    };
    for (const auto& c : cases) {
        float x1 = c.v, y1 = c.v, x2 = 1, y2 = 1;
        SnapRectToGrid(c.mode, x1, y1, x2, y2, c.origin, c.origin, c.zoom, c.perMm, c.unscaled);
        EXPECT_NEAR(x1, c.want, 1e-3) << c.mode << " " << c.v;
        EXPECT_NEAR(y1, c.want, 1e-3);
    }
}

TEST(LayoutUtil, RoundingUpToTheGrid)
{
    const struct {
        int mode;
        float mm, want;
    } cases[] = {{3, 20, 20}, {3, 21, 30}, {1, 3.2f, 4}, {5, 6, 10}, {2, 5, 5}};
    for (const auto& c : cases) {
        float x = float(c.mm * 56.7), y = 0, x2 = 1, y2 = 1;
        RoundUpRectToGrid(c.mode, x, y, x2, y2, 0, 0, 56.7, false, false);
        EXPECT_NEAR(x / 56.7, c.want, 1e-3) << c.mode << " " << c.mm;
    }
}

TEST(LayoutUtil, PathTexts)
{
    EXPECT_EQ(TrimAtNull(QStringLiteral("  abc") + QChar(0) + QStringLiteral("xyz  ")), QStringLiteral("abc"));
    EXPECT_EQ(TrimAtNull(QString(QChar(0)) + QStringLiteral("abc")), QString());
    EXPECT_EQ(TrimAtNull(QStringLiteral("   ")), QString());
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral(" /work/A// ")), QStringLiteral("/work/A"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/")), QString());
    QString p = QStringLiteral(" /work/A/ ");
    EXPECT_EQ(AddTrailingBackslash(p), QStringLiteral("/work/A/"));
    EXPECT_EQ(p, QStringLiteral("/work/A/"));

    const QString work = TestEnv::makeFolder(QStringLiteral("Work"));
    EXPECT_EQ(GetLastPathPart(work + QStringLiteral("Album1")), QStringLiteral("Album1"));
    EXPECT_EQ(GetLastPathPart(work + QStringLiteral("Album1/photo.jpg")), QStringLiteral("Album1"));
    EXPECT_EQ(GetLastPathPart(TestEnv::root() + QStringLiteral("/missing/Album1")), QString());

    // The component's check file goes only from a folder named without a dot.
    for (const auto& [name, deleted] : {std::pair{"Album1", true}, {"Album.1", false}}) {
        const QString folder = work + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/CHECK.PHO"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        DeleteCheckDatabase(folder);
        EXPECT_EQ(!QFileInfo::exists(folder + QStringLiteral("/CHECK.PHO")), deleted) << name;
    }
    DeleteCheckDatabase(QString());

    const QString deep = TestEnv::root() + QStringLiteral("/a/b/c/");
    EXPECT_EQ(EnsureFolderPath(deep), 0);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(EnsureFolderPath(deep), 0);
}

// The screen's copy of a picture: a large one scaled once to at most 1024 pixels a side and kept
// on disk for later runs, read again when its file changes; a missing file gives the stand-in, a
// file that is no picture none.
TEST(LayoutUtil, ScreenPictures)
{
    const QString user = TestEnv::root() + QStringLiteral("/screen/User");
    ASSERT_TRUE(QDir().mkpath(user));
    const QString big = user + QStringLiteral("/big.png"), small = user + QStringLiteral("/small.png"), text = user + QStringLiteral("/text.png");
    QImage image(3000, 1500, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(big));
    ASSERT_TRUE(image.copy(0, 0, 200, 100).save(small));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("no picture");
    t.close();

    QImage shown = ScreenPicture(big, user);
    EXPECT_EQ(shown.size(), QSize(1024, 512));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(ScreenPicture(small, user).size(), QSize(200, 100));
    EXPECT_EQ(ScreenPicture(user + QStringLiteral("/gone.png"), user).size(), NotFoundPicture(user).size());
    EXPECT_TRUE(ScreenPicture(text, user).isNull());

    // Only the large picture is kept small on disk, and a new run reads that copy, not the file.
    const QDir view(user + QStringLiteral("/STPIC_VIEW"));
    const QStringList kept = view.entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    EXPECT_EQ(QImage(view.filePath(kept[0])).size(), QSize(1024, 512));
    QImage marked(1024, 512, QImage::Format_RGB32);
    marked.fill(Qt::blue);
    ASSERT_TRUE(marked.save(view.filePath(kept[0]), kept[0].endsWith(QStringLiteral(".png")) ? "PNG" : "JPEG"));
    ForgetScreenPictures();
    const QColor fromKept = ScreenPicture(big, user).pixelColor(10, 10);
    EXPECT_TRUE(fromKept.blue() > 200 && fromKept.green() < 60) << fromKept.name().toStdString();

    // The file written again (a later time): the new picture is shown.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(big));
    QFile again(big);
    ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    ASSERT_TRUE(again.setFileTime(QFileInfo(big).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    again.close();
    EXPECT_EQ(ScreenPicture(big, user).pixelColor(10, 10), QColor(Qt::red));
}

// A phone's photo stored sideways with its turn in EXIF is shown upright, and its size is told
// upright: the header tool places it as the main program shows and prints it.
TEST(LayoutUtil, APhoneTurnedPhotoIsShownUpright)
{
    const QString user = TestEnv::root() + QStringLiteral("/turned/User");
    ASSERT_TRUE(QDir().mkpath(user));
    const QString path = user + QStringLiteral("/phone.jpg");
    QImage stored(300, 200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x) stored.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(stored));
    }
    // An EXIF block of one tag, as a phone writes it: orientation 6 (turn a quarter clockwise).
    const QByteArray exif("\xFF\xE1\x00\x22"
                          "Exif\0\0MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00",
                          36);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeg.left(2) + exif + jpeg.mid(2));
    out.close();
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);

    const QImage shown = ScreenPicture(path, user);
    ASSERT_EQ(shown.size(), QSize(200, 300));
    EXPECT_GT(shown.pixelColor(100, 20).red(), 200) << "the stored left side is the top";
    EXPECT_GT(shown.pixelColor(100, 280).blue(), 200);
    CPictureSource source(path);
    QSize full;
    EXPECT_EQ(ReadScreenSize(source.Reader(), 100, &full).size(), QSize(50, 75));  // decoded at a quarter, upright
    EXPECT_EQ(full, QSize(200, 300));
}
