// A new album's work databases for each shipped standard edition, and photo item values as
// texts through the photo row store on the real "Photo.mdb" of such an album.
#include "albumdatabasecreator.h"
#include "albumeditions.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemrowstore.h"
#include "phototable.h"
#include "recordset.h"
#include "tabledef.h"
#include "testenv.h"

#include "compaction.h"
#include "killpoint.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList tableNames(const QString& file)
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    QStringList names = d.tableNames();
    names.sort();
    return names;
}

}  // namespace

// The new-album step makes every file, Construction.mdb with its tables included; a second run
// leaves what is there; a folder that cannot hold files gets 0 and nothing.
TEST(AlbumDatabases, NewAlbumOfEachShippedEditionGetsItsWorkDatabases)
{
    TestEnv::seedProgramFolder();
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        const QString standard = album::kStandardName + year;
        const QString dir = TestEnv::makeFolder(QStringLiteral("album%1").arg(album::kIssueYears.indexOf(year)));
        const QString noSlash = dir.chopped(1);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(noSlash, TestEnv::shippedStandardFolder(year), standard), 1);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(noSlash, TestEnv::shippedStandardFolder(year), standard), 1);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(noSlash), 1);

        const QString construction = dir + QStringLiteral("Construction.mdb");
        const QStringList tables = tableNames(construction);
        for (const char* t : {"TBL_CONSTRUCT_NOT_CONVERT", "TBL_CONSTRUCT_MAIN", "TBL_CONSTRUCT_KOUSYU", "TBL_CONSTRUCT_ADDRESS"})
            EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
        {
            db::Database d;
            d.open(construction);
            EXPECT_GE(d.tableDef(QStringLiteral("TBL_CONSTRUCT_MAIN")).fieldIndex(QStringLiteral("ID_1006")), 0);
            d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1006) VALUES (?)"), {QStringLiteral("工事A")});
        }

        // Again: the file, its tables and its row stay as they are.
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);
        EXPECT_EQ(tableNames(construction), tables);
        db::Database d;
        d.open(construction, db::Database::ReadOnly);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT ID_1006 FROM TBL_CONSTRUCT_MAIN")).toString(), QStringLiteral("工事A"));
    }

    // An unknown standard still gets the file and TBL_CONSTRUCT_NOT_CONVERT.
    const QString bare = TestEnv::makeFolder(QStringLiteral("bare"));
    EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(bare, TestEnv::shippedStandardFolder(album::kIssueYears[0]), QStringLiteral("NoSuch")), 1);
    EXPECT_EQ(tableNames(bare + QStringLiteral("Construction.mdb")), QStringList{QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT")});

    const QString missing = TestEnv::root() + QStringLiteral("/no/such/folder");
    EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(missing, TestEnv::shippedStandardFolder(album::kIssueYears[0]), album::kStandardName + album::kIssueYears[0]), 0);
    EXPECT_FALSE(QFile::exists(missing + QStringLiteral("/Construction.mdb")));
}

// A compaction stopped with the tree database moved aside (its copy beside it, or gone): the
// creators find the original instead of making an empty file, and the pool opens the data.
TEST(AlbumDatabases, AStoppedCompactionIsRepairedBeforeTheCreatorsLook)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("album"));
    const QString file = folder + QStringLiteral("TreeFrm.mdb");
    ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(folder), 1);
    {
        db::Database d;
        d.open(file);
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (LevelCode, ParentFolderNo, ViewOder, Name, Attribute) VALUES (0, 0, 1, 'kept', 0)"));
    }
    for (const char* point : {"compaction-after-move-aside", "compaction-after-rename"}) {
        SCOPED_TRACE(point);
        // The compaction killed there, as a kill leaves its files.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            db::testing::setKillPoint(QString::fromLatin1(point) + QStringLiteral(":TreeFrm.mdb"));
            try {
                db::compactDatabaseFile(file);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".ORG")));
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(folder), 1);
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        CDaoDatabase* d = pool.GetDatabase(file);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE Name = 'kept'")).toInt(), 1);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".ORG")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".NEW")));
    }
}

