// The river and route page over real works of the shipped editions, with the page's items added
// to the edition's item database: entries, navigation and storage, the four grids, the checks,
// guidance and label colours, and a picture of the page with filled values.
#include "cp932.h"
#include "riverroutepage.h"
#include "shotcheck.h"
#include "spreadsheetex.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace workinfo;

namespace {
constexpr int kRiverSlot = 3;

QString riverItem(qint32 id, const char* name, const char* table, int type, int kinds, int count, int necessary, int level,
                   qint32 key1, qint32 key2 = 0)
{
    return QStringLiteral("INSERT INTO TBL_FORMAT_CATEGORY (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, "
                          "DBTableName, DataType, EnableInputCharKind, EnableInputCharCount, Necessary, MultiInput, Level, "
                          "SubIndex1Item, SubIndex2Item) VALUES (%1, '%2', 0, 1, '%3', %4, %5, %6, %7, 1, %8, %9, %10)")
        .arg(QString::number(id), QString::fromUtf8(name), QString::fromUtf8(table), QString::number(type), QString::number(kinds),
             QString::number(count), QString::number(necessary), QString::number(level), QString::number(key1))
        .arg(key2);
}

// The page's items: name and road kind one row per entry, the lists a row per entry and row.
// Station m (1029) is zero-padded to three digits, start station n (1028) blank-padded to four.
QStringList riverItems(int stationNecessary = 1)
{
    QStringList out = {
        riverItem(1062, "水系-路線名", "TBL_CONSTRUCT_SUIKEI", 10, 15, 20, 0, 1, 101062),
        riverItem(1063, "現道-旧道区分", "TBL_CONSTRUCT_SUIKEI", 3, 1, 1, 1, 1, 101062),
        riverItem(1064, "対象河川コード", "TBL_CONSTRUCT_KASEN", 10, 1, 10, 1, 2, 101062, 101064),
        riverItem(1065, "左右岸上下線コード", "TBL_CONSTRUCT_SAYUGAN", 3, 1, 2, 1, 2, 101062, 101065),
    };
    const char* names[] = {"起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m",
                           "起点側距離標-n", "起点側距離標-m", "終点側距離標-n", "終点側距離標-m"};
    for (qint32 id = 1028; id <= 1035; ++id) {
        const bool station = id <= 1031;
        const int count = id == 1028 ? 4 : id == 1029 ? -3 : 6;
        out << riverItem(id, names[id - 1028], station ? "TBL_CONSTRUCT_SUIKEI_SOKUTEN" : "TBL_CONSTRUCT_SUIKEI_KYORI", 4, 1, count,
                          station && id == 1030 ? stationNecessary : 1, 2, 101062, station ? 101028 : 101032);
    }
    return out;
}

QStringList riverColumn(CSpreadSheetEx* grid, int col)
{
    QStringList out;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) out << grid->CellText(col, row);
    return out;
}

// "entry:row:value" of every stored row of a list item, or "entry:value" of an entry item.
QStringList riverRows(const WorkFixture& work, const char* table, qint32 item, qint32 rowKey = 0)
{
    const QString keys = rowKey ? QStringLiteral("No_101062, No_%1").arg(rowKey) : QStringLiteral("No_101062");
    QStringList out;
    auto rs = work.database()->openRecordset(
        QStringLiteral("SELECT %1, ID_%2 FROM %3 ORDER BY %1").arg(keys).arg(item).arg(QString::fromUtf8(table)), db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) {
        QString line = rs->value(0).toString() + u':';
        if (rowKey) line += rs->value(1).toString() + u':' + rs->value(2).toString();
        else line += rs->value(1).toString();
        out << line;
    }
    return out;
}

void storeRiverEntry(const WorkFixture& work, int key, const QString& name, const QVariant& roadKind)
{
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SUIKEI (No_101062, ID_1062, ID_1063) VALUES (?, ?, ?)"), {key, name, roadKind});
}

