// Elements dragged to a wanted place: each kind keeps its bounds, a picture its title room, a
// table its title column; the snapping grid.
#include "elementdrag.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
// One element of each kind, so a case can drag any of them as number 1. Rectangles list top, left,
// height and width in that order.
EditElements page()
{
    EditElements e = SmallPage();  // frame 1 inside: 1800 x 3000; picture 1000 x 1200 at (100, 100)
    e.textBoxes[1] = {{200, 1500, 600, 1000}, true};
    e.textBoxCount = 1;
    e.freeIn[1] = FreeText({50, 50, 264, 800}, QStringLiteral("in"));
    e.freeInCount = 1;
    e.freeOut[1] = FreeText({3000, 1000, 264, 1000}, QStringLiteral("out"));
    e.freeOutCount = 1;
    SheetElement s;
    s.top = 1200, s.left = 100, s.width = 1500, s.height = 500, s.titleX = 400;
    // The gap between 400 and 500 lets the cases tell which of the two heights bounds a dragged
    // table.
    s.rows = {{200, {}, {}, 0}, {200, {}, {}, 0}};  // rows sum to 400, less than the stored height
    e.sheets.push_back(s);
    e.sheetLabels.push_back({1, 2});
    return e;
}
}  // namespace

TEST(ElementDrag, EachKindKeepsItsBounds)
{
    // The limits follow from the 1800 x 3000 frame. A title takes 7 x 22 = 154 twips, so a picture
    // 1000 high with its title below stops at 1800 - 154 - 1000 = 646. The outside text stops at
    // 6160 - 264 = 5896. A table stops at 1800 - 400 = 1400 by its rows and at 1800 - 500 = 1300
    // by its stored height.
    struct Case {
        const char* name;
        int kind;
        qint16 titlePos;
        bool byBody;
        float top, left;
        float topAfter, leftAfter;
    } const cases[] = {
        {"picture, free move", KindPicture, 0, false, 300, 400, 300, 400},
        {"picture to the upper left corner", KindPicture, 0, false, -50, -80, 0, 0},
        {"picture with a title above keeps 7 mm", KindPicture, 1, false, 20, 0, 154, 0},
        {"picture with a title below keeps 7 mm", KindPicture, 2, false, 700, 0, 646, 0},
        {"picture past the right side", KindPicture, 0, false, 0, 2500, 0, 1800},
        {"text box past the bottom", KindTextBox, 0, false, 1500, 100, 1200, 100},
        {"inside free text anywhere", KindFreeIn, 0, false, -300, 4000, -300, 4000},
        {"outside free text stops at the printable area", KindFreeOut, 0, false, 6000, 100, 5896, 440},
        {"outside free text in whole twips", KindFreeOut, 0, false, 1000.5f, 2001.5f, 1000, 2002},
        {"table by a title cell: its rows bound it", KindSheet, 0, false, 1600, 0, 1400, 0},
        {"table by its body: its stored height", KindSheet, 0, true, 1600, 0, 1300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = page();
        e.pictures[1].titlePos = c.titlePos;
        // A drag that hits a bound still succeeds: the element is placed at the bound and the call
        // returns true.
        ASSERT_TRUE(DragElementTo(e, c.kind, 1, c.top, c.left, c.byBody));
        float top = 0, left = 0;
        ASSERT_TRUE(ElementCorner(e, c.kind, 1, top, left));
        EXPECT_FLOAT_EQ(top, c.topAfter);
        EXPECT_FLOAT_EQ(left, c.leftAfter);
    }
}

TEST(ElementDrag, ATableTakesItsTitleColumnAlong)
{
    EditElements e = page();
    ASSERT_TRUE(DragElementTo(e, KindSheet, 1, 1000, 600, true));
    // The title column's right side is an absolute position, so it has to move with the table: it
    // was 300 right of the left side at 100, and is 900 once that side is at 600.
    EXPECT_FLOAT_EQ(e.sheets[1].titleX, 900);
    EXPECT_FLOAT_EQ(e.sheets[1].width, 1500);
    // A number beyond the elements present, or a kind that has its own drag, is reported with
    // false.
    EXPECT_FALSE(DragElementTo(e, KindSheet, 2, 0, 0)) << "no table 2";
    EXPECT_FALSE(DragElementTo(e, KindPicture, 2, 0, 0)) << "no slot 2";
    EXPECT_FALSE(DragElementTo(e, KindFrame, 1, 0, 0)) << "frames have their own drag";
}

TEST(ElementDrag, GridSnapping)
{
    // Units 1, 2 and 3 are grids of 1, 5 and 10 mm. The value is divided by the grid step, rounded
    // and multiplied back: 170 twips are 7.73 mm, or 1.55 steps of 5 mm, so 2 steps or 220 twips.
    // Negative places snap the same way, -100 to -110.
    struct Case {
        float value;
        int unit;
        float snapped;
    } const cases[] = {
        {120, 1, 110},   // 1 mm at 22 twips: 5.45 mm to 5
        {121, 1, 132},   // 5.5 mm: halves to the even line, 6
        {99, 1, 88},     // 4.5 mm: to 4
        {160, 2, 110},   // 5 mm grid
        {170, 2, 220},
        {330, 3, 440},   // 10 mm grid: 15 mm to the even 20
        {-100, 2, -110},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SnapToGrid(c.value, c.unit, 22), c.snapped) << c.value << " unit " << c.unit;
}
