// Shooting locations added, renamed and deleted through the tree commands of the two-tier
// screen: the name rules, the rows and the photos' location values after each step, both panes'
// trees, and a database that refuses leaving tree, rows and photos as they were.
#include "atreeview.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "pointtreemode.h"
#include "sorttreefixture.h"
#include "treecommandids.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <functional>

using namespace sorttest;

namespace {

// The hand-filed work shown in the location tree of both rows; each dialog is answered with the
// next typed names (a refused name leaves it open, no name left cancels it).
class PointPanes {
public:
    PointPanes()
    {
        EXPECT_TRUE(work.ok());
        // The photos carry the names of their locations (photo 5 in the trash, photo 7 without a file).
        for (auto [id, name] : {std::pair{1, "P1"}, {2, "P1"}, {3, "P2"}, {5, "P1"}, {6, "P2"}, {7, "P1"}})
            work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_5 = ? WHERE PhotoID = ?"), {QString::fromUtf8(name), id});
        work.doc.SetScreenMode(2);
        work.doc.SetShownSortRows(2);
        for (int pane = 0; pane < 2; ++pane) {
            work.doc.SetPaneTreeModeOf(pane, kPointMode);
            views[pane].SetDocument(&work.doc);
            views[pane].SetPaneIndex(pane);
            work.doc.SetSortPaneWindows(pane, &views[pane], nullptr);
            views[pane].OnInitialUpdate();
            views[pane].Tree()->SetDialogRunner(typedNameAnswers(&typed, &titles));
        }
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    ~PointPanes() { MessageBoxScript::clear(); }
    void select(int pane, qint32 folder)
    {
        TreeFolderItem r;
        ASSERT_TRUE(views[pane].Tree()->PointMode()->Map().Lookup(folder, r)) << folder;
        views[pane].Tree()->setCurrentItem(r.hItem);
    }
    qint32 idOf(const char* name)
    {
        return work.scalar(QStringLiteral("SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointName = ?"), {QString::fromUtf8(name)},
                           QStringLiteral("PhotoPoint.mdb"))
            .toInt();
    }
    QString tree(int pane) { return shape(views[pane].Tree()->PointMode()->RootItem()); }
    QStringList messages()
    {
        QStringList out;
        for (const auto& m : MessageBoxScript::shown()) out << m.text;
        MessageBoxScript::clearShown();
        return out;
    }
    // "name/ViewOder" in ViewOder order.
    QString rows()
    {
        QStringList out;
        auto rs = work.database(QStringLiteral("PhotoPoint.mdb"))
                      ->openRecordset(QStringLiteral("SELECT PhotoPointName, ViewOder FROM TBL_MNG_PHOTO_POINT ORDER BY ViewOder"),
                                      db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << QStringLiteral("%1/%2").arg(rs->value(0).toString()).arg(rs->value(1).toInt());
        return out.join(u' ');
    }
    // "FolderIDPosition/ID_5" of photos 1, 2, 3, 5, 6, 7.
    QString photos()
    {
        QStringList out;
        for (int id : {1, 2, 3, 5, 6, 7})
            out << work.scalar(QStringLiteral("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString() + u'/' +
                       work.scalar(QStringLiteral("SELECT ID_5 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString();
        return out.join(u',');
    }

    SortTreeWork work;
    CATreeView views[2];
    QStringList typed, titles;
};

class PointCommands : public ::testing::Test, public PointPanes {};
}  // namespace

TEST_F(PointCommands, AddRenameAndDeleteInBothPanes)
{
    struct Case {
        const char* folder;  // the selected location (nullptr: the root)
        int command;
        QStringList typed;
        QStringList messages;
        const char* tree;  // after, both panes
        const char* rows;
        const char* photos;
    };
    const char* const kPhotosBefore = "1/P1,1/P1,2/P2,-2/P1,2/P2,1/P1";
    const Case cases[] = {
        // Behind the first location; a name used anywhere is refused, another letter case is not.
        {"P1", ID_TREE_ADD_BELOW, {"P2", "p2"}, {"同一名称が存在します      "}, "新規作成[未仕分け,ゴミ箱,P1,p2,P2]", "P1/1 p2/2 P2/3",
         kPhotosBefore},
        // The root puts it last; "add at the same level" puts it behind the selected one too.
        {nullptr, ID_TREE_ADD_BELOW, {"P9"}, {}, "新規作成[未仕分け,ゴミ箱,P1,p2,P2,P9]", "P1/1 p2/2 P2/3 P9/4", kPhotosBefore},
        {"P2", ID_TREE_ADD_SAME_LEVEL, {"P3"}, {}, "新規作成[未仕分け,ゴミ箱,P1,p2,P2,P3,P9]", "P1/1 p2/2 P2/3 P3/4 P9/5", kPhotosBefore},
        // A new name to its own name and to another's is refused; the photos that carried it follow (with a file, trash too).
        {"P2", ID_TREE_RENAME, {"P2", "P9", "P4"}, {"同一名称が存在します", "同一名称が存在します"},
         "新規作成[未仕分け,ゴミ箱,P1,p2,P4,P3,P9]", "P1/1 p2/2 P4/3 P3/4 P9/5", "1/P1,1/P1,2/P4,-2/P1,2/P4,1/P1"},
        // Deleted: the later locations close the gap; its photos go to 未仕分け (the trash and the fileless keep theirs).
        {"P1", ID_TREE_DELETE, {}, {"「P1」  を削除してよろしいですか？"}, "新規作成[未仕分け,ゴミ箱,p2,P4,P3,P9]", "p2/1 P4/2 P3/3 P9/4",
         "-1/,-1/,2/P4,-2/P1,2/P4,1/P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        if (c.folder) select(0, idOf(c.folder));
        else select(0, kRootFolder);
        typed = c.typed;
        views[0].RunCommand(c.command);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(tree(0), QString::fromUtf8(c.tree));
        EXPECT_EQ(tree(1), QString::fromUtf8(c.tree));
        EXPECT_EQ(rows(), QString::fromUtf8(c.rows));
        EXPECT_EQ(photos(), QString::fromUtf8(c.photos));
    }
    EXPECT_EQ(titles.first(), QStringLiteral("撮影箇所名称の追加"));
    EXPECT_EQ(titles.last(), QStringLiteral("撮影箇所名称の変更"));
    // The deleted location's photos are counted in 未仕分け of both panes.
    for (int pane = 0; pane < 2; ++pane) {
        TreeFolderItem unsorted;
        views[pane].Tree()->PointMode()->Map().Lookup(kUnsortedFolder, unsorted);
        EXPECT_EQ(unsorted.PhotoCount, 3) << pane;
    }
    // The order stays after the work is opened again.
    views[1].ChangeTreeMode(kPointMode);
    EXPECT_EQ(tree(1), QStringLiteral("新規作成[未仕分け,ゴミ箱,p2,P4,P3,P9]"));
}

TEST_F(PointCommands, AMovedLocationKeepsItsPlaceAmongMany)
{
    // Three locations: moving the first two must not trip over the third's row.
    work.insert(QStringLiteral("TBL_MNG_PHOTO_POINT"), {{"PhotoPointID", 3}, {"PhotoPointName", QStringLiteral("P3")}, {"ViewOder", 3}},
                QStringLiteral("PhotoPoint.mdb"));
    views[0].ChangeTreeMode(kPointMode);
    views[1].ChangeTreeMode(kPointMode);
    select(0, 2);
    views[0].RunCommand(ID_TREE_MOVE_UP);
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_EQ(rows(), QStringLiteral("P2/1 P1/2 P3/3"));
    EXPECT_EQ(tree(1), QStringLiteral("新規作成[未仕分け,ゴミ箱,P2,P1,P3]"));
}

TEST(PointFolderEdit, ARefusingDatabaseChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(SortTreeWork&)> breakIt;
        int command;
        const char* message;
    };
    const Case cases[] = {
        {"photos refuse rename", [](SortTreeWork& w) { w.database()->dropTable(QStringLiteral("TBL_PHOTO_MAIN")); }, ID_TREE_RENAME,
         "データベース更新処理に失敗しました(AllUpdatePointFolderName)"},
        {"photos refuse delete", [](SortTreeWork& w) { w.database()->dropTable(QStringLiteral("TBL_PHOTO_MAIN")); }, ID_TREE_DELETE,
         "データベース更新処理に失敗しました(DeletePhotoPoint)"},
        {"table refuses add", [](SortTreeWork& w) { w.database(QStringLiteral("PhotoPoint.mdb"))->dropTable(QStringLiteral("TBL_MNG_PHOTO_POINT")); },
         ID_TREE_ADD_BELOW, "データベース更新処理に失敗しました(AddPhotoPoint)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointPanes p;
        p.select(0, 1);
        c.breakIt(p.work);
        p.typed = {QStringLiteral("P5")};
        p.views[0].RunCommand(c.command);
        const QStringList shown = p.messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(p.tree(0), QStringLiteral("新規作成[未仕分け,ゴミ箱,P1,P2]"));
        EXPECT_EQ(p.tree(1), QStringLiteral("新規作成[未仕分け,ゴミ箱,P1,P2]"));
        if (c.command != ID_TREE_ADD_BELOW) EXPECT_EQ(p.rows(), QStringLiteral("P1/1 P2/2"));
    }
}

// The import and the lists read the selected location from the document: a location gives its
// id and name, the root and 未仕分け none, the trash its own id.
TEST_F(PointCommands, TheSelectedLocationIsPublished)
{
    select(0, idOf("P2"));
    QString name;
    EXPECT_EQ(work.doc.GetSelectedPointFolder(&name), idOf("P2"));
    EXPECT_EQ(name, QStringLiteral("P2"));
    for (qint32 folder : {qint32(kRootFolder), qint32(kUnsortedFolder), qint32(kTrashFolder)}) {
        TreeFolderItem r;
        if (folder == kRootFolder) r.hItem = views[0].Tree()->PointMode()->RootItem();
        else ASSERT_TRUE(views[0].Tree()->PointMode()->Map().Lookup(folder, r)) << folder;
        views[0].Tree()->setCurrentItem(r.hItem);
        EXPECT_EQ(work.doc.GetSelectedPointFolder(&name), folder == kTrashFolder ? folder : -1) << folder;
        EXPECT_EQ(name.isEmpty(), folder != kTrashFolder) << folder;
    }
}