struct RiverSheet {
    explicit RiverSheet(WorkFixture& work) : sheet(work.context)
    {
        sheet.OnInitDialog();
        page = static_cast<CRiverRoutePage*>(sheet.GetPage(kRiverSlot));
    }
    QLineEdit* name() const { return qobject_cast<QLineEdit*>(page->item(1250)); }
    QComboBox* roadKind() const { return qobject_cast<QComboBox*>(page->item(1114)); }
    QComboBox* number() const { return qobject_cast<QComboBox*>(page->item(1109)); }
    QString count() const { return qobject_cast<QLabel*>(page->item(1110))->text(); }
    QString shown() const { return number()->currentText() + u'/' + count(); }
    CSpreadSheetEx* grid(int id) const { return page->grid(id); }
    bool enabled(int id) const { return page->item(id)->isEnabled(); }

    CWorkInfoSheet sheet;
    CRiverRoutePage* page = nullptr;
};
}  // namespace

// Each shipped edition: a stored entry is shown with its lists, edited, a second entry added
// and filled; OK stores both, and a new sheet shows them again.
TEST(RiverRoutePage, LoadCheckAndSaveOverEachEdition)
{
    struct Cell {
        int grid;
        int col, row;
        const char* typed;      // into entry 2
        const char* reloaded;   // shown when the work is opened again
    };
    const Cell cells[] = {
        {1119, 1, 1, "8606040001", "8606040001"},
        {1120, 1, 1, "30", "30"},
        {1121, 1, 1, "12", "  12"},
        {1121, 2, 1, "5", "005"},
        {1121, 4, 1, "120", "   120"},
        {1122, 3, 2, "7", "     7"},
    };
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition, riverItems());
        ASSERT_TRUE(work.ok());
        storeRiverEntry(work, 1, QStringLiteral("利根川水系"), 2);
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_KASEN (No_101062, No_101064, ID_1064) VALUES (1, 1, '8303030001')"));
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SAYUGAN (No_101062, No_101065, ID_1065) VALUES (1, 1, 1)"));
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SUIKEI_SOKUTEN (No_101062, No_101028, ID_1028, ID_1029, ID_1030, ID_1031) "
                                    "VALUES (1, 1, 12, 5, 14, NULL)"));
        ScriptedAnswers answers;
        {
            RiverSheet p(work);
            ASSERT_TRUE(p.page);
            EXPECT_EQ(p.sheet.tabBar()->tabText(3), QStringLiteral("水系路線名"));
            EXPECT_EQ(qobject_cast<QLabel*>(p.page->item(1111))->text(), QStringLiteral("水系-路線名")) << "the label takes the item name";
            EXPECT_EQ(qobject_cast<QLabel*>(p.page->item(1117))->text(), QStringLiteral("測点情報")) << "the grid label keeps its text";
            EXPECT_EQ(p.shown(), QStringLiteral("1/1"));
            EXPECT_EQ(p.name()->text(), QStringLiteral("利根川水系"));
            EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("2:旧道"));
            EXPECT_EQ(riverColumn(p.grid(1119), 1), QStringList({"8303030001", "", ""}));
            EXPECT_EQ(riverColumn(p.grid(1119), 2), QStringList({"1", "-1", "-1"})) << "stored rows carry their keys";
            EXPECT_EQ(riverColumn(p.grid(1120), 1), QStringList({"01", "", ""}));
            EXPECT_EQ(riverColumn(p.grid(1120), 2), QStringList({"左岸", "", ""}));
            EXPECT_EQ(p.grid(1121)->CellText(2, 0), QStringLiteral("起点側測点-m"));
            EXPECT_EQ(p.grid(1121)->CellText(1, 1), QStringLiteral("  12"));
            EXPECT_EQ(p.grid(1121)->CellText(2, 1), QStringLiteral("005"));
            EXPECT_EQ(p.grid(1121)->CellText(4, 1), QString()) << "no value";

            p.roadKind()->setCurrentIndex(2);
            p.grid(1119)->SetCellText(1, 2, QStringLiteral("8303030002"));
            p.page->OnAddEntry();
            EXPECT_EQ(p.shown(), QStringLiteral("2/2"));
            EXPECT_EQ(p.name()->text(), QString());
            EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("0:未調査"));
            EXPECT_EQ(riverColumn(p.grid(1121), 5), QStringList(3, QStringLiteral("-1")));
            p.name()->setText(QStringLiteral("国道1号"));
            p.roadKind()->setCurrentIndex(0);
            for (const Cell& c : cells) p.grid(c.grid)->SetCellText(c.col, c.row, QString::fromUtf8(c.typed));
            p.page->OnPrevEntry();
            EXPECT_EQ(p.shown(), QStringLiteral("1/2")) << answers.texts().join(u'|').toStdString();
            EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("3:新道")) << "entry 1 was taken into the list when it was left";
            EXPECT_EQ(riverColumn(p.grid(1119), 1), QStringList({"8303030001", "8303030002", ""}));
            p.sheet.accept();
            EXPECT_EQ(p.sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:利根川水系", "2:国道1号"}));
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1063), QStringList({"1:3", "2:1"}));
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_KASEN", 1064, 101064),
                  QStringList({"1:1:8303030001", "1:2:8303030002", "1:3:", "2:1:8606040001", "2:2:", "2:3:"}))
            << "every grid row is stored, empty ones too";
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SAYUGAN", 1065, 101065), QStringList({"1:1:1", "1:2:", "1:3:", "2:1:30", "2:2:", "2:3:"}));
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_SOKUTEN", 1029, 101028), QStringList({"1:1:5", "1:2:", "1:3:", "2:1:5", "2:2:", "2:3:"}))
            << "the four values of a new row share its row";
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_SOKUTEN", 1031, 101028), QStringList({"1:1:", "1:2:", "1:3:", "2:1:120", "2:2:", "2:3:"}));
        EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_KYORI", 1034, 101032), QStringList({"1:1:", "1:2:", "1:3:", "2:1:", "2:2:7", "2:3:"}));

        RiverSheet again(work);
        again.page->OnNextEntry();
        EXPECT_EQ(again.shown(), QStringLiteral("2/2"));
        EXPECT_EQ(again.name()->text(), QStringLiteral("国道1号"));
        EXPECT_EQ(again.roadKind()->currentText(), QStringLiteral("1:現道"));
        for (const Cell& c : cells) EXPECT_EQ(again.grid(c.grid)->CellText(c.col, c.row), QString::fromUtf8(c.reloaded)) << c.grid << " " << c.col;
        EXPECT_EQ(again.grid(1120)->CellText(2, 1), QStringLiteral("上下線共通"));
    }
}

