// The image view of the photo dialogs: display modes, display-only adjustments, the changes of
// the picture (rotation, crop) in the order the dialogs call them, saving and mouse events.
#include "decodebudget.h"
#include "largejpeg.h"
#include "lead.h"
#include "memorygroup.h"
#include "picturesave.h"
#include "picturetestutil.h"
#include "shotcheck.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

TEST(Lead, DisplayAdjustmentValues)
{
    const struct {
        int value, brightness, contrast, gamma, expected;
    } cases[] = {
        {100, 0, 0, 100, 100},   {100, 1000, 0, 100, 255}, {100, -200, 0, 100, 49}, {200, 0, -1000, 100, 128},
        {0, 0, 1000, 100, 0},    {160, 0, 250, 100, 192},  {64, 0, 0, 200, 128},     {64, 0, 0, 50, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLead::AdjustedValue(c.value, c.brightness, c.contrast, c.gamma), c.expected)
            << c.value << " " << c.brightness << " " << c.contrast << " " << c.gamma;
}

TEST(Lead, LoadsUprightAndLaysOutByMode)
{
    const QString path = makeJpeg(TestEnv::root() + "/p.jpg", {320, 240}, {{"Exif.Image.Orientation", "6"}});
    CLead view;
    view.resize(200, 200);
    EXPECT_EQ(view.GetProp01(), 0);
    ASSERT_EQ(view.Load(path, 24, 0, 1), 0);
    EXPECT_NE(view.GetProp01(), 0);
    EXPECT_EQ(view.GetBitmapWidth(), 240.0f);
    EXPECT_EQ(view.GetBitmapHeight(), 320.0f);
    EXPECT_EQ(view.GetProp2B(), kPictureFormatJpeg);
    EXPECT_EQ(view.GetProp2A(), 24);

    view.SetProp9A(CLead::kPaintFit);
    EXPECT_EQ(QSizeF(view.GetDstWidth(), view.GetDstHeight()), QSizeF(150, 200));
    EXPECT_FLOAT_EQ(view.GetProp9B(), 62.5f);
    view.SetProp9B(50);
    view.SetProp9A(CLead::kPaintZoom);
    EXPECT_EQ(QSizeF(view.GetDstWidth(), view.GetDstHeight()), QSizeF(120, 160));
    view.SetProp9A(CLead::kPaintNormal);
    view.SetDstLeft(-10);
    view.SetDstWidth(480);
    EXPECT_EQ(view.GetDstLeft(), -10.0f);
    EXPECT_EQ(view.GetDstWidth(), 480.0f);

    EXPECT_EQ(view.Load(TestEnv::root() + "/missing.jpg", 24, 0, 1), -1);
    EXPECT_EQ(view.GetProp01(), 0) << "a failed load shows nothing, not the previous picture";
}

TEST(Lead, DisplayAdjustmentsLeaveThePictureAlone)
{
    CLead view;
    view.resize(100, 100);
    QImage grey(100, 100, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    view.SetPicture(grey);
    view.SetProp9A(CLead::kPaintFit);
    view.SetPropAE(500);
    EXPECT_EQ(view.Picture().pixel(50, 50), qRgb(100, 100, 100));
    EXPECT_TRUE(near(view.grab().toImage().pixel(50, 50), QColor(228, 228, 228), 2));

    view.SetPropAE(0);
    view.Invoke132(500);
    EXPECT_TRUE(near(view.Picture().pixel(50, 50), QColor(228, 228, 228), 2)) << "Invoke132 changes the pixels";
}

TEST(Lead, RotationAndTheCropSequenceOfTheEditWindow)
{
    CLead view;
    view.resize(300, 300);
    ASSERT_EQ(view.Load(makeJpeg(TestEnv::root() + "/p.jpg", {200, 100}), 24, 0, 1), 0);
    view.Invoke141(9000, 1, 0);
    EXPECT_EQ(view.Picture().size(), QSize(100, 200));
    EXPECT_TRUE(near(view.Picture().pixel(75, 25), Qt::red)) << "a right turn puts the top-left quadrant top-right";
    view.Invoke141(-9000, 1, 0);
    EXPECT_EQ(view.Picture().size(), QSize(200, 100));
    view.Invoke141(4500, 1, 0xFFFFFF);
    EXPECT_EQ(view.Picture().size(), QSize(213, 213));
    EXPECT_EQ(view.Picture().pixel(0, 0), qRgb(255, 255, 255)) << "uncovered corners filled";
    view.Invoke141(-4500, 0, 0);
    EXPECT_EQ(view.Picture().size(), QSize(213, 213)) << "flag 0 keeps the size";

    ASSERT_EQ(view.Load(TestEnv::root() + "/p.jpg", 24, 0, 1), 0);
    view.SetProp6B(false);
    view.SetProp6A(0);
    view.Invoke18D(100, 50, 80, 40, 1);
    view.SetProp69(0);
    view.SetProp6A(view.GetProp01());
    view.SetProp9B(100);
    view.SetProp01(view.GetProp6A());
    view.SetProp6A(0);
    view.Invoke185();
    EXPECT_EQ(view.Picture().size(), QSize(80, 40)) << "only the selected rectangle is held";
    EXPECT_TRUE(near(view.Picture().pixel(40, 20), Qt::yellow));
    EXPECT_NE(view.GetProp01(), 0);

    const QString saved = TestEnv::root() + "/cut.jpg";
    EXPECT_EQ(view.Save(saved, kPictureFormatJpeg, 24, 2, 0), 0);
    EXPECT_EQ(QImage(saved).size(), QSize(80, 40));
    EXPECT_EQ(view.Save(TestEnv::root() + "/cut.xyz", 12345, 24, 2, 0), -1);
}

// A two-colour photo (a 1-bit palette PNG, red and blue) turned and brightened in the edit window
// is saved at its own depth in its own colours, and so is the small image made from it.
TEST(Lead, AnEditedTwoColourPngKeepsItsColours)
{
    QImage two(60, 40, QImage::Format_Mono);
    two.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x) two.setPixel(x, y, x < 30 ? 0 : 1);
    const QString file = TestEnv::root() + "/two.png";
    ASSERT_TRUE(two.save(file, "PNG"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray head = written.read(26);
    ASSERT_EQ(head.mid(24, 2), QByteArray("\x01\x03", 2)) << "a real 1-bit palette PNG";

    CLead view;
    ASSERT_EQ(view.Load(file, 0, 0, 1), 0);
    ASSERT_EQ(view.GetProp2A(), 1);
    view.Invoke141(9000, 1, 0);
    view.Invoke132(100);
    ASSERT_EQ(view.Save(file, kPictureFormatPng, view.GetProp2A(), 2, 0), 0);
    const QImage saved(file);
    ASSERT_EQ(saved.size(), QSize(40, 60));
    EXPECT_EQ(saved.depth(), 1);
    const QRgb top = saved.pixel(20, 10), bottom = saved.pixel(20, 50);
    EXPECT_TRUE(qRed(top) > 200 && qBlue(top) < 60) << std::hex << top << " (red, turned to the top)";
    EXPECT_TRUE(qBlue(bottom) > 200 && qRed(bottom) < 60) << std::hex << bottom << " (blue, turned to the bottom)";
}

TEST(Lead, ReportsTheMouse)
{
    CLead view;
    view.resize(100, 100);
    QList<QList<QVariant>> down, up;
    QObject::connect(&view, &CLead::MouseDown, [&](int b, int m, float x, float y) { down.append({b, m, x, y}); });
    QObject::connect(&view, &CLead::MouseUp, [&](int b, int m, float x, float y) { up.append({b, m, x, y}); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 50), QPointF(40, 50), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].toInt(), int(Qt::LeftButton));
    EXPECT_EQ(down[0][1].toInt(), int(Qt::ShiftModifier));
    EXPECT_EQ(down[0][2].toFloat(), 12.0f);
    EXPECT_EQ(down[0][3].toFloat(), 34.0f);
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up[0][0].toInt(), int(Qt::RightButton));
}

TEST(Lead, Screenshot)
{
    // A photo of a site drawn in code: sky, ground, a pier; shown fitted, slightly brightened,
    // with a selection band.
    QImage photo(640, 480, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, 300);
        sky.setColorAt(0, QColor(90, 140, 210));
        sky.setColorAt(1, QColor(200, 220, 240));
        p.fillRect(0, 0, 640, 300, sky);
        p.fillRect(0, 300, 640, 180, QColor(120, 100, 70));
        p.fillRect(270, 120, 100, 260, QColor(170, 170, 165));
        p.fillRect(200, 110, 240, 30, QColor(150, 150, 145));
    }
    const QString path = TestEnv::root() + "/site.jpg";
    ASSERT_TRUE(saveJpeg(photo, path));
    QWidget window;
    window.resize(420, 330);
    CLead view(&window);
    view.setGeometry(10, 10, 400, 300);
    ASSERT_EQ(view.Load(path, 24, 0, 1), 0);
    view.SetProp9A(CLead::kPaintFit);
    view.SetPropAE(100);
    view.Invoke1AE(160, 60, 90, 170);
    window.show();
    const QImage shot = window.grab().toImage();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(RZ_SCREENSHOT_DIR) + "/image_view.png"));

    EXPECT_TRUE(shot::VisibleInside(&view, &window));
    // Fitted: the 640 x 480 photo fills the 400 x 300 view, each part brightened at its place.
    const auto brightened = [](QRgb c) {
        return QColor(CLead::AdjustedValue(qRed(c), 100, 0, 100), CLead::AdjustedValue(qGreen(c), 100, 0, 100),
                      CLead::AdjustedValue(qBlue(c), 100, 0, 100));
    };
    const struct {
        const char* part;
        QPoint inPhoto;
    } parts[] = {{"sky", {60, 40}}, {"ground", {100, 420}}, {"pier", {320, 300}}, {"beam", {420, 125}}, {"ground right", {600, 460}}};
    for (const auto& p : parts) {
        const QPoint at = QPoint(10, 10) + QPoint(qRound(p.inPhoto.x() * 0.625), qRound(p.inPhoto.y() * 0.625));
        EXPECT_TRUE(shot::HasColour(shot, QRect(at - QPoint(2, 2), QSize(5, 5)), brightened(photo.pixel(p.inPhoto)), 12)) << p.part;
    }
    // The selection band: white under black dashes along each side, over the picture.
    // (An outline of 90 x 170 covers the pixels from the band's left to left + 90.)
    const QPoint tl(170, 70), tr(170 + 90, 70), bl(170, 70 + 170), br(170 + 90, 70 + 170);
    for (const QLine& side : {QLine(tl, tr), QLine(bl, br), QLine(tl, bl), QLine(tr, br)}) {
        int black = 0, white = 0, all = 0;
        const QPoint step = side.dx() ? QPoint(1, 0) : QPoint(0, 1);
        for (QPoint p = side.p1() + 4 * step; p != side.p2() - 4 * step; p += step, ++all) {
            black += shot::distance(shot.pixel(p), Qt::black) < 40;
            white += shot::distance(shot.pixel(p), Qt::white) < 40;
        }
        EXPECT_GT(black * 4, all) << side.p1().x() << "," << side.p1().y();
        EXPECT_GT(white * 6, all) << side.p1().x() << "," << side.p1().y();
        EXPECT_GT((black + white) * 10, all * 9) << side.p1().x() << "," << side.p1().y();
    }
}

