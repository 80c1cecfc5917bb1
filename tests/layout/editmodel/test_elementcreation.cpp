// Elements drawn with the mouse: the smallest sizes, the rows a text box and a table get from
// their height, the picture slots renumbered, the tenth element ending the tool and where an
// outside free text may start.
#include "elementcreation.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
// The page with a drawing tool chosen and nothing selected, the state just before the mouse draws
// an element. Picture slot 1 is already taken on this page, while the other kinds start empty.
EditElements armed(int kind)
{
    EditElements e = SmallPage();
    e.editKind = kind, e.selectedIndex = 0;
    return e;
}
constexpr double kScale = 22;  // SmallPage's twips a millimetre
// About 69.84 twips for one table row at this scale. It is a float because the row heights
// compared with it are summed as floats.
const float kRowUnit = float(180 * kScale / 56.7);
}  // namespace

TEST(ElementCreation, BelowTheSmallestSizeNothingIsCreated)
{
    // At 22 twips a millimetre a picture needs at least 440 x 220 twips and a text box or table
    // 440 x 132. The limits themselves are accepted and one twip less is refused. Free texts are
    // held to the box width alone, so heights of 5 and 0 still create one.
    const MinimumSizes m = MinimumSizesFor(kScale);
    struct Case {
        int kind;
        float w, h;
        bool created;
    } const cases[] = {
        {KindPicture, m.picWidth, m.picHeight, true},     {KindPicture, m.picWidth - 1, 900, false},
        {KindPicture, 900, m.picHeight - 1, false},       {KindTextBox, m.boxWidth, m.boxHeight, true},
        {KindTextBox, 900, m.boxHeight - 1, false},       {KindSheet, m.boxWidth - 1, 900, false},
        {KindFreeIn, m.boxWidth, 5, true},                {KindFreeIn, m.boxWidth - 1, 500, false},
        {KindFreeOut, m.boxWidth, 0, true},               {KindFreeOut, m.boxWidth - 1, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.w << "x" << c.h);
        EditElements e = armed(c.kind);
        // A refused drawing must leave the page exactly as it was, so the whole description is
        // compared and not just the count.
        const QStringList before = Describe(e);
        // Drawn from the lower-right corner up and to the left.
        const bool made = CreateDrawnElement(e, c.kind, 1000 + c.w, 1000 + c.h, 1000, 1000, m, kRowUnit);
        // The drawing starts at the lower right, so a left side of 1000 shows that the corners
        // were put in order and the end point became the origin.
        EXPECT_EQ(made, c.created);
        if (!made) EXPECT_EQ(Describe(e), before);
        // A second picture slot drawn becomes slot 1.
        else EXPECT_EQ(e.memberRect(c.kind, c.kind == KindPicture ? 1 : e.count(c.kind)).left, 1000);
    }
}