// A work without entries shows one blank entry; OK stores it under key 1 with three empty rows
// in each list.
TEST(RiverRoutePage, AnEmptyWorkShowsOneBlankEntryAndStoresIt)
{
    WorkFixture work(kEditions[1], riverItems());
    ScriptedAnswers answers;
    RiverSheet p(work);
    EXPECT_EQ(p.shown(), QStringLiteral("1/1"));
    EXPECT_EQ(p.name()->text(), QString());
    EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("0:未調査"));
    for (int id : {1119, 1120, 1121, 1122}) EXPECT_EQ(p.grid(id)->GetMaxRows(), 3) << id;
    EXPECT_FALSE(p.enabled(1107));
    EXPECT_FALSE(p.enabled(1108));
    EXPECT_EQ(p.page->SaveValues(), 0);
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:"}));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1063), QStringList({"1:0"}));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_KYORI", 1032, 101032), QStringList({"1:1:", "1:2:", "1:3:"}));
    EXPECT_TRUE(answers.texts().isEmpty());
}

// Deleting renumbers the entries and removes the rows of the deleted ones on OK; the arrows
// stop at the ends; a number naming no entry falls back to 1 when the combo loses the focus.
TEST(RiverRoutePage, NavigationDeletionAndTheNumberCombo)
{
    WorkFixture work(kEditions[0], riverItems());
    for (int k = 1; k <= 3; ++k) {
        storeRiverEntry(work, k, QStringLiteral("水系%1").arg(k), 1);
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_KASEN (No_101062, No_101064, ID_1064) VALUES (?, 1, ?)"), {k, QString::number(k)});
    }
    ScriptedAnswers answers;
    RiverSheet p(work);
    EXPECT_EQ(p.shown(), QStringLiteral("1/3"));
    EXPECT_FALSE(p.enabled(1107)) << "＜ on the first";
    EXPECT_TRUE(p.enabled(1108));
    p.page->OnNextEntry();
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系2"));
    p.page->OnDeleteEntry();
    EXPECT_EQ(p.shown(), QStringLiteral("1/2"));
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系1"));
    p.page->OnNextEntry();
    EXPECT_EQ(p.shown(), QStringLiteral("2/2"));
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系3")) << "entry 3 is numbered 2";
    EXPECT_FALSE(p.enabled(1108)) << "＞ on the last";
    EXPECT_TRUE(p.enabled(1107));
    EXPECT_EQ(p.number()->count(), 2);

    p.sheet.show();
    p.sheet.activateWindow();
    // Focus moves only within the active window; on X it becomes active some time later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.sheet));
    ASSERT_TRUE(p.sheet.SelectTab(3));
    p.number()->setFocus();
    QApplication::processEvents();
    p.number()->lineEdit()->selectAll();
    p.number()->lineEdit()->insert(QStringLiteral("7"));
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系3")) << "no entry 7: the shown one stays";
    EXPECT_FALSE(p.enabled(1108));
    EXPECT_FALSE(p.enabled(1107));
    p.name()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(p.shown(), QStringLiteral("1/2")) << "reset when the combo loses the focus";
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系1"));

    p.sheet.accept();
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:水系1", "3:水系3"}));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_KASEN", 1064, 101064), QStringList({"1:1:1", "1:2:", "1:3:", "3:1:3", "3:2:", "3:3:"}));
}

