// The two sorting rows of the two-tier screen on the hand-filed work: a change made in one pane's
// tree is repeated in the other pane's tree when it shows the same mode, the document's notices
// and the import's filing notice reach the trees, and a folder selection loads the row's photo
// list.
#include "atreeview.h"
#include "categorytreemode.h"
#include "datetreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sortphotolist.h"
#include "sorttreemenu.h"
#include "sorttreefixture.h"
#include "treecommandids.h"
#include "treemodebase.h"
#include "treepanemessages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTreeWidgetItem>

using namespace sorttest;

namespace {
// The photo list of a row: records what it was asked to load.
class RecordingList : public QObject, public CSortPhotoList {
public:
    void LoadFolder(qint32 folder, const QString& workFolder, int force) override
    {
        loads << QStringLiteral("%1/%2").arg(folder).arg(force);
        lastWork = workFolder;
    }
    void RefreshList(int force) override { loads << QStringLiteral("refresh/%1").arg(force); }
    QStringList loads;
    QString lastWork;
};

class TreePanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.ok());
        work.doc.SetScreenMode(2);
        work.doc.SetShownSortRows(2);
        for (int pane = 0; pane < 2; ++pane) {
            views[pane].SetDocument(&work.doc);
            views[pane].SetPaneIndex(pane);
            work.doc.SetSortPaneWindows(pane, &views[pane], &lists[pane]);
            views[pane].OnInitialUpdate();
        }
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    void TearDown() override { MessageBoxScript::clear(); }

    void select(int pane, int mode, qint32 folder)
    {
        if (work.doc.GetPaneTreeModeOf(pane) != mode) views[pane].ChangeTreeMode(mode);
        TreeFolderItem r;
        ASSERT_TRUE(views[pane].Tree()->Mode(mode)->Map().Lookup(folder, r)) << folder;
        views[pane].Tree()->setCurrentItem(r.hItem);
    }
    // The tree of a pane as "name(count)" in display order, nested in brackets.
    QString shape(int pane)
    {
        CTreeModeBase* h = views[pane].Tree()->PaneHandler();
        std::function<QString(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            TreeFolderItem r;
            h->Map().Lookup(item->data(0, Qt::UserRole).toInt(), r);
            QString s = item->text(0) + QStringLiteral("(%1)").arg(r.PhotoCount);
            if (item->childCount()) {
                QStringList kids;
                for (int i = 0; i < item->childCount(); ++i) kids << walk(item->child(i));
                s += u'[' + kids.join(u',') + u']';
            }
            return s;
        };
        return walk(h->RootItem());
    }
    qint32 selected(int pane) { return views[pane].Tree()->PaneHandler()->SelectedFolderId(); }

    SortTreeWork work;
    CATreeView views[2];
    RecordingList lists[2];
};
}  // namespace

TEST_F(TreePanes, FolderChangesInOnePaneAreRepeatedInTheOtherShowingTheSameMode)
{
    select(1, kCategoryMode, 2);
    select(0, kCategoryMode, 3);
    views[0].RunCommand(ID_TREE_MOVE_UP);
    EXPECT_EQ(shape(1), shape(0));
    EXPECT_EQ(shape(1), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),工種B(1),工種A(1)[区分X(2)]]"));
    // The order was written once (not swapped back by the second pane); pane 1 keeps its folder.
    EXPECT_EQ(work.ints(QStringLiteral("SELECT FolderNo FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE LevelCode = 0 ORDER BY ViewOder"),
                        QStringLiteral("TreeFrm.mdb")),
              (QList<qint32>{3, 1}));
    EXPECT_EQ(selected(1), 2);

    select(0, kCategoryMode, 1);
    views[0].RunCommand(ID_TREE_DELETE);
    // The branch's photos went to 未仕分け in both trees; pane 1 lost its selected folder and shows the root.
    EXPECT_EQ(shape(1), QStringLiteral("新規作成(0)[未仕分け(4),ゴミ箱(1),工種B(1)]"));
    EXPECT_EQ(shape(1), shape(0));
    EXPECT_EQ(selected(1), kRootFolder);
    EXPECT_EQ(lists[1].loads.last(), QStringLiteral("0/1"));

    // A pane showing another mode is left alone.
    select(1, kPointMode, 1);
    const QString points = shape(1);
    select(0, kCategoryMode, 3);
    views[0].RunCommand(ID_TREE_DELETE);
    EXPECT_EQ(shape(1), points);
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(5),ゴミ箱(1)]"));
}

