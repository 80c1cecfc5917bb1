// Photos dragged from the photo list onto a folder of the sorting tree beside it: the one-tier
// screen's sorting row with its real tree view and photo list over an album with two
// classification folders.
#include "atreeview.h"
#include "mtreectrl.h"
#include "photolistfixture.h"
#include "treemodebase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

using namespace listtest;

namespace {

// Sets up one sorting row over an album with two category folders: photos 1, 2 and 3 lie in folder
// 1, folder 2 is empty. The tree and the list are real widgets in one window, given the same
// document and pane 0, so a drop on the tree can be followed through the database, the folder
// counts and the list's rows.
class DragToTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.ok());
        auto folder = [&](int no, int level, int parent, const char* name) {
            w.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                     {{"FolderNo", no}, {"LevelCode", level}, {"ParentFolderNo", parent}, {"ViewOder", no}, {"Name", QString::fromUtf8(name)},
                      {"Attribute", 1}},
                     QStringLiteral("TreeFrm.mdb"));
        };
        folder(1, 0, 0, "工種A");
        folder(2, 0, 0, "工種B");
        w.addFolder(1, {1, 2, 3});
        w.doc.SetPaneTreeMode(0, 0);
        w.doc.SetShownSortRows(1);

        auto* row = new QHBoxLayout(&window);
        view = new CATreeView(&window);
        list = new CAPhotoViewEx(&window);
        row->addWidget(view, 1);
        row->addWidget(list, 2);
        window.resize(900, 420);
        list->SetDocument(&w.doc);
        list->SetPaneIndex(0);
        view->SetDocument(&w.doc);
        view->SetPaneIndex(0);
        w.doc.SetSortPaneWindows(0, view, list);
        window.show();
        view->OnInitialUpdate();
        // Folder 工種A selected: the list shows its photos.
        tree()->setCurrentItem(tree()->ItemOfFolder(1));
        // The list fills over time; this completes it so that the test can read its rows at once.
        list->FinishFill();
    }
    void TearDown() override
    {
        // The hook is static and the test's lambda refers to that test's locals, so it must not
        // stay set after the test.
        CAPhotoViewEx::DragRunner() = nullptr;
        list->StopThumbnailThread(0);
    }
    CmTreeCtrl* tree() const { return view->Tree(); }
    QPoint rowCenter(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }
    QPoint folderPoint(qint32 folder) const { return tree()->visualItemRect(tree()->ItemOfFolder(folder)).center(); }
    // -1 means the tree has no such folder, which keeps that case apart from a folder with 0
    // photos.
    qint32 count(qint32 folder) const
    {
        TreeFolderItem r;
        return tree()->LookupFolder(folder, r) ? r.PhotoCount : -1;
    }

    // Declared before the window so that it is destroyed after it: the tree and the list are
    // children of the window and were given the document in w.
    PhotoListWork w;
    QWidget window;
    CATreeView* view = nullptr;
    CAPhotoViewEx* list = nullptr;
};

}  // namespace

TEST_F(DragToTree, PhotosDraggedFromTheListAreFiledIntoTheFolderTheyAreDroppedOn)
{
    ASSERT_EQ(rowIds(*list), QList<qint32>({1, 2, 3}));
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);

    struct Over {
        QString where;
        bool accepted;
        QString highlighted;
    };
    QList<Over> overs;
    QImage picture;
    bool dropped = false;
    // Stands in for running the drag: the list hands over its own QDrag, and the hook plays the
    // enter, move and drop events on the tree with that drag's real mime data. The result goes
    // back to the list as the drop action.
    CAPhotoViewEx::DragRunner() = [&](QDrag* drag) {
        QWidget* target = tree()->viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(folderPoint(2), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Over the root, over the folder the photos come from (which takes them too), then the target.
        const std::pair<QString, QPoint> points[] = {{QStringLiteral("root"), tree()->visualItemRect(tree()->topLevelItem(0)).center()},
                                                     {QStringLiteral("工種A"), folderPoint(1)},
                                                     {QStringLiteral("工種B"), folderPoint(2)}};
        for (const auto& [where, pos] : points) {
            QDragMoveEvent move(pos, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            // Read at once, since the next move changes the highlight; over the root there is none
            // and the name is stored empty.
            QTreeWidgetItem* lit = tree()->DropHighlight();
            overs << Over{where, move.isAccepted(), lit ? lit->text(0) : QString()};
        }
        // Taken after the last move, over folder 2, and before the drop, which removes the
        // highlight.
        picture = window.grab().toImage();
        QDropEvent drop(folderPoint(2), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        dropped = drop.isAccepted();
        return drop.dropAction();
    };
    // The drag starts as the user starts it: pressing on a selected photo and moving away.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCenter(0));
    // The first step is only 4 pixels in Manhattan length, below Qt's default drag distance of 10;
    // the second is 80 and well past it.
    for (const QPoint step : {QPoint(2, 2), QPoint(40, 40)}) {
        const QPoint at = rowCenter(0) + step;
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowCenter(0) + QPoint(40, 40));
    // dropped is set only inside the hook, so this also fails when no drag was started at all.
    ASSERT_TRUE(dropped) << "the drag did not reach the tree; moves seen: " << overs.size();

    ASSERT_EQ(overs.size(), 3);
    EXPECT_FALSE(overs[0].accepted) << "the root takes no photos";
    EXPECT_TRUE(overs[0].highlighted.isEmpty());
    EXPECT_TRUE(overs[1].accepted);
    EXPECT_TRUE(overs[2].accepted);
    EXPECT_EQ(overs[2].highlighted, QStringLiteral("工種B"));
    // The picture while over 工種B: that folder is highlighted, the selected 工種A is not.
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/photos_dragged_over_tree_folder.png"));
    const QPoint origin = tree()->viewport()->mapTo(&window, QPoint(0, 0));
    // Four pixels from the right edge, where the pixel should be the row's background and not part
    // of the folder's name.
    const int x = origin.x() + tree()->viewport()->width() - 4;
    const QColor highlight = tree()->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(picture.pixelColor(x, origin.y() + folderPoint(2).y()), highlight);
    EXPECT_NE(picture.pixelColor(x, origin.y() + folderPoint(1).y()), highlight);
    EXPECT_EQ(tree()->DropHighlight(), nullptr) << "the highlight goes with the drop";

    // Filed: the rows, the counts and the list of the folder they left.
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = 2 ORDER BY PhotoID")), QList<qint32>({1, 2}));
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(2), 2);
    // Dropping on folder 2 does not select it: the list goes on showing folder 1, which now holds
    // just photo 3.
    EXPECT_EQ(view->Tree()->PaneHandler()->SelectedFolderId(), 1);
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({3}));
}
