/*
 * Drives the grid controls CSpreadSheetEx and CMSFlexGrid through their own calls and compares
 * texts, widths, selections and signal order with fixed expectations. Most spreadsheet calls go
 * through one table: a fresh grid is filled, a lambda makes the calls, and the outcome comes back
 * as one string to compare. The EventGrid tests share a fixture that shows a filled grid and logs
 * its signals in order. The screenshot test renders a grid to an image and looks for ink in chosen
 * cells. Single-cell spreadsheet calls take column before row with 1 as the first data cell, while
 * Qt's item and model calls take row first and count from 0.
 */
#include "msflexgrid.h"
#include "spreadsheetex.h"
#include "fontsubstitution.h"
#include "shotcheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "qstringprint.h"

namespace {
// Texts of the data cells, cells joined by "|", rows by ";".
QString dump(const CGridControl& g)
{
    // Counting from FirstCell() leaves the header row and column out. Empty cells keep their
    // separators, so one empty row of two columns reads "|" and can be told from a grid with no
    // rows, which reads "".
    QStringList rows;
    for (int r = g.FirstCell(); r < g.GridRows() + g.FirstCell(); ++r) {
        QStringList cells;
        for (int c = g.FirstCell(); c < g.GridCols() + g.FirstCell(); ++c) cells.append(g.CellText(c, r));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char(';'));
}

// Sizes the grid before writing, since the cells have to exist. A row with fewer texts than
// columns leaves its remaining cells as they were; cols must cover the longest row.
void fill(CSpreadSheetEx& g, int cols, const QStringList& rows)
{
    g.SetMaxCols(cols);
    g.SetMaxRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        // List positions count from 0 and grid cells from 1, hence the +1 on both.
        for (int c = 0; c < cells.size(); ++c) g.SetTextAt(c + 1, r + 1, cells[c]);
    }
}

struct GridCase {
    const char* name;
    QStringList rows;  // starting contents, 2 columns unless a row has more
    // Gets the grid already filled and returns everything the case wants compared, so one string
    // comparison covers counts, texts and flags together.
    std::function<QString(CSpreadSheetEx&)> run;
    QString expected;
};

// Lower case without leading zeros: white gives "ffffff", but 0x0000FF gives just "ff".
QString hex(quint32 v) { return QString::number(v, 16); }
}  // namespace

