// 基準変更 on the started sample work, then what a user does next in the same session: the
// sorting panes were built again on the converted databases, the action works, and after 保存
// and a new start the standard and the action's change are both there.
#include "roadfixture.h"

#include "aphotoviewex.h"
#include "atreeview.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "mtreectrl.h"
#include "standardselectdlg.h"
#include "worktypeselectdlg.h"
#include "worktypesetlistdlg.h"
#include "checktreectrl.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QDrag>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace road;

namespace {

const QString kNewEdition = QStringLiteral("平成28年3月");

class StandardChangeRoad : public StartedSampleWork {
protected:
    // ファイル > 電子納品 > 基準変更: the other shipped edition chosen, the question answered はい.
    void changeStandard()
    {
        staleUsesBefore = db::staleUseCount();
        staleHoldsBefore = StaleDatabaseHolds();
        bool chosen = false;
        dialogs.handler = [&](QDialog* d) {
            auto* chooser = qobject_cast<CStandardSelectDlg*>(d);
            if (!chooser) return false;
            for (QTreeWidgetItemIterator it(chooser->tree()); *it; ++it)
                if ((*it)->childCount() == 0 && (*it)->text(0).contains(kNewEdition)) {
                    chooser->tree()->setCurrentItem(*it);
                    chosen = true;
                    break;
                }
            if (!chosen) return false;
            chooser->OnSelect();
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_CHANGE_STANDARD, 180));
        dialogs.handler = {};
        ASSERT_TRUE(chosen) << "the chooser offers no " << kNewEdition.toStdString();
        ASSERT_TRUE(doc()->GetStandardDbName().contains(kNewEdition)) << messages.join(u'|').toStdString();
        for (const QString& m : std::as_const(messages)) EXPECT_FALSE(m.contains(QStringLiteral("基準は元の選択状態に戻ります"))) << m.toStdString();
    }
    void save()
    {
        QAction* item = menuItem(ID_FILE_SAVE);
        ASSERT_TRUE(item);
        ASSERT_TRUE(shownEnabled(item));
        messages.clear();
        // The launcher's index question: 保存.
        dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
        trigger(item, item->text(), 120);
        dialogs.handler = {};
        EXPECT_TRUE(dialogs.shown.last().endsWith(QStringLiteral("インデックスの保存"))) << dialogs.shown.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
    // The program ended through 終了 with 保存しない, and started again on the same work.
    void restart()
    {
        // Nothing the session did reached a database the change had closed.
        EXPECT_EQ(db::staleUseCount(), staleUsesBefore) << "a pane, list or store used a database of the closed pool";
        EXPECT_EQ(StaleDatabaseHolds(), staleHoldsBefore) << "a pane, list or store still held a database of the closed pool";
        dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存しない(&N)")); };
        endProgram();
        dialogs.handler = {};
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(startAgain());
        EXPECT_TRUE(doc()->GetStandardDbName().contains(kNewEdition)) << "the standard change was not kept";
    }
    // The first pane's sort tree with its folder of that name opened in the list.
    void openSortFolder(const QString& name)
    {
        CmTreeCtrl* tree = showTreeMode(0, 0);
        ASSERT_TRUE(tree);
        QTreeWidgetItem* folder = findFolder(tree, name);
        ASSERT_TRUE(folder) << name.toStdString();
        tree->setCurrentItem(folder);
        settle();
    }
    // The photo ids the row's list shows once it has read them.
    QList<qint32> listedPhotos(int row)
    {
        CAPhotoViewEx* list = frame()->photoList(row);
        QList<qint32> ids;
        if (!list) return ids;
        // A folder may hold no photo: the wait ends without rows then.
        (void)QTest::qWaitFor([&] { return list->GetRowCount() > 0; }, 20000);
        for (int i = 0; i < list->GetRowCount(); ++i) ids << list->GetRowPhotoId(i);
        return ids;
    }

    int staleUsesBefore = 0;
    int staleHoldsBefore = 0;
};

}  // namespace

// 仕分け > 工種選択 > 開く (道路改良工事), 品質管理写真 ticked, OK: the classification gets the
// folder, and keeps it after 保存 and a new start.
TEST_F(StandardChangeRoad, WorkTypeChoiceAfterTheChangeAddsItsFolderAndKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(changeStandard());
    CmTreeCtrl* tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree);
    ASSERT_FALSE(findFolder(tree, QStringLiteral("品質管理写真"))) << "the sample has the folder already";

    int ticked = 0;
    dialogs.handler = [&](QDialog* d) {
        if (auto* list = qobject_cast<CWorkTypeSetListDlg*>(d)) {
            const QList<QTreeWidgetItem*> road = list->List()->findItems(QStringLiteral("道路改良工事"), Qt::MatchExactly);
            if (road.isEmpty()) return false;
            list->List()->setCurrentItem(road.first());
            return clickButton(list, QStringLiteral("開く(&O)"));
        }
        if (auto* choice = qobject_cast<CWorkTypeSelectDlg*>(d)) {
            const QList<QTreeWidgetItem*> kind =
                choice->Tree()->findItems(QStringLiteral("品質管理写真"), Qt::MatchExactly | Qt::MatchRecursive);
            if (kind.size() != 1) return false;
            choice->Tree()->OnStateIconClick(kind.first());  // the click on its box
            ticked = choice->TickedCount();
            choice->accept();
            return true;
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORKTYPE_SELECT, 60));
    dialogs.handler = {};
    EXPECT_GT(ticked, 0) << dialogs.shown.join(u'|').toStdString();
    tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(findFolder(tree, QStringLiteral("品質管理写真"))) << "the chosen work type has no folder";

    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(restart());
    tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(findFolder(tree, QStringLiteral("品質管理写真"))) << "the folder was not kept";
}

