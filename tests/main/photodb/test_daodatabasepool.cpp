// The database pool over real files: one transaction across every file of the work, the safety
// copies, compaction that never loses the file, and bad files refused without harm.
#include "compaction.h"
#include "daodatabasepool.h"
#include "daotable.h"
#include "database.h"
#include "dberror.h"
#include "filelayer.h"
#include "photosaveasidestore.h"
#include "photodbtestutil.h"
#include "workspace.h"

#include "killpoint.h"
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pdbtest;

namespace {
const QStringList kFiles = {QStringLiteral("Photo.mdb"), QStringLiteral("Construction.mdb"), QStringLiteral("TreeFrm.mdb")};

QByteArray readBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString nameOf(const QString& file, int id = 1)
{
    return readScalar(file, QStringLiteral("SELECT Name FROM T WHERE ID = ?"), {id}).toString();
}

class Pool : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& f : kFiles) makeSampleFile(path(f), 3);
        ASSERT_EQ(pool.OpenWorkspace(), 0);
    }
    std::vector<CDaoDatabase*> openAll()
    {
        std::vector<CDaoDatabase*> dbs;
        for (const QString& f : kFiles) {
            CDaoDatabase* d = pool.GetDatabase(path(f));
            EXPECT_NE(d, nullptr) << f.toStdString() << " " << pool.LastError().toStdString();
            dbs.push_back(d);
        }
        // Their opening copies, placed off this thread, in their places.
        WaitForSafetyCopies();
        return dbs;
    }
    // Writes through table accessors attached to the pool's databases, as the work's classes do.
    static void writeAll(const std::vector<CDaoDatabase*>& dbs, const QString& name)
    {
        for (CDaoDatabase* d : dbs) {
            CDaoTable t;
            ASSERT_EQ(t.AttachDatabase(d), 0);
            ASSERT_EQ(t.Execute(QStringLiteral("UPDATE T SET Name = %1 WHERE ID = 1").arg(CDaoTable::MakeSqlString(name))), 0);
            ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO T (ID, Name) VALUES (?, ?)"), dbConsistent, {100 + int(d->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt()), name}), 0);
            t.CloseRecordset(0);
        }
    }
    static void expectFiles(const QString& name, int rows)
    {
        for (const QString& f : kFiles) {
            SCOPED_TRACE(f.toStdString());
            EXPECT_EQ(nameOf(path(f)), name);
            EXPECT_EQ(readScalar(path(f), QStringLiteral("SELECT count(*) FROM T")).toInt(), rows);
        }
    }

    CDaoDatabasePool pool;
};
}  // namespace

TEST_F(Pool, OneDatabasePerFileWhateverTheSpelling)
{
    EXPECT_EQ(pool.OpenWorkspace(), 11);
    EXPECT_TRUE(pool.IsWorkspaceOpen());
    EXPECT_FALSE(pool.IsInTransaction());
    EXPECT_EQ(pool.GetDatabase(QString()), nullptr);
    const QString file = path(kFiles[0]);
    CDaoDatabase* d = pool.GetDatabase(file);
    ASSERT_NE(d, nullptr);
    WaitForSafetyCopies();
    EXPECT_TRUE(pool.IsInTransaction());
    const QString opCopy = TestEnv::root() + QStringLiteral("/Backup/OP_Photo.mdb");
    ASSERT_TRUE(QFileInfo::exists(opCopy));
    ASSERT_TRUE(QFile::remove(opCopy));

    QDir().mkpath(TestEnv::root() + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::link(TestEnv::root(), TestEnv::root() + QStringLiteral("/sub/link")));
    for (const QString& spelling : {file, TestEnv::root() + QStringLiteral("/./sub/../Photo.mdb"),
                                    TestEnv::root() + QStringLiteral("//Photo.mdb"), TestEnv::root() + QStringLiteral("/sub/link/Photo.mdb")}) {
        EXPECT_EQ(pool.GetDatabase(spelling), d) << spelling.toStdString();
    }
    EXPECT_EQ(pool.GetDatabaseCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(opCopy));  // no second copy, no second compaction
    // The key a caller may keep with the object is the one every spelling leads to.
    EXPECT_EQ(pool.PooledKeyOf(d), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(pool.PooledKeyOf(nullptr), QString());
}

TEST(PoolWithoutWork, TheApplicationPoolIsForgottenWithThePool)
{
    EXPECT_EQ(GetApplicationDatabasePool(), nullptr);
    {
        CDaoDatabasePool pool;
        SetApplicationDatabasePool(&pool);
        EXPECT_EQ(GetApplicationDatabasePool(), &pool);
    }
    EXPECT_EQ(GetApplicationDatabasePool(), nullptr);
}

namespace {
// Two pools that are static objects, each with a database open at exit, the first of them having
// closed one before (so the list of closed databases is made after both pools); reversed: the
// pool made second is the one that closed first.
[[noreturn]] void exitWithTwoStaticPools(const QString& folder, bool reversed)
{
    const QString files[2] = {folder + QStringLiteral("/A.mdb"), folder + QStringLiteral("/B.mdb")};
    for (const QString& f : files) {
        QFile::remove(f);
        makeSampleFile(f, 1);
    }
    CDaoDatabasePool* pools[2];
    if (!reversed) {
        static CDaoDatabasePool made1;
        static CDaoDatabasePool made2;
        pools[0] = &made1;
        pools[1] = &made2;
    } else {
        static CDaoDatabasePool made1;
        static CDaoDatabasePool made2;
        pools[0] = &made2;
        pools[1] = &made1;
    }
    for (int i = 0; i < 2; ++i)
        if (pools[i]->OpenWorkspace() != 0 || !pools[i]->GetDatabase(files[i])) std::_Exit(3);
    pools[0]->CloseAll();
    pools[0]->OpenWorkspace();
    if (!pools[0]->GetDatabase(files[0])) std::_Exit(4);
    std::exit(0);
}
}  // namespace

// Pools that are static objects end with the program in either order, and the databases they
// closed are freed once.
TEST(PoolWithoutWork, StaticPoolsEndWithTheProgramInEitherOrder)
{
    // Each side in a fresh copy of this program, which has closed no pool before; it works in
    // this test's folder (its own has none).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray kFolder = "RZ_TEST_STATIC_POOLS_FOLDER";
    const QString folder = qEnvironmentVariableIsSet(kFolder) ? qEnvironmentVariable(kFolder) : TestEnv::root();
    ASSERT_FALSE(folder.isEmpty());
    qputenv(kFolder, folder.toLocal8Bit());
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        EXPECT_EXIT(exitWithTwoStaticPools(folder, reversed), ::testing::ExitedWithCode(0), "");
    }
    qunsetenv(kFolder);
}