TEST_F(TreePanes, MirrorMessagesAnswerOnlyTheirMode)
{
    select(0, kCustomMode, 11);
    select(1, kCustomMode, 10);
    QTreeWidgetItem* parent = views[0].Tree()->PaneHandler()->RootItem();
    struct Case {
        unsigned message;
        qintptr folder;
        QString name;
        bool renamed;
    };
    const Case cases[] = {
        {UM_TREEMIRRORRENAMECUSTOM, 11, QStringLiteral("詳細2"), true},
        {UM_TREEMIRRORRENAMECATEGORY, 11, QStringLiteral("別名"), false},  // the pane shows custom folders
        {UM_TREEMIRRORRENAMECUSTOM, 99, QStringLiteral("無い"), false},    // not in this tree
    };
    for (const Case& c : cases) {
        const qintptr rc = SendMessageTo(&views[0], c.message, c.folder, reinterpret_cast<qintptr>(&c.name));
        EXPECT_EQ(rc, c.renamed ? 1 : 0) << c.name.toStdString();
    }
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),現場A(3)[詳細2(1)]]"));
    // A delete naming another mode does nothing; with this mode the branch goes.
    SendMessageTo(&views[0], UM_TREEMIRRORDELETE, 10, kCategoryMode);
    EXPECT_EQ(parent->childCount(), 3);
    SendMessageTo(&views[0], UM_TREEMIRRORDELETE, 10, kCustomMode);
    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_FALSE(views[0].Tree()->PaneHandler()->Map().Find(11));
    EXPECT_EQ(selected(0), kRootFolder);
}

TEST_F(TreePanes, NoticesOfTheDocumentRecountOrRebuild)
{
    select(0, kCategoryMode, 2);
    select(1, kDateMode, MakeDateKey(2009, 4, 15));
    // A folder and a photo written behind the trees' back.
    work.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                {{"FolderNo", 4}, {"LevelCode", 0}, {"ParentFolderNo", 0}, {"ViewOder", 3}, {"Name", QStringLiteral("工種C")}, {"Attribute", 1}},
                QStringLiteral("TreeFrm.mdb"));
    work.addPhoto(8, {{"FolderIDAssort", 2}, {"FolderIDCustom", -1}, {"FolderIDPosition", -1}, {"FolderIDDate", 0},
                     {"ID_6", date("2009-04-15")}, {"NecessaryItemInput", 1}});

    // Counts only: the new folder is not taken, the new photo is counted.
    work.doc.NotifyCategoryFiling(0, {2}, 1);
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),工種A(1)[区分X(3)],工種B(1)]"));
    // Rebuild: the folder comes in, the selection stays.
    work.doc.NotifyCategoryFiling(0, {4}, 0);
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),工種A(1)[区分X(3)],工種B(1),工種C(0)]"));
    EXPECT_EQ(selected(0), 2);

    // The date notice is posted: nothing until the event loop delivers it, and only the date pane takes it.
    TreeFolderItem day;
    views[1].Tree()->PaneHandler()->Map().Lookup(MakeDateKey(2009, 4, 15), day);
    EXPECT_EQ(day.PhotoCount, 2);
    work.doc.NotifyDateFiling(0, MakeDateKey(2009, 4, 15), 1);
    QCoreApplication::sendPostedEvents();
    views[1].Tree()->PaneHandler()->Map().Lookup(MakeDateKey(2009, 4, 15), day);
    EXPECT_EQ(day.PhotoCount, 3);
    // The recount with refresh edits both rows' lists in place: no reload, which would lose
    // their selection and scroll place.
    EXPECT_EQ(lists[0].loads.last(), QStringLiteral("refresh/0"));
    EXPECT_EQ(lists[1].loads.last(), QStringLiteral("refresh/0"));
}

