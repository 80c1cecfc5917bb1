// The work-information database "Construction.mdb": its schema for each shipped standard
// edition, the typed values of one item, the rows of TBL_CONSTRUCT_NOT_CONVERT, the keyed item
// store, and its life in the pool's transaction (save, reopen, discard).
#include "constructioninfotable.h"
#include "constructionitemstore.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdbfixture.h"
#include "recordset.h"
#include "tabledef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Standard name and issue year are joined with no separator to make the key given to
// AddItemTables. The same joined text plus ".MDB" is the file name of that edition's item
// database, so both strings must match the shipped files character for character.
const QString kConstructionStandardName = QStringLiteral("デジタル写真管理情報基準");
const QStringList kConstructionIssueYears = {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")};

// A new work database for the standard: file, TBL_CONSTRUCT_NOT_CONVERT, item tables, in the
// order the new-album step runs them.
void createWorkDatabase(const QString& folder, const QString& standardFolder, const QString& standard)
{
    // The database file has to exist before the two table steps, which give 24 without it. An
    // ASSERT that fails in this helper leaves only the helper; the calling test carries on with
    // whatever was made so far.
    CConstructionTable t;
    t.SetFolder(folder);
    t.SetStandardFolder(standardFolder);
    ASSERT_EQ(t.CreateConstructionDatabaseFile(), 0);
    ASSERT_EQ(t.CreateNotConvertTable(), 0);
    ASSERT_EQ(t.AddItemTables(standard), 0);
    // AddItemTables leaves the standard's name in the object once it has read that standard, so
    // the name is checked after it.
    EXPECT_EQ(t.GetStandardName(), standard);
}

// Finds a column by name through fieldIndex, whose negative result becomes a null pointer here.
// The pointer leads into the field list of the definition passed in, so that definition has to be
// kept in a local for as long as the pointer is used.
const db::FieldInfo* field(const db::TableDef& t, const QString& name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? nullptr : &t.fields()[i];
}

// The column size expected for a character count: twice the absolute count plus one, capped at
// 255. A count of 10 gives 21, -20 gives 41, and 200 gives 401, cut to 255. Types other than 10
// and 12 give -1, which the caller's "> 0" test turns into no size check.
int expectedSize(int type, int count)
{
    if (type != 10 && type != 12) return -1;  // not compared
    const int n = 2 * std::abs(count) + 1;
    return n > 255 ? 255 : n;
}

}  // namespace

// Every table, column, type and index for each shipped edition, checked against the rules
// applied to the standard's own rows (read here straight from its item database).
TEST(ConstructionSchema, NewDatabaseOfEachShippedEditionHasEveryTableColumnAndIndex)
{
    TestEnv::seedProgramFolder();
    for (const QString& year : kConstructionIssueYears) {
        SCOPED_TRACE(year.toStdString());
        // The edition's position in the list goes into the folder name, work_0 and work_1, so the
        // two passes do not meet in one folder. CreateConstructionDatabaseFile gives 21 when
        // Construction.mdb is already there.
        const QString folder = TestEnv::makeFolder(QStringLiteral("work_") + QString::number(kConstructionIssueYears.indexOf(year)));
        createWorkDatabase(folder, TestEnv::shippedStandardFolder(year), kConstructionStandardName + year);

        db::Database d;
        d.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);

        // TBL_CONSTRUCT_NOT_CONVERT: the columns in order with their types, the index "ItemID".
        const db::TableDef nc = d.tableDef(QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT"));
        QList<QPair<QString, db::FieldType>> ncCols = {{QStringLiteral("ItemID"), db::FieldType::Long},
                                                       {QStringLiteral("ItemName"), db::FieldType::Text},
                                                       {QStringLiteral("DataType"), db::FieldType::Integer},
                                                       {QStringLiteral("Value"), db::FieldType::Text},
                                                       {QStringLiteral("Level"), db::FieldType::Integer}};
        // SubIndex1Item to SubIndex9Item follow the five named columns, which makes 14 in all. The
        // loop below compares by position, so this list has to keep the table's column order.
        for (int k = 1; k <= 9; ++k) ncCols.append({QStringLiteral("SubIndex%1Item").arg(k), db::FieldType::Long});
        // This has to be an ASSERT: the loop indexes both lists with the same counter and would
        // run past the end of the shorter one.
        ASSERT_EQ(nc.fields().size(), ncCols.size());
        for (int i = 0; i < ncCols.size(); ++i) {
            EXPECT_EQ(nc.fields()[i].name, ncCols[i].first);
            EXPECT_EQ(nc.fields()[i].type, ncCols[i].second) << ncCols[i].first.toStdString();
        }
        EXPECT_EQ(field(nc, QStringLiteral("ItemName"))->size, 255);
        EXPECT_EQ(field(nc, QStringLiteral("Value"))->size, 255);
        // indexIndex gives a position, negative when there is no such index, so it is asserted
        // before it is used. The index is neither unique nor primary, so several rows may carry
        // the same ItemID.
        const int ix = nc.indexIndex(QStringLiteral("ItemID"));
        ASSERT_GE(ix, 0);
        EXPECT_EQ(nc.indexes()[ix].fields, QStringList{QStringLiteral("ItemID")});
        EXPECT_FALSE(nc.indexes()[ix].unique);
        EXPECT_FALSE(nc.indexes()[ix].primary);

        // The item tables from the standard's work-information rows.
        db::Database items;
        items.open(TestEnv::shippedStandardFolder(year) + QLatin1Char('/') + kConstructionStandardName + year + QStringLiteral(".MDB"), db::Database::ReadOnly);
        // The columns are read by position below, so their order counts: 0 is the item, 1 its
        // table, 2 the type, 3 the character count, 4 the level, 5 and 6 the two key items.
        // InformationCategory 0 selects the work items; rows with 1 belong to photos and must not
        // lead to tables here.
        auto rs = items.openRecordset(
            QStringLiteral("SELECT ItemID, DBTableName, DataType, EnableInputCharCount, Level, SubIndex1Item, SubIndex2Item "
                           "FROM TBL_FORMAT_CATEGORY WHERE InformationCategory = 0"),
            db::RecordsetType::Snapshot);
        // Holds the expected key columns of a table, fixed by the first row that names it. Later
        // rows for the same table add a value column but no keys, even if their own level or key
        // items differ.
        QMap<QString, QStringList> keysOfTable;  // from the first item of each table
        QMap<QString, int> valueColumns;
        // Counts the rows visited. With an empty recordset the loop would check nothing and still
        // pass; the test for more than 30 after the loop rules that out.
        int workItems = 0;
        for (; !rs->isEOF(); rs->moveNext()) {
            ++workItems;
            const QString table = rs->value(1).toString();
            const int id = rs->value(0).toInt(), type = rs->value(2).toInt(), level = rs->value(4).toInt();
            if (!keysOfTable.contains(table)) {
                QStringList keys;
                // Column 4 is the level, so 4 + k reaches the key item of level k: a level of 2
                // reads columns 5 and 6. The query selects two key items, so an item with a third
                // level would need another column in the SELECT.
                for (int k = 1; k <= level; ++k) keys << QStringLiteral("No_%1").arg(rs->value(4 + k).toInt());
                keysOfTable[table] = keys;
            }
            ++valueColumns[table];
            const db::TableDef t = d.tableDef(table);
            const db::FieldInfo* f = field(t, QStringLiteral("ID_%1").arg(id));
            // Stops the test when the column is missing, because the lines below follow the
            // pointer.
            ASSERT_NE(f, nullptr) << table.toStdString() << " ID_" << id;
            // The standard's DataType number is compared directly with the enum value, so the
            // numbering of db::FieldType is tied to the numbers in the standard's rows.
            EXPECT_EQ(int(f->type), type) << "ID_" << id;
            if (expectedSize(type, rs->value(3).toInt()) > 0) EXPECT_EQ(f->size, expectedSize(type, rs->value(3).toInt())) << "ID_" << id;
        }
        EXPECT_GT(workItems, 30);
        // Each table: its key columns first (no index on them), then exactly its value columns.
        for (auto it = keysOfTable.begin(); it != keysOfTable.end(); ++it) {
            const db::TableDef t = d.tableDef(it.key());
            SCOPED_TRACE(it.key().toStdString());
            // The loop above has already found the value columns by name. If the total equals keys
            // plus value columns, nothing extra can be in the table: with one key and three items
            // it must have exactly four columns.
            ASSERT_EQ(t.fields().size(), it.value().size() + valueColumns[it.key()]);
            for (int k = 0; k < it.value().size(); ++k) {
                EXPECT_EQ(t.fields()[k].name, it.value()[k]);
                EXPECT_EQ(t.fields()[k].type, db::FieldType::Long);
            }
            EXPECT_TRUE(t.indexes().isEmpty());
        }
        // The tables the programs name, with their keys.
        EXPECT_EQ(keysOfTable.value(QStringLiteral("TBL_CONSTRUCT_MAIN")), QStringList());
        EXPECT_EQ(keysOfTable.value(QStringLiteral("TBL_CONSTRUCT_KOUSYU")), QStringList{QStringLiteral("No_101047")});
        EXPECT_EQ(keysOfTable.value(QStringLiteral("TBL_CONSTRUCT_ADDRESS")), QStringList{QStringLiteral("No_101049")});
        // The expected tables are those named by the standard's rows plus the one table that comes
        // from no row. Both lists are sorted before the comparison, so the order in which the
        // database reports its tables does not matter.
        QStringList expectedTables = keysOfTable.keys();
        expectedTables << QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT");
        QStringList tables = d.tableNames();
        tables.sort();
        expectedTables.sort();
        EXPECT_EQ(tables, expectedTables);

        // A text default reaches new rows ("PHOTO" of the photo folder name).
        d.close();
        // The first open was read-only, so the database is closed and opened again for writing
        // before the INSERT.
        d.open(folder + QStringLiteral("Construction.mdb"));
        // Only ID_1006 is given, so ID_1089 has to be filled from its column default. The table is
        // new and this is its first row, so the query below can read it without a WHERE.
        d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1006) VALUES (?)"), {QStringLiteral("x")});
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT ID_1089 FROM TBL_CONSTRUCT_MAIN")).toString(), QStringLiteral("PHOTO"));
        d.close();

        // A second pass adds nothing and succeeds.
        const QByteArray before = [&] {
            // Takes a picture of the schema as "table.column" texts joined with commas, before the
            // second pass. It holds names and their order, so an added, dropped or moved column
            // shows up in the comparison at the end; types and sizes are not part of it.
            db::Database again;
            again.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
            QStringList s;
            for (const QString& t : again.tableNames()) {
                const db::TableDef def = again.tableDef(t);
                for (const db::FieldInfo& f : def.fields()) s << t + QLatin1Char('.') + f.name;
            }
            return s.join(u',').toUtf8();
        }();
        CConstructionTable t;
        t.SetFolder(folder);
        t.SetStandardFolder(TestEnv::shippedStandardFolder(year));
        // The tables already exist here, with a row in TBL_CONSTRUCT_MAIN. Both calls still have
        // to return 0, so finding an existing table or column does not count as an error.
        EXPECT_EQ(t.AddItemTables(kConstructionStandardName + year), 0);
        EXPECT_EQ(t.CreateNotConvertTable(), 0);
        db::Database again;
        again.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
        QStringList s;
        for (const QString& tn : again.tableNames()) {
            const db::TableDef def = again.tableDef(tn);
            for (const db::FieldInfo& f : def.fields()) s << tn + QLatin1Char('.') + f.name;
        }
        EXPECT_EQ(s.join(u',').toUtf8(), before);
    }
}