TEST(PoolWithoutWork, NothingToSaveOrClose)
{
    makeSampleFile(path(QStringLiteral("Photo.mdb")), 1);
    CDaoDatabasePool pool;
    EXPECT_EQ(pool.CloseAll(), 1);  // no workspace
    EXPECT_EQ(pool.GetDatabase(path(QStringLiteral("Photo.mdb"))), nullptr);
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    EXPECT_EQ(pool.CommitAll(), 1);
    EXPECT_EQ(pool.RollbackAll(), 1);
    EXPECT_FALSE(QFileInfo::exists(TestEnv::root() + QStringLiteral("/Backup")));
    EXPECT_EQ(pool.CloseAll(), 0);
}

TEST_F(Pool, SaveAndDiscardCoverEveryFileAtOnce)
{
    auto dbs = openAll();
    writeAll(dbs, QStringLiteral("first"));
    // Nothing reaches the files before the save.
    expectFiles(QStringLiteral("n1"), 3);

    EXPECT_EQ(pool.RollbackAll(), 0);
    expectFiles(QStringLiteral("n1"), 3);
    for (CDaoDatabase* d : dbs) {
        EXPECT_TRUE(d->isOpen());
        EXPECT_EQ(d->scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), QStringLiteral("n1"));
    }
    EXPECT_TRUE(pool.IsInTransaction());

    writeAll(dbs, QStringLiteral("saved \"|ポ"));
    ASSERT_EQ(pool.CommitAll(), 0) << pool.LastError().toStdString();
    expectFiles(QStringLiteral("saved \"|ポ"), 4);
    for (const QString& f : kFiles) {
        SCOPED_TRACE(f.toStdString());
        const QString backup = TestEnv::root() + QStringLiteral("/Backup/");
        EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + f), QStringLiteral("saved \"|ポ"));
        EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + f), QStringLiteral("n1"));
    }
    EXPECT_TRUE(pool.IsInTransaction());
    for (CDaoDatabase* d : dbs) EXPECT_TRUE(d->isOpen());

    // Changed again, then discarded: back to the save, not to the first opening.
    writeAll(dbs, QStringLiteral("discarded"));
    EXPECT_EQ(pool.RollbackAll(), 0);
    expectFiles(QStringLiteral("saved \"|ポ"), 4);
    for (CDaoDatabase* d : dbs)
        EXPECT_EQ(d->scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), QStringLiteral("saved \"|ポ"));

    // Unsaved changes at exit are rolled back.
    writeAll(dbs, QStringLiteral("at exit"));
}

