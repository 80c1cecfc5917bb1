// 保存 from the close question when the album's last commit, made as the work closes after the
// save, cannot write its file: the save is not taken for done.
#include "workfilesfixture.h"

#include "albumdatabase.h"
#include "clsquorlan.h"
#include "database.h"
#include "filelayer.h"
#include "fileutils.h"
#include "killpoint.h"

#include <QFileInfo>

using namespace road;

namespace {

class CloseSaveLastCommit : public WorkFilesFixture {
protected:
    // The disk full from now on, as what the program asks of it says.
    static void fillTheDisk()
    {
        SetDiskSpaceQuery([](const QString&) {
            DiskSpaceInfo d;
            d.valid = true;
            d.volume = QStringLiteral("/data");
            d.bytesTotal = qint64(1) << 34;
            return d;
        });
    }
    // A write of the album's in its open transaction (its file's number, as it stands).
    void writeTheAlbum()
    {
        const std::shared_ptr<db::Database> album = doc()->GetAlbumDatabase()->component()->database(1);
        ASSERT_TRUE(album);
        album->setUserVersion(album->userVersion());
    }
    // The sample saved and started again with the album's file (not the photo databases or the
    // copies) refusing its writes once the disk is full.
    void startWithTheAlbumsFileRefusingWhenFull()
    {
        ASSERT_NO_FATAL_FAILURE(save());
        rows = photoRows();
        work = folder();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        db::testing::setWriteFault([this](db::testing::FileEvent, const char* path) {
            const QByteArray p(path ? path : "");
            const bool album = p.startsWith(QFile::encodeName(work)) && !p.contains("/Backup/") && !p.contains(".mdb");
            if (full && album) ++refused;
            return full && album;
        });
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    }
    // At point of the save, a write of the album's comes and then the disk fills.
    void fillTheDiskAt(const QString& point)
    {
        db::testing::setKillPoint(point, [this] {
            writeTheAlbum();
            full = true;
            fillTheDisk();
        });
    }
    // The one message of the failure, naming the full disk.
    void expectNamedFailure(const QString& text)
    {
        const QStringList failed = messages.filter(text);
        ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(failed[0].contains(QStringLiteral("空き 0 バイト"))) << failed[0].toStdString();
    }
    // Room on the disk again: 保存 takes the session without a word, and the next start too.
    void roomAgainAndSaved()
    {
        full = false;
        SetDiskSpaceQuery({});
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        db::testing::setWriteFault({});
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
    bool full = false;
    int refused = 0;
    int rows = 0;
    QString work;
    void TearDown() override
    {
        db::testing::setKillPoint({});
        db::testing::setWriteFault({});
        SetDiskSpaceQuery({});
        WorkFilesFixture::TearDown();
    }
};

}  // namespace

// The album's file refuses its writes from the moment the save's own commits are done (the disk
// full then) and the close's last commit has one to make: 保存 from the close question names the
// failure with its cause, the program stays up with the album and its change and the session's
// backup, and no clean close is noted. Once the disk has room again, 保存 takes the change and the
// next start shows it without a word.
TEST_F(CloseSaveLastCommit, AFailedLastCommitKeepsTheAlbumOpen)
{
    ASSERT_NO_FATAL_FAILURE(startWithTheAlbumsFileRefusingWhenFull());
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_EQ(photoRows(), rows + 1);
    // The save's own commits leave the close's last one nothing to write: a write of the album's
    // (its file's number, as it stands) comes after them here. Then the disk fills, and what the
    // program asks of the disk says so.
    fillTheDiskAt(QStringLiteral("album-save-committed"));

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存(&S)")));
    db::testing::setKillPoint({});
    ASSERT_GT(refused, 0) << "the close wrote nothing into the album's file";
    ASSERT_TRUE(frame() && frame()->isVisible()) << "the program ended after a failed save";
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty());
    ASSERT_NO_FATAL_FAILURE(expectNamedFailure(QStringLiteral("アルバムの保存に失敗しました。")));
    EXPECT_EQ(photoRows(), rows + 1);
    EXPECT_TRUE(doc()->GetPhotoFileStore()) << "the session's backup was dropped";
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("Backup/LEFTWHOLE.TXT"))) << "a clean close was noted";

    ASSERT_NO_FATAL_FAILURE(roomAgainAndSaved());
    EXPECT_EQ(photoRows(), rows + 1);
}