// Opening the number list takes the shown entry into the list; closing it shows the chosen one.
TEST(RiverRoutePage, TheNumberListShowsTheChosenEntry)
{
    WorkFixture work(kEditions[1], riverItems());
    for (int k = 1; k <= 3; ++k) storeRiverEntry(work, k, QStringLiteral("水系%1").arg(k), 1);
    ScriptedAnswers answers;
    RiverSheet p(work);
    p.name()->setText(QStringLiteral("改名した水系"));
    p.page->OnEntryNumberDropDown();
    p.number()->setCurrentIndex(2);
    p.page->OnEntryNumberCloseUp();
    EXPECT_EQ(p.shown(), QStringLiteral("3/3"));
    EXPECT_EQ(p.name()->text(), QStringLiteral("水系3"));
    EXPECT_FALSE(p.enabled(1108));
    p.number()->setCurrentIndex(0);
    p.page->OnEntryNumberCloseUp();
    EXPECT_EQ(p.name()->text(), QStringLiteral("改名した水系"));
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST(RiverRoutePage, DeletingTheOnlyEntryLeavesABlankOne)
{
    WorkFixture work(kEditions[1], riverItems());
    storeRiverEntry(work, 4, QStringLiteral("旧い路線"), 1);
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SUIKEI_SOKUTEN (No_101062, No_101028, ID_1028) VALUES (4, 1, 9)"));
    ScriptedAnswers answers;
    RiverSheet p(work);
    p.page->OnDeleteEntry();
    EXPECT_EQ(p.shown(), QStringLiteral("1/1"));
    EXPECT_EQ(p.name()->text(), QString());
    ASSERT_EQ(p.page->routes().size(), 2);
    p.name()->setText(QStringLiteral("新しい路線"));
    EXPECT_EQ(p.page->SaveValues(), 0);
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:新しい路線"}));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_SOKUTEN", 1028, 101028), QStringList({"1:1:", "1:2:", "1:3:"}))
        << "the deleted entry's station row is gone";
}

// A number that names no entry when the page is saved: nothing of the page is written, and the
// user is told (the sheet then keeps nothing and stays open).
TEST(RiverRoutePage, ANumberNamingNoEntrySavesNothingAndSaysSo)
{
    WorkFixture work(kEditions[0], riverItems());
    storeRiverEntry(work, 1, QStringLiteral("水系1"), 1);
    ScriptedAnswers answers;
    RiverSheet p(work);
    p.page->OnAddEntry();
    p.name()->setText(QStringLiteral("水系2"));
    p.number()->setEditText(QStringLiteral("7"));
    p.sheet.accept();
    EXPECT_NE(p.sheet.result(), QDialog::Accepted);
    ASSERT_FALSE(answers.texts().isEmpty());
    EXPECT_EQ(answers.texts().first(), QStringLiteral("水系路線名の番号が正しくないため、保存できません。\n番号を選び直してください。"));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:水系1"}));
    EXPECT_EQ(p.page->SaveValues(), 2);
}

