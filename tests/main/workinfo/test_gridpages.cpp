// The facility grid page, the location page with its station and distance-mark grids, and the
// location range page over real works of the shipped editions, with the items these pages show
// added to the edition's item database and their tabs switched on in the catalogue.
#include "facilitygridpage.h"
#include "locationgridpage.h"
#include "locationrangepage.h"
#include "shotcheck.h"
#include "spreadsheetex.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace workinfo;

namespace {
// Builds the INSERT that adds one item definition to the edition's item database. WorkFixture
// receives these statements as its item list, so each test chooses which items exist and what
// limits they carry.
QString item(qint32 id, const char* name, const char* table, int type, int kinds, int count, int necessary, int multi, int level,
             qint32 key)
{
    // The nine-argument arg() fills %1 to %9 in one pass and leaves %10 for the second call, which
    // puts in the key item. The name and table are pasted between single quotes without escaping,
    // so neither may contain a quote.
    return QStringLiteral("INSERT INTO TBL_FORMAT_CATEGORY (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, "
                          "DBTableName, DataType, EnableInputCharKind, EnableInputCharCount, Necessary, MultiInput, Level, "
                          "SubIndex1Item) VALUES (%1, '%2', 0, 1, '%3', %4, %5, %6, %7, %8, %9, %10)")
        .arg(QString::number(id), QString::fromUtf8(name), QString::fromUtf8(table), QString::number(type), QString::number(kinds),
             QString::number(count), QString::number(necessary), QString::number(multi), QString::number(level))
        .arg(key);
}

// Facility name and code: one row per facility; the code a number when codeType is 4.
QStringList facilityItems(int codeType = 10)
{
    // The code is the required item of the pair (Necessary 1) and takes up to 8 characters, the
    // name up to 20. Both carry the same SubIndex1Item, 101052, which matches the row key column
    // No_101052 that the tests read.
    return {item(1052, "施設名称", "TBL_CONSTRUCT_SHISETSU", 10, 15, 20, 0, 1, 1, 101052),
            item(1119, "施設コード", "TBL_CONSTRUCT_SHISETSU", codeType, 1, 8, 1, 1, 1, 101052)};
}

// Stations (1028-1031, the m part 1029 a number of three digits shown zero-padded) and distance
// marks (1032-1035), one row per station or mark; without leaving out some of them.
QStringList stationItems(const QList<qint32>& leftOut = {})
{
    QStringList out;
    const char* names[] = {"起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m",
                           "起点側距離標-n", "起点側距離標-m", "終点側距離標-n", "終点側距離標-m"};
    for (qint32 id = 1028; id <= 1035; ++id) {
        if (leftOut.contains(id)) continue;
        // Ids 1028 to 1031 go to the station table with key 101028, ids 1032 to 1035 to the
        // distance-mark table with key 101032. The name is looked up by id - 1028, so names must
        // stay in id order.
        const bool station = id <= 1031;
        // Item 1029 is the odd one out: type 4 with count -3, where the others have type 10 and
        // count 6. Tests further down expect it stored as 5 and shown as 005.
        out << item(id, names[id - 1028], station ? "TBL_CONSTRUCT_SOKUTEN" : "TBL_CONSTRUCT_KYORI", id == 1029 ? 4 : 10, 1,
                    id == 1029 ? -3 : 6, 1, 1, 1, station ? 101028 : 101032);
    }
    return out;
}

// Reads one column of a keyed table as "key:value" strings in key order, so that a single list
// comparison checks values, row numbers and the absence of further rows. An empty value leaves
// nothing after the colon, as in "2:".
QStringList keyedRows(const WorkFixture& work, const char* table, const char* key, const char* value)
{
    QStringList out;
    auto rs = work.database()->openRecordset(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                                 .arg(QString::fromUtf8(key), QString::fromUtf8(value), QString::fromUtf8(table)),
                                             db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString() + u':' + rs->value(1).toString();
    return out;
}

// Chooses which tabs a sheet shows for one standard. The flags replace the earlier value instead
// of being added to it, and they stay in the shared StandardList.mdb after the test, so each test
// sets its own before it creates a sheet. In these tests 0x040 goes with page slot 7, 0x080 with
// slot 8 and 0x100 with slot 9.
void setTabFlags(int standardId, int flags)
{
    db::Database d;
    d.open(TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"));
    // StandardID counts from 1: kEditions[0] is standard 1 and kEditions[1] is standard 2. An id
    // that matches no record updates nothing, and the tab under test would then keep its old
    // setting.
    d.execute(QStringLiteral("UPDATE TBL_STANDARD_ID_SELECT SET ConstructionInfoDispTab = ? WHERE StandardID = ?"), {flags, standardId});
}

// Collects the cells of one column from row 1 down. Row 0 holds the headers and is left out, while
// blank rows are included, so the length of the list also checks the row count.
QStringList column(CSpreadSheetEx* grid, int col)
{
    QStringList out;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) out << grid->CellText(col, row);
    return out;
}

// Does for the facility table what keyedRows does for any table, with the table and its key
// No_101052 fixed.
QStringList facilityRows(const WorkFixture& work, const char* value)
{
    QStringList out;
    auto rs = work.database()->openRecordset(
        QStringLiteral("SELECT No_101052, %1 FROM TBL_CONSTRUCT_SHISETSU ORDER BY No_101052").arg(QString::fromUtf8(value)),
        db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString() + u':' + rs->value(1).toString();
    return out;
}
}  // namespace

TEST(FacilityGridPage, LoadCheckAndSaveOverEachEdition)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition, facilityItems());
        ASSERT_TRUE(work.ok());
        // The extra flag 0x001 brings in another tab ahead of this one, which is why the facility
        // caption is expected at tab index 1 while the page itself is still fetched by slot 9.
        setTabFlags(kEditions.indexOf(edition) + 1, 0x100 | 0x001);
        ScriptedAnswers answers;
        {
            // The inner block destroys this sheet before the database is read and before a second
            // sheet is opened, so the later checks see only what was stored.
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            auto* page = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
            ASSERT_TRUE(page);
            EXPECT_EQ(sheet.tabBar()->tabText(1), QStringLiteral("施設情報"));
            CSpreadSheetEx* grid = page->grid();
            EXPECT_EQ(grid->CellText(1, 0), QStringLiteral("施設名称"));
            // Column 3 holds "item,row key" for each row. The key is -1 while a row has never been
            // stored; after saving and reopening it is the stored row number, as in "1119,1".
            EXPECT_EQ(column(grid, 3), QStringList(3, QStringLiteral("1052,-1"))) << "an empty work shows three new rows";
            // Row 3 starts out wholly empty so that the first append is refused, and row 2 has a
            // name but no code. That gap in row 2 blocks neither the later append nor accept(),
            // although the code is a required item.
            const QStringList names = {QStringLiteral("第一橋梁"), QStringLiteral("第二橋梁"), QString(), QStringLiteral("第四橋梁")};
            const QStringList codes = {QStringLiteral("101"), QString(), QString(), QStringLiteral("104")};
            for (int row = 1; row <= 3; ++row) {
                grid->SetCellText(1, row, names[row - 1]);
                grid->SetCellText(2, row, codes[row - 1]);
            }
            grid->SetActiveCell(2, 3);
            EXPECT_EQ(page->AppendGridRow(1052, true), 1) << "the last row is not complete";
            grid->SetCellText(1, 3, QStringLiteral("第三橋梁"));
            grid->SetCellText(2, 3, QStringLiteral("103"));
            // The last row is complete by now, so the active column alone decides: column 1 gives
            // 1 and adds nothing, column 2 gives 0 and adds row 4.
            grid->SetActiveCell(1, 3);
            EXPECT_EQ(page->AppendGridRow(1052, true), 1) << "Enter outside column 2 adds nothing";
            grid->SetActiveCell(2, 3);
            EXPECT_EQ(page->AppendGridRow(1052, true), 0);
            EXPECT_EQ(grid->GetMaxRows(), 4);
            EXPECT_EQ(grid->GetActiveRow(), 4);
            // With a fourth row the grid is expected to have its vertical scroll bar switched on.
            EXPECT_EQ(grid->GetProp6E(), int(CGridControl::ScrollVertical));
            grid->SetCellText(1, 4, names[3]);
            grid->SetCellText(2, 4, codes[3]);
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(facilityRows(work, "ID_1052"),
                  QStringList({"1:第一橋梁", "2:第二橋梁", "3:第三橋梁", "4:第四橋梁"}));
        EXPECT_EQ(facilityRows(work, "ID_1119"), QStringList({"1:101", "2:", "3:103", "4:104"}));

        // A fresh sheet on the same work has to load everything from the database, which proves
        // the round trip and not just the state of the old grid.
        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        auto* page = static_cast<CFacilityGridPage*>(again.GetPage(9));
        EXPECT_EQ(column(page->grid(), 2), QStringList({"101", "", "103", "104"}));
        EXPECT_EQ(column(page->grid(), 3), QStringList({"1119,1", "1119,2", "1119,3", "1119,4"}));
    }
}