TEST(ConstructionSchema, FileAndStandardErrors)
{
    // One empty folder serves as both work folder and standard folder, so at first neither the
    // work database nor a standard can be found in it.
    const QString folder = TestEnv::makeFolder(QStringLiteral("w"));
    CConstructionTable t;
    t.SetFolder(folder);
    t.SetStandardFolder(folder);
    EXPECT_EQ(t.CreateNotConvertTable(), 24);
    EXPECT_EQ(t.AddItemTables(QStringLiteral("S")), 24);
    // The work database is missing here too, yet the result is 2 and not 24: an empty standard
    // name is turned down before the file is looked for.
    EXPECT_EQ(t.AddItemTables(QString()), 2);
    ASSERT_EQ(t.CreateConstructionDatabaseFile(), 0);
    // An existing file is left as it is.
    {
        db::Database d;
        d.open(t.DatabasePath());
        // The table Mine marks the file. If the next create call replaced the file with a new one,
        // the marker would be gone, which the return code 21 alone would not reveal.
        db::TableDef mine(QStringLiteral("Mine"));
        mine.appendField({QStringLiteral("A"), db::FieldType::Long});
        d.createTable(mine);
    }
    EXPECT_EQ(t.CreateConstructionDatabaseFile(), 21);
    {
        db::Database d;
        d.open(t.DatabasePath(), db::Database::ReadOnly);
        EXPECT_EQ(d.tableNames(), QStringList{QStringLiteral("Mine")});
    }
    // The work database exists by now, so this 24 comes from the standard that cannot be found.
    // The name stays empty after such a failure, unlike a pass that reads the standard and fails
    // on single items, which does set it.
    EXPECT_EQ(t.AddItemTables(QStringLiteral("NoSuchStandard")), 24);
    EXPECT_TRUE(t.GetStandardName().isEmpty());

    // A file that is not a database is refused and left alone.
    QFile bad(folder + QStringLiteral("Construction.mdb"));
    // Truncate replaces the database with 4096 bytes of 'z'. A file that exists but cannot be
    // opened as a database gives 25, apart from the 24 for a missing one, and the unchanged size
    // shows that no new database was written over it.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write(QByteArray(4096, 'z'));
    bad.close();
    EXPECT_EQ(t.CreateNotConvertTable(), 25);
    EXPECT_EQ(QFileInfo(bad.fileName()).size(), 4096);
}

// An item that cannot be made is reported; the pass still makes the others. A standard whose
// item database lacks TBL_FORMAT_CATEGORY gives the query's code and changes nothing.
TEST(ConstructionSchema, ItemFailuresAndBrokenStandards)
{
    itemdb::ItemDb items(QStringLiteral("std"), QStringLiteral("S"));
    // The three items put a good one between two that fail: item 1 has type 99, for which no
    // column can be made, and item 3 names no table. Item 2 is reached only if the pass goes on
    // after the first failure.
    QVariantMap bad = itemdb::item(1, 0, QStringLiteral("bad type"));
    bad[QStringLiteral("DataType")] = 99;
    items.add(bad);
    QVariantMap good = itemdb::item(2, 0, QStringLiteral("good"));
    good[QStringLiteral("EnableInputCharCount")] = 10;
    items.add(good);
    QVariantMap noTable = itemdb::item(3, 0, QStringLiteral("no table"));
    noTable[QStringLiteral("DBTableName")] = QString();
    items.add(noTable);
    items.close();
    itemdb::ItemDb broken(QStringLiteral("broken"), QStringLiteral("B"), {}, false);
    broken.close();

    const QString folder = TestEnv::makeFolder(QStringLiteral("w"));
    CConstructionTable t;
    t.SetFolder(folder);
    t.SetStandardFolder(items.folder());
    ASSERT_EQ(t.CreateConstructionDatabaseFile(), 0);
    // The pass reports the failures of items 1 and 3 with a code other than 0, but the standard
    // itself was read, so its name is set all the same. A caller cannot conclude from an error
    // here that nothing was created.
    EXPECT_NE(t.AddItemTables(QStringLiteral("S")), 0);
    EXPECT_EQ(t.GetStandardName(), QStringLiteral("S"));
    {
        db::Database d;
        d.open(t.DatabasePath(), db::Database::ReadOnly);
        const db::TableDef main = d.tableDef(QStringLiteral("TBL_CONSTRUCT_MAIN"));
        // Only ID_2 may be in the table. Its size follows from the count set above: 2 * 10 + 1 =
        // 21.
        ASSERT_EQ(main.fields().size(), 1);
        EXPECT_EQ(main.fields()[0].name, QStringLiteral("ID_2"));
        EXPECT_EQ(main.fields()[0].size, 21);
    }
    // The same object is pointed at the second standard. The list checked at the end holds just
    // the table from the first pass, so the failed query has neither added nor removed one.
    t.SetStandardFolder(broken.folder());
    EXPECT_NE(t.AddItemTables(QStringLiteral("B")), 0);
    db::Database d;
    d.open(t.DatabasePath(), db::Database::ReadOnly);
    EXPECT_EQ(d.tableNames(), QStringList{QStringLiteral("TBL_CONSTRUCT_MAIN")});
}

namespace {

// A standard of items made for the store: TBL_CONSTRUCT_MAIN values of every type, a two-level
// multi-row table TBL_TWO (keys No_101, No_102) that a later one-level item shares, and a
// one-level multi-row table TBL_ONE (key No_201).
struct StoreFixture : ::testing::Test {
    QString folder;
    // Owned by the fixture: made in SetUp and deleted in TearDown. The tests use only its folder,
    // since the item database is closed once it has been filled.
    itemdb::ItemDb* items = nullptr;
    // The definitions by item number, filled by addItem and copied into the records that request
    // builds. They take the place of a lookup in the standard.
    QMap<int, ItemDefinition> defs;

    // Records one item twice: as a row of the standard, from which the work tables are made, and
    // as the ItemDefinition that goes into the requests. Both must say the same, because a request
    // finds its table, column type and keys through the definition while the real columns come
    // from the row.
    void addItem(int id, const QString& table, int type, int count, int multi, int level, int key1 = 0, int key2 = 0,
                 const QString& defaultValue = QString())
    {
        QVariantMap m = itemdb::item(id, 0, QStringLiteral("item%1").arg(id));
        m[QStringLiteral("DBTableName")] = table;
        m[QStringLiteral("DataType")] = type;
        m[QStringLiteral("EnableInputCharCount")] = count;
        m[QStringLiteral("MultiInput")] = multi;
        m[QStringLiteral("Level")] = level;
        m[QStringLiteral("SubIndex1Item")] = key1;
        m[QStringLiteral("SubIndex2Item")] = key2;
        m[QStringLiteral("DefaultValue")] = defaultValue;
        items->add(m);
        ItemDefinition d;
        d.ItemID = id;
        d.DBTableName = table;
        d.DataType = qint16(type);
        d.MultiInput = qint16(multi);
        d.Level = qint16(level);
        d.SubIndexItem[0] = key1;
        d.SubIndexItem[1] = key2;
        defs[id] = d;
    }

