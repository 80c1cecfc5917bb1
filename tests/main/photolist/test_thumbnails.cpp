// The thumbnail renderer, the load limit of the list and the worker's stop protocol.
#include "listviewex.h"
#include "photolistfixture.h"
#include "regularfile.h"
#include "testenv.h"
#include "thumbnailrenderer.h"
#include "thumbnailworker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace listtest;

TEST(ThumbnailRenderer, BadSmallImagesGiveThePlaceholder)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("render"));
    const QString good = dir + QStringLiteral("good.jpg");
    picturetest::makeJpeg(good, QSize(400, 300), {{"Exif.Photo.DateTimeOriginal", "2024:04:01 09:30:00"}});
    const QByteArray bytes = picturetest::readFile(good);
    picturetest::writeFile(dir + QStringLiteral("empty.jpg"), {});
    picturetest::writeFile(dir + QStringLiteral("cut.jpg"), bytes.left(200));
    picturetest::writeFile(dir + QStringLiteral("text.jpg"), "not a picture at all");
    const QImage placeholder = CThumbnailRenderer::Placeholder(100, 100);
    struct Case {
        const char* name;
        bool picture;
    };
    const Case cases[] = {{"good.jpg", true}, {"missing.jpg", false}, {"empty.jpg", false}, {"cut.jpg", false}, {"text.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QString::fromLatin1(c.name);
        const QImage image = CThumbnailRenderer::RenderThumbnail(path, 100, 100);
        EXPECT_EQ(!image.isNull(), c.picture);
        const QImage cell = CThumbnailRenderer::CellImage(path, 100, 100);
        EXPECT_EQ(cell.size(), QSize(100, 100));
        EXPECT_EQ(cell == placeholder, !c.picture);
    }
}

TEST(ThumbnailRenderer, ASmallFolderLinkedOutOfItsWorkShowsNothingFromThere)
{
    const QString work = TestEnv::makeFolder(QStringLiteral("thumbwork"));
    const QString other = TestEnv::makeFolder(QStringLiteral("thumbother"));
    QDir().mkpath(work + QStringLiteral("small"));
    QDir().mkpath(other + QStringLiteral("small"));
    picturetest::makeJpeg(work + QStringLiteral("small/a.jpg"), QSize(400, 300), {});
    picturetest::makeJpeg(other + QStringLiteral("small/a.jpg"), QSize(400, 300), {});
    EXPECT_FALSE(CThumbnailRenderer::RenderThumbnail(work + QStringLiteral("small/a.jpg"), 100, 100).isNull());
    // The work's small folder swapped for a link to another work's while the list shows it.
    ASSERT_TRUE(QDir(work + QStringLiteral("small")).removeRecursively());
    ASSERT_TRUE(QFile::link(other + QStringLiteral("small"), work + QStringLiteral("small")));
    EXPECT_TRUE(CThumbnailRenderer::RenderThumbnail(work + QStringLiteral("small/a.jpg"), 100, 100).isNull());
}

// The small folder as a listing held it: its images are read beneath it whatever is put at its
// name since, and a small folder that is a link out when the listing holds it shows nothing.
TEST(ThumbnailRenderer, ASmallFolderHeldByItsListingShowsOnlyItsOwnImages)
{
    const QString work = TestEnv::makeFolder(QStringLiteral("heldthumbwork"));
    const QString other = TestEnv::makeFolder(QStringLiteral("heldthumbother"));
    QDir().mkpath(work + QStringLiteral("small"));
    QDir().mkpath(other + QStringLiteral("small"));
    QImage green(400, 300, QImage::Format_RGB32), red(400, 300, QImage::Format_RGB32);
    green.fill(Qt::green);
    red.fill(Qt::red);
    ASSERT_TRUE(green.save(work + QStringLiteral("small/a.jpg"), "JPEG"));
    ASSERT_TRUE(red.save(other + QStringLiteral("small/a.jpg"), "JPEG"));
    ASSERT_TRUE(red.save(other + QStringLiteral("small/b.jpg"), "JPEG"));
    const auto shown = [](const QImage& cell) { return cell.isNull() ? QColor() : QColor(cell.pixel(50, 50)); };
    const QString a = QDir::cleanPath(work + QStringLiteral("small/a.jpg")), b = QDir::cleanPath(work + QStringLiteral("small/b.jpg"));
    const CHeldFolder held(CHeldFolder(work), QStringLiteral("small"));
    ASSERT_TRUE(held.IsOpen());
    EXPECT_GT(shown(CThumbnailRenderer::RenderThumbnail(a, 100, 100, &held)).green(), 200);
    // The small folder moved aside and a link to another work's put in its place.
    ASSERT_TRUE(QDir().rename(work + QStringLiteral("small"), work + QStringLiteral("small.old")));
    ASSERT_TRUE(QFile::link(other + QStringLiteral("small"), work + QStringLiteral("small")));
    EXPECT_GT(shown(CThumbnailRenderer::RenderThumbnail(a, 100, 100, &held)).green(), 200);
    EXPECT_TRUE(CThumbnailRenderer::RenderThumbnail(b, 100, 100, &held).isNull());
    // The next listing holds the link: nothing from there.
    const CHeldFolder linked(CHeldFolder(work), QStringLiteral("small"));
    EXPECT_FALSE(linked.IsOpen());
    EXPECT_TRUE(CThumbnailRenderer::RenderThumbnail(a, 100, 100, &linked).isNull());
}

