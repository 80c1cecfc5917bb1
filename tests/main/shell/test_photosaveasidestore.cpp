#include "photosaveasidestore.h"

#include <gtest/gtest.h>

#include "shelltestutil.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

using namespace shelltest;

namespace {
class PhotoSaveAsideStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        album = TestEnv::root() + QString::fromUtf8("/工事\xF0\x9F\x93\xB7アルバム");  // a name outside code page 932 too
        backup = album + "$BA$";
        work = album + "$BA_";
        writeFile(album + "/Album.ZAZOREDOZI", "album v1");
        writeFile(album + "/Photo.ZAZOREDOZI", "photo v1");
        writeFile(album + "/1.jpg", "one");
        writeFile(album + "/11.jpg", "eleven");
        writeFile(album + "/a_S_b.jpg", "not small");
        writeFile(album + "/small/S_1.jpg", "small one");
    }
    QStringList backupEntries() const { return QDir(backup).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // What a change of a photo file does: keep its saved state, then replace it.
    void change(CPhotoSaveAsideStore& store, const QString& relative, const QByteArray& content)
    {
        ASSERT_EQ(store.PreUpdateFile(album + "/" + relative), 1) << qPrintable(relative);
        ASSERT_TRUE(writeFile(album + "/" + relative, content));
    }

    QString album, backup, work;
};
}  // namespace

TEST_F(PhotoSaveAsideStoreTest, CreateBackupKeepsTheDatabaseFilesBesideTheAlbum)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(" " + album + "/ ")), 1);  // blanks and a separator at the end
    EXPECT_TRUE(store.IsBackupActive());
    EXPECT_EQ(store.GetBackupFolder().text(), backup);
    EXPECT_EQ(backupEntries(), (QStringList{"Album.ZAZOREDOZI", "Photo.ZAZOREDOZI"}));
    EXPECT_FALSE(exists(work));
    EXPECT_EQ(store.ReleaseBackup(), 1);
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(store.IsBackupActive());
    EXPECT_EQ(store.RestoreBackup(), 1);  // nothing active

    CPhotoSaveAsideStore none;
    EXPECT_EQ(none.CreateBackup(CFilePath(QStringLiteral("/"))), 0);  // the root has no sibling
}

TEST_F(PhotoSaveAsideStoreTest, PreUpdateFileKeepsTheFirstStateOnly)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    change(store, "1.jpg", "one v2");
    change(store, "1.jpg", "one v3");
    EXPECT_EQ(readFile(backup + "/$SV$1.jpg"), QByteArray("one"));
    EXPECT_FALSE(exists(backup + "/$SV_1.jpg"));

    // After a save the next change keeps the saved state again.
    writeFile(album + "/Photo.ZAZOREDOZI", "photo v2");
    ASSERT_EQ(store.InitializeBackup(), 1);
    EXPECT_EQ(backupEntries(), (QStringList{"Album.ZAZOREDOZI", "Photo.ZAZOREDOZI"}));
    EXPECT_EQ(readFile(backup + "/Photo.ZAZOREDOZI"), QByteArray("photo v2"));
    change(store, "1.jpg", "one v4");
    EXPECT_EQ(readFile(backup + "/$SV$1.jpg"), QByteArray("one v3"));
}

TEST_F(PhotoSaveAsideStoreTest, AKeptFileDoesNotHideAnotherWhoseNameEndsTheSame)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    change(store, "11.jpg", "eleven v2");
    change(store, "1.jpg", "one v2");
    ASSERT_EQ(store.PreUpdateFile(album + "/21.jpg"), 1);  // new file: marker
    ASSERT_EQ(store.PreUpdateFile(album + "/1.jpg"), 1);   // an existing "$DE$21.jpg" must not hide it either
    EXPECT_EQ(readFile(backup + "/$SV$1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(backup + "/$SV$11.jpg"), QByteArray("eleven"));
    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(album + "/11.jpg"), QByteArray("eleven"));
}

