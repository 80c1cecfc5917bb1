// Single photo rows and item values of Photo.mdb: write, find, read back (also after a save and
// a reopen, and after a rollback), Null rules, typed item values and item-table queries.
#include "cp932.h"
#include "daodatabasepool.h"
#include "database.h"
#include "photodbfixture.h"
#include "phototable.h"

#include <gtest/gtest.h>

namespace {

// Builds a row whose names and links follow from the id, so rows of different photos can't be
// mistaken for each other: id 1 gives 元画像1.JPG, P0000001.JPG and NextPhotoID 2. FileNameText is
// left unset, because a read derives it from item 1017 or the source file's name; a test that
// compares whole rows must fill it in itself.
PhotoRow sampleRow(qint32 id)
{
    PhotoRow r;
    r.PhotoID = id;
    r.MasterFileName = QStringLiteral("元画像%1.JPG").arg(id);
    r.MasterFilePath = QStringLiteral("D:/撮影/2026");
    // Pads the number with zeros to seven digits: id 2 becomes P0000002.JPG.
    r.PhotoFileName = QStringLiteral("P%1.JPG").arg(id, 7, 10, QLatin1Char('0'));
    r.ThumbnailFileName = QStringLiteral("T%1.JPG").arg(id);
    r.MasterFileNumberOfPixels = 12000000;
    r.AlubmAttached = 1;
    r.TextFileExist = 0;
    r.NecessaryItemInput = 1;
    r.PrePhotoID = -1;
    r.NextPhotoID = id + 1;
    r.PrePhotoIDCustom = -2;
    r.NextPhotoIDCustom = -2;
    r.TopOfAssort = 3;
    r.FolderIDAssort = 12;
    r.FolderIDCustom = -10;
    r.FolderIDDate = 0;
    r.FolderIDPosition = -1;
    r.DeliverItemPhoto = 0;
    r.ExistReferencePic = 1;
    return r;
}

// Adds a photo row through the accessor's dynaset, as the registration does.
int addRow(CPhotoTable& t, const PhotoRow& r)
{
    // AddNewPhotoRow starts the row with its key and WritePhotoRow fills it through the same
    // recordset, so the order is fixed. The write is skipped when the first step fails, and the
    // first nonzero code is returned.
    int rc = t.GetRecordsetEx()->AddNewPhotoRow(r.PhotoID);
    if (rc == 0) rc = t.WritePhotoRow(r);
    return rc;
}

}  // namespace