TEST_F(Pool, DestructionDiscardsWhatWasNotSaved)
{
    {
        CDaoDatabasePool local;
        ASSERT_EQ(local.OpenWorkspace(), 0);
        std::vector<CDaoDatabase*> dbs;
        for (const QString& f : kFiles) dbs.push_back(local.GetDatabase(path(f)));
        writeAll(dbs, QStringLiteral("saved"));
        ASSERT_EQ(local.CommitAll(), 0);
        writeAll(dbs, QStringLiteral("not saved"));
    }
    expectFiles(QStringLiteral("saved"), 4);
    for (const QString& f : kFiles) {
        EXPECT_FALSE(QFileInfo::exists(path(f) + QStringLiteral("-journal")));
    }
}

TEST_F(Pool, ReopenedAfterSaveGivesExactlyWhatWasWritten)
{
    CDaoDatabase* d = pool.GetDatabase(path(kFiles[0]));
    ASSERT_NE(d, nullptr);
    {
        CDaoRecordsetEx rs;
        rs.SetDatabase(d);
        ASSERT_EQ(rs.Open(dbOpenDynaset, QStringLiteral("SELECT * FROM T"), dbConsistent), 0);
        ASSERT_EQ(rs.AddNewRecord(), 0);
        EXPECT_EQ(rs.SetFieldLong(QStringLiteral("ID"), -7), 0);
        EXPECT_EQ(rs.SetFieldString(QStringLiteral("Name"), QStringLiteral("工事｜\"写真\"\\")), 0);
        EXPECT_EQ(rs.SetFieldBool(QStringLiteral("Flag"), 1), 0);
        EXPECT_EQ(rs.SetFieldShort(QStringLiteral("Num"), -12), 0);
        EXPECT_EQ(rs.SetFieldDouble(QStringLiteral("Amount"), 0.1), 0);
        EXPECT_EQ(rs.SetFieldDate(QStringLiteral("Taken"), DbDateTime{1999, 12, 31, 23, 59, 58}), 0);
        EXPECT_EQ(rs.SetFieldByte(QStringLiteral("B"), 200), 0);
        EXPECT_EQ(rs.SetFieldString(QStringLiteral("Note"), QString(5000, QChar(0x5199))), 0);
    }
    ASSERT_EQ(pool.CommitAll(), 0);
    ASSERT_EQ(pool.CloseAll(), 0);
    EXPECT_FALSE(d == nullptr);

    CDaoDatabasePool next;
    ASSERT_EQ(next.OpenWorkspace(), 0);
    CDaoDatabase* again = next.GetDatabase(path(kFiles[0]));
    ASSERT_NE(again, nullptr);
    CDaoRecordsetEx rs;
    rs.SetDatabase(again);
    ASSERT_EQ(rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T WHERE ID = -7"), dbReadOnly), 0);
    ASSERT_EQ(rs.GetRecordCount(), 1);
    QString name, note;
    int flag = 0;
    qint16 num = 0;
    double amount = 0;
    DbDateTime taken;
    quint8 b = 0;
    EXPECT_EQ(rs.GetFieldString(QStringLiteral("Name"), &name), 0);
    EXPECT_EQ(rs.GetFieldBool(QStringLiteral("Flag"), &flag), 0);
    EXPECT_EQ(rs.GetFieldShort(QStringLiteral("Num"), &num), 0);
    EXPECT_EQ(rs.GetFieldDouble(QStringLiteral("Amount"), &amount), 0);
    EXPECT_EQ(rs.GetFieldDate(QStringLiteral("Taken"), &taken), 0);
    EXPECT_EQ(rs.GetFieldByte(QStringLiteral("B"), &b), 0);
    EXPECT_EQ(rs.GetFieldString(QStringLiteral("Note"), &note), 0);
    EXPECT_EQ(name, QStringLiteral("工事｜\"写真\"\\"));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(num, -12);
    EXPECT_EQ(amount, 0.1);
    EXPECT_EQ(taken, (DbDateTime{1999, 12, 31, 23, 59, 58}));
    EXPECT_EQ(b, 200);
    EXPECT_EQ(note, QString(5000, QChar(0x5199)));
}

TEST_F(Pool, CloseAllEndsTheWorkAndTheNextOneBeginsAfresh)
{
    auto dbs = openAll();
    writeAll(dbs, QStringLiteral("unsaved"));
    EXPECT_EQ(pool.CloseAll(), 0);
    // A kept object is known gone without touching the files.
    for (CDaoDatabase* d : dbs) EXPECT_EQ(pool.PooledKeyOf(d), QString());
    EXPECT_FALSE(pool.IsInTransaction());
    EXPECT_FALSE(pool.IsWorkspaceOpen());
    EXPECT_EQ(pool.GetDatabaseCount(), 0);
    expectFiles(QStringLiteral("n1"), 3);
    EXPECT_EQ(pool.OpenWorkspace(), 11);  // the workspace object stays

    // The next work: the same pool opens, copies and begins a transaction again.
    QFile::remove(TestEnv::root() + QStringLiteral("/Backup/OP_Photo.mdb"));
    CDaoDatabase* d = pool.GetDatabase(path(kFiles[0]));
    ASSERT_NE(d, nullptr);
    WaitForSafetyCopies();
    EXPECT_TRUE(pool.IsWorkspaceOpen());
    EXPECT_TRUE(pool.IsInTransaction());
    EXPECT_TRUE(QFileInfo::exists(TestEnv::root() + QStringLiteral("/Backup/OP_Photo.mdb")));
    writeAll({d}, QStringLiteral("second work"));
    EXPECT_EQ(pool.CommitAll(), 0);
    EXPECT_EQ(nameOf(path(kFiles[0])), QStringLiteral("second work"));
}

// What a pane or store kept of the work's databases past CloseAll (or past the pool itself) is
// a closed object, never freed memory: a table takes its file from the pool again, any other use
// is refused naming the file.
TEST_F(Pool, HoldersOfClosedDatabasesTakeTheFileAgainOrAreRefused)
{
    struct Rows : CDaoTable {
        int open() { return OpenQuery(QStringLiteral("Photo.mdb"), dbOpenDynaset, QStringLiteral("SELECT * FROM T"), 0); }
    };
    SetApplicationDatabasePool(&pool);
    Rows rows;
    rows.SetFolder(TestEnv::root() + QLatin1Char('/'));
    ASSERT_EQ(rows.open(), 0);
    CDaoDatabase* kept = rows.GetDatabase();
    ASSERT_NE(kept, nullptr);
    rows.CloseRecordset(0);
    writeAll({kept}, QStringLiteral("unsaved"));
    EXPECT_EQ(pool.CloseAll(), 0);

    const int staleBefore = db::staleUseCount();
    try {
        kept->execute(QStringLiteral("UPDATE T SET Name = 'late'"));
        ADD_FAILURE() << "a closed database took a write";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), db::ErrObjectClosed);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Photo.mdb"))) << e.message().toStdString();
    }
    EXPECT_EQ(db::staleUseCount(), staleBefore + 1);

    // The table finds its database closed and takes the file from the pool again, and says so.
    const int holdsBefore = StaleDatabaseHolds();
    ASSERT_EQ(rows.open(), 0);
    EXPECT_EQ(StaleDatabaseHolds(), holdsBefore + 1);
    EXPECT_NE(rows.GetDatabase(), kept);
    EXPECT_TRUE(pool.HoldsDatabase(path(QStringLiteral("Photo.mdb"))));
    EXPECT_EQ(rows.GetRecordCount(), 3) << "the closing kept unsaved rows";
    rows.CloseRecordset(0);

    // A schema step that hands the file to the pool's database counts its stale hold once.
    struct Schema : CDaoTable {
        int use(const QString& file)
        {
            bool openedHere = false;
            return UseSchemaDatabase(file, &openedHere);
        }
    };
    Schema schema;
    ASSERT_EQ(schema.use(path(QStringLiteral("Photo.mdb"))), 0);
    EXPECT_EQ(pool.CloseAll(), 0);
    ASSERT_NE(pool.GetDatabase(path(QStringLiteral("Photo.mdb"))), nullptr);
    const int schemaHoldsBefore = StaleDatabaseHolds();
    ASSERT_EQ(schema.use(path(QStringLiteral("Photo.mdb"))), 0);
    EXPECT_EQ(StaleDatabaseHolds(), schemaHoldsBefore + 1);
    SetApplicationDatabasePool(nullptr);

    // A pool that is gone leaves its databases closed, not freed.
    CDaoDatabase* orphan = nullptr;
    {
        CDaoDatabasePool other;
        ASSERT_EQ(other.OpenWorkspace(), 0);
        orphan = other.GetDatabase(path(QStringLiteral("Construction.mdb")));
        ASSERT_NE(orphan, nullptr);
    }
    EXPECT_FALSE(orphan->isOpen());
    EXPECT_THROW(orphan->scalar(QStringLiteral("SELECT count(*) FROM T")), db::DbError);
    EXPECT_EQ(db::staleUseCount(), staleBefore + 2);
}