// The tables of a new album are kept at once, before the work's pool opens the files: a discard
// of the work (or a crash before the first save) takes its data changes back, never the tables,
// and the pool's first safety copies hold them too.
TEST(AlbumDatabases, TablesOfANewAlbumOutliveADiscardOfTheWork)
{
    TestEnv::seedProgramFolder();
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        const QString standard = album::kStandardName + year;
        const QString dir = TestEnv::makeFolder(QStringLiteral("discarded%1").arg(album::kIssueYears.indexOf(year)));
        const QString photoDb = dir + CPhotoTable::kFileName;
        const QString constructionDb = dir + QStringLiteral("Construction.mdb");

        auto pool = std::make_unique<CDaoDatabasePool>();
        ASSERT_EQ(pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(pool.get());
        ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(dir), 1);
        EXPECT_EQ(pool->GetDatabaseCount(), 0);  // the creators did not go through the pool

        const QStringList photoTables = tableNames(photoDb);
        const QStringList constructionTables = tableNames(constructionDb);
        for (const char* t : {"TBL_PHOTO_MAIN", "TBL_PHOTO_MNG_TEXT", "TBL_PHOTO_NOT_CONVERT", "TBL_MNG_PHOTO_INPUT_RECORD",
                              "TBL_MNG_PHOTO_INPUT_RECORD2", "TBL_PHOTO_DIAGRAM", "TBL_PHOTO_DIVISION_RESERVE", "TBL_PHOTO_REFERENCE",
                              "TBL_PHOTO_KOUSYU_YOBI", "TBL_PHOTO_EXPLANATION"})
            EXPECT_TRUE(photoTables.contains(QLatin1String(t))) << t;
        for (const char* t : {"TBL_CONSTRUCT_NOT_CONVERT", "TBL_CONSTRUCT_MAIN", "TBL_CONSTRUCT_KOUSYU", "TBL_CONSTRUCT_ADDRESS"})
            EXPECT_TRUE(constructionTables.contains(QLatin1String(t))) << t;

        // The work: rows in both files inside the pool's transaction. A new photo row holds the
        // item defaults, and Null where an item has none.
        CDaoDatabase* photo = pool->GetDatabase(photoDb);
        CDaoDatabase* construction = pool->GetDatabase(constructionDb);
        ASSERT_NE(photo, nullptr);
        ASSERT_NE(construction, nullptr);
        photo->execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (1)"));
        photo->execute(QStringLiteral("INSERT INTO TBL_PHOTO_DIVISION_RESERVE (PhotoID, RowNo, ReserveName) VALUES (1, 1, 'r')"));
        construction->execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1006) VALUES ('2024')"));
        EXPECT_EQ(photo->scalar(QStringLiteral("SELECT ID_1095 FROM TBL_PHOTO_MAIN")).toString(), QStringLiteral("PHOTO/PIC"));
        for (const char* c : {"ID_4", "ID_5", "ID_1017", "ID_1042", "ID_7"})
            EXPECT_TRUE(photo->scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN").arg(QLatin1String(c))).isNull()) << c;

        // The new-album step run again while the pool holds the files finds nothing to add.
        EXPECT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);

        // Discard, close and open again.
        ASSERT_EQ(pool->RollbackAll(), 0);
        SetApplicationDatabasePool(nullptr);
        pool->CloseAll();
        pool.reset();
        EXPECT_EQ(tableNames(photoDb), photoTables);
        EXPECT_EQ(tableNames(constructionDb), constructionTables);
        {
            db::Database d;
            d.open(photoDb, db::Database::ReadOnly);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 0);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_DIVISION_RESERVE")).toInt(), 0);
        }
        {
            db::Database d;
            d.open(constructionDb, db::Database::ReadOnly);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_CONSTRUCT_MAIN")).toInt(), 0);
        }
        EXPECT_EQ(tableNames(dir + QStringLiteral("Backup/OP_") + CPhotoTable::kFileName), photoTables);
        EXPECT_EQ(tableNames(dir + QStringLiteral("Backup/OP_Construction.mdb")), constructionTables);
    }
}

