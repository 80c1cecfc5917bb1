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

// Opening a file inside the transaction rolls back, attaches and replays the unsaved writes; the
// savepoints open at that moment must come back at their places, or a later rollback of one
// keeps its changes and its release fails.
TEST(Savepoint, FileOpenedInsideASavepointKeepsItWorking)
{
    struct Case {
        bool writeBeforeOpen;  // the transaction holds writes when the file is opened
        bool release;
    };
    int n = 0;
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.writeBeforeOpen << c.release);
        const QString aFile = QStringLiteral("sp%1a.db").arg(n);
        const QString lateFile = QStringLiteral("sp%1late.db").arg(n++);
        makeKvFile(path(aFile), 3, QStringLiteral("old"));
        makeKvFile(path(lateFile), 3, QStringLiteral("old"));
        db::Workspace ws;
        auto a = ws.openDatabase(path(aFile));
        ws.begin();
        if (c.writeBeforeOpen) a->execute(QStringLiteral("UPDATE T SET v = 'before' WHERE k = 1"));
        {
            db::Savepoint outer(*a);
            a->execute(QStringLiteral("UPDATE T SET v = 'outer' WHERE k = 2"));
            db::Savepoint inner(*a);
            if (c.writeBeforeOpen) a->execute(QStringLiteral("UPDATE T SET v = 'inner' WHERE k = 3"));
            auto late = ws.openDatabase(path(lateFile));
            late->execute(QStringLiteral("DELETE FROM T WHERE k = 1"));
            if (c.release) {
                inner.release();
                outer.release();
            } else {
                inner.rollback();
                EXPECT_EQ(late->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
                EXPECT_EQ(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), QStringLiteral("outer"));
                outer.rollback();
            }
            EXPECT_EQ(late->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), c.release ? 2 : 3);
        }
        EXPECT_EQ(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 2")).toString(), c.release ? QStringLiteral("outer") : QStringLiteral("old2"));
        EXPECT_EQ(a->scalar(QStringLiteral("SELECT v FROM T WHERE k = 1")).toString(), c.writeBeforeOpen ? QStringLiteral("before") : QStringLiteral("old1"));
        ws.commit();
        EXPECT_EQ(readV(path(aFile), 2).toString(), c.release ? QStringLiteral("outer") : QStringLiteral("old2"));
    }
}