TEST_F(TreePanes, ImportFilingRecountsAndTakesNewFolders)
{
    select(1, kPointMode, 1);
    select(0, kPointMode, 0);
    work.insert(QStringLiteral("TBL_MNG_PHOTO_POINT"), {{"PhotoPointID", 3}, {"PhotoPointName", QStringLiteral("P3")}, {"ViewOder", 3}},
                QStringLiteral("PhotoPoint.mdb"));
    work.addPhoto(8, {{"FolderIDAssort", -1}, {"FolderIDCustom", -1}, {"FolderIDPosition", 3}, {"FolderIDDate", 0},
                     {"NecessaryItemInput", 0}});
    PostMessageTo(&views[0], UM_SELECTTREEFOLDER, kPointMode, 3);
    QCoreApplication::sendPostedEvents();
    // The active pane had its root selected: it selects 未仕分け (which loads that list).
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),P1(2),P2(2),P3(1)]"));
    EXPECT_EQ(selected(0), kUnsortedFolder);
    // Another mode's notice only redraws.
    EXPECT_EQ(SendMessageTo(&views[1], UM_SELECTTREEFOLDER, 7, 3), 1);
    EXPECT_EQ(shape(1), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),P1(2),P2(2)]"));
}

TEST_F(TreePanes, ASelectionLoadsTheRowsPhotoListAndMakesThePaneActive)
{
    work.doc.SetActivePane(0);
    select(1, kCustomMode, 11);
    EXPECT_EQ(work.doc.GetActivePaneIndex(), 1);
    EXPECT_EQ(lists[1].loads.last(), QStringLiteral("11/1"));
    EXPECT_EQ(lists[1].lastWork, work.folder());
    EXPECT_EQ(work.doc.GetSelectedFolderInfo().label, QStringLiteral("詳細"));
    // A mode change loads the new tree's selection too.
    const qsizetype before = lists[0].loads.size();
    views[0].ChangeTreeMode(kDateMode);
    EXPECT_EQ(lists[0].loads.size(), before + 1);
    EXPECT_EQ(work.doc.GetActivePaneIndex(), 0);
}

TEST_F(TreePanes, AChangedCustomTreeRebuildsThePanesShowingIt)
{
    select(0, kCustomMode, 11);
    select(1, kCategoryMode, 1);
    const QString category = shape(1);
    work.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM"),
                {{"FolderNo", 12}, {"ParentFolderNo", 0}, {"ViewOder", 2}, {"Name", QStringLiteral("現場B")}, {"Attribute", 1},
                 {"Property1", 19}, {"Property2", -1}},
                QStringLiteral("CustomTree.mdb"));
    SortTreeMenu::RebuildTreePanes(&work.doc, kCustomMode);
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),現場A(3)[詳細(1)],現場B(0)]"));
    EXPECT_EQ(selected(0), 11);
    EXPECT_EQ(shape(1), category);
    // Counts only: the tree stays as it is.
    work.database(QStringLiteral("CustomTree.mdb"))->execute(QStringLiteral("DELETE FROM TBL_PHOTO_MNG_TREE_CUSTOM WHERE FolderNo = 12"));
    SendMessageTo(&views[0], UM_TREECUSTOMREFRESH, 0, 0);
    EXPECT_EQ(shape(0), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),現場A(3)[詳細(1)],現場B(0)]"));
}

TEST_F(TreePanes, DroppedPhotosAreCountedInTheOtherPaneToo)
{
    select(1, kCategoryMode, 3);
    select(0, kCategoryMode, 3);
    TreeFolderItem target;
    views[0].Tree()->CategoryMode()->Map().Lookup(3, target);
    ASSERT_EQ(views[0].Tree()->DropPhotos(target.hItem, QStringLiteral("1,3,"), 0), 1);
    EXPECT_EQ(shape(1), QStringLiteral("新規作成(0)[未仕分け(1),ゴミ箱(1),工種A(0)[区分X(1)],工種B(3)]"));
    EXPECT_EQ(shape(1), shape(0));
}

