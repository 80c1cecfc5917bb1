// Several files in one transaction: all-or-nothing commit and rollback, a process killed inside
// the commit, a full disk during the commit, files that join a running transaction, locks.
#include "dbtestutil.h"
#include "filelayer.h"
#include "savepoint.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Database;
using db::Workspace;

namespace {

const QStringList kFiles = {QStringLiteral("a.db"), QStringLiteral("b.db"), QStringLiteral("c.db")};

void makeThree()
{
    for (const QString& f : kFiles) makeKvFile(path(f), 3, QStringLiteral("old"));
}

void expectAll(const QString& v)
{
    for (const QString& f : kFiles) EXPECT_EQ(readV(path(f), 1).toString(), v) << f.toStdString();
}

// Changes row 1 of every file and adds rows, so that every file gets several pages written.
void changeAll(std::vector<std::unique_ptr<Database>>& dbs, const QString& v)
{
    for (auto& d : dbs) {
        d->execute(QStringLiteral("UPDATE T SET v = ? WHERE k = 1"), {v});
        for (int k = 100; k < 400; ++k) d->execute(QStringLiteral("INSERT INTO T (k, v) VALUES (?, ?)"), {k, QStringLiteral("fill%1").arg(k)});
    }
}

std::vector<std::unique_ptr<Database>> openThree(Workspace& ws)
{
    std::vector<std::unique_ptr<Database>> dbs;
    for (const QString& f : kFiles) dbs.push_back(ws.openDatabase(path(f)));
    return dbs;
}

}  // namespace