TEST(SpreadSheetCalls, Table)
{
    // Where a case starts with a number, it is the row count after the call. Deleting from three
    // rows leaves the count at 3 with an empty last row, while deleting from five brings it down
    // to 4; both are expected, so the row count alone does not tell how many rows hold data.
    const GridCase cases[] = {
        {"delete from 3 rows keeps 3, last empty", {"a|1", "b|2", "c|3"},
         [](CSpreadSheetEx& g) { g.DeleteRow(1); return QString::number(g.GetMaxRows()) + " " + dump(g); }, "3 b|2;c|3;|"},
        {"delete from 5 rows leaves 4", {"a|", "b|", "c|", "d|", "e|"},
         [](CSpreadSheetEx& g) { g.DeleteRow(2); return QString::number(g.GetMaxRows()) + " " + dump(g); }, "4 a|;c|;d|;e|"},
        {"insert at row 1 of an empty grid gives one row", {},
         [](CSpreadSheetEx& g) { g.SetMaxCols(2); g.InsertRow(1); return QString::number(g.GetMaxRows()) + " " + dump(g); }, "1 |"},
        {"insert in the middle pushes rows down", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) { g.InsertRow(2); return dump(g); }, "a|1;|;b|2"},
        {"vendor insert keeps the row count", {"a|", "b|", "c|"},
         [](CSpreadSheetEx& g) { g.InsertRows(1, 1); return QString::number(g.GetMaxRows()) + " " + dump(g); }, "3 |;a|;b|"},
        {"lock paints grey, unlock white whatever it was", {"a|1"},
         [](CSpreadSheetEx& g) {
             // GetBackColor takes no cell and reads the current one, so SetCol and SetRow come
             // first. The cell starts with a colour that is neither grey nor white, which shows
             // that locking and unlocking both overwrite it.
             g.SetCol(1); g.SetRow(1); g.SetBackColor(0x0000FF);
             g.SetCellLock(1, 1, true);
             const QString locked = hex(g.GetBackColor()) + (g.GetCellLock(1, 1) ? " L" : " U");
             g.SetCellLock(1, 1, false);
             return locked + " " + hex(g.GetBackColor()) + (g.GetCellLock(1, 1) ? " L" : " U");
         }, "c0c0c0 L ffffff U"},
        {"search starts after the first row, -1 runs to the end", {"x|", "y|", "x|", "X|"},
         [](CSpreadSheetEx& g) {
             // The start row itself is not searched: from 0 the first "x" is row 1, from 1 it is
             // row 3. From 3 just "X" in row 4 is left, so the exact search gives -1 and the one
             // ignoring case gives 4. With a limit of 2, row 1 is still found.
             return QStringList{QString::number(g.SearchCol(1, 0, -1, "x", 0)), QString::number(g.SearchCol(1, 1, -1, "x", 0)),
                                QString::number(g.SearchCol(1, 3, -1, "x", 0)), QString::number(g.SearchCol(1, 3, -1, "x", CGridControl::SearchIgnoreCase)),
                                QString::number(g.SearchCol(1, 0, 2, "x", 0)), QString::number(g.SearchCol(2, 0, -1, "z", 0))}.join(' ');
         }, "1 3 -1 4 1 -1"},
        {"clear range, data only, keeps lock and colour", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) { g.SetCellLock(1, 1, true); g.ClearRange(1, 1, 2, 1, true); return dump(g) + " " + hex(g.GetBackColor()) + (g.GetLock() ? " L" : ""); },
         "|;b|2 c0c0c0 L"},
        {"clear cell and clear cell text", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) { g.ClearCell(2, 1); g.ClearCellText(1, 2); return dump(g); }, "a|;|2"},
        {"a whole-column setting reaches rows made later", {"a|1"},
         [](CSpreadSheetEx& g) {
             // Row -1 addresses the whole column. Row 3 does not exist until SetMaxRows(3), so the
             // type has to be kept for the column and not merely written into the rows present at
             // the time.
             g.SetCol(1); g.SetRow(-1); g.SetCellType(CGridControl::CellStatic);
             g.SetMaxRows(3);
             g.SetCol(1); g.SetRow(3);
             return QString::number(g.GetCellType());
         }, "5"},
        {"text of a whole column", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) { g.SetCol(2); g.SetRow(-1); g.SetText("z"); return dump(g); }, "a|z;b|z"},
        {"span starts at the first column and row given", {"a|1|x", "b|2|y"},
         [](CSpreadSheetEx& g) {
             // The arguments are two columns, then two rows, each pair in rising order. Columns 3
             // to 2 are refused; columns 2 to 3 with rows 1 to 2 give a span of 2x2 anchored at Qt
             // row 0, column 1.
             const bool reversed = g.SelectRange(3, 2, 2, 1);
             const bool ok = g.SelectRange(2, 3, 1, 2);
             return QString("%1 %2 %3x%4").arg(reversed).arg(ok).arg(g.columnSpan(0, 1)).arg(g.rowSpan(0, 1));
         }, "0 1 2x2"},
        {"span past the grid is refused", {"a|1"},
         [](CSpreadSheetEx& g) { return QString::number(g.AddCellSpan(2, 1, 2, 1)); }, "0"},
        {"copy rows overwrites the target", {"a|1", "b|2", "c|3"},
         [](CSpreadSheetEx& g) { g.Invoke1EF(1, 1, 3); return dump(g); }, "a|1;b|2;a|1"},
        {"move rows empties the source", {"a|1", "b|2", "c|3"},
         [](CSpreadSheetEx& g) { g.MoveRows(1, 2, 2); return dump(g); }, "|;a|1;b|2"},
        {"move a block of cells", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) { g.MoveRange(1, 1, 1, 2, 2, 1); return dump(g); }, "|a;|b"},
        {"combo cell: text is the item, value its index", {"|"},
         [](CSpreadSheetEx& g) {
             // The items are passed as one string separated by tabs. Value "1" picks the second
             // item, since values count from 0. Setting the text of the first item brings the
             // value back to 0, and SetProp91(1) leaves it there while GetProp95 reads the second
             // item.
             g.SetCol(1); g.SetRow(1); g.SetCellType(CGridControl::CellCombo); g.SetProp94("昇順\t降順");
             g.SetValue("1");
             const QString first = g.GetText() + "/" + g.GetValue() + "/" + QString::number(g.GetProp90());
             g.SetText("昇順");
             g.SetProp91(1);
             return first + " " + g.GetValue() + " " + g.GetProp95();
         }, "降順/1/2 0 降順"},
        {"check cell reads 1 and 0", {"|"},
         [](CSpreadSheetEx& g) {
             // The text is read before the cell is switched on: a check cell loaded with an empty
             // text already reads "0".
             g.SetCol(2); g.SetRow(1); g.SetCellType(CGridControl::CellCheck);
             const QString off = g.GetText();
             g.SetProp92(true);
             return off + g.GetValue();
         }, "01"},
        {"last row holding data", {"a|", "|", "|b", "|"},
         [](CSpreadSheetEx& g) { return QString::number(g.GetProp22()); }, "3"},
        {"no data rows", {"|", "|"}, [](CSpreadSheetEx& g) { return QString::number(g.GetProp22()); }, "0"},
        {"header cells are row 0 and column 0", {"a|1"},
         [](CSpreadSheetEx& g) {
             // Row 0 is the column header, so column 2 lands in Qt's header item 1. The row header
             // at column 0 reads "1" although nothing was written there.
             g.SetCol(2); g.SetRow(0); g.SetText("写真区分");
             return g.horizontalHeaderItem(1)->text() + " " + g.CellText(0, 1);
         }, "写真区分 1"},
        {"width in character units; 0 hides", {"a|1"},
         [](CSpreadSheetEx& g) {
             // Rounding absorbs a small loss in the unit conversion. A width of 0 both reads back
             // as 0 and hides the column, which is column 1 in Qt's count.
             g.SetColWidth(1, 10); g.SetColWidth(2, 0);
             return QString::number(qRound(g.GetColWidth(1))) + " " + QString::number(g.GetColWidth(2)) + " " + QString::number(g.isColumnHidden(1));
         }, "10 0 1"},
        {"twips and column units convert both ways", {"a|1"},
         [](CSpreadSheetEx& g) {
             // The twips are a whole number, so 12 units may come back off by a fraction; the
             // comparison is made after rounding.
             int twips = 0; g.Invoke102(0, 12.0f, &twips);
             float units = 0; g.Invoke10E(twips, &units);
             return QString::number(qRound(units));
         }, "12"},
        {"whole rows selected", {"a|1", "b|2", "c|3"},
         [](CSpreadSheetEx& g) {
             // For whole rows the two columns come back as -1 and the rows as 2 and 3. All four
             // outputs start at 0, so the -1 can come from nowhere but the call.
             g.SelectGridRows(2, 3);
             int c = 0, r = 0, c2 = 0, r2 = 0;
             g.GetSelection(0, &c, &r, &c2, &r2);
             return QString("%1 %2 %3 %4 %5").arg(g.IsRowSelection()).arg(c).arg(r).arg(c2).arg(r2);
         }, "1 -1 2 -1 3"},
        {"a cell block is no row selection", {"a|1", "b|2"},
         [](CSpreadSheetEx& g) {
             // One column of a grid with two, so neither row is selected whole. Outputs the caller
             // does not need may be passed as null.
             g.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
             int c = 0;
             g.GetSelection(0, &c, nullptr, nullptr, nullptr);
             return QString("%1 %2").arg(g.IsRowSelection()).arg(c);
         }, "0 1"},
        {"edit cells take their kind and length", {"|"},
         [](CSpreadSheetEx& g) {
             // With a length of 3, "123" passes and "1234" is too long. "1a" fits the length but
             // holds a letter, and the full-width digit is refused although it is a digit.
             g.SetCol(1); g.SetRow(1); g.SetProp9C(CGridControl::CharNumeric); g.SetProp113(3);
             return QString("%1%2%3%4").arg(g.AcceptsText(1, 1, "123")).arg(g.AcceptsText(1, 1, "1234"))
                 .arg(g.AcceptsText(1, 1, "1a")).arg(g.AcceptsText(1, 1, "１"));
         }, "1000"},
        {"locked and static cells cannot be edited", {"a|b"},
         [](CSpreadSheetEx& g) {
             // Two separate reasons to refuse editing, one per column: the lock in column 1 and
             // the static type in column 2. Both must take the editable flag off the item.
             g.SetCellLock(1, 1, true);
             g.SetCol(2); g.SetRow(1); g.SetCellType(CGridControl::CellStatic);
             g.SetCol(1);
             return QString("%1%2").arg(bool(g.item(0, 0)->flags() & Qt::ItemIsEditable)).arg(bool(g.item(0, 1)->flags() & Qt::ItemIsEditable));
         }, "00"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, because locks, colours, cell types and the current cell would
        // otherwise carry over into the next one.
        CSpreadSheetEx grid;
        grid.resize(400, 200);
        // The first row alone sets the number of columns: "a|1|x" holds two bars, so three
        // columns. With no rows there is no first row to read, and the case sets up its own
        // columns.
        if (!c.rows.isEmpty()) fill(grid, int(c.rows.first().count('|')) + 1, c.rows);
        EXPECT_EQ(c.run(grid), c.expected);
    }
}