TEST_F(TreePanes, ImportFilingInTheDateTreeCountsTheNewDay)
{
    select(0, kDateMode, 0);
    work.addPhoto(8, {{"FolderIDAssort", -1}, {"FolderIDCustom", -1}, {"FolderIDPosition", -1}, {"FolderIDDate", 0},
                     {"NecessaryItemInput", 0}, {"ID_6", date("2011-07-08")}});
    PostMessageTo(&views[0], UM_SELECTTREEFOLDER, kDateMode, MakeDateKey(2011, 7, 8));
    QCoreApplication::sendPostedEvents();
    TreeFolderItem day;
    ASSERT_TRUE(views[0].Tree()->DateMode()->Map().Lookup(MakeDateKey(2011, 7, 8), day));
    EXPECT_EQ(day.PhotoCount, 1);
}

TEST_F(TreePanes, AModeChangeStartsTheNewTreeAtItsRoot)
{
    // Classification folder 2 and location 2 share nothing but the number.
    select(0, kCategoryMode, 2);
    views[0].ChangeTreeMode(kPointMode);
    EXPECT_EQ(selected(0), kRootFolder);
    EXPECT_EQ(work.doc.GetPaneFolder(0), kRootFolder);
    EXPECT_EQ(lists[0].loads.last(), QStringLiteral("0/1"));
}

TEST_F(TreePanes, AFilingNoticeForAModeThePaneLeftOnlyRefreshesTheLists)
{
    work.doc.SetActivePane(0);
    select(0, kCategoryMode, 0);
    // The classification tree's items go with the switch; the notice was on its way.
    views[0].ChangeTreeMode(kPointMode);
    const QString points = shape(0);
    lists[0].loads.clear();
    PostMessageTo(&views[0], UM_SELECTTREEFOLDER, kCategoryMode, 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shape(0), points);
    EXPECT_EQ(selected(0), kRootFolder);
    EXPECT_EQ(lists[0].loads, QStringList{QStringLiteral("refresh/0")});
}

TEST_F(TreePanes, OnlyOnePaneShowsTheSearchResults)
{
    QComboBox* upper = views[0].ModeList();
    auto openList = [&] {
        upper->showPopup();
        upper->hidePopup();
        QStringList texts;
        for (int i = 0; i < upper->count(); ++i) texts << upper->itemText(i);
        return texts;
    };
    select(0, kCategoryMode, 0);
    select(1, kSearchMode, 0);
    EXPECT_FALSE(openList().contains(QStringLiteral("検索結果一覧")));
    // Chosen all the same (the wheel turns a closed list): refused.
    views[0].ChangeTreeMode(kSearchMode);
    EXPECT_EQ(work.doc.GetPaneTreeModeOf(0), kCategoryMode);
    EXPECT_EQ(upper->currentIndex(), kCategoryMode);

    select(1, kDateMode, 0);
    EXPECT_EQ(openList().value(kSearchMode), QStringLiteral("検索結果一覧"));
    views[0].ChangeTreeMode(kSearchMode);
    EXPECT_EQ(work.doc.GetPaneTreeModeOf(0), kSearchMode);

    // Both stored with the search results: the lower pane starts with the classification.
    work.doc.SetPaneTreeMode(1, kSearchMode);
    CATreeView lower;
    lower.SetDocument(&work.doc);
    lower.SetPaneIndex(1);
    lower.OnInitialUpdate();
    EXPECT_EQ(work.doc.GetPaneTreeModeOf(1), kCategoryMode);
    EXPECT_EQ(lower.ModeList()->currentIndex(), kCategoryMode);
    EXPECT_EQ(work.doc.GetActivePaneIndex(), 1);
}