// ｱﾙﾊﾞﾑ切替 commits the open album before it opens the chosen one: on a full disk that commit
// fails, and the switch is not made on it. The failure is named with its cause, the album that
// was open stays the open one, and once the disk has room 保存 takes the session.
TEST_F(CloseSaveLastCommit, TheAlbumSwitchOnAFailedCommitStaysOnTheOpenAlbum)
{
    ASSERT_NO_FATAL_FAILURE(startWithTheAlbumsFileRefusingWhenFull());
    CAlbumSetEntry before;
    doc()->GetAlbumSet()->GetCurrentEntry(&before);
    const int albums = doc()->GetAlbumSet()->GetAlbumCount();
    ASSERT_NO_FATAL_FAILURE(writeTheAlbum());
    full = true;
    fillTheDisk();
    messages.clear();
    dialogs.handler = [&](QDialog* d) {
        if (auto* names = qobject_cast<NameInputDialog*>(d)) {
            QTest::keyClicks(names->nameEdit(), QStringLiteral("Second"));
            QTest::keyClick(names->nameEdit(), Qt::Key_Return);
            return true;
        }
        if (!qobject_cast<CAlbumChooserDlg*>(d)) return false;
        EXPECT_TRUE(clickButton(d, QStringLiteral("追加")));
        EXPECT_TRUE(clickButton(d, QStringLiteral("選択")));
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_ALBUM_SWITCH, 60));
    dialogs.handler = {};
    ASSERT_NO_FATAL_FAILURE(expectNamedFailure(QStringLiteral("アルバムの作成に失敗しました。")));
    CAlbumSetEntry now;
    doc()->GetAlbumSet()->GetCurrentEntry(&now);
    EXPECT_EQ(now.id, before.id);
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), albums);
    EXPECT_TRUE(doc()->GetAlbumDatabase()->component()->database(1));

    ASSERT_NO_FATAL_FAILURE(roomAgainAndSaved());
}

// ファイル > 上書き保存 whose album commit finds the disk full: named with its cause, the album open
// with its change and the session's backup; once the disk has room 保存 takes the change.
TEST_F(CloseSaveLastCommit, TheMenuSaveOnAFailedCommitIsNotDone)
{
    ASSERT_NO_FATAL_FAILURE(startWithTheAlbumsFileRefusingWhenFull());
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    fillTheDiskAt(QStringLiteral("album-save-settings"));
    ASSERT_NO_FATAL_FAILURE(save());
    db::testing::setKillPoint({});
    ASSERT_NO_FATAL_FAILURE(expectNamedFailure(QStringLiteral("アルバムの保存に失敗しました。")));
    EXPECT_TRUE(doc()->GetPhotoFileStore()) << "the session's backup was dropped";
    EXPECT_EQ(photoRows(), rows + 1);

    ASSERT_NO_FATAL_FAILURE(roomAgainAndSaved());
    EXPECT_EQ(photoRows(), rows + 1);
}

// 名前を付けて保存 to another place, whose album commit before the copy finds the disk full:
// named with its cause, the album stays at its place, open with its change and the session's
// backup, and nothing stands at the new place.
TEST_F(CloseSaveLastCommit, TheSaveAsOnAFailedCommitStaysAtTheOldPlace)
{
    ASSERT_NO_FATAL_FAILURE(startWithTheAlbumsFileRefusingWhenFull());
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    fillTheDiskAt(QStringLiteral("album-save-settings"));
    const QString target = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("Moved.zaz");
    dialogs.handler = [&](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        if (!files) return false;
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(target);
        QMetaObject::invokeMethod(files, "accept");
        return true;
    };
    messages.clear();
    // No menu holds it: the command as the program routes it.
    watchdog.arm(QStringLiteral("名前を付けて保存"), 120);
    ASSERT_TRUE(router()->execute(ID_FILE_SAVE_AS));
    settle();
    watchdog.disarm();
    dialogs.handler = {};
    db::testing::setKillPoint({});
    ASSERT_NO_FATAL_FAILURE(expectNamedFailure(QStringLiteral("アルバムの保存に失敗しました。")));
    EXPECT_EQ(folder(), work);
    EXPECT_FALSE(QFileInfo::exists(target.chopped(4))) << "an album stands at the new place";
    EXPECT_TRUE(doc()->GetPhotoFileStore()) << "the session's backup was dropped";
    EXPECT_EQ(photoRows(), rows + 1);

    ASSERT_NO_FATAL_FAILURE(roomAgainAndSaved());
    EXPECT_EQ(photoRows(), rows + 1);
}