    void SetUp() override
    {
        folder = TestEnv::makeFolder(QStringLiteral("work"));
        items = new itemdb::ItemDb(QStringLiteral("std"), QStringLiteral("S"));
        const QString main = QStringLiteral("TBL_CONSTRUCT_MAIN");
        addItem(1, main, 1, 1, 0, 0);
        addItem(2, main, 2, 3, 0, 0);
        addItem(3, main, 3, 5, 0, 0);
        addItem(4, main, 4, 9, 0, 0);
        addItem(7, main, 7, 9, 0, 0);
        addItem(8, main, 8, 10, 0, 0);
        // The negative count is deliberate: the size rule takes its absolute value, so the column
        // gets 2 * 20 + 1 = 41. This item also has a default, which goes into new rows that leave
        // ID_10 out.
        addItem(10, main, 10, -20, 0, 0, 0, 0, QStringLiteral("dflt"));
        addItem(12, main, 12, 200, 0, 0);
        addItem(13, main, 10, 200, 0, 0);
        addItem(300, QStringLiteral("TBL_TWO"), 10, 50, 1, 2, 101, 102);
        // Has to be added after item 300. The first item of a table decides its keys, so TBL_TWO
        // gets No_101 and No_102, and the key 103 named here leads to no column.
        addItem(301, QStringLiteral("TBL_TWO"), 4, 0, 1, 1, 103);  // shares the table and its keys
        addItem(400, QStringLiteral("TBL_ONE"), 10, 50, 1, 1, 201);
        QVariantMap photo = itemdb::item(500, 1, QStringLiteral("photo item"));  // not a work item
        photo[QStringLiteral("DBTableName")] = QStringLiteral("TBL_PHOTO_ONLY");
        items->add(photo);
        // The standard is closed before the work database is built, since building it opens the
        // same item file.
        items->close();
        createWorkDatabase(folder, items->folder(), QStringLiteral("S"));
    }
    void TearDown() override { delete items; }

    // Builds the record for one item: its definition, as many keys as the list holds, and the
    // value buffer. The buffer is only a pointer, so the variable must outlive the record and must
    // have the C++ type that belongs to the item's DataType. A later change to the variable is
    // seen by the next call that uses the record.
    ItemValueRecord request(int id, std::initializer_list<qint32> keys, void* buffer, int bufferSize = 1023)
    {
        ItemValueRecord r;
        r.ItemID = id;
        r.Definition = defs[id];
        r.KeyCount = qint16(keys.size());
        int k = 0;
        for (qint32 v : keys) r.Keys[k++] = v;
        r.ValueBuffer = buffer;
        r.BufferSize = bufferSize;
        return r;
    }
};

}  // namespace

TEST_F(StoreFixture, SharedTablesKeepTheirFirstKeysAndTextSizesFollowTheCount)
{
    db::Database d;
    d.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
    const db::TableDef two = d.tableDef(QStringLiteral("TBL_TWO"));
    QStringList names;
    for (const db::FieldInfo& f : two.fields()) names << f.name;
    // Key columns come first, then the value columns in item order. There is no No_103, although
    // item 301 names that key.
    EXPECT_EQ(names, (QStringList{QStringLiteral("No_101"), QStringLiteral("No_102"), QStringLiteral("ID_300"), QStringLiteral("ID_301")}));
    const db::TableDef main = d.tableDef(QStringLiteral("TBL_CONSTRUCT_MAIN"));
    EXPECT_EQ(field(main, QStringLiteral("ID_10"))->size, 41);
    // A count of 200 would give 401, more than a text column can hold, so the size stops at 255.
    // Item 12 has the same count but becomes a memo column.
    EXPECT_EQ(field(main, QStringLiteral("ID_13"))->size, 255);
    EXPECT_EQ(field(main, QStringLiteral("ID_12"))->type, db::FieldType::Memo);
    EXPECT_FALSE(d.tableNames().contains(QStringLiteral("TBL_PHOTO_ONLY")));
}

// Values of every storable type written and read back by CConstructionInfoTable, Null included.
TEST_F(StoreFixture, ValuesOfEachTypeRoundTrip)
{
    // The variables fix the buffer type of the data types: 1 uses a 32-bit integer, 2 an unsigned
    // byte, 3 a 16-bit and 4 a 32-bit integer, 7 a double, 8 a DbDateTime, 10 and 12 a QString.
    // They are passed as void*, so a wrong width would read or overwrite memory beside the
    // variable.
    qint32 b = 1;
    quint8 by = 200;
    qint16 sh = -1234;
    qint32 lo = 2000000000;
    double db_ = 3.25;
    DbDateTime date{2024, 2, 29, 13, 45, 7};
    // Quotes, a bar, a semicolon and SQL words would break a statement that had the value pasted
    // into it. The text has to come back unchanged, as plain data.
    QString text = QStringLiteral("工事名称 \"quoted\" 'x' | ; DROP TABLE");
    // 400 characters are more than the 255 of a text column, so only a memo column can return them
    // whole. In code page 932 each takes two bytes, 800 in total, which matters for the buffer
    // sizes below.
    QString memo = QString(400, QChar(0x3042));
    struct Case {
        int id;
        void* in;
    } cases[] = {{1, &b}, {2, &by}, {3, &sh}, {4, &lo}, {7, &db_}, {8, &date}, {10, &text}, {12, &memo}};
    for (const Case& c : cases) {
        // A new object for each item, so nothing but the file links the writes. The first one adds
        // the row of TBL_CONSTRUCT_MAIN and the following ones have to find it again, which is why
        // the count below is 1 and not 8.
        CConstructionInfoTable w;
        w.SetFolder(folder);
        ItemValueRecord r = request(c.id, {}, c.in);
        ASSERT_EQ(w.WriteInfoRecord(&r), 0) << c.id;
    }
    // One row holds them all.
    db::Database d;
    d.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Count(*) FROM TBL_CONSTRUCT_MAIN")).toInt(), 1);
    d.close();

    qint32 ob = 0;
    quint8 oby = 0;
    qint16 osh = 0;
    qint32 olo = 0;
    double odb = 0;
    DbDateTime odate;
    QString otext, omemo;
    CConstructionInfoTable rd;
    rd.SetFolder(folder);
    // Reads one unkeyed item into the given variable. The default of 2000 bytes leaves the
    // 800-byte memo uncut.
    auto read = [&](int id, void* out, int size = 2000) {
        ItemValueRecord r = request(id, {}, out, size);
        return rd.ReadInfoRecord(&r);
    };
    EXPECT_EQ(read(1, &ob), 0);
    EXPECT_EQ(ob, 1);
    EXPECT_EQ(read(2, &oby), 0);
    EXPECT_EQ(oby, 200);
    EXPECT_EQ(read(3, &osh), 0);
    EXPECT_EQ(osh, -1234);
    EXPECT_EQ(read(4, &olo), 0);
    EXPECT_EQ(olo, 2000000000);
    EXPECT_EQ(read(7, &odb), 0);
    EXPECT_EQ(odb, 3.25);
    EXPECT_EQ(read(8, &odate), 0);
    EXPECT_EQ(odate, date);
    EXPECT_EQ(read(10, &otext), 0);
    EXPECT_EQ(otext, text);
    EXPECT_EQ(read(12, &omemo), 0);
    EXPECT_EQ(omemo, memo);
    // A cut read: at most the buffer size in code page 932 bytes, never half a character.
    EXPECT_EQ(read(12, &omemo, 101), 0);
    // 101 bytes hold 50 two-byte characters; the odd byte left over is not filled with half of the
    // next one.
    EXPECT_EQ(omemo, QString(50, QChar(0x3042)));
    // Boolean: only 1 stores True.
    b = 5;
    {
        CConstructionInfoTable w;
        w.SetFolder(folder);
        ItemValueRecord r = request(1, {}, &b);
        ASSERT_EQ(w.WriteInfoRecord(&r), 0);
    }
    // The column held True from the first write, so reading 0 shows that the 5 was really stored
    // as False and not ignored.
    EXPECT_EQ(read(1, &ob), 0);
    EXPECT_EQ(ob, 0);
    // A null buffer stores Null; reading Null gives 69 and leaves the buffer alone.
    {
        CConstructionInfoTable w;
        w.SetFolder(folder);
        ItemValueRecord r = request(4, {}, nullptr);
        ASSERT_EQ(w.WriteInfoRecord(&r), 0);
    }
    // 77 is a marker: it was never stored, so finding it after the call proves that the buffer was
    // not touched.
    olo = 77;
    EXPECT_EQ(read(4, &olo), 69);
    EXPECT_EQ(olo, 77);
    // The column is still Null, which would give 69. The answer is 2, so a missing buffer is
    // detected before the value is considered.
    EXPECT_EQ(read(4, nullptr), 2);
    // Keyed row that does not exist.
    ItemValueRecord none = request(400, {9}, &otext);
    // Nothing has been written to TBL_ONE, so no row has key 9 and the result is 54. This differs
    // from 69, where the row exists but its value is Null.
    EXPECT_EQ(rd.ReadInfoRecord(&none), 54);
    EXPECT_EQ(rd.ReadInfoRecord(nullptr), 2);
}

