// Table definitions with DAO types, their round trip through the file, names matched regardless
// of width and case, and the error numbers of schema and key failures.
#include "dbtestutil.h"
#include "workspace.h"

#include <QDateTime>

using namespace dbtest;
using db::Database;
using db::FieldType;

namespace {

// Each call builds a fresh definition, so a test can create the table from one and compare the
// file with another. The order of fields matters: the round trip test expects Name at position 8,
// and the name matching test expects the coordinate field at 11. A new field belongs at the end,
// or those numbers must follow.
db::TableDef photoTable()
{
    db::TableDef t(QStringLiteral("TBL_PHOTO"));
    t.appendField({QStringLiteral("PhotoID"), FieldType::Long});
    t.appendField({QStringLiteral("Flag"), FieldType::Boolean});
    t.appendField({QStringLiteral("Level"), FieldType::Byte});
    t.appendField({QStringLiteral("Kind"), FieldType::Integer});
    t.appendField({QStringLiteral("Ratio"), FieldType::Single});
    t.appendField({QStringLiteral("Length"), FieldType::Double});
    t.appendField({QStringLiteral("Price"), FieldType::Currency});
    t.appendField({QStringLiteral("Shot"), FieldType::Date});
    t.appendField({QStringLiteral("Name"), FieldType::Text, 40});
    t.appendField({QStringLiteral("Note"), FieldType::Memo});
    t.appendField({QStringLiteral("Thumb"), FieldType::LongBinary});
    // The X in this name is full-width. Other tests ask for the field with a half-width or small
    // x, so respelling it here would take the point out of those lookups.
    t.appendField({QStringLiteral("左上Ｘ座標"), FieldType::Long});
    // The duplicate key case depends on this index: a second row with PhotoID 1 must be refused.
    t.appendIndex({QStringLiteral("PhotoID"), {QStringLiteral("PhotoID")}, true, true});
    t.appendIndex({QStringLiteral("Name"), {QStringLiteral("Name")}, false, false});
    return t;
}

}  // namespace

TEST(Schema, DefinitionsRoundTripThroughTheFile)
{
    const QString file = path(QStringLiteral("photo.mdb"));
    Database::create(file);
    {
        // The writing connection lives only in this block. It is gone before the file is opened
        // again read-only, so the checks below see what the file holds and not definitions kept in
        // memory.
        Database d;
        d.open(file);
        d.createTable(photoTable());
        db::TableDef folders(QStringLiteral("TBL_FOLDER"));
        db::FieldInfo no{QStringLiteral("FolderNo"), FieldType::Long};
        no.attributes = db::AttrAutoIncrement;
        folders.appendField(no);
        folders.appendField({QStringLiteral("ParentNo"), FieldType::Long, 0, db::AttrUpdatable, QStringLiteral("0")});
        folders.appendIndex({QStringLiteral("FolderNo"), {QStringLiteral("FolderNo")}, false, true});
        d.createTable(folders);
        // The table is named in lower case on purpose, so the name has to be matched to TBL_PHOTO
        // before the field is added. The default carries its own quotation marks inside the
        // string.
        d.addField(QStringLiteral("tbl_photo"), {QStringLiteral("Added"), FieldType::Text, 10, db::AttrUpdatable, QStringLiteral("\"none\"")});
        // The minus sign is part of the field entry and has to come back from the file with it, as
        // the check on ByShot's fields shows.
        d.createIndex(QStringLiteral("TBL_PHOTO"), {QStringLiteral("ByShot"), {QStringLiteral("Shot"), QStringLiteral("-PhotoID")}, false, false});
    }
    Database d;
    d.open(file, Database::ReadOnly);
    // Tables are listed in the order they were created; sorted by name, TBL_FOLDER would come
    // first.
    EXPECT_EQ(d.tableNames(), (QStringList{QStringLiteral("TBL_PHOTO"), QStringLiteral("TBL_FOLDER")}));
    const db::TableDef t = d.tableDef(QStringLiteral("TBL_PHOTO"));
    const db::TableDef expected = photoTable();
    // The one extra field is Added, appended after creation. This is an ASSERT because the loop
    // below indexes the read fields by the expected count and would run past a shorter list.
    ASSERT_EQ(t.fields().size(), expected.fields().size() + 1);
    for (int i = 0; i < expected.fields().size(); ++i) {
        EXPECT_EQ(t.fields()[i].name, expected.fields()[i].name);
        EXPECT_EQ(t.fields()[i].type, expected.fields()[i].type) << i;
    }
    EXPECT_EQ(t.fields()[8].size, 40);
    EXPECT_EQ(t.fields().last().name, QStringLiteral("Added"));
    // PhotoID and Name come from photoTable, ByShot from createIndex. Neither the creation nor the
    // later addField may leave another index in the list.
    ASSERT_EQ(t.indexes().size(), 3);
    const db::IndexInfo& pk = t.indexes()[t.indexIndex(QStringLiteral("PhotoID"))];
    EXPECT_TRUE(pk.primary);
    EXPECT_TRUE(pk.unique);
    const db::IndexInfo& byShot = t.indexes()[t.indexIndex(QStringLiteral("ByShot"))];
    EXPECT_EQ(byShot.fields, (QStringList{QStringLiteral("Shot"), QStringLiteral("-PhotoID")}));
    EXPECT_FALSE(byShot.unique);
    const db::TableDef f = d.tableDef(QStringLiteral("TBL_FOLDER"));
    // Only the one bit is tested, since the field may come back with other attributes set beside
    // it.
    EXPECT_TRUE(f.fields()[0].attributes & db::AttrAutoIncrement);
    EXPECT_EQ(f.indexes().size(), 1);
}