// A stored road kind the list does not know stays as it is unless another is chosen.
TEST(RiverRoutePage, AnUnknownRoadKindIsKept)
{
    WorkFixture work(kEditions[1], riverItems());
    storeRiverEntry(work, 1, QStringLiteral("水系1"), 5);
    storeRiverEntry(work, 2, QStringLiteral("水系2"), 5);
    ScriptedAnswers answers;
    RiverSheet p(work);
    EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("5:区分外"));
    p.page->OnNextEntry();
    p.roadKind()->setCurrentIndex(0);
    p.page->OnPrevEntry();
    EXPECT_EQ(p.roadKind()->currentText(), QStringLiteral("5:区分外"));
    EXPECT_EQ(p.page->CheckInput(), 0);
    EXPECT_EQ(p.page->SaveValues(), 0);
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1063), QStringList({"1:5", "2:1"}));
    EXPECT_TRUE(answers.texts().isEmpty());
}

// Enter adds a row only from the last editable column of a complete last row; the side codes'
// texts follow the code; blank rows beyond the third go and their stored rows are deleted; a
// new row follows the remaining ones.
TEST(RiverRoutePage, GridRowsGrowWithEnterAndBlankTrailingRowsGo)
{
    WorkFixture work(kEditions[0], riverItems());
    storeRiverEntry(work, 1, QStringLiteral("水系1"), 1);
    for (int r = 1; r <= 5; ++r)
        work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SUIKEI_SOKUTEN (No_101062, No_101028, ID_1028, ID_1029, ID_1030, ID_1031) "
                                    "VALUES (1, ?, ?, 1, 1, 1)"),
                     {r, r * 10});
    ScriptedAnswers answers;
    RiverSheet p(work);
    CSpreadSheetEx* stations = p.grid(1121);
    ASSERT_EQ(stations->GetMaxRows(), 5);
    EXPECT_EQ(stations->GetProp6E(), int(CGridControl::ScrollVertical));

    struct Enter {
        const char* name;
        int col;
        bool emptyCell;
        bool added;
    };
    const Enter enters[] = {{"column 1", 1, false, false}, {"an empty cell", 4, true, false}, {"complete, column 4", 4, false, true}};
    for (const Enter& e : enters) {
        SCOPED_TRACE(e.name);
        stations->SetCellText(3, 5, e.emptyCell ? QString() : QStringLiteral("1"));
        stations->SetActiveCell(e.col, 5);
        p.page->OnGridKeyUp(stations, 13);
        EXPECT_EQ(stations->GetMaxRows(), e.added ? 6 : 5);
    }
    EXPECT_EQ(stations->GetActiveRow(), 6);
    EXPECT_EQ(stations->GetActiveCol(), 1);
    EXPECT_EQ(stations->CellText(5, 6), QStringLiteral("-1"));

    CSpreadSheetEx* sides = p.grid(1120);
    struct Side {
        const char* code;
        const char* text;
    };
    const Side sideCodes[] = {{"1", "左岸"}, {"30", "上下線共通"}, {"5", ""}, {"", ""}};
    for (const Side& s : sideCodes) {
        sides->SetCellText(1, 1, QString::fromUtf8(s.code));
        p.page->OnSideCodeGridLeaveCell(1, 1);
        EXPECT_EQ(sides->CellText(2, 1), QString::fromUtf8(s.text)) << s.code;
    }
    sides->SetCellText(1, 1, QStringLiteral("2"));
    for (int row = 2; row <= 3; ++row) sides->SetCellText(1, row, QStringLiteral("3"));
    sides->SetActiveCell(1, 3);
    p.page->OnGridKeyUp(sides, 13);
    EXPECT_EQ(sides->GetMaxRows(), 4) << "Enter in column 1, the last editable one";
    EXPECT_EQ(sides->CellText(2, 3), QStringLiteral("中州")) << "the row left by Enter shows its text";

    // Rows 2, 5 and the added row 6 blank: rows 6 and 5 go, row 2 stays (a row among the rest).
    for (int row : {2, 5, 6})
        for (int col = 1; col <= 4; ++col) stations->SetCellText(col, row, row == 5 && col == 1 ? QStringLiteral(" 　") : QString());
    p.page->OnAddEntry();
    p.page->OnPrevEntry();
    EXPECT_EQ(riverColumn(stations, 5), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(riverColumn(stations, 1), QStringList({"  10", "", "  30", "  40"}));
    EXPECT_EQ(riverColumn(sides, 1), QStringList({"02", "03", "03"})) << "the blank fourth row went; codes show two digits";

    stations->SetCellText(1, 4, QString());
    stations->SetCellText(2, 4, QString());
    stations->SetCellText(3, 4, QString());
    stations->SetCellText(4, 4, QString());
    stations->SetActiveCell(4, 3);
    p.page->OnGridKeyUp(stations, 13);
    ASSERT_EQ(stations->GetMaxRows(), 4) << "Enter outside the last row adds nothing";
    stations->SetCellText(1, 4, QStringLiteral("99"));
    stations->SetCellText(5, 4, QStringLiteral("-1"));  // as a new row
    p.page->OnNextEntry();
    p.page->OnPrevEntry();
    EXPECT_EQ(riverColumn(stations, 1), QStringList({"  10", "", "  30", "  99"})) << "the new row directly after the remaining ones";
    EXPECT_EQ(p.page->SaveValues(), 0);
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI_SOKUTEN", 1028, 101028),
              QStringList({"1:1:10", "1:2:", "1:3:30", "1:4:99", "2:1:", "2:2:", "2:3:"}))
        << "rows 4 and 5 deleted before the new row took the next number; the added entry 2 stored too";
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}

