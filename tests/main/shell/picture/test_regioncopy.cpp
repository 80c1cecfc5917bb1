// The region tracker's adjustment and the enlarged copy of a picture region into a frame.
#include "enlargedcopy.h"
#include "pictureviewoptions.h"
#include "ratiorecttracker.h"
#include "picturetestutil.h"
#include "testenv.h"

#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// One row of the adjustment table. The ratio rw:rh is passed in every row but matters only when
// fixed is set: the free rows pass 1:1 and still expect rectangles that are not square.
struct AdjustCase {
    const char* name;
    bool fixed;
    double rw, rh;
    TrackRect in, expected;
};

TEST(RatioRectTracker, KeepsTheRectangleInsideThePictureAndAtItsRatio)
{
    // The bounds start at 10, not 0, so a clamp to the bounds gives a different result from a
    // clamp to zero.
    const TrackRect bounds{10, 10, 210, 160};
    // At 4:3 a height of 60 asks for a width of 80, so the right edge is 20 + 80 = 100. A height
    // of 120 from x = 160 would need width 160 and end at 320, past 210, so the width 40 is kept
    // and the height becomes 30. A height of 1 gives 1.33, cut to 1.
    const AdjustCase cases[] = {
        {"inside stays", false, 1, 1, {20, 20, 80, 60}, {20, 20, 80, 60}},
        {"past the right edge stops there", false, 1, 1, {150, 20, 400, 60}, {150, 20, 210, 60}},
        {"every edge clamped", false, 1, 1, {-5, -5, 500, 500}, {10, 10, 210, 160}},
        {"inverted width becomes 1", false, 1, 1, {50, 20, 40, 60}, {50, 20, 51, 60}},
        {"inverted height becomes 1", false, 1, 1, {50, 60, 90, 20}, {50, 60, 90, 61}},
        {"4:3 width follows height", true, 4, 3, {20, 20, 30, 80}, {20, 20, 100, 80}},
        {"4:3 tall drag near the right edge: height follows width", true, 4, 3, {160, 10, 200, 130}, {160, 10, 200, 40}},
        {"4:3 truncated", true, 4, 3, {20, 20, 30, 21}, {20, 20, 21, 21}},
    };
    for (const auto& c : cases) {
        CRatioRectTracker t;
        t.SetBounds(bounds);
        t.SetFixedRatio(c.fixed);
        t.SetRatio(c.rw, c.rh);
        TrackRect r = c.in;
        t.AdjustRect(0, r);
        EXPECT_EQ(r, c.expected) << c.name;
        // The adjusted rectangle is expected in the tracker's own state as well as in the
        // argument.
        EXPECT_EQ(t.Current(), c.expected) << c.name;
    }
}

TEST(RatioRectTracker, ADragRunsFromItsAnchorEitherWay)
{
    CRatioRectTracker t;
    t.SetBounds({0, 0, 100, 100});
    t.Begin({60, 60});
    // The pointer goes left of the anchor, so 60 becomes the right edge instead of the width being
    // forced to 1. The bottom, 150, is cut to 100.
    t.MoveTo({20, 150});
    EXPECT_EQ(t.Current(), (TrackRect{20, 60, 60, 100}));
    t.End();
    EXPECT_FALSE(t.IsTracking());
}

// Answers the copy's questions from plain fields that a test changes between calls, and records
// each placement and notification in order.
class FakeAlbum : public CEnlargedCopyTarget {
public:
    QString folder;
    bool occupied = false;
    bool skipNames = false;
    QString xmlId;
    struct Placed {
        QSize size;
        QString name;
        int frame, slot;
    };
    QList<Placed> placed;
    QList<QPair<int, QString>> notified;

    QString AlbumFolder() const override { return folder; }
    bool SlotHasPicture(int, int) const override { return occupied; }
    bool SkipJapaneseNames() const override { return skipNames; }
    void PlaceFileInFrame(const QString& file, const QString& name, int frame, int slot) override
    {
        // The size is read during the call, because the copied file is expected to be gone once
        // CopyRegion has returned.
        placed.append({QImage(file).size(), name, frame, slot});
    }
    QString FrameXmlId(int) const override { return xmlId; }
    void NotifyPhotosChanged(int kind, const QString& id) override { notified.append({kind, id}); }
};

TEST(EnlargedCopy, CutsTheRegionPlacesItAndLeavesNoCopyBehind)
{
    FakeAlbum album;
    // The trailing separator is cut off, so the copy has to supply its own between folder and file
    // name.
    album.folder = TestEnv::makeFolder("album").chopped(1);
    const QString photo = makeJpeg(album.folder + "/P1_1.jpg", {800, 600});
    // A leftover under the copy's own file name must neither block the copy nor be placed in its
    // stead.
    writeFile(album.folder + "/EnlargedCopy.jpg", "stale");

    CEnlargedCopy copy;
    // Loaded for 400 x 300 without shrinking: the region is in the picture's own pixels.
    ASSERT_EQ(copy.CopyRegion(album, photo, QStringLiteral("橋脚"), {400, 300}, 10, 20, 120, 90, 3, 2), 1);
    ASSERT_EQ(album.placed.size(), 1);
    EXPECT_EQ(album.placed[0].size, QSize(120, 90));
    EXPECT_EQ(album.placed[0].name, QStringLiteral("橋脚"));
    EXPECT_EQ(album.placed[0].frame, 3);
    EXPECT_EQ(album.placed[0].slot, 2);
    EXPECT_FALSE(QFileInfo::exists(album.folder + "/EnlargedCopy.jpg"));
    EXPECT_TRUE(album.notified.isEmpty()) << "slot 2 tells nobody";

    // Slot 1 of a frame with an XML id: kind 1 into an occupied slot, 2 into an empty one.
    album.xmlId = "X-1";
    album.occupied = true;
    album.skipNames = true;
    // From (700, 500) only 100 x 100 pixels remain in the 800 x 600 picture.
    ASSERT_EQ(copy.CopyRegion(album, photo, QStringLiteral("橋脚"), {400, 300}, 700, 500, 300, 300, 1, 1), 1);
    EXPECT_EQ(album.placed[1].size, QSize(100, 100)) << "cut at the picture's edge";
    EXPECT_TRUE(album.placed[1].name.isEmpty()) << "names not taken";
    album.occupied = false;
    ASSERT_EQ(copy.CopyRegion(album, photo, {}, {400, 300}, 0, 0, 10, 10, 1, 1), 1);
    EXPECT_EQ(album.notified, (QList<QPair<int, QString>>{{1, "X-1"}, {2, "X-1"}}));

    EXPECT_EQ(copy.CopyRegion(album, album.folder + "/missing.jpg", {}, {400, 300}, 0, 0, 10, 10, 1, 1), 0);
    EXPECT_EQ(copy.CopyRegion(album, photo, {}, {400, 300}, 900, 900, 10, 10, 1, 1), 0) << "region outside";
    // Both failed calls return 0 and place nothing, so the count stays at the three successful
    // copies.
    EXPECT_EQ(album.placed.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(album.folder + "/EnlargedCopy.jpg"));
}

}  // namespace
