// ゴミ箱 on the started sample work: a photo of the album moved there with 削除, the folder's
// context menu offering ゴミ箱を空にする with its question, and the photo deleted for good from
// ゴミ箱, which leaves its frame empty as アルバムから剥がす does.
#include "roadfixture.h"

#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumset.h"
#include "aphotoviewex.h"
#include "atreeview.h"
#include "commandids.h"
#include "mtreectrl.h"
#include "pagehitregion.h"
#include "workphotostore.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

using namespace road;

namespace {

class TrashRoad : public StartedSampleWork {
protected:
    void SetUp() override
    {
        // A new album's first layout: the layout program stands in by a script that chooses the
        // library's layout 1.
        ASSERT_NO_FATAL_FAILURE(TestEnv::useLayoutStandIn("1"));
        StartedSampleWork::SetUp();
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        qunsetenv("RZ_PROGRAM_DIR");
    }
    QList<qint32> listedPhotos()
    {
        CAPhotoViewEx* list = frame()->photoList(0);
        QList<qint32> ids;
        // A folder may hold no photo: the wait ends without rows then.
        (void)QTest::qWaitFor([&] { return list->GetRowCount() > 0; }, 10000);
        for (int i = 0; i < list->GetRowCount(); ++i) ids << list->GetRowPhotoId(i);
        return ids;
    }
    // The sorting mode with 道路土工's first innermost folder open in the list: the tree, that
    // folder and its first photo.
    void openFirstFolder(CmTreeCtrl*& tree, QTreeWidgetItem*& from, qint32& photo)
    {
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        tree = showTreeMode(0, 0);
        ASSERT_TRUE(tree);
        from = findFolder(tree, QStringLiteral("道路土工"));
        ASSERT_TRUE(from);
        while (from->childCount() > 0) from = from->child(0);
        tree->setCurrentItem(from);
        settle();
        const QList<qint32> listed = listedPhotos();
        ASSERT_FALSE(listed.isEmpty());
        photo = listed.first();
    }
    void selectRowOf(qint32 photo)
    {
        CAPhotoViewEx* list = frame()->photoList(0);
        const int row = int(listedPhotos().indexOf(photo));
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        settle();
    }
    // The frames of the open album that show the photo.
    QList<qint32> framesOf(qint32 photo) const
    {
        CAlbumPageStore* store = doc()->GetPageStore();
        QList<qint32> frames;
        for (int i = 0; i < store->GetItemCount(); ++i) {
            qint32 linked = 0;
            if (store->GetXmlId(store->GetItem(i), linked) && linked == photo) frames << store->GetItem(i);
        }
        return frames;
    }
    QString pictureOf(qint32 frame) const
    {
        QString file;
        doc()->GetPageStore()->GetPictureFile(frame, 1, file);
        return file;
    }
    // A right click on the folder; the texts of the menu that comes up, and the item named
    // `choose` clicked when there is one (else the menu is closed).
    QStringList rightClick(CmTreeCtrl* tree, QTreeWidgetItem* item, const QString& choose = {})
    {
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
            }
            for (QAction* a : menu->actions())
                if (!choose.isEmpty() && a->text() == choose && a->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        watchdog.arm(QStringLiteral("tree context menu"), 60);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        settle();
        watchdog.disarm();
        return texts;
    }
    void deleteSelected()
    {
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_PHOTO_DELETE_UPPER, 60));
    }
};

}  // namespace

TEST_F(TrashRoad, EmptyingFromTheTrashMenuAsksAndDeletingForGoodLeavesTheFrameEmpty)
{
    CmTreeCtrl* tree = nullptr;
    QTreeWidgetItem* from = nullptr;
    qint32 photo = 0;
    ASSERT_NO_FATAL_FAILURE(openFirstFolder(tree, from, photo));
    const QList<qint32> frames = framesOf(photo);
    ASSERT_EQ(frames.size(), 1) << "the sample's photo is not in the album once";
    const int frameCount = doc()->GetPageStore()->GetItemCount();
    const int position = doc()->GetPageStore()->IndexOfItem(frames.first());

    // 削除 moves it to ゴミ箱.
    ASSERT_NO_FATAL_FAILURE(selectRowOf(photo));
    ASSERT_NO_FATAL_FAILURE(deleteSelected());
    QTreeWidgetItem* trash = findFolder(tree, QStringLiteral("ゴミ箱"));
    ASSERT_TRUE(trash);
    tree->setCurrentItem(trash);
    settle();
    ASSERT_EQ(listedPhotos(), QList<qint32>{photo});

    // Only ゴミ箱 offers emptying it.
    EXPECT_FALSE(rightClick(tree, from).join(u'|').contains(QStringLiteral("ゴミ箱を空にする")));
    messages.clear();
    const QStringList offered = rightClick(tree, findFolder(tree, QStringLiteral("ゴミ箱")), QStringLiteral("ゴミ箱を空にする"));
    EXPECT_TRUE(offered.contains(QStringLiteral("ゴミ箱を空にする"))) << offered.join(u'|').toStdString();
    ASSERT_FALSE(messages.isEmpty()) << "the command asked nothing";
    EXPECT_EQ(messages.first(), QStringLiteral("ゴミ箱の中身をクリアします\nよろしいですか？"));
    // A photo placed in the album stays, and the user is told.
    EXPECT_TRUE(messages.contains(QStringLiteral("アルバムに貼り付けられている画像は削除されませんでした"))) << messages.join(u'|').toStdString();
    tree = frame()->treeView(0)->Tree();
    tree->setCurrentItem(findFolder(tree, QStringLiteral("ゴミ箱")));
    settle();
    ASSERT_EQ(listedPhotos(), QList<qint32>{photo});

    // 削除 in ゴミ箱 deletes it for good, also from the album: its frame stays, empty.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(selectRowOf(photo));
    ASSERT_NO_FATAL_FAILURE(deleteSelected());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), QStringLiteral("写真がアルバムに張り付いている場合、\nアルバムからも削除されますがよろしいですか？"));
    EXPECT_TRUE(framesOf(photo).isEmpty()) << "a frame still shows the deleted photo";
    CAlbumPageStore* store = doc()->GetPageStore();
    EXPECT_EQ(store->GetItemCount(), frameCount) << "the frame itself went";
    const qint32 left = store->GetItem(position);
    QString picture;
    store->GetPictureFile(left, 1, picture);
    EXPECT_TRUE(picture.isEmpty()) << picture.toStdString();
    // The page as the user sees it: an empty frame, no missing-picture cross.
    albumView()->ShowPage(doc()->GetPageIndex()->FindPageOfItem(left), true, true);
    settle();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    albumView()->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/road-trash-deleted-photo-frame.png"));
}