TEST(ThumbnailRenderer, PicturesFitTheCellKeepingTheirProportions)
{
    struct Case {
        int w0, h0, cx, cy, x, y, w, h;
    };
    const Case cases[] = {
        {400, 200, 100, 100, 0, 25, 100, 50},   // wider: centred vertically
        {200, 400, 100, 100, 25, 0, 50, 100},   // taller: centred horizontally
        {400, 400, 100, 100, 0, 0, 100, 100},   // the cell's own proportions: width ratio, y = 0
        {300, 200, 200, 200, 0, 33, 200, 133},
    };
    for (const Case& c : cases) {
        int x, y, w, h;
        CThumbnailRenderer::FitRect(c.w0, c.h0, c.cx, c.cy, &x, &y, &w, &h);
        EXPECT_EQ(QList<int>({x, y, w, h}), QList<int>({c.x, c.y, c.w, c.h})) << c.w0 << "x" << c.h0;
    }
    // A wide red picture: white bands above and below, red in the middle.
    QImage red(400, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QImage cell = CThumbnailRenderer::RenderImage(red, 100, 100);
    EXPECT_EQ(QColor(cell.pixel(50, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(cell.pixel(50, 50)).red(), 255);
}

TEST(ListViewEx, KeepsAtMostTheLoadLimitUnloadingTheFarthestFirst)
{
    CListViewEx list;
    list.resize(600, 500);
    list.SetIconSize(400, 400);
    EXPECT_EQ(list.GetMaxLoaded(), 100);
    for (int r = 0; r < 300; ++r) list.InsertRow(r, QString::number(r));
    QPixmap pm(400, 400);
    pm.fill(Qt::blue);
    // Loading rows 100..199 with the list centred on the row just loaded.
    for (int r = 100; r < 200; ++r) {
        list.SetRowBitmap(r, 1, pm);
        list.UnloadFarThumbnails(r);
        ASSERT_LT(list.GetLoadedCount(), 100) << r;
    }
    // Reaching 99 released 30 of them, the farthest from the centre (the low rows) first.
    EXPECT_EQ(list.GetRowBitmap(100), 0);
    EXPECT_EQ(list.GetRowBitmap(199), 1);
    EXPECT_EQ(list.GetRowBitmap(170), 1);
    int loaded = 0;
    for (int r = 0; r < 300; ++r) loaded += list.GetRowBitmap(r) == 1;
    EXPECT_EQ(loaded, list.GetLoadedCount());

    // A failed row counts as failed only, and keeps its mark through unloading.
    list.SetRowBitmap(5, -1);
    EXPECT_EQ(list.GetFailedCount(), 1);
    EXPECT_EQ(list.GetLoadedCount(), loaded);
    // An index outside 0-2 keeps the size and drops the thumbnails.
    list.SetThumbnailSizeIndex(7);
    EXPECT_EQ(list.CellSize(), QSize(400, 400));
    EXPECT_EQ(list.GetLoadedCount(), 0);
    EXPECT_EQ(list.GetRowBitmap(199), 0);
    list.SetThumbnailSizeIndex(0);
    EXPECT_EQ(list.CellSize(), QSize(100, 100));
    EXPECT_EQ(list.GetMaxLoaded(), 1600);
}

TEST(ListViewEx, HitTestTellsOnBeforeAndAfterACell)
{
    CListViewEx list;
    list.resize(600, 400);
    list.show();
    for (int r = 0; r < 6; ++r) list.InsertRow(r, QString::number(r));
    list.Relayout();
    const QRect r1 = list.visualRect(list.model()->index(1, 0));
    int part = -9;
    EXPECT_EQ(list.HitTestCell(r1.center().x(), r1.center().y(), &part), 1);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(list.HitTestCell(r1.left() + 2, r1.center().y(), &part), 1);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(list.HitTestCell(r1.right() - 2, r1.center().y(), &part), 1);
    EXPECT_EQ(part, 2);
}

TEST(ListViewEx, DragPictureStacksTheSelectionBehindTheDraggedRow)
{
    CListViewEx list;
    list.resize(600, 400);
    list.show();
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    for (int r = 0; r < 3; ++r) {
        list.InsertRow(r, QString::number(r));
        QPixmap pm(100, 100);
        pm.fill(colours[r]);
        list.SetRowBitmap(r, 1, pm);
        list.item(r)->setSelected(true);
    }
    list.Relayout();
    // Row 1 dragged: rows 0 and 2 behind it, the first selected one furthest back.
    const QImage image = list.MakeDragImage(1).toImage();
    ASSERT_EQ(image.size(), QSize(108, 108));
    EXPECT_EQ(image.pixelColor(50, 50), colours[1]);
    EXPECT_EQ(image.pixelColor(102, 102), colours[2]);  // row 2 at (4, 4)
    EXPECT_EQ(image.pixelColor(106, 106), colours[0]);  // row 0 at (8, 8)
    // The cursor keeps its place on the picture.
    const QRect cell = list.visualRect(list.model()->index(1, 0));
    const QPoint hot = list.DragHotSpot(1, cell.topLeft() + QPoint(8 + 30, 4 + 60));
    EXPECT_EQ(hot, QPoint(30, 60));
}

namespace {
// A renderer that blocks inside its decode until released.
struct SlowRender {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    int calls = 0;
    QImage operator()(const QString&, int cx, int cy)
    {
        std::unique_lock lock(m);
        entered = true;
        ++calls;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        QImage image(cx, cy, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }
};
}  // namespace

TEST(ThumbnailWorker, AbortWhileADecodeIsBlockedEndsWithoutDeadlockOrSecondWorker)
{
    SlowRender slow;
    CThumbnailWorker::SetRenderFunction([&](const QString& p, int cx, int cy) { return slow(p, cx, cy); });
    CThumbnailWorker worker;
    struct Ready {
        quint64 generation;
        int row;
        qint32 photoId;
    };
    QList<Ready> ready;
    QObject::connect(&worker, &CThumbnailWorker::thumbnailReady, &worker,
                     [&](quint64 g, int row, qint32 id, const QImage&) { ready.append({g, row, id}); }, Qt::QueuedConnection);
    worker.Start();
    worker.Start();  // a second start while one runs does nothing
    worker.SetJobs({{0, 1, QStringLiteral("a")}, {1, 2, QStringLiteral("b")}}, QSize(100, 100));
    {
        std::unique_lock lock(slow.m);
        slow.cv.wait(lock, [&] { return slow.entered; });
    }
    const quint64 before = worker.Generation();
    // Release the decode only once the abort was asked for, from another thread.
    std::thread releaser([&] {
        while (!worker.AbortRequested()) std::this_thread::yield();
        std::lock_guard lock(slow.m);
        slow.released = true;
        slow.cv.notify_all();
    });
    worker.Stop(0);
    releaser.join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_NE(worker.Generation(), before);
    EXPECT_EQ(slow.calls, 1);  // the second row was never started
    EXPECT_EQ(worker.PendingJobs(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);  // the aborted row is not handed over
    EXPECT_EQ(CThumbnailWorker::PeakRunningWorkers(), 1);

    // Started again it draws new jobs; mode 1 lets the row in hand finish and hand over.
    slow.entered = false;
    worker.Start();
    {
        std::lock_guard lock(slow.m);
        slow.released = true;
    }
    worker.SetJobs({{3, 4, QStringLiteral("c")}}, QSize(100, 100));
    ASSERT_TRUE(waitFor([&] { return ready.count() == 1; }));
    EXPECT_EQ(ready[0].generation, worker.Generation());
    EXPECT_EQ(ready[0].photoId, 4);
    worker.Stop(1);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(CThumbnailWorker::PeakRunningWorkers(), 1);
    CThumbnailWorker::SetRenderFunction({});
}

// The list hands over the visible rows again at every fill step and scroll: a photo whose picture
// is made or on its way is not made a second time, until the list took it or the size changed.
TEST(ThumbnailWorker, APhotoOnItsWayIsNotRenderedAgain)
{
    std::mutex m;
    QStringList rendered;
    CThumbnailWorker::SetRenderFunction([&](const QString& p, int cx, int cy) {
        std::lock_guard lock(m);
        rendered << p;
        return QImage(cx, cy, QImage::Format_RGB32);
    });
    CThumbnailWorker worker;
    int ready = 0;
    QObject::connect(&worker, &CThumbnailWorker::thumbnailReady, &worker, [&] { ++ready; }, Qt::QueuedConnection);
    auto renderedNow = [&] {
        std::lock_guard lock(m);
        return rendered;
    };
    worker.Start();
    const QSize cell(100, 100);
    worker.SetJobs({{0, 1, QStringLiteral("a")}, {1, 2, QStringLiteral("b")}}, cell);
    ASSERT_TRUE(waitFor([&] { return ready == 2; }));
    worker.SetJobs({{0, 1, QStringLiteral("a")}, {1, 2, QStringLiteral("b")}, {2, 3, QStringLiteral("c")}}, cell);
    ASSERT_TRUE(waitFor([&] { return ready == 3; }));
    EXPECT_EQ(renderedNow(), QStringList({"a", "b", "c"}));
    // Taken by the list (and since unloaded, say): made again when asked for.
    worker.Delivered(1);
    worker.SetJobs({{0, 1, QStringLiteral("a")}, {1, 2, QStringLiteral("b")}}, cell);
    ASSERT_TRUE(waitFor([&] { return ready == 4; }));
    // Another cell size: everything is made again.
    worker.SetJobs({{1, 2, QStringLiteral("b")}}, QSize(200, 200));
    ASSERT_TRUE(waitFor([&] { return ready == 5; }));
    worker.Stop(0);
    EXPECT_EQ(renderedNow(), QStringList({"a", "b", "c", "a", "b"}));
    CThumbnailWorker::SetRenderFunction({});
}
