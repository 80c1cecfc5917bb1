#include "photosaveasidestore.h"

#include <gtest/gtest.h>

#include "qstringprint.h"
#include "shelltestutil.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <sys/stat.h>

using namespace shelltest;

namespace {
class PhotoSaveAsideStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        album = TestEnv::root() + QString::fromUtf8("/工事\xF0\x9F\x93\xB7アルバム");  // a name outside code page 932 too
        backup = album + "$BA$";
        work = album + "$BA_";
        writeFile(album + "/Album00.ZAZOREDOZI", "album v1");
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
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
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
    writeFile(album + "/Album00.ZAZOREDOZI", "album v2");
    ASSERT_EQ(store.InitializeBackup(), 1);
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
    EXPECT_EQ(readFile(backup + "/Album00.ZAZOREDOZI"), QByteArray("album v2"));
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
    writeFile(album + "/Album00.ZAZOREDOZI", "album changed");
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
    EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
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

TEST_F(PhotoSaveAsideStoreTest, AListOfNewFilesLeavesOutTheNamesWhoseStateIsKept)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    change(store, "1.jpg", "one v2");
    QFile::remove(album + "/1.jpg");                       // kept, then gone: new again on disk
    ASSERT_EQ(store.PreUpdateFile(album + "/21.jpg"), 1);  // marked new on its own
    ASSERT_EQ(store.PreUpdateFiles({album + "/1.jpg", album + "/11.jpg", album + "/21.jpg", album + "/2.jpg", album + "/11.jpg"}), 1);
    EXPECT_EQ(readFile(backup + "/$DL$1"), QByteArray("2.jpg"));
    EXPECT_EQ(readFile(backup + "/$SV$11.jpg"), QByteArray("eleven"));
    for (const char* name : {"1.jpg", "11.jpg", "21.jpg", "2.jpg"}) writeFile(album + "/" + name, "written");

    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(album + "/11.jpg"), QByteArray("eleven"));
    EXPECT_FALSE(exists(album + "/21.jpg"));
    EXPECT_FALSE(exists(album + "/2.jpg"));
}

TEST_F(PhotoSaveAsideStoreTest, ARunKnowsTheFilesItFoundMissingUntilOneIsWritten)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    const QString a = album + "/A.rtf", b = album + "/B.rtf";
    ASSERT_EQ(store.PreUpdateFiles({a, b}), 1);
    EXPECT_FALSE(store.IsMissingInRun(a));  // no run open: nothing is taken for known

    store.BeginFileRun();
    ASSERT_EQ(store.PreUpdateFiles({a, b, album + "/1.jpg"}), 1);
    EXPECT_TRUE(store.IsMissingInRun(a));
    EXPECT_TRUE(store.IsMissingInRun(b));
    EXPECT_FALSE(store.IsMissingInRun(album + "/1.jpg"));    // on disk
    EXPECT_FALSE(store.IsMissingInRun(album + "/x/A.rtf"));  // same name, another folder
    ASSERT_EQ(store.PreUpdateFile(a), 1);                    // about to be written
    EXPECT_FALSE(store.IsMissingInRun(a));
    EXPECT_TRUE(store.IsMissingInRun(b));
    EXPECT_EQ(store.EndFileRun(), 1);
    EXPECT_FALSE(store.IsMissingInRun(b));
}