TEST_F(PhotoSaveAsideStoreTest, RestoreBackupPutsTheSavedStateBack)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    writeFile(album + "/Photo.ZAZOREDOZI", "photo changed");
    change(store, "1.jpg", "one v2");
    change(store, "small/S_1.jpg", "small v2");
    change(store, "a_S_b.jpg", "changed");  // "S_" inside the name: a file of the album folder
    EXPECT_TRUE(exists(backup + "/$SV$a_S_b.jpg"));
    ASSERT_EQ(store.PreUpdateFile(album + "/2.jpg"), 1);
    writeFile(album + "/2.jpg", "two");
    ASSERT_EQ(store.PreUpdateFile(album + "/small/S_2.jpg"), 1);
    writeFile(album + "/small/S_2.jpg", "small two");
    EXPECT_TRUE(exists(backup + "/$DE$2.jpg"));
    EXPECT_TRUE(exists(backup + "/$DE$S_2.jpg"));
    EXPECT_EQ(QFileInfo(backup + "/$DE$2.jpg").size(), 0);
    ASSERT_EQ(store.PreUpdateFile(album + "/3.jpg"), 1);  // marked, never written

    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_EQ(readFile(album + "/Photo.ZAZOREDOZI"), QByteArray("photo v1"));
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(album + "/small/S_1.jpg"), QByteArray("small one"));
    EXPECT_EQ(readFile(album + "/a_S_b.jpg"), QByteArray("not small"));
    EXPECT_FALSE(exists(album + "/small/a_S_b.jpg"));
    EXPECT_FALSE(exists(album + "/2.jpg"));
    EXPECT_FALSE(exists(album + "/small/S_2.jpg"));
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(store.IsBackupActive());
    EXPECT_EQ(store.PreUpdateFile(album + "/1.jpg"), 1);  // no backup active: nothing happens
    EXPECT_FALSE(exists(backup));
}

TEST_F(PhotoSaveAsideStoreTest, OpeningAfterACrashRestoresAndStartsAFreshBackup)
{
    {
        CPhotoSaveAsideStore crashed;  // the run ends without save, discard or close
        ASSERT_EQ(crashed.CreateBackup(CFilePath(album)), 1);
        writeFile(album + "/Album.ZAZOREDOZI", "album unsaved");
        change(crashed, "1.jpg", "one unsaved");
        change(crashed, "small/S_1.jpg", "small unsaved");
        ASSERT_EQ(crashed.PreUpdateFile(album + "/5.jpg"), 1);
        writeFile(album + "/5.jpg", "five");
    }
    // A half-built backup of an even later attempt is thrown away first.
    writeFile(work + "/Album.ZAZOREDOZI", "half built");
    writeFile(backup + "/$SV_11.jpg", "half copied");  // never taken for a kept copy

    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    EXPECT_FALSE(exists(work));
    EXPECT_EQ(readFile(album + "/Album.ZAZOREDOZI"), QByteArray("album v1"));
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(album + "/11.jpg"), QByteArray("eleven"));
    EXPECT_EQ(readFile(album + "/small/S_1.jpg"), QByteArray("small one"));
    EXPECT_FALSE(exists(album + "/5.jpg"));
    EXPECT_EQ(backupEntries(), (QStringList{"Album.ZAZOREDOZI", "Photo.ZAZOREDOZI"}));
    EXPECT_EQ(readFile(backup + "/Album.ZAZOREDOZI"), QByteArray("album v1"));
}

