// The tree commands on the hand-filed work: what is enabled where, moving folders (the table
// first, the tree only after it), expanding, and deleting a search.
#include "atreeview.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sorttreefixture.h"
#include "treecommandids.h"
#include "treemodebase.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace sorttest;

namespace {
class TreeCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.ok());
        view.SetDocument(&work.doc);
        view.SetPaneIndex(0);
        view.OnInitialUpdate();
        // Set after the view is filled, and the record is emptied next, so the tests count only
        // the boxes raised by their own commands.
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    // The script is shared by all tests, so it is removed here, which gtest also runs after a test
    // body has failed.
    void TearDown() override { MessageBoxScript::clear(); }
    void select(int mode, qint32 folder)
    {
        // Changes the mode only when it differs, because changing to the mode already shown would
        // rebuild the tree.
        if (work.doc.GetPaneTreeModeOf(0) != mode) view.ChangeTreeMode(mode);
        TreeFolderItem r;
        // A fatal failure in a helper leaves only the helper; the calling test goes on with the
        // selection it had.
        ASSERT_TRUE(view.Tree()->Mode(mode)->Map().Lookup(folder, r)) << folder;
        view.Tree()->setCurrentItem(r.hItem);
    }
    // Gives the indexes of the states that are on, in rising order, so the expected lists must
    // name their constants in that order too.
    QList<int> enabled()
    {
        int s[kTreeCommandStateCount];
        view.GetCommandStates(s);
        QList<int> on;
        for (int i = 0; i < kTreeCommandStateCount; ++i)
            if (s[i]) on << i;
        return on;
    }
    QStringList children(QTreeWidgetItem* item)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
        return out;
    }
    SortTreeWork work;
    CATreeView view;
};
}  // namespace

TEST_F(TreeCommands, StatesFollowTheModeAndTheSelectedFolder)
{
    struct Case {
        int mode;
        qint32 folder;
        QList<int> on;
    };
    // Up and down depend on the neighbours: 区分X (2) is the only child of 工種A and has neither,
    // while P2 is the last location and has only up. Collapse is expected for 工種A, which has a
    // sub-folder, but not for 区分X, which has none.
    const Case cases[] = {
        {kCategoryMode, 0, {kStateCategoryAddBelow}},
        {kCategoryMode, -1, {}},
        // First folder after the special folders: no up; a top folder is not copied.
        {kCategoryMode, 1, {kStateDown, kStateCollapse, kStateDelete, kStateCategoryRename, kStateCategoryAddSameLevel, kStateCategoryAddBelow}},
        {kCategoryMode, 2, {kStateDelete, kStateCategoryRename, kStateCategoryAddSameLevel, kStateCategoryAddBelow, kStateCategoryCopy}},
        {kPointMode, 0, {kStatePointAdd}},
        {kPointMode, 2, {kStateUp, kStateDelete, kStatePointRename, kStatePointAddSameLevel, kStatePointAdd}},
        // Only a day can be changed or deleted; only the root adds a date.
        {kDateMode, 0, {kStateDateAdd}},
        {kDateMode, MakeDateKey(2009, 4, 0), {kStateCollapse, kStateDateAdd}},
        {kDateMode, MakeDateKey(2009, 4, 15), {kStateDelete, kStateDateChange, kStateDateAdd}},
        {kCustomMode, 0, {kStateCollapse, kStateCustomAdd, kStateCustomXmlLink}},
        {kCustomMode, 11, {kStateDelete, kStateCustomRename, kStateCustomAdd, kStateCustomXmlLink, kStateCustomCopy}},
        {kSearchMode, 0, {kStateNewSearch}},
        {kSearchMode, 1, {kStateDelete, kStateNewSearch, kStateSearchAgain}},
    };
    for (const Case& c : cases) {
        select(c.mode, c.folder);
        EXPECT_EQ(enabled(), c.on) << "mode " << c.mode << " folder " << c.folder;
    }
    // The context menu greys by the same rules.
    select(kCategoryMode, 1);
    QMenu menu;
    view.FillContextMenu(&menu);
    QStringList shown;
    // Separators are left out and a greyed entry gets a trailing "-", so one string holds both the
    // order of the entries and their state.
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) shown << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
    EXPECT_EQ(shown.join(u','), QStringLiteral("上へ移動-,下へ移動,工種名称の変更...,工種の追加...,工種のコピー-,工種の貼り付け-,削除"));
    // The toolbar must agree with the menu: 工種A can move down but not up.
    EXPECT_FALSE(view.ToolbarButton(ID_TREEBAR_UP)->isEnabled());
    EXPECT_TRUE(view.ToolbarButton(ID_TREEBAR_DOWN)->isEnabled());
}