TEST(Workspace, CommitAndRollbackCoverEveryFile)
{
    makeThree();
    Workspace ws;
    auto dbs = openThree(ws);
    ws.begin();
    changeAll(dbs, QStringLiteral("rolled back"));
    // Each handle reaches its own file although all three have a table T.
    dbs[1]->execute(QStringLiteral("UPDATE T SET v = 'only b' WHERE k = 2"));
    EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), QStringLiteral("old2"));
    EXPECT_EQ(dbs[1]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), QStringLiteral("only b"));
    ws.rollback();
    ws.begin();
    EXPECT_EQ(dbs[2]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("old1"));
    changeAll(dbs, QStringLiteral("saved"));
    ws.commit();
    ws.begin();
    for (auto& d : dbs) d->execute(QStringLiteral("UPDATE T SET v = 'unsaved'"));  // dropped when the workspace goes
    dbs.clear();
    ws.close();
    expectAll(QStringLiteral("saved"));
    EXPECT_TRUE(QDir(TestEnv::root()).entryList({QStringLiteral(".rzws-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Workspace, FileOpenedDuringTransactionJoinsIt)
{
    makeThree();
    for (const bool save : {false, true}) {
        Workspace ws;
        std::vector<std::unique_ptr<Database>> dbs;
        dbs.push_back(ws.openDatabase(path(kFiles[0])));
        ws.begin();
        dbs[0]->execute(QStringLiteral("UPDATE T SET v = ? WHERE k = 1"), {QStringLiteral("joined")});
        auto rs = dbs[0]->openRecordset(QStringLiteral("SELECT * FROM T ORDER BY k"));
        rs->addNew();
        rs->setValue(QStringLiteral("k"), 50);
        rs->update();
        // An edit is carried over with the row it is for.
        rs->moveFirst();
        rs->moveNext();
        rs->edit();
        rs->setValue(QStringLiteral("v"), QStringLiteral("edited"));
        rs->update();
        // SQLite attaches only outside a transaction: the pending changes must survive the attach.
        dbs.push_back(ws.openDatabase(path(kFiles[1])));
        dbs.push_back(ws.openDatabase(path(kFiles[2])));
        EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("joined"));
        EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), QStringLiteral("edited"));
        // The recordset still reaches the row it added.
        rs->moveLast();
        rs->edit();
        rs->setValue(QStringLiteral("v"), QStringLiteral("added"));
        rs->update();
        EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 50")).toString(), QStringLiteral("added"));
        for (size_t i = 1; i < dbs.size(); ++i) dbs[i]->execute(QStringLiteral("UPDATE T SET v = ? WHERE k = 1"), {QStringLiteral("joined")});
        if (save) ws.commit();
        else ws.rollback();
        dbs.clear();
        ws.close();
        expectAll(save ? QStringLiteral("joined") : QStringLiteral("old1"));
        EXPECT_EQ(readV(path(kFiles[0]), 50), save ? QVariant(QStringLiteral("added")) : QVariant());
        EXPECT_EQ(readV(path(kFiles[0]), 2).toString(), save ? QStringLiteral("edited") : QStringLiteral("old2"));
    }
}

TEST(Workspace, SaveWithEveryFileClosedAndReopened)
{
    // The save step of the album closes its databases, commits, and opens them again.
    makeThree();
    Workspace ws;
    auto dbs = openThree(ws);
    ws.begin();
    changeAll(dbs, QStringLiteral("saved"));
    dbs.clear();
    ws.commit();
    ws.begin();
    EXPECT_TRUE(ws.inTransaction());
    dbs = openThree(ws);
    EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("saved"));
    for (auto& d : dbs) d->execute(QStringLiteral("UPDATE T SET v = 'after'"));
    dbs.clear();
    ws.rollback();
    expectAll(QStringLiteral("saved"));
    // The anchor sits beside the files, where the super-journal must survive a restart.
    EXPECT_TRUE(QDir(TestEnv::root()).entryList({QStringLiteral(".rzws-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// In a folder a group shares without the set-group bit, under umask 022: what the engine makes
// beside the files during a commit across them (each journal, the super-journal, the anchor)
// bears the folder's group and the group's write right from the moment it is made, whoever
// commits: a kill leaves nothing the group's next opening cannot play back.
TEST(Workspace, WhatTheEngineMakesBesideTheFilesTakesTheFoldersGroupAndMode)
{
    const QByteArray folder = QFile::encodeName(TestEnv::root());
    const gid_t group = ::getegid() == 100 ? 101 : 100;
    ASSERT_EQ(::chown(folder.constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0775), 0);
    const mode_t umask = ::umask(022);
    makeThree();
    struct Made {
        QByteArray path;
        gid_t group;
        mode_t mode;
    };
    std::vector<Made> made;
    db::testing::setFileHook([&](db::testing::FileEvent e, const char* name) {
        if (e != db::testing::FileEvent::WriteJournal || !name) return;
        // Each journal as it is written; at the super-journal, the workspace's anchor too.
        QList<QByteArray> names{QByteArray(name)};
        if (std::strstr(name, "-mj"))
            for (const QString& f : QDir(TestEnv::root()).entryList({QStringLiteral(".rzws-*.db")}, QDir::Files | QDir::Hidden))
                names << QFile::encodeName(QDir(TestEnv::root()).filePath(f));
        for (const QByteArray& n : names) {
            struct stat st {};
            if (::lstat(n.constData(), &st) == 0) made.push_back({n, st.st_gid, mode_t(st.st_mode & 07777)});
        }
    });
    {
        Workspace ws;
        auto dbs = openThree(ws);
        ws.begin();
        changeAll(dbs, QStringLiteral("saved"));
        ws.commit();
    }
    db::testing::setFileHook({});
    ::umask(umask);
    expectAll(QStringLiteral("saved"));
    bool superJournal = false, anchor = false;
    for (const Made& m : made) {
        superJournal = superJournal || m.path.contains("-mj");
        anchor = anchor || (m.path.contains("/.rzws-") && m.path.endsWith(".db"));
        EXPECT_EQ(m.group, group) << m.path.constData();
        EXPECT_EQ(m.mode, 0664u) << m.path.constData();
    }
    EXPECT_TRUE(superJournal);
    EXPECT_TRUE(anchor);
}

TEST(Workspace, SameFileTwiceIsOneFile)
{
    makeThree();
    Workspace ws;
    auto a = ws.openDatabase(path(kFiles[0]));
    auto again = ws.openDatabase(TestEnv::root() + QStringLiteral("/./") + kFiles[0]);
    ws.begin();
    a->execute(QStringLiteral("UPDATE T SET v = 'x' WHERE k = 1"));
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("x"));
    a->close();
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("x"));
    ws.commit();
}

// The engine's memory statistics cost a process-wide lock on every allocation: they must be off
// before the engine's first use, or the setting is refused without a word.
TEST(Workspace, TheEngineKeepsNoMemoryStatistics)
{
    makeThree();
    Workspace ws;
    auto a = ws.openDatabase(path(kFiles[0]));
    EXPECT_TRUE(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).isValid());
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

// A child process commits three files and is killed at a point inside the commit; every file
// must then be as at the previous save, or, once SQLite's commit point (the super-journal's
// deletion) has passed, as at the new one.
struct KillPoint {
    const char* name;
    db::testing::FileEvent event;
    const char* pathPart;  // the event's file name must contain this
    int occurrence;
    bool expectNew;
};

class KilledInCommit : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledInCommit, FilesStayAtOneSave)
{
    const KillPoint kp = GetParam();
    makeThree();
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toParent[0]);
        int seen = 0;
        bool armed = false;
        db::testing::setFileHook([&](db::testing::FileEvent e, const char* p) {
            if (!armed || e != kp.event || !p || !std::strstr(p, kp.pathPart)) return;
            if (++seen < kp.occurrence) return;
            const char c = 'K';
            (void)!::write(toParent[1], &c, 1);
            for (;;) ::pause();  // the parent kills us here
        });
        try {
            Workspace ws;
            auto dbs = openThree(ws);
            ws.begin();
            changeAll(dbs, QStringLiteral("new"));
            armed = true;
            ws.commit();
        } catch (...) {
        }
        const char c = 'D';
        (void)!::write(toParent[1], &c, 1);
        ::_exit(0);
    }
    ::close(toParent[1]);
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ::close(toParent[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(c, 'K') << "the commit never reached " << kp.name;
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString deadFiles = QStringLiteral(".rzws-%1-*").arg(pid);
    // The next workspace over the folder comes while the dead one's journals may still name its
    // super-journal: that one must stay until they are played back.
    {
        Workspace next;
        auto dbs = openThree(next);
    }
    expectAll(kp.expectNew ? QStringLiteral("new") : QStringLiteral("old1"));
    // Once nothing names them, the dead process's anchor and super-journal go with the next opening.
    {
        Workspace after;
        auto dbs = openThree(after);
    }
    EXPECT_TRUE(QDir(TestEnv::root()).entryList({deadFiles}, QDir::Files | QDir::Hidden).isEmpty())
        << QDir(TestEnv::root()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    for (const QString& f : kFiles) {
        Database d;
        d.open(path(f));
        EXPECT_EQ(d.checkIntegrity(), QString());
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), kp.expectNew ? 303 : 3);
    }
}

namespace {

// A child process opens files in one workspace, changes them all, and is killed at kp inside the
// commit; true when it got there.
bool killedInCommit(const KillPoint& kp, const QStringList& files, pid_t* dead)
{
    int toParent[2];
    if (::pipe(toParent) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(toParent[0]);
        int seen = 0;
        bool armed = false;
        db::testing::setFileHook([&](db::testing::FileEvent e, const char* p) {
            if (!armed || e != kp.event || !p || !std::strstr(p, kp.pathPart)) return;
            if (++seen < kp.occurrence) return;
            const char c = 'K';
            (void)!::write(toParent[1], &c, 1);
            for (;;) ::pause();
        });
        try {
            Workspace ws;
            std::vector<std::unique_ptr<Database>> dbs;
            for (const QString& f : files) dbs.push_back(ws.openDatabase(f));
            ws.begin();
            changeAll(dbs, QStringLiteral("new"));
            armed = true;
            ws.commit();
        } catch (...) {
        }
        const char c = 'D';
        (void)!::write(toParent[1], &c, 1);
        ::_exit(0);
    }
    ::close(toParent[1]);
    char c = 0;
    const bool read = ::read(toParent[0], &c, 1) == 1;
    ::close(toParent[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *dead = pid;
    return read && c == 'K' && WIFSIGNALED(status);
}

}  // namespace

// The same kill, the work's folder then reached at another path: moved there, or copied there
// (the copy opened after the folder at the old path was, its super-journal gone with that
// opening). Every file is rolled back whole (or kept whole past the commit point) wherever the
// folder went, and whole by the engine's own check.
TEST_P(KilledInCommit, FilesStayAtOneSaveWhereverTheFolderWent)
{
    const KillPoint kp = GetParam();
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "copied");
        const QString work = TestEnv::makeFolder(moved ? QStringLiteral("tomove") : QStringLiteral("tocopy"));
        QStringList files;
        for (const QString& f : kFiles) {
            files << work + f;
            makeKvFile(work + f, 3, QStringLiteral("old"));
        }
        pid_t pid = 0;
        ASSERT_TRUE(killedInCommit(kp, files, &pid)) << "the commit never reached " << kp.name;
        const QString there = TestEnv::root() + (moved ? QStringLiteral("/moved/") : QStringLiteral("/copied/"));
        if (moved) {
            ASSERT_TRUE(QDir().rename(work.chopped(1), there.chopped(1)));
        } else {
            QProcess cp;
            cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), work.chopped(1), there.chopped(1)});
            ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0);
            // At the old path first: rolled back there, its super-journal gone.
            Workspace old;
            for (const QString& f : files) old.openDatabase(f);
        }
        QStringList moves;
        for (const QString& f : kFiles) moves << there + f;
        {
            Workspace next;
            for (const QString& f : moves) next.openDatabase(f);
        }
        {
            Workspace after;
            for (const QString& f : moves) after.openDatabase(f);
        }
        for (const QString& f : moves) {
            SCOPED_TRACE(f.toStdString());
            EXPECT_EQ(readV(f, 1).toString(), kp.expectNew ? QStringLiteral("new") : QStringLiteral("old1"));
            EXPECT_EQ(IntegrityByTheEngine(f), QStringLiteral("ok"));
            Database d;
            d.open(f);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), kp.expectNew ? 303 : 3);
        }
        if (!moved)
            for (const QString& f : files) EXPECT_EQ(IntegrityByTheEngine(f), QStringLiteral("ok")) << f.toStdString();
        EXPECT_TRUE(QDir(there).entryList({QStringLiteral(".rzws-%1-*").arg(pid)}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(there).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    }
}