// The checks of the shown entry: the message, the text afterwards and where the user is kept.
TEST(RiverRoutePage, ChecksRefuseWithTheMessageAndKeepTheUserOnTheValue)
{
    struct Case {
        const char* name;
        int grid;  // 0: the name
        int col, row;
        const char* text;
        int answer;
        QStringList messages;
        const char* after;
        bool refused;
    };
    const Case cases[] = {
        {"a name with leading blanks", 0, 0, 0, "  利根川", IDNO, {}, "利根川", false},
        {"blanks only", 0, 0, 0, "   ", IDNO, {}, "   ", false},
        {"a forbidden string refused", 0, 0, 0, " ①号線", IDNO, {"禁則文字が使用されています。\n置換してもよろしいですか？"}, "①号線", true},
        {"a forbidden string replaced", 0, 0, 0, "①号線", IDYES, {"禁則文字が使用されています。\n置換してもよろしいですか？"}, "(1)号線", false},
        {"a name too long", 0, 0, 0, "一二三四五六七八九十一二三四五六七八九十一", IDNO, {"入力可能文字数を超えています。"},
         "一二三四五六七八九十一二三四五六七八九十一", true},
        {"a river code with a letter", 1119, 1, 2, "12a", IDNO, {"不正な文字が含まれています。\n半角数字で入力してください。"}, "12a", true},
        {"a side code too long", 1120, 1, 3, " 123", IDNO, {"入力可能文字数を超えています。"}, "123", true},
        {"a station value of letters", 1121, 3, 2, "1x", IDNO, {"不正な文字が含まれています。\n半角数字で入力してください。"}, "1x", true},
        {"a distance mark too long", 1122, 4, 1, "1234567", IDNO, {"入力可能文字数を超えています。"}, "1234567", true},
        {"a distance mark that fits", 1122, 4, 1, "123456 ", IDNO, {}, "123456", false},
    };
    WorkFixture work(kEditions[1], riverItems());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAnswers answers(c.answer);
        RiverSheet p(work);
        if (c.grid) p.grid(c.grid)->SetCellText(c.col, c.row, QString::fromUtf8(c.text));
        else p.name()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(p.page->CheckInput(), c.refused ? 2 : 0);
        EXPECT_EQ(answers.texts(), c.messages);
        EXPECT_EQ(c.grid ? p.grid(c.grid)->CellText(c.col, c.row) : p.name()->text(), QString::fromUtf8(c.after));
        if (c.refused && c.grid) {
            EXPECT_EQ(p.grid(c.grid)->GetActiveCol(), c.col);
            EXPECT_EQ(p.grid(c.grid)->GetActiveRow(), c.row);
        }
        if (c.refused) {
            p.page->OnAddEntry();
            EXPECT_EQ(p.shown(), QStringLiteral("1/1")) << "no entry added past a refused value";
        }
    }

    ScriptedAnswers answers;
    RiverSheet p(work);
    p.roadKind()->setCurrentIndex(-1);
    EXPECT_EQ(p.page->CheckInput(), 2);
    EXPECT_EQ(answers.texts(), QStringList({"不正な選択項目です。"}));
}

