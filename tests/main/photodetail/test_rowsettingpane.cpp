// The frame table row settings pane over an album source kept in memory: tables of the frame,
// rows with titles, shared cells, edits recorded for undo, and writing back on a table switch.
#include "cp932.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "rowsettingpane.h"
#include "spreadsheetex.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QMap>
#include <functional>

namespace {
// Runs the pane on a detail screen against a source that keeps its tables in maps and lists.
// SetFrame looks up the photo's frame and fills the combo box and the grid; edit() then changes a
// value cell and emits the grid's signal, on which the pane records an undo entry. The source sees
// the new text only when the pane moves to another table or photo or when SaveChanges is called,
// so the tests compare three places: the grid, the undo log and the source's list of writes.
// Tables and rows count from 1, combo box entries from 0.
struct Cell {
    QString text;
    bool shared = false;
};

// Frame 3 holds photo 7; table n has the rows given; writes are kept and counted.
class MemorySource : public CRowSettingSource {
public:
    // Keyed by table number from 1. Reads go through value(), which returns an empty list or cell
    // for an unknown number and adds nothing to the map.
    QMap<int, QList<Cell>> tables;
    // Table, row and text of each write in the order they came, so a test can see when the pane
    // wrote and not only what the table holds in the end.
    QList<std::tuple<int, int, QString>> writes;
    bool openFails = false;

    // 0 stands for a photo without a frame; the tests use photo 8 for this.
    qint32 FindFrame(qint32 photoId) override { return photoId == 7 ? 3 : 0; }
    int TableCount(qint32 frame) override { return frame == 3 ? int(tables.size()) : 0; }
    int RowCount(qint32, int table) override { return int(tables.value(table).size()); }
    bool CellData(qint32, int table, int row, CTableCellData* cell) override
    {
        cell->title = QStringLiteral("項目%1-%2").arg(table).arg(row);
        // Only row 1 has a title of its own to show. The empty string in the other rows makes the
        // pane fall back to the plain title.
        cell->shownTitle = row == 1 ? QStringLiteral("工種") : QString();
        cell->rowHeight = 5.0;
        return true;
    }
    bool OpenCells(qint32, int) override { return !openFails; }
    bool CellText(qint32, int table, int row, QString* text, bool* shared) override
    {
        const Cell c = tables.value(table).value(row - 1);
        *text = c.text;
        *shared = c.shared;
        return true;
    }
    bool SetCellText(qint32, int table, int row, const QString& text) override
    {
        // The write is logged and also stored, so a table shown again later reads the new text.
        // The row is indexed unchecked and must exist.
        writes.append({table, row, text});
        tables[table][row - 1].text = text;
        return true;
    }
    void CloseCells() override {}
};

class RowPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plain pointer is kept before ownership moves on to the pane, so the tests can still
        // reach the source. It is valid only as long as the pane keeps the source.
        auto source = std::make_unique<MemorySource>();
        m_source = source.get();
        // One row of each sort: a plain value, a shared cell and an empty cell.
        m_source->tables[1] = {{QStringLiteral("道路土工")}, {QStringLiteral("共通"), true}, {QString()}};
        QList<Cell> twelve;
        for (int i = 0; i < 12; ++i) twelve.append({QStringLiteral("値%1").arg(i + 1)});
        m_source->tables[2] = twelve;
        m_screen = std::make_unique<CPhotoDetailDlg>(nullptr, TestEnv::root());
        m_pane = new CRowSettingPane(m_screen.get(), m_screen.get(), std::move(source));
        m_pane->resize(360, 300);
        m_pane->show();
    }
    CSpreadSheetEx* grid() const { return m_pane->grid(); }
    // Column 1 holds the titles and column 2 the values. The signal is emitted by hand, as if the
    // user had just finished editing the cell.
    void edit(int row, const QString& text)
    {
        grid()->SetCellText(2, row, text);
        emit grid()->cellChanged(2, row);
    }

    MemorySource* m_source = nullptr;
    std::unique_ptr<CPhotoDetailDlg> m_screen;
    CRowSettingPane* m_pane = nullptr;
};
}  // namespace

TEST_F(RowPaneTest, TablesRowsAndSharedCells)
{
    m_pane->SetFrame(7);
    ASSERT_EQ(m_pane->tableCombo()->count(), 2);
    EXPECT_EQ(m_pane->tableCombo()->itemText(1), QStringLiteral("フレーム表2"));
    EXPECT_EQ(m_pane->RowCountText(), QStringLiteral("3 行"));
    EXPECT_EQ(grid()->CellText(1, 1), QStringLiteral("工種"));      // the shown title
    EXPECT_EQ(grid()->CellText(1, 2), QStringLiteral("項目1-2"));   // else the title
    EXPECT_EQ(grid()->CellText(2, 1), QStringLiteral("道路土工"));
    // Row 2 is the cell marked as shared in SetUp, so its value cannot be edited in the grid.
    EXPECT_TRUE(grid()->IsCellLocked(2, 2));
    EXPECT_FALSE(grid()->IsCellLocked(2, 1));
    // The source gives the height in millimetres and the grid in points: 5 / 25.4 * 72 is about
    // 14.2, with one point allowed for rounding.
    EXPECT_NEAR(grid()->GetRowHeight(1), 5.0 / 25.4 * 72, 1.0) << grid()->GetRowHeight(1);
    m_pane->SelectTable(2);
    EXPECT_EQ(m_pane->RowCountText(), QStringLiteral("12 行"));

    m_pane->SetFrame(8);  // a photo without a frame
    EXPECT_EQ(m_pane->tableCombo()->count(), 0);
    EXPECT_EQ(grid()->GetMaxRows(), 0);
}

