// The classification commands that open the name dialog, copy and paste, on the hand-filed work
// shown in both rows of the two-tier screen: the name rules of the level's item, the rows written,
// the tree of both panes, and the expansion state kept in the table.
#include "atreeview.h"
#include "categorytreemode.h"
#include "foldernamedlg.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "panemessages.h"
#include "sorttreefixture.h"
#include "treecommandids.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidgetItem>

using namespace sorttest;

namespace {

class CategoryCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.ok());
        // The level items: 大分類 (19) takes at most 6 characters of any kind, 区分 (18) digits only.
        ItemDefinition top;
        top.ItemID = 19;
        top.EnableInputCharCount = 6;
        ItemDefinition second;
        second.ItemID = 18;
        second.EnableInputCharCount = 10;
        second.EnableInputCharKind = CInputChecker::kDigits;
        items = {top, second};
        work.doc.SetShownPhotoItems(&items);
        work.doc.SetScreenMode(2);
        work.doc.SetShownSortRows(2);
        for (int pane = 0; pane < 2; ++pane) {
            views[pane].SetDocument(&work.doc);
            views[pane].SetPaneIndex(pane);
            work.doc.SetSortPaneWindows(pane, &views[pane], nullptr);
            views[pane].OnInitialUpdate();
            views[pane].Tree()->SetDialogRunner(typedNameAnswers(&typed, &titles));
        }
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    void TearDown() override { MessageBoxScript::clear(); }
    void select(int pane, qint32 folder)
    {
        TreeFolderItem r;
        ASSERT_TRUE(views[pane].Tree()->CategoryMode()->Map().Lookup(folder, r)) << folder;
        views[pane].Tree()->setCurrentItem(r.hItem);
    }
    QString tree(int pane) { return shape(views[pane].Tree()->CategoryMode()->RootItem()); }
    QStringList messages()
    {
        QStringList out;
        for (const auto& m : MessageBoxScript::shown()) out << m.text;
        MessageBoxScript::clearShown();
        return out;
    }
    QString rows()
    {
        QStringList out;
        auto db = work.database(QStringLiteral("TreeFrm.mdb"))
                      ->openRecordset(QStringLiteral("SELECT LevelCode, ParentFolderNo, ViewOder, Name FROM TBL_PHOTO_MNG_TREE_CATEGORY "
                                                     "ORDER BY LevelCode, ParentFolderNo, ViewOder"),
                                      db::RecordsetType::Snapshot);
        for (; !db->isEOF(); db->moveNext())
            out << QStringLiteral("%1/%2/%3/%4").arg(db->value(0).toInt()).arg(db->value(1).toInt()).arg(db->value(2).toInt()).arg(db->value(3).toString());
        return out.join(u' ');
    }

    SortTreeWork work;
    QList<ItemDefinition> items;
    CATreeView views[2];
    QStringList typed, titles;
};
}  // namespace

