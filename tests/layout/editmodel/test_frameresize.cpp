// Frame 1 resized with its paper handles: the sides follow the pointer within the smallest size,
// the printable area and what frame 1 holds; the copies are hidden while the size changes and
// come back on release with frame 2 at the interval it had.
#include "frameresize.h"
#include "framereplication.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

// Runs a handle drag on frame 1 as plain calls and checks the rectangles that result.
// ResizeFrame1Step changes frame 1 and hides the copies, and EndFrame1Resize lays the copies out
// again. Frame 2's interval has to be read before the step, because frame 2 is hidden afterwards.
// The first two tests stop after the step, and the last one goes on to the release.
TEST(FrameResize, HandlesKeepTheLimits)
{
    // SmallPage: frame 1 (top 500, left 500, 1800 x 3000), printable 374-6160 x 440-4400, 22 twips
    // a millimetre (smallest frame 484 x 704), a picture slot reaching to (1300, 1100).
    struct Case {
        const char* name;
        // The rows use 0 for the upper left corner, 1 left, 3 bottom, 4 lower right, 5 right and 7
        // top. A side that is not dragged stays put: with handle 7 the bottom stays at 2300, the
        // contents need 1100, and so the top stops at 1200.
        int handle;
        float dH, dV;
        bool empty;
        TwipRect after;
    } const cases[] = {
        {"lower right corner grows both", 4, 200, 300, false, {500, 500, 2100, 3200}},
        {"upper left corner keeps the far sides", 0, 100, 50, false, {550, 600, 1750, 2900}},
        {"past the printable area's upper left", 0, -200, -300, false, {374, 440, 1926, 3060}},
        {"past its right side", 5, 2000, 0, false, {500, 500, 1800, 3900}},
        {"the bottom handle moves no side across", 3, 400, 100, false, {500, 500, 1900, 3000}},
        {"lower than 22 mm: the contents win", 3, 0, -1500, false, {500, 500, 1100, 3000}},
        {"empty frame: down to 22 mm", 3, 0, -1500, true, {500, 500, 484, 3000}},
        {"top side down to the contents", 7, 0, 1500, false, {1200, 500, 1100, 3000}},
        {"left side right to the contents", 1, 2500, 0, false, {500, 2200, 1800, 1300}},
        {"empty frame: narrower than 32 mm", 1, 2500, 0, true, {500, 2796, 1800, 704}},
        {"steps are whole twips, halves to even", 5, 100.5f, 0, false, {500, 500, 1800, 3100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = SmallPage();
        // With no slot left, only the smallest size stops the shrinking: 484 high instead of the
        // 1100 the picture needs.
        if (c.empty) e.pictureCount = 0, e.pictures[1].shown = false;
        // Shown beforehand, so that finding it hidden later proves the step did it.
        e.frames[2] = {{2600, 500, 1800, 3000}, true};
        e.frameCount = 2;
        ResizeFrame1Step(e, c.handle, c.dH, c.dV, FrameMinimumFor(e.previewScale));
        EXPECT_EQ(e.frames[1].rect, c.after);
        EXPECT_FALSE(e.frames[2].shown) << "the copies wait for the release";
        EXPECT_EQ(e.frameInBottom, c.after.height);
        EXPECT_EQ(e.frameInRight, c.after.width);
    }
}

TEST(FrameResize, TitleBelowCountsAsContent)
{
    EditElements e = SmallPage();
    e.pictures[1].titlePos = 2;  // 7 mm below the slot's bottom at 1100
    // The drag asks for 1800 - 1500 = 300. The title needs 7 x 22 = 154 twips under the slot, so
    // the height stops at 1100 + 154 = 1254.
    ResizeFrame1Step(e, 3, 0, -1500, FrameMinimumFor(e.previewScale));
    EXPECT_EQ(e.frames[1].rect.height, 1254);
}

TEST(FrameResize, TheReleaseKeepsFrameTwosInterval)
{
    struct Case {
        const char* name;
        TwipRect frame1, frame2;
        int direction;
        int handle;
        float dH, dV;
        // In the first row the interval is 2600 - 2300 = 300; frame 1 then ends at 2100, which
        // puts frame 2 at 2400. In the last row frame 1's right side stays at 2000, so frame 2
        // keeps its left at 2300 and only takes over the new width.
        TwipRect frame2After;
    } const cases[] = {
        {"below, lower", {500, 500, 1800, 3000}, {2600, 500, 1800, 3000}, FramesDown, 3, 0, -200, {2400, 500, 1600, 3000}},
        {"beside, narrower", {500, 500, 1800, 1500}, {500, 2300, 1800, 1500}, FramesAcross, 5, -200, 0, {500, 2100, 1800, 1300}},
        {"beside, moved by its left side", {500, 500, 1800, 1500}, {500, 2300, 1800, 1500}, FramesAcross, 0, 100, 0, {500, 2300, 1800, 1400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = SmallPage();
        // A slot reaching only to 600 keeps the contents from limiting the drags, the narrowest of
        // which ends at 1300.
        e.pictures[1].rect = {100, 100, 500, 500};
        e.frames[1] = {c.frame1, true};
        e.frames[2] = {c.frame2, true};
        ReplicateFrames(e, c.direction, false);
        // Without this value the release would find a hidden frame 2, for which a replication uses
        // its fixed small gap instead of the old distance.
        const FrameInterval kept = Frame2Interval(e);
        ResizeFrame1Step(e, c.handle, c.dH, c.dV, FrameMinimumFor(e.previewScale));
        EndFrame1Resize(e, kept, c.direction, false);
        EXPECT_TRUE(e.frames[2].shown);
        EXPECT_EQ(e.frames[2].rect, c.frame2After);
        EXPECT_GE(e.frameCount, 2);
    }
}