// A photo taken out of the album with アルバムから剥がす, moved to ゴミ箱 and emptied from the
// folder's menu goes for good: its file leaves the album folder and ゴミ箱 shows it no more.
TEST_F(TrashRoad, EmptyingDeletesAPhotoThatIsNotInTheAlbum)
{
    MessageBoxScript::set([this](const ShownMessage& m) {
        messages << m.text;
        // The peel's question offers いいえ first: the user answers はい.
        return m.text.contains(QStringLiteral("アルバムから剥がします")) ? IDYES : MessageBoxScript::defaultAnswer(m);
    });
    CmTreeCtrl* tree = nullptr;
    QTreeWidgetItem* from = nullptr;
    qint32 photo = 0;
    ASSERT_NO_FATAL_FAILURE(openFirstFolder(tree, from, photo));
    const QString file = QDir(doc()->GetAlbumFolder()).filePath(QFileInfo(frame()->GetWorkPhotoStore()->GetPhotoFileName(QString::number(photo))).fileName());
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // Its frame clicked in the album, アルバムから剥がす.
    const QList<qint32> frames = framesOf(photo);
    ASSERT_EQ(frames.size(), 1);
    albumView()->ShowPage(doc()->GetPageIndex()->FindPageOfItem(frames.first()), true, true);
    settle();
    const CFrameRegion* region = frameRegion(frames.first());
    ASSERT_TRUE(region);
    QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, bareFrame(*region) - albumView()->scrollPosition());
    settle();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_PEEL_FRAMES));
    ASSERT_TRUE(framesOf(photo).isEmpty()) << messages.join(u'|').toStdString();

    tree = frame()->treeView(0)->Tree();
    tree->setCurrentItem(from = findFolder(tree, from->text(0)));
    settle();
    ASSERT_NO_FATAL_FAILURE(selectRowOf(photo));
    ASSERT_NO_FATAL_FAILURE(deleteSelected());
    tree->setCurrentItem(findFolder(tree, QStringLiteral("ゴミ箱")));
    settle();
    ASSERT_EQ(listedPhotos(), QList<qint32>{photo});

    messages.clear();
    rightClick(tree, findFolder(tree, QStringLiteral("ゴミ箱")), QStringLiteral("ゴミ箱を空にする"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("ゴミ箱の中身をクリアします\nよろしいですか？"), QStringLiteral("削除処理が完了しました")}));
    EXPECT_FALSE(QFileInfo::exists(file)) << "the photo's file stayed";
    EXPECT_EQ(frame()->photoList(0)->GetRowCount(), 0) << "ゴミ箱 still lists the deleted photo";
}