// A run that ends inside a save: whether the next opening puts the folder back depends on
// whether the databases committed the save that was pending. Half-written copies go either way.
TEST_F(PhotoSaveAsideStoreTest, OpeningKeepsTheFilesOfACommittedSaveOnly)
{
    struct Case {
        const char* name;
        bool markPending;
        qint64 committed;  // what the databases hold at the next opening
        bool kept;         // the files of the save stay
    };
    const Case cases[] = {
        {"killed before the commit", true, 4, false},
        {"killed after the commit", true, 5, true},
        {"a later save committed", true, 6, true},
        {"no save under way", false, 5, false},
        {"committed number not known", true, -1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        {
            CPhotoSaveAsideStore crashed;
            ASSERT_EQ(crashed.CreateBackup(CFilePath(album), 4), 1) << c.name;
            EXPECT_EQ(crashed.GetSaveNumber(), 4);
            change(crashed, "1.jpg", "one saved");
            ASSERT_EQ(crashed.PreUpdateFile(album + "/7.jpg"), 1);
            writeFile(album + "/7.jpg", "seven");
            ASSERT_EQ(crashed.PreUpdateFile(album + "/small/S_7.jpg"), 1);
            writeFile(album + "/small/S_7.jpg.part", "half a small image");
            if (c.markPending) ASSERT_EQ(crashed.MarkSavePending(5), 1);
        }
        CPhotoSaveAsideStore store;
        ASSERT_EQ(store.CreateBackup(CFilePath(album), c.committed), 1) << c.name;
        EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray(c.kept ? "one saved" : "one")) << c.name;
        EXPECT_EQ(exists(album + "/7.jpg"), c.kept) << c.name;
        EXPECT_FALSE(exists(album + "/small/S_7.jpg.part")) << c.name;
        EXPECT_EQ(backupEntries(), (QStringList{"Album.ZAZOREDOZI", "Photo.ZAZOREDOZI"})) << c.name;
        EXPECT_EQ(store.GetSaveNumber(), c.committed);
        store.ReleaseBackup();
        writeFile(album + "/1.jpg", "one");
        QFile::remove(album + "/7.jpg");
    }

    // The renewal after a commit drops the pending marker and keeps the new number.
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album), 4), 1);
    ASSERT_EQ(store.MarkSavePending(5), 1);
    EXPECT_TRUE(exists(backup + "/$CM$5"));
    ASSERT_EQ(store.InitializeBackup(5), 1);
    EXPECT_EQ(store.GetSaveNumber(), 5);
    EXPECT_EQ(backupEntries(), (QStringList{"Album.ZAZOREDOZI", "Photo.ZAZOREDOZI"}));
}

TEST_F(PhotoSaveAsideStoreTest, FailuresLeaveTheBackupInPlace)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    change(store, "1.jpg", "one v2");
    setReadOnly(album + "/1.jpg", true);  // the restoring copy cannot replace it
    EXPECT_EQ(store.RestoreBackup(), 0);
    EXPECT_TRUE(exists(backup + "/$SV$1.jpg"));
    setReadOnly(album + "/1.jpg", false);
    CPhotoSaveAsideStore next;
    ASSERT_EQ(next.CreateBackup(CFilePath(album)), 1);
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));

    // With the backup folder gone, a change cannot be kept.
    ASSERT_EQ(next.DestroyBackup(), 1);
    EXPECT_EQ(next.PreUpdateFile(album + "/1.jpg"), 0);
    EXPECT_EQ(next.PreUpdateFile(album + "/9.jpg"), 0);
    EXPECT_EQ(next.PreUpdateFile(album + "/"), 0);

    // An album without database files cannot be backed up.
    CPhotoSaveAsideStore empty;
    QDir().mkpath(TestEnv::root() + "/empty");
    EXPECT_EQ(empty.CreateBackup(CFilePath(TestEnv::root() + "/empty")), 0);
}

TEST_F(PhotoSaveAsideStoreTest, DestroyBackupGetsPastALeftoverWorkFolder)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    writeFile(work + "/stale", "x");
    EXPECT_EQ(store.ReleaseBackup(), 1);
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(exists(work));
}

TEST(BackupDatabaseFile, CopiesIntoTheSubfolderUnderThePrefix)
{
    const QString w = TestEnv::root() + "/w";
    writeFile(w + "/Photo.mdb", "v1");
    EXPECT_EQ(BackupDatabaseFile(w + "/Photo.mdb", "SV_", "Backup"), 1);
    EXPECT_EQ(readFile(w + "/Backup/SV_Photo.mdb"), QByteArray("v1"));
    writeFile(w + "/Photo.mdb", "v2");
    EXPECT_EQ(BackupDatabaseFile(w + "/Photo.mdb", "SV_", "Backup"), 1);
    EXPECT_EQ(readFile(w + "/Backup/SV_Photo.mdb"), QByteArray("v2"));
    EXPECT_EQ(BackupDatabaseFile(w + "/Photo.mdb", "OP_", "Backup"), 1);
    EXPECT_EQ(readFile(w + "/Backup/OP_Photo.mdb"), QByteArray("v2"));
    EXPECT_EQ(BackupDatabaseFile(w + "/None.mdb", "SV_", "Backup"), 0);
    writeFile(w + "/Taken", "a file where the folder should be");
    EXPECT_EQ(BackupDatabaseFile(w + "/Photo.mdb", "SV_", "Taken"), 0);
}