TEST_F(StoreFixture, KeyedWriteAddsRowWithKeys)
{
    QString v = QStringLiteral("a");
    CConstructionInfoTable w;
    w.SetFolder(folder);
    ItemValueRecord r = request(300, {3, 4}, &v);
    ASSERT_EQ(w.WriteInfoRecord(&r), 0);
    // The record points at v, so assigning to v is enough to change what the next write stores;
    // keys and definition stay as they are.
    v = QStringLiteral("b");
    ASSERT_EQ(w.WriteInfoRecord(&r), 0);  // the same row again
    db::Database d;
    d.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
    auto rs = d.openRecordset(QStringLiteral("SELECT No_101, No_102, ID_300 FROM TBL_TWO"), db::RecordsetType::Snapshot);
    // One row after two writes: the first call added (3, 4) because no such row existed, and the
    // second found it by both keys and replaced the value.
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(0).toInt(), 3);
    EXPECT_EQ(rs->value(1).toInt(), 4);
    EXPECT_EQ(rs->value(2).toString(), QStringLiteral("b"));
}

TEST_F(StoreFixture, NotConvertRowsRoundTripAndNullIsReported)
{
    // A query opened on the file itself is read-only: writers attach their database.
    CConstructionTable ro;
    ro.SetFolder(folder);
    ASSERT_EQ(ro.OpenNotConvert(dbOpenDynaset, dbConsistent), 0);
    EXPECT_NE(ro.AddNewRecord(), 0);
    // Declared before the table object that borrows it, so it is destroyed after it and the
    // attached pointer stays valid for the table's whole life.
    CDaoDatabase own;
    own.open(folder + QStringLiteral("Construction.mdb"));
    CConstructionTable t;
    t.SetFolder(folder);
    t.AttachDatabase(&own);
    ASSERT_EQ(t.OpenNotConvert(dbOpenDynaset, dbConsistent), 0);
    NotConvertRecord rec;
    rec.ItemID = 1009;
    rec.ItemName = QStringLiteral("工事名称");
    rec.DataType = 10;
    rec.Value = QString(300, QLatin1Char('v'));
    rec.Level = 2;
    for (int k = 0; k < 9; ++k) rec.SubIndexItem[k] = 100 + k;
    // AddNewRecord makes the row and WriteNotConvertRow fills it, so the two calls go in pairs.
    // The written row stays current afterwards, which lets SetFieldNull below reach the Value of
    // the second one, ItemID 5.
    ASSERT_EQ(t.AddNewRecord(), 0);
    ASSERT_EQ(t.WriteNotConvertRow(rec), 0);
    ASSERT_EQ(t.AddNewRecord(), 0);
    rec.ItemID = 5;
    ASSERT_EQ(t.WriteNotConvertRow(rec), 0);
    ASSERT_EQ(t.GetRecordsetEx()->SetFieldNull(QStringLiteral("Value")), 0);
    // The recordset must be closed before another query is opened on the same object; an open on
    // top of an open one gives 51, as tested below.
    t.CloseRecordset(0);

    ASSERT_EQ(t.OpenNotConvertByItem(dbOpenSnapshot, dbReadOnly), 0);
    NotConvertRecord out;
    // The rows were written as 1009, then 5, but this query returns them by ItemID. A Null Value
    // gives 69, the same code that CConstructionInfoTable uses for Null.
    EXPECT_EQ(t.ReadNotConvertRow(&out), 69);  // ItemID 5 comes first; its Value is Null
    ASSERT_EQ(t.MoveNext(), 0);
    ASSERT_EQ(t.ReadNotConvertRow(&out), 0);
    EXPECT_EQ(out.ItemID, 1009);
    EXPECT_EQ(out.ItemName, rec.ItemName);
    // 300 characters were written; the column holds 255 and the rest was cut without an error.
    EXPECT_EQ(out.Value, QString(255, QLatin1Char('v')));
    EXPECT_EQ(out.Level, 2);
    EXPECT_EQ(out.SubIndexItem[8], 108);
    EXPECT_EQ(t.OpenNotConvert(dbOpenSnapshot, dbReadOnly), 51);
    t.CloseRecordset(1);
    EXPECT_EQ(t.ReadNotConvertRow(&out), 52);
}

namespace {
struct Row {
    int k1, k2;
};
// Lists the keys of TBL_TWO in key order, independent of the order of insertion. It opens a
// connection of its own, so it shows what has reached the file and not what the store's open
// recordsets hold.
QList<Row> rowsOf(const QString& folder)
{
    db::Database d;
    d.open(folder + QStringLiteral("Construction.mdb"), db::Database::ReadOnly);
    auto rs = d.openRecordset(QStringLiteral("SELECT No_101, No_102 FROM TBL_TWO ORDER BY No_101, No_102"), db::RecordsetType::Snapshot);
    QList<Row> rows;
    for (; !rs->isEOF(); rs->moveNext()) rows.append({rs->value(0).toInt(), rs->value(1).toInt()});
    return rows;
}
// Needed so that two QList<Row> can be compared in the expectations below.
bool operator==(const Row& a, const Row& b) { return a.k1 == b.k1 && a.k2 == b.k2; }
}  // namespace