TEST(ElementCreation, TextBoxGetsOneRowPerFiveMillimetres)
{
    const MinimumSizes m = MinimumSizesFor(kScale);
    struct Case {
        // Height over 5 mm, rounded down and capped at 50: 12 mm gives 2 rows, 7 mm gives 1, and
        // 260 mm would give 52 but stays at 50.
        double mm;
        int rows;
    } const cases[] = {{30, 6}, {12, 2}, {7, 1}, {260, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        EditElements e = armed(KindTextBox);
        // The 260 mm case is 5720 twips high, far more than the 1800 of the fixture's frame, so
        // the frame is made deep enough to hold it.
        e.frameInBottom = 10000;
        const float h = float(c.mm * kScale);
        ASSERT_TRUE(CreateDrawnElement(e, KindTextBox, 100, 100, 1100, 100 + h, m, kRowUnit));
        ASSERT_EQ(int(e.textRows[1].size()), c.rows);
        // Row entries are offsets from the top of the box to each row's bottom, so the last one
        // equals the box height.
        EXPECT_DOUBLE_EQ(e.textRows[1].back(), h);
        EXPECT_EQ(e.editKind, KindTextBox);
        // The tool stays chosen and nothing is selected, so the next box can be drawn at once.
        EXPECT_EQ(e.selectedIndex, 0);
    }
}

TEST(ElementCreation, TableRowsAreOneRowUnitAndTheLastReachesTheBottom)
{
    const MinimumSizes m = MinimumSizesFor(kScale);
    struct Case {
        double mm;
        size_t rows;
    } const cases[] = {{20, 6}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        EditElements e = armed(KindSheet);
        // Label numbers run on across tables: after 4 used labels, six rows get 5 to 10 and a
        // single row gets 5 to 5.
        e.sheetLabelCount = 4;  // rows of an earlier table
        const float h = float(WholeTwips(c.mm * kScale));
        ASSERT_TRUE(CreateDrawnElement(e, KindSheet, 200, 300, 1200, 300 + h, m, kRowUnit));
        ASSERT_EQ(e.sheetCount(), 1);
        const SheetElement& s = e.sheets[1];
        ASSERT_EQ(s.rows.size(), c.rows);
        float sum = 0;
        for (const SheetRowElement& r : s.rows) sum += r.rowHeight;
        EXPECT_NEAR(sum, h, 0.01);
        EXPECT_NEAR(s.height, h, 0.01);
        EXPECT_GE(s.rows.back().rowHeight, s.rows.front().rowHeight);
        // The title column takes a fifth of the width: 200 + 0.2 x 1000 puts its right side at
        // 400.
        EXPECT_FLOAT_EQ(s.titleX, 200 + 0.2f * 1000);
        EXPECT_EQ(e.sheetLabels[1], LabelRange(5, qint16(4 + c.rows)));
    }
}

TEST(ElementCreation, SecondPictureBecomesSlotOneAndTheTenthEndsTheTool)
{
    const MinimumSizes m = MinimumSizesFor(kScale);
    EditElements e = armed(KindPicture);
    // A title position other than the default makes it visible that the whole slot moves to number
    // 2, not only its rectangle.
    e.pictures[1].titlePos = 2;
    ASSERT_TRUE(CreateDrawnElement(e, KindPicture, 1500, 1200, 2500, 1600, m, kRowUnit));
    EXPECT_EQ(e.pictureCount, 2);
    EXPECT_EQ(e.pictures[1].rect, (TwipRect{1200, 1500, 400, 1000}));
    EXPECT_EQ(e.pictures[1].titlePos, 0);
    EXPECT_EQ(e.pictures[2].rect, (TwipRect{100, 100, 1000, 1200}));
    EXPECT_EQ(e.pictures[2].titlePos, 2);
    // Slots 3 to 10 are drawn here. The tool is checked before each drawing, so it must survive
    // every one up to the ninth and be dropped only by the tenth.
    for (int n = 3; n <= kElementCapacity; ++n) {
        EXPECT_EQ(e.editKind, KindPicture);
        ASSERT_TRUE(CreateDrawnElement(e, KindPicture, 0, 0, 500, 300, m, kRowUnit));
    }
    EXPECT_EQ(e.pictureCount, 10);
    EXPECT_EQ(e.editKind, KindNone);
    // A full page refuses an eleventh picture even when the caller asks for the kind directly.
    EXPECT_FALSE(CreateDrawnElement(e, KindPicture, 0, 0, 500, 300, m, kRowUnit));
}

TEST(ElementCreation, FreeTextsTakeTheirFontAndStaySelectedOnlyInside)
{
    const MinimumSizes m = MinimumSizesFor(kScale);
    EditElements e = armed(KindFreeOut);
    // Drawn upwards: the text's top at the upper corner, its height its font's.
    ASSERT_TRUE(CreateDrawnElement(e, KindFreeOut, 1000, 2000, 2000, 1500, m, kRowUnit));
    // The 500 twips drawn upwards only set the top at 1500; the height comes from the 12 point
    // font and the scale.
    EXPECT_EQ(e.freeOut[1].rect, (TwipRect{1500, 1000, FreeOutHeight(12, kScale), 1000}));
    EXPECT_EQ(e.freeOut[1].text, QStringLiteral("入力して下さい。"));
    EXPECT_EQ(e.selectedIndex, 0);
    EXPECT_EQ(e.editKind, KindFreeOut);

    // An inside free text keeps its drawn height of 300, starts with font size 10 and is selected
    // at once, unlike the outside one.
    e.editKind = KindFreeIn;
    ASSERT_TRUE(CreateDrawnElement(e, KindFreeIn, 100, 100, 700, 400, m, kRowUnit));
    EXPECT_EQ(e.freeIn[1].rect, (TwipRect{100, 100, 300, 600}));
    EXPECT_EQ(e.freeIn[1].fontSize, 10);
    EXPECT_EQ(e.selectedIndex, 1);
}

TEST(ElementCreation, OutsideFreeTextStartsOnlyWithRoomInThePrintableArea)
{
    const EditElements e = armed(KindFreeOut);
    const MinimumSizes m = MinimumSizesFor(kScale);
    // The start point needs this much room below it and the smallest box width to its right. With
    // a right limit of 4400 and a width of 440, x = 3960 is the last allowed start and 3961 is
    // refused.
    const float h = FreeOutHeight(12, kScale);
    struct Case {
        const char* name;
        float x, y;
        bool allowed;
    } const cases[] = {
        {"inside", 1000, 1000, true},
        {"left of the area", 439, 1000, false},
        {"room for the narrowest text", e.printRight - m.boxWidth, 1000, true},
        {"too close to the right edge", e.printRight - m.boxWidth + 1, 1000, false},
        {"above the area", 1000, 373, false},
        {"room for the text's height", 1000, e.printBottom - h, true},
        {"too low for the text", 1000, e.printBottom - h + 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FreeOutStartAllowed(e, c.x, c.y, m), c.allowed) << c.name;
}
