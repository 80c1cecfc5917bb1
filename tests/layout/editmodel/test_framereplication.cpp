// Frame replication as a table: the printable area, frames 1 and 2, the direction and the join
// flag give the frames laid out and their count.
#include "framereplication.h"

#include <gtest/gtest.h>

using namespace layoutedit;

namespace {
// Each row is one page set-up together with the layout expected from it. The test copies a row
// into a fresh EditElements, runs ReplicateFrames once and compares the count, the rectangles and
// the shown flags. A second test repeats the call under different selections, because
// ReplicateFrames also repairs the selection and rounds a selected frame 1. frames[2] is input and
// output at once: its old place can set the gap, and its new place is worked out from that gap.
struct ReplicationCase {
    const char* name;
    int printRight, printBottom;
    TwipRect frame1, frame2;
    bool frame2Shown;
    int direction;
    bool joined;
    int frameCount;
    std::vector<TwipRect> placed;  // frames 2.. as laid out
    // Read only when placed is not empty. The last row has a count of 1, and there the check of
    // the frames past the count covers frame 2.
    bool frame2ContainerShown;
};

// A rectangle reads top, left, height, width, so frame 1 ends at 500 + 1800 = 2300 down and 500 +
// 3000 = 3500 across.
const TwipRect kFrame1{500, 500, 1800, 3000};
const TwipRect kBelow{2400, 500, 1800, 3000};   // 100 twips below frame 1
const TwipRect kBeside{500, 3600, 1800, 3000};  // 100 twips right of frame 1
}  // namespace

TEST(FrameReplication, LaysOutTheFramesWithinThePrintableArea)
{
    // In the first row frame 2 ends at 4200, a third frame would end at 6100, past 6000, and a
    // second column at 6600, past 4000, so the count is 2. An overlapping or hidden frame 2 gives
    // no usable distance, and a gap of 38 is expected instead: 2300 + 38 = 2338. The limits have a
    // slack of two twips: a right edge at 6600 passes with 6598 but not with 6597.
    const ReplicationCase cases[] = {
        {"down: one more frame, the next column does not fit", 4000, 6000, kFrame1, kBelow, true, FramesDown, false, 2,
         {{2400, 500, 1800, 3000}}, true},
        {"across: rows wrap at the right edge", 7000, 6000, kFrame1, kBeside, true, FramesAcross, false, 4,
         {{500, 3600, 1800, 3000}, {2400, 500, 1800, 3000}, {2400, 3600, 1800, 3000}}, true},
        {"joined: frames touch, frame 2 shows no container", 4000, 6000, kFrame1, kBelow, true, FramesDown, true, 3,
         {{2300, 500, 1800, 3000}, {4100, 500, 1800, 3000}}, false},
        {"frame 2 over frame 1: half a handle", 4000, 5000, kFrame1, {2000, 500, 1800, 3000}, true, FramesDown, false, 2,
         {{2338, 500, 1800, 3000}}, true},
        {"frame 2 hidden: half a handle whatever its distance", 4000, 5000, kFrame1, {3000, 500, 1800, 3000}, false, FramesDown,
         false, 2, {{2338, 500, 1800, 3000}}, true},
        {"frame 2 below, direction across: the distance becomes the gap across", 7000, 2400, kFrame1, kBelow, true, FramesAcross,
         false, 2, {{500, 3600, 1800, 3000}}, true},
        {"across: right edges and a bottom on the limit fit", 6600, 4200, kFrame1, kBeside, true, FramesAcross, false, 4,
         {{500, 3600, 1800, 3000}, {2400, 500, 1800, 3000}, {2400, 3600, 1800, 3000}}, true},
        {"down: bottoms and a right edge on the limit fit", 6600, 4200, kFrame1, kBelow, true, FramesDown, false, 4,
         {{2400, 500, 1800, 3000}, {500, 3600, 1800, 3000}, {2400, 3600, 1800, 3000}}, true},
        {"across: two twips past the limit is the preview's rounding", 6598, 4198, kFrame1, kBeside, true, FramesAcross, false, 4,
         {{500, 3600, 1800, 3000}, {2400, 500, 1800, 3000}, {2400, 3600, 1800, 3000}}, true},
        {"across: three twips past the limit wraps", 6597, 4200, kFrame1, kBeside, true, FramesAcross, false, 2,
         {{2400, 500, 1800, 3000}}, true},
        {"frame 1 alone fits", 3600, 2400, kFrame1, kBelow, true, FramesDown, false, 1, {}, false},
    };
    for (const ReplicationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e;
        e.printRight = c.printRight, e.printBottom = c.printBottom;
        e.frames[1] = {c.frame1, true};
        e.frames[2] = {c.frame2, c.frame2Shown};
        // These are marked shown on purpose: the check past the count fails if ReplicateFrames
        // leaves one of them visible.
        for (int n = 3; n <= kFrameCapacity; ++n) e.frames[size_t(n)] = {{1, 1, 1, 1}, true};  // a previous layout
        e.editKind = KindFrame, e.selectedIndex = 1;
        ReplicateFrames(e, c.direction, c.joined);
        EXPECT_EQ(e.frameCount, c.frameCount);
        EXPECT_EQ(e.frames[1].rect, c.frame1);
        for (size_t i = 0; i < c.placed.size(); ++i) {
            const FrameElement& f = e.frames[i + 2];
            EXPECT_EQ(f.rect, c.placed[i]) << "frame " << i + 2;
            // i is 0 for frame 2, the one frame that may be counted and still be hidden, as in the
            // joined row.
            EXPECT_TRUE(i == 0 ? f.shown == c.frame2ContainerShown : f.shown) << "frame " << i + 2;
        }
        for (int n = c.frameCount + 1; n <= kFrameCapacity; ++n) EXPECT_FALSE(e.frames[size_t(n)].shown) << "frame " << n;
        // These limits are measured from frame 1's own corner, so they equal its height and width
        // (1800, not the 2300 of its bottom on the paper).
        EXPECT_EQ(e.frameInBottom, c.frame1.height);
        EXPECT_EQ(e.frameInRight, c.frame1.width);
    }
}