TEST(PhotoRows, WrittenRowsReadBackWithTheirTexts)
{
    const QString work = photodb::makeWork();
    // The writes to items 4, 5, 6, 1017 and 1042 below need their value columns; a plain work file
    // lacks them, and an item without a column is refused with 68.
    photodb::addDisplayItemColumns(work + QStringLiteral("Photo.mdb"));
    const QString longText = QString(200, QChar(0x8aac));  // 400 bytes in code page 932

    CPhotoTable t;
    t.SetFolder(work);
    ASSERT_EQ(t.OpenDatabase(work + QStringLiteral("Photo.mdb"), true, false), 0);
    ASSERT_EQ(t.OpenPhotoMain(dbOpenDynaset, dbConsistent), 0);
    // An accessor holds one recordset at a time. The refused second open leaves the first one
    // usable, as the added row below shows.
    EXPECT_EQ(t.OpenPhotoMain(dbOpenDynaset, dbConsistent), 51);
    ASSERT_EQ(addRow(t, sampleRow(1)), 0);
    // Item writes go to the current row, which is still photo 1 after addRow. They must come
    // before photo 2 is added, or that photo would receive them.
    EXPECT_EQ(t.WriteItemValues(4, dbText, QStringLiteral("床掘り")), 0);
    EXPECT_EQ(t.WriteItemValues(5, dbText, QStringLiteral("No.12+5")), 0);
    EXPECT_EQ(t.WriteItemValues(6, dbDate, QVariant::fromValue(DbDateTime{2026, 3, 7, 0, 0, 0})), 0);
    EXPECT_EQ(t.WriteItemValues(1042, dbText, longText), 0);
    EXPECT_EQ(t.WriteItemValues(1017, dbText, QStringLiteral("床掘り状況.JPG")), 0);
    ASSERT_EQ(addRow(t, sampleRow(2)), 0);
    EXPECT_EQ(t.CloseRecordset(0), 0);

    // Opening works again only because the dynaset was closed; while it was open the same call
    // gave 51.
    ASSERT_EQ(t.OpenPhotoMain(dbOpenSnapshot, dbReadOnly), 0);
    PhotoRow row;
    PhotoRowTexts texts;
    ASSERT_EQ(t.FindPhotoRow(1, &row, &texts), 0);
    PhotoRow expected = sampleRow(1);
    expected.FileNameText = QStringLiteral("床掘り状況.JPG");
    EXPECT_EQ(row, expected);
    EXPECT_EQ(texts.Title, QStringLiteral("床掘り"));
    EXPECT_EQ(texts.Location, QStringLiteral("No.12+5"));
    EXPECT_EQ(texts.ShootDate, QStringLiteral("2026-03-07"));
    // The write stored all 400 bytes and the read cuts them. 127 characters take 254 bytes; the
    // 128th would end at byte 256.
    EXPECT_EQ(texts.Explanation, longText.left(127));  // 254 bytes
    EXPECT_EQ(cp932::byteLength(texts.Explanation), 254);

    // Photo 2 has Null items: the file-name text falls back to the source file's name, the
    // display texts are empty.
    PhotoRow second;
    // Filled with old texts to show that this read clears display texts whose items are Null. The
    // fields of PhotoRow behave differently and keep their values on a Null column.
    PhotoRowTexts secondTexts{QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")};
    ASSERT_EQ(t.FindPhotoRow(2, &second, &secondTexts), 0);
    EXPECT_EQ(second.FileNameText, sampleRow(2).MasterFileName);
    EXPECT_EQ(secondTexts, PhotoRowTexts{});
    // A missing photo gives 92, while a null output gives 2 even though photo 1 exists.
    EXPECT_EQ(t.FindPhotoRow(3, &second), 92);
    EXPECT_EQ(t.FindPhotoRow(1, nullptr), 2);
    qint32 id = 0;
    // The failed find leaves no position to rely on, so the cursor is put on the first row before
    // the id is read.
    ASSERT_EQ(t.MoveToFirstRow(), 0);
    EXPECT_EQ(t.GetCurrentPhotoId(&id), 0);
    EXPECT_EQ(id, 1);
    t.CloseRecordset(0);
    EXPECT_EQ(t.ReadPhotoRow(&row), 52);
    EXPECT_EQ(t.WritePhotoRow(row), 52);
    EXPECT_EQ(t.MoveToFirstRow(), 52);
}

TEST(PhotoRows, NullColumnsLeaveTheFieldsAsTheyWere)
{
    const QString work = photodb::makeWork();
    {
        // The inner scope destroys this connection before the accessor opens the same file.
        db::Database d;
        d.open(work + QStringLiteral("Photo.mdb"));
        // Only two columns are given. The other number columns stay Null, while the text columns
        // take their default.
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, FolderIDAssort) VALUES (5, 8)"));
    }
    CPhotoTable t;
    t.SetFolder(work);
    ASSERT_EQ(t.OpenByPhotoId(dbOpenSnapshot, dbReadOnly, 5), 0);  // opens the file itself, read-only
    // Starting from the values of photo 99 makes untouched fields visible: PhotoID changes from 99
    // to 5, but NextPhotoID stays 100 because its column is Null.
    PhotoRow row = sampleRow(99);
    row.FileNameText = QStringLiteral("kept");
    ASSERT_EQ(t.ReadPhotoRow(&row), 0);
    PhotoRow expected = sampleRow(99);
    expected.PhotoID = 5;
    expected.FolderIDAssort = 8;
    expected.MasterFileName.clear();  // the text columns default to ""
    expected.MasterFilePath.clear();
    expected.PhotoFileName.clear();
    expected.ThumbnailFileName.clear();
    expected.FileNameText = QStringLiteral("kept");  // no item column, no source file name
    EXPECT_EQ(row, expected);
    // The query of a file opened here is read-only.
    EXPECT_NE(t.WritePhotoRow(row), 0);
    // Closing with 1 also lets go of the database that OpenByPhotoId opened, so GetDatabase
    // returns null afterwards.
    EXPECT_EQ(t.CloseRecordset(1), 0);
    EXPECT_EQ(t.GetDatabase(), nullptr);
}

