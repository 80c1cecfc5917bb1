// Work title page II over real works of the shipped editions: the field and industry lists,
// the dates and their order, the work-type and address grids with their stored rows, the code
// lookups of their cells, and a date the calendar has no day for.
#include "spreadsheetex.h"
#include "workdetailpage.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

using namespace workinfo;

namespace {
// Pages count from 0, so page II has index 1. The cast is unchecked and relies on the sheet
// keeping this page in that place.
CWorkDetailPage* detailPage(CWorkInfoSheet& sheet) { return static_cast<CWorkDetailPage*>(sheet.GetPage(1)); }
// Gives null if the item with this id is missing or is another kind of control, so a wrong id
// shows up as a crash at the first use.
QLineEdit* dateEdit(CWorkDetailPage* page, int id) { return qobject_cast<QLineEdit*>(page->item(id)); }
QComboBox* listBox(CWorkDetailPage* page, int id) { return qobject_cast<QComboBox*>(page->item(id)); }
// Rows and columns of the grid count from 1 and GetMaxRows is itself a valid row. Empty filler
// rows are included as empty strings.
QStringList gridColumn(CSpreadSheetEx* grid, int col)
{
    QStringList out;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) out << grid->CellText(col, row);
    return out;
}
}  // namespace

// A full round trip for each edition: fill in the page, press OK, look at the stored values, then
// open a second sheet on the same work and save it unchanged.
TEST(WorkDetailPage, LoadCheckAndSaveOverEachEdition)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ASSERT_TRUE(work.ok());
        // Collects the texts of messages the sheet shows; they are printed when OK does not go
        // through, as they name the reason.
        ScriptedAnswers answers;
        {
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            CWorkDetailPage* page = detailPage(sheet);
            ASSERT_TRUE(page);
            EXPECT_EQ(listBox(page, 1051)->count(), 15) << "the work fields of ConstBranch.mdb";
            EXPECT_EQ(listBox(page, 1053)->itemText(0), QStringLiteral("土木一式工事"));
            EXPECT_EQ(page->workTypeGrid()->GetMaxRows(), 3) << "a multi-input item shows three rows";
            // Column 3 carries the key of the row, an item number and a row number. A row not
            // stored yet has -1 there; after saving, the same column reads "1048,1" and "1048,2"
            // further down.
            EXPECT_EQ(page->workTypeGrid()->CellText(3, 1), QStringLiteral("1047,-1"));
            listBox(page, 1051)->setCurrentIndex(4);
            listBox(page, 1053)->setEditText(QStringLiteral("舗装工事"));
            page->workTypeGrid()->SetCellText(1, 1, QStringLiteral("舗装工"));
            page->workTypeGrid()->SetCellText(2, 1, QStringLiteral("アスファルト舗装"));
            // The second row gets only its first column, and the third stays empty. Saving has to
            // keep the one and drop the other.
            page->workTypeGrid()->SetCellText(1, 2, QStringLiteral("排水構造物工"));
            page->addressGrid()->SetCellText(1, 1, QStringLiteral("13101"));
            page->addressGrid()->SetCellText(2, 1, QStringLiteral("東京都千代田区"));
            dateEdit(page, 1062)->setText(QStringLiteral("2024-04-01"));
            dateEdit(page, 1063)->setText(QStringLiteral("2025-03-05"));
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        // Controls and stored items are numbered apart: list 1051 is saved as item 1045, list 1053
        // as 1046 and the date field 1062 as 1010. Index 4 chosen above is 道路.
        EXPECT_EQ(work.mainValue(1045).toString(), QStringLiteral("道路"));
        EXPECT_EQ(work.mainValue(1046).toString(), QStringLiteral("舗装工事"));
        EXPECT_EQ(work.mainValue(1010).toDateTime().date(), QDate(2024, 4, 1));
        // The grid's empty filler row is no row of the work.
        const QStringList workTypes = {QStringLiteral("舗装工"), QStringLiteral("排水構造物工")};
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047), workTypes);
        // The second column stores an empty entry for row 2, so the two columns keep the same
        // number of rows and still belong together line by line.
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1048, 101047), QStringList({QStringLiteral("アスファルト舗装"), QString()}));
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_ADDRESS"), 1049, 101049), QStringList({QStringLiteral("13101")}));
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_ADDRESS"), 1049, 101049).value(0), QStringLiteral("13101"));

        // Built on the same context after the first sheet is gone, so what it shows was loaded
        // from the saved work.
        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        CWorkDetailPage* page = detailPage(again);
        EXPECT_EQ(dateEdit(page, 1063)->text(), QStringLiteral("2025-03-05"));
        EXPECT_EQ(listBox(page, 1051)->currentText(), QStringLiteral("道路"));
        // Two stored rows are topped up with one empty row to the three a multi-input item shows.
        EXPECT_EQ(gridColumn(page->workTypeGrid(), 1), QStringList({QStringLiteral("舗装工"), QStringLiteral("排水構造物工"), QString()}));
        EXPECT_EQ(gridColumn(page->workTypeGrid(), 3), QStringList({QStringLiteral("1048,1"), QStringLiteral("1048,2"), QStringLiteral("1047,-1")}));
        // Another OK stores no filler rows either.
        again.accept();
        EXPECT_EQ(again.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047), workTypes);
        EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_ADDRESS"), 1049, 101049), QStringList({QStringLiteral("13101")}));
    }
}