// Does the same width calculation under SetProp6E(0) and then SetProp6E(2), and expects the second
// column width to be smaller.
TEST(SpreadSheetCalls, ColumnFillsTheClientWidthLessScrollBar)
{
    // What the output preferences page does: the width of column 1 from the client width.
    CSpreadSheetEx grid;
    grid.resize(300, 120);
    grid.SetMaxCols(1);
    // Takes the row header away so that column 1 can have the whole client width.
    grid.SetColWidth(0, 0);
    grid.SetProp6E(0);
    int w = 0, h = 0;
    grid.InvokeF0(&w, &h);
    float units = 0;
    grid.Invoke10E(w, &units);
    // InvokeF0 measures the client area and Invoke10E turns its width into column units. The tenth
    // of a unit taken off keeps the column just below the full width.
    grid.SetColWidth(1, units - 0.1);
    const int wide = grid.columnWidth(0);
    grid.SetProp6E(2);
    grid.InvokeF0(&w, &h);
    grid.Invoke10E(w, &units);
    grid.SetColWidth(1, units - 0.1);
    // Column 1 of the spreadsheet is column 0 for Qt. The wide result has to fit the contents
    // rectangle yet may waste less than two average characters: at 7 pixels per character, less
    // than 14 pixels.
    EXPECT_LT(grid.columnWidth(0), wide);
    EXPECT_LE(wide, grid.contentsRect().width());
    EXPECT_GT(wide, grid.contentsRect().width() - 2 * grid.fontMetrics().averageCharWidth());
}

