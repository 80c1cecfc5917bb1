// Compaction in place never loses the database; copies are consistent.
#include "compaction.h"
#include "dbtestutil.h"
#include "killpoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Database;

namespace {
void expectNoLeftovers(const QString& file)
{
    for (const char* s : {".ORG", ".NEW", ".NEW-journal", "-journal", ".compacting"})
        EXPECT_FALSE(QFileInfo::exists(file + QString::fromLatin1(s))) << s;
}
}  // namespace

TEST(Compaction, ShrinksAndKeepsTheData)
{
    const QString file = path(QStringLiteral("Photo.mdb"));
    makeKvFile(file, 3000, QStringLiteral("row"));
    {
        Database d;
        d.open(file);
        d.execute(QStringLiteral("DELETE FROM T WHERE k > 10"));
    }
    const qint64 before = QFileInfo(file).size();
    db::compactDatabaseFile(file);
    EXPECT_LT(QFileInfo(file).size(), before);
    expectNoLeftovers(file);
    EXPECT_EQ(readV(file, 10).toString(), QStringLiteral("row10"));
    Database d;
    d.open(file);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 10);
    EXPECT_TRUE(d.tableDef(QStringLiteral("T")).indexes().first().primary);
    EXPECT_EQ(errorOf([] { db::compactDatabaseFile(path(QStringLiteral("missing.mdb"))); }), db::ErrFileNotFound);
    // A file this process has open is not replaced under its connection.
    EXPECT_EQ(errorOf([&] { db::compactDatabaseFile(TestEnv::root() + QStringLiteral("/./Photo.mdb")); }), db::ErrFileInUse);
    d.close();
    EXPECT_EQ(errorOf([&] { db::compactDatabaseFile(file); }), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.mdb.NEW"))));
}

TEST(Compaction, FailureRestoresTheOriginal)
{
    struct Case {
        const char* name;
        db::testing::CompactionFault fault;
        bool damage;
    };
    const Case cases[] = {
        {"compacted copy refused", db::testing::CompactionFault::AfterCompactedCopy, false},
        {"rename after moving aside", db::testing::CompactionFault::AfterMoveAside, false},
        {"damaged source", db::testing::CompactionFault::None, true},
    };
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("Photo-%1.mdb").arg(int(&c - cases)));
        makeKvFile(file, 200, QStringLiteral("row"));
        if (c.damage) {
            QByteArray b = readBytes(file);
            for (int i = 4096; i < b.size(); ++i) b[i] = char(0x33);
            writeBytes(file, b);
        }
        const QByteArray before = readBytes(file);
        db::testing::setCompactionFault(c.fault);
        const int err = errorOf([&] { db::compactDatabaseFile(file); });
        db::testing::setCompactionFault(db::testing::CompactionFault::None);
        EXPECT_NE(err, 0) << c.name;
        EXPECT_EQ(readBytes(file), before) << c.name;
        expectNoLeftovers(file);
    }
}