// One full row and one sparse row are written through a table recordset, then read through a
// snapshot on a new connection and through SQL, so both the conversion on reading and the stored
// form are checked.
TEST(Schema, ValuesRoundTripByType)
{
    const QString file = path(QStringLiteral("photo.mdb"));
    Database::create(file);
    const QDateTime shot(QDate(2024, 2, 29), QTime(13, 45, 10));
    {
        Database d;
        d.open(file);
        d.createTable(photoTable());
        auto rs = d.openRecordset(QStringLiteral("TBL_PHOTO"), db::RecordsetType::Table);
        rs->addNew();
        rs->setValue(QStringLiteral("PhotoID"), 1);
        rs->setValue(QStringLiteral("Flag"), true);
        rs->setValue(QStringLiteral("Level"), 255);
        rs->setValue(QStringLiteral("Kind"), -32768);
        rs->setValue(QStringLiteral("Ratio"), 0.1f);
        rs->setValue(QStringLiteral("Length"), 1.0 / 3.0);
        // Currency keeps four decimals: 1234.56789 is read back below as 1234.5679, rounded and
        // not cut to 1234.5678.
        rs->setValue(QStringLiteral("Price"), 1234.56789);
        rs->setValue(QStringLiteral("Shot"), shot);
        rs->setValue(QStringLiteral("Name"), QStringLiteral("現場写真①"));
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty.
        rs->setValue(QStringLiteral("Thumb"), QByteArray("\x00\x01\xff", 3));
        rs->update();
        rs->addNew();
        rs->setValue(QStringLiteral("PhotoID"), 2);
        rs->setValue(QStringLiteral("Flag"), 0);
        // A date given as text without a time reads back as midnight of that day. Level is left
        // unset in this row and must read as Null, not 0.
        rs->setValue(QStringLiteral("Shot"), QStringLiteral("2023/1/5"));
        rs->update();
        // Values that do not fit their field are refused and change nothing.
        rs->moveFirst();
        rs->edit();
        EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Level"), 256); }), db::ErrTypeConversion);
        EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Kind"), 40000); }), db::ErrTypeConversion);
        // 2024 is a leap year, but February still ends on the 29th, so the text has the form of a
        // date without naming one.
        EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Shot"), QStringLiteral("2024/2/30")); }), db::ErrTypeConversion);
        EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Length"), QStringLiteral("abc")); }), db::ErrTypeConversion);
        rs->cancelUpdate();
    }
    Database d;
    d.open(file);
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO ORDER BY PhotoID"), db::RecordsetType::Snapshot);
    ASSERT_EQ(rs->recordCount(), 2);
    // Comparing with a QVariant of bool checks that the field reads as true, although the file
    // holds a number for it.
    EXPECT_EQ(rs->value(QStringLiteral("Flag")), QVariant(true));
    EXPECT_EQ(rs->value(QStringLiteral("Level")).toInt(), 255);
    EXPECT_EQ(rs->value(QStringLiteral("Kind")).toInt(), -32768);
    EXPECT_EQ(rs->value(QStringLiteral("Ratio")).toFloat(), 0.1f);
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("Length")).toDouble(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("Price")).toDouble(), 1234.5679);
    EXPECT_EQ(rs->value(QStringLiteral("Shot")).toDateTime(), shot);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("現場写真①"));
    EXPECT_EQ(rs->value(QStringLiteral("Thumb")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    for (const char* nullField : {"Note", "左上Ｘ座標"}) EXPECT_TRUE(rs->value(QString::fromUtf8(nullField)).isNull()) << nullField;
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("Flag")), QVariant(false));
    EXPECT_TRUE(rs->value(QStringLiteral("Level")).isNull());
    EXPECT_EQ(rs->value(QStringLiteral("Shot")).toDateTime(), QDateTime(QDate(2023, 1, 5), QTime(0, 0)));
    // True is stored as -1, as Jet does, so SQL written for Jet sees the same numbers.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Flag + 0 FROM TBL_PHOTO WHERE PhotoID = 1")).toInt(), -1);
    // The bound true has to become -1 as well; bound as 1 it would match no row.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO WHERE Flag = ?"), {true}).toInt(), 1);
    // An invalid QTime beside a valid date means midnight. Row 2, from 2023-01-05, lies before the
    // limit and row 1, from 2024-02-29, after it, so the count is 1.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO WHERE Shot < ?"), {QDateTime(QDate(2024, 1, 1), QTime())}).toInt(), 1);
}