// In a 1 GiB memory group, a 64 MP progressive photo (9248 x 6936) shown at its own size for
// editing is turned, brightened on the screen, turned again, brightened again and the brightness
// burnt in, each change saved as the detail screen saves it: the program is never killed; the
// screen's adjustments make no copy of the whole picture; a turn that finds no room beside the
// picture is refused in words naming the memory limit and leaves the picture as it was.
TEST(Lead, ASeriesOfEditsOnA64MegapixelPhotoStaysWithinA1GiBGroup)
{
    constexpr qint64 kMiB = 1024 * 1024, kLimit = 1024 * kMiB;
    constexpr int kWidth = 9248, kHeight = 6936;
    if (qEnvironmentVariableIsSet("RZ_LEAD_IN_GROUP")) {
        // The child, in the group.
        const QString photo = qEnvironmentVariable("RZ_LEAD_IN_GROUP");
        CLead view;
        view.resize(800, 600);
        std::printf("loaded %d\n", int(view.Load(photo, 24, 0, 1) == 0 && view.Picture().size() == QSize(kWidth, kHeight)));
        std::fflush(stdout);
        const auto save = [&] { return view.Save(photo, kPictureFormatJpeg, 24, 2, 0) == 0; };
        bool done = view.Invoke141(9000, 1, 0xFFFFFF) == 0 && save();
        view.SetPropAE(300);
        view.grab();
        done = done && view.Invoke141(9000, 1, 0xFFFFFF) == 0 && save();
        view.SetPropAE(600);
        view.grab();
        done = done && view.Invoke132(600) == 0 && save();
        view.SetPropAE(0);
        std::printf("edits %d\n", int(done && view.Picture().size() == QSize(kWidth, kHeight)));
        // A turn with no room beside the picture: a neighbour of its own takes all but a little.
        qint64 held = -1;
        CDecodeBudget::MemoryLimit(QStringLiteral("/proc/self/cgroup"), QStringLiteral("/sys/fs/cgroup"), &held);
        QProcess crowd;
        crowd.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys; b = bytearray(b'\\x01') * %1; print('held', flush=True); sys.stdin.read()").arg(kLimit - held - 200 * kMiB)});
        const bool crowded = crowd.waitForReadyRead(60000) && crowd.readAllStandardOutput().contains("held");
        const QImage before = view.Picture();
        const bool refused = crowded && view.Invoke141(9000, 1, 0xFFFFFF) != 0 && view.Picture().cacheKey() == before.cacheKey() &&
                             view.ChangeFailure().contains(QStringLiteral("メモリの上限（1024 MB）"));
        std::printf("refused %d %s\n", int(refused), qPrintable(view.ChangeFailure()));
        // Nor is the photo read whole again beside it: shown reduced for the room (to be read whole
        // when there is room) or refused in words naming the limit, not the photo's size.
        CLead other;
        const bool loaded = other.Load(photo, 24, 0, 1) == 0;
        const bool judged = loaded ? other.ReducedForRoom() && other.ReducedFrom() == QSize(kWidth, kHeight)
                                   : other.LoadFailure().contains(QStringLiteral("メモリの上限（1024 MB）"));
        std::printf("load refused %d %d %s\n", int(judged), int(loaded), qPrintable(other.LoadFailure()));
        std::fflush(stdout);
        crowd.closeWriteChannel();
        crowd.waitForFinished(30000);
        return;
    }
    MemoryGroup group(QStringLiteral("lead-edits"), kLimit);
    if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
    const QString photo = TestEnv::root() + "/big.jpg";
    writeLargeJpegApart(photo, kWidth, kHeight, true);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_LEAD_IN_GROUP"), photo);
    env.remove(QStringLiteral("GTEST_FILTER"));
    child.setProcessEnvironment(env);
    group.Start(child, QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Lead.ASeriesOfEditsOnA64MegapixelPhotoStaysWithinA1GiBGroup")});
    ASSERT_TRUE(child.waitForFinished(600000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed within the limit: " << out.toStdString();
    EXPECT_TRUE(out.contains("loaded 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("edits 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("refused 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("load refused 1")) << out.toStdString();
}

}  // namespace