TEST_F(TreeCommands, MovingAFolderWritesTheOrderFirst)
{
    select(kCategoryMode, 3);
    // The root item is held through all the moves, so each check reads the children of the same
    // item.
    QTreeWidgetItem* root = view.Tree()->Mode(kCategoryMode)->RootItem();
    view.RunCommand(ID_TREE_MOVE_UP);
    EXPECT_EQ(children(root).join(u','), QStringLiteral("未仕分け,ゴミ箱,工種B,工種A"));
    // LevelCode = 0 keeps 区分X out, leaving only the two top folders. After the move 工種B (3) comes
    // before 工種A (1).
    EXPECT_EQ(work.ints(QStringLiteral("SELECT FolderNo FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE LevelCode = 0 ORDER BY ViewOder"),
                        QStringLiteral("TreeFrm.mdb")),
              (QList<qint32>{3, 1}));
    // 工種A kept its sub-folder and its expansion; moving past ゴミ箱 is refused.
    EXPECT_EQ(root->child(3)->childCount(), 1);
    EXPECT_TRUE(root->child(3)->isExpanded());
    // 工種B is still selected and now stands directly after ゴミ箱, so this second move has nowhere to
    // go.
    view.RunCommand(ID_TREE_MOVE_UP);
    EXPECT_EQ(children(root).join(u','), QStringLiteral("未仕分け,ゴミ箱,工種B,工種A"));

    // A table that refuses leaves the tree as it was, and says so.
    work.database(QStringLiteral("TreeFrm.mdb"))->dropTable(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"));
    view.RunCommand(ID_TREE_MOVE_DOWN);
    EXPECT_EQ(children(root).join(u','), QStringLiteral("未仕分け,ゴミ箱,工種B,工種A"));
    // The record has been running since SetUp, so a single box also proves that the refused move
    // past ゴミ箱 raised none.
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown().first().text.startsWith(QStringLiteral("データベース更新処理に失敗しました")));
}

TEST_F(TreeCommands, ExpandAndCollapseTheWholeBranch)
{
    select(kDateMode, 0);
    view.RunCommand(ID_TREE_COLLAPSE);
    TreeFolderItem r;
    // Looked up after the collapse, and the same item is checked again after the expand. The root
    // is the selected folder, so a change to the April folder shows that the command reaches below
    // the selection.
    view.Tree()->Mode(kDateMode)->Map().Lookup(MakeDateKey(2009, 4, 0), r);
    EXPECT_FALSE(r.hItem->isExpanded());
    EXPECT_FALSE(view.Tree()->currentItem()->isExpanded());
    // This is the toolbar's id, while the collapse above used the menu's; both go through
    // RunCommand.
    view.RunCommand(ID_TREEBAR_EXPAND);
    EXPECT_TRUE(r.hItem->isExpanded());
}

TEST_F(TreeCommands, ASearchGoesAfterItsQuestionAndOnlyWhenTheDatabaseDeletedIt)
{
    const QString question = QStringLiteral("「杭」  の検索結果を削除してよろしいですか？");
    // Cancelled: the search stays.
    MessageBoxScript::set([](const ShownMessage&) { return int(IDCANCEL); });
    select(kSearchMode, 1);
    view.RunCommand(ID_TREE_DELETE);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, question);
    EXPECT_EQ(MessageBoxScript::shown()[0].flags, unsigned(MB_ICONQUESTION | MB_OKCANCEL));
    // The tree lists the searches by age, 基礎 (2) before 杭 (1), while the query below sorts by No
    // and gives 1, 2.
    EXPECT_EQ(children(view.Tree()->Mode(kSearchMode)->RootItem()), (QStringList{QStringLiteral("基礎"), QStringLiteral("杭")}));
    EXPECT_EQ(work.ints(QStringLiteral("SELECT No FROM TBL_FIND_RESULT_TREE ORDER BY No"), QStringLiteral("FindResultList.mdb")),
              (QList<qint32>{1, 2}));

    // OK: the row and the item go.
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OKCANCEL ? int(IDOK) : int(IDCANCEL); });
    MessageBoxScript::clearShown();
    view.RunCommand(ID_TREE_DELETE);
    EXPECT_EQ(children(view.Tree()->Mode(kSearchMode)->RootItem()), QStringList{QStringLiteral("基礎")});
    EXPECT_EQ(work.ints(QStringLiteral("SELECT No FROM TBL_FIND_RESULT_TREE"), QStringLiteral("FindResultList.mdb")), QList<qint32>{2});

    // The database refuses: the item stays and the failure is said after the question.
    select(kSearchMode, 2);
    // The question is still answered with OK, so the delete gets as far as the database and fails
    // there.
    work.database(QStringLiteral("FindResultList.mdb"))->dropTable(QStringLiteral("TBL_FIND_RESULT_TREE"));
    MessageBoxScript::clearShown();
    view.RunCommand(ID_TREE_DELETE);
    EXPECT_EQ(children(view.Tree()->Mode(kSearchMode)->RootItem()), QStringList{QStringLiteral("基礎")});
    // The question comes first and the failure second. The item above stayed because it is removed
    // only after the row has been deleted.
    ASSERT_EQ(MessageBoxScript::shown().size(), 2);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("「基礎」  の検索結果を削除してよろしいですか？"));
    EXPECT_EQ(MessageBoxScript::shown()[1].text, QStringLiteral("データベース更新処理に失敗しました(DEL)"));
}