TEST(Schema, NamesMatchRegardlessOfWidthAndCase)
{
    const QString file = path(QStringLiteral("photo.mdb"));
    Database::create(file);
    Database d;
    d.open(file);
    d.createTable(photoTable());
    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO (PhotoID, [左上X座標], Name) VALUES (?, ?, ?)"), {7, 120, QStringLiteral("a")});
    struct Case {
        const char* sql;
        int expected;
    };
    // The spellings vary in width, case, brackets and table alias, in the select list as well as
    // in the condition. The last case goes beyond names: the stored text 'a' is found by 'A', so
    // text comparison ignores case too.
    const Case cases[] = {
        {"SELECT [左上X座標] FROM TBL_PHOTO", 120},
        {"SELECT 左上X座標 FROM TBL_PHOTO", 120},
        {"SELECT [左上ｘ座標] FROM [ＴＢＬ＿ＰＨＯＴＯ]", 120},
        {"SELECT photoid FROM tbl_photo WHERE 左上x座標 > 100", 7},
        {"SELECT T.[PHOTOID] FROM [tbl_photo] AS T WHERE T.[左上Ｘ座標] = 120", 7},
        {"SELECT count(*) FROM TBL_PHOTO WHERE [name] = 'A'", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(d.scalar(QString::fromUtf8(c.sql)).toInt(), c.expected) << c.sql;
    // The answer is the name as the table was created, not the spelling asked for.
    EXPECT_EQ(d.findTable(QStringLiteral("ｔｂｌ＿ｐｈｏｔｏ")), QStringLiteral("TBL_PHOTO"));
    const db::TableDef t = d.tableDef(QStringLiteral("tbl_Photo"));
    EXPECT_EQ(t.fieldIndex(QStringLiteral("左上X座標")), 11);
    auto rs = d.openRecordset(QStringLiteral("TBL_PHOTO"));
    EXPECT_EQ(rs->value(QStringLiteral("左上X座標")).toInt(), 120);
    EXPECT_EQ(rs->value(QStringLiteral("ｐｈｏｔｏｉｄ")).toInt(), 7);
    // The first character differs here, not just the width or case, so the lookup must fail.
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("右上X座標")); }), db::ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { d.addField(QStringLiteral("TBL_PHOTO"), {QStringLiteral("左上X座標"), FieldType::Long}); }), db::ErrFieldExists);
    // This definition has no fields at all, yet the error must be the one for an existing table.
    EXPECT_EQ(errorOf([&] { d.createTable(db::TableDef(QStringLiteral("ＴＢＬ_photo"))); }), db::ErrTableExists);
}

