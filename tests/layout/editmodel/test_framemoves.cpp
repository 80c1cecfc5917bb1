// Frames 1 and 2 dragged: frame 1 within the printable area with frame 2 along, frame 2 only
// along its side of frame 1; the copies follow.
#include "framemoves.h"
#include "framereplication.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
// Places both frames directly and selects frame 1; a test that drags frame 2 has to change the
// selection itself.
EditElements twoFrames(const TwipRect& f1, const TwipRect& f2)
{
    EditElements e = SmallPage();
    e.frames[1] = {f1, true};
    e.frames[2] = {f2, true};
    e.editKind = KindFrame, e.selectedIndex = 1;
    return e;
}
}  // namespace

TEST(FrameMoves, FrameOneStaysInsideThePrintableArea)
{
    // The printable area runs from 374 to 6160 and from 440 to 4400. Frame 2 keeps its gap of 100:
    // with frame 1 stopped at 374 it lands at 374 + 1800 + 100 = 2274. A frame 6000 high cannot
    // fit, so its bottom goes to 6160 and its top to 160; frame 2 then stands to the right, at 500
    // + 3000 + 100 = 3600.
    struct Case {
        const char* name;
        TwipRect frame1;
        float x, y;
        TwipRect frame1After, frame2After;
    } const cases[] = {
        {"a free move takes frame 2 along", {500, 500, 1800, 3000}, 100, 200, {700, 600, 1800, 3000}, {2600, 600, 1800, 3000}},
        {"against the top and left edges", {500, 500, 1800, 3000}, -100, -300, {374, 440, 1800, 3000}, {2274, 440, 1800, 3000}},
        {"against the right edge", {500, 500, 1800, 3000}, 2000, 0, {500, 1400, 1800, 3000}, {2400, 1400, 1800, 3000}},
        {"taller than the area: its bottom on the limit, no copy fits", {374, 500, 6000, 3000}, 0, 0, {160, 500, 6000, 3000},
         {160, 3600, 6000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = twoFrames(c.frame1, {c.frame1.bottom() + 100, c.frame1.left, c.frame1.height, c.frame1.width});
        // With a grab point of 0, 0 the pointer position is itself the distance moved.
        DragFrame1(e, c.x, c.y, 0, 0, FramesDown, false);
        EXPECT_EQ(e.frames[1].rect, c.frame1After);
        EXPECT_EQ(e.frames[2].rect, c.frame2After);
    }
}

TEST(FrameMoves, FrameTwoMovesOnlyAlongItsSide)
{
    const TwipRect wide{500, 500, 1800, 3000}, below{2400, 500, 1800, 3000};
    const TwipRect narrow{500, 500, 1800, 1500}, beside{500, 2100, 1800, 1500};
    // Refused moves leave frame 2 where it was. Down by 2000 its bottom would be at 6200, beyond
    // the limit of 6000. Up by 150 its top would be at 2250, above frame 1's bottom at 2300.
    // Across by 800 its right side would be exactly at 4400, and reaching that limit is already
    // refused. The count is compared only for moves that succeed.
    struct Case {
        const char* name;
        TwipRect frame1, frame2;
        int direction;
        float x, y;
        bool moved;
        TwipRect frame2After;
        int frameCount;
    } const cases[] = {
        {"below: down only", wide, below, FramesDown, 300, 200, true, {2600, 500, 1800, 3000}, 2},
        {"below: not onto frame 1", wide, below, FramesDown, 0, -150, false, below, 0},
        {"below: not down to the footer", wide, below, FramesDown, 0, 2000, false, below, 0},
        {"beside: across only", narrow, beside, FramesAcross, 100, 300, true, {500, 2200, 1800, 1500}, 4},
        {"beside: not past the footer's right end", narrow, beside, FramesAcross, 800, 0, false, beside, 0},
        {"off both sides: not at all", narrow, {2400, 2100, 1800, 1500}, FramesAcross, 100, 100, false, {2400, 2100, 1800, 1500}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = twoFrames(c.frame1, c.frame2);
        e.selectedIndex = 2;
        // The grab point is passed as variables because DragFrame2 changes it. Adding it to the
        // pointer position makes the distance moved equal to the case's x and y.
        float grabX = 10, grabY = 10;
        const bool moved = DragFrame2(e, c.x + grabX, c.y + grabY, grabX, grabY, 6000, 4400, c.direction, false);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(e.frames[2].rect, c.frame2After);
        if (moved) {
            EXPECT_EQ(e.frameCount, c.frameCount);
            // The locked axis stays locked for the rest of the drag.
            EXPECT_EQ(c.direction == FramesDown ? grabX : grabY, 0);
        }
    }
}

// The footer line goes anywhere within the printer margins: A4 at 22.104 twips a millimetre with
// margins 17, 17, 20 and 10 mm.
TEST(FrameMoves, FooterLineStaysWithinThePrinterMargins)
{
    const TwipRect footer{5900, 442, 240, 2000};
    // Top, bottom, left and right in millimetres. The top limit is 17 x 22.104, or 376. The lowest
    // top is 6565 - 376 - 240 = 5949. The left limit is 442, and the rightmost left side is 4642 -
    // 221 - 2000 = 2421.
    const PrinterMargins margins{17, 17, 20, 10};
    const struct {
        const char* name;
        float dx, dy;
        TwipRect after;
    } cases[] = {
        {"a free move", 100, -1000, {4900, 542, 240, 2000}},
        {"down to the bottom margin", 0, 500, {5949, 442, 240, 2000}},
        {"up to the top margin", 0, -6000, {376, 442, 240, 2000}},
        {"left to the left margin", -400, 0, {5900, 442, 240, 2000}},
        {"right to the right margin", 2500, 0, {5900, 2421, 240, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new rectangle is returned and the footer passed in stays as it was, so every case
        // starts from the same place.
        EXPECT_EQ(DragFooterLine(footer, 50 + c.dx, 20 + c.dy, 50, 20, 6565, 4642, margins, 22.104), c.after);
    }
    // A footer across the whole paper moves down and keeps its left side on the paper's edge.
    const TwipRect across{5900, 0, 240, 4642};
    EXPECT_EQ(DragFooterLine(across, 50, 520, 50, 20, 6565, 4642, margins, 22.104), (TwipRect{5949, 0, 240, 4642}));
    EXPECT_EQ(DragFooterLine(across, 500, 20, 50, 20, 6565, 4642, margins, 22.104), across);
}