TEST(PhotoRows, ItemValuesKeepTheirTypes)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    {
        db::Database d;
        d.open(file);
        const QList<QPair<int, db::FieldType>> cols = {{901, db::FieldType::Boolean}, {902, db::FieldType::Byte},
                                                   {903, db::FieldType::Integer}, {904, db::FieldType::Long},
                                                   {907, db::FieldType::Double},  {908, db::FieldType::Date},
                                                   {910, db::FieldType::Text},    {912, db::FieldType::Memo}};
        // The column name is ID_ followed by the item number, which is how WriteItemValues(901,
        // ...) reaches ID_901.
        for (const auto& [id, type] : cols) d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_%1").arg(id), type, 100});
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (1)"));
    }
    // One write and the value expected back. The two differ where the conversion or the byte limit
    // changes the value.
    struct Case {
        int id;
        int type;
        QVariant written;
        QVariant read;
    };
    const DbDateTime when{2025, 12, 31, 23, 59, 58};
    const Case cases[] = {
        {901, dbBoolean, 1, 1},
        {901, dbBoolean, 2, 0},  // true only for 1
        {902, dbByte, 200, QVariant::fromValue(quint8(200))},
        {903, dbInteger, -32768, QVariant::fromValue(qint16(-32768))},
        {904, dbLong, 2147483647, 2147483647},
        {907, dbDouble, 1.25, 1.25},
        {908, dbDate, QVariant::fromValue(when), QVariant::fromValue(when)},
        {910, dbText, QStringLiteral("あいう"), QStringLiteral("あい")},  // cut at 5 bytes: no half character
        {912, dbMemo, QStringLiteral("ab\"c"), QStringLiteral("ab\"c")},
    };
    CPhotoTable t;
    t.SetFolder(work);
    ASSERT_EQ(t.OpenDatabase(file, true, false), 0);
    ASSERT_EQ(t.OpenByPhotoId(dbOpenDynaset, dbConsistent, 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(t.WriteItemValues(c.id, c.type, c.written), 0);
        QVariant v;
        // The limit of 5 bytes matters to texts only. あいう takes 6 bytes, so two characters (4
        // bytes) remain; ab"c takes 4 and fits; the long 2147483647 comes back whole.
        ASSERT_EQ(t.ReadItemValues(c.id, c.type, &v, 5), 0);
        if (c.type == dbDate)
            EXPECT_EQ(v.value<DbDateTime>(), c.read.value<DbDateTime>());
        else
            EXPECT_EQ(v, c.read);
    }
    // Null: written with a null value, read as 69 with the output left alone.
    ASSERT_EQ(t.WriteItemValues(904, dbLong, QVariant()), 0);
    QVariant v = 7;
    EXPECT_EQ(t.ReadItemValues(904, dbLong, &v), 69);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(t.ReadItemValues(904, dbLong, nullptr), 2);
    // An unhandled type number counts as success for both reading and writing, so a 0 from these
    // calls doesn't prove that a value was transferred. A missing column is reported, with 68.
    EXPECT_EQ(t.ReadItemValues(904, 5, &v), 0);  // a type that is not read
    EXPECT_EQ(t.WriteItemValues(904, 5, 3), 0);
    EXPECT_EQ(t.ReadItemValues(4711, dbLong, &v), 68);
}