// A photo of the list dragged onto 表層 in the tree: it is filed there, and stays there after
// 保存 and a new start.
TEST_F(StandardChangeRoad, APhotoDroppedOnAFolderAfterTheChangeIsFiledAndStaysThere)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(changeStandard());
    CmTreeCtrl* tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree);
    QTreeWidgetItem* surface = findFolder(tree, QStringLiteral("表層"));
    ASSERT_TRUE(surface);
    // A folder with photos that are not in 表層: the first of 道路土工's.
    QTreeWidgetItem* from = findFolder(tree, QStringLiteral("道路土工"));
    ASSERT_TRUE(from);
    while (from->childCount() > 0) from = from->child(0);
    tree->setCurrentItem(from);
    settle();
    const QList<qint32> listed = listedPhotos(0);
    ASSERT_FALSE(listed.isEmpty()) << "the list shows no photo of " << from->text(0).toStdString();
    const qint32 photo = listed.first();

    CAPhotoViewEx* list = frame()->photoList(0);
    surface = findFolder(tree, QStringLiteral("表層"));
    tree->scrollToItem(surface);
    const QPoint onto = tree->visualItemRect(surface).center();
    ASSERT_TRUE(dragListPhoto(list, 0, tree->viewport(), onto, QStringLiteral("photo dragged onto 表層")))
        << "the drag did not reach the tree";

    tree = frame()->treeView(0)->Tree();
    tree->setCurrentItem(findFolder(tree, QStringLiteral("表層")));
    settle();
    EXPECT_TRUE(listedPhotos(0).contains(photo)) << "the photo is not in 表層";

    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(openSortFolder(QStringLiteral("表層")));
    EXPECT_TRUE(listedPhotos(0).contains(photo)) << "the photo's filing was not kept";
}

// The toolbar's 仕分け1段 from 同時編集: the one-tier panes come up on the new databases and
// show the photos; the new standard stays after 保存 and a new start.
TEST_F(StandardChangeRoad, TheOneTierButtonAfterTheChangeShowsThePhotos)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(changeStandard());
    QAction* button = nullptr;
    for (QAction* a : frame()->mainToolBar()->actions())
        if (CommandRouter::idOf(a) == ID_VIEW_SORT_ONE_TIER) button = a;
    ASSERT_TRUE(button);
    router()->updateIdle();
    ASSERT_TRUE(button->isEnabled());
    trigger(button, QStringLiteral("toolbar 仕分け1段"));
    EXPECT_EQ(frame()->GetViewMode(), 3);
    ASSERT_NO_FATAL_FAILURE(openSortFolder(QStringLiteral("表層")));
    const QList<qint32> before = listedPhotos(0);
    EXPECT_FALSE(before.isEmpty()) << "the one-tier list shows no photo of 表層";

    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(frame()->GetViewMode(), 3);
    ASSERT_NO_FATAL_FAILURE(openSortFolder(QStringLiteral("表層")));
    EXPECT_EQ(listedPhotos(0), before);
}

// 名前を付けて保存 to another place closes the work's databases to copy the album: the panes are
// built again on the databases of the new place, not left on the closed ones of the old.
using DatabasesClosedRoad = StandardChangeRoad;

TEST_F(DatabasesClosedRoad, SaveAsElsewhereBuildsThePanesOnTheNewPlace)
{
    const int staleUses = db::staleUseCount(), staleHolds = StaleDatabaseHolds();
    const QString target = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("Moved.zaz");
    dialogs.handler = [&](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        if (!files) return false;
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(target);
        QMetaObject::invokeMethod(files, "accept");
        return true;
    };
    watchdog.arm(QStringLiteral("名前を付けて保存"), 120);
    ASSERT_TRUE(router()->execute(ID_FILE_SAVE_AS));
    settle();
    watchdog.disarm();
    dialogs.handler = {};
    ASSERT_EQ(QDir::cleanPath(doc()->GetAlbumFolder()), QDir::cleanPath(target.chopped(4))) << messages.join(u'|').toStdString();

    ASSERT_NO_FATAL_FAILURE(openSortFolder(QStringLiteral("表層")));
    EXPECT_FALSE(listedPhotos(0).isEmpty());
    EXPECT_EQ(db::staleUseCount(), staleUses);
    EXPECT_EQ(StaleDatabaseHolds(), staleHolds) << "a pane kept the databases of the album's old place";
}