namespace {
// Shows a grid of two columns and three rows with cell 1,1 active and logs leaving, editing, key
// and button signals in one list, so tests can check the order between different signals too.
struct EventGrid : ::testing::Test {
    CSpreadSheetEx grid;
    QStringList events;
    void SetUp() override
    {
        grid.resize(400, 200);
        fill(grid, 2, {"a|1", "b|2", "c|3"});
        grid.show();
        QCoreApplication::processEvents();
        grid.setFocus();
        // Done before the signals are connected, so nothing it raises gets into the log.
        grid.SetActiveCell(1, 1);
        // The cancel pointer is left alone here: logging must not decide whether the cell may be
        // left. "leave 1,1>1,2" means from column 1, row 1 to column 1, row 2.
        QObject::connect(&grid, &CGridControl::leaveCell, [this](int c, int r, int nc, int nr, bool*) {
            events << QString("leave %1,%2>%3,%4").arg(c).arg(r).arg(nc).arg(nr);
        });
        // "edit 1,1 1 0" is the start of an edit with nothing changed, "edit 1,1 0 1" its end with
        // a changed text.
        QObject::connect(&grid, &CGridControl::editMode, [this](int c, int r, int mode, bool changed) {
            events << QString("edit %1,%2 %3 %4").arg(c).arg(r).arg(mode).arg(changed);
        });
        QObject::connect(&grid, &CGridControl::keyUp, [this](int key, int) { events << QString("up %1").arg(key); });
        QObject::connect(&grid, &CGridControl::buttonClicked, [this](int c, int r) { events << QString("button %1,%2").arg(c).arg(r); });
    }
};
}  // namespace

