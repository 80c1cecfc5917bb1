// Savepoints inside the workspace's long transaction: a dropped savepoint takes back only its
// own changes, a released one keeps them until the transaction ends either way.
#include "dbtestutil.h"
#include "savepoint.h"

using namespace dbtest;

TEST(Savepoint, RollbackDropsOnlyItsOwnChangesInsideTheTransaction)
{
    makeKvFile(path(QStringLiteral("a.db")), 3, QStringLiteral("old"));
    makeKvFile(path(QStringLiteral("b.db")), 3, QStringLiteral("old"));
    db::Workspace ws;
    auto a = ws.openDatabase(path(QStringLiteral("a.db")));
    auto b = ws.openDatabase(path(QStringLiteral("b.db")));
    ws.begin();
    a->execute(QStringLiteral("UPDATE T SET v = 'before' WHERE k = 1"));
    {
        db::Savepoint outer(*a);
        a->execute(QStringLiteral("UPDATE T SET v = 'kept' WHERE k = 2"));
        {
            db::Savepoint inner(*a);
            a->execute(QStringLiteral("UPDATE T SET v = 'dropped' WHERE k = 1"));
            b->execute(QStringLiteral("DELETE FROM T WHERE k = 3"));
        }  // not released: both files back as they were at its start
        EXPECT_EQ(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), QStringLiteral("before"));
        EXPECT_EQ(b->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
        outer.release();
    }
    EXPECT_TRUE(ws.inTransaction());
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), QStringLiteral("kept"));
    ws.rollback();
    EXPECT_EQ(readV(path(QStringLiteral("a.db")), 2).toString(), QStringLiteral("old2"));

    ws.begin();
    {
        db::Savepoint sp(*a);
        a->execute(QStringLiteral("UPDATE T SET v = 'saved' WHERE k = 2"));
        sp.release();
    }
    ws.commit();
    EXPECT_EQ(readV(path(QStringLiteral("a.db")), 2).toString(), QStringLiteral("saved"));
    EXPECT_EQ(readV(path(QStringLiteral("a.db")), 1).toString(), QStringLiteral("old1"));
}
