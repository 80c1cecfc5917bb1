// Shooting dates changed, added and deleted through the date tree's commands in the two-tier
// screen: the date dialog and its calendar popup answered by script, the date table, the photos'
// dates and both panes' trees after each step; a refusing database changes nothing.
#include "atreeview.h"
#include "datepickerdlg.h"
#include "datetreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "shootingdateadddlg.h"
#include "sorttreefixture.h"
#include "treecommandids.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDir>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <deque>
#include <functional>

using namespace sorttest;

namespace {

// One answer of the date dialog: a date to pick in the popup (0: none) and OK or cancel.
struct Answer {
    QDate pick;
    bool ok = true;
};

class DatePanes {
public:
    DatePanes()
    {
        EXPECT_TRUE(work.ok());
        work.doc.SetScreenMode(2);
        work.doc.SetShownSortRows(2);
        for (int pane = 0; pane < 2; ++pane) {
            work.doc.SetPaneTreeModeOf(pane, kDateMode);
            views[pane].SetDocument(&work.doc);
            views[pane].SetPaneIndex(pane);
            work.doc.SetSortPaneWindows(pane, &views[pane], nullptr);
            views[pane].OnInitialUpdate();
            views[pane].Tree()->SetDialogRunner([this](QDialog* dlg) { return answer(dlg); });
        }
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    ~DatePanes() { MessageBoxScript::clear(); }

    int answer(QDialog* dlg)
    {
        if (auto* picker = qobject_cast<DatePickerDlg*>(dlg)) {
            picker->calendar()->setSelectedDate(picking);
            picker->accept();
            return picker->result();
        }
        auto* dates = qobject_cast<CShootingDateAddDlg*>(dlg);
        if (!dates || answers.empty()) return int(QDialog::Rejected);
        titles << dlg->windowTitle();
        texts << dates->GetText();
        if (titles.size() == 1) {
            QDir().mkpath(RZ_SCREENSHOT_DIR);
            dlg->grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/shooting_date_dialog.png"));
        }
        const Answer a = answers.front();
        answers.pop_front();
        if (a.pick.isValid()) {
            picking = a.pick;
            dlg->findChild<QPushButton*>(QStringLiteral("browse"))->click();
        }
        a.ok ? dlg->accept() : dlg->reject();
        return dlg->result();
    }
    void select(int pane, qint32 key)
    {
        TreeFolderItem r;
        ASSERT_TRUE(views[pane].Tree()->DateMode()->Map().Lookup(key, r)) << key;
        views[pane].Tree()->setCurrentItem(r.hItem);
    }
    QString tree(int pane) { return shape(views[pane].Tree()->DateMode()->RootItem()); }
    QStringList messages()
    {
        QStringList out;
        for (const auto& m : MessageBoxScript::shown()) out << m.text;
        MessageBoxScript::clearShown();
        return out;
    }
    QString dates()
    {
        QStringList out;
        auto rs = work.database(QStringLiteral("PhotoDate.mdb"))
                      ->openRecordset(QStringLiteral("SELECT PhotoDate FROM TBL_MNG_PHOTO_DATE ORDER BY PhotoDate"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toDateTime().date().toString(Qt::ISODate);
        return out.join(u' ');
    }
    // The shooting dates of photos 3 and 6 ("-" none).
    QString photoDates()
    {
        QStringList out;
        for (int id : {3, 6}) {
            const QVariant v = work.scalar(QStringLiteral("SELECT ID_6 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id});
            out << (v.isNull() ? QStringLiteral("-") : v.toDateTime().date().toString(Qt::ISODate));
        }
        return out.join(u',');
    }

    SortTreeWork work;
    CATreeView views[2];
    std::deque<Answer> answers;
    QDate picking;
    QStringList titles, texts;
};

class DateCommands : public ::testing::Test, public DatePanes {};
}  // namespace

TEST_F(DateCommands, ChangeAddAndDeleteDates)
{
    ASSERT_EQ(tree(0), QStringLiteral("新規作成[未仕分け,ゴミ箱,2009年[4月[15日],5月[1日]],2010年[1月[2日]]]"));
    struct Case {
        qint32 selected;
        int command;
        std::vector<Answer> answers;
        QStringList messages;
        const char* tree;  // both panes
        const char* dates;
        const char* photoDates;
    };
    const qint32 jan2 = MakeDateKey(2010, 1, 2), may1 = MakeDateKey(2009, 5, 1);
    const Case cases[] = {
        // 作成 without a new date is refused as existing and the dialog comes again; the new date takes the day's photos.
        {jan2, ID_TREE_RENAME, {{}, {QDate(2010, 1, 3)}}, {"  指定された日付は既に存在します。"},
         "新規作成[未仕分け,ゴミ箱,2009年[4月[15日],5月[1日]],2010年[1月[3日]]]", "2009-04-15 2009-05-01 2010-01-03", "2009-05-01,2010-01-03"},
        // Add: without a date the dialog comes again; an existing date is refused; cancelled nothing changes.
        {kRootFolder, ID_TREE_ADD, {{}, {QDate(2009, 4, 15)}, {QDate(), false}}, {"  指定された日付は既に存在します。"},
         "新規作成[未仕分け,ゴミ箱,2009年[4月[15日],5月[1日]],2010年[1月[3日]]]", "2009-04-15 2009-05-01 2010-01-03", "2009-05-01,2010-01-03"},
        {kRootFolder, ID_TREE_ADD, {{QDate(2011, 2, 3)}}, {},
         "新規作成[未仕分け,ゴミ箱,2009年[4月[15日],5月[1日]],2010年[1月[3日]],2011年[2月[3日]]]",
         "2009-04-15 2009-05-01 2010-01-03 2011-02-03", "2009-05-01,2010-01-03"},
        // Deleting the last day of a month takes the month; of a year, the year. Its photos lose their date.
        {may1, ID_TREE_DELETE, {}, {"「2009年05月01日」  を削除してよろしいですか？"},
         "新規作成[未仕分け,ゴミ箱,2009年[4月[15日]],2010年[1月[3日]],2011年[2月[3日]]]", "2009-04-15 2010-01-03 2011-02-03",
         "-,2010-01-03"},
        {MakeDateKey(2010, 1, 3), ID_TREE_DELETE, {}, {"「2010年01月03日」  を削除してよろしいですか？"},
         "新規作成[未仕分け,ゴミ箱,2009年[4月[15日]],2011年[2月[3日]]]", "2009-04-15 2011-02-03", "-,-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        select(0, c.selected);
        answers.assign(c.answers.begin(), c.answers.end());
        views[0].RunCommand(c.command);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(tree(0), QString::fromUtf8(c.tree));
        EXPECT_EQ(tree(1), QString::fromUtf8(c.tree));
        EXPECT_EQ(dates(), QString::fromUtf8(c.dates));
        EXPECT_EQ(photoDates(), QString::fromUtf8(c.photoDates));
    }
    EXPECT_EQ(titles.first(), QStringLiteral("撮影日変更"));
    EXPECT_EQ(texts.first(), QStringLiteral("2010-01-02"));
    EXPECT_EQ(titles.last(), QStringLiteral("撮影日追加"));
    // Photos 3 and 6 are in 未仕分け now, with photo 4 that never had a date.
    TreeFolderItem unsorted;
    views[1].Tree()->DateMode()->Map().Lookup(kUnsortedFolder, unsorted);
    EXPECT_EQ(unsorted.PhotoCount, 3);
}

TEST(DateFolderEdit, ARefusingDatabaseChangesNothing)
{
    const char* const kTree = "新規作成[未仕分け,ゴミ箱,2009年[4月[15日],5月[1日]],2010年[1月[2日]]]";
    for (int command : {int(ID_TREE_DELETE), int(ID_TREE_RENAME)}) {
        SCOPED_TRACE(command);
        DatePanes p;
        p.select(0, MakeDateKey(2010, 1, 2));
        p.work.database()->dropTable(QStringLiteral("TBL_PHOTO_MAIN"));
        p.answers = {{QDate(2010, 1, 5)}};
        p.views[0].RunCommand(command);
        const QStringList shown = p.messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("データベース更新処理に失敗しました(AllUpdateDateFolderName)"));
        EXPECT_EQ(p.tree(0), QString::fromUtf8(kTree));
        EXPECT_EQ(p.tree(1), QString::fromUtf8(kTree));
        EXPECT_EQ(p.dates(), QStringLiteral("2009-04-15 2009-05-01 2010-01-02"));
    }
}
