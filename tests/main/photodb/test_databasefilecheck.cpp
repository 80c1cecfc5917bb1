// The note of the files left whole at a clean close: a file still holding what was left counts as
// whole, whatever was done to it that leaves its bytes (a time set, a copy in its place with a new
// file number, its mode and group changed); a change of its bytes or length, or a forgotten note,
// does not; a file only opened still tells a damaged or foreign one apart. The safety copy offered
// is the one of the latest save, whatever the file times say, and a file put back keeps the
// mode and group of the one it replaces.
#include "compaction.h"
#include "databasefilecheck.h"
#include "photodbtestutil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using namespace pdbtest;

TEST(FilesLeftWhole, OnlyAFileAsItWasLeftCounts)
{
    const QString folder = TestEnv::root();
    const QString a = path(QStringLiteral("A.mdb")), b = path(QStringLiteral("B.mdb"));
    const struct {
        const char* name;
        std::function<void()> change;  // after the note
        bool asLeft;
    } cases[] = {
        {"unchanged", [] {}, true},
        {"a byte rewritten in place",
         [&] {
             QFile f(a);
             f.open(QIODevice::ReadWrite);
             f.seek(100);
             const char c = f.read(1).at(0);
             f.seek(100);
             f.write(QByteArray(1, char(c ^ 1)));
         },
         false},
        {"longer", [&] { QFile f(a); f.open(QIODevice::Append); f.write(QByteArray(10, '\0')); }, false},
        {"an older time", [&] { QFile f(a); f.open(QIODevice::ReadWrite); f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime); }, true},
        {"its mode and group changed",
         [&] {
             ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0664), 0);
             ASSERT_EQ(::chown(QFile::encodeName(a).constData(), uid_t(-1), 100), 0);
         },
         true},
        {"its bytes rewritten in place, its time put back",
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
             QFile f(a);
             f.open(QIODevice::ReadWrite);
             f.seek(2000);
             f.write("x");
             f.close();
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
         },
         false},
        {"a copy in its place",
         [&] {
             QFile::remove(a + QStringLiteral(".tmp"));
             QFile::copy(a, a + QStringLiteral(".tmp"));
             QFile::remove(a);
             QFile::rename(a + QStringLiteral(".tmp"), a);
         },
         true},
        {"another file of the same length in its place",
         [&] {
             const QString other = path(QStringLiteral("other.mdb"));
             QFile::remove(other);
             makeSampleFile(other, 3);
             QFile::remove(a);
             QFile::rename(other, a);
         },
         false},
        {"the note forgotten", [&] { ForgetFilesLeftWhole(folder); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left an hour ago, so that a change now is one the file's time tells.
        for (const QString& file : {a, b}) {
            QFile::remove(file);
            makeSampleFile(file, 2);
            QFile left(file);
            ASSERT_TRUE(left.open(QIODevice::ReadWrite));
            left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        NoteFilesLeftWhole(folder, {a, b});
        c.change();
        EXPECT_EQ(IsFileAsLeftWhole(a), c.asLeft);
        EXPECT_EQ(IsFileAsLeftWhole(b), c.name != std::string("the note forgotten"));
    }
    EXPECT_FALSE(IsFileAsLeftWhole(path(QStringLiteral("C.mdb"))));
}

// The close's note takes the digest the start took of a file that nothing wrote since, also of
// one whose identity an opening renewed in place; a file in its place with the same size, change
// counter and identity but other bytes is still told.
TEST(FilesLeftWhole, TheDigestIsTakenOnceASessionAndTheContentStillTells)
{
    const QString folder = TestEnv::root();
    const QString a = path(QStringLiteral("A.mdb"));
    QFile::remove(a);
    makeSampleFile(a, 2);
    NoteFilesLeftWhole(folder, {a});
    ASSERT_TRUE(IsFileAsLeftWhole(a));
    // The opening renews the identity; the close notes the file as it stands.
    const FileStatus status = FileStatusOf(a);
    EXPECT_FALSE(db::compactDatabaseFile(a, db::Compaction::OnlyWhereItGains));
    NoteContentKept(a, status);
    NoteFilesLeftWhole(folder, {a});
    EXPECT_TRUE(IsFileAsLeftWhole(a));

    // Another file of the same size, counter and identity, one byte of its rows other.
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qsizetype at = bytes.lastIndexOf("n1");
    ASSERT_GT(at, 100);
    bytes[at + 1] = '7';
    const QString other = a + QStringLiteral(".other");
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    ASSERT_EQ(o.write(bytes), bytes.size());
    o.close();
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::rename(other, a));
    EXPECT_EQ(FileLeftWholeState(a), LeftWholeState::ChangedSince);
    // Nor does a note written now vouch for the bytes the session digested before.
    NoteFilesLeftWhole(folder, {a});
    EXPECT_TRUE(IsFileAsLeftWhole(a));
    QFile back(a);
    ASSERT_TRUE(back.open(QIODevice::ReadWrite));
    back.seek(at + 1);
    back.write("1");
    back.close();
    EXPECT_EQ(FileLeftWholeState(a), LeftWholeState::ChangedSince);
}