// The selection afterwards: nothing or a hidden frame becomes frame 1; another element keeps its
// selection; the selected frame is placed in whole twips (halves to even).
TEST(FrameReplication, RepairsTheSelectionAndRoundsTheSelectedFrame)
{
    struct Case {
        const char* name;
        int kind, index;
        bool joined;
        int kindAfter, indexAfter;
    } const cases[] = {
        {"nothing selected", KindNone, 0, false, KindFrame, 1},
        {"frame 2 while joined", KindFrame, 2, true, KindFrame, 1},
        {"frame past the count", KindFrame, 9, false, KindFrame, 1},
        {"picture slot 3 with frame 3 placed", KindPicture, 3, false, KindPicture, 3},
        {"frame 2", KindFrame, 2, false, KindFrame, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e;
        // Unjoined, four frames fit down this page, so index 9 is past the count while frames 2
        // and 3 are placed.
        e.printRight = 4000, e.printBottom = 8000;
        // Two different halves are needed to pin the rounding: 500.5 goes down to 500 and 501.5 up
        // to 502, while rounding halves up would give 501 and 502.
        e.frames[1] = {{500.5f, 501.5f, 1800, 3000}, true};
        e.frames[2] = {{2400, 500, 1800, 3000}, true};
        e.editKind = c.kind, e.selectedIndex = c.index;
        ReplicateFrames(e, FramesDown, c.joined);
        EXPECT_EQ(e.editKind, c.kindAfter);
        EXPECT_EQ(e.selectedIndex, c.indexAfter);
        const TwipRect f1 = e.frames[1].rect;
        if (c.indexAfter == 1)
            EXPECT_EQ(f1, (TwipRect{500, 502, 1800, 3000}));
        else
            EXPECT_EQ(f1, (TwipRect{500.5f, 501.5f, 1800, 3000})) << "frame 1 keeps its rectangle when another is selected";
    }
}