using db::testing::FileEvent;
INSTANTIATE_TEST_SUITE_P(
    Points, KilledInCommit,
    ::testing::Values(KillPoint{"first journal write", FileEvent::WriteJournal, "a.db-journal", 1, false},
                      KillPoint{"super-journal written", FileEvent::SyncJournal, "-mj", 1, false},
                      KillPoint{"first file written", FileEvent::WriteDatabase, "a.db", 1, false},
                      KillPoint{"second file half written", FileEvent::WriteDatabase, "b.db", 2, false},
                      KillPoint{"all files written and synced", FileEvent::SyncDatabase, "c.db", 1, false},
                      KillPoint{"super-journal being deleted", FileEvent::Delete, "-mj", 1, false},
                      KillPoint{"after the commit point", FileEvent::Delete, "b.db-journal", 1, true}),
    [](const auto& info) {
        std::string s = info.param.name;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// A dead process's super-journal stays while a journal of the folder names it; an empty journal
// names nothing and holds nothing back.
TEST(Workspace, DeadSuperJournalGoesUnlessAJournalMayNameIt)
{
    makeThree();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QDir dir(TestEnv::root());
    const QString superJournal = QStringLiteral(".rzws-%1-1.db-mj0A1B2C3D").arg(child);
    struct Case {
        const char* name;
        QByteArray journal;  // empty: a journal file of no bytes
        bool stays;
    } cases[] = {
        {"empty journal", QByteArray(), false},
        {"journal naming it", QByteArray(512, '\0') + QFile::encodeName(dir.filePath(superJournal)), true},
        {"journal naming another", QByteArray(512, '\0') + "/elsewhere/.rzws-1-1.db-mj00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.filePath(superJournal), "super");
        const QString journal = dir.filePath(QStringLiteral("z.db-journal"));
        writeBytes(journal, c.journal);
        {
            Workspace ws;
            auto dbs = openThree(ws);
        }
        EXPECT_EQ(dir.exists(superJournal), c.stays);
        QFile::remove(journal);
        QFile::remove(dir.filePath(superJournal));
    }
}

// A workspace's anchor goes with the next workspace over the folder once its process is dead,
// also killed and not yet reaped; it stays while its process lives, whatever number its name
// gives (another computer's process has numbers of its own).
TEST(Workspace, AnAnchorGoesWithItsDeadProcessAndStaysWithALiveOne)
{
    makeThree();
    const QDir dir(TestEnv::root());
    const auto anchorsOf = [&](qint64 pid) { return dir.entryList({QStringLiteral(".rzws-%1-*").arg(pid)}, QDir::Files | QDir::Hidden); };
    // A child holding a workspace over the folder, stopped there until killed.
    const auto holder = [] {
        int toParent[2];
        if (::pipe(toParent) != 0) return pid_t(-1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(toParent[0]);
            Workspace ws;
            auto a = ws.openDatabase(path(kFiles[0]));
            const char c = 'K';
            (void)!::write(toParent[1], &c, 1);
            for (;;) ::pause();
        }
        ::close(toParent[1]);
        char c = 0;
        const bool ready = ::read(toParent[0], &c, 1) == 1;
        ::close(toParent[0]);
        return ready ? pid : pid_t(-1);
    };
    const auto openOnce = [] {
        Workspace ws;
        auto a = ws.openDatabase(path(kFiles[0]));
    };

    // Killed, not yet reaped: its number still answers.
    const pid_t killed = holder();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(anchorsOf(killed).size(), 1);
    ::kill(killed, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(killed), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(::kill(killed, 0), 0);
    openOnce();
    EXPECT_TRUE(anchorsOf(killed).isEmpty()) << anchorsOf(killed).join(u' ').toStdString();
    ::waitpid(killed, nullptr, 0);

    // A live one, its anchor under a number no process here has.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const pid_t live = holder();
    ASSERT_GT(live, 0);
    ASSERT_EQ(anchorsOf(live).size(), 1);
    const QString elsewhere = QStringLiteral(".rzws-%1-1.db").arg(gone);
    ASSERT_TRUE(QFile::rename(dir.filePath(anchorsOf(live).first()), dir.filePath(elsewhere)));
    openOnce();
    EXPECT_TRUE(dir.exists(elsewhere));
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    openOnce();
    EXPECT_FALSE(dir.exists(elsewhere));
}

TEST(Workspace, FullDiskDuringCommitLeavesLastSave)
{
    makeThree();
    const QByteArray before = readBytes(path(kFiles[0]));
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toParent[0]);
        int number = 0;
        try {
            Workspace ws;
            auto dbs = openThree(ws);
            ws.begin();
            for (auto& d : dbs) d->execute(QStringLiteral("UPDATE T SET v = 'new' WHERE k = 1"));
            // Every file grows past the size limit; the journals stay below it.
            for (auto& d : dbs)
                for (int k = 10; k < 60; ++k)
                    d->execute(QStringLiteral("INSERT INTO T (k, v) VALUES (?, ?)"), {k, QString(2000, QLatin1Char('x'))});
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &lim);
            ws.commit();
        } catch (const db::DbError& e) {
            number = e.number();
        }
        (void)!::write(toParent[1], &number, sizeof number);
        ::_exit(0);
    }
    ::close(toParent[1]);
    int number = -1;
    ASSERT_EQ(::read(toParent[0], &number, sizeof number), ssize_t(sizeof number));
    ::close(toParent[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(number == db::ErrDiskFull || number == db::ErrDiskIo) << number;
    expectAll(QStringLiteral("old1"));
    EXPECT_EQ(readBytes(path(kFiles[0])), before);
}

// A statement whose journal finds the disk full makes SQLite give up the whole transaction: the
// workspace begins again at once, so that later changes stay unsaved (a rollback drops them, a
// commit keeps them at the first try) and the savepoints of the lost transaction end quietly.
TEST(Workspace, ATransactionGivenUpOnAFullDiskBeginsAgain)
{
    makeThree();
    bool diskFull = false;
    db::testing::setWriteFault([&](db::testing::FileEvent e, const char*) { return diskFull && e == db::testing::FileEvent::WriteJournal; });
    struct Unset {
        ~Unset() { db::testing::setWriteFault({}); }
    } unset;
    Workspace ws;
    auto dbs = openThree(ws);
    ws.begin();
    dbs[0]->execute(QStringLiteral("UPDATE T SET v = 'lost' WHERE k = 1"));
    db::Savepoint open(*dbs[1]);
    diskFull = true;
    EXPECT_EQ(errorOf([&] { dbs[1]->execute(QStringLiteral("UPDATE T SET v = 'full' WHERE k = 1")); }), db::ErrDiskFull);
    diskFull = false;
    ASSERT_TRUE(ws.inTransaction());
    EXPECT_EQ(dbs[0]->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("old1"));
    EXPECT_NO_THROW(open.rollback());
    // Later changes wait for the commit, which keeps them at the first try.
    dbs[2]->execute(QStringLiteral("UPDATE T SET v = 'after' WHERE k = 1"));
    EXPECT_EQ(readV(path(kFiles[2]), 1).toString(), QStringLiteral("old1"));
    EXPECT_NO_THROW(ws.commit());
    EXPECT_EQ(readV(path(kFiles[2]), 1).toString(), QStringLiteral("after"));
    EXPECT_EQ(readV(path(kFiles[0]), 1).toString(), QStringLiteral("old1"));
}

TEST(Workspace, LockedAndBadFilesAreRefused)
{
    db::setDefaultBusyTimeout(0);
    makeKvFile(path(QStringLiteral("locked.db")), 1, QStringLiteral("x"));
    Database holder;
    holder.open(path(QStringLiteral("locked.db")), Database::Exclusive);
    Workspace ws;
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path(QStringLiteral("locked.db"))); }), db::ErrFileInUse);
    EXPECT_EQ(errorOf([&] { Database d; d.open(path(QStringLiteral("locked.db"))); }), db::ErrFileInUse);
    holder.close();
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path(QStringLiteral("locked.db"))); }), 0);
    db::setDefaultBusyTimeout(2000);
    // Read-only files take no change.
    Workspace ro;
    auto r = ro.openDatabase(path(QStringLiteral("locked.db")), Database::ReadOnly);
    EXPECT_EQ(errorOf([&] { r->execute(QStringLiteral("UPDATE T SET v = 'y'")); }), db::ErrReadOnly);
    EXPECT_EQ(errorOf([&] { r->openRecordset(QStringLiteral("T"))->addNew(); }), db::ErrReadOnly);
}

