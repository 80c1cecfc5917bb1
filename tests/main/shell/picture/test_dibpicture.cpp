// CDibPicture: loading with the album view's trim option, drawing arithmetic, saving; and the
// grey and scaled copies of CShadedBitmap.
#include "dibpicture.h"
#include "drawingrenderer.h"
#include "imagecomments.h"
#include "picturesave.h"
#include "pictureviewoptions.h"
#include "shadedbitmap.h"
#include "picturetestutil.h"
#include "testenv.h"

#include <QImageReader>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

TEST(DibPicture, DrawFitsCentresAndTruncates)
{
    // 100 x 50 into 40 x 40 (right - left = 39): 40 x 20, moved by 0 and 9.
    EXPECT_EQ(CDibPicture::DrawRect({100, 50}, QRect(0, 0, 40, 40), 1, 1), QRect(0, 9, 40, 20));
    EXPECT_EQ(CDibPicture::DrawRect({100, 50}, QRect(10, 20, 40, 40), 0, 1), QRect(10, 20, 40, 20));
    EXPECT_EQ(CDibPicture::DrawRect({100, 50}, QRect(0, 0, 40, 40), 1, 0), QRect(0, 0, 40, 40));
    EXPECT_EQ(CDibPicture::DrawRect({50, 100}, QRect(0, 0, 41, 40), 1, 1), QRect(10, 0, 20, 40));

    CDibPicture picture;
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_EQ(picture.Draw(&painter, QRect(0, 0, 40, 40), 1, SRCCOPY, 1), 1) << "empty: success, nothing drawn";
    EXPECT_EQ(canvas.pixel(20, 20), qRgb(255, 255, 255));

    const QString path = makeJpeg(TestEnv::root() + "/wide.jpg", {100, 50});
    ASSERT_EQ(picture.Load(path, {100, 100}, 1), 1);
    EXPECT_EQ(picture.Draw(&painter, QRect(0, 0, 40, 40), 1, SRCCOPY, 1), 1);
    painter.end();
    EXPECT_EQ(canvas.pixel(20, 5), qRgb(255, 255, 255)) << "above the picture";
    EXPECT_TRUE(near(canvas.pixel(5, 12), Qt::red));
    EXPECT_TRUE(near(canvas.pixel(35, 26), Qt::yellow));
}

TEST(DibPicture, LoadFollowsTheAlbumViewsTrimOptionAndForgetsFailures)
{
    const QString path = makeJpeg(TestEnv::root() + "/photo.jpg", {400, 200});
    CDibPicture picture;
    ASSERT_EQ(picture.Load(path, {100, 100}, 1), 1);
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(100, 50));
    EXPECT_EQ(picture.GetPath(), path);
    EXPECT_EQ(picture.BitCount(), 24);

    SetPictureViewOptionsLookup([] { return PictureViewOptions{1, 0}; });
    ASSERT_EQ(picture.Load(path, {100, 100}, 1), 1);
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(100, 100));
    SetPictureViewOptionsLookup({});

    EXPECT_EQ(picture.Load(TestEnv::root() + "/missing.jpg", {100, 100}, 1), 0);
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_TRUE(picture.GetPath().isEmpty());
    EXPECT_EQ(picture.SaveJpeg(TestEnv::root() + "/out.jpg"), kPictureNothingToSave);
}

TEST(DibPicture, DrawingsShowTheirNameUntilARendererIsRegistered)
{
    CDibPicture picture;
    const QString path = TestEnv::root() + "/plan.FKZ";
    ASSERT_EQ(picture.Load(path, {120, 90}, 1), 1) << "the file need not even exist";
    EXPECT_TRUE(picture.IsDrawing());
    EXPECT_EQ(picture.GetPath(), path);
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(120, 90));

    SetDrawingRenderer([](const QString&, QSize size, QImage& image) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        return true;
    });
    ASSERT_EQ(picture.Load(path, {60, 40}, 1), 1);
    EXPECT_EQ(picture.Image().pixel(30, 20), QColor(Qt::cyan).rgb());
    SetDrawingRenderer({});
    picture.Free();
    EXPECT_FALSE(picture.IsDrawing());
}

TEST(DibPicture, SavesJpegAndBmpAtTheAskedDepth)
{
    ResetImageComments();
    CDibPicture picture;
    ASSERT_EQ(picture.Load(makeJpeg(TestEnv::root() + "/p.jpg", {64, 48}), {64, 48}, 1), 1);
    const struct {
        const char* name;
        int bits;  // 0 = JPEG
        QImage::Format expected;
    } cases[] = {
        {"out.jpg", 0, QImage::Format_RGB32},
        {"out24.bmp", 24, QImage::Format_RGB32},
        {"out8.bmp", 8, QImage::Format_Indexed8},
        {"out1.bmp", 1, QImage::Format_Mono},
    };
    for (const auto& c : cases) {
        const QString path = TestEnv::root() + "/" + c.name;
        ASSERT_EQ(c.bits ? picture.SaveBmp(path, c.bits) : picture.SaveJpeg(path), 1) << c.name;
        QImageReader reader(path);
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(64, 48)) << c.name;
        EXPECT_EQ(back.format(), c.expected) << c.name;
    }
    EXPECT_EQ(picture.SaveJpeg(TestEnv::root() + "/no/such/folder/x.jpg"), kPictureWriteFailed);
}