TEST(FacilityGridPage, EmptyRowsBeyondTheThirdAreDroppedAndTheirStoredRowsDeleted)
{
    // Five stored rows are loaded and rows 2, 4 and 5 are then blanked. Saving must cut the grid
    // to three rows and delete stored rows 4 and 5, while the blank row 2 keeps its place and its
    // key.
    WorkFixture work(kEditions[0], facilityItems());
    setTabFlags(1, 0x100);
    for (int n = 1; n <= 5; ++n)
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU (No_101052, ID_1052, ID_1119) VALUES (?, ?, ?)"),
                     {n, QStringLiteral("施設%1").arg(n), QString::number(n)});
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
    CSpreadSheetEx* grid = page->grid();
    ASSERT_EQ(grid->GetMaxRows(), 5);
    for (int row : {2, 4, 5}) {
        // An ordinary space followed by a full-width one: such text counts as empty when rows are
        // dropped, yet row 2, which stays, is stored with exactly these two characters.
        grid->SetCellText(1, row, QStringLiteral(" 　"));
        grid->SetCellText(2, row, QString());
    }
    EXPECT_EQ(page->SaveValues(), 0);
    EXPECT_EQ(grid->GetMaxRows(), 3);
    EXPECT_EQ(facilityRows(work, "ID_1052"), QStringList({"1:施設1", "2: 　", "3:施設3"})) << "a blank row among the first three stays";
}

