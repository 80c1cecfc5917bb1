// Photo.mdb: the file and its schema for each shipped standard edition, the upgrade of older
// files, item columns and item tables, damaged files, and single photo rows and item values.
#include "daodatabasepool.h"
#include "formatcategorytable.h"
#include "database.h"
#include "itemdbfixture.h"
#include "photodbfixture.h"
#include "phototable.h"
#include "tabledef.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace {

using db::FieldType;

// One expected column. The same list serves to check new files and to build the older ones, so a
// change to it affects both uses.
struct Col {
    QString name;
    FieldType type;
    int size = 0;  // text columns: 255
    bool index = false;
    bool primary = false;
};

// Short forms that keep the schema list readable: L, I, T and M stand for Long, Integer, Text and
// Memo columns. Only Long columns can be marked as indexed or primary, and T sets the size to 255.
Col L(const char* n, bool index = false, bool primary = false) { return {QString::fromLatin1(n), FieldType::Long, 0, index, primary}; }
Col I(const char* n) { return {QString::fromLatin1(n), FieldType::Integer}; }
Col T(const char* n) { return {QString::fromLatin1(n), FieldType::Text, 255}; }
Col M(const char* n) { return {QString::fromLatin1(n), FieldType::Memo}; }

// The fixed tables of Photo.mdb, written out column by column.
const QList<QPair<QString, QList<Col>>>& expectedSchema()
{
    // The list is built on the first call and kept for the whole run, so the returned reference
    // stays valid.
    static const QList<QPair<QString, QList<Col>>> s = [] {
        QList<QPair<QString, QList<Col>>> out;
        // The order of the columns is part of the expectation, because expectFixedTables compares
        // them by position. PhotoID of this table is the only primary key in the list.
        out.append({QStringLiteral("TBL_PHOTO_MAIN"),
                    {L("PhotoID", true, true), T("MasterFileName"), T("MasterFilePath"), T("PhotoFileName"),
                     T("ThumbnailFileName"), L("MasterFileNumberOfPixels"), I("AlubmAttached"), I("TextFileExist"),
                     I("NecessaryItemInput"), L("PrePhotoID"), L("NextPhotoID"), L("PrePhotoIDCustom"),
                     L("NextPhotoIDCustom"), I("TopOfAssort"), L("FolderIDAssort", true), L("FolderIDCustom", true),
                     L("FolderIDDate"), L("FolderIDPosition"), I("DeliverItemPhoto"), I("ExistReferencePic")}});
        out.append({QStringLiteral("TBL_PHOTO_MNG_TEXT"), {L("PhotoID", true), L("SubIndex", true), T("TextFileName")}});
        QList<Col> nc = {L("PhotoID", true), L("ItemID", true), T("ItemName"), I("DataType"), T("Value"), I("Level")};
        // Adds SubIndex1Item to SubIndex9Item after the six columns above, 15 in all.
        for (int k = 1; k <= 9; ++k) nc.append({QStringLiteral("SubIndex%1Item").arg(k), FieldType::Long});
        out.append({QStringLiteral("TBL_PHOTO_NOT_CONVERT"), nc});
        out.append({QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD"), {T("InputString")}});
        out.append({QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2"), {L("ItemID"), T("InputString"), L("DispOrder")}});
        QList<Col> dg = {L("PhotoID", true), L("DiagramNo", true), L("RowNo", true), M("DiagramValue"),
                         I("EnableRelationItem"), L("RelationItemID")};
        // Here the number stands at the end of the name, RelationSubIndex1 to RelationSubIndex9,
        // unlike in the table of unconverted values.
        for (int k = 1; k <= 9; ++k) dg.append({QStringLiteral("RelationSubIndex%1").arg(k), FieldType::Long});
        out.append({QStringLiteral("TBL_PHOTO_DIAGRAM"), dg});
        out.append({QStringLiteral("TBL_PHOTO_DIVISION_RESERVE"), {L("PhotoID", true), L("RowNo"), T("ReserveName")}});
        return out;
    }();
    return s;
}

// Checks the fixed columns (in order, from the first column) and their indexes.
void expectFixedTables(db::Database& d)
{
    for (const auto& [table, cols] : expectedSchema()) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_FALSE(d.findTable(table).isEmpty());
        const db::TableDef def = d.tableDef(table);
        // More columns than expected are allowed, because item columns are appended after the
        // fixed ones. Fewer must stop the check here, since the loop reads the fields by position.
        // The assertion leaves only this function; the calling test goes on.
        ASSERT_GE(def.fields().size(), cols.size());
        // Counts the indexes that are accounted for. The comparison at the end then finds an index
        // that nobody expected, including one on an item column.
        int indexes = 0;
        for (int i = 0; i < cols.size(); ++i) {
            const Col& c = cols[i];
            const db::FieldInfo& f = def.fields().at(i);
            EXPECT_EQ(f.name, c.name);
            EXPECT_EQ(f.type, c.type) << c.name.toStdString();
            if (c.type == FieldType::Text) {
                EXPECT_EQ(f.size, 255) << c.name.toStdString();
                // Text and memo columns default to an empty text, so a row inserted without them
                // holds no Null there. Number columns have no default and do hold Null.
                EXPECT_EQ(f.defaultValue, QStringLiteral("''")) << c.name.toStdString();
            } else if (c.type == FieldType::Memo) {
                EXPECT_EQ(f.defaultValue, QStringLiteral("''")) << c.name.toStdString();
            } else {
                EXPECT_TRUE(f.defaultValue.isEmpty()) << c.name.toStdString();
            }
            EXPECT_FALSE(f.required);
            // A single-column index is looked up by the name of its column, so it has to carry
            // that name.
            const int ix = def.indexIndex(c.name);
            EXPECT_EQ(ix >= 0, c.index) << c.name.toStdString();
            if (ix >= 0) {
                ++indexes;
                const db::IndexInfo& index = def.indexes().at(ix);
                EXPECT_EQ(index.fields, QStringList{c.name});
                EXPECT_EQ(index.primary, c.primary);
                // Only the primary key is unique. The other indexed columns, such as the PhotoID
                // of the text table, may repeat.
                EXPECT_EQ(index.unique, c.primary);
            }
        }
        // The folder tails' indexes of the photo table, next id first.
        if (table == QStringLiteral("TBL_PHOTO_MAIN")) {
            // These two indexes cover two columns each and have names of their own, so the loop
            // over the columns can't find them; they are checked and counted here.
            for (const auto& [name, fields] : {std::pair{QStringLiteral("FolderTail"), QStringList{QStringLiteral("NextPhotoID"), QStringLiteral("FolderIDAssort")}},
                                               std::pair{QStringLiteral("FolderTailCustom"),
                                                         QStringList{QStringLiteral("NextPhotoIDCustom"), QStringLiteral("FolderIDCustom")}}}) {
                const int ix = def.indexIndex(name);
                ASSERT_GE(ix, 0) << name.toStdString();
                EXPECT_EQ(def.indexes().at(ix).fields, fields);
                EXPECT_FALSE(def.indexes().at(ix).unique);
                ++indexes;
            }
        }
        EXPECT_EQ(def.indexes().size(), indexes);
    }
}

// The whole schema as text, to see that a second run changes nothing.
QString schemaText(const QString& file)
{
    // Opened read-only, so taking the text can't change the file it describes.
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    QString out;
    QStringList tables = d.tableNames();
    // Sorted so that the text doesn't depend on the order in which the engine lists the tables.
    // Columns keep their order, so a moved column changes the text.
    tables.sort();
    for (const QString& t : tables) {
        const db::TableDef def = d.tableDef(t);
        out += t + QLatin1Char(':');
        for (const db::FieldInfo& f : def.fields())
            out += QStringLiteral(" %1/%2/%3/%4").arg(f.name).arg(int(f.type)).arg(f.size).arg(f.defaultValue);
        for (const db::IndexInfo& i : def.indexes()) out += QStringLiteral(" [%1 %2 %3]").arg(i.name, i.fields.join(u',')).arg(i.primary);
        out += QLatin1Char('\n');
    }
    return out;
}

// Followed by the edition's year this gives both the file name of the item database and the name
// passed to AddItemColumns.
const QString kTableStandardName = QStringLiteral("デジタル写真管理情報基準");

}  // namespace

TEST(PhotoDatabaseSchema, ANewWorkForEachShippedEditionHasEveryTableColumnAndIndex)
{
    TestEnv::seedProgramFolder();
    int editions = 0;
    for (const QString& year : {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")}) {
        SCOPED_TRACE(year.toStdString());
        const QString standardFolder = TestEnv::shippedStandardFolder(year);
        const QString standard = kTableStandardName + year;
        ASSERT_TRUE(QFile::exists(standardFolder + QLatin1Char('/') + standard + QStringLiteral(".MDB")));
        // The counter gives each edition its own folder, work1 and work2, so the second one also
        // starts without a file.
        const QString work = TestEnv::root() + QStringLiteral("/work%1/").arg(++editions);
        QDir().mkpath(work);

        CPhotoTable t;
        t.SetFolder(work);
        t.SetStandardFolder(standardFolder);
        // The steps build on each other: the file, then the fixed tables, then the item columns
        // that are appended to them. Item columns also need the standard folder set above, where
        // the item database is found.
        ASSERT_EQ(t.CreatePhotoDatabaseFile(), 0);
        ASSERT_EQ(t.CreatePhotoTables(), 0);
        ASSERT_EQ(t.AddItemColumns(standard), 0);
        EXPECT_EQ(t.GetItemStandardName(), standard);
        EXPECT_EQ(t.GetDatabase(), nullptr);  // the file was opened only for the operations

        const QString file = work + QStringLiteral("Photo.mdb");
        db::Database d;
        d.open(file, db::Database::ReadOnly);
        expectFixedTables(d);

        // Every photo item of the edition has its value column where its definition says, with
        // the definition's type, size and default; item tables begin with PhotoID and the keys.
        db::Database items;
        items.open(standardFolder + QLatin1Char('/') + standard + QStringLiteral(".MDB"), db::Database::ReadOnly);
        // Reads the definitions separately from the code that made the columns, so the
        // expectations come from the edition's own item database.
        CFormatCategoryTable reader;
        ASSERT_EQ(reader.OpenCategories(items.path(), dbOpenSnapshot, dbReadOnly), 0);
        int photoItems = 0;
        QSet<QString> itemTables;
        for (int n = 0, count = reader.GetRecordCount(); n < count; ++n, reader.MoveNext()) {
            ItemDefinition def;
            ASSERT_EQ(reader.ReadCategory(&def), 0);
            // Only items of category 1 belong to photos and get a column; the others are passed
            // over.
            if (def.InformationCategory != 1) continue;
            ++photoItems;
            const db::TableDef table = d.tableDef(def.DBTableName);
            const int at = table.fieldIndex(def.valueColumn());
            // Must stop the test when the column is missing, because the index is used to fetch
            // the field on the next line.
            ASSERT_GE(at, 0) << def.ItemID;
            const db::FieldInfo& f = table.fields().at(at);
            // The definition's type number is the engine's field type number, so the two are
            // compared without a translation.
            EXPECT_EQ(int(f.type), def.DataType) << def.ItemID;
            EXPECT_TRUE(table.indexIndex(def.valueColumn()) < 0) << def.ItemID;
            // Two bytes for each permitted character plus one, at most 255: a count of 20 gives
            // 41, and 200 would give 401 and is cut to 255. The sign of the count doesn't matter.
            if (def.DataType == dbText) EXPECT_EQ(f.size, qMin(255, 2 * qAbs(int(def.EnableInputCharCount)) + 1)) << def.ItemID;
            if ((def.DataType == dbText || def.DataType == dbMemo) && !def.DefaultValue.isEmpty()) {
                // A default is stored as a quoted literal with its inner single quotes doubled, so
                // it's stored as 'it''s' for the text it's. The copy is needed because replace
                // changes the string it is called on.
                QString expected = def.DefaultValue;
                EXPECT_EQ(f.defaultValue, QLatin1Char('\'') + expected.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''))
                    << def.ItemID;
            } else {
                // No default value: a new photo row holds Null, not an empty text.
                EXPECT_TRUE(f.defaultValue.isEmpty()) << def.ItemID;
            }
            if (def.DBTableName != QLatin1String("TBL_PHOTO_MAIN")) {
                itemTables.insert(def.DBTableName);
                EXPECT_EQ(table.fields().at(0).name, QStringLiteral("PhotoID"));
                EXPECT_GE(table.indexIndex(QStringLiteral("PhotoID")), 0);
                // Keys are numbered from 1 up to the item's level; each has its own index and
                // holds whole numbers.
                for (int k = 1; k <= def.Level; ++k) {
                    EXPECT_GE(table.indexIndex(def.keyColumn(k)), 0) << def.ItemID << " key " << k;
                    EXPECT_EQ(table.fields().at(table.fieldIndex(def.keyColumn(k))).type, FieldType::Long);
                }
            }
        }
        reader.CloseRecordset(1);
        // Guards against an empty run: if the reader returned no photo items or no item tables,
        // the checks in the loop would pass without having looked at anything.
        EXPECT_GT(photoItems, 20);
        EXPECT_FALSE(itemTables.isEmpty());
        // Closes the test's connection before the accessor works on the same file again.
        d.close();

        // Running every step again changes nothing.
        const QString before = schemaText(file);
        // Creating is the one step that reports an existing file, with 21, and it leaves the file
        // alone. The other two find nothing to add and return 0.
        EXPECT_EQ(t.CreatePhotoDatabaseFile(), 21);
        EXPECT_EQ(t.CreatePhotoTables(), 0);
        EXPECT_EQ(t.AddItemColumns(standard), 0);
        EXPECT_EQ(schemaText(file), before);
    }
}

TEST(PhotoDatabaseSchema, AnOlderFileIsUpgradedInPlaceKeepingItsRows)
{
    // An older state of the file, described by what it lacks compared with the fixed schema.
    struct Case {
        const char* name;
        QStringList dropColumns;  // of TBL_PHOTO_MAIN
        QStringList dropTables;
    };
    const Case cases[] = {
        {"without custom order and three tables",
         {QStringLiteral("PrePhotoIDCustom"), QStringLiteral("NextPhotoIDCustom"), QStringLiteral("FolderIDCustom")},
         {QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2"), QStringLiteral("TBL_PHOTO_DIAGRAM"), QStringLiteral("TBL_PHOTO_DIVISION_RESERVE")}},
        {"without the per-item input history", {}, {QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2")}},
        {"without the division reserve table", {}, {QStringLiteral("TBL_PHOTO_DIVISION_RESERVE")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The older file: the fixed schema without the dropped parts, built with the engine.
        const QString work = TestEnv::root() + QStringLiteral("/old%1/").arg(++n);
        QDir().mkpath(work);
        const QString file = work + QStringLiteral("Photo.mdb");
        {
            db::Database::create(file);
            db::Database d;
            d.open(file);
            for (const auto& [table, cols] : expectedSchema()) {
                // A table left out here must be made whole by the upgrade.
                if (c.dropTables.contains(table)) continue;
                db::TableDef def(table);
                for (const Col& col : cols) {
                    if (c.dropColumns.contains(col.name) && table == QLatin1String("TBL_PHOTO_MAIN")) continue;
                    db::FieldInfo f{col.name, col.type, col.size};
                    // The default is written here as two double quotes. After the upgrade
                    // expectFixedTables expects two single quotes for the same columns.
                    if (col.type == FieldType::Text || col.type == FieldType::Memo) f.defaultValue = QStringLiteral("\"\"");
                    def.appendField(f);
                    // Only the single-column indexes are made. FolderTail and FolderTailCustom are
                    // missing from the older file, so the upgrade has to add them to a table that
                    // already exists.
                    if (col.index) def.appendIndex({col.name, {col.name}, col.primary, col.primary});
                }
                d.createTable(def);
            }
            // A row from before the upgrade. It shows that the table is extended in place, and
            // later what the added columns hold for existing rows.
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, MasterFileName, PrePhotoID, NextPhotoID) VALUES (7, 'a.jpg', -1, -1)"));
        }

        CPhotoTable t;
        t.SetFolder(work);
        ASSERT_EQ(t.CreatePhotoTables(), 0);
        db::Database d;
        d.open(file, db::Database::ReadOnly);
        // Appended columns come last, in schema order; the other columns keep their places.
        const db::TableDef main = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
        ASSERT_EQ(main.fields().size(), 20);
        // With three dropped columns they must stand at positions 17, 18 and 19 of the 20. In a
        // new file PrePhotoIDCustom is at position 11, so an upgraded table has a different column
        // order.
        for (int i = 0; i < c.dropColumns.size(); ++i) EXPECT_EQ(main.fields().at(20 - c.dropColumns.size() + i).name, c.dropColumns[i]);
        for (const QString& table : c.dropTables) EXPECT_FALSE(d.findTable(table).isEmpty()) << table.toStdString();
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT MasterFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toString(), QStringLiteral("a.jpg"));
        for (const QString& col : c.dropColumns)
            EXPECT_TRUE(d.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = 7").arg(col)).isNull());
        // expectFixedTables compares by position and fits only when no column had to be appended.
        // Otherwise the photo table is passed over here, its columns having been checked above,
        // and the other tables are compared by name and order.
        if (c.dropColumns.isEmpty()) {
            expectFixedTables(d);
        } else {
            for (const auto& [table, cols] : expectedSchema()) {
                if (table == QLatin1String("TBL_PHOTO_MAIN")) continue;
                const db::TableDef def = d.tableDef(table);
                ASSERT_EQ(def.fields().size(), cols.size()) << table.toStdString();
                for (int i = 0; i < cols.size(); ++i) EXPECT_EQ(def.fields().at(i).name, cols[i].name);
            }
        }
        d.close();
        // The custom-tree columns are there now: nothing further to add.
        const QString before = schemaText(file);
        // A new accessor, so that the second run depends on the file alone and not on anything the
        // first one remembers.
        CPhotoTable again;
        again.SetFolder(work);
        EXPECT_EQ(again.CreatePhotoTables(), 0);
        EXPECT_EQ(schemaText(file), before);
    }
}

TEST(PhotoDatabaseSchema, CustomTreeColumnsAreAddedToAnOpenDatabaseOnly)
{
    const QString work = TestEnv::root() + QStringLiteral("/w/");
    QDir().mkpath(work);
    const QString file = work + QStringLiteral("Photo.mdb");
    db::Database::create(file);
    {
        db::Database d;
        d.open(file);
        db::TableDef def(QStringLiteral("TBL_PHOTO_MAIN"));
        def.appendField({QStringLiteral("PhotoID"), FieldType::Long});
        // One of the three custom-tree columns is already there, so the call must add just the
        // other two and not fail on this one.
        def.appendField({QStringLiteral("PrePhotoIDCustom"), FieldType::Long});
        d.createTable(def);
    }
    CPhotoTable t;
    t.SetFolder(work);
    // The folder is set and the file exists, but this method doesn't open the database itself;
    // without an open one it returns 26.
    EXPECT_EQ(t.AddCustomTreeColumns(), 26);
    ASSERT_EQ(t.OpenDatabase(file, true, false), 0);
    EXPECT_EQ(t.AddCustomTreeColumns(), 0);
    // The repeated call finds all three columns present and still succeeds.
    EXPECT_EQ(t.AddCustomTreeColumns(), 0);
    t.CloseDatabase();
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    QStringList names;
    const db::TableDef def = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
    for (const db::FieldInfo& f : def.fields()) names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("PhotoID"), QStringLiteral("PrePhotoIDCustom"), QStringLiteral("NextPhotoIDCustom"),
                                  QStringLiteral("FolderIDCustom")}));
    d.close();

    const QString empty = work + QStringLiteral("Empty.mdb");
    db::Database::create(empty);
    CPhotoTable e;
    ASSERT_EQ(e.OpenDatabase(empty, true, false), 0);
    // The database is open but has no photo table, which gives 34 and not the 26 for a database
    // that isn't open.
    EXPECT_EQ(e.AddCustomTreeColumns(), 34);
}

TEST(PhotoDatabaseSchema, DamagedOrMissingFilesAreRefusedAndLeftUntouched)
{
    const QString work = TestEnv::root() + QStringLiteral("/bad/");
    QDir().mkpath(work);
    CPhotoTable t;
    t.SetFolder(work);
    // Neither step makes the missing file; both report it with 24. Only CreatePhotoDatabaseFile
    // creates one.
    EXPECT_EQ(t.CreatePhotoTables(), 24);
    EXPECT_EQ(t.AddItemColumns(QStringLiteral("x")), 24);
    // The empty name is checked first: the file is missing here too, yet the code is 2 and not 24.
    EXPECT_EQ(t.AddItemColumns(QString()), 2);

    const QString file = work + QStringLiteral("Photo.mdb");
    const QByteArray garbage = QByteArray("This is not a database file.\n").repeated(200);
    {
        // The inner scope closes the file, so its contents are written out before the accessor
        // looks at it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    // Creation looks only at whether the file exists, so unreadable contents also give 21 and are
    // not replaced. Opening it is what fails, with 25, and this differs from the 24 for a missing
    // file.
    EXPECT_EQ(t.CreatePhotoDatabaseFile(), 21);
    EXPECT_EQ(t.CreatePhotoTables(), 25);
    EXPECT_EQ(t.OpenPhotoMain(dbOpenSnapshot, dbReadOnly), 25);
    // Through the application's pool as well.
    {
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        SetApplicationDatabasePool(&pool);
        CPhotoTable p;
        p.SetFolder(work);
        EXPECT_EQ(p.CreatePhotoTables(), 25);
        // Cleared before the pool goes out of scope, so that the accessors used afterwards don't
        // reach a destroyed object.
        SetApplicationDatabasePool(nullptr);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing all bytes shows that none of the failed calls above wrote to the file, including
    // the attempt through the pool.
    EXPECT_EQ(f.readAll(), garbage);

    // A folder that cannot take the file: the creation's code, and no half-made file.
    CPhotoTable nowhere;
    nowhere.SetFolder(work + QStringLiteral("missing/folder/"));
    EXPECT_EQ(nowhere.CreatePhotoDatabaseFile(), 22);
    EXPECT_FALSE(QFile::exists(nowhere.PhotoDatabasePath()));

    // A standard whose item database lacks its definition table: the open's code, Photo.mdb as
    // it was.
    const QString good = photodb::makeWork(QStringLiteral("good"));
    itemdb::ItemDb broken(QStringLiteral("brokenstd"), QStringLiteral("NoTable"), {}, false);
    // Closed first, so that the file is complete and free when AddItemColumns opens it.
    broken.close();
    const QString before = schemaText(good + QStringLiteral("Photo.mdb"));
    CPhotoTable s;
    s.SetFolder(good);
    s.SetStandardFolder(broken.folder());
    EXPECT_EQ(s.AddItemColumns(QStringLiteral("NoTable")), 55);
    // The failure must not leave Photo.mdb open in the accessor, which opened it only for this
    // call.
    EXPECT_EQ(s.GetDatabase(), nullptr);
    EXPECT_EQ(schemaText(good + QStringLiteral("Photo.mdb")), before);
}

TEST(PhotoDatabaseSchema, ItemColumnsFollowTheirDefinitions)
{
    const QString work = photodb::makeWork();
    itemdb::ItemDb std_(QStringLiteral("std"), QStringLiteral("Mini"));
    // Makes the definition of a photo item (category 1). The key items in subs fill SubIndex1Item
    // onwards, so {10, 11} with level 2 leads to the key columns No_10 and No_11.
    auto photoItem = [](int id, const QString& table, int type, int count, const QString& def, int level = 0,
                        QList<int> subs = {}) {
        QVariantMap m = itemdb::item(id, 1, QStringLiteral("i%1").arg(id));
        m[QStringLiteral("DBTableName")] = table;
        m[QStringLiteral("DataType")] = type;
        m[QStringLiteral("EnableInputCharCount")] = count;
        m[QStringLiteral("DefaultValue")] = def;
        m[QStringLiteral("Level")] = level;
        for (int k = 0; k < subs.size(); ++k) m[QStringLiteral("SubIndex%1Item").arg(k + 1)] = subs[k];
        return m;
    };
    // Contains both kinds of quotation marks, because the default becomes a quoted literal in
    // which only the single ones are doubled.
    std_.add(photoItem(100, QStringLiteral("TBL_PHOTO_MAIN"), dbText, 20, QStringLiteral("既定 \"q\" 'a'")));
    std_.add(photoItem(101, QStringLiteral("TBL_PHOTO_MAIN"), dbText, 200, QString()));
    std_.add(photoItem(102, QStringLiteral("TBL_PHOTO_MAIN"), dbText, 0, QString()));
    // A default is given for a date item to show that only text and memo columns take one over.
    std_.add(photoItem(103, QStringLiteral("TBL_PHOTO_MAIN"), dbDate, 10, QStringLiteral("ignored")));
    // No table of this name exists yet. The first of these two items causes it to be made with
    // PhotoID and the two keys; the second only adds its value column.
    std_.add(photoItem(200, QStringLiteral("TBL_ITEM_X"), dbText, 10, QString(), 2, {10, 11}));
    std_.add(photoItem(201, QStringLiteral("TBL_ITEM_X"), dbLong, 0, QString(), 2, {10, 11}));
    std_.add(itemdb::item(300, 0, QStringLiteral("work item")));  // work information: nothing
    std_.add(photoItem(400, QStringLiteral("TBL_PHOTO_MAIN"), 99, 0, QString()));  // unusable type
    // Has to stay last. The result of AddItemColumns is that of the last item, so with item 400 at
    // the end the call below would not return 0.
    std_.add(photoItem(401, QStringLiteral("TBL_PHOTO_MAIN"), dbLong, 0, QString()));
    std_.close();

    CPhotoTable t;
    t.SetFolder(work);
    t.SetStandardFolder(std_.folder());
    EXPECT_EQ(t.AddItemColumns(QStringLiteral("Missing")), 24);
    // A failed call doesn't set the name, so it tells which standard's columns were really added.
    EXPECT_TRUE(t.GetItemStandardName().isEmpty());
    // The unusable item loses its own column only; the last item's outcome is the result.
    ASSERT_EQ(t.AddItemColumns(QStringLiteral("Mini")), 0);

    db::Database d;
    d.open(work + QStringLiteral("Photo.mdb"), db::Database::ReadOnly);
    const db::TableDef main = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
    // For a missing column the index is negative and value() returns an empty field. An empty
    // default therefore proves nothing alone; the size or type checked beside it shows that the
    // column exists.
    auto field = [&](const db::TableDef& def, const char* name) { return def.fields().value(def.fieldIndex(QString::fromLatin1(name))); };
    // 2 * 20 + 1 = 41. Item 101 would need 401 and is limited to 255, and item 102 with a count of
    // 0 still gets a column of size 1.
    EXPECT_EQ(field(main, "ID_100").size, 41);
    EXPECT_EQ(field(main, "ID_100").defaultValue, QStringLiteral("'既定 \"q\" ''a'''"));
    EXPECT_EQ(field(main, "ID_101").size, 255);
    EXPECT_TRUE(field(main, "ID_101").defaultValue.isEmpty());  // no default value: none
    EXPECT_TRUE(field(main, "ID_102").defaultValue.isEmpty());
    EXPECT_EQ(field(main, "ID_102").size, 1);
    EXPECT_EQ(field(main, "ID_103").type, FieldType::Date);
    EXPECT_TRUE(field(main, "ID_103").defaultValue.isEmpty());
    EXPECT_LT(main.fieldIndex(QStringLiteral("ID_300")), 0);
    EXPECT_LT(main.fieldIndex(QStringLiteral("ID_400")), 0);
    EXPECT_EQ(field(main, "ID_401").type, FieldType::Long);

    const db::TableDef x = d.tableDef(QStringLiteral("TBL_ITEM_X"));
    QStringList names;
    for (const db::FieldInfo& f : x.fields()) names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("PhotoID"), QStringLiteral("No_10"), QStringLiteral("No_11"), QStringLiteral("ID_200"),
                                  QStringLiteral("ID_201")}));
    // PhotoID and the two key columns have an index; the value columns ID_200 and ID_201 have
    // none.
    EXPECT_EQ(x.indexes().size(), 3);
    d.close();
    // A new row holds the default where the item has one and Null (nothing entered) elsewhere.
    {
        db::Database w;
        w.open(work + QStringLiteral("Photo.mdb"));
        w.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (1)"));
        // The doubled quotes belong to the stored literal only; a new row gets the text exactly as
        // the definition gave it.
        EXPECT_EQ(w.scalar(QStringLiteral("SELECT ID_100 FROM TBL_PHOTO_MAIN")).toString(), QStringLiteral("既定 \"q\" 'a'"));
        for (const char* c : {"ID_101", "ID_102"})
            EXPECT_TRUE(w.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN").arg(QLatin1String(c))).isNull()) << c;
    }
    EXPECT_EQ(t.GetItemStandardName(), QStringLiteral("Mini"));
}