TEST(DibPicture, QualityFactorMapping)
{
    const int cases[][2] = {{2, 98}, {0, 98}, {255, 1}, {1000, 1}, {129, 49}};
    for (const auto& c : cases) EXPECT_EQ(JpegQualityFromFactor(c[0]), c[1]) << c[0];
}

TEST(ShadedBitmap, GreyAndScaledCopiesLeaveTheTransparentColour)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(255, 0, 255));
    CShadedBitmap bitmap(image);
    bitmap.SetTransparentColor(0xFF00FF);

    const QImage grey = bitmap.CreateGrayCopy({}, 80, 230);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(80, 80, 80));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(230, 230, 230));
    EXPECT_EQ(grey.pixel(2, 0), qRgb(255, 0, 255));

    const QImage brighter = bitmap.CreateScaledCopy({}, 1.1);
    EXPECT_EQ(brighter.pixel(1, 0), qRgb(255, 255, 255)) << "cut at 255";
    EXPECT_EQ(brighter.pixel(2, 0), qRgb(255, 0, 255));
    QImage mid(1, 1, QImage::Format_RGB32);
    mid.setPixel(0, 0, qRgb(100, 50, 10));
    EXPECT_EQ(bitmap.CreateScaledCopy(mid, 0.9).pixel(0, 0), qRgb(90, 45, 9));
    EXPECT_EQ(bitmap.CreateGrayCopy(mid, 100, 100).pixel(0, 0), qRgb(153, 153, 153)) << "low = high: divisor 1";
    EXPECT_TRUE(CShadedBitmap().CreateGrayCopy({}, 80, 230).isNull());
}

}  // namespace

#include "messagebox.h"
#include "oleobjectfile.h"

#include <QPdfWriter>

namespace {

TEST(OleObjectFile, DrawsTheObjectsPictureAndReportsAnUnreadableFile)
{
    const QString path = makeJpeg(TestEnv::root() + "/object.jpg", {200, 100});
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);

    SetPictureViewOptionsLookup([] { return PictureViewOptions{0, 1}; });
    EXPECT_EQ(DrawOleObjectFile(&painter, path, QRect(0, 0, 100, 100), QRect(10, 10, 100, 100)), 1);
    EXPECT_EQ(canvas.pixel(50, 10), qRgb(255, 255, 255)) << "fitted and centred: 100 x 50 at top 25";
    EXPECT_TRUE(near(canvas.pixel(10, 30), Qt::red));

    SetPictureViewOptionsLookup([] { return PictureViewOptions{1, 0}; });
    EXPECT_EQ(DrawOleObjectFile(&painter, path, QRect(0, 0, 100, 100), QRect()), 1);
    EXPECT_TRUE(near(canvas.pixel(10, 10), Qt::red)) << "trimmed: fills the square";
    EXPECT_TRUE(near(canvas.pixel(90, 90), Qt::yellow));
    SetPictureViewOptionsLookup({});

    // A document of another kind shows its name; a missing file is reported.
    writeFile(TestEnv::root() + "/notice.docx", "PK not a picture");
    EXPECT_EQ(DrawOleObjectFile(&painter, TestEnv::root() + "/notice.docx", QRect(0, 0, 100, 100), QRect()), 1);
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    EXPECT_EQ(DrawOleObjectFile(&painter, TestEnv::root() + "/gone.ole", QRect(0, 0, 100, 100), QRect()), 0);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, "OLEオブジェクトの読み込みに失敗しました。");
    EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    MessageBoxScript::clear();
}

TEST(OleObjectFile, PrintingOffsetIsThePrintableAreasCornerOnAPagedDevice)
{
    // A page of 300 dpi whose printable area starts 10 mm and 20 mm from the paper's corner.
    QPdfWriter pdf(TestEnv::root() + "/page.pdf");
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(pdf.setPageMargins(QMarginsF(10, 20, 10, 10), QPageLayout::Millimeter));
    // 10 mm and 20 mm at 300 dpi (the page layout goes through whole points: a pixel or two off).
    EXPECT_NEAR(PrintingOffset(&pdf).x(), 118, 2);
    EXPECT_NEAR(PrintingOffset(&pdf).y(), 236, 2);
    QPainter painter(&pdf);
    EXPECT_EQ(DrawOleObjectFile(&painter, makeJpeg(TestEnv::root() + "/object.jpg", {200, 100}), QRect(500, 500, 300, 300), QRect()), 1);
    painter.end();
    QPageLayout full = pdf.pageLayout();
    full.setMode(QPageLayout::FullPageMode);
    pdf.setPageLayout(full);
    EXPECT_EQ(PrintingOffset(&pdf), QPoint(0, 0)) << "a device that paints the full page";
    QImage screen(10, 10, QImage::Format_RGB32);
    EXPECT_EQ(PrintingOffset(&screen), QPoint(0, 0));
}

}  // namespace