TEST_F(Pool, OpeningCompactsTheFile)
{
    const QString file = path(QStringLiteral("Big.mdb"));
    makeSampleFile(file, 0);
    {
        db::Database d;
        d.open(file);
        db::Transaction tx(d);
        for (int i = 0; i < 300; ++i) d.execute(QStringLiteral("INSERT INTO T (ID, Note) VALUES (?, ?)"), {i, QString(1000, QLatin1Char('x'))});
        d.execute(QStringLiteral("DELETE * FROM T WHERE ID > 0"));
        tx.commit();
    }
    const qint64 before = QFileInfo(file).size();
    ASSERT_NE(pool.GetDatabase(file), nullptr);
    WaitForSafetyCopies();
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_EQ(QFileInfo(TestEnv::root() + QStringLiteral("/Backup/OP_Big.mdb")).size(), before);  // the copy is of the file as found
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".ORG")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".NEW")));
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
}

// A file with no free page has nothing to give back: its pages stay as they are (no copy written,
// read or flushed), and it takes the fresh identity a compaction gives all the same.
TEST_F(Pool, AnOpeningCompactsOnlyWhereItGains)
{
    const QString file = path(kFiles[2]);
    const QByteArray before = readBytes(file);
    ASSERT_EQ(before.mid(36, 4), QByteArray(4, '\0')) << "the file has free pages";
    ASSERT_NE(pool.GetDatabase(file), nullptr);
    const QByteArray after = readBytes(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after.mid(68, 4), before.mid(68, 4)) << "the identity was not renewed";
    EXPECT_EQ(after.left(68) + after.mid(72), before.left(68) + before.mid(72));
    for (const char* s : {".ORG", ".NEW", ".compacting"}) EXPECT_FALSE(QFileInfo::exists(file + QString::fromLatin1(s))) << s;
}