TEST(FacilityGridPage, StoredNumberZeroIsShownAndSavedAsZero)
{
    // Type 4 makes the code a number. A stored 0 has to appear as "0" and not as a blank cell,
    // while the unused third row shows an empty cell and is saved as "3:", so zero and no value
    // remain distinct in both directions.
    WorkFixture work(kEditions[1], facilityItems(4));
    setTabFlags(2, 0x100);
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU (No_101052, ID_1052, ID_1119) VALUES (1, 'A', 0)"));
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU (No_101052, ID_1052, ID_1119) VALUES (2, 'B', -3)"));
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
    EXPECT_EQ(column(page->grid(), 2), QStringList({"0", "-3", ""}));
    EXPECT_EQ(page->SaveValues(), 0);
    EXPECT_EQ(facilityRows(work, "ID_1119"), QStringList({"1:0", "2:-3", "3:"}));
}

TEST(FacilityGridPage, RefusedCellsKeepTheUserOnThePage)
{
    // One cell entry with the scripted answer to a message box. The text goes into row 2 of an
    // otherwise empty grid, so a refusal also has to move the active row there.
    struct Case {
        int col;
        const char* text;
        int answer;
        const char* message;  // null: accepted
        const char* after;    // the cell afterwards
    };
    // The limits come from facilityItems: the code accepts digits only, and the nine characters of
    // "123456789" exceed its 8. The last two cases enter the same name: answering no keeps the
    // text and refuses it, answering yes turns ① into (1) and lets it pass.
    const Case cases[] = {
        {2, "12a", IDNO, "不正な文字が含まれています。\n半角数字で入力してください。", "12a"},
        {2, "123456789", IDNO, "入力可能文字数を超えています。", "123456789"},
        {1, "名称", IDNO, nullptr, "名称"},
        {1, "①号橋", IDNO, "禁則文字が使用されています。\n置換してもよろしいですか？", "①号橋"},
        {1, "①号橋", IDYES, "禁則文字が使用されています。\n置換してもよろしいですか？", "(1)号橋"},
    };
    WorkFixture work(kEditions[1], facilityItems());
    setTabFlags(2, 0x100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedAnswers answers(c.answer);
        // Each case opens a new sheet on the same work. No case calls SaveValues, so the text of
        // one case is not meant to reach the next.
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
        page->grid()->SetCellText(c.col, 2, QString::fromUtf8(c.text));
        // A message alone does not mean refusal: the question about forbidden characters, answered
        // with yes, ends in acceptance. CheckInput returns 2 when it refuses and 0 when it
        // accepts.
        const bool refused = c.message && c.answer != IDYES;
        EXPECT_EQ(page->CheckInput(), refused ? 2 : 0);
        EXPECT_EQ(answers.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(page->grid()->CellText(c.col, 2), QString::fromUtf8(c.after));
        if (refused) EXPECT_EQ(page->grid()->GetActiveRow(), 2);
    }
}

namespace {
// Stands in for the external media reader with a fixed list of item id and text pairs. An id may
// occur several times, and the entries are handed out in list order.
class Entries : public CExternalMediaEntries {
public:
    QList<QPair<qint32, QString>> values;
    int GetEntryCount() const override { return int(values.size()); }
    int GetEntry(int n, qint32* id, QString* text) const override
    {
        // Entries are numbered from 1, so n = 1 reads values[0]. Outside 1 to size() the result is
        // 1 and the two outputs are left untouched; success is 0.
        if (n < 1 || n > values.size()) return 1;
        *id = values[n - 1].first;
        *text = values[n - 1].second;
        return 0;
    }
};
}  // namespace

TEST(FacilityGridPage, ImportedFacilitiesReplaceTheRows)
{
    WorkFixture work(kEditions[0], facilityItems());
    setTabFlags(1, 0x100);
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU (No_101052, ID_1052, ID_1119) VALUES (1, '旧', '9')"));
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
    Entries media;
    // The nth entry of an item goes to row n: the two 1052 names fill rows 1 and 2, and the only
    // 1119 code lands in row 1 although it comes after the second name. Item 1009 is not in this
    // grid and is passed over, and the trailing spaces of the first name are cut off.
    media.values = {{1052, QStringLiteral("甲橋  ")}, {1009, QStringLiteral("他の項目")}, {1052, QStringLiteral("乙橋")}, {1119, QStringLiteral("11")}};
    EXPECT_EQ(page->ApplyExternalMedia(&media), 0);
    EXPECT_EQ(column(page->grid(), 1), QStringList({"甲橋", "乙橋", ""}));
    EXPECT_EQ(column(page->grid(), 2), QStringList({"11", "", ""}));
    EXPECT_EQ(page->SaveValues(), 0);
    // The imported rows do not take over key 1 of the replaced row: the two names get 2 and 3, and
    // the blank third row is stored as 4.
    EXPECT_EQ(facilityRows(work, "ID_1052"), QStringList({"2:甲橋", "3:乙橋", "4:"})) << "the old row was replaced";
}

TEST(LocationGridPage, LoadCheckAndSaveOverEachEdition)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition, stationItems());
        ASSERT_TRUE(work.ok());
        setTabFlags(kEditions.indexOf(edition) + 1, 0x080);
        ScriptedAnswers answers;
        {
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            EXPECT_EQ(sheet.tabBar()->tabText(0), QStringLiteral("場所情報"));
            auto* page = static_cast<CLocationGridPage*>(sheet.GetPage(8));
            ASSERT_TRUE(page);
            CSpreadSheetEx* stations = page->stationGrid();
            CSpreadSheetEx* marks = page->distanceMarkGrid();
            EXPECT_EQ(stations->CellText(2, 0), QStringLiteral("起点側測点-m"));
            // Column 5 is the "item,row key" column here, after four value columns. Both grids
            // start with three rows that have no stored key yet.
            EXPECT_EQ(column(stations, 5), QStringList(3, QStringLiteral("1028,-1")));
            EXPECT_EQ(column(marks, 5), QStringList(3, QStringLiteral("1033,-1")));
            // Control ids and database item ids are separate numberings. The list with control id
            // 1065 is stored as item 1061, and the three edits 1071 to 1073 together become item
            // 1036.
            qobject_cast<QComboBox*>(page->item(1065))->setCurrentIndex(0);
            const QStringList west = {QStringLiteral("135"), QStringLiteral("5"), QStringLiteral("7")};
            for (int k = 0; k < 3; ++k) qobject_cast<QLineEdit*>(page->item(1071 + k))->setText(west[k]);
            // Row 1 and row 3 of the stations are filled and row 2 is left empty on purpose, to
            // show that a gap is stored. The distance marks get values in row 1 only, so their
            // last row is empty and refuses to be extended.
            const QStringList row1 = {"12", "5", "14", "20"}, row2 = {"30", "0", "31", "40"};
            for (int col = 1; col <= 4; ++col) {
                stations->SetCellText(col, 1, row1[col - 1]);
                stations->SetCellText(col, 3, row2[col - 1]);
                marks->SetCellText(col, 1, row2[col - 1]);
            }
            stations->SetActiveCell(4, 3);
            EXPECT_EQ(page->AddGridRow(stations), 0) << "Enter in column 4 of a complete last row";
            EXPECT_EQ(stations->GetMaxRows(), 4);
            EXPECT_EQ(stations->GetActiveRow(), 4);
            marks->SetActiveCell(4, 3);
            EXPECT_EQ(page->AddGridRow(marks), 1) << "an empty cell in the last row";
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(work.mainValue(1061).toString(), QStringLiteral("00"));
        // Degrees, minutes and seconds are joined with the minutes and seconds padded to two
        // digits: 135, 5 and 7 give 135 05 07.
        EXPECT_EQ(work.mainValue(1036).toString(), QStringLiteral("1350507"));
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1028"), QStringList({"1:12", "2:", "3:30"}))
            << "the empty fourth row was dropped; the empty second row is stored";
        // Item 1029 is stored without padding. The 0 typed in row 3 must come back as "0", and as
        // "000" in the reopened grid, while the empty row 2 stays empty in both.
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1029"), QStringList({"1:5", "2:", "3:0"}));
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_KYORI", "No_101032", "ID_1035"), QStringList({"1:40", "2:", "3:"}));

        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        auto* page = static_cast<CLocationGridPage*>(again.GetPage(8));
        EXPECT_EQ(column(page->stationGrid(), 2), QStringList({"005", "", "000"})) << "shown zero-padded to three digits";
        EXPECT_EQ(column(page->stationGrid(), 5), QStringList({"1031,1", "1031,2", "1031,3"}));
        EXPECT_EQ(qobject_cast<QComboBox*>(page->item(1065))->currentText(), QStringLiteral("00"));
    }
}

