// Another program's hold on a database file, told from the system's lock table: its kind, only
// another process's, and nothing of this process's own locks touched by asking.
#include "dbholder.h"
#include "dbtestutil.h"
#include "database.h"
#include "otherlocks.h"
#include "workspace.h"

#include <gtest/gtest.h>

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