TEST_F(Pool, CompactionResultsAndFailures)
{
    EXPECT_EQ(pool.CompactDatabaseFile(QString()), 2);
    const QString missing = path(QStringLiteral("missing.mdb"));
    EXPECT_EQ(pool.CompactDatabaseFile(missing), 24);
    for (const char* s : {"", ".ORG", ".NEW"}) EXPECT_FALSE(QFileInfo::exists(missing + QString::fromLatin1(s)));

    const QString file = path(kFiles[0]);
    const QByteArray before = readBytes(file);
    for (auto fault : {db::testing::CompactionFault::AfterCompactedCopy, db::testing::CompactionFault::AfterMoveAside}) {
        db::testing::setCompactionFault(fault);
        EXPECT_EQ(pool.CompactDatabaseFile(file), 1);
        db::testing::setCompactionFault(db::testing::CompactionFault::None);
        EXPECT_EQ(readBytes(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".ORG")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".NEW")));
    }
    // A failed compaction does not stop the opening.
    db::testing::setCompactionFault(db::testing::CompactionFault::AfterMoveAside);
    CDaoDatabase* d = pool.GetDatabase(file);
    db::testing::setCompactionFault(db::testing::CompactionFault::None);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 3);
    // A file the pool has open is not compacted under it.
    EXPECT_EQ(pool.CompactDatabaseFile(file), 1);
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 3);
}

TEST_F(Pool, AnInterruptedCompactionIsRepairedBeforeOpening)
{
    // A run killed after the original was moved aside: only ".ORG" holds the database.
    const QString file = path(kFiles[1]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::testing::setKillPoint(QStringLiteral("compaction-after-move-aside:") + QFileInfo(file).fileName());
        try {
            db::compactDatabaseFile(file);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_FALSE(QFileInfo::exists(file));
    CDaoDatabase* d = pool.GetDatabase(file);
    ASSERT_NE(d, nullptr) << pool.LastError().toStdString();
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), QStringLiteral("n1"));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".ORG")));
}

// A file unchanged since this process copied it is copied once: the first save's copy of a file
// it did not write is the opening's copy under a second name, and a second opening of an
// unchanged file keeps its copy. A copy is never changed through its other name: a save that
// writes the file, another program's change, the album copies' own updating, each gives the
// copy a file of its own.
TEST_F(Pool, AFileUnchangedSinceItsCopyIsCopiedOnce)
{
    const QString backup = TestEnv::root() + QStringLiteral("/Backup/");
    auto inode = [](const QString& file) {
        struct stat st;
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    auto dbs = openAll();
    writeAll({dbs[0]}, QStringLiteral("saved"));
    ASSERT_EQ(pool.CommitAll(), 0) << pool.LastError().toStdString();
    EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + kFiles[0]), QStringLiteral("saved"));
    EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + kFiles[0]), QStringLiteral("n1"));
    EXPECT_NE(inode(backup + QStringLiteral("SV_") + kFiles[0]), inode(backup + QStringLiteral("OP_") + kFiles[0]));
    for (const QString& f : {kFiles[1], kFiles[2]}) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + f), QStringLiteral("n1"));
        EXPECT_EQ(inode(backup + QStringLiteral("SV_") + f), inode(backup + QStringLiteral("OP_") + f));
    }
    const quint64 unchangedCopy = inode(backup + QStringLiteral("OP_") + kFiles[1]);
    ASSERT_EQ(pool.CloseAll(), 0);

    // Another program changes one file while the work is closed.
    {
        db::Database d;
        d.open(path(kFiles[2]));
        d.execute(QStringLiteral("UPDATE T SET Name = 'other' WHERE ID = 1"));
    }
    dbs = openAll();
    EXPECT_EQ(inode(backup + QStringLiteral("OP_") + kFiles[1]), unchangedCopy);
    // The saved file's opening copy is its saved copy.
    EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + kFiles[0]), QStringLiteral("saved"));
    EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + kFiles[2]), QStringLiteral("other"));
    EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + kFiles[2]), QStringLiteral("n1"));

    writeAll({dbs[1]}, QStringLiteral("later"));
    ASSERT_EQ(pool.CommitAll(), 0) << pool.LastError().toStdString();
    EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + kFiles[1]), QStringLiteral("later"));
    EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + kFiles[1]), QStringLiteral("n1"));
    ASSERT_EQ(pool.CloseAll(), 0);

    // The album copies' updater writes a copy in place after the first time: a copy with a second
    // name is replaced whole instead.
    const QString twin = backup + QStringLiteral("OP_") + kFiles[0];
    ASSERT_EQ(inode(twin), inode(backup + QStringLiteral("SV_") + kFiles[0]));
    const QByteArray kept = readBytes(twin);
    {
        db::Database d;
        d.open(path(kFiles[0]));
        d.execute(QStringLiteral("UPDATE T SET Name = 'updated' WHERE ID = 1"));
    }
    ASSERT_EQ(BackupDatabaseFile(path(kFiles[0]), QStringLiteral("SV_"), QStringLiteral("Backup")), 1);
    EXPECT_EQ(nameOf(backup + QStringLiteral("SV_") + kFiles[0]), QStringLiteral("updated"));
    EXPECT_EQ(readBytes(twin), kept);
}