TEST(Compaction, FullDiskLeavesTheOriginal)
{
    const QString file = path(QStringLiteral("Photo.mdb"));
    makeKvFile(file, 4000, QStringLiteral("a fairly long value "));
    const QByteArray before = readBytes(file);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = before.size() / 3;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const int err = errorOf([&] { db::compactDatabaseFile(file); });
        ::_exit(err == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the compaction did not fail";
    EXPECT_EQ(readBytes(file), before);
    expectNoLeftovers(file);
}

// Files under the names a compaction uses that no run of it recorded (a user's copy named so,
// one from another work or program) are never deleted nor moved over the file: each is kept
// aside under its name with ".stray", named for the program, and the file stays as it was.
TEST(Compaction, FilesUnderItsNamesThatNoRunRecordedAreKeptAsideNeverOverTheFile)
{
    struct Case {
        const char* name;
        bool org, fresh, fileThere, staleRecord;
    };
    const Case cases[] = {
        {"a user's .ORG beside the file", true, false, true, false},
        {"a user's .ORG and .NEW beside the file", true, true, true, false},
        {"a .ORG where the file is missing", true, false, false, false},
        {"a .ORG and a record of another run", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("Photo-%1.mdb").arg(int(&c - cases)));
        makeKvFile(file, 5, QStringLiteral("work"));
        const QByteArray work = readBytes(file);
        const QString other = path(QStringLiteral("other-%1.mdb").arg(int(&c - cases)));
        makeKvFile(other, 2, QStringLiteral("users"));
        const QByteArray users = readBytes(other);
        if (c.org) writeBytes(file + QStringLiteral(".ORG"), users);
        if (c.fresh) writeBytes(file + QStringLiteral(".NEW"), users);
        if (c.staleRecord)
            writeBytes(file + QStringLiteral(".compacting"), "compaction of " + QFileInfo(file).fileName().toUtf8() + "\noriginal 8192 00\ncopy 4096 00\n");
        if (!c.fileThere) QFile::remove(file);
        db::takeSetAsideSideFiles();
        EXPECT_FALSE(db::recoverCompaction(file));
        if (c.fileThere) EXPECT_EQ(readBytes(file), work);
        else EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(readBytes(file + QStringLiteral(".ORG.stray")), users);
        if (c.fresh) EXPECT_EQ(readBytes(file + QStringLiteral(".NEW.stray")), users);
        EXPECT_TRUE(db::takeSetAsideSideFiles().contains(QFileInfo(file).fileName() + QStringLiteral(".ORG -> ") + QFileInfo(file).fileName() +
                                                          QStringLiteral(".ORG.stray")));
        // The next compaction goes on beside what was kept.
        if (c.fileThere) {
            EXPECT_EQ(errorOf([&] { db::compactDatabaseFile(file); }), 0);
            EXPECT_EQ(readV(file, 5).toString(), QStringLiteral("work5"));
            EXPECT_EQ(readBytes(file + QStringLiteral(".ORG.stray")), users);
        }
        expectNoLeftovers(file);
    }
}

// An earlier build's compaction, which kept no record, stopped by a kill between its renames: the
// original aside as ".ORG", its compacted copy whole as ".NEW", nothing under the name. The
// original takes its name back and the copy goes, as that build did; a ".NEW" that is no
// compacted copy of the ".ORG" beside it is kept aside, and so is the ".ORG".
TEST(Compaction, AnEarlierBuildsStoppedCompactionIsPutRightByWhatItsFilesHold)
{
    for (const bool compacted : {true, false}) {
        SCOPED_TRACE(compacted ? "its compacted copy" : "another file as .NEW");
        const QString file = path(compacted ? QStringLiteral("Earlier.mdb") : QStringLiteral("Other.mdb"));
        makeKvFile(file, 300, QStringLiteral("work"));
        {
            Database d;
            d.open(file);
            d.execute(QStringLiteral("DELETE FROM T WHERE k > 100"));
        }
        const QByteArray original = readBytes(file);
        if (compacted) {
            db::compactDatabase(file, file + QStringLiteral(".NEW"));
            ASSERT_NE(readBytes(file + QStringLiteral(".NEW")), original);
        } else {
            makeKvFile(file + QStringLiteral(".NEW"), 100, QStringLiteral("users"));
        }
        ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".ORG")));
        (void)db::takeSetAsideSideFiles();
        EXPECT_EQ(db::recoverCompaction(file), compacted);
        if (compacted) {
            EXPECT_EQ(readBytes(file), original);
            EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
            expectNoLeftovers(file);
        } else {
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(readBytes(file + QStringLiteral(".ORG.stray")), original);
            EXPECT_EQ(db::takeSetAsideSideFiles().size(), 2);
        }
    }
}