TEST_F(CategoryCommands, AddAndRenameFollowTheLevelItemsRules)
{
    struct Case {
        qint32 folder;
        int command;
        QStringList typed;
        QStringList messages;
        const char* tree;  // after, both panes
    };
    const Case cases[] = {
        // Below the root: a level-0 folder after the two there; a taken name and an over-long one are refused first.
        {0, ID_TREE_ADD_BELOW, {"工種A", "七文字の名前だ", "工種C"}, {"同一名称が存在します      ", "有効文字数を越えています"},
         "新規作成[未仕分け,ゴミ箱,工種A[区分X],工種B,工種C]"},
        // 区分 takes digits only; a file-name character is no matter outside the known standards.
        {1, ID_TREE_ADD_BELOW, {"区分Y", "12"}, {"不正な文字が含まれています。\n半角数字で入力してください。"},
         "新規作成[未仕分け,ゴミ箱,工種A[区分X,12],工種B,工種C]"},
        // A rename to the folder's own name is refused as a duplicate.
        {3, ID_TREE_RENAME, {"工種B", "工種D"}, {"同一名称が存在します"}, "新規作成[未仕分け,ゴミ箱,工種A[区分X,12],工種D,工種C]"},
        // Cancelled: nothing changes.
        {3, ID_TREE_RENAME, {}, {}, "新規作成[未仕分け,ゴミ箱,工種A[区分X,12],工種D,工種C]"},
    };
    for (const Case& c : cases) {
        select(0, c.folder);
        typed = c.typed;
        views[0].RunCommand(c.command);
        EXPECT_EQ(messages(), c.messages) << c.tree;
        EXPECT_EQ(tree(0), QString::fromUtf8(c.tree));
        EXPECT_EQ(tree(1), QString::fromUtf8(c.tree));
    }
    EXPECT_EQ(rows(), QStringLiteral("0/0/1/工種A 0/0/2/工種D 0/0/3/工種C 1/1/1/区分X 1/1/2/12"));
    EXPECT_EQ(titles.first(), QStringLiteral("工種名称の追加"));
    EXPECT_EQ(titles.last(), QStringLiteral("工種名称の変更"));
    // The new folder is selected after an add.
    select(0, 0);
    typed = {QStringLiteral("工種E")};
    views[0].RunCommand(ID_TREE_ADD_BELOW);
    EXPECT_EQ(views[0].Tree()->currentItem()->text(0), QStringLiteral("工種E"));
}

TEST_F(CategoryCommands, ForbiddenStringsAreReplaced)
{
    if (!QFileInfo::exists(CInputChecker::FixedListPath())) GTEST_SKIP() << "no forbidden-string list in the program folder";
    select(0, 0);
    typed = {QStringLiteral("工種①")};
    views[0].RunCommand(ID_TREE_ADD_BELOW);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("禁則文字が存在します。自動変換を行います")});
    EXPECT_EQ(tree(1), QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X],工種B,工種(1)]"));
}

TEST_F(CategoryCommands, CopyAndPasteABranch)
{
    work.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                {{"FolderNo", 4}, {"LevelCode", 2}, {"ParentFolderNo", 2}, {"ViewOder", 1}, {"Name", QStringLiteral("工種Z")}, {"Attribute", 1}},
                QStringLiteral("TreeFrm.mdb"));
    views[0].ChangeTreeMode(kCategoryMode);
    views[1].ChangeTreeMode(kCategoryMode);
    select(0, 2);
    views[0].RunCommand(ID_TREE_COPY);
    EXPECT_EQ(work.doc.GetTreeClipboard(kCategoryMode), 2);

    // Onto a level that does not take it: the level to choose is named.
    select(0, 4);
    views[0].RunCommand(ID_TREE_PASTE);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("貼り付け先の工種の階層が適切ではありません。\n「大分類」を選択して貼り付けを行ってください。")});

    // Declined: nothing copied.
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    select(0, 3);
    views[0].RunCommand(ID_TREE_PASTE);
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    EXPECT_EQ(tree(0), QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X[工種Z]],工種B]"));

    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    views[0].RunCommand(ID_TREE_PASTE);
    EXPECT_EQ(tree(0), QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X[工種Z]],工種B[区分X[工種Z]]]"));
    EXPECT_EQ(tree(1), tree(0));
    // The paste used the copy up; no photos were copied.
    EXPECT_EQ(work.doc.GetTreeClipboard(kCategoryMode), 0);
    EXPECT_EQ(work.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 7);

    // Into its own parent: the name is asked and must pass the rules of its level.
    select(0, 2);
    views[0].RunCommand(ID_TREE_COPY);
    select(0, 1);
    typed = {QStringLiteral("区分X"), QStringLiteral("7")};
    views[0].RunCommand(ID_TREE_PASTE);
    EXPECT_EQ(tree(1), QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X[工種Z],7[工種Z]],工種B[区分X[工種Z]]]"));
    EXPECT_EQ(titles.last(), QStringLiteral("新しいフォルダ名称の入力"));
}

