// The application's database pool: made and registered with the application object, usable once
// the program has started, and at the end nothing unsaved reaches the files.
#include "apptestfixture.h"
#include "daodatabasepool.h"
#include "daotable.h"
#include "database.h"
#include "tabledef.h"
#include "testenv.h"

#include <QFileInfo>

namespace {
using AppPool = StartedApp;

QString sampleFile() { return TestEnv::root() + QStringLiteral("/Photo.mdb"); }

// A database file with table T (ID Long primary key, Name Text(50)) and the row 1 "start".
void makeSampleFile(const QString& file)
{
    db::Database::create(file);
    db::Database d;
    d.open(file);
    db::TableDef t(QStringLiteral("T"));
    t.appendField({QStringLiteral("ID"), db::FieldType::Long});
    t.appendField({QStringLiteral("Name"), db::FieldType::Text, 50});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("ID")}, true, true});
    d.createTable(t);
    d.execute(QStringLiteral("INSERT INTO T (ID, Name) VALUES (1, 'start')"));
}

// Row 1's name and the row count, read by the engine on a connection of its own.
std::pair<QString, int> readBack(const QString& file)
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    return {d.scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(),
            d.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt()};
}

// Renames row 1 and adds a row, through a table attached to the pool's database.
void write(CDaoDatabase* d, const QString& name)
{
    ASSERT_NE(d, nullptr);
    CDaoTable t;
    ASSERT_EQ(t.AttachDatabase(d), 0);
    ASSERT_EQ(t.Execute(QStringLiteral("UPDATE T SET Name = ? WHERE ID = 1"), dbConsistent, {name}), 0);
    const int next = d->scalar(QStringLiteral("SELECT max(ID) FROM T")).toInt() + 1;
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO T (ID, Name) VALUES (?, ?)"), dbConsistent, {next, name}), 0);
    t.CloseRecordset(0);
}
}  // namespace

TEST_F(AppPool, AfterTheStartThePoolIsRegisteredAndSavesWork)
{
    // The pool exists, open and registered, from the construction on.
    CDaoDatabasePool* pool = app->GetDatabasePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(GetApplicationDatabasePool(), pool);
    EXPECT_TRUE(pool->IsWorkspaceOpen());

    ASSERT_TRUE(start());
    ASSERT_EQ(GetApplicationDatabasePool(), pool);
    makeSampleFile(sampleFile());
    CDaoDatabase* d = pool->GetDatabase(sampleFile());
    ASSERT_NE(d, nullptr) << pool->LastError().toStdString();
    EXPECT_TRUE(pool->IsInTransaction());
    write(d, QStringLiteral("saved"));
    EXPECT_EQ(readBack(sampleFile()), std::make_pair(QStringLiteral("start"), 1)) << "visible before the save";
    ASSERT_EQ(pool->CommitAll(), 0) << pool->LastError().toStdString();
    EXPECT_EQ(readBack(sampleFile()), std::make_pair(QStringLiteral("saved"), 2));
}

TEST_F(AppPool, AtTheEndUnsavedChangesAreDiscardedAndThePoolIsUnregistered)
{
    ASSERT_TRUE(start());
    makeSampleFile(sampleFile());
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    ASSERT_NE(pool, nullptr);
    CDaoDatabase* d = pool->GetDatabase(sampleFile());
    write(d, QStringLiteral("saved"));
    ASSERT_EQ(pool->CommitAll(), 0);
    write(d, QStringLiteral("not saved"));

    app->ExitInstance();
    EXPECT_EQ(GetApplicationDatabasePool(), pool) << "the pool lives until the application object goes";
    app.reset();

    EXPECT_EQ(GetApplicationDatabasePool(), nullptr);
    EXPECT_EQ(readBack(sampleFile()), std::make_pair(QStringLiteral("saved"), 2));
    EXPECT_FALSE(QFileInfo::exists(sampleFile() + QStringLiteral("-journal")));
    // Closed: the file can be written by anyone again.
    db::Database again;
    again.open(sampleFile());
    again.execute(QStringLiteral("UPDATE T SET Name = 'after' WHERE ID = 1"));
    EXPECT_EQ(readBack(sampleFile()).first, QStringLiteral("after"));
}

TEST_F(AppPool, ReplacingThePoolDiscardsTheOldWorkAndRegistersTheNewPool)
{
    ASSERT_TRUE(start());
    makeSampleFile(sampleFile());
    write(app->GetDatabasePool()->GetDatabase(sampleFile()), QStringLiteral("not saved"));

    CDaoDatabasePool* fresh = app->ReplaceDatabasePool();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(app->GetDatabasePool(), fresh);
    EXPECT_EQ(GetApplicationDatabasePool(), fresh);
    EXPECT_TRUE(fresh->IsWorkspaceOpen());
    EXPECT_EQ(fresh->GetDatabaseCount(), 0);
    EXPECT_EQ(readBack(sampleFile()), std::make_pair(QStringLiteral("start"), 1));

    write(fresh->GetDatabase(sampleFile()), QStringLiteral("saved"));
    ASSERT_EQ(fresh->CommitAll(), 0);
    EXPECT_EQ(readBack(sampleFile()), std::make_pair(QStringLiteral("saved"), 2));
}