TEST_F(EventGrid, LeaveCellCanKeepTheActiveCell)
{
    bool refuse = true;
    // A second receiver beside the logging one. It captures refuse by reference, so the same
    // connection first blocks moves and later lets them through.
    QObject::connect(&grid, &CGridControl::leaveCell, [&refuse](int, int, int, int, bool* cancel) { *cancel = refuse; });
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(grid.GetActiveRow(), 1);
    // Model row 2, column 1 is grid column 2, row 3. Keyboard and mouse moves both have to ask
    // first.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
    EXPECT_EQ(grid.GetActiveRow(), 1);
    EXPECT_EQ(grid.GetActiveCol(), 1);
    refuse = false;
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(grid.GetActiveRow(), 2);
    // Refused moves are logged as well, and all three start from 1,1 because the first two did not
    // take place.
    EXPECT_EQ(events.filter("leave"), (QStringList{"leave 1,1>1,2", "leave 1,1>2,3", "leave 1,1>1,2"}));
}

TEST_F(EventGrid, EditingRaisesEditModeAndTheKeyUpOfEnter)
{
    // The key that opens the editor is also its first character, which is why the text ends up as
    // "xy".
    QTest::keyClick(&grid, Qt::Key_X);
    ASSERT_TRUE(grid.GetProp2F());
    // The editor is looked up as a child of the viewport; the assertion stops the test before a
    // null pointer is used.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Y);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits through a queued call
    // The click on Return already sent its release to the editor. This one goes to the grid, and
    // the log holds a single "up 13", after the leave.
    QTest::keyRelease(&grid, Qt::Key_Return);
    EXPECT_FALSE(grid.GetProp2F());
    EXPECT_EQ(grid.CellText(1, 1), "xy");
    // Enter ends the edit and moves on to the next cell, asking to leave the edited one first.
    EXPECT_EQ(events, (QStringList{"edit 1,1 1 0", "up 88", "edit 1,1 0 1", "leave 1,1>2,1", "up 13"}));
}

TEST_F(EventGrid, EditModeOffCommitsTheText)
{
    // Opens the editor by call instead of by key. Switching the mode off again must store the
    // editor's text, not drop it.
    grid.SetProp2F(true);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("new");
    grid.SetProp2F(false);
    EXPECT_EQ(grid.CellText(1, 1), "new");
}

TEST_F(EventGrid, TypingIntoADigitsCellRefusesALetter)
{
    // A letter the cell cannot hold must not even open the editor, while a digit does.
    grid.SetCol(1); grid.SetRow(1); grid.SetProp9C(CGridControl::CharNumeric);
    QTest::keyClick(&grid, Qt::Key_A);
    EXPECT_FALSE(grid.GetProp2F());
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_TRUE(grid.GetProp2F());
}