TEST(WorkDetailPage, WorkPeriodOrder)
{
    struct Case {
        const char* start;
        const char* end;
        bool accepted;
    };
    // Only a start later than the end is refused. One day for both is a valid period, and without
    // an end date there is nothing to compare. The last case crosses a year, where month and day
    // alone would give the wrong order.
    const Case cases[] = {
        {"2024-04-01", "2024-03-31", false},
        {"2024-04-01", "2024-04-01", true},
        {"2024-04-01", "", true},
        {"2023-12-31", "2024-01-01", true},
    };
    // One work serves all cases, since CheckInput alone is called and nothing gets saved; each
    // case still has a fresh sheet.
    WorkFixture work(kEditions[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ScriptedAnswers answers;
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        CWorkDetailPage* page = detailPage(sheet);
        dateEdit(page, 1062)->setText(QString::fromUtf8(c.start));
        dateEdit(page, 1063)->setText(QString::fromUtf8(c.end));
        // CheckInput gives 0 when the page may be saved and 2 when it has refused a value and
        // shown its message.
        EXPECT_EQ(page->CheckInput(), c.accepted ? 0 : 2);
        EXPECT_EQ(answers.texts(), c.accepted ? QStringList{} : QStringList{QStringLiteral("工期開始日に、工期終了日よりも後の日付が\n設定されています。")});
    }
}

// A date of the right form that no calendar has is refused at its field with the field's own
// message (not later by a save failure that names nothing), and nothing is saved.
TEST(WorkDetailPage, ADateWithoutSuchADayIsRefusedAtItsField)
{
    // The first has neither such a month nor such a day. The second is a real day in leap years
    // only, and 2023 is none.
    for (const char* date : {"2024-13-45", "2023-02-29"}) {
        SCOPED_TRACE(date);
        WorkFixture work(kEditions[1]);
        ScriptedAnswers answers;
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        CWorkDetailPage* page = detailPage(sheet);
        // A valid entry in another field: if saving went ahead in spite of the date, 道路 would turn
        // up in item 1045 at the end.
        listBox(page, 1051)->setEditText(QStringLiteral("道路"));
        dateEdit(page, 1062)->setText(QString::fromUtf8(date));
        EXPECT_EQ(page->CheckInput(), 2);
        EXPECT_EQ(answers.texts(), QStringList({DateFormMessage(QStringLiteral("工期開始日"), QString::fromUtf8(date))}));
        // OK has to run into the same refusal as the direct check above and leave the sheet
        // without the Accepted result.
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_TRUE(work.mainValue(1045).isNull() || work.mainValue(1045).toString().isEmpty());
    }
}

// Dates as people write them are read as the day they name; anything else is no date.
TEST(WorkDetailPage, DatesAreReadInTheFormsPeopleWriteThem)
{
    // Era years are converted by their first year: 令和8年 is 2018 + 8 = 2026, 元年 counts as year 1
    // and gives 2019, and 平成31年 is 1988 + 31 = 2019. Full-width digits and blanks around the text
    // are accepted, while a year of two digits or a missing day is not.
    const struct {
        const char* text;
        int y, m, d;  // 0: no date
    } cases[] = {
        {"2026/04/06", 2026, 4, 6}, {"2026-04-06", 2026, 4, 6}, {"2026/4/6", 2026, 4, 6}, {"2026.4.6", 2026, 4, 6},
        {"20260406", 2026, 4, 6}, {" 2026年4月6日 ", 2026, 4, 6}, {"令和8年4月6日", 2026, 4, 6}, {"令和元年5月1日", 2019, 5, 1},
        {"平成31年4月30日", 2019, 4, 30}, {"２０２６／０４／０６", 2026, 4, 6}, {"2026_04_06", 2026, 4, 6},
        // "/" and "." as input methods commit them.
        {"２０２５・４・１", 2025, 4, 1}, {"2025･4･1", 2025, 4, 1}, {"２０２５。４。１", 2025, 4, 1}, {"２０２５ー０４ー０１", 2025, 4, 1},
        {"2026/02/30", 0, 0, 0}, {"2026/04", 0, 0, 0}, {"abc", 0, 0, 0}, {"26/4/6", 0, 0, 0}, {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as 1-1-1, a date no case expects, so an attempt that fails halfway can't write a
        // year unnoticed.
        DbDateTime date{1, 1, 1, 0, 0, 0};
        // "_" is a standard's own separator here.
        const bool read = ParseDateText(QString::fromUtf8(c.text), QStringLiteral("_"), &date);
        EXPECT_EQ(read, c.y != 0);
        if (read) EXPECT_EQ(std::tuple(date.year, date.month, date.day), std::tuple(c.y, c.m, c.d));
        else EXPECT_EQ(date.year, 1) << "an unread text leaves the date alone";
    }
    // Month and day are padded to two digits. Without a separator this gives the eight digits that
    // ParseDateText reads back in a case above.
    EXPECT_EQ(DateText(2026, 4, 6, QStringLiteral("-")), QStringLiteral("2026-04-06"));
    EXPECT_EQ(DateText(2026, 4, 6, QString()), QStringLiteral("20260406"));
}

TEST(WorkDetailPage, RowsRemovedFromAGridGoFromTheTable)
{
    WorkFixture work(kEditions[1]);
    ScriptedAnswers answers;
    // Each call is a complete visit: a new sheet loads the stored rows, the edit changes them and
    // OK saves. The second call therefore works on what the first one left in the table.
    const auto saveRows = [&](const std::function<void(CWorkDetailPage*)>& edit) {
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        edit(detailPage(sheet));
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    saveRows([](CWorkDetailPage* page) {
        CSpreadSheetEx* grid = page->workTypeGrid();
        // The grid begins with three rows, so rows 4 and 5 have to be added on the way.
        for (int row = 1; row <= 5; ++row) {
            if (row > grid->GetMaxRows()) {
                // AddGridRow goes by the active cell. It is put into the last row, which the
                // previous pass filled in both columns, as a row is added only then.
                grid->SetActiveCell(2, grid->GetMaxRows());
                EXPECT_EQ(page->AddGridRow(1047, grid, true), 0) << "Enter in a complete last row adds one";
            }
            grid->SetCellText(1, row, QStringLiteral("工種%1").arg(row));
            grid->SetCellText(2, row, QStringLiteral("工法%1").arg(row));
        }
        // Row 5 has its first column but not its second, so the call must refuse with 1. The cell
        // is filled again afterwards so that five complete rows are saved.
        grid->SetActiveCell(1, 5);
        grid->SetCellText(2, 5, QString());
        EXPECT_EQ(page->AddGridRow(1047, grid, true), 1) << "not in a row with an empty cell";
        grid->SetCellText(2, 5, QStringLiteral("工法5"));
    });
    EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047).size(), 5);

    saveRows([](CWorkDetailPage* page) {
        CSpreadSheetEx* grid = page->workTypeGrid();
        // Five stored rows are more than the minimum of three, so no filler row is added and row 5
        // is the last stored one.
        ASSERT_EQ(grid->GetMaxRows(), 5);
        grid->SetCellText(1, 5, QString());  // the last row emptied
        grid->SetCellText(2, 5, QString());
        // DeleteGridRow removes the row of the active cell. Row 5 is emptied before this, because
        // deleting row 2 moves the later rows up by one. Of five rows 1, 3 and 4 remain.
        grid->SetActiveCell(1, 2);
        page->DeleteGridRow(grid);  // a stored row taken out
    });
    EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047),
              QStringList({QStringLiteral("工種1"), QStringLiteral("工種3"), QStringLiteral("工種4")}));
    // Neither the refused AddGridRow nor the removal of a stored row shows a message.
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}