TEST_F(PhotoSaveAsideStoreTest, OpeningAfterACrashRestoresAndStartsAFreshBackup)
{
    {
        CPhotoSaveAsideStore crashed;  // the run ends without save, discard or close
        ASSERT_EQ(crashed.CreateBackup(CFilePath(album)), 1);
        writeFile(album + "/Album00.ZAZOREDOZI", "album unsaved");
        change(crashed, "1.jpg", "one unsaved");
        change(crashed, "small/S_1.jpg", "small unsaved");
        ASSERT_EQ(crashed.PreUpdateFile(album + "/5.jpg"), 1);
        writeFile(album + "/5.jpg", "five");
    }
    // A half-built backup of an even later attempt is thrown away first.
    writeFile(work + "/Album00.ZAZOREDOZI", "half built");
    writeFile(backup + "/$SV_11.jpg", "half copied");  // never taken for a kept copy

    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    EXPECT_FALSE(exists(work));
    EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_EQ(readFile(album + "/11.jpg"), QByteArray("eleven"));
    EXPECT_EQ(readFile(album + "/small/S_1.jpg"), QByteArray("small one"));
    EXPECT_FALSE(exists(album + "/5.jpg"));
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
    EXPECT_EQ(readFile(backup + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
}

// A kept copy of an album database ends like a database: a restore puts it back under its own
// name only, and one that an earlier restore left in the album folder is never taken for a
// database (it goes, or becomes its file where that is missing). The opening tells whether it put
// back a leftover backup.
TEST_F(PhotoSaveAsideStoreTest, AKeptAlbumDatabaseIsNeverTakenForOne)
{
    {
        CPhotoSaveAsideStore crashed;
        ASSERT_EQ(crashed.CreateBackup(CFilePath(album)), 1);
        EXPECT_FALSE(crashed.RestoredLeftover());
        change(crashed, "Album00.ZAZOREDOZI", "album unsaved");
    }
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    EXPECT_TRUE(store.RestoredLeftover());
    EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
    EXPECT_EQ(QDir(album).entryList({"$*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
    ASSERT_EQ(store.ReleaseBackup(), 1);

    writeFile(album + "/$SV$Album00.ZAZOREDOZI", "stray");
    writeFile(album + "/$SV$Lost.ZAZOREDOZI", "lost v1");
    writeFile(album + "/$DE$Photo.ZAZOREDOZI", "");
    CPhotoSaveAsideStore next;
    ASSERT_EQ(next.CreateBackup(CFilePath(album)), 1);
    EXPECT_FALSE(next.RestoredLeftover());
    EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
    EXPECT_EQ(readFile(album + "/Lost.ZAZOREDOZI"), QByteArray("lost v1"));
    EXPECT_EQ(QDir(album).entryList({"$*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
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
        EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"}) << c.name;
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
    EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
}

// A save renews the backup from the databases the store knows (its copies and the databases it
// was told of since), each as the album folder holds it now; the album folder is not read for
// them, so a database nobody told the store of stays out.
TEST_F(PhotoSaveAsideStoreTest, ARenewalCopiesTheDatabasesTheStoreKnows)
{
    struct Case {
        const char* name;
        std::function<void(CPhotoSaveAsideStore&)> change;
        QStringList copies;  // the database copies of the renewed backup
        QByteArray album;    // its copy of Album00.ZAZOREDOZI
    };
    auto told = [&](CPhotoSaveAsideStore& s, const QString& name) { return s.PreUpdateFile(album + "/" + name) == 1; };
    const Case cases[] = {
        {"nothing changed", [](CPhotoSaveAsideStore&) {}, {"Album00.ZAZOREDOZI"}, "album v1"},
        {"a copy brought up to its file",
         [&](CPhotoSaveAsideStore&) { writeFile(album + "/Album00.ZAZOREDOZI", "album v2"); },
         {"Album00.ZAZOREDOZI"}, "album v2"},
        {"a database made anew after it was kept",
         [&](CPhotoSaveAsideStore& s) {
             ASSERT_TRUE(told(s, "Album00.ZAZOREDOZI"));
             QFile::remove(album + "/Album00.ZAZOREDOZI");
             writeFile(album + "/Album00.ZAZOREDOZI", "album remade");
         },
         {"Album00.ZAZOREDOZI"}, "album remade"},
        {"a database added through the store",
         [&](CPhotoSaveAsideStore& s) {
             ASSERT_TRUE(told(s, "New.ZAZOREDOZI"));
             writeFile(album + "/New.ZAZOREDOZI", "new");
         },
         {"Album00.ZAZOREDOZI", "New.ZAZOREDOZI"}, "album v1"},
        {"databases added in one list",
         [&](CPhotoSaveAsideStore& s) {
             ASSERT_EQ(s.PreUpdateFiles({album + "/A.ZAZOREDOZI", album + "/B.zazoredozi", album + "/2.jpg"}), 1);
             writeFile(album + "/A.ZAZOREDOZI", "a");
             writeFile(album + "/B.zazoredozi", "b");
         },
         {"A.ZAZOREDOZI", "Album00.ZAZOREDOZI", "B.zazoredozi"}, "album v1"},
        {"a database deleted", [&](CPhotoSaveAsideStore&) { QFile::remove(album + "/Album00.ZAZOREDOZI"); }, {}, "<missing>"},
        {"a database nobody told the store of",
         [&](CPhotoSaveAsideStore&) { writeFile(album + "/Stray.ZAZOREDOZI", "stray"); },
         {"Album00.ZAZOREDOZI"}, "album v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(album).removeRecursively();
        SetUp();
        CPhotoSaveAsideStore store;
        ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
        c.change(store);
        ASSERT_EQ(store.InitializeBackup(), 1);
        EXPECT_EQ(backupEntries(), c.copies);
        EXPECT_EQ(readFile(backup + "/Album00.ZAZOREDOZI"), c.album);
        for (const QString& name : c.copies) EXPECT_EQ(readFile(backup + "/" + name), readFile(album + "/" + name)) << qPrintable(name);
        // The next renewal knows the same databases.
        ASSERT_EQ(store.InitializeBackup(), 1);
        EXPECT_EQ(backupEntries(), c.copies);
        store.ReleaseBackup();
    }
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

}

// The album's database is the one the work names (its main album file); any other file of the
// kind in the album folder is the user's: never copied into the backup (a colleague may not read
// it, a link may point nowhere) and never put back over what the user wrote since. A folder
// without an album (one the tools fill) keeps its photo files all the same.
TEST_F(PhotoSaveAsideStoreTest, OnlyTheAlbumsOwnDatabaseIsKept)
{
    struct Case {
        const char* name;
        const char* entry;  // beside the album's files
        bool link;          // a link to nowhere, else a file the user writes during the session
        bool album;         // the folder holds the album's database
    };
    const Case cases[] = {
        {"a user's own file", "memo.ZAZOREDOZI", false, true},
        {"a user's copy of the album", "Album00 copy.ZAZOREDOZI", false, true},
        {"a user's file in any case", "memo.zazoredozi", false, true},
        {"a link to nowhere", "gone.ZAZOREDOZI", true, true},
        {"a user's file in a folder without an album", "memo.ZAZOREDOZI", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(album).removeRecursively();
        SetUp();
        if (!c.album) QFile::remove(album + "/Album00.ZAZOREDOZI");
        const QString entry = album + "/" + c.entry;
        if (c.link) {
            ASSERT_TRUE(QFile::link(TestEnv::root() + "/nowhere", entry));
        } else {
            ASSERT_TRUE(writeFile(entry, "mine v1"));
        }
        CPhotoSaveAsideStore store;
        ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
        EXPECT_EQ(backupEntries(), c.album ? QStringList{"Album00.ZAZOREDOZI"} : QStringList());
        change(store, "1.jpg", "one v2");
        if (!c.link) {
            ASSERT_TRUE(writeFile(entry, "mine v2"));
        }
        ASSERT_EQ(store.InitializeBackup(), 1);
        EXPECT_EQ(backupEntries(), c.album ? QStringList{"Album00.ZAZOREDOZI"} : QStringList());
        change(store, "1.jpg", "one v3");
        if (!c.link) {
            ASSERT_TRUE(writeFile(entry, "mine v3"));
        }
        ASSERT_EQ(store.RestoreBackup(), 1);
        EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one v2"));
        if (c.link) {
            EXPECT_TRUE(QFileInfo(entry).isSymLink());
        } else {
            EXPECT_EQ(readFile(entry), QByteArray("mine v3"));
        }
        EXPECT_FALSE(exists(backup));
    }
}

// A backup an earlier version left (it copied every file of the kind) puts back the album's
// database and the photo files it kept, never its copy of a user's own file of that kind; also
// where the album's database went missing meanwhile.
TEST_F(PhotoSaveAsideStoreTest, ALeftoverCopyOfAUsersFileIsNeverPutBack)
{
    for (const bool albumThere : {true, false}) {
        SCOPED_TRACE(albumThere ? "the album's database there" : "the album's database missing");
        QDir(album).removeRecursively();
        QDir(backup).removeRecursively();
        SetUp();
        writeFile(album + "/memo.ZAZOREDOZI", "mine v2");
        writeFile(album + "/1.jpg", "one unsaved");
        if (albumThere) writeFile(album + "/Album00.ZAZOREDOZI", "album unsaved");
        else QFile::remove(album + "/Album00.ZAZOREDOZI");
        writeFile(backup + "/Album00.ZAZOREDOZI", "album v1");
        writeFile(backup + "/memo.ZAZOREDOZI", "mine v1");
        writeFile(backup + "/$SV$1.jpg", "one");
        CPhotoSaveAsideStore store;
        ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
        EXPECT_TRUE(store.RestoredLeftover());
        EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
        EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
        EXPECT_EQ(readFile(album + "/memo.ZAZOREDOZI"), QByteArray("mine v2"));
        EXPECT_EQ(backupEntries(), QStringList{"Album00.ZAZOREDOZI"});
        store.ReleaseBackup();
    }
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

// An opening reads the note of replaced files once, yet follows what this process notes and
// forgets meanwhile, and a later opening reads the note again.
TEST(BackupDatabaseFile, TheNoteOfReplacedFilesReadOnceFollowsTheRunsOwnChanges)
{
    const QString w = TestEnv::root() + "/r";
    writeFile(w + "/Photo.mdb", "v1");
    writeFile(w + "/Tree.mdb", "t1");
    writeFile(w + "/Backup/REPLACED.TXT", "Tree.mdb\n");
    {
        const ReplacedNoteReading reading;
        EXPECT_TRUE(IsFileNotedReplaced(w + "/Tree.mdb"));
        EXPECT_FALSE(IsFileNotedReplaced(w + "/Photo.mdb"));
        EXPECT_EQ(BackupDatabaseFile(w + "/Tree.mdb", "OP_", "Backup"), 0);
        NoteFilesReplaced({w + "/Photo.mdb"});
        EXPECT_TRUE(IsFileNotedReplaced(w + "/Photo.mdb"));
        EXPECT_EQ(BackupDatabaseFile(w + "/Photo.mdb", "OP_", "Backup"), 0);
        ForgetFileReplaced(w + "/Tree.mdb");
        EXPECT_FALSE(IsFileNotedReplaced(w + "/Tree.mdb"));
        EXPECT_EQ(BackupDatabaseFile(w + "/Tree.mdb", "OP_", "Backup"), 1);
    }
    EXPECT_EQ(readFile(w + "/Backup/REPLACED.TXT"), QByteArray("Photo.mdb\n"));
    // Written by another program between two openings.
    writeFile(w + "/Backup/REPLACED.TXT", "Tree.mdb\n");
    const ReplacedNoteReading reading;
    EXPECT_TRUE(IsFileNotedReplaced(w + "/Tree.mdb"));
    EXPECT_FALSE(IsFileNotedReplaced(w + "/Photo.mdb"));
}

// A copy an earlier run left is brought up to the file in place (the same file, written where it
// differs), not replaced by a whole new copy: the album database is large and a save changes a
// little of it.
TEST(BackupDatabaseFile, BringsACopyLeftByAnEarlierRunUpToTheFileInPlace)
{
    auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    const QString w = TestEnv::root() + "/left";
    const QByteArray page(4096, 'a');
    struct Case {
        const char* name;
        QByteArray left, file;
    };
    const Case cases[] = {
        {"one page differs", page + page + page, page + QByteArray(4096, 'b') + page},
        {"the file grew", page, page + QByteArray(5000, 'c')},
        {"the file shrank", page + page + page, page.left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(w).removeRecursively();
        ASSERT_TRUE(writeFile(w + "/Album00.ZAZOREDOZI", c.file));
        ASSERT_TRUE(writeFile(w + "/Backup/SV_Album00.ZAZOREDOZI", c.left));
        const quint64 left = inode(w + "/Backup/SV_Album00.ZAZOREDOZI");
        EXPECT_EQ(BackupDatabaseFile(w + "/Album00.ZAZOREDOZI", "SV_", "Backup"), 1);
        EXPECT_EQ(readFile(w + "/Backup/SV_Album00.ZAZOREDOZI"), c.file);
        EXPECT_EQ(inode(w + "/Backup/SV_Album00.ZAZOREDOZI"), left);
        EXPECT_FALSE(exists(w + "/Backup/SV_Album00.ZAZOREDOZI.part"));
    }
}

// A save that failed for want of room leaves the files it added; putting the saved state back
// needs room for the database copies, so the added files go first. A copy that still fails
// leaves the backup in place, and the next restore finishes it.
TEST_F(PhotoSaveAsideStoreTest, RestoreFreesTheAddedFilesBeforeCopyingBack)
{
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(album)), 1);
    ASSERT_EQ(store.PreUpdateFile(album + "/2.jpg"), 1);
    writeFile(album + "/2.jpg", "two");
    ASSERT_EQ(store.PreUpdateFile(album + "/small/S_2.jpg"), 1);
    writeFile(album + "/small/S_2.jpg", "small two");
    change(store, "1.jpg", "one v2");
    writeFile(album + "/Album00.ZAZOREDOZI", "album changed");
    setReadOnly(album + "/Album00.ZAZOREDOZI", true);  // the database copy back fails, as on a full disk
    EXPECT_EQ(store.RestoreBackup(), 0);
    EXPECT_FALSE(exists(album + "/2.jpg"));
    EXPECT_FALSE(exists(album + "/small/S_2.jpg"));
    EXPECT_TRUE(exists(backup + "/$SV$1.jpg"));
    setReadOnly(album + "/Album00.ZAZOREDOZI", false);
    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_EQ(readFile(album + "/Album00.ZAZOREDOZI"), QByteArray("album v1"));
    EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
    EXPECT_FALSE(exists(backup));
}

// A backup a run left is put back whatever it holds, but only one whose run changed something
// since its last save tells that changes were dropped: kept copies or markers in it, or a
// database transaction the run left unfinished (its journal's header still there; a commit
// deletes the journal or zeroes the header). RepairLeftover makes no new backup.
TEST_F(PhotoSaveAsideStoreTest, OnlyALeftoverWithChangesTellsThatChangesWereDropped)
{
    const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    struct Case {
        const char* name;
        std::function<void(CPhotoSaveAsideStore&)> run;  // what the run did after its backup
        bool unsavedRows;                                 // a work database's journal (the pool tells)
        bool dropped;
    } cases[] = {
        {"nothing changed", [](CPhotoSaveAsideStore&) {}, false, false},
        {"a photo replaced", [&](CPhotoSaveAsideStore& s) { change(s, "1.jpg", "one v2"); }, false, true},
        {"a photo added", [&](CPhotoSaveAsideStore& s) { change(s, "7.jpg", "seven"); }, false, true},
        {"rows of a work database", [](CPhotoSaveAsideStore&) {}, true, true},
        {"the album database's transaction open",
         [&](CPhotoSaveAsideStore&) { writeFile(album + "/Album00.ZAZOREDOZI-journal", magic + QByteArray(504, '\0')); }, false, true},
        {"the album database's journal zeroed by a commit",
         [&](CPhotoSaveAsideStore&) { writeFile(album + "/Album00.ZAZOREDOZI-journal", QByteArray(512, '\0')); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CPhotoSaveAsideStore crashed;
            ASSERT_EQ(crashed.CreateBackup(CFilePath(album)), 1);
            c.run(crashed);
        }
        CPhotoSaveAsideStore store;
        ASSERT_EQ(store.RepairLeftover(CFilePath(album), -1, c.unsavedRows), 1);
        EXPECT_EQ(store.RestoredLeftover(), c.dropped);
        EXPECT_FALSE(store.IsBackupActive());
        EXPECT_FALSE(exists(backup));
        EXPECT_EQ(readFile(album + "/1.jpg"), QByteArray("one"));
        EXPECT_FALSE(exists(album + "/7.jpg"));
        QFile::remove(album + "/Album00.ZAZOREDOZI-journal");
    }
}