TEST(FilesLeftWhole, AFileOnlyOpenedStillTellsDamagedAndForeignFilesApart)
{
    const QString good = path(QStringLiteral("good.mdb")), foreign = path(QStringLiteral("foreign.mdb"));
    makeSampleFile(good, 2);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("工事写真のメモ\n").repeated(400));
    f.close();
    EXPECT_EQ(CheckDatabaseFile(good, nullptr, false), DatabaseFileState::Readable);
    EXPECT_EQ(CheckDatabaseFile(foreign, nullptr, false), DatabaseFileState::NotADatabase);
    EXPECT_EQ(CheckDatabaseFile(foreign, nullptr, true), DatabaseFileState::NotADatabase);
    // A file a stopped transaction half wrote, its journal gone unplayed: every page reads, but
    // an index no longer agrees with its table. Told when read whole, as a fault of its indexes
    // alone (its rows all there); a page written over is damage of another kind.
    const QString half = path(QStringLiteral("half.mdb"));
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(good).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "CREATE TABLE K (k INTEGER PRIMARY KEY, v TEXT); CREATE INDEX KV ON K (v);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO K SELECT i, 'v' || i FROM n;"
                               "PRAGMA cache_size = 2; BEGIN; UPDATE K SET v = upper(v) WHERE k > 1000;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(QFile::copy(good, half));
        sqlite3_close(h);
    }
    QString said;
    EXPECT_EQ(CheckDatabaseFile(half, &said, true), DatabaseFileState::IndexesDamaged);
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(CheckDatabaseFile(half, nullptr, false), DatabaseFileState::Readable);
    QFile pages(half);
    ASSERT_TRUE(pages.open(QIODevice::ReadWrite));
    pages.seek(4096);
    ASSERT_EQ(pages.write(QByteArray(2048, '\x5a')), 2048);
    pages.close();
    EXPECT_EQ(CheckDatabaseFile(half, nullptr, true), DatabaseFileState::Damaged);
}

TEST(SafetyCopies, TheCopyOfTheLatestSaveIsOfferedAndPutBackWithTheFilesModeAndGroup)
{
    const QString file = path(QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Backup"))));
    const auto copyAt = [&](const QString& prefix, int saved, int secondsAgo) {
        const QString copy = path(QStringLiteral("Backup/") + prefix + QStringLiteral("Photo.mdb"));
        QFile::remove(copy);
        makeSampleFile(copy, saved);
        db::Database d;
        d.open(copy);
        d.setUserVersion(saved);
        d.close();
        QFile f(copy);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        return copy;
    };
    // As after a copy of the folder put back: the older save's copy has the newer file time.
    const QString saved = copyAt(QStringLiteral("SV_"), 5, 600);
    const QString opened = copyAt(QStringLiteral("OP_"), 3, 60);
    EXPECT_EQ(SavedNumberOf(saved), 5);
    EXPECT_EQ(ReadableBackupOf(file), saved);
    copyAt(QStringLiteral("OP_"), 7, 900);
    EXPECT_EQ(ReadableBackupOf(file), opened);
    copyAt(QStringLiteral("OP_"), 5, 60);
    EXPECT_EQ(ReadableBackupOf(file), saved) << "of one save, the save's copy";

    makeSampleFile(file, 1);
    const QByteArray name = QFile::encodeName(file);
    ASSERT_EQ(::chmod(name.constData(), 0660), 0);
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), 100), 0);
    ASSERT_TRUE(PutBackDatabaseCopy(file, saved));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, gid_t(100));
    EXPECT_EQ(SavedNumberOf(file), 5);
}