// A file lost and made again, empty, by this process: the copies of the lost one stay through
// its opening and its saves. A file made before its copies were taken renews them as usual.
TEST_F(Pool, AFileMadeAnewLeavesTheCopiesOfTheLostOne)
{
    writeAll(openAll(), QStringLiteral("precious"));
    ASSERT_EQ(pool.CommitAll(), 0);
    ASSERT_EQ(pool.CloseAll(), 0);
    const QString file = path(kFiles[0]);
    const QString op = TestEnv::root() + QStringLiteral("/Backup/OP_") + kFiles[0];
    const QString sv = TestEnv::root() + QStringLiteral("/Backup/SV_") + kFiles[0];
    for (const QString& copy : {op, sv}) {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);  // an earlier run's
    }
    ASSERT_TRUE(QFile::remove(file));
    makeSampleFile(file, 0);

    CDaoDatabase* made = pool.GetDatabase(file);
    ASSERT_NE(made, nullptr);
    CDaoDatabase* tree = pool.GetDatabase(path(kFiles[2]));
    ASSERT_NE(tree, nullptr);
    writeAll({made, tree}, QStringLiteral("after"));
    ASSERT_EQ(pool.CommitAll(), 0);
    EXPECT_EQ(nameOf(op), QStringLiteral("n1"));
    EXPECT_EQ(nameOf(sv), QStringLiteral("precious"));
    EXPECT_EQ(nameOf(TestEnv::root() + QStringLiteral("/Backup/OP_") + kFiles[2]), QStringLiteral("precious"));
    EXPECT_EQ(nameOf(TestEnv::root() + QStringLiteral("/Backup/SV_") + kFiles[2]), QStringLiteral("after"));
}