// Label colours of the empty required items, and the guidance of the item being edited.
TEST(RiverRoutePage, LabelsShowEmptyRequiredItemsAndGuidanceFollowsTheInput)
{
    for (int necessary : {0, 1}) {
        SCOPED_TRACE(necessary);
        WorkFixture work(kEditions[0], riverItems(necessary), QStringLiteral("labels%1").arg(necessary));
        QFile ini(work.standardFolder() + QStringLiteral("ConstGuida.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(cp932::encode(QStringLiteral("[Construction]\r\n1062=水系名または~~路線名\r\n1030=終点側の測点\r\n")));
        ini.close();
        ScriptedAnswers answers;
        RiverSheet p(work);
        const auto colour = [&](int label) { return p.page->item(label)->palette().color(QPalette::WindowText); };
        const QColor normal = p.page->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour(1111), QColor(255, 0, 0)) << "the name is required";
        EXPECT_EQ(colour(1117), necessary == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255)) << "one station item decides red";
        EXPECT_EQ(colour(1113), normal) << "a road kind is always chosen";
        p.grid(1121)->SetCellText(2, 3, QStringLiteral("　"));
        p.page->RefreshLabels();
        EXPECT_EQ(p.grid(1121)->CellText(2, 3), QString()) << "a blank cell is emptied";
        EXPECT_NE(colour(1117), normal);
        p.grid(1121)->SetCellText(2, 3, QStringLiteral("4"));
        p.page->OnGridEditMode(p.grid(1121), 3, 1);
        EXPECT_EQ(colour(1117), normal);
        EXPECT_EQ(p.page->guidance()->text(), QStringLiteral("終点側の測点"));

        p.sheet.show();
        p.sheet.activateWindow();
        // Focus moves only within the active window; on X it becomes active some time later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p.sheet));
        ASSERT_TRUE(p.sheet.SelectTab(3));
        p.name()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(p.page->guidance()->text(), QStringLiteral("水系名または\n路線名"));
        p.name()->setText(QStringLiteral("利根川"));
        p.page->OnGridKeyUp(p.grid(1119), 'A');
        EXPECT_EQ(colour(1111), normal);
        EXPECT_EQ(p.page->guidance()->text(), QString()) << "an item without guidance clears it";
    }
}

namespace {
class RiverNames : public CExternalMediaEntries {
public:
    QList<QPair<qint32, QString>> values;
    int GetEntryCount() const override { return int(values.size()); }
    int GetEntry(int n, qint32* id, QString* text) const override
    {
        if (n < 1 || n > values.size()) return 1;
        *id = values[n - 1].first;
        *text = values[n - 1].second;
        return 0;
    }
};
}  // namespace

TEST(RiverRoutePage, ImportedNamesFillTheShownEntryAndNewOnes)
{
    WorkFixture work(kEditions[0], riverItems());
    storeRiverEntry(work, 1, QStringLiteral("水系1"), 1);
    storeRiverEntry(work, 2, QStringLiteral("水系2"), 1);
    ScriptedAnswers answers;
    RiverSheet p(work);
    p.grid(1119)->SetCellText(1, 1, QStringLiteral("11"));
    RiverNames media;
    media.values = {{1062, QStringLiteral("甲川  ")}, {1009, QStringLiteral("工事名")}, {1062, QStringLiteral("乙川")}, {1062, QString()},
                    {1062, QStringLiteral("丙川")}};
    EXPECT_EQ(p.page->ApplyExternalMedia(&media), 0);
    EXPECT_EQ(p.shown(), QStringLiteral("4/4"));
    EXPECT_EQ(p.name()->text(), QStringLiteral("丙川"));
    EXPECT_EQ(p.page->SaveValues(), 0);
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_SUIKEI", 1062), QStringList({"1:甲川", "2:水系2", "3:乙川", "4:丙川"}));
    EXPECT_EQ(riverRows(work, "TBL_CONSTRUCT_KASEN", 1064, 101064).first(), QStringLiteral("1:1:11")) << "the shown entry was kept";
}