TEST(Schema, EngineFailuresCarryDaoNumbers)
{
    const QString file = path(QStringLiteral("photo.mdb"));
    Database::create(file);
    // Creating over an existing file is an error and does not replace it.
    EXPECT_EQ(errorOf([&] { Database::create(file); }), db::ErrDatabaseExists);
    Database d;
    d.open(file);
    d.createTable(photoTable());
    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO (PhotoID) VALUES (1)"));
    struct Case {
        const char* name;
        std::function<void()> fn;
        int number;
    };
    // An unknown column gives the same number as a missing value, because Jet takes a name it
    // cannot resolve for a parameter. An unknown table has two numbers: one when a statement names
    // it, another when its definition is asked for.
    const Case cases[] = {
        {"duplicate key", [&] { d.execute(QStringLiteral("INSERT INTO TBL_PHOTO (PhotoID) VALUES (?)"), {1}); }, db::ErrDuplicateKey},
        {"unknown column", [&] { d.execute(QStringLiteral("SELECT NoSuchColumn FROM TBL_PHOTO")); }, db::ErrTooFewParameters},
        {"too few values", [&] { d.execute(QStringLiteral("SELECT * FROM TBL_PHOTO WHERE PhotoID = ?")); }, db::ErrTooFewParameters},
        {"unknown table", [&] { d.execute(QStringLiteral("SELECT * FROM NoSuchTable")); }, db::ErrTableNotFound},
        {"unknown table def", [&] { d.tableDef(QStringLiteral("NoSuchTable")); }, db::ErrItemNotFound},
        {"table exists", [&] { d.createTable(photoTable()); }, db::ErrTableExists},
        {"two statements", [&] { d.execute(QStringLiteral("DELETE FROM TBL_PHOTO; DROP TABLE TBL_PHOTO")); }, db::ErrSyntax},
        {"closed database", [&] { Database c; c.execute(QStringLiteral("SELECT 1")); }, db::ErrObjectClosed},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.fn), c.number) << c.name;
    // The single row is still there: the duplicate was not added, and the DELETE in front of the
    // second statement was not run either.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO")).toInt(), 1);
    // Half a surrogate pair is refused in its own text and leaves nothing behind for the next
    // one: the 30,000 characters after it are stored whole (the memory they are bound from
    // has no room for more).
    const QString broken = QStringLiteral("a") + QChar(0xD800);
    EXPECT_EQ(errorOf([&] { d.execute(QStringLiteral("UPDATE TBL_PHOTO SET Note = ? WHERE PhotoID = 1"), {broken}); }), db::ErrTypeConversion);
    // Here the text starts with a low half and ends with a high half, so a stray half is also
    // caught at the very beginning.
    EXPECT_EQ(errorOf([&] { d.execute(QStringLiteral("UPDATE TBL_PHOTO SET Note = ? WHERE PhotoID = 1"), {QChar(0xDC00) + broken}); }),
              db::ErrTypeConversion);
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT Note FROM TBL_PHOTO")).isNull());
    // Each of these characters takes three bytes in UTF-8, so the text is 90,000 bytes long when
    // stored.
    const QString longText(30000, QChar(0x8868));
    d.execute(QStringLiteral("UPDATE TBL_PHOTO SET Note = ? WHERE PhotoID = 1"), {longText});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Note FROM TBL_PHOTO")).toString(), longText);
    // A one-character value right after the long one must not carry any of the earlier text with
    // it.
    d.execute(QStringLiteral("UPDATE TBL_PHOTO SET Name = ? WHERE PhotoID = 1"), {QStringLiteral("x")});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Name FROM TBL_PHOTO")).toString(), QStringLiteral("x"));
    // A value is bound, never pasted into the statement.
    const QString nasty = QStringLiteral("x'); DROP TABLE TBL_PHOTO; --");
    d.execute(QStringLiteral("UPDATE TBL_PHOTO SET Name = ? WHERE PhotoID = 1"), {nasty});
    // Reading the text back unchanged also proves that the table still exists.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Name FROM TBL_PHOTO")).toString(), nasty);
}