// A writer's lock (BEGIN IMMEDIATE) lets others read the file but not write it: the probe tells
// it, gives the lock back at once, and tells a workspace's own pending changes from it.
TEST(Workspace, AWritersLockIsToldFromOutsideAndFromWithin)
{
    db::setDefaultBusyTimeout(0);
    const QString file = path(QStringLiteral("written.db"));
    makeKvFile(file, 1, QStringLiteral("x"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Database probe;
    probe.open(file);
    EXPECT_FALSE(probe.writeLockFree());
    EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("x1"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(probe.writeLockFree());
    // The probe kept nothing: another writer takes the lock after it.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    Workspace ws;
    auto d = ws.openDatabase(file);
    ws.begin();
    EXPECT_FALSE(d->isWriting());
    d->execute(QStringLiteral("UPDATE T SET v = 'y' WHERE k = 1"));
    EXPECT_TRUE(d->isWriting());
    EXPECT_FALSE(probe.writeLockFree());
    ws.rollback();
    EXPECT_FALSE(d->isWriting());
    EXPECT_TRUE(probe.writeLockFree());
    db::setDefaultBusyTimeout(2000);
}

TEST(Workspace, TooManyFilesIsAClearError)
{
    Workspace ws;
    std::vector<std::unique_ptr<Database>> dbs;
    int err = 0;
    for (int i = 0; i < 11 && err == 0; ++i) {
        const QString f = path(QStringLiteral("f%1.db").arg(i));
        Database::create(f);
        err = errorOf([&] { dbs.push_back(ws.openDatabase(f)); });
    }
    EXPECT_EQ(err, db::ErrTooManyDatabases);
    EXPECT_EQ(dbs.size(), 10u);
}

struct BadFile {
    const char* name;
    QByteArray (*make)();
    std::vector<int> numbers;
};

class DamagedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedFile, IsRefusedAndLeftAsItWas)
{
    const BadFile bf = GetParam();
    const QString file = path(QStringLiteral("bad.db"));
    const QByteArray bytes = bf.make();
    if (!bytes.isNull()) writeBytes(file, bytes);
    auto check = [&](int n) {
        EXPECT_NE(std::find(bf.numbers.begin(), bf.numbers.end(), n), bf.numbers.end()) << bf.name << ": " << n;
    };
    check(errorOf([&] { Database d; d.open(file); d.tableNames(); d.scalar(QStringLiteral("SELECT count(*) FROM T")); }));
    Workspace ws;
    check(errorOf([&] { auto d = ws.openDatabase(file); d->scalar(QStringLiteral("SELECT count(*) FROM T")); }));
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(QFileInfo::exists(file), !bytes.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    ::testing::Values(
        BadFile{"missing", [] { return QByteArray(); }, {db::ErrFileNotFound}},
        BadFile{"empty", [] { return QByteArray(""); }, {db::ErrUnrecognizedFormat}},
        BadFile{"text", [] { return QByteArray(8192, 'z'); }, {db::ErrUnrecognizedFormat}},
        BadFile{"truncated_header", [] {
                    makeKvFile(path(QStringLiteral("src.db")), 50, QStringLiteral("v"));
                    return readBytes(path(QStringLiteral("src.db"))).left(60);
                }, {db::ErrUnrecognizedFormat, db::ErrDamaged}},
        BadFile{"schema_page_garbled", [] {
                    makeKvFile(path(QStringLiteral("src.db")), 50, QStringLiteral("v"));
                    QByteArray b = readBytes(path(QStringLiteral("src.db")));
                    for (int i = 100; i < 4096; ++i) b[i] = char(0xA5);
                    return b;
                }, {db::ErrDamaged, db::ErrUnrecognizedFormat}},
        BadFile{"table_page_garbled", [] {
                    makeKvFile(path(QStringLiteral("src.db")), 50, QStringLiteral("v"));
                    QByteArray b = readBytes(path(QStringLiteral("src.db")));
                    for (int i = 4096; i < b.size(); ++i) b[i] = char(0x5A);
                    return b;
                }, {db::ErrDamaged}}),
    [](const auto& info) { return std::string(info.param.name); });

// A workspace whose anchor folder is not there anchors in the program's data folder: under a
// test run that folder lies in the run's temporary folders, never in the home it runs under.
TEST(Workspace, WithoutItsAnchorFolderItAnchorsInTheRunsOwnDataFolder)
{
    makeThree();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    EXPECT_FALSE(data.startsWith(QDir::homePath() + u'/')) << data.toStdString();
    EXPECT_TRUE(data.startsWith(QDir::tempPath() + u'/')) << data.toStdString();
    Workspace ws(path(QStringLiteral("missing")));
    auto dbs = openThree(ws);
    const QStringList anchors =
        QDir(data).entryList({QStringLiteral(".rzws-%1-*").arg(::getpid())}, QDir::Files | QDir::Hidden);
    EXPECT_FALSE(anchors.isEmpty()) << data.toStdString();
}