// A standard without the page's items (the shipped ones): the page shows no input, accepts and
// writes nothing.
TEST(RiverRoutePage, AStandardWithoutTheItemsWritesNothing)
{
    WorkFixture work(kEditions[0]);
    ScriptedAnswers answers;
    RiverSheet p(work);
    ASSERT_TRUE(p.page);
    for (int id : {1250, 1114, 1119, 1120, 1121, 1122, 1111}) EXPECT_TRUE(p.page->item(id)->isHidden()) << id;
    EXPECT_EQ(p.page->CheckInput(), 0);
    p.sheet.accept();
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(answers.texts().isEmpty());
}

// The page inside the sheet with a filled entry: labels, grid headers and cells drawn, the
// empty required distance marks' label in blue.
TEST(RiverRoutePage, ScreenshotWithFilledValues)
{
    WorkFixture work(kEditions[1], riverItems());
    ASSERT_TRUE(work.ok());
    storeRiverEntry(work, 1, QStringLiteral("利根川水系"), 1);
    storeRiverEntry(work, 2, QStringLiteral("荒川水系"), 2);
    ScriptedAnswers answers;
    RiverSheet p(work);
    p.sheet.resize(qMax(p.sheet.width(), 760), 680);
    p.sheet.show();
    ASSERT_TRUE(p.sheet.SelectTab(3));
    p.grid(1119)->SetCellText(1, 1, QStringLiteral("8303030001"));
    p.grid(1120)->SetCellText(1, 1, QStringLiteral("1"));
    p.page->OnSideCodeGridLeaveCell(1, 1);
    const QStringList values = {"12", "005", "14", "020"};
    for (int col = 1; col <= 4; ++col) p.grid(1121)->SetCellText(col, 1, values[col - 1]);
    p.page->RefreshLabels();
    QApplication::processEvents();
    const QImage image = p.sheet.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(RZ_SCREENSHOT_DIR "/workinfo_river_route.png")));
    EXPECT_TRUE(shot::ControlsShown(p.page, &p.sheet, image));
    for (const char* caption : {"水系-路線名", "現道-旧道区分", "対象河川コード", "左右岸上下線コード", "測点情報", "距離標情報", "追加", "削除", "／"})
        EXPECT_TRUE(shot::CaptionShown(&p.sheet, QString::fromUtf8(caption))) << caption;
    for (int id : {1250, 1114, 1109}) EXPECT_TRUE(shot::HasInk(image, shot::rectIn(p.page->item(id), &p.sheet), Qt::white)) << id;
    EXPECT_EQ(p.shown(), QStringLiteral("1/2"));
    for (const auto& [id, col] : QList<QPair<int, int>>{{1119, 1}, {1120, 1}, {1120, 2}, {1121, 1}, {1121, 4}}) {
        CSpreadSheetEx* grid = p.grid(id);
        const QRect cell = grid->visualRect(grid->model()->index(0, col - 1)).translated(grid->viewport()->mapTo(&p.sheet, QPoint()));
        EXPECT_TRUE(shot::HasInk(image, cell, Qt::white, 3)) << id << " column " << col;
    }
    for (int id : {1119, 1120, 1121}) {
        CSpreadSheetEx* grid = p.grid(id);
        EXPECT_EQ(grid->columnWidth(grid->columnCount() - 1), 0) << "the key column is hidden";
        EXPECT_GT(grid->horizontalHeader()->length(), grid->viewport()->width() * 9 / 10) << id << ": the columns fill the grid";
    }
    int blue = 0;
    const QRect label = shot::rectIn(p.page->item(1118), &p.sheet);
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            blue += qBlue(px) > 160 && qRed(px) < 110 && qGreen(px) < 110;
        }
    EXPECT_GT(blue, 10) << "the empty distance marks' label is blue";
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}