TEST_F(CategoryCommands, TheExpansionStateIsKeptInTheTable)
{
    select(0, 1);
    views[0].Tree()->currentItem()->setExpanded(false);
    EXPECT_EQ(work.scalar(QStringLiteral("SELECT Attribute FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE FolderNo = 1"), {},
                          QStringLiteral("TreeFrm.mdb"))
                  .toInt(),
              0);
    // The next build shows it collapsed.
    views[0].ChangeTreeMode(kPointMode);
    views[0].ChangeTreeMode(kCategoryMode);
    TreeFolderItem r;
    views[0].Tree()->CategoryMode()->Map().Lookup(1, r);
    EXPECT_FALSE(r.hItem->isExpanded());
}

namespace {
// Stands in for a row's photo list: keeps the incomplete marks it is sent.
class MarkRecorder : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_SETINCOMPLETEMARK) marks << QStringLiteral("%1:%2").arg(m->wParam()).arg(m->lParam());
        return true;
    }
    QStringList marks;
};
}  // namespace

TEST_F(CategoryCommands, AddAtTheSameLevel)
{
    struct Case {
        qint32 folder;
        const char* typed;
        const char* tree;
    };
    const Case cases[] = {
        // Beside 区分X: another 区分 (digits only) under 工種A.
        {2, "34", "新規作成[未仕分け,ゴミ箱,工種A[区分X,34],工種B]"},
        // Beside a level-0 folder: a level-0 folder at the end.
        {3, "工種C", "新規作成[未仕分け,ゴミ箱,工種A[区分X,34],工種B,工種C]"},
    };
    for (const Case& c : cases) {
        select(0, c.folder);
        typed = {QString::fromUtf8(c.typed)};
        views[0].RunCommand(ID_TREE_ADD_SAME_LEVEL);
        EXPECT_EQ(messages(), QStringList{});
        EXPECT_EQ(tree(0), QString::fromUtf8(c.tree));
        EXPECT_EQ(tree(1), QString::fromUtf8(c.tree));
        EXPECT_EQ(views[0].Tree()->currentItem()->text(0), QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(rows(), QStringLiteral("0/0/1/工種A 0/0/2/工種B 0/0/3/工種C 1/1/1/区分X 1/1/2/34"));
}

TEST_F(CategoryCommands, ARenameSetsTheNecessaryFlagsAnewAndTellsTheLists)
{
    // 区分 (item 18) is the one necessary photo item, kept in TBL_PHOTO_MAIN.
    for (ItemDefinition& d : items) {
        d.InformationCategory = 1;
        d.EnableChange = 1;
        d.DBTableName = QStringLiteral("TBL_PHOTO_MAIN");
        d.Necessary = d.ItemID == 18 ? 0 : 1;
    }
    MarkRecorder lists[2];
    for (int pane = 0; pane < 2; ++pane) work.doc.SetSortPaneWindows(pane, &views[pane], &lists[pane]);
    select(0, 2);
    typed = {QStringLiteral("56")};
    views[0].RunCommand(ID_TREE_RENAME);
    EXPECT_EQ(messages(), QStringList{});
    // Photos 1 and 2 have 区分 now; 3, 4 and 6 have none (7 has no file and is never complete).
    QStringList flags;
    for (int id : {1, 2, 3, 4, 6, 7})
        flags << work.scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString();
    EXPECT_EQ(flags.join(u','), QStringLiteral("1,1,0,0,0,0"));
    // Both rows' lists hear of the folder's own photos, incomplete 1.
    for (const MarkRecorder& l : lists) {
        QStringList got = l.marks;
        got.sort();
        EXPECT_EQ(got, (QStringList{QStringLiteral("1:0"), QStringLiteral("2:0"), QStringLiteral("7:1")}));
    }
}