TEST_F(EventGrid, ButtonCellsReportTheirClick)
{
    grid.SetCol(2); grid.SetRow(2); grid.SetCellType(CGridControl::CellButton); grid.SetProp8A("参照...");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, 1)).center());
    // Looks for the button entry alone, since clicking another cell may log a leave from 1,1 as
    // well.
    EXPECT_TRUE(events.contains("button 2,2"));
}

TEST(SpreadSheetCalls, KeyDownHandlerCanSwallowTheKey)
{
    CSpreadSheetEx grid;
    fill(grid, 1, {"a", "b"});
    grid.show();
    grid.SetActiveCell(1, 1);
    // The handler gets the key by pointer and sets it to 0 to swallow it. 40 is the code of the
    // down arrow; without this the active row would become 2.
    QObject::connect(&grid, &CGridControl::keyDown, [](int* key, int) { if (*key == 40) *key = 0; });
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(grid.GetActiveRow(), 1);
}

TEST(FlexGridCalls, FixedCellsTextMatrixAndClip)
{
    CMSFlexGrid grid;
    grid.SetRows(3);
    grid.SetCols(4);
    // Fixed rows and columns are part of the counts, which start at 0 here. With one fixed row and
    // two fixed columns, the first editable cell is row 1, column 2.
    grid.SetFixedRows(1);
    grid.SetFixedCols(2);
    grid.SetTextMatrix(0, 2, "本文");
    grid.SetTextMatrix(1, 2, "a");
    grid.SetTextMatrix(1, 3, "b");
    grid.SetTextMatrix(2, 2, "c");
    EXPECT_EQ(grid.GetTextMatrix(0, 2), "本文");
    EXPECT_FALSE(grid.item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.item(1, 2)->flags() & Qt::ItemIsEditable);
    // SetRow and SetCol place one corner of the block, SetRowSel and SetColSel then the opposite
    // one.
    grid.SetRow(1);
    grid.SetCol(2);
    grid.SetRowSel(2);
    grid.SetColSel(3);
    // Tabs separate columns and a carriage return separates rows, with none after the last. Cell
    // 2,3 is still empty, so the text ends in a tab.
    EXPECT_EQ(grid.GetClip(), "a\tb\rc\t");
    grid.SetRow(2);
    grid.SetCol(2);
    grid.SetClip("x\ty");
    EXPECT_EQ(grid.GetTextMatrix(2, 3), "y");
    // 1440 twips are one inch, so the column must be as many pixels wide as the logical resolution
    // says.
    grid.SetColWidth(2, 1440);
    EXPECT_EQ(grid.columnWidth(2), grid.logicalDpiX());
}

