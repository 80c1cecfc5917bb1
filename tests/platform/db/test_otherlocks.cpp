// Another program's hold on a database file, told from the system's lock table: its kind, only
// another process's, and nothing of this process's own locks touched by asking.
#include "dbholder.h"
#include "dbtestutil.h"
#include "database.h"
#include "otherlocks.h"
#include "workspace.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using db::OtherLock;
using dbtest::path;
using dbtest::makeKvFile;

TEST(OtherLocks, AnotherProgramsHoldIsToldByItsKind)
{
    db::setDefaultBusyTimeout(0);
    struct Case {
        const char* name;
        QString statements;
        OtherLock expected;
    };
    const Case cases[] = {
        {"a writer's lock kept", DbHolder::writerLock(), OtherLock::Writing},
        {"a written transaction kept", DbHolder::openWrite(), OtherLock::Writing},
        {"a read kept for good", DbHolder::readForGood(), OtherLock::Reading},
        {"a read ended at once", QStringLiteral("SELECT count(*) FROM sqlite_master"), OtherLock::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("held%1.db").arg(++n));
        makeKvFile(file, 2, QStringLiteral("x"));
        DbHolder holder;
        ASSERT_TRUE(holder.start(file, c.statements, QStringLiteral("SELECT 1")));
        EXPECT_EQ(db::otherProcessLock(file), c.expected);
        EXPECT_EQ(db::heldByOtherProcess(file), c.expected);
        EXPECT_EQ(holder.finish(), QStringLiteral("end 0 ok"));
        EXPECT_EQ(db::otherProcessLock(file), OtherLock::None);
    }
    EXPECT_EQ(db::otherProcessLock(path(QStringLiteral("missing.db"))), OtherLock::None);
}

// This process's own transaction is no other program's, and asking leaves its locks in place:
// another program still cannot write while the workspace holds its changes.
TEST(OtherLocks, ThisProcesssOwnLocksAreNotOthersAndStayTaken)
{
    db::setDefaultBusyTimeout(0);
    const QString file = path(QStringLiteral("own.db"));
    makeKvFile(file, 2, QStringLiteral("x"));
    db::Workspace ws;
    auto d = ws.openDatabase(file);
    ws.begin();
    d->execute(QStringLiteral("UPDATE T SET v = 'y' WHERE k = 1"));
    EXPECT_EQ(db::otherProcessLock(file), OtherLock::None);
    DbHolder writer;
    EXPECT_FALSE(writer.start(file, DbHolder::writerLock()));
    ws.rollback();
}

namespace {
// A child process that takes a lock on the file with the call given and holds it until the
// parent closes its pipe.
class LockingChild {
public:
    LockingChild(const QString& file, int (*take)(int fd))
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        const QByteArray name = QFile::encodeName(file);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads; the parent's ends
            // of the pipes closed, so that the parent's close is seen.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(name.constData(), O_RDWR);
            const char said = fd >= 0 && take(fd) == 0 ? '1' : '0';
            (void)!::write(ready[1], &said, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char said = '0';
        m_held = ::read(ready[0], &said, 1) == 1 && said == '1';
        ::close(ready[0]);
    }
    ~LockingChild()
    {
        if (m_release >= 0) ::close(m_release);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};
}  // namespace

// Locks another program takes by other calls than the engine's: one on an open file description
// (which the engine's locks meet) is another program's write lock; a whole-file flock (which they
// do not meet) stops nothing.
TEST(OtherLocks, AnOpenFileDescriptionLockCountsAndAFlockDoesNot)
{
    db::setDefaultBusyTimeout(0);
    struct Case {
        const char* name;
        int (*take)(int fd);
        OtherLock expected;
    };
    const Case cases[] = {
        {"open file description lock",
         [](int fd) {
             struct flock l {};
             l.l_type = F_WRLCK;
             l.l_whence = SEEK_SET;
             return ::fcntl(fd, F_OFD_SETLK, &l);
         },
         OtherLock::Writing},
        {"flock", [](int fd) { return ::flock(fd, LOCK_EX); }, OtherLock::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("other%1.db").arg(++n));
        makeKvFile(file, 2, QStringLiteral("x"));
        LockingChild child(file, c.take);
        ASSERT_TRUE(child.held());
        EXPECT_EQ(db::otherProcessLock(file), c.expected);
    }
}

// The lock table is read only for a file whose locks cannot all be taken: a file nobody holds
// costs no reading, a held one is still told. A file with a journal beside it is never locked
// to ask (taking its lock would play the journal back): the journal and the file stay as they
// were, and the table answers.
TEST(OtherLocks, TheTableIsReadOnlyWhereTheFilesLockCannotBeTaken)
{
    db::setDefaultBusyTimeout(0);
    const QString file = path(QStringLiteral("free.db"));
    makeKvFile(file, 2, QStringLiteral("x"));
    quint64 readings = db::lockTableReadings();
    EXPECT_EQ(db::heldByOtherProcess(file), OtherLock::None);
    EXPECT_EQ(db::lockTableReadings(), readings);

    {
        DbHolder holder;
        ASSERT_TRUE(holder.start(file, DbHolder::readForGood(), QStringLiteral("SELECT 1")));
        EXPECT_EQ(db::otherProcessLock(file), OtherLock::Reading);
        EXPECT_GT(db::lockTableReadings(), readings);
        EXPECT_EQ(holder.finish(), QStringLiteral("end 0 ok"));
    }

    // A journal a stopped writer left: its header still says the transaction is open.
    const QString journal = file + QStringLiteral("-journal");
    {
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\x01'));
    }
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    readings = db::lockTableReadings();
    EXPECT_EQ(db::otherProcessLock(file), OtherLock::None);
    EXPECT_GT(db::lockTableReadings(), readings);
    EXPECT_TRUE(QFileInfo::exists(journal));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
