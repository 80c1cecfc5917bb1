// Geometry of the header editor on its plain model: handle drags with their limits and snapping,
// table rows after a resize, moves of elements and of the frame, and the undo list.
#include "headeredit.h"

#include <gtest/gtest.h>

using namespace headermodel;

namespace {

// The expected numbers below are worked out from this layout, so a changed rectangle here changes
// them too. The frame spans 10 to 190 across and 10 to 70 down; the elements reach right to 170
// (first text) and down to 64 (second text), which is why the frame cannot shrink below 160 x 54
// from its corner.
HeaderDocument sample()
{
    HeaderDocument d;
    d.frame = {10, 10, 180, 60};
    HeaderTable t;
    t.rect = {20, 20, 100, 20};
    // An x position on the paper, not a width: the title column is 45 - 20 = 25 mm wide.
    t.titleEdge = 45;
    // The row heights add up to the table's height, 5 + 15 = 20, and have to do so after a resize
    // as well.
    t.rows = {{5, {}, {}, 0}, {15, {}, {}, 0}};
    d.tables = {t};
    t.rect = {20, 45, 60, 10};
    t.titleEdge = 30;
    t.rows = {{10, {}, {}, 0}};
    d.tables.push_back(t);
    HeaderPicture p;
    p.rect = {130, 20, 20, 20};
    d.pictures = {p};
    HeaderText x;
    x.rect = {130, 50, 40, 8};
    d.texts = {x};
    x.text = QStringLiteral("入力してください。");  // the prompt, 11 points
    x.fontSize = 11;
    x.rect = {130, 60, 40, 4};
    d.texts.push_back(x);
    return d;
}

constexpr double kPaperW = 210, kPaperH = 297;

TEST(HeaderGeometry, HandleDragsKeepLimitsSnapAndSpreadRows)
{
    // Handles as the cases use them: 0 is the top left corner, 1 the left edge, 3 the bottom edge,
    // 4 the bottom right corner, 5 the right edge and 7 the top edge. Limits in twips are divided
    // by 56.7 to give millimetres; the prompt's nine characters of 11 points (220 twips) need 9 *
    // 220 / 56.7, about 34.9 mm.
    const struct {
        const char* name;
        HeaderSelection sel;
        int handle;
        // A grid of 0 turns snapping off. With 5, the corner dragged by 3.2 and 1.1 goes from
        // 123.2 to 125 across and from 41.1 back to 40 down.
        double dx, dy, grid;
        bool changed;
        MmRect rect;
        double titleEdge;  // tables only
        std::vector<double> rows;
    } cases[] = {
        {"table grows by its corner, rows by their shares", {1, 0}, 4, 10, 10, 0, true, {20, 20, 110, 30}, 45, {7.5, 22.5}},
        {"table left edge stops at the title column", {1, 0}, 0, 200, 0, 0, true, {95, 20, 25, 20}, 120, {5, 15}},
        {"table top edge stops a twip above its bottom", {1, 0}, 7, 0, 50, 0, true, {20, 40 - 1 / 56.7, 100, 1 / 56.7}, 45,
         {0.25 / 56.7, 0.75 / 56.7}},
        {"table left edge stops at the frame, carrying the title column", {1, 0}, 1, -50, 0, 0, true, {10, 20, 110, 20}, 35, {5, 15}},
        {"table right edge stops at the title column", {1, 0}, 5, -90, 0, 0, true, {20, 20, 25, 20}, 45, {5, 15}},
        {"table edges snap to the 5 mm grid", {1, 0}, 4, 3.2, 1.1, 5, true, {20, 20, 105, 20}, 45, {5, 15}},
        {"a one-row table's row fills it", {1, 1}, 3, 0, 7, 0, true, {20, 45, 60, 17}, 30, {17}},
        {"table bottom stops at the frame", {1, 1}, 3, 0, 100, 0, true, {20, 45, 60, 25}, 30, {25}},
        {"a free text's bottom handle does nothing", {4, 0}, 3, 0, 5, 0, false, {130, 50, 40, 8}, 0, {}},
        {"a free text's corner changes its width only", {4, 0}, 4, 5, 5, 0, true, {130, 50, 45, 8}, 0, {}},
        {"a free text keeps its text's width", {4, 1}, 5, -40, 0, 0, true, {130, 60, 9 * 220 / 56.7, 4}, 0, {}},
        {"a free text's left edge stops at its text's width", {4, 1}, 1, 40, 0, 0, true, {170 - 9 * 220 / 56.7, 60, 9 * 220 / 56.7, 4}, 0, {}},
        {"a picture keeps 100 twips", {3, 0}, 4, -100, -100, 0, true, {130, 20, 100 / 56.7, 100 / 56.7}, 0, {}},
        {"the frame keeps enclosing its elements", {2, 0}, 4, -200, -200, 0, true, {10, 10, 160, 54}, 0, {}},
        {"the frame stops at the paper", {2, 0}, 0, -50, -50, 0, true, {0, 0, 190, 70}, 0, {}},
        {"the frame keeps its smallest size", {2, 0}, 7, 0, 300, 0, true, {10, 20, 180, 50}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderDocument d = sample();
        // The paper's size goes in when the gesture begins; the resize itself gets only the offset
        // from there and the grid.
        const ResizeGesture g = BeginResize(d, c.sel, c.handle, kPaperW, kPaperH);
        EXPECT_EQ(ResizeSelection(d, g, c.dx, c.dy, c.grid), c.changed);
        const MmRect r = SelectionRect(d, c.sel);
        EXPECT_NEAR(r.left, c.rect.left, 1e-9);
        EXPECT_NEAR(r.top, c.rect.top, 1e-9);
        EXPECT_NEAR(r.width, c.rect.width, 1e-9);
        EXPECT_NEAR(r.height, c.rect.height, 1e-9);
        if (c.sel.kind == 1) {
            const HeaderTable& t = d.tables[size_t(c.sel.index)];
            EXPECT_NEAR(t.titleEdge, c.titleEdge, 1e-9);
            ASSERT_EQ(t.rows.size(), c.rows.size());
            for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_NEAR(t.rows[i].height, c.rows[i], 1e-9) << i;
        }
    }
}

TEST(HeaderGeometry, MovesKeepElementsInTheFrameAndTheFrameCarriesThem)
{
    // Offsets are cut at the limit for each axis. The frame dragged by 100, -100 can only go 20
    // right (210 - 180 = 30) and 10 up, and its elements move by that same 20, -10 to keep their
    // places in it.
    const struct {
        const char* name;
        HeaderSelection sel;
        double dx, dy;
        bool moved;
        MmRect frame, table, picture, text;
    } cases[] = {
        {"a table moves", {1, 0}, 5, 3, true, {10, 10, 180, 60}, {25, 23, 100, 20}, {130, 20, 20, 20}, {130, 50, 40, 8}},
        {"a table stops at the frame's edge", {1, 0}, -50, -50, true, {10, 10, 180, 60}, {10, 10, 100, 20}, {130, 20, 20, 20}, {130, 50, 40, 8}},
        {"a picture stops at the frame's right edge", {3, 0}, 100, 0, true, {10, 10, 180, 60}, {20, 20, 100, 20}, {170, 20, 20, 20}, {130, 50, 40, 8}},
        {"the frame carries every element", {2, 0}, 5, 20, true, {15, 30, 180, 60}, {25, 40, 100, 20}, {135, 40, 20, 20}, {135, 70, 40, 8}},
        {"the frame stops at the paper", {2, 0}, 100, -100, true, {30, 0, 180, 60}, {40, 10, 100, 20}, {150, 10, 20, 20}, {150, 40, 40, 8}},
        {"nothing selected moves nothing", {0, -1}, 5, 5, false, {10, 10, 180, 60}, {20, 20, 100, 20}, {130, 20, 20, 20}, {130, 50, 40, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderDocument d = sample();
        EXPECT_EQ(MoveSelection(d, c.sel, c.dx, c.dy, kPaperW, kPaperH), c.moved);
        EXPECT_EQ(d.frame, c.frame);
        EXPECT_EQ(d.tables[0].rect, c.table);
        EXPECT_EQ(d.pictures[0].rect, c.picture);
        EXPECT_EQ(d.texts[0].rect, c.text);
        // The title column's line has to move with its table, being stored as a paper position.
        EXPECT_EQ(d.tables[0].titleEdge - d.tables[0].rect.left, 25);
    }
}

TEST(HeaderGeometry, FrameOnPaperHitsAndUndoDepth)
{
    HeaderDocument d = sample();
    d.frame.top = 280;  // below the paper's end: moved up with its elements
    d.tables[0].rect.top = 290;
    // The frame goes up by 43, from 280 to 297 - 60 = 237, and the table by the same 43, from 290
    // to 247.
    KeepFrameOnPaper(d, kPaperW, kPaperH);
    EXPECT_EQ(d.frame.top, kPaperH - 60);
    EXPECT_EQ(d.tables[0].rect.top, kPaperH - 50);

    d = sample();
    EXPECT_EQ(HitTest(d, 135, 25), (HeaderSelection{3, 0}));
    EXPECT_EQ(HitTest(d, 135, 52), (HeaderSelection{4, 0}));
    EXPECT_EQ(HitTest(d, 50, 30), (HeaderSelection{1, 0}));
    // Inside the frame but on no element: the frame is hit last, otherwise it would cover
    // everything in it.
    EXPECT_EQ(HitTest(d, 100, 65), (HeaderSelection{2, 0}));
    EXPECT_EQ(HitTest(d, 5, 5), (HeaderSelection{}));
    // On this paper the margins are a twentieth of each side, and the height is a quarter of the
    // paper's.
    EXPECT_EQ(DefaultHeaderFrame(200, 300), (MmRect{10, 15, 180, 75}));

    HeaderUndo undo;
    for (int i = 0; i < 8; ++i) {
        // The state is recorded before the change. Eight records hold left edges 10 to 17; the
        // depth of six keeps 12 to 17, so undoing to the end gives 12.
        undo.record(d);
        d.frame.left += 1;
    }
    EXPECT_EQ(undo.size(), HeaderUndo::kDepth);
    int steps = 0;
    while (undo.undo(d)) ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(d.frame.left, 12);  // the two oldest states were dropped

    // The sample already has two tables, so two fewer fit before the limit refuses one.
    for (int i = 0; i < kMaxElementsOfAKind - 2; ++i) EXPECT_TRUE(AddTable(d, {20, 20, 40, 10}));
    EXPECT_FALSE(AddTable(d, {20, 20, 40, 10}));
    EXPECT_EQ(d.tables.back().titleEdge, 28) << "the title column is a fifth of the width";
}

// A new table is ruled in 9-point lines (180 twips): every row but the last one line and the
// left-over fraction of a twip, the last row the rest; a table lower than two lines has one row.
TEST(HeaderEdit, NewTableRowsAreNinePointLines)
{
    const struct {
        const char* name;
        double twips;
        // 1000 twips hold five whole lines with 100 left over. Four rows get 180 + 100 / 180,
        // about 180.56, and the last takes the remaining 277.8.
        std::vector<double> rows;  // twips
    } cases[] = {
        {"1000 twips", 1000, {180 + 100 / 180.0, 180 + 100 / 180.0, 180 + 100 / 180.0, 180 + 100 / 180.0, 1000 - 4 * (180 + 100 / 180.0)}},
        {"exactly three lines", 540, {180, 180, 180}},
        {"below two lines", 300, {300}},
        {"below one line", 100, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Heights go in and come back in millimetres; 540 twips must still count as three lines
        // after the conversion.
        const std::vector<double> rows = NewTableRows(c.twips / 56.7);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i] * 56.7, c.rows[i], 1e-6);
    }
}

// Where elements overlap a press takes a table before a free text and the first table before a
// later one; a picture lies on top of both.
TEST(HeaderEdit, PressTakesTablesFirstInListOrder)
{
    HeaderDocument d;
    d.frame = {0, 0, 200, 50};
    AddTable(d, {10, 10, 50, 20});
    AddTable(d, {30, 10, 50, 20});
    AddText(d, {20, 15, 60, 5}, QStringLiteral("a"));
    AddText(d, {90, 15, 40, 5}, QStringLiteral("b"));
    // At x = 40 both tables and the first text overlap, at 70 the second table and that text; 95
    // lies in the second text alone.
    EXPECT_EQ(HitTest(d, 40, 17), (HeaderSelection{1, 0}));
    EXPECT_EQ(HitTest(d, 70, 17), (HeaderSelection{1, 1}));
    EXPECT_EQ(HitTest(d, 95, 17), (HeaderSelection{4, 1}));
    d.pictures.push_back({QStringLiteral("\\STPIC\\SPH00101.png"), {35, 12, 10, 10}, 1, {}});
    EXPECT_EQ(HitTest(d, 40, 17), (HeaderSelection{3, 0}));
}

}  // namespace