TEST(GridScreenshot, SpreadSheetWithHeadersLocksAndCellTypes)
{
    CSpreadSheetEx grid;
    grid.setFont(DialogFont());
    grid.resize(420, 200);
    grid.SetMaxCols(3);
    grid.SetMaxRows(6);
    const char* headers[] = {"項目名", "内容", ""};
    for (int c = 1; c <= 3; ++c) {
        grid.SetCol(c); grid.SetRow(0); grid.SetText(QString::fromUtf8(headers[c - 1]));
    }
    grid.SetColWidth(0, 3);
    grid.SetColWidth(1, 14);
    grid.SetColWidth(2, 24);
    grid.SetColWidth(3, 8);
    const char* names[] = {"工種", "種別", "細別", "写真タイトル", "撮影年月日", "施工管理値"};
    for (int r = 1; r <= 6; ++r) grid.SetTextAt(1, r, QString::fromUtf8(names[r - 1]));
    // Locking turns these cells grey, so the ink check below compares each cell with its own
    // background rather than with white.
    for (int r = 1; r <= 6; ++r) grid.SetCellLock(1, r, true);
    grid.SetTextAt(2, 1, "道路改良");
    grid.SetTextAt(2, 4, "掘削状況");
    grid.SetTextAt(2, 5, "20240131");
    // SetCol and SetRow choose the cell that the calls after them act on. Value "0" picks the
    // first item, whose text is looked for in the image.
    grid.SetCol(2); grid.SetRow(2); grid.SetCellType(CGridControl::CellCombo); grid.SetProp94("掘削工\t盛土工"); grid.SetValue("0");
    grid.SetCol(3); grid.SetRow(5); grid.SetCellType(CGridControl::CellButton); grid.SetProp8A("▼...");
    grid.SetCol(3); grid.SetRow(6); grid.SetCellType(CGridControl::CellButton); grid.SetProp8A("参照...");
    grid.SetCol(3); grid.SetRow(1); grid.SetCellType(CGridControl::CellCheck); grid.SetProp92(true);
    grid.SelectRange(2, 3, 3, 3);
    // The colour has red in its lowest byte, so 0x0000FF is red and not blue.
    grid.SetCol(2); grid.SetRow(6); grid.SetForeColor(0x0000FF); grid.SetText("設計値 1.20, 実測値 1.25");
    grid.show();
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Positions in the widget are used directly as pixel positions in this image, which holds at a
    // device pixel ratio of 1.
    const QImage shot = grid.grab().toImage();
    EXPECT_TRUE(shot.save(folder + "/grid-spreadsheet.png"));

    // Every cell with a text shows it inside the grid: ink over the cell's own background.
    // Row 0 is the column header; data cells sit one row and one column up in the model.
    const auto cell = [&grid](int col, int row) {
        // The header and the data area are separate child widgets, so each rectangle is moved from
        // its own coordinates into those of the grid before it is used on the image.
        QHeaderView* top = grid.horizontalHeader();
        if (row == 0)
            return QRect(top->mapTo(&grid, QPoint(top->sectionViewportPosition(col - 1), 0)), QSize(top->sectionSize(col - 1), top->height()));
        return grid.visualRect(grid.model()->index(row - 1, col - 1)).translated(shot::rectIn(grid.viewport(), &grid).topLeft());
    };
    // Samples a point near the lower right corner, two pixels in from the edge and so clear of the
    // grid line.
    const auto background = [&](const QRect& r) { return shot.pixelColor(r.right() - 2, r.bottom() - 2); };
    // Column comes before row. The text just names the case when it fails: the check finds ink, it
    // does not read letters.
    const struct {
        int col, row;
        const char* text;
    } texts[] = {{1, 0, "項目名"}, {2, 0, "内容"}, {1, 1, "工種"}, {1, 4, "写真タイトル"}, {1, 6, "施工管理値"},
                 {2, 1, "道路改良"}, {2, 4, "掘削状況"}, {2, 5, "20240131"}, {3, 6, "参照..."}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        const QRect r = cell(t.col, t.row);
        // A cell scrolled or pushed out of view would leave nothing sensible to sample. The ink
        // search below stays one pixel inside, which keeps grid lines from counting as ink.
        EXPECT_TRUE(grid.rect().contains(r));
        EXPECT_TRUE(shot::HasInk(shot, r.adjusted(1, 1, -1, -1), background(r)));
    }
    EXPECT_TRUE(shot::HasInk(shot, cell(2, 2).adjusted(1, 1, -1, -1), background(cell(2, 2)))) << "the combo's choice 掘削工";
    // The value written in red shows red.
    const QRect red = cell(2, 6);
    // Counts pixels that are clearly red. Smoothed edges fade towards the background and may miss
    // the limits, so the test asks for more than ten such pixels rather than an exact number.
    int reddish = 0;
    for (int y = red.top(); y <= red.bottom(); ++y)
        for (int x = red.left(); x <= red.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            reddish += c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_GT(reddish, 10);
}