TEST(PhotoRows, ItemTableRowsAreSelectedByPhotoAndKeys)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    {
        db::Database d;
        d.open(file);
        db::TableDef def(QStringLiteral("TBL_ITEM_X"));
        // The layout of an item table: the photo, one No_ column for each key item, then the value
        // column of item 200.
        for (const char* c : {"PhotoID", "No_10", "No_11", "ID_200"}) def.appendField({QString::fromLatin1(c), db::FieldType::Long});
        d.createTable(def);
        // The last number identifies the row in the results. Photo 2 has the same keys as the
        // second row, so only the PhotoID condition can keep 13 out.
        const int rows[][4] = {{1, 1, 2, 10}, {1, 1, 1, 11}, {1, 2, 1, 12}, {2, 1, 1, 13}};
        for (const auto& r : rows)
            d.execute(QStringLiteral("INSERT INTO TBL_ITEM_X VALUES (?, ?, ?, ?)"), {r[0], r[1], r[2], r[3]});
    }
    PhotoItemValueRecord rec;
    rec.PhotoID = 1;
    rec.Definition.DBTableName = QStringLiteral("TBL_ITEM_X");
    rec.Definition.Level = 2;
    // Key item 10 selects by column No_10 and key item 11 by No_11; Keys[0] and Keys[1] hold the
    // values for them in the same order.
    rec.Definition.SubIndexItem[0] = 10;
    rec.Definition.SubIndexItem[1] = 11;

    // Opens the rows with a new accessor and collects their values. A failed open returns its code
    // negated as the single element; since the stored values are positive, it can't pass for a
    // result.
    auto values = [&](bool underParent, int keyCount, int k1, int k2) {
        rec.KeyCount = qint16(keyCount);
        rec.Keys[0] = k1;
        rec.Keys[1] = k2;
        CPhotoTable t;
        t.SetFolder(work);
        QList<int> out;
        const int rc = underParent ? t.OpenItemRowsUnderParent(dbOpenSnapshot, dbReadOnly, &rec)
                                   : t.OpenItemRows(dbOpenSnapshot, dbReadOnly, &rec);
        if (rc != 0) return QList<int>{-rc};
        for (int n = t.GetRecordCount(); n > 0; --n, t.MoveNext()) {
            QVariant v;
            t.ReadItemValues(200, dbLong, &v);
            out << v.toInt();
        }
        t.CloseRecordset(1);
        return out;
    };
    // KeyCount decides how many keys take part. With 0, all rows of photo 1 match; with 1, No_10
    // must be 1; with 2, No_11 must also be 2, which leaves only 10.
    EXPECT_EQ(values(false, 0, 0, 0), (QList<int>{10, 11, 12}));
    EXPECT_EQ(values(false, 1, 1, 0), (QList<int>{10, 11}));
    EXPECT_EQ(values(false, 2, 1, 2), (QList<int>{10}));
    // The under-parent query leaves out the last key. Keys 1 and 2 therefore select by No_10 = 1
    // alone and return both siblings, 10 and 11.
    EXPECT_EQ(values(true, 2, 1, 2), (QList<int>{10, 11}));
    CPhotoTable t;
    EXPECT_EQ(t.OpenItemRows(dbOpenSnapshot, dbReadOnly, nullptr), 2);
    EXPECT_EQ(t.OpenItemRowsUnderParent(dbOpenSnapshot, dbReadOnly, nullptr), 2);

    CPhotoTable del;
    ASSERT_EQ(del.OpenDatabase(file, true, false), 0);
    // Removes the three rows of photo 1 and leaves the row of photo 2, hence the count of 1 below.
    // An empty table name is refused with 2.
    EXPECT_EQ(del.DeletePhotoRows(1, QStringLiteral("TBL_ITEM_X")), 0);
    EXPECT_EQ(del.DeletePhotoRows(1, QString()), 2);
    EXPECT_EQ(del.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_ITEM_X")).toInt(), 1);
}

TEST(PhotoRows, ASaveIsKeptAndARollbackReturnsTheLastSave)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    PhotoRow saved = sampleRow(1);
    // This work file has no item columns, so a read takes the file-name text from the source
    // file's name.
    saved.FileNameText = saved.MasterFileName;
    {
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        SetApplicationDatabasePool(&pool);
        CPhotoTable t;
        t.SetFolder(work);
        // Without an attached database the pool's Photo.mdb is borrowed.
        ASSERT_EQ(t.OpenPhotoMain(dbOpenDynaset, dbConsistent), 0);
        ASSERT_EQ(addRow(t, sampleRow(1)), 0);
        t.CloseRecordset(1);
        ASSERT_EQ(pool.CommitAll(), 0);

        ASSERT_EQ(t.OpenPhotoMain(dbOpenDynaset, dbConsistent), 0);
        PhotoRow changed = sampleRow(1);
        changed.FolderIDAssort = 99;
        changed.MasterFileName = QStringLiteral("changed");
        // Changes the saved row, and the next line adds a second one. Neither is committed, so the
        // rollback must undo both an update and an insertion.
        ASSERT_EQ(t.FindAndWritePhotoRow(1, changed), 0);
        ASSERT_EQ(addRow(t, sampleRow(2)), 0);
        // A failed find returns 92 before anything is written.
        EXPECT_EQ(t.FindAndWritePhotoRow(3, changed), 92);
        t.CloseRecordset(1);
        ASSERT_EQ(pool.RollbackAll(), 0);

        ASSERT_EQ(t.OpenPhotoMain(dbOpenSnapshot, dbReadOnly), 0);
        EXPECT_EQ(t.GetRecordCount(), 1);
        PhotoRow row;
        ASSERT_EQ(t.FindPhotoRow(1, &row), 0);
        EXPECT_EQ(row, saved);
        t.CloseRecordset(1);
        // The pool is a local object, so the application's pointer to it must be cleared before
        // the scope ends. The accessor was declared after the pool and is destroyed before it.
        SetApplicationDatabasePool(nullptr);
    }
    // Reopened afresh: exactly what was saved.
    CPhotoTable t;
    // With no application pool set, this accessor opens the file itself and so sees only what
    // reached the disk.
    t.SetFolder(work);
    ASSERT_EQ(t.OpenPhotoMain(dbOpenSnapshot, dbReadOnly), 0);
    EXPECT_EQ(t.GetRecordCount(), 1);
    PhotoRow row;
    ASSERT_EQ(t.FindPhotoRow(1, &row), 0);
    EXPECT_EQ(row, saved);
    t.CloseRecordset(1);
}