// A save of an album numbers the album folder's files inside the commit and renews the photo
// file store after it; a save that fails on a full disk leaves the store as at the last save.
TEST_F(Pool, CommitAndSettleTiesTheFileStoreToTheCommit)
{
    const QString album = TestEnv::root();
    const QString common = TestEnv::makeFolder(QStringLiteral("common")) + QStringLiteral("Common.mdb");
    makeSampleFile(common, 1);
    QFile(album + QStringLiteral("/album00.ZAZOREDOZI")).open(QIODevice::WriteOnly);
    auto userVersion = [](const QString& file) {
        db::Database d;
        d.open(file);
        return d.userVersion();
    };
    auto addPhoto = [&](CPhotoSaveAsideStore& store, const QString& name) {
        ASSERT_EQ(store.PreUpdateFile(album + u'/' + name), 1);
        QFile f(album + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const QString backup = album + QStringLiteral("$BA$");
    bool diskFull = false;
    // The commit's first write to a database file finds the disk full (its rollback then finds room).
    db::testing::setWriteFault([&](db::testing::FileEvent e, const char*) {
        if (!diskFull || e != db::testing::FileEvent::WriteDatabase) return false;
        diskFull = false;
        return true;
    });
    struct Unset {
        ~Unset() { db::testing::setWriteFault({}); }
    } unset;

    CPhotoSaveAsideStore store;
    ASSERT_EQ(CDaoDatabasePool::OpenFileStore(store, album + u'/'), 1);
    EXPECT_EQ(store.GetSaveNumber(), 1);  // what new files hold
    auto dbs = openAll();
    ASSERT_NE(pool.GetDatabase(common), nullptr);
    addPhoto(store, QStringLiteral("P1_1.jpg"));
    writeAll(dbs, QStringLiteral("saved"));
    ASSERT_EQ(pool.CommitAndSettle(store), 0) << pool.LastError().toStdString();
    EXPECT_EQ(store.GetSaveNumber(), 2);
    for (const QString& f : kFiles) EXPECT_EQ(userVersion(path(f)), 2) << f.toStdString();
    EXPECT_EQ(userVersion(common), 1);  // another folder's file is no part of the album's count
    EXPECT_EQ(QDir(backup).entryList(QDir::Files), QStringList{QStringLiteral("album00.ZAZOREDOZI")});

    addPhoto(store, QStringLiteral("P2_1.jpg"));
    writeAll(dbs, QStringLiteral("unsaved"));
    diskFull = true;
    EXPECT_EQ(pool.CommitAndSettle(store), 1);
    EXPECT_EQ(pool.LastErrorNumber(), db::ErrDiskFull) << pool.LastError().toStdString();
    EXPECT_EQ(store.GetSaveNumber(), 2);
    EXPECT_EQ(QDir(backup).entryList(QDir::Files), (QStringList{QStringLiteral("$DE$P2_1.jpg"), QStringLiteral("album00.ZAZOREDOZI")}));
    ASSERT_EQ(pool.CloseAll(), 0);
    expectFiles(QStringLiteral("saved"), 4);
    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_TRUE(QFileInfo::exists(album + QStringLiteral("/P1_1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("/P2_1.jpg")));
}

TEST_F(Pool, BadFilesAreRefusedAndLeftAsTheyWere)
{
    const QString text = path(QStringLiteral("Text.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database\n");
    }
    const QString missing = path(QStringLiteral("missing.mdb"));
    const QByteArray textBefore = readBytes(text);
    EXPECT_EQ(pool.GetDatabase(text), nullptr);
    EXPECT_FALSE(pool.LastError().isEmpty());
    EXPECT_EQ(readBytes(text), textBefore);
    EXPECT_EQ(pool.GetDatabase(missing), nullptr);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A file another holds exclusively.
    const int timeout = db::defaultBusyTimeout();
    db::setDefaultBusyTimeout(0);
    const QString locked = path(kFiles[2]);
    {
        db::Database holder;
        holder.open(locked, db::Database::Exclusive);
        holder.beginTransaction();
        holder.execute(QStringLiteral("UPDATE T SET Name = 'holder'"));
        EXPECT_EQ(pool.GetDatabase(locked), nullptr);
        holder.rollbackTransaction();
    }
    db::setDefaultBusyTimeout(timeout);

    // None of this disturbed the pool: good files open and save.
    EXPECT_EQ(pool.GetDatabaseCount(), 0);
    auto dbs = openAll();
    writeAll(dbs, QStringLiteral("fine"));
    EXPECT_EQ(pool.CommitAll(), 0);
    expectFiles(QStringLiteral("fine"), 4);
}

TEST_F(Pool, TheEnginesFileLimitGivesNull)
{
    std::vector<CDaoDatabase*> dbs = openAll();
    int opened = 3;
    CDaoDatabase* last = nullptr;
    for (int i = 0; i < 10; ++i) {
        const QString f = path(QStringLiteral("Extra%1.mdb").arg(i));
        makeSampleFile(f, 1);
        last = pool.GetDatabase(f);
        if (!last) break;
        ++opened;
    }
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(opened, 10);
    EXPECT_EQ(pool.GetDatabaseCount(), 10);
    writeAll(dbs, QStringLiteral("still saves"));
    EXPECT_EQ(pool.CommitAll(), 0);
    expectFiles(QStringLiteral("still saves"), 4);
}

TEST_F(Pool, AKillBeforeTheSaveLeavesTheLastSave)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CDaoDatabasePool child;
        child.OpenWorkspace();
        std::vector<CDaoDatabase*> dbs;
        for (const QString& f : kFiles) dbs.push_back(child.GetDatabase(path(f)));
        for (CDaoDatabase* d : dbs) d->execute(QStringLiteral("UPDATE T SET Name = 'saved' WHERE ID = 1"));
        if (child.CommitAll() != 0) ::_exit(3);
        for (CDaoDatabase* d : dbs) d->execute(QStringLiteral("UPDATE T SET Name = 'lost' WHERE ID = 1"));
        for (CDaoDatabase* d : dbs)
            for (int i = 10; i < 400; ++i) d->execute(QStringLiteral("INSERT INTO T (ID, Note) VALUES (?, ?)"), {i, QString(500, QLatin1Char('y'))});
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    expectFiles(QStringLiteral("saved"), 3);

    // The next opening through a pool sees the same, and its copy does too.
    auto dbs = openAll();
    for (CDaoDatabase* d : dbs) EXPECT_EQ(d->checkIntegrity(), QString());
    EXPECT_EQ(nameOf(TestEnv::root() + QStringLiteral("/Backup/OP_Photo.mdb")), QStringLiteral("saved"));
}

TEST_F(Pool, AFullDiskDuringTheSaveFailsAndLeavesTheLastSave)
{
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toParent[0]);
        CDaoDatabasePool child;
        child.OpenWorkspace();
        std::vector<CDaoDatabase*> dbs;
        for (const QString& f : kFiles) dbs.push_back(child.GetDatabase(path(f)));
        for (CDaoDatabase* d : dbs) {
            d->execute(QStringLiteral("UPDATE T SET Name = 'new' WHERE ID = 1"));
            for (int i = 10; i < 60; ++i) d->execute(QStringLiteral("INSERT INTO T (ID, Note) VALUES (?, ?)"), {i, QString(2000, QLatin1Char('x'))});
        }
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int result[2] = {child.CommitAll(), child.LastError().isEmpty() ? 0 : 1};
        (void)!::write(toParent[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(toParent[1]);
    int result[2] = {-1, -1};
    ASSERT_EQ(::read(toParent[0], result, sizeof result), ssize_t(sizeof result));
    ::close(toParent[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 1);  // the reason is kept
    expectFiles(QStringLiteral("n1"), 3);
    for (const QString& f : kFiles) {
        db::Database d;
        d.open(path(f), db::Database::ReadOnly);
        EXPECT_EQ(d.checkIntegrity(), QString());
    }
}

// A run killed while it wrote a safety copy leaves the copy's ".tmp" (and its journal) in
// "Backup"; the next opening of the file clears them and keeps the whole copies.
TEST_F(Pool, HalfWrittenSafetyCopiesOfAKilledRunGoWithTheNextOpening)
{
    const QString backup = TestEnv::root() + QStringLiteral("/Backup/");
    ASSERT_TRUE(QDir().mkpath(backup));
    const QString file = path(kFiles[0]);
    const QStringList stale = {QStringLiteral("OP_Photo.mdb.tmp"), QStringLiteral("SV_Photo.mdb.tmp"), QStringLiteral("SV_Photo.mdb.tmp-journal")};
    for (const QString& name : stale) {
        QFile f(backup + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    ASSERT_TRUE(QFile::copy(file, backup + QStringLiteral("SV_Photo.mdb")));
    ASSERT_NE(pool.GetDatabase(file), nullptr);
    WaitForSafetyCopies();
    for (const QString& name : stale) EXPECT_FALSE(QFileInfo::exists(backup + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("OP_Photo.mdb")));
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("SV_Photo.mdb")));
}

// The opening's copies of every database, taken together: each whole with its own rows, counted,
// a missing or unreadable file skipped without harm to the others; a later call keeps the copies
// of the files that did not change since and copies anew only the one that did.
TEST_F(Pool, CopiesTakenTogetherAreEachWholeAndKeptWhileTheirFileIsUnchanged)
{
    const QString backup = TestEnv::root() + QStringLiteral("/Backup/");
    auto inode = [](const QString& file) {
        struct stat st;
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    QFile broken(path(QStringLiteral("Broken.mdb")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();
    QStringList files;
    for (const QString& f : kFiles) files << path(f);
    files << path(QStringLiteral("Missing.mdb")) << path(QStringLiteral("Broken.mdb"));

    EXPECT_EQ(BackupPooledDatabaseFiles(files, QStringLiteral("OP_"), QStringLiteral("Backup")), 3);
    QList<quint64> copies;
    for (const QString& f : kFiles) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + f), QStringLiteral("n1"));
        copies << inode(backup + QStringLiteral("OP_") + f);
    }
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden).size(), kFiles.size()) << QDir(backup).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();

    {
        db::Database d;
        d.open(path(kFiles[1]));
        d.execute(QStringLiteral("UPDATE T SET Name = 'changed' WHERE ID = 1"));
    }
    EXPECT_EQ(BackupPooledDatabaseFiles(files, QStringLiteral("OP_"), QStringLiteral("Backup")), 3);
    EXPECT_EQ(nameOf(backup + QStringLiteral("OP_") + kFiles[1]), QStringLiteral("changed"));
    EXPECT_NE(inode(backup + QStringLiteral("OP_") + kFiles[1]), copies[1]);
    EXPECT_EQ(inode(backup + QStringLiteral("OP_") + kFiles[0]), copies[0]);
    EXPECT_EQ(inode(backup + QStringLiteral("OP_") + kFiles[2]), copies[2]);
}
