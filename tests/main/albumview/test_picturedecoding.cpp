// The shown pages' pictures decoded in the background over a real album of sixty pages (the
// sample's photos, each frame its own file): nearest page first, pages the view moved past not
// at all, pending slotRects drawn plain until their photos arrive.
#include "albumviewfixture.h"
#include "pageolemap.h"
#include "picturedecodequeue.h"
#include "shownpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>

#include <algorithm>

namespace albumviewtest {
namespace {

class PictureDecoding : public SampleAlbumView {
protected:
    void SetUp() override
    {
        openAlbum();
        addPages(58);
        ASSERT_EQ(doc->GetPageCount(), 60);
        CAlbumPageIndex* index = doc->GetPageIndex();
        CAlbumPageStore* store = doc->GetPageStore();
        QStringList photos;
        for (int k = 0; k < 3; ++k) {
            QString file;
            store->GetPictureFile(index->GetPageItem(1, k), 1, file);
            photos << QDir(doc->GetAlbumFolder()).filePath(file);
        }
        // Every frame its own file, so that nothing comes from the shared cache.
        for (int page = 3; page <= 60; ++page)
            for (int k = 0; k < 3; ++k) {
                const QString name = QStringLiteral("decode_%1_%2.jpg").arg(page).arg(k);
                ASSERT_TRUE(QFile::copy(photos[k], QDir(doc->GetAlbumFolder()).filePath(name)));
                store->SetPictureFile(index->GetPageItem(page, k), 1, name);
            }
        CPageOleMap::ClearSharedCache();
        // One worker: the order the decodes begin in is the queue's order.
        CPictureDecodeQueue::SetWorkerCount(1);
        doc->SetAlbumViewKind(1);
        view->SetPageGrid(4, 2);
        view->ShowPage(1, true, false);
    }
    void TearDown() override
    {
        if (view) view->DecodeQueue().SetHeld(false);
        CPictureDecodeQueue::SetWorkerCount(0);
        SampleAlbumView::TearDown();
    }
    QList<QRect> slotsOnScreen() const
    {
        QList<QRect> out;
        for (const CPageRegion& page : view->pageRegions())
            for (const CFrameRegion& f : page.frames)
                for (const CPictureRegion& pic : f.pictures) out << pic.rect().translated(-view->scrollPosition());
        return out;
    }
};

// The share of a rectangle in the sample photos' sky colour.
double skyIn(const QImage& image, const QRect& r)
{
    int sky = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            sky += c.red() >= 140 && c.red() <= 220 && std::abs(c.green() - 190) < 20 && std::abs(c.blue() - 230) < 20;
        }
    return all ? double(sky) / all : 0;
}

TEST_F(PictureDecoding, MovingFarDecodesOnlyThePagesShownAtTheEndNearestFirst)
{
    CPictureDecodeQueue& queue = view->DecodeQueue();
    queue.SetHeld(true);
    queue.ClearDecodeLog();
    // A row of pages a step, as the wheel goes, each step painted.
    for (int top = 1; top <= 41; top += 4) {
        view->ShowPage(top, false, false);
        view->viewport()->grab();
    }
    ASSERT_EQ(view->GetTopPage(), 41);
    const int focus = view->DecodeFocusPage();
    ASSERT_GE(focus, 41);
    ASSERT_LE(focus, 48);
    EXPECT_EQ(view->PicturesPending(), 8 * 3) << "the shown pages wait for all their photos";

    queue.SetHeld(false);
    ASSERT_TRUE(waitForShownPictures(*view));
    const QList<int> log = queue.DecodeLog();
    ASSERT_EQ(log.size(), 8 * 3) << "the pages moved past are not decoded";
    for (int page : log) EXPECT_TRUE(page >= 41 && page <= 48) << page;
    EXPECT_EQ(view->DecodeDistance(log.first()), view->DecodeDistance(focus));
    for (int i = 1; i < log.size(); ++i)
        EXPECT_LE(view->DecodeDistance(log[i - 1]), view->DecodeDistance(log[i])) << "decode " << i << " of page " << log[i];
    for (int page = 41; page <= 48; ++page) {
        const CPageOleMap* cache = view->FindPictureCache(page);
        ASSERT_NE(cache, nullptr) << page;
        for (int e = 0; e < cache->Count(); ++e) EXPECT_EQ(cache->At(e)->state, CPageOleMap::State::Loaded) << page << " " << e;
    }
}

TEST_F(PictureDecoding, ScrollingDownTheGridRanksThePagesAroundTheWindowsMiddleFirst)
{
    CPictureDecodeQueue& queue = view->DecodeQueue();
    queue.SetHeld(true);
    view->ShowPage(41, false, false);
    // Out of fit mode, at 50 %: the two rows no longer fit the window.
    while (view->GetZoom() < 50) view->ZoomIn();
    view->viewport()->grab();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    ASSERT_EQ(view->PicturesPending(), 8 * 3);
    // Asked with the upper row under the window; the window then moves to the lower one.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const int focus = view->DecodeFocusPage();
    ASSERT_GE(focus, 45) << "a page of the lower row under the window's middle";
    queue.ClearDecodeLog();
    queue.SetHeld(false);
    ASSERT_TRUE(waitForShownPictures(*view));
    const QList<int> log = queue.DecodeLog();
    ASSERT_EQ(log.size(), 8 * 3);
    // The page under the middle first, then outwards (not in the order asked).
    EXPECT_EQ(log.mid(0, 3), QList<int>(3, focus));
    for (int i = 1; i < log.size(); ++i)
        EXPECT_LE(view->DecodeDistance(log[i - 1]), view->DecodeDistance(log[i])) << "decode " << i << " of page " << log[i];
}

TEST_F(PictureDecoding, PagesLeftBehindWhileDecodingAreDroppedAndTheNewOnesFollow)
{
    CPictureDecodeQueue& queue = view->DecodeQueue();
    ASSERT_TRUE(waitForShownPictures(*view));
    queue.SetHeld(true);
    queue.ClearDecodeLog();
    view->ShowPage(9, false, false);
    view->viewport()->grab();
    EXPECT_EQ(queue.Outstanding(), 8 * 3);
    // The view moves on before anything of pages 9 to 16 was decoded; back near the top,
    // pages 1 to 8 come from the shared cache.
    view->ShowPage(25, false, false);
    EXPECT_EQ(queue.Outstanding(), 8 * 3) << "pages 9 to 16 dropped, 25 to 32 asked";
    view->ShowPage(1, false, false);
    EXPECT_EQ(queue.Outstanding(), 0);
    EXPECT_EQ(view->PicturesPending(), 0);
    queue.SetHeld(false);
    ASSERT_TRUE(waitForShownPictures(*view));
    EXPECT_TRUE(queue.DecodeLog().isEmpty());
}

TEST_F(PictureDecoding, SlotsArePlainUntilTheirPhotosArriveAndThenShowThem)
{
    CPictureDecodeQueue& queue = view->DecodeQueue();
    queue.SetHeld(true);
    view->ShowPage(33, false, false);
    // The paint does not wait for the decodes.
    const QImage waiting = view->viewport()->grab().toImage();
    const QList<QRect> slotRects = slotsOnScreen();
    ASSERT_EQ(slotRects.size(), 8 * 3);
    for (const QRect& r : slotRects) {
        EXPECT_EQ(waiting.pixelColor(r.center()), QColor(236, 236, 236)) << "pending";
        EXPECT_LT(skyIn(waiting, r), 0.01);
    }

    queue.SetHeld(false);
    ASSERT_TRUE(waitForShownPictures(*view));
    const QImage shot = view->viewport()->grab().toImage();
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    ASSERT_TRUE(shot.save(shots + QStringLiteral("/album-pictures-arrived.png")));
    // Each slot shows its photo: sky over ground, the sky a good part of the slot.
    for (const QRect& r : slotRects) {
        EXPECT_GT(skyIn(shot, r), 0.2) << r.x() << "," << r.y();
        EXPECT_NE(shot.pixelColor(r.center()), QColor(236, 236, 236));
    }
}

}  // namespace
}  // namespace albumviewtest