TEST_F(RowPaneTest, EditsAreRecordedAndWrittenBackOnTableSwitch)
{
    m_pane->SetFrame(7);
    edit(1, QStringLiteral("  掘削工, 床掘り"));
    ASSERT_EQ(m_screen->UndoLog().Count(), 1);
    const PhotoEditEntry e = m_screen->UndoLog().Entries().front();
    EXPECT_EQ(e.kind, 5);
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.value, 1u);
    // The text is the row number and the value from before the edit. The entry's number is the
    // photo and its value the table.
    EXPECT_EQ(e.text, QStringLiteral("1=道路土工"));
    // An edit alone is recorded but not yet written to the source.
    EXPECT_TRUE(m_source->writes.isEmpty());

    m_pane->tableCombo()->setCurrentIndex(1);  // table 1 is written before table 2 shows
    ASSERT_EQ(m_source->writes.size(), 1);
    EXPECT_EQ(m_source->writes[0], std::make_tuple(1, 1, QStringLiteral("  掘削工, 床掘り")));
    EXPECT_EQ(grid()->CellText(2, 1), QStringLiteral("値1"));

    // Undo on the shown table; a value with commas comes back whole (as the album holds it).
    m_pane->SelectTable(1);
    edit(1, QStringLiteral("別"));
    const PhotoEditEntry second = m_screen->UndoLog().Entries().front();
    // A comma is kept in the log as \r, so the old value "  掘削工, 床掘り" has \r in its place here.
    // The replay turns it back, and the leading spaces survive as well.
    EXPECT_EQ(second.text, QStringLiteral("1=  掘削工\r 床掘り"));
    EXPECT_EQ(m_pane->UndoEntry(second), 1);
    EXPECT_EQ(grid()->CellText(2, 1), QStringLiteral("  掘削工, 床掘り"));
    // The replay brought back the text the source already holds, so the row no longer counts as
    // changed.
    EXPECT_FALSE(m_pane->HasChangedRows());
    edit(3, QStringLiteral("新"));
    // An entry of another kind is not the pane's to undo: the answer is 0, and the pending edit in
    // row 3 stays for the save below.
    EXPECT_EQ(m_pane->UndoEntry(PhotoEditEntry{2, 7, 1, QString()}), 0);

    // The screen's save writes the changed rows of the shown table.
    m_pane->SaveChanges();
    EXPECT_EQ(m_source->writes.last(), std::make_tuple(1, 3, QStringLiteral("新")));
    EXPECT_FALSE(m_pane->HasChangedRows());
}

// An undo after the pane moved on goes back into the table (and photo) the edit was made in,
// never into the table shown at the time.
TEST_F(RowPaneTest, UndoGoesBackIntoTheTableItWasMadeIn)
{
    struct Case {
        const char* name;
        std::function<void()> moveOn;
    };
    const Case cases[] = {
        {"another table shown", [this] { m_pane->tableCombo()->setCurrentIndex(0); }},
        {"another photo shown", [this] { m_pane->SetFrame(8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both first rows are set back in the source before SetFrame reads them, so each case
        // starts from the same values whatever the one before left behind.
        m_source->tables[1][0].text = QStringLiteral("道路土工");
        m_source->tables[2][0].text = QStringLiteral("値1");
        m_pane->SetFrame(7);
        m_pane->SelectTable(2);
        edit(1, QStringLiteral("新しい値"));
        // The newest entry is at the front, so entries left from the earlier case do not matter.
        const PhotoEditEntry e = m_screen->UndoLog().Entries().front();
        c.moveOn();
        // Moving on has already written the edit, so an undo in the grid alone is not enough; the
        // old value has to reach the source again.
        ASSERT_EQ(m_source->tables[2][0].text, QStringLiteral("新しい値"));

        EXPECT_EQ(m_pane->UndoEntry(e), 1);
        // The replay brings the pane back to table 2, even from photo 8, which has no tables.
        EXPECT_EQ(m_pane->GetCurrentTable(), 2);
        EXPECT_EQ(grid()->CellText(2, 1), QStringLiteral("値1"));
        m_pane->SaveChanges();
        EXPECT_EQ(m_source->tables[2][0].text, QStringLiteral("値1"));
        EXPECT_EQ(m_source->tables[1][0].text, QStringLiteral("道路土工")) << "table 1 keeps its value";
    }
}

TEST_F(RowPaneTest, ForbiddenStringsAskAndNoKeepsTheLastValue)
{
    QFile f(CInputChecker::FixedListPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each line of the list pairs a string with its replacement, encoded in code page 932: ① is to
    // become (1).
    f.write(cp932::encode(QStringLiteral("①,(1)\r\n")));
    f.close();
    m_pane->SetFrame(7);
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    edit(3, QStringLiteral("①"));
    // After No the cell returns to its last value, which is empty in row 3, and no undo entry is
    // made.
    EXPECT_EQ(grid()->CellText(2, 3), QString());
    EXPECT_EQ(m_screen->UndoLog().Count(), 0);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    edit(3, QStringLiteral("①"));
    // After Yes the replacement goes into the cell, not the text as typed, and the edit is logged
    // once.
    EXPECT_EQ(grid()->CellText(2, 3), QStringLiteral("(1)"));
    EXPECT_EQ(m_screen->UndoLog().Count(), 1);
}

TEST_F(RowPaneTest, WithoutThePhotoDataTitlesOnlyAndNothingWritten)
{
    // Set before SetFrame, which is when the pane asks for the cells. The titles come from
    // CellData and do not depend on OpenCells.
    m_source->openFails = true;
    m_pane->SetFrame(7);
    EXPECT_EQ(grid()->CellText(1, 1), QStringLiteral("工種"));
    EXPECT_EQ(grid()->CellText(2, 1), QString());
    m_pane->SaveChanges();
    EXPECT_TRUE(m_source->writes.isEmpty());
}