TEST(LocationGridPage, TrailingEmptyRowsAreDroppedOnlyFromTheEnd)
{
    struct Case {
        const char* name;
        QList<int> emptied;  // rows whose cells are emptied before saving
        QStringList stored;  // ID_1028 afterwards
    };
    // Dropping works backwards from the last row. With rows 4 and 5 empty both go; with only row 4
    // empty, the filled row 5 protects it and row 4 is stored as an empty row with its key.
    const Case cases[] = {
        {"rows 4 and 5 empty", {4, 5}, {"1:1", "2:2", "3:3"}},
        {"row 4 empty before a filled row 5", {4}, {"1:1", "2:2", "3:3", "4:", "5:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFixture work(kEditions[0], stationItems(), QString::fromUtf8(c.name).remove(u' '));
        setTabFlags(1, 0x080);
        for (int n = 1; n <= 5; ++n)
            work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SOKUTEN (No_101028, ID_1028, ID_1029, ID_1030, ID_1031) VALUES (?, ?, ?, ?, ?)"),
                         {n, QString::number(n), n, QString::number(n), QString::number(n)});
        ScriptedAnswers answers;
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<CLocationGridPage*>(sheet.GetPage(8));
        ASSERT_EQ(page->stationGrid()->GetMaxRows(), 5);
        EXPECT_EQ(page->stationGrid()->GetProp6E(), int(CGridControl::ScrollVertical));
        // Column 1 gets a full-width space instead of nothing, so the test also covers a row that
        // only looks empty.
        for (int row : c.emptied)
            for (int col = 1; col <= 4; ++col) page->stationGrid()->SetCellText(col, row, col == 1 ? QStringLiteral("　") : QString());
        EXPECT_EQ(page->SaveValues(), 0);
        QStringList stored = keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1028");
        // The kept blank row may be stored with that full-width space. Removing it lets the
        // expected list say plainly "4:".
        for (QString& s : stored) s.replace(QStringLiteral("　"), QString());
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(LocationGridPage, RefusedCellsAndAPartlyDefinedGridSayWhy)
{
    struct Case {
        const char* name;
        QList<qint32> leftOut;
        int col;
        const char* text;
        QStringList messages;  // empty: accepted
    };
    // Column 1 is item 1028 and column 3 is item 1030, both limited to 6 characters, so the seven
    // digits of "1234567" are too long. A letter brings up two messages, and they must come in
    // this order. The last case leaves out 1031, which makes the station set incomplete.
    const Case cases[] = {
        {"digits", {}, 1, "12", {}},
        {"a letter", {}, 1, "1a", {"使用不可文字を使用しています。", "不正な文字が含まれています。\n半角数字で入力してください。"}},
        {"too long", {}, 3, "1234567", {"入力可能文字数を超えています。"}},
        {"a station item missing", {1031}, 1, "12", {"測点情報の項目の一部が納品基準に定義されていないため、入力を確認できません。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFixture work(kEditions[1], stationItems(c.leftOut), QString::fromUtf8(c.name).remove(u' '));
        setTabFlags(2, 0x080);
        ScriptedAnswers answers;
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<CLocationGridPage*>(sheet.GetPage(8));
        // A grid with one of its items undefined is hidden as a whole, and CheckInput then refuses
        // with its own message instead of passing over the cells it cannot check.
        EXPECT_EQ(page->stationGrid()->isHidden(), !c.leftOut.isEmpty());
        page->stationGrid()->SetCellText(c.col, 2, QString::fromUtf8(c.text));
        EXPECT_EQ(page->CheckInput(), c.messages.isEmpty() ? 0 : 2);
        EXPECT_EQ(answers.texts(), c.messages);
        // The active cell is tested only where a cell caused the refusal. With an undefined item
        // there is no faulty cell to go to.
        if (!c.messages.isEmpty() && c.leftOut.isEmpty()) {
            EXPECT_EQ(page->stationGrid()->GetActiveRow(), 2);
            EXPECT_EQ(page->stationGrid()->GetActiveCol(), c.col);
        }
    }
}

TEST(LocationRangePage, LoadCheckAndSaveOverEachEdition)
{
    // Pairs the control id of an edit with the item its text is stored under, since the two
    // numberings differ.
    struct Value {
        int edit;
        qint32 item;
        const char* text;
    };
    const Value values[] = {{1098, 1028, "12"}, {1100, 1029, "5"}, {1112, 1030, "14"}, {1118, 1035, "40"}};
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition, stationItems());
        ASSERT_TRUE(work.ok());
        setTabFlags(kEditions.indexOf(edition) + 1, 0x040);
        // The range page offers no list for the geodetic system, so a value is stored beforehand
        // to show that saving this page leaves it alone.
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1061) VALUES ('00')"));
        ScriptedAnswers answers;
        {
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            EXPECT_EQ(sheet.tabBar()->tabText(0), QStringLiteral("場所情報・施設情報"));
            auto* page = static_cast<CLocationRangePage*>(sheet.GetPage(7));
            ASSERT_TRUE(page);
            EXPECT_FALSE(page->item(1065)) << "no geodetic-system list";
            EXPECT_EQ(qobject_cast<QLabel*>(page->item(1233))->text(), QStringLiteral("起点側測点-n"));
            // This 1061 is a control id, the facility name's field. The mainValue(1061) read
            // further down is the database item for the geodetic system and has nothing to do with
            // it.
            EXPECT_TRUE(page->item(1061)->isHidden()) << "the shipped standards have no facility name";
            for (const Value& v : values) qobject_cast<QLineEdit*>(page->item(v.edit))->setText(QString::fromUtf8(v.text));
            // click() is used because it emits clicked() as a user's click would; setChecked()
            // would emit only toggled().
            qobject_cast<QCheckBox*>(page->item(1276))->click();
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1028"), QStringList({"1:12"}));
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1029"), QStringList({"1:5"}));
        EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_KYORI", "No_101032", "ID_1035"), QStringList({"1:40"}));
        EXPECT_EQ(work.mainValue(1061).toString(), QStringLiteral("00")) << "the geodetic system stays as it was";
        // The "no area" box writes 9999 degrees 99 minutes 99 seconds, joined to eight digits,
        // into all four boundary items. The reopened sheet must show the box checked again.
        for (qint32 item : {1036, 1037, 1038, 1039}) EXPECT_EQ(work.mainValue(item).toString(), QStringLiteral("99999999"));

        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        CWorkInfoPage* page = again.GetPage(7);
        EXPECT_EQ(qobject_cast<QLineEdit*>(page->item(1100))->text(), QStringLiteral("005"));
        EXPECT_TRUE(qobject_cast<QCheckBox*>(page->item(1276))->isChecked());
    }
}

// The range page has one set of fields but the table may hold several stations. It shows the row
// with the lowest key here, and saving must change that row only, without adding a row or touching
// row 2.
TEST(LocationRangePage, AStationOfSeveralRowsIsWrittenBackIntoItsFirstRow)
{
    WorkFixture work(kEditions[0], stationItems());
    setTabFlags(1, 0x040);
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SOKUTEN (No_101028, ID_1028) VALUES (1, 'A')"));
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SOKUTEN (No_101028, ID_1028) VALUES (2, 'B')"));
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    CWorkInfoPage* page = sheet.GetPage(7);
    auto* edit = qobject_cast<QLineEdit*>(page->item(1098));
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    edit->setText(QStringLiteral("C"));
    EXPECT_EQ(page->SaveValues(), 0);
    EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1028"), QStringList({"1:C", "2:B"}));
    // A second save must again find row 1 and update it, so the table has to be the same as after
    // the first.
    EXPECT_EQ(page->SaveValues(), 0) << "saved twice";
    EXPECT_EQ(keyedRows(work, "TBL_CONSTRUCT_SOKUTEN", "No_101028", "ID_1028"), QStringList({"1:C", "2:B"}));
}

// Pictures of the three pages with filled values inside the sheet: captions, grid headers and
// cells drawn, and the label of the empty required facility grid in red.
TEST(GridPageShots, LocationRangeLocationGridAndFacilityGrid)
{
    WorkFixture work(kEditions[1], stationItems() + facilityItems());
    ASSERT_TRUE(work.ok());
    // The three flags give three tabs in this order: tab 0 is slot 7, tab 1 is slot 8 and tab 2 is
    // slot 9. The shoot calls use tab numbers, the GetPage calls slots.
    setTabFlags(2, 0x040 | 0x080 | 0x100);
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    sheet.resize(760, 640);
    sheet.show();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    // Selects a tab, refreshes its labels and only then grabs the whole sheet, so that label
    // colours match the current cell contents. The image is saved, checked for visible controls
    // and returned for pixel tests in sheet coordinates.
    const auto shoot = [&](int tab, const char* file) {
        EXPECT_TRUE(sheet.SelectTab(tab));
        auto* page = static_cast<CItemBoundPage*>(sheet.GetPage(sheet.GetTabSlot(tab)));
        page->RefreshLabels();
        QImage image = sheet.grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral(RZ_SCREENSHOT_DIR "/") + QString::fromUtf8(file)));
        EXPECT_TRUE(shot::ControlsShown(page, &sheet, image));
        return image;
    };

    auto* range = sheet.GetPage(7);
    for (const auto& [id, text] : QList<QPair<int, QString>>{{1098, "12"}, {1100, "5"}, {1071, "135"}, {1072, "05"}, {1073, "07"}})
        qobject_cast<QLineEdit*>(range->item(id))->setText(text);
    QImage image = shoot(0, "workinfo_location_range.png");
    for (const char* caption : {"起点側測点-n", "終点側距離標-m", "西側境界座標経度", "対象地域なし(「9999度99分99秒」を入力します)"})
        EXPECT_TRUE(shot::CaptionShown(&sheet, QString::fromUtf8(caption))) << caption;
    for (int id : {1098, 1100, 1071}) EXPECT_TRUE(shot::HasInk(image, shot::rectIn(range->item(id), &sheet), Qt::white)) << id;

    auto* location = static_cast<CLocationGridPage*>(sheet.GetPage(8));
    qobject_cast<QComboBox*>(location->item(1065))->setCurrentIndex(1);
    const QStringList values = {"12", "5", "14", "20"};
    for (int col = 1; col <= 4; ++col) {
        location->stationGrid()->SetCellText(col, 1, values[col - 1]);
        location->distanceMarkGrid()->SetCellText(col, 2, values[col - 1]);
    }
    image = shoot(1, "workinfo_location_grid.png");
    for (const char* caption : {"測地系", "測点情報", "距離標情報", "南側境界座標緯度"})
        EXPECT_TRUE(shot::CaptionShown(&sheet, QString::fromUtf8(caption))) << caption;
    CSpreadSheetEx* stations = location->stationGrid();
    for (int col = 1; col <= 4; ++col) {
        // The model counts rows and columns from 0 without the header row, so cell (col, 1) is
        // index(0, col - 1). visualRect() is relative to the viewport and has to be shifted into
        // the sheet's coordinates, because the image shows the whole sheet.
        const QRect cell = stations->visualRect(stations->model()->index(0, col - 1)).translated(stations->viewport()->mapTo(&sheet, QPoint()));
        EXPECT_TRUE(shot::HasInk(image, cell, Qt::white, 3)) << "station cell " << col;
        EXPECT_GT(stations->columnWidth(col - 1), 40) << "the four value columns share the width";
    }
    // Model column 4 is grid column 5, which holds the "item,row key" text that the user should
    // not see.
    EXPECT_EQ(stations->columnWidth(4), 0) << "the key column is hidden";
    const int used = stations->horizontalHeader()->length();
    // The columns must cover more than nine tenths of the visible width: in a viewport of 700
    // pixels, more than 630.
    EXPECT_GT(used, stations->viewport()->width() * 9 / 10) << "the columns fill the grid: " << used << " of " << stations->viewport()->width();

    auto* facility = static_cast<CFacilityGridPage*>(sheet.GetPage(9));
    // This picture has to be taken before any facility is entered, because the label is red only
    // while the required grid is empty.
    image = shoot(2, "workinfo_facility_grid_empty.png");
    int red = 0;
    const QRect label = shot::rectIn(facility->item(1275), &sheet);
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison yields 0 or 1, so red counts pixels. A pixel of (200, 0, 0) counts,
            // while white fails on green and blue and black fails on red. Edge pixels blended with
            // the background may miss the limits, so a little over ten hits are enough.
            red += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
        }
    EXPECT_GT(red, 10) << "the empty required facility grid's label is red";
    facility->grid()->SetCellText(1, 1, QStringLiteral("第一橋梁"));
    facility->grid()->SetCellText(2, 1, QStringLiteral("101"));
    image = shoot(2, "workinfo_facility_grid.png");
    EXPECT_TRUE(shot::CaptionShown(&sheet, QStringLiteral("施設情報")));
    CSpreadSheetEx* grid = facility->grid();
    // The widths may differ by up to a tenth of the viewport, which leaves room for rounding.
    EXPECT_NEAR(grid->columnWidth(0), grid->columnWidth(1), grid->viewport()->width() / 10) << "name and code share the width";
    EXPECT_GT(grid->horizontalHeader()->length(), grid->viewport()->width() * 9 / 10) << "the columns fill the grid";
    const QRect first = grid->visualRect(grid->model()->index(0, 0)).translated(grid->viewport()->mapTo(&sheet, QPoint()));
    EXPECT_TRUE(shot::HasInk(image, first, Qt::white)) << "the facility name is drawn";
    // Showing, filling and switching between the tabs must not bring up a single message box.
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}