// A photo of the master album deleted for good from ゴミ箱 while another album of the work is
// open: switching back to the master album shows its frame empty, not a missing picture. The
// session ended with 保存しない brings the photo and its frame back together; deleted again by
// ゴミ箱を空にする and saved, the frame stays empty after a restart.
TEST_F(TrashRoad, DeletingForGoodEmptiesTheFramesOfAnAlbumThatIsNotOpen)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CmTreeCtrl* tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree);
    QTreeWidgetItem* from = findFolder(tree, QStringLiteral("道路土工"));
    ASSERT_TRUE(from);
    while (from->childCount() > 0) from = from->child(0);
    const QString folder = from->text(0);
    tree->setCurrentItem(from);
    settle();
    const QList<qint32> listed = listedPhotos();
    ASSERT_FALSE(listed.isEmpty());
    const qint32 photo = listed.first();
    const QList<qint32> frames = framesOf(photo);
    ASSERT_EQ(frames.size(), 1) << "the sample's photo is not in the master album once";
    const int frameCount = doc()->GetPageStore()->GetItemCount();
    const int position = doc()->GetPageStore()->IndexOfItem(frames.first());
    const QString picture = pictureOf(frames.first());
    ASSERT_FALSE(picture.isEmpty());

    // アルバム切替 → 追加: the new album is open; the photo goes to ゴミ箱 and from there for good,
    // with 削除 there or with ゴミ箱を空にする (it is not in the open album, so that takes it too).
    const auto deleteWithAnotherAlbumOpen = [&](bool emptyingTheTrash) {
        ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("Second")));
        ASSERT_TRUE(framesOf(photo).isEmpty());
        CmTreeCtrl* t = showTreeMode(0, 0);
        ASSERT_TRUE(t);
        t->setCurrentItem(findFolder(t, folder));
        settle();
        ASSERT_NO_FATAL_FAILURE(selectRowOf(photo));
        ASSERT_NO_FATAL_FAILURE(deleteSelected());
        t->setCurrentItem(findFolder(t, QStringLiteral("ゴミ箱")));
        settle();
        messages.clear();
        if (emptyingTheTrash) {
            rightClick(t, findFolder(t, QStringLiteral("ゴミ箱")), QStringLiteral("ゴミ箱を空にする"));
            EXPECT_EQ(messages, (QStringList{QStringLiteral("ゴミ箱の中身をクリアします\nよろしいですか？"), QStringLiteral("削除処理が完了しました")}));
        } else {
            ASSERT_NO_FATAL_FAILURE(selectRowOf(photo));
            ASSERT_NO_FATAL_FAILURE(deleteSelected());
            ASSERT_FALSE(messages.isEmpty());
            ASSERT_EQ(messages.first(), QStringLiteral("写真がアルバムに張り付いている場合、\nアルバムからも削除されますがよろしいですか？"));
        }
        ASSERT_TRUE(frame()->GetWorkPhotoStore()->GetPhotoFileName(QString::number(photo)).isEmpty()) << "the photo was not deleted";
        ASSERT_NO_FATAL_FAILURE(switchToTheMasterAlbum());
    };
    const auto expectEmptyFrame = [&](const char* when) {
        SCOPED_TRACE(when);
        CAlbumPageStore* store = doc()->GetPageStore();
        EXPECT_TRUE(framesOf(photo).isEmpty()) << "a frame of the master album still shows the deleted photo";
        EXPECT_EQ(store->GetItemCount(), frameCount) << "the frame itself went";
        EXPECT_EQ(pictureOf(store->GetItem(position)), QString());
    };
    const auto restartAnsweringDoNotSave = [&] {
        dialogs.handler = [](QDialog* d) {
            return d->objectName() == QLatin1String("IndexCloseQuestion") && clickButton(d, QStringLiteral("保存しない(&N)"));
        };
        ASSERT_NO_FATAL_FAILURE(restart());
        dialogs.handler = {};
    };

    ASSERT_NO_FATAL_FAILURE(deleteWithAnotherAlbumOpen(false));
    expectEmptyFrame("after the deletion");
    // The page as the user sees it: an empty frame, no missing-picture cross.
    albumView()->ShowPage(doc()->GetPageIndex()->FindPageOfItem(doc()->GetPageStore()->GetItem(position)), true, true);
    settle();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    albumView()->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/road-trash-deleted-photo-other-album.png"));

    // 保存しない: the photo and the frame that shows it are back.
    ASSERT_NO_FATAL_FAILURE(restartAnsweringDoNotSave());
    EXPECT_FALSE(frame()->GetWorkPhotoStore()->GetPhotoFileName(QString::number(photo)).isEmpty()) << "the photo stayed deleted";
    ASSERT_EQ(framesOf(photo), QList<qint32>{doc()->GetPageStore()->GetItem(position)}) << "the frame lost its photo";
    EXPECT_TRUE(QFileInfo(QDir(doc()->GetAlbumFolder()).filePath(pictureOf(framesOf(photo).first()))).isFile());

    // Deleted again, now by emptying ゴミ箱, and saved: still empty after a restart.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(deleteWithAnotherAlbumOpen(true));
    expectEmptyFrame("after emptying ゴミ箱");
    QAction* save = menuItem(ID_FILE_SAVE);
    ASSERT_TRUE(save);
    ASSERT_TRUE(shownEnabled(save));
    messages.clear();
    // The index question: 保存.
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    trigger(save, save->text(), 120);
    dialogs.handler = {};
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().endsWith(QStringLiteral("インデックスの保存"))) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(restartAnsweringDoNotSave());
    EXPECT_TRUE(frame()->GetWorkPhotoStore()->GetPhotoFileName(QString::number(photo)).isEmpty()) << "the deletion was not saved";
    CAlbumSetEntry current;
    doc()->GetAlbumSet()->GetCurrentEntry(&current);
    ASSERT_EQ(current.id, 0);
    expectEmptyFrame("after 保存 and a restart");
}