// New numbers under a parent, the walk of a parent's rows in key order, counts, finds, deletes.
TEST_F(StoreFixture, StoreNumbersRowsUnderTheirParent)
{
    CConstructionItemStore store;
    store.SetFolder(folder);
    CDaoDatabase own;
    own.open(folder + QStringLiteral("Construction.mdb"));
    ASSERT_EQ(store.AttachDatabase(&own), 0);
    // The list mixes real tables with one that does not exist and an empty name. Both are passed
    // over: the result is still 0, the table after them is loaded, and the missing one simply has
    // no recordset.
    ASSERT_EQ(store.LoadAllItemTables({QStringLiteral("TBL_CONSTRUCT_MAIN"), QStringLiteral("TBL_TWO"),
                                       QStringLiteral("TBL_NOT_THERE"), QString(), QStringLiteral("TBL_ONE")}),
              0);
    EXPECT_NE(store.GetItemRecordset(QStringLiteral("TBL_TWO")), nullptr);
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("tbl_two")), nullptr);  // names compare exactly
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("TBL_NOT_THERE")), nullptr);

    // Empty table: (5, -1) becomes (5, 1).
    QString v = QStringLiteral("first");
    ItemValueRecord r = request(300, {5, -1}, &v);
    ASSERT_EQ(store.SetItemValue(&r), 0);
    // A last key of -1 asks for a new number under the given parent. The number chosen is written
    // back into the record, so the caller learns which row it made.
    EXPECT_EQ(r.Keys[1], 1);
    EXPECT_EQ(rowsOf(folder), (QList<Row>{{5, 1}}));

    // With (1,1), (1,2), (2,1): (1,-1) makes (1,3), (2,-1) makes (2,2).
    for (Row k : {Row{2, 1}, Row{1, 2}, Row{1, 1}}) {
        // The rows go in as (2,1), (1,2), (1,1), out of key order on purpose. The next number
        // under parent 1 must be one above its highest, 2 + 1 = 3; counting on from the row added
        // last would give 2 and collide.
        v = QStringLiteral("r%1%2").arg(k.k1).arg(k.k2);
        ItemValueRecord w = request(300, {k.k1, k.k2}, &v);
        ASSERT_EQ(store.SetItemValue(&w), 0);
    }
    v = QStringLiteral("r13");
    ItemValueRecord a = request(300, {1, -1}, &v);
    ASSERT_EQ(store.SetItemValue(&a), 0);
    EXPECT_EQ(a.Keys[1], 3);
    v = QStringLiteral("r22");
    ItemValueRecord b = request(300, {2, -1}, &v);
    ASSERT_EQ(store.SetItemValue(&b), 0);
    // Numbers run separately under each parent: parent 2 has only (2,1), so its next is 2,
    // although parent 1 has already reached 3.
    EXPECT_EQ(b.Keys[1], 2);
    EXPECT_EQ(rowsOf(folder), (QList<Row>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {5, 1}}));
    // Rewriting an existing row changes only its value.
    v = QStringLiteral("R12");
    ItemValueRecord re = request(300, {1, 2}, &v);
    ASSERT_EQ(store.SetItemValue(&re), 0);
    EXPECT_EQ(rowsOf(folder).size(), 6);

    // The pages' walk over parent 1: count, find, then read and step.
    QString text;
    // The inner key 0 is only a starting value. CountItemRows counts by the outer key alone, and
    // FindItemRow goes to the first row of that parent and puts its inner key into the record.
    ItemValueRecord walk = request(300, {1, 0}, &text);
    ASSERT_EQ(store.CountItemRows(&walk), 3);
    ASSERT_EQ(store.FindItemRow(&walk), 0);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // The order in the loop matters: GetItemValue reads the row the record now names, the key
        // and text are noted, and only then does FindItemRowNext move the keys on. Both share one
        // record and one text buffer, so stepping first would lose row (1,1).
        ASSERT_EQ(store.GetItemValue(&walk), 0);
        seen << QStringLiteral("%1:%2").arg(walk.Keys[1]).arg(text);
        const int rc = store.FindItemRowNext(&walk);
        EXPECT_EQ(rc, i < 2 ? 0 : 1);  // the row after (1,3) belongs to parent 2
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1:r11"), QStringLiteral("2:R12"), QStringLiteral("3:r13")}));

    // -1 means that no row fits: parent 1 has no inner key 4, and 999 is not a key item of
    // TBL_TWO. The searches leave the record's outer key alone, so Keys[0] is still 1 after the
    // one for value 2 in key 101.
    EXPECT_EQ(store.FindItemRowByKey(102, &walk, 3), 3);
    EXPECT_EQ(store.FindItemRowByKey(101, &walk, 2), 1);
    EXPECT_EQ(store.FindItemRowByKey(102, &walk, 4), -1);
    EXPECT_EQ(store.FindItemRowByKey(999, &walk, 1), -1);
    EXPECT_EQ(walk.Keys[0], 1);

    ItemValueRecord nobody = request(300, {7, 0}, &text);
    // A parent without rows counts as 0, and FindItemRow then gives 68. Callers can test the count
    // first, as the pool test further down does.
    EXPECT_EQ(store.CountItemRows(&nobody), 0);
    EXPECT_EQ(store.FindItemRow(&nobody), 68);

    // The last row: FindItemRowNext reports the end.
    ItemValueRecord last = request(300, {5, 0}, &text);
    ASSERT_EQ(store.FindItemRow(&last), 0);
    EXPECT_EQ(last.Keys[1], 1);
    // FindItemRowNext has two ways to stop: 1 when the next row belongs to another parent, and 72
    // when there is no next row. (5,1) is the last row in key order, so this is the second case.
    EXPECT_EQ(store.FindItemRowNext(&last), 72);

    // Deleting by all keys.
    ItemValueRecord del = request(300, {1, 2}, &text);
    EXPECT_EQ(store.DeleteItemRow(&del), 0);
    // The second delete finds no row and gives 54. The rows left are not renumbered: (1,3) keeps
    // its 3 and the gap at 2 remains.
    EXPECT_EQ(store.DeleteItemRow(&del), 54);
    EXPECT_EQ(rowsOf(folder), (QList<Row>{{1, 1}, {1, 3}, {2, 1}, {2, 2}, {5, 1}}));

    // One-level multi-row table: KeyCount 1 starts at the first row and reports its key.
    for (int i = 0; i < 2; ++i) {
        v = QStringLiteral("addr%1").arg(i);
        // With a single key, -1 numbers the rows over the whole table, since there is no parent:
        // first 1, then 2.
        ItemValueRecord w = request(400, {-1}, &v);
        ASSERT_EQ(store.SetItemValue(&w), 0);
        EXPECT_EQ(w.Keys[0], i + 1);
    }
    ItemValueRecord one = request(400, {0}, &text);
    EXPECT_EQ(store.CountItemRows(&one), 2);
    ASSERT_EQ(store.FindItemRow(&one), 0);
    EXPECT_EQ(one.Keys[0], 1);
    ASSERT_EQ(store.GetItemValue(&one), 0);
    EXPECT_EQ(text, QStringLiteral("addr0"));

    // A single-row item always rewrites the first row, whatever the keys.
    qint32 n = 11;
    // Item 4 is not a multi-row item, so KeyCount and Keys play no part. The second record carries
    // key 42 and still overwrites the same row: the count stays 1 and the value becomes 12.
    ItemValueRecord s1 = request(4, {}, &n);
    ASSERT_EQ(store.SetItemValue(&s1), 0);
    n = 12;
    ItemValueRecord s2 = request(4, {}, &n);
    s2.KeyCount = 1;
    s2.Keys[0] = 42;
    ASSERT_EQ(store.SetItemValue(&s2), 0);
    EXPECT_EQ(own.scalar(QStringLiteral("SELECT Count(*) FROM TBL_CONSTRUCT_MAIN")).toInt(), 1);
    EXPECT_EQ(own.scalar(QStringLiteral("SELECT ID_4 FROM TBL_CONSTRUCT_MAIN")).toInt(), 12);

    // A table that is not loaded.
    ItemValueRecord missing = request(300, {1, 1}, &text);
    // The record has its own copy of the definition, so changing the table name affects this
    // record alone. Without a loaded table, reading and finding give 1, while writing, stepping,
    // counting and deleting give 0; from those four, 0 does not prove that a row was there.
    missing.Definition.DBTableName = QStringLiteral("TBL_NOT_THERE");
    EXPECT_EQ(store.GetItemValue(&missing), 1);
    EXPECT_EQ(store.SetItemValue(&missing), 0);
    EXPECT_EQ(store.FindItemRow(&missing), 1);
    EXPECT_EQ(store.FindItemRowNext(&missing), 0);
    EXPECT_EQ(store.CountItemRows(&missing), 0);
    EXPECT_EQ(store.DeleteItemRow(&missing), 0);

    // The store's recordsets are closed while the borrowed database is still open. own is declared
    // after the store and is therefore destroyed before it.
    EXPECT_EQ(store.CloseAll(0), 0);
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("TBL_TWO")), nullptr);
}

TEST_F(StoreFixture, FilledItemsOnlyAndNoDatabase)
{
    CConstructionItemStore none;
    EXPECT_EQ(none.LoadAllItemTables({QStringLiteral("TBL_TWO")}), 28);

    {
        db::Database d;
        d.open(folder + QStringLiteral("Construction.mdb"));
        // Four rows under parent 1, one for each way of being filled: an empty text with Null, a
        // text with Null, Null with a number, and Null in both. The empty text counts as unfilled,
        // so only the second and third row remain, which gives the 2 expected below.
        d.execute(QStringLiteral("INSERT INTO TBL_TWO (No_101, No_102, ID_300, ID_301) VALUES (1, 1, '', Null)"));
        d.execute(QStringLiteral("INSERT INTO TBL_TWO (No_101, No_102, ID_300, ID_301) VALUES (1, 2, 'x', Null)"));
        d.execute(QStringLiteral("INSERT INTO TBL_TWO (No_101, No_102, ID_300, ID_301) VALUES (1, 3, Null, 4)"));
        d.execute(QStringLiteral("INSERT INTO TBL_TWO (No_101, No_102, ID_300, ID_301) VALUES (1, 4, Null, Null)"));
        d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_4) VALUES (Null)"));
    }
    CConstructionItemStore store;
    store.SetFolder(folder);
    CDaoDatabase own;
    own.open(folder + QStringLiteral("Construction.mdb"));
    store.AttachDatabase(&own);
    ASSERT_EQ(store.OpenFilledItems({QStringLiteral("TBL_TWO"), QStringLiteral("TBL_CONSTRUCT_MAIN")}), 0);
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("TBL_TWO"))->GetRecordCount(), 2);
    // The one row stays in the recordset. ID_4 is Null in it, while ID_10 was left out of the
    // INSERT and so has its default "dflt".
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("TBL_CONSTRUCT_MAIN"))->GetRecordCount(), 1);
    // Loading again replaces the entry.
    ASSERT_EQ(store.LoadAllItemTables({QStringLiteral("TBL_TWO")}), 0);
    // All four rows are back, so the entry now holds the unfiltered recordset and the earlier
    // selection is gone.
    EXPECT_EQ(store.GetItemRecordset(QStringLiteral("TBL_TWO"))->GetRecordCount(), 4);
    store.CloseAll(0);
}