// Photo items as texts on a real Photo.mdb: single values in the photo's main row, keyed values
// in the item's own table (a row is added once, then rewritten), save, reopen and discard.
TEST(AlbumDatabases, PhotoItemTextsRoundTripThroughTheRowStore)
{
    TestEnv::seedProgramFolder();
    const QString year = album::kIssueYears.last();
    const QString standard = album::kStandardName + year;
    const QString dir = TestEnv::makeFolder(QStringLiteral("album"));
    ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, TestEnv::shippedStandardFolder(year), standard), 1);
    const QString photoDb = dir + CPhotoTable::kFileName;

    CItemDefinitionTable defs;
    defs.SetStandardFolder(TestEnv::shippedStandardFolder(year));
    defs.SetStandardKey(standard);
    ASSERT_EQ(defs.LoadDefinitions(), 0);
    const ItemDefinition* drawingTitle = defs.FindItem(9, 1);
    ASSERT_NE(drawingTitle, nullptr);
    ASSERT_EQ(drawingTitle->Level, 1);

    CPhotoItemRowStore store;
    auto pool = std::make_unique<CDaoDatabasePool>();
    ASSERT_EQ(pool->OpenWorkspace(), 0);
    SetApplicationDatabasePool(pool.get());
    {
        CPhotoTable t;
        ASSERT_EQ(t.AttachDatabase(pool->GetDatabase(photoDb)), 0);
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (?)"), dbConsistent, {7}), 0);
    }
    auto text = std::make_unique<CItemValueText>(&defs);
    text->SetDataFolder(dir);
    text->SetPhotoStore(&store);

    const QString title = QStringLiteral("足場工 全景（No.12）");
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("4"), title, 0, 0), 0);
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("2024-4-1"), 0, 0), 0);
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("図-1"), 0, 3), 0);
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("図-2"), 0, 3), 0);
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("図-B"), 0, 5), 0);
    // A photo without a main row gets none from a value.
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("8"), QStringLiteral("4"), title, 0, 0), DAO_NO_ROW);

    auto expectSaved = [&](const QString& where) {
        SCOPED_TRACE(where.toStdString());
        QString out;
        EXPECT_EQ(text->GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("4"), &out, 0, 0), 0);
        EXPECT_EQ(out, title);
        EXPECT_EQ(text->GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("6"), &out, 0, 0), 0);
        EXPECT_EQ(out, QStringLiteral("2024/4/1"));
        EXPECT_EQ(text->GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), &out, 0, 3), 0);
        EXPECT_EQ(out, QStringLiteral("図-2"));
        // Item number 13 is item 9 entry 5.
        EXPECT_EQ(text->GetItemValueText(QStringLiteral("13"), &out, QStringLiteral("7"), 0, 0), 0);
        EXPECT_EQ(out, QStringLiteral("図-B"));
        out = QStringLiteral("untouched");
        EXPECT_EQ(text->GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), &out, 0, 4), DAO_NO_ROW);
        EXPECT_EQ(text->GetPhotoItemValue(QStringLiteral("8"), QStringLiteral("4"), &out, 0, 0), DAO_NO_ROW);
        EXPECT_EQ(out, QStringLiteral("untouched"));
    };
    expectSaved(QStringLiteral("in the transaction"));
    ASSERT_EQ(pool->CommitAll(), 0);

    // One row per key in the item's table.
    {
        CPhotoTable t;
        ASSERT_EQ(t.AttachDatabase(pool->GetDatabase(photoDb)), 0);
        ASSERT_EQ(t.OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                                  QStringLiteral("SELECT * FROM %1 WHERE PhotoID = 7").arg(drawingTitle->DBTableName)),
                  0);
        EXPECT_EQ(t.GetRecordCount(), 2);
        t.CloseRecordset(0);
    }

    // Reopened: the saved values; a discarded change is gone.
    SetApplicationDatabasePool(nullptr);
    pool->CloseAll();
    pool = std::make_unique<CDaoDatabasePool>();
    ASSERT_EQ(pool->OpenWorkspace(), 0);
    SetApplicationDatabasePool(pool.get());
    expectSaved(QStringLiteral("reopened"));
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("changed"), 0, 0), 0);
    EXPECT_EQ(text->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("new"), 0, 9), 0);
    ASSERT_EQ(pool->RollbackAll(), 0);
    expectSaved(QStringLiteral("after the discard"));

    // Requests the store refuses: no database or request, a table name that cannot be written
    // into SQL, a negative key.
    CDaoDatabase* database = pool->GetDatabase(photoDb);
    QString value;
    ItemValueRecord r;
    r.ItemID = 9;
    r.Definition = *drawingTitle;
    r.KeyCount = 1;
    r.Keys[0] = 3;
    r.ValueBuffer = &value;
    r.BufferSize = 255;
    EXPECT_EQ(store.ReadPhotoItem(7, &r, nullptr), DAO_NULL_ARGUMENT);
    EXPECT_EQ(store.ReadPhotoItem(7, nullptr, database), DAO_NULL_ARGUMENT);
    ASSERT_EQ(store.ReadPhotoItem(7, &r, database), 0);
    EXPECT_EQ(value, QStringLiteral("図-2"));
    r.Keys[0] = -1;
    EXPECT_EQ(store.WritePhotoItem(7, &r, database), DAO_NULL_ARGUMENT);
    r.Keys[0] = 3;
    r.Definition.DBTableName = QStringLiteral("TBL_PHOTO_MAIN] ; DELETE FROM [TBL_PHOTO_MAIN");
    EXPECT_EQ(store.WritePhotoItem(7, &r, database), DAO_NULL_ARGUMENT);
    SetApplicationDatabasePool(nullptr);
}