TEST(WorkDetailPage, CodesTypedIntoCellsBecomeNames)
{
    // workTypes selects the grid, work types or addresses, and col is the column being left;
    // before and after are the texts of row 1.
    struct Case {
        const char* name;
        bool workTypes;
        int col;
        QStringList before;  // columns 1 and 2
        QStringList after;
    };
    // An unknown first-level code stays as typed but empties column 2, since the old second level
    // no longer belongs to it. The code 002 is looked up under the name in column 1, and without
    // such a name 9 stays 9. An address code is kept, and its name goes into column 2.
    const Case cases[] = {
        {"first-level work type", true, 1, {"3", "古い工法"}, {"舗装工事", "古い工法"}},
        {"unknown first level empties column 2", true, 1, {"99", "古い工法"}, {"99", ""}},
        {"second level under a name", true, 2, {"河川・道路構造物工事", "002"}, {"河川・道路構造物工事", "擁壁工"}},
        {"second level not found", true, 2, {"", "9"}, {"", "9"}},
        {"address code", false, 1, {"13101", ""}, {"13101", "東京都千代田区"}},
        {"not a code", false, 1, {"東京", "元"}, {"東京", "元"}},
    };
    // Shared by all cases, which works because no sheet here is saved.
    WorkFixture work(kEditions[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        CWorkDetailPage* page = detailPage(sheet);
        CSpreadSheetEx* grid = c.workTypes ? page->workTypeGrid() : page->addressGrid();
        grid->SetCellText(1, 1, c.before[0]);
        grid->SetCellText(2, 1, c.before[1]);
        // Putting text into a cell does not start a lookup here; leaving the cell does, so the
        // handler is called with the column left and row 1.
        page->OnCellLeft(grid, c.col, 1);
        EXPECT_EQ(QStringList({grid->CellText(1, 1), grid->CellText(2, 1)}), c.after);
    }
}