// Through the application's pool: writes lie in the pool's transaction; a save followed by a
// reopen returns what was written, a discard returns the last save.
TEST_F(StoreFixture, PoolSaveReopenAndDiscard)
{
    const QString file = folder + QStringLiteral("Construction.mdb");
    // Turns the stored state into a list of texts: the rows of parent 1 as "key=text", then the
    // date. It builds a new store each time, so no recordset opened before a discard is used after
    // it, and it borrows the database from the pool, so it also sees changes that are not saved
    // yet.
    auto readAll = [&](CDaoDatabasePool& pool) {
        CConstructionItemStore store;
        store.SetFolder(folder);
        store.AttachDatabase(pool.GetDatabase(file));
        EXPECT_EQ(store.LoadAllItemTables({QStringLiteral("TBL_TWO"), QStringLiteral("TBL_CONSTRUCT_MAIN")}), 0);
        QString text;
        QStringList out;
        ItemValueRecord walk = request(300, {1, 0}, &text);
        const int n = store.CountItemRows(&walk);
        if (n > 0 && store.FindItemRow(&walk) == 0) {
            for (int i = 0; i < n; ++i) {
                // Emptied before each read, because a Null value leaves the buffer alone;
                // otherwise the text of the previous row would appear again.
                text.clear();
                store.GetItemValue(&walk);
                out << QStringLiteral("%1=%2").arg(walk.Keys[1]).arg(text);
                store.FindItemRowNext(&walk);
            }
        }
        DbDateTime date;
        ItemValueRecord dr = request(8, {}, &date);
        // The date is added only when its row is found and holds a value. A date set to Null
        // therefore just shortens the list, which the comparison before the discard relies on.
        if (store.FindItemRow(&dr) == 0 && store.GetItemValue(&dr) == 0)
            out << QStringLiteral("date=%1-%2-%3").arg(date.year).arg(date.month).arg(date.day);
        store.CloseAll(0);
        return out;
    };
    const QStringList saved = {QStringLiteral("1=一"), QStringLiteral("2=二"), QStringLiteral("date=2025-4-1")};
    {
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        // Registers this pool as the one that objects without an attached database turn to. The
        // pointer is set back to null before the pool goes out of scope, so no later test meets a
        // destroyed pool.
        SetApplicationDatabasePool(&pool);
        // Through the pool, the info table's own open takes the pooled database.
        CConstructionInfoTable info;
        info.SetFolder(folder);
        DbDateTime date{2025, 4, 1, 0, 0, 0};
        ItemValueRecord dr = request(8, {}, &date);
        ASSERT_EQ(info.WriteInfoRecord(&dr), 0);

        CConstructionItemStore store;
        store.SetFolder(folder);
        store.AttachDatabase(pool.GetDatabase(file));
        ASSERT_EQ(store.LoadAllItemTables({QStringLiteral("TBL_TWO")}), 0);
        for (const QString& s : {QStringLiteral("一"), QStringLiteral("二")}) {
            // A copy is needed because the list elements are const and the record takes a plain
            // void* to a QString it may also write to.
            QString v = s;
            ItemValueRecord w = request(300, {1, -1}, &v);
            ASSERT_EQ(store.SetItemValue(&w), 0);
        }
        // The recordsets are closed before the transaction ends; the discard below keeps the same
        // order.
        store.CloseAll(0);
        EXPECT_EQ(pool.CommitAll(), 0);
        SetApplicationDatabasePool(nullptr);
    }
    {
        // A new pool opens the file again, so the values it reads can only come from the commit
        // and not from anything the first pool still held.
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        SetApplicationDatabasePool(&pool);
        EXPECT_EQ(readAll(pool), saved);
        // Changes, then a discard.
        CConstructionItemStore store;
        store.SetFolder(folder);
        store.AttachDatabase(pool.GetDatabase(file));
        ASSERT_EQ(store.LoadAllItemTables({QStringLiteral("TBL_TWO")}), 0);
        QString v = QStringLiteral("三");
        ItemValueRecord w = request(300, {1, -1}, &v);
        // Rows 1 and 2 exist from the save, so the new one gets number 3.
        ASSERT_EQ(store.SetItemValue(&w), 0);
        ItemValueRecord del = request(300, {1, 1}, &v);
        ASSERT_EQ(store.DeleteItemRow(&del), 0);
        store.CloseAll(0);
        CConstructionInfoTable info;
        info.SetFolder(folder);
        ItemValueRecord dr = request(8, {}, nullptr);
        ASSERT_EQ(info.WriteInfoRecord(&dr), 0);
        // Read inside the open transaction: row 1 is deleted, row 3 is new, and the date is
        // missing because it was set to Null. This proves that the changes were really made, so
        // the check after RollbackAll means something.
        EXPECT_EQ(readAll(pool), (QStringList{QStringLiteral("2=二"), QStringLiteral("3=三")}));
        EXPECT_EQ(pool.RollbackAll(), 0);
        EXPECT_EQ(readAll(pool), saved);
        SetApplicationDatabasePool(nullptr);
    }
    // The pool's discard also undoes a table made in its transaction.
    {
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        SetApplicationDatabasePool(&pool);
        CDaoDatabase* d = pool.GetDatabase(file);
        ASSERT_NE(d, nullptr);
        // The fixture has already made this table, so it is dropped first; otherwise
        // CreateNotConvertTable would find it and have nothing to create.
        d->dropTable(QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT"));
        CConstructionTable t;
        t.SetFolder(folder);
        // No database is attached to t, so it has to take the pooled one. The new table can be
        // seen through d before any commit, which shows that both use the same connection.
        EXPECT_EQ(t.CreateNotConvertTable(), 0);
        EXPECT_TRUE(d->tableNames().contains(QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT")));
        EXPECT_EQ(pool.RollbackAll(), 0);
        // The discard undoes the drop and the create together, so the table of the fixture is
        // back. The pointer d stays usable across RollbackAll.
        EXPECT_TRUE(d->tableNames().contains(QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT")));
        SetApplicationDatabasePool(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Item values as texts: the work-information side on the pool's "Construction.mdb", the photo
// side through a recording row store.

#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemvaluestore.h"

namespace {

// Remembers the requests and answers reads with the value last written for (item, keys).
class FakePhotoStore : public IPhotoItemValueStore {
public:
    // One request as the store received it: the photo, the item, the first two keys and the key
    // count. The tests use it to check how item numbers are turned into keys.
    struct Call {
        qint32 photo, item, k1, k2;
        qint16 keyCount;
    };
    QList<Call> reads, writes;
    QMap<QString, QString> values;  // "photo/item/k1/k2" -> text
    // Builds the lookup text from the photo, the item and the first two keys, whatever KeyCount
    // says. An item with one key therefore ends in "/0", as in "7/140/1/0", and one without keys
    // in "/0/0".
    QString keyOf(qint32 photo, const ItemValueRecord* r) const
    {
        return QStringLiteral("%1/%2/%3/%4").arg(photo).arg(r->ItemID).arg(r->Keys[0]).arg(r->Keys[1]);
    }
    int ReadPhotoItem(qint32 photo, ItemValueRecord* r, CDaoDatabase* d) override
    {
        EXPECT_NE(d, nullptr);
        // Noted before the value is looked up, so reads that find nothing are recorded too; the
        // item-number test depends on that.
        reads.append({photo, r->ItemID, r->Keys[0], r->Keys[1], r->KeyCount});
        const QString k = keyOf(photo, r);
        // 68 is also what CConstructionItemStore gives when no row is found. The caller's buffer
        // is left alone in that case.
        if (!values.contains(k)) return 68;
        return CItemValueText::TextToValue(r->Definition.DataType, values[k], r->ValueBuffer);
    }
    int WritePhotoItem(qint32 photo, ItemValueRecord* r, CDaoDatabase* d) override
    {
        EXPECT_NE(d, nullptr);
        writes.append({photo, r->ItemID, r->Keys[0], r->Keys[1], r->KeyCount});
        // The value is kept as text in the form ValueToText gives it, not as it was typed: the
        // date "2024-4-1" is stored as "2024/4/1".
        values[keyOf(photo, r)] = CItemValueText::ValueToText(r->Definition.DataType, r->ValueBuffer);
        return 0;
    }
};

}  // namespace

TEST(ItemValueText, ConversionsOfEachType)
{
    // Numbers are read from the start of the text up to the first character that does not fit, and
    // no digits give 0. Values too large for the type wrap: 300 - 256 = 44 for the byte, 70000 -
    // 65536 = 4464 for the 16-bit integer. For type 1 only the number 1 counts as true, so "5"
    // gives "0". Doubles come back with six decimals and dates without leading zeros.
    struct Case {
        int type;
        QString in;
        QString out;  // what a read gives after the write
    } cases[] = {
        {1, QStringLiteral("1"), QStringLiteral("1")},       {1, QStringLiteral("5"), QStringLiteral("0")},
        {1, QStringLiteral("abc"), QStringLiteral("0")},     {2, QStringLiteral("300"), QStringLiteral("44")},
        {3, QStringLiteral("-12x"), QStringLiteral("-12")},  {3, QStringLiteral(" 70000"), QStringLiteral("4464")},
        {4, QStringLiteral("2147483647"), QStringLiteral("2147483647")},
        {4, QStringLiteral(""), QStringLiteral("0")},        {7, QStringLiteral("1.5"), QStringLiteral("1.500000")},
        {7, QStringLiteral("x"), QStringLiteral("0.000000")}, {8, QStringLiteral("2024-4-1"), QStringLiteral("2024/4/1")},
        {8, QStringLiteral("2024/04/01"), QStringLiteral("2024/4/1")},
        {10, QStringLiteral("工事 \"a\""), QStringLiteral("工事 \"a\"")}, {12, QStringLiteral("memo"), QStringLiteral("memo")},
    };
    for (const Case& c : cases) {
        qint32 b = 0;
        quint8 by = 0;
        qint16 sh = 0;
        qint32 lo = 0;
        double d = 0;
        DbDateTime dt;
        QString t;
        // Picks the variable whose C++ type belongs to the data type. The conversions see only a
        // void*, so this choice and the type number must agree.
        void* slot = c.type == 1 ? (void*)&b : c.type == 2 ? (void*)&by : c.type == 3 ? (void*)&sh : c.type == 4 ? (void*)&lo
                   : c.type == 7 ? (void*)&d : c.type == 8 ? (void*)&dt : (void*)&t;
        ASSERT_EQ(CItemValueText::TextToValue(c.type, c.in, slot), 0) << c.type << " " << c.in.toStdString();
        EXPECT_EQ(CItemValueText::ValueToText(c.type, slot), c.out) << c.type << " " << c.in.toStdString();
    }
    DbDateTime dt;
    // A date needs separators between its parts, so eight digits in a row give 2. A type without a
    // conversion gives 1 when read from text, and a null text, not merely an empty one, the other
    // way.
    EXPECT_EQ(CItemValueText::TextToValue(8, QStringLiteral("20240401"), &dt), 2);
    EXPECT_EQ(CItemValueText::TextToValue(9, QStringLiteral("1"), &dt), 1);
    EXPECT_TRUE(CItemValueText::ValueToText(9, &dt).isNull());
}

TEST_F(StoreFixture, WorkItemValuesAsTextThroughThePool)
{
    itemdb::ItemDb* more = items;  // the fixture's standard
    CItemDefinitionTable defsTable;
    defsTable.SetStandardFolder(more->folder());
    defsTable.SetStandardKey(QStringLiteral("S"));
    ASSERT_EQ(defsTable.LoadDefinitions(), 0);

    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    SetApplicationDatabasePool(&pool);
    // The converter keeps only a pointer to the definitions, which therefore have to be loaded and
    // must outlive it.
    CItemValueText text(&defsTable);
    text.SetDataFolder(folder);

    struct Case {
        QString item, in, out;
    } cases[] = {
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("7")},
        {QStringLiteral("3"), QStringLiteral("-3"), QStringLiteral("-3")},
        {QStringLiteral("4"), QStringLiteral("123456"), QStringLiteral("123456")},
        {QStringLiteral("7"), QStringLiteral("1.5"), QStringLiteral("1.500000")},
        {QStringLiteral("8"), QStringLiteral("2024-4-1"), QStringLiteral("2024/4/1")},
        {QStringLiteral("10"), QStringLiteral("名称'; DROP TABLE TBL_TWO;--"), QStringLiteral("名称'; DROP TABLE TBL_TWO;--")},
        {QStringLiteral("12"), QStringLiteral("長い説明"), QStringLiteral("長い説明")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(text.SetWorkItemValue(c.item, c.in, 0, 0), 0) << c.item.toStdString();
        // The preset text would survive a call that returned 0 without filling the output, and the
        // comparison would then fail.
        QString out = QStringLiteral("untouched");
        ASSERT_EQ(text.GetWorkItemValue(c.item, &out, 0, 0), 0) << c.item.toStdString();
        EXPECT_EQ(out, c.out) << c.item.toStdString();
    }
    // Keys: a two-level item takes (outer, inner), a one-level item the inner key.
    ASSERT_EQ(text.SetWorkItemValue(QStringLiteral("300"), QStringLiteral("two"), 3, 2), 0);
    // The outer value 9 is ignored because item 400 has one level; the row gets the inner value 5
    // in No_201.
    ASSERT_EQ(text.SetWorkItemValue(QStringLiteral("400"), QStringLiteral("one"), 9, 5), 0);
    // The checks go through the pooled database because the writes are not committed yet.
    CDaoDatabase* d = pool.GetDatabase(folder + QStringLiteral("Construction.mdb"));
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT ID_300 FROM TBL_TWO WHERE No_101 = 3 AND No_102 = 2")).toString(), QStringLiteral("two"));
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT ID_400 FROM TBL_ONE WHERE No_201 = 5")).toString(), QStringLiteral("one"));
    QString out = QStringLiteral("untouched");
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("300"), &out, 3, 9), 54);  // no such row
    EXPECT_EQ(out, QStringLiteral("untouched"));
    // Unknown items and photo items are not work items; a date that is no date is refused.
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("999"), &out, 0, 0), 1);
    // Item 500 exists in the standard but in category 1, and gets the same answer as the unknown
    // 999.
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("500"), &out, 0, 0), 1);
    // A refused date changes nothing: the read that follows still gives the date written in the
    // loop.
    EXPECT_EQ(text.SetWorkItemValue(QStringLiteral("8"), QStringLiteral("yesterday"), 0, 0), 2);
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("8"), &out, 0, 0), 0);
    EXPECT_EQ(out, QStringLiteral("2024/4/1"));
    // The writes lie in the pool's transaction.
    EXPECT_EQ(pool.RollbackAll(), 0);
    // Nothing was ever committed, so after the discard TBL_CONSTRUCT_MAIN has no row at all. That
    // is why the result is 54 for a missing row and not 69 for a Null value.
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("4"), &out, 0, 0), 54);
    SetApplicationDatabasePool(nullptr);
    // Without a pool there is no database to borrow.
    EXPECT_EQ(text.GetWorkItemValue(QStringLiteral("4"), &out, 0, 0), 1);
}