// The compacted file takes the original's place with its mode and group: others of a shared
// folder's group go on writing it.
TEST(Compaction, TheCompactedFileKeepsTheModeAndGroupOfTheOriginal)
{
    const QString file = path(QStringLiteral("Shared.mdb"));
    makeKvFile(file, 300, QStringLiteral("row"));
    const QByteArray name = QFile::encodeName(file);
    ASSERT_EQ(::chmod(name.constData(), 0660), 0);
    // A group other than the one a new file gets (root may give any).
    const gid_t group = ::getgid() == 100 ? 101 : 100;
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0);
    db::compactDatabaseFile(file);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, group);
    expectNoLeftovers(file);
}

// A database made in a folder a group shares (no set-group bit, a narrow umask) is the group's
// and takes the folder's read and write rights, as the folder's other files.
TEST(DatabaseFile, ANewDatabaseTakesTheModeAndGroupOfItsFolder)
{
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    const gid_t group = ::getgid() == 100 ? 101 : 100;
    ASSERT_EQ(::chown(folderName.constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(folderName.constData(), 0775), 0);
    const mode_t umask = ::umask(022);
    const QString file = folder + QStringLiteral("/FindResultList.mdb");
    Database::create(file);
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(st.st_gid, group);
}

// A compaction killed at each of its steps: whatever the next opening does first (create the
// file when it looks missing, or open it), it finds the original data, and no leftovers stay.
TEST(Compaction, KilledRunIsRepairedBeforeTheFileIsMadeOrOpened)
{
    struct Case {
        const char* point;
        bool createFirst;  // the opening starts by making the file when it is missing
    };
    const Case cases[] = {
        {"compaction-after-copy", false},
        {"compaction-after-move-aside", false},
        {"compaction-after-move-aside", true},
        {"compaction-after-rename", false},
        {"compaction-after-rename", true},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Photo-%1.mdb").arg(int(&c - cases));
        const QString file = path(name);
        const std::string label = std::string(c.point) + (c.createFirst ? " then create" : " then open");
        makeKvFile(file, 300, QStringLiteral("saved"));
        {
            Database d;
            d.open(file);
            d.execute(QStringLiteral("DELETE FROM T WHERE k > 200"));  // something to compact away
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            db::testing::setKillPoint(QString::fromLatin1(c.point) + u':' + name);
            errorOf([&] { db::compactDatabaseFile(file); });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << label;

        db::recoverCompaction(file);
        if (c.createFirst) EXPECT_EQ(errorOf([&] { Database::create(file); }), db::ErrDatabaseExists) << label;
        EXPECT_EQ(readV(file, 200).toString(), QStringLiteral("saved200")) << label;
        EXPECT_TRUE(readV(file, 201).isNull()) << label;
        expectNoLeftovers(file);
    }
}

// A run killed after moving the original aside, and a new empty file made at its name since
// (as the old order of opening did): the original wins, the new file's journal is not played into
// it, and the file made is kept aside, not deleted.
TEST(Compaction, AFileMadeAfterTheStopGivesWayToTheOriginal)
{
    const QString name = QStringLiteral("TreeFrm.mdb");
    const QString file = path(name);
    makeKvFile(file, 5, QStringLiteral("orig"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        db::testing::setKillPoint(QStringLiteral("compaction-after-move-aside:") + name);
        errorOf([&] { db::compactDatabaseFile(file); });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_FALSE(QFileInfo::exists(file));
    const QString made = path(QStringLiteral("made.mdb"));
    makeKvFile(made, 1, QStringLiteral("new"));
    QFile::rename(made, file);
    writeBytes(file + QStringLiteral("-journal"), QByteArray(4096, 'j'));
    db::takeSetAsideSideFiles();
    EXPECT_TRUE(db::recoverCompaction(file));
    Database d;
    d.open(file);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT v FROM T WHERE k = 5")).toString(), QStringLiteral("orig5"));
    EXPECT_TRUE(d.checkIntegrity().isEmpty());
    d.close();
    expectNoLeftovers(file);
    EXPECT_EQ(readV(file + QStringLiteral(".stray"), 1).toString(), QStringLiteral("new1"));
    EXPECT_EQ(db::takeSetAsideSideFiles().size(), 2);
}

TEST(Compaction, CopyIsConsistentAndReplacesTheTarget)
{
    const QString file = path(QStringLiteral("Photo.mdb"));
    const QString copy = path(QStringLiteral("Backup/SV_Photo.mdb"));
    QDir().mkpath(path(QStringLiteral("Backup")));
    makeKvFile(file, 5, QStringLiteral("first"));
    writeBytes(copy, "an older copy");
    db::copyDatabaseFile(file, copy);
    EXPECT_EQ(readV(copy, 5).toString(), QStringLiteral("first5"));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".tmp")));
    EXPECT_EQ(errorOf([&] { db::copyDatabaseFile(path(QStringLiteral("none.mdb")), copy); }), db::ErrFileNotFound);
    EXPECT_EQ(readV(copy, 5).toString(), QStringLiteral("first5"));
}

// Copies taken together: each target holds its own file's rows once the set is finished, a
// source that cannot be copied leaves the others and its older copy alone, and copies written
// but never finished leave nothing beside their targets.
TEST(Compaction, CopiesTakenTogetherEachReplaceTheirTargetWhole)
{
    QDir().mkpath(path(QStringLiteral("Backup")));
    const QStringList files = {QStringLiteral("Photo.mdb"), QStringLiteral("TreeFrm.mdb"), QStringLiteral("Construction.mdb")};
    for (int i = 0; i < files.size(); ++i) makeKvFile(path(files[i]), 5, files[i]);
    const QString copyOf = QStringLiteral("Backup/OP_%1");
    writeBytes(path(copyOf.arg(files[0])), "an older copy");
    writeBytes(path(QStringLiteral("Broken.mdb")), "not a database at all");
    writeBytes(path(copyOf.arg(QStringLiteral("Broken.mdb"))), "the broken file's older copy");
    {
        db::DatabaseCopies copies;
        copies.add(path(files[0]), path(copyOf.arg(files[0])));
        EXPECT_NE(errorOf([&] { copies.add(path(QStringLiteral("Broken.mdb")), path(copyOf.arg(QStringLiteral("Broken.mdb")))); }), 0);
        EXPECT_EQ(errorOf([&] { copies.add(path(QStringLiteral("none.mdb")), path(copyOf.arg(QStringLiteral("none.mdb")))); }), db::ErrFileNotFound);
        copies.add(path(files[1]), path(copyOf.arg(files[1])));
        copies.add(path(files[2]), path(copyOf.arg(files[2])));
        // Nothing takes its name before the set is finished.
        EXPECT_EQ(readBytes(path(copyOf.arg(files[0]))), QByteArray("an older copy"));
        EXPECT_FALSE(QFileInfo::exists(path(copyOf.arg(files[1]))));
        QStringList targets;
        for (const QString& f : files) targets << path(copyOf.arg(f));
        EXPECT_EQ(copies.finish(), targets);
    }
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(readV(path(copyOf.arg(f)), 5).toString(), f + QStringLiteral("5"));
        EXPECT_FALSE(QFileInfo::exists(path(copyOf.arg(f) + QStringLiteral(".tmp"))));
    }
    EXPECT_EQ(readBytes(path(copyOf.arg(QStringLiteral("Broken.mdb")))), QByteArray("the broken file's older copy"));
    EXPECT_FALSE(QFileInfo::exists(path(copyOf.arg(QStringLiteral("Broken.mdb")) + QStringLiteral(".tmp"))));

    // A set dropped unfinished: the older copy stays and nothing is left beside it.
    makeKvFile(path(QStringLiteral("Later.mdb")), 3, QStringLiteral("later"));
    writeBytes(path(copyOf.arg(QStringLiteral("Later.mdb"))), "kept");
    {
        db::DatabaseCopies copies;
        copies.add(path(QStringLiteral("Later.mdb")), path(copyOf.arg(QStringLiteral("Later.mdb"))));
    }
    EXPECT_EQ(readBytes(path(copyOf.arg(QStringLiteral("Later.mdb")))), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(path(copyOf.arg(QStringLiteral("Later.mdb")) + QStringLiteral(".tmp"))));
}
