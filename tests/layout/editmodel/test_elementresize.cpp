// Frame-1 elements and outside free texts resized with their handles: smallest sizes, the bounds
// of frame 1 and of the printable area, the title room of a picture slot, free texts changing
// only their width, tables kept inside frame 1 and at least as wide as their title column.
#include "elementresize.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
constexpr double kResizeScale = 22;
const MinimumSizes kMin = MinimumSizesFor(kResizeScale);  // pictures 440 x 220, boxes 440 x 132

// ResizeStep acts on the selected element of the current kind, so both are set here. Kinds other
// than pictures must still be added to the page by the test.
EditElements resizeSelected(int kind, int index = 1)
{
    EditElements e = SmallPage();  // frame 1 is 3000 x 1800; picture 1 at 100,100 1000x1200
    e.editKind = kind, e.selectedIndex = index;
    return e;
}
}  // namespace

TEST(ElementResize, PictureSlotKeepsItsSmallestSizeAndTitleRoom)
{
    const float room = float(7 * kResizeScale);
    // Handle 7 moves the top, 3 the bottom, 1 the left side, 5 the right side and 0 the upper left
    // corner. The side opposite the handle stays fixed: with the bottom at 1100, the top stops at
    // 1100 - 220 = 880, and with the right side at 1300, the left stops at 1300 - 440 = 860.
    struct Case {
        const char* name;
        qint16 titlePos;
        int handle;
        float dx, dy;
        TwipRect after;
    } const cases[] = {
        {"bottom dragged up stops at the smallest height", 0, 3, 0, -5000, {100, 100, 220, 1200}},
        {"top dragged down keeps the bottom", 0, 7, 0, 990, {880, 100, 220, 1200}},
        {"without title the top reaches the frame", 0, 0, -500, -500, {0, 0, 1100, 1300}},
        {"a title above keeps 7 mm", 1, 7, 0, -500, {room, 100, 1100 - room, 1200}},
        {"a title below keeps 7 mm", 2, 3, 0, 5000, {100, 100, 1800 - room - 100, 1200}},
        {"the right edge stops at frame 1's", 0, 5, 4000, 0, {100, 100, 1000, 2900}},
        {"the left edge dragged right keeps the smallest width", 0, 1, 2000, 0, {100, 860, 1000, 440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = resizeSelected(KindPicture);
        e.pictures[1].titlePos = c.titlePos;
        // A step cut short at a limit counts as done and returns true.
        ASSERT_TRUE(ResizeStep(e, c.handle, c.dx, c.dy, kMin));
        EXPECT_EQ(e.pictures[1].rect, c.after);
    }
}

TEST(ElementResize, FreeTextsChangeOnlyTheirWidthWithinTheirBounds)
{
    // Top and height stay the same whatever dy says. Inside texts are measured from frame 1, so
    // the right side stops at 3000 and the width at 3000 - 500 = 2500. Outside texts are measured
    // on the page: the right side stops at 4400, giving 3400, and the left at 440, giving 2000 -
    // 440 = 1560.
    struct Case {
        const char* name;
        int kind, handle;
        float dx, dy;
        TwipRect before, after;
    } const cases[] = {
        {"inside: a corner moves only the left edge", KindFreeIn, 0, -50, -300, {500, 500, 200, 1000}, {500, 450, 200, 1050}},
        {"inside: the right edge stops at frame 1's", KindFreeIn, 4, 5000, 300, {500, 500, 200, 1000}, {500, 500, 200, 2500}},
        {"outside: the right edge stops at the printable area's", KindFreeOut, 5, 9000, 0, {700, 1000, 264, 1000}, {700, 1000, 264, 3400}},
        {"outside: the left edge stops at the printable area's", KindFreeOut, 1, -900, 0, {700, 1000, 264, 1000}, {700, 440, 264, 1560}},
        {"outside: not narrower than a text box", KindFreeOut, 5, -900, 0, {700, 1000, 264, 1000}, {700, 1000, 264, 440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = resizeSelected(c.kind);
        (c.kind == KindFreeIn ? e.freeIn : e.freeOut)[1] = FreeText(c.before, QStringLiteral("x"));
        // The text is put into its place directly, so the count has to be raised by hand for
        // element 1 to exist.
        e.setCount(c.kind, 1);
        ASSERT_TRUE(ResizeStep(e, c.handle, c.dx, c.dy, kMin));
        EXPECT_EQ((c.kind == KindFreeIn ? e.freeIn : e.freeOut)[1].rect, c.after);
    }
}

TEST(ElementResize, TableStaysInFrameOneAndWiderThanItsTitleColumn)
{
    // Builds a fresh table for each case, since every step changes its sides, title column and
    // rows. The rows of 200 and 400 fill the height of 600 exactly, one third and two thirds.
    auto table = [] {
        EditElements e = resizeSelected(KindSheet);
        SheetElement s;
        s.left = 1000, s.top = 400, s.width = 1500, s.height = 600, s.titleX = 1600;  // title column 600 wide
        s.rows = {{200, {}, {}, 0}, {400, {}, {}, 0}};
        e.sheets.push_back(s);
        e.sheetLabels.push_back({1, 2});
        return e;
    };
    // Left side and top are in frame 1's coordinates, hence a greatest width of 3000 - 1000 = 2000
    // and a greatest height of 1800 - 400 = 1400. Taking 1400 off the width would leave 100; it
    // ends at 600, the title column's width, which is a tighter limit here than the smallest box
    // width of 440.
    struct Case {
        const char* name;
        int handle;
        float dx, dy;
        float left, top, width, height;
    } const cases[] = {
        {"the right edge stops at frame 1's", 4, 3000, 0, 1000, 400, 2000, 600},
        {"the bottom stops at frame 1's", 3, 0, 3000, 1000, 400, 1500, 1400},
        {"the top stops at frame 1's", 7, 0, -3000, 1000, 0, 1500, 1000},
        {"narrower than the title column is refused", 5, -1400, 0, 1000, 400, 600, 600},
        {"the left edge moved keeps the title column's width", 1, -200, 0, 800, 400, 1700, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = table();
        ASSERT_TRUE(ResizeStep(e, c.handle, c.dx, c.dy, kMin));
        const SheetElement& s = e.sheets[1];
        EXPECT_EQ((TwipRect{s.top, s.left, s.height, s.width}), (TwipRect{c.top, c.left, c.height, c.width}));
        // The title column keeps its 600 twips whichever side moves. When the left side goes from
        // 1000 to 800, its right side has to go from 1600 to 1400.
        EXPECT_FLOAT_EQ(s.titleX - s.left, 600);
        EXPECT_LE(s.left + s.width, e.frameInRight);
        // The rows keep their shares of the height.
        EXPECT_FLOAT_EQ(s.rows[0].rowHeight, c.height / 3);
        // A height of 1400 gives rows of about 466.7 and 933.3, so the rows still end at the
        // table's bottom.
        EXPECT_FLOAT_EQ(s.rows[0].rowHeight + s.rows[1].rowHeight, c.height);
    }
}

TEST(ElementResize, TextBoxRowsBecomeEqualAndOversizedStepsAreIgnored)
{
    EditElements e = resizeSelected(KindTextBox);
    e.textBoxes[1] = {{200, 1500, 300, 1000}, true};
    // Unequal rows on purpose, ending at 50 and 300. After the step their number is the same but
    // the new height of 600 is shared evenly, so they end at 300 and 600.
    e.textRows[1] = {50, 300};
    e.textBoxCount = 1;
    ASSERT_TRUE(ResizeStep(e, 3, 0, 300, kMin));
    EXPECT_EQ(e.textBoxes[1].rect, (TwipRect{200, 1500, 600, 1000}));
    EXPECT_EQ(e.textRows[1], (std::vector<double>{300, 600}));
    // A step of 50001 twips is dropped whole, not cut to a limit: the call returns false and the
    // height stays 600.
    EXPECT_FALSE(ResizeStep(e, 3, 0, 50001, kMin));
    EXPECT_EQ(e.textBoxes[1].rect.height, 600);
    // With nothing selected there is no element to resize, so even a small step returns false.
    e.selectedIndex = 0;
    EXPECT_FALSE(ResizeStep(e, 3, 0, 10, kMin));
}