// The photo side: item lookups in category 1, the key and item-number rules, the joined texts.
TEST(ItemValueText, PhotoItemsThroughTheRowStore)
{
    itemdb::ItemDb items(QStringLiteral("std"), QStringLiteral("P"));
    // Adds an item in category 1, which makes it a photo item, and sets only the type, level and
    // photo group that differ from the defaults.
    auto add = [&](int id, int type, int level, int photoGroup = 0) {
        QVariantMap m = itemdb::item(id, 1, QStringLiteral("p%1").arg(id), photoGroup);
        m[QStringLiteral("DataType")] = type;
        m[QStringLiteral("Level")] = level;
        items.add(m);
    };
    add(9, 10, 1);
    add(120, 10, 2);
    add(130, 10, 1, 2);
    add(140, 10, 1, 1);
    add(6, 8, 0);
    items.close();
    CItemDefinitionTable defs;
    defs.SetStandardFolder(items.folder());
    defs.SetStandardKey(QStringLiteral("P"));
    ASSERT_EQ(defs.LoadDefinitions(), 0);

    const QString folder = TestEnv::makeFolder(QStringLiteral("album"));
    {
        // The values themselves stay in the fake store, but it expects a database with each call,
        // so the pool needs a real Photo.mdb to open.
        CDaoTable t;
        ASSERT_EQ(t.CreateDatabaseFile(folder + QStringLiteral("Photo.mdb")), 0);
    }
    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    SetApplicationDatabasePool(&pool);
    FakePhotoStore store;
    CItemValueText text(&defs);
    text.SetDataFolder(folder);
    QString out;
    EXPECT_EQ(text.GetPhotoItemValue(QStringLiteral("1"), QStringLiteral("9"), &out, 0, 1), 1);  // no store yet
    text.SetPhotoStore(&store);

    ASSERT_EQ(text.SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("2024-4-1"), 0, 0), 0);
    ASSERT_EQ(text.GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("6"), &out, 0, 0), 0);
    EXPECT_EQ(out, QStringLiteral("2024/4/1"));
    EXPECT_EQ(text.GetPhotoItemValue(QStringLiteral("7"), QStringLiteral("1009"), &out, 0, 0), 1);  // not a photo item

    // Item numbers: 12 is item 9 entry 4; 123 of the two-level item 120 is outer key 4 when the
    // outer key is 0; of the one-level item 130 inner key 4 when the inner key is 1.
    store.reads.clear();
    // The last two arguments are the inner and the outer key. A number above an item's own is
    // entry number minus item plus 1: 12 - 9 + 1 = 4, 123 - 120 + 1 = 4, 133 - 130 + 1 = 4. That
    // entry only replaces a key still at its start value, so outer 2 and inner 3 are kept as
    // given. The calls find no value; only the recorded keys matter.
    text.GetItemValueText(QStringLiteral("12"), &out, QStringLiteral("7"), 1, 0);
    text.GetItemValueText(QStringLiteral("123"), &out, QStringLiteral("7"), 1, 0);
    text.GetItemValueText(QStringLiteral("123"), &out, QStringLiteral("7"), 1, 2);
    text.GetItemValueText(QStringLiteral("133"), &out, QStringLiteral("7"), 1, 0);
    text.GetItemValueText(QStringLiteral("133"), &out, QStringLiteral("7"), 3, 0);
    ASSERT_EQ(store.reads.size(), 5);
    // Columns: item, first key, second key, key count. For the two-level item 120 the first key is
    // the outer and the second the inner; the one-level items have their inner key in first place.
    const int expected[5][4] = {{9, 4, 0, 1}, {120, 4, 1, 2}, {120, 2, 1, 2}, {130, 4, 0, 1}, {130, 3, 0, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(store.reads[i].item, expected[i][0]) << i;
        EXPECT_EQ(store.reads[i].k1, expected[i][1]) << i;
        EXPECT_EQ(store.reads[i].k2, expected[i][2]) << i;
        EXPECT_EQ(store.reads[i].keyCount, expected[i][3]) << i;
    }
    // Writes: 123 with inner key 1 writes inner key 4 (the item's level is not looked at).
    text.SetItemValueFromText(QStringLiteral("123"), QStringLiteral("a"), QStringLiteral("7"), 1, 2);
    text.SetItemValueFromText(QStringLiteral("123"), QStringLiteral("b"), QStringLiteral("7"), 3, 2);
    // Three, because the date written earlier in this test is still at position 0. The inner key 1
    // of the first call became 4, while the 3 of the second was kept.
    ASSERT_EQ(store.writes.size(), 3);
    EXPECT_EQ(store.writes[1].k1, 2);
    EXPECT_EQ(store.writes[1].k2, 4);
    EXPECT_EQ(store.writes[2].k2, 3);

    // Joined texts: two entries of item 120 (outer 4), two of item 140 from entry 1, item 9 entry
    // 2; an unknown item (777) ends the usable list.
    store.values.clear();
    store.values[QStringLiteral("7/120/4/1")] = QStringLiteral("x1");
    store.values[QStringLiteral("7/120/4/2")] = QStringLiteral("x2");
    store.values[QStringLiteral("7/140/1/0")] = QStringLiteral("y1");
    store.values[QStringLiteral("7/9/2/0")] = QStringLiteral("t2");
    QStringList joined;
    int steps = 0;
    EXPECT_EQ(text.ReadItemTextsForPhotos({QStringLiteral("123"), QStringLiteral("140"), QStringLiteral("10"), QStringLiteral("777"),
                                           QStringLiteral("9")},
                                          {QStringLiteral("7"), QStringLiteral("8")}, {2, 2, 1, 1, 1}, &joined, [&] { ++steps; }),
              1);
    EXPECT_EQ(steps, 2);
    // Three usable items times two photos give six texts, photo 7 first. Missing entries count as
    // empty but keep their line break: item 140 has only its first of two, so it gives "y1\n", and
    // photo 8, with no values, gives "\n" for two entries and an empty text for one. Item 9 after
    // the unknown 777 is not read. The callback ran once for each photo.
    EXPECT_EQ(joined, (QStringList{QStringLiteral("x1\nx2"), QStringLiteral("y1\n"), QStringLiteral("t2"), QStringLiteral("\n"),
                                   QStringLiteral("\n"), QString()}));
    SetApplicationDatabasePool(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The drawing-title hand-over on a real "Photo.mdb" in the pool.

#include "drawingtitlehandover.h"

TEST(DrawingTitleHandOver, PhotoTitleReachesItsDrawings)
{
    itemdb::ItemDb items(QStringLiteral("std"), QStringLiteral("P"));
    // Item 4 holds the photo's title and has no keys, so the fake store finds it under
    // "photo/4/0/0". Item 9 is the title of a drawing, one row for each drawing, numbered in
    // column No_101136.
    QVariantMap title = itemdb::item(4, 1, QStringLiteral("写真タイトル"));
    items.add(title);
    QVariantMap drawing = itemdb::item(9, 1, QStringLiteral("参考図タイトル"));
    drawing[QStringLiteral("DBTableName")] = QStringLiteral("TBL_PHOTO_REFERENCE");
    drawing[QStringLiteral("Level")] = 1;
    drawing[QStringLiteral("SubIndex1Item")] = 101136;
    drawing[QStringLiteral("DeliverCategoryParentID")] = 101136;
    items.add(drawing);
    items.close();
    CItemDefinitionTable defs;
    defs.SetStandardFolder(items.folder());
    defs.SetStandardKey(QStringLiteral("P"));
    ASSERT_EQ(defs.LoadDefinitions(), 0);

    const QString folder = TestEnv::makeFolder(QStringLiteral("album"));
    const QString photoDb = folder + QStringLiteral("Photo.mdb");
    {
        db::Database::create(photoDb);
        db::Database d;
        d.open(photoDb);
        db::TableDef t(QStringLiteral("TBL_PHOTO_REFERENCE"));
        t.appendField({QStringLiteral("PhotoID"), db::FieldType::Long});
        t.appendField({QStringLiteral("No_101136"), db::FieldType::Long});
        t.appendField({QStringLiteral("ID_9"), db::FieldType::Text});
        t.appendField({QStringLiteral("ID_1137"), db::FieldType::Text});
        d.createTable(t);
        // The 132 inserts, 3 for photo 1 and 129 for the others, run in one transaction and are
        // committed before the pool opens the file.
        d.beginTransaction();
        // Photo 1: drawings 0 (with a source), 1 (without), 2 (Null source); photos 2..130: one
        // drawing each, with a source.
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE VALUES (1, 0, 'old', 'a.jpg')"));
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE VALUES (1, 1, 'old', '')"));
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE VALUES (1, 2, 'old', Null)"));
        for (int p = 2; p <= 130; ++p)
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE VALUES (?, 0, 'old', 'b.jpg')"), {p});
        d.commitTransaction();
    }
    CDrawingTitleHandOver none(&defs, nullptr);
    none.SetDataFolder(folder);
    // In this class 1 means success and 0 failure, the reverse of the table classes above. An
    // empty list succeeds because there is nothing to do, even without a pool; a real photo fails
    // there.
    EXPECT_EQ(none.SetPhotoItemIdsForPhotos({}), 1);  // before anything is opened
    EXPECT_EQ(none.SetPhotoItemIds(1), 0);            // no pool

    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    SetApplicationDatabasePool(&pool);
    FakePhotoStore store;
    const QString tricky = QStringLiteral("橋梁 \"A\" | 1' ; --");
    store.values[QStringLiteral("1/4/0/0")] = tricky;
    store.values[QStringLiteral("2/4/0/0")] = QStringLiteral("second");
    CItemValueText values(&defs);
    values.SetDataFolder(folder);
    values.SetPhotoStore(&store);
    CDrawingTitleHandOver hand(&defs, &values);
    hand.SetDataFolder(folder);
    CDaoDatabase* d = pool.GetDatabase(photoDb);
    // Reads the drawing titles of a photo in key order, so position 0 in the list is drawing 0. It
    // uses the pooled database, since the changes are not committed, and a Null title appears as
    // an empty text.
    auto titles = [&](int photo) {
        QStringList out;
        auto rs = d->openRecordset(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = ? ORDER BY No_101136"),
                                   db::RecordsetType::Snapshot, 0, {photo});
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString();
        return out;
    };

    // Only drawing 0 takes the title. An empty source and a Null source both keep a drawing out of
    // the hand-over to the whole photo.
    EXPECT_EQ(hand.SetPhotoItemIds(1), 1);
    EXPECT_EQ(titles(1), (QStringList{tricky, QStringLiteral("old"), QStringLiteral("old")}));
    // The number counts from 1 and the key from 0, so 2 means the row with key 1. The source is
    // not looked at here: drawing 1 has an empty one and still gets the title.
    EXPECT_EQ(hand.SetPhotoItemIdByNo(1, 2), 1);  // key value 1
    EXPECT_EQ(titles(1), (QStringList{tricky, tricky, QStringLiteral("old")}));
    // Number 1 is the row with key 0. Only its title is emptied; the row stays in the table.
    EXPECT_EQ(hand.ClearPhotoItemIdByNo(1, 1), 1);
    EXPECT_EQ(titles(1), (QStringList{QString(), tricky, QStringLiteral("old")}));
    // A photo whose title cannot be read hands nothing on.
    EXPECT_EQ(hand.SetPhotoItemIds(3), 0);
    EXPECT_EQ(titles(3), QStringList{QStringLiteral("old")});

    // Batches of 50: 50 photos one statement, 51 two, 120 three; all take the first one's title.
    QList<qint32> ids;
    // 2 to 51 are 50 photos, exactly one full batch. Adding 52 begins a second one, and 2 to 121
    // are 120 photos: 50 + 50 + 20, so three statements. LastStatementCount is for the latest call
    // and does not add up over calls.
    for (int p = 2; p <= 51; ++p) ids << p;
    EXPECT_EQ(hand.SetPhotoItemIdsForPhotos(ids), 1);
    EXPECT_EQ(hand.LastStatementCount(), 1);
    ids << 52;
    EXPECT_EQ(hand.SetPhotoItemIdsForPhotos(ids), 1);
    EXPECT_EQ(hand.LastStatementCount(), 2);
    ids.clear();
    for (int p = 2; p <= 121; ++p) ids << p;
    EXPECT_EQ(hand.SetPhotoItemIdsForPhotos(ids), 1);
    EXPECT_EQ(hand.LastStatementCount(), 3);
    // Photo 121 is the last of the third batch and has the title of photo 2, the first in the
    // list. Photo 122 is just outside and keeps its old title, so a batch does not reach beyond
    // the given photos.
    EXPECT_EQ(titles(121), QStringList{QStringLiteral("second")});
    EXPECT_EQ(titles(122), QStringList{QStringLiteral("old")});

    // A standard without item 9: nothing to hand over, no statement.
    CItemDefinitionTable empty;
    CDrawingTitleHandOver noDrawing(&empty, &values);
    noDrawing.SetDataFolder(folder);
    EXPECT_EQ(noDrawing.ClearPhotoItemIdByNo(1, 2), 1);
    EXPECT_EQ(noDrawing.LastStatementCount(), 0);
    EXPECT_EQ(titles(1)[1], tricky);
    SetApplicationDatabasePool(nullptr);
}
