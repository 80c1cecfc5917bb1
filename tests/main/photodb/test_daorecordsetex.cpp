// The recordset wrapper over real database files: result codes of opening, moving, reading,
// writing and finding, and what reaches the file.
#include "daorecordsetex.h"
#include "daotable.h"
#include "photodbtestutil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <climits>

using namespace pdbtest;

namespace {
// Drives a CDaoRecordsetEx over a database file that SetUp rebuilds for each test, checking the
// integer code a call returns and the data it leaves. A test usually starts with openAll, which
// makes the row with ID 1 current; reads and writes then act on the current row. Position is
// verified through currentId, stored values by SQL on the same database or by readScalar on the
// file. Tests that need other tables create them in that file first and open a wrapper of their
// own on them.
class RecordsetEx : public ::testing::Test {
protected:
    // The file has to exist before database opens it, and rs then keeps the address of database.
    // rs itself stays closed, so a test can check the codes for a query that is not open without
    // closing anything first.
    void SetUp() override
    {
        file = path(QStringLiteral("Sample.mdb"));
        makeSampleFile(file, 3);
        database.open(file);
        rs.SetDatabase(&database);
    }
    // Ordering by ID makes positions predictable: in the fresh sample, row n has ID n. Call it on
    // a closed rs, because Open on an open wrapper runs the earlier query again and ignores the
    // arguments given here.
    int openAll(int type = dbOpenDynaset, int options = dbConsistent)
    {
        return rs.Open(type, QStringLiteral("SELECT * FROM T ORDER BY ID"), options);
    }
    // A failed read leaves its output alone, so the -1 comes back and matches none of the sample's
    // ids. The EXPECT does not stop the test, so the caller's own comparison fails as well and
    // shows where the position was wrong.
    qint32 currentId()
    {
        qint32 id = -1;
        EXPECT_EQ(rs.GetFieldLong(QStringLiteral("ID"), &id), 0);
        return id;
    }

    QString file;
    CDaoDatabase database;
    // Declared after database and so destroyed before it; the pointer rs holds stays valid for as
    // long as rs exists.
    CDaoRecordsetEx rs;
};
}  // namespace

// The refused opens run on the same rs one after the other. The IsOpen and -1 checks that follow
// show that none of them leaves a half-open query behind.
TEST_F(RecordsetEx, OpenResults)
{
    // Two different states are told apart in this test: a wrapper that was never given a database
    // answers 28, one whose database is set but not open answers 26.
    CDaoRecordsetEx none;
    EXPECT_EQ(none.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T"), dbReadOnly), 28);
    EXPECT_EQ(rs.Open(dbOpenSnapshot, QString(), dbReadOnly), 2);
    EXPECT_EQ(rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM NoSuchTable"), dbReadOnly), 55);
    EXPECT_EQ(rs.Open(3, QStringLiteral("SELECT * FROM T"), dbReadOnly), 55);  // no such kind
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.GetRecordCount(), -1);

    // A table recordset by the table's name.
    ASSERT_EQ(rs.Open(dbOpenTable, QStringLiteral("T"), 0), 0);
    EXPECT_EQ(rs.GetRecordCount(), 3);
    // Needed before openAll, which would otherwise repeat the table query instead of running its
    // ordered select.
    rs.Close();

    ASSERT_EQ(openAll(), 0);
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(currentId(), 1);

    CDaoDatabase closed;
    CDaoRecordsetEx onClosed;
    onClosed.SetDatabase(&closed);
    EXPECT_EQ(onClosed.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T"), dbReadOnly), 26);
}

// The second Open returns 0, yet its type, SQL and options are all ignored. To run a different
// query the wrapper must be closed first, and many tests here depend on that.
TEST_F(RecordsetEx, OpeningAnOpenWrapperRunsItsOldQueryAgain)
{
    ASSERT_EQ(rs.Open(dbOpenDynaset, QStringLiteral("SELECT * FROM T WHERE ID < 3 ORDER BY ID"), dbConsistent), 0);
    EXPECT_EQ(rs.GetRecordCount(), 2);
    // ID 0 passes the old filter ID < 3 and sorts first, so the rerun shows in both the count and
    // the current row. The table now holds four rows, 0 to 3; the new SELECT would have counted 4,
    // the old one counts 0, 1 and 2.
    database.execute(QStringLiteral("INSERT INTO T (ID, Name) VALUES (0, 'zero')"));
    ASSERT_EQ(rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T"), dbReadOnly), 0);
    EXPECT_EQ(rs.GetRecordCount(), 3);  // the old filter, now with row 0
    EXPECT_EQ(currentId(), 0);
    EXPECT_TRUE(rs.GetRecordset()->isUpdatable());  // still the dynaset
}

// Each step starts from where the previous one left the position, so lines cannot be reordered
// freely. The codes differ by cause: 53 for no open query, 71 before the first row, 72 after the
// last, 54 for a Move past the end and 61 for MoveFirst without rows.
TEST_F(RecordsetEx, MovesAndTheirEnds)
{
    EXPECT_EQ(rs.MoveFirst(), 53);
    EXPECT_EQ(rs.MoveNext(), 53);
    EXPECT_EQ(rs.Move(1), 53);
    ASSERT_EQ(openAll(), 0);
    EXPECT_EQ(rs.MovePrev(), 71);  // from the first row
    EXPECT_EQ(rs.MoveLast(), 0);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(rs.MoveNext(), 72);  // from the last row
    // The MoveNext that answered 72 did step past the last row, so a move back onto a row is
    // needed before the next reads.
    EXPECT_EQ(rs.MoveFirst(), 0);
    EXPECT_EQ(rs.Move(0), 0);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(rs.Move(2), 0);
    EXPECT_EQ(currentId(), 3);
    // Row 3 plus 4 lies beyond the end. Unlike MoveNext with its 72, a refused Move keeps its
    // place: row 3 is still current, and Move(-1) then lands on row 2.
    EXPECT_EQ(rs.Move(4), 54);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(rs.Move(-1), 0);
    EXPECT_EQ(currentId(), 2);

    // An empty query has no first row to move to.
    CDaoRecordsetEx empty;
    empty.SetDatabase(&database);
    // A query without rows still opens with 0 and counts 0 rows; the count of -1 is kept for a
    // wrapper that is not open.
    ASSERT_EQ(empty.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T WHERE ID > 100"), dbReadOnly), 0);
    EXPECT_EQ(empty.GetRecordCount(), 0);
    EXPECT_EQ(empty.MoveFirst(), 61);
    qint32 id = 7;
    // With no current row the read gives 68, the same code as for an unknown column, and the 7
    // placed in the output stays.
    EXPECT_EQ(empty.GetFieldLong(QStringLiteral("ID"), &id), 68);
    EXPECT_EQ(id, 7);
}

// Starting from rows 1, 2 and 3, the two deletes take 1 and 3, so row 2 is the one left in the
// file.
TEST_F(RecordsetEx, DeleteMovesOnAndEndsAfterTheLastRow)
{
    ASSERT_EQ(openAll(), 0);
    EXPECT_EQ(rs.Delete(), 0);  // row 1; row 2 becomes current
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(rs.MoveLast(), 0);
    EXPECT_EQ(rs.Delete(), 0);  // the last row
    // Removing the last row is still a success with code 0. That no current row remains shows only
    // in isEOF, or in the 72 of the next Delete.
    EXPECT_TRUE(rs.GetRecordset()->isEOF());
    EXPECT_EQ(rs.Delete(), 72);
    // Read by path while rs is still open, which shows that a delete reaches the file without
    // waiting for Close.
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT ID FROM T")).toInt(), 2);
}

// One row is filled through the typed setters, checked by SQL in its stored form, and then read
// back through the typed getters of a fresh snapshot. A row's values must survive both directions.
TEST_F(RecordsetEx, TypedValuesReachTheFileAndComeBack)
{
    ASSERT_EQ(openAll(), 0);
    // 255 is the top of an unsigned byte; passed through a signed one it would come back as -1.
    // The -32768 and INT_MAX below are likewise ends of their types' ranges.
    EXPECT_EQ(rs.SetFieldByte(QStringLiteral("B"), 255), 0);
    EXPECT_EQ(rs.SetFieldShort(QStringLiteral("Num"), -32768), 0);
    // This changes the key of the current row, and the setters after it still reach the same row.
    // From here on the row has to be looked up as INT_MAX, no longer as 1.
    EXPECT_EQ(rs.SetFieldLong(QStringLiteral("ID"), INT_MAX), 0);
    EXPECT_EQ(rs.SetFieldDouble(QStringLiteral("Amount"), 1234.5), 0);
    // Setters take the raw text. The double quote and the apostrophe come back unchanged, so a
    // caller must not pass the value through MakeSqlString, which is meant for SQL text.
    EXPECT_EQ(rs.SetFieldString(QStringLiteral("Name"), QStringLiteral("工種｜表ソ\"x'")), 0);
    EXPECT_EQ(rs.SetFieldDate(QStringLiteral("Taken"), DbDateTime{2008, 3, 5, 13, 4, 59}), 0);
    EXPECT_EQ(rs.SetFieldBool(QStringLiteral("Flag"), 1), 0);
    // Column names match regardless of width and case.
    EXPECT_EQ(rs.SetFieldString(QStringLiteral("ＮＯＴＥ"), QStringLiteral("memo")), 0);
    // Also what lets the later Open on rs take its new query instead of repeating the dynaset.
    rs.Close();

    // Stored as the engine stores them: True as -1, the date as its text.
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT Flag * 1 FROM T WHERE ID = ?"), {INT_MAX}).toInt(), -1);
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT Taken FROM T WHERE ID = ?"), {INT_MAX}).toDateTime(),
              QDateTime(QDate(2008, 3, 5), QTime(13, 4, 59)));

    // The literal is INT_MAX written out, so the snapshot holds just the row filled above.
    ASSERT_EQ(rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T WHERE ID = 2147483647"), dbReadOnly), 0);
    // Each output starts with something other than the expected value, so a getter that returned 0
    // without writing anything would be caught.
    quint8 b = 0;
    qint16 s = 0;
    qint32 l = 0;
    double d = 0;
    int flag = 0;
    QString text;
    DbDateTime when;
    EXPECT_EQ(rs.GetFieldByte(QStringLiteral("B"), &b), 0);
    EXPECT_EQ(rs.GetFieldShort(QStringLiteral("Num"), &s), 0);
    EXPECT_EQ(rs.GetFieldLong(QStringLiteral("ID"), &l), 0);
    EXPECT_EQ(rs.GetFieldDouble(QStringLiteral("Amount"), &d), 0);
    EXPECT_EQ(rs.GetFieldBool(QStringLiteral("Flag"), &flag), 0);
    EXPECT_EQ(rs.GetFieldString(QStringLiteral("Name"), &text), 0);
    EXPECT_EQ(rs.GetFieldDate(QStringLiteral("Taken"), &when), 0);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(s, -32768);
    EXPECT_EQ(l, INT_MAX);
    EXPECT_EQ(d, 1234.5);
    // The file holds -1 for True, as the SQL check above shows, but GetFieldBool hands out 1.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(text, QStringLiteral("工種｜表ソ\"x'"));
    EXPECT_EQ(when, (DbDateTime{2008, 3, 5, 13, 4, 59}));
    QVariant v;
    // Column numbers count from 0: ID is 0 and Num is 3. A number out of range gives 68 on
    // reading, as an unknown name does, while the setters answer 66 for both.
    EXPECT_EQ(rs.GetFieldValueAt(0, &v), 0);
    EXPECT_EQ(v.toInt(), INT_MAX);
    EXPECT_EQ(rs.GetFieldLongAt(3, &l), 0);
    EXPECT_EQ(l, -32768);
    EXPECT_EQ(rs.GetFieldValueAt(99, &v), 68);
}

// Each case starts from the same reset row 1, performs one write, and compares both the code and
// what SQL then finds in the row. A refused write must leave the reset value in place.
TEST_F(RecordsetEx, WriteResults)
{
    struct Case {
        const char* name;
        std::function<int(CDaoRecordsetEx&)> write;
        int expected;
        const char* check;  // SQL on row 1 after the write
        // For a refused write this is the value the reset UPDATE puts there, such as 3 February
        // 2001 for Taken. Its type also selects how the comparison is made.
        QVariant stored;
    };
    const QVariant null;
    // Only 1 stores True; 2 and even -1, the stored form of True, become False. Code 2 marks a bad
    // argument, 66 a column or value that does not fit, and 67 a row that cannot be stored: ID 2
    // is a valid number, but row 2 already has it.
    const std::vector<Case> cases = {
        {"bool 2 is False", [](CDaoRecordsetEx& r) { return r.SetFieldBool(QStringLiteral("Flag"), 2); }, 0, "SELECT Flag * 1 FROM T WHERE ID=1", 0},
        {"bool -1 is False", [](CDaoRecordsetEx& r) { return r.SetFieldBool(QStringLiteral("Flag"), -1); }, 0, "SELECT Flag * 1 FROM T WHERE ID=1", 0},
        {"bool 1 is True", [](CDaoRecordsetEx& r) { return r.SetFieldBool(QStringLiteral("Flag"), 1); }, 0, "SELECT Flag * 1 FROM T WHERE ID=1", -1},
        {"date zero is Null", [](CDaoRecordsetEx& r) { return r.SetFieldDate(QStringLiteral("Taken"), DbDateTime{}); }, 0, "SELECT Taken IS NULL FROM T WHERE ID=1", 1},
        {"hour 24 writes nothing", [](CDaoRecordsetEx& r) { return r.SetFieldDate(QStringLiteral("Taken"), DbDateTime{2024, 2, 3, 24, 0, 0}); }, 2, "SELECT Taken FROM T WHERE ID=1", QDateTime(QDate(2001, 2, 3), QTime(0, 0))},
        {"invalid date writes nothing", [](CDaoRecordsetEx& r) { return r.SetFieldDate(QStringLiteral("Taken"), DbDateTime{2024, 2, 30, 0, 0, 0}); }, 2, "SELECT Taken FROM T WHERE ID=1", QDateTime(QDate(2001, 2, 3), QTime(0, 0))},
        {"null name", [](CDaoRecordsetEx& r) { return r.SetFieldLong(QString(), 1); }, 2, "SELECT Num FROM T WHERE ID=1", 1},
        {"unknown column", [](CDaoRecordsetEx& r) { return r.SetFieldLong(QStringLiteral("Nope"), 1); }, 66, "SELECT Num FROM T WHERE ID=1", 1},
        {"text into a number", [](CDaoRecordsetEx& r) { return r.SetFieldString(QStringLiteral("Num"), QStringLiteral("abc")); }, 66, "SELECT Num FROM T WHERE ID=1", 1},
        {"duplicate key is not stored", [](CDaoRecordsetEx& r) { return r.SetFieldLong(QStringLiteral("ID"), 2); }, 67, "SELECT count(*) FROM T WHERE ID=1", 1},
        {"null", [](CDaoRecordsetEx& r) { return r.SetFieldNull(QStringLiteral("Name")); }, 0, "SELECT Name IS NULL FROM T WHERE ID=1", 1},
        {"by number", [](CDaoRecordsetEx& r) { return r.SetFieldLongAt(3, 77); }, 0, "SELECT Num FROM T WHERE ID=1", 77},
        {"by a number out of range", [](CDaoRecordsetEx& r) { return r.SetFieldLongAt(42, 77); }, 66, "SELECT Num FROM T WHERE ID=1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back only the columns the cases depend on. ID is not among them, so a new case
        // must not succeed in changing it, or WHERE ID = 1 would find nothing in the cases that
        // follow.
        database.execute(QStringLiteral("UPDATE T SET Flag = True, Num = 1, Name = 'n1', Taken = #2001/2/3# WHERE ID = 1"));
        // Closing and opening again puts rs on row 1 with the reset values, whatever the previous
        // case left.
        rs.Close();
        ASSERT_EQ(openAll(), 0);
        EXPECT_EQ(c.write(rs), c.expected);
        const QVariant stored = database.scalar(QString::fromLatin1(c.check));
        // Values other than dates are compared as text, so the number type the engine returns for
        // a result such as -1 does not matter.
        if (c.stored.typeId() == QMetaType::QDateTime) EXPECT_EQ(stored.toDateTime(), c.stored.toDateTime());
        else EXPECT_EQ(stored.toString(), c.stored.toString());
        // A failed write leaves no edit behind: the next one works.
        EXPECT_EQ(rs.SetFieldString(QStringLiteral("Note"), QStringLiteral("after")), 0);
    }
    rs.Close();
    EXPECT_EQ(rs.SetFieldLong(QStringLiteral("Num"), 1), 53);
    ASSERT_EQ(openAll(), 0);
    rs.MoveLast();
    rs.MoveNext();  // after the last row: no row to edit
    EXPECT_EQ(rs.SetFieldLong(QStringLiteral("Num"), 1), 65);
    // A read-only snapshot does have a current row, but refuses the edit with the same 65 as a
    // position after the last row.
    CDaoRecordsetEx snapshot;
    snapshot.SetDatabase(&database);
    ASSERT_EQ(snapshot.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T"), dbReadOnly), 0);
    EXPECT_EQ(snapshot.SetFieldLong(QStringLiteral("Num"), 5), 65);
}

// Null is reported as 69, and the outputs then differ by type: the number keeps 42 and the date
// its old parts, whereas the string is emptied. A caller that wants to keep its old text has to
// look at the code before using the output.
TEST_F(RecordsetEx, ReadsOfNullKeepTheOutput)
{
    ASSERT_EQ(openAll(), 0);
    qint32 l = 42;
    EXPECT_EQ(rs.GetFieldLong(QStringLiteral("Amount"), &l), 69);
    EXPECT_EQ(l, 42);
    QString text = QStringLiteral("old");
    EXPECT_EQ(rs.GetFieldString(QStringLiteral("Note"), &text), 69);
    EXPECT_TRUE(text.isEmpty());
    DbDateTime when{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(rs.GetFieldDate(QStringLiteral("Taken"), &when), 69);
    EXPECT_EQ(when, (DbDateTime{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rs.GetFieldLong(QStringLiteral("Nope"), &l), 68);
    // A missing output pointer or a null column name gives 2, which sets caller mistakes apart
    // from the 68 for a column the query lacks.
    EXPECT_EQ(rs.GetFieldLong(QStringLiteral("ID"), nullptr), 2);
    EXPECT_EQ(rs.GetFieldLong(QString(), &l), 2);
}

// The value argument is a piece of SQL, not plain text: a number goes in bare, while text must
// first pass through MakeSqlString. Column and value are joined with an equals sign, and that
// filter is kept for FindNext and FindFirstAgain.
TEST_F(RecordsetEx, FindByColumnAndValue)
{
    EXPECT_EQ(rs.FindFirst(QStringLiteral("ID"), QStringLiteral("2")), 1);  // not open: 1, not 53
    EXPECT_EQ(rs.FindFirstAgain(), 70);
    ASSERT_EQ(openAll(), 0);
    // Gives all three rows the same name, so one filter matches 1, 2 and 3 in turn. The query is
    // opened anew afterwards so that it works on the changed rows.
    database.execute(QStringLiteral("UPDATE T SET Name = 'same'"));
    rs.Close();
    ASSERT_EQ(openAll(), 0);
    EXPECT_EQ(rs.FindFirst(QStringLiteral("ID"), QStringLiteral("2")), 0);
    EXPECT_EQ(currentId(), 2);
    // FindFirst answers 1 both for no match and for a wrapper that is not open, so this code alone
    // does not tell the two apart.
    EXPECT_EQ(rs.FindFirst(QStringLiteral("ID"), QStringLiteral("9")), 1);
    EXPECT_EQ(rs.FindFirst(QStringLiteral("Name"), CDaoTable::MakeSqlString(QStringLiteral("same"))), 0);
    EXPECT_EQ(rs.GetFilter(), QStringLiteral("Name=\"same\""));
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(rs.FindNext(), 0);
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(rs.FindNext(), 0);
    // Row 3 was the last match. The failed search gives 70 and leaves row 3 current instead of
    // running off the end.
    EXPECT_EQ(rs.FindNext(), 70);
    EXPECT_EQ(currentId(), 3);
    // Starts over with the kept filter and returns to row 1.
    EXPECT_EQ(rs.FindFirstAgain(), 0);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(rs.FindFirst(QString(), QStringLiteral("1")), 2);
    EXPECT_EQ(rs.FindFirst(QStringLiteral("Nope"), QStringLiteral("1")), 70);
}

TEST_F(RecordsetEx, AddNewRecordStoresAnEmptyRowAndMakesItCurrent)
{
    // A row without any values can be stored here because No numbers itself; Level takes its
    // default 5 and Name stays Null.
    db::TableDef t(QStringLiteral("Counters"));
    t.appendField({QStringLiteral("No"), db::FieldType::Long, 0, db::AttrAutoIncrement});
    t.appendField({QStringLiteral("Name"), db::FieldType::Text, 20});
    t.appendField({QStringLiteral("Level"), db::FieldType::Integer, 0, db::AttrUpdatable, QStringLiteral("5")});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("No")}, true, true});
    database.createTable(t);
    CDaoRecordsetEx add;
    add.SetDatabase(&database);
    // The adding calls answer 1 when no query is open, where the moves and setters answer 53.
    EXPECT_EQ(add.AddNewRecord(), 1);
    ASSERT_EQ(add.Open(dbOpenDynaset, QStringLiteral("SELECT * FROM Counters"), dbConsistent), 0);
    EXPECT_EQ(add.AddNewRecord(), 0);
    EXPECT_EQ(add.AddNewRecord(), 0);
    EXPECT_EQ(add.GetRecordCount(), 2);
    qint32 no = 0;
    qint16 level = 0;
    QString name = QStringLiteral("x");
    EXPECT_EQ(add.GetFieldLong(QStringLiteral("No"), &no), 0);
    // The counter gave 1 and 2, so reading 2 proves that the second new row became the current one
    // without any move.
    EXPECT_EQ(no, 2);
    EXPECT_EQ(add.GetFieldShort(QStringLiteral("Level"), &level), 0);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(add.GetFieldString(QStringLiteral("Name"), &name), 69);
    // The new row is filled column by column.
    EXPECT_EQ(add.SetFieldString(QStringLiteral("Name"), QStringLiteral("second")), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT Name FROM Counters WHERE No = 2")).toString(), QStringLiteral("second"));

    CDaoRecordsetEx snapshot;
    snapshot.SetDatabase(&database);
    ASSERT_EQ(snapshot.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM Counters"), dbReadOnly), 0);
    // Adding to a read-only snapshot has its own code, 57, unlike the 65 its setters give.
    EXPECT_EQ(snapshot.AddNewRecord(), 57);
}

TEST_F(RecordsetEx, AddNewPhotoRowBlanksTheSevenPhotoItems)
{
    db::TableDef t(QStringLiteral("TBL_PHOTO_MAIN"));
    t.appendField({QStringLiteral("PhotoID"), db::FieldType::Long});
    const QStringList blanked = {"ID_19", "ID_18", "ID_1", "ID_2", "ID_3", "ID_5", "ID_1085"};
    // Near misses that must stay Null: ID_10850 begins with ID_1085 and XID_1 contains ID_1, so
    // matching by prefix or by part of a name would blank too much.
    const QStringList others = {"ID_4", "ID_1017", "ID_10850", "XID_1"};
    for (const QString& c : blanked + others) t.appendField({c, db::FieldType::Text, 255});
    t.appendField({QStringLiteral("ID_6"), db::FieldType::Date});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("PhotoID")}, true, true});
    database.createTable(t);
    CDaoRecordsetEx photos;
    photos.SetDatabase(&database);
    EXPECT_EQ(photos.AddNewPhotoRow(7), 1);
    ASSERT_EQ(photos.Open(dbOpenDynaset, QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN"), dbConsistent), 0);
    EXPECT_EQ(photos.AddNewPhotoRow(7), 0);
    qint32 id = 0;
    EXPECT_EQ(photos.GetFieldLong(QStringLiteral("PhotoID"), &id), 0);
    EXPECT_EQ(id, 7);
    for (const QString& c : blanked) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(database.scalar(QStringLiteral("SELECT [%1] FROM TBL_PHOTO_MAIN WHERE PhotoID = 7").arg(c)), QVariant(QString("")));
    }
    for (const QString& c : others + QStringList{"ID_6"}) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_TRUE(database.scalar(QStringLiteral("SELECT [%1] FROM TBL_PHOTO_MAIN WHERE PhotoID = 7").arg(c)).isNull());
    }
    // The same id again: the row cannot be stored.
    EXPECT_EQ(photos.AddNewPhotoRow(7), 58);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO_MAIN")).toInt(), 1);
    // The refused row leaves no pending add behind, so the next free id goes in at once.
    EXPECT_EQ(photos.AddNewPhotoRow(8), 0);
}

// Both directions are covered: a half-width X finds the full-width column, and full-width kana
// find the half-width one.
TEST_F(RecordsetEx, ColumnNamesMatchRegardlessOfWidth)
{
    // Readers spell some columns with half-width letters, writers with full-width ones.
    db::TableDef t(QStringLiteral("Frames"));
    t.appendField({QStringLiteral("左上Ｘ座標"), db::FieldType::Long});
    t.appendField({QStringLiteral("ｶﾅ名"), db::FieldType::Text, 20});
    database.createTable(t);
    CDaoRecordsetEx frames;
    frames.SetDatabase(&database);
    ASSERT_EQ(frames.Open(dbOpenDynaset, QStringLiteral("SELECT * FROM Frames"), dbConsistent), 0);
    // The new table is empty, so a row has to be added before the setters have anything to edit.
    ASSERT_EQ(frames.AddNewRecord(), 0);
    EXPECT_EQ(frames.SetFieldLong(QStringLiteral("左上X座標"), 120), 0);
    EXPECT_EQ(frames.SetFieldString(QStringLiteral("カナ名"), QStringLiteral("x")), 0);
    qint32 x = 0;
    QString kana;
    EXPECT_EQ(frames.GetFieldLong(QStringLiteral("左上Ｘ座標"), &x), 0);
    EXPECT_EQ(frames.GetFieldString(QStringLiteral("ｶﾅ名"), &kana), 0);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(kana, QStringLiteral("x"));
    // The half-width spelling works inside SQL brackets too, so the matching is not confined to
    // the wrapper's getters and setters.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT [左上X座標] FROM Frames")).toInt(), 120);
}

TEST_F(RecordsetEx, SetDatabaseClosesTheQuery)
{
    ASSERT_EQ(openAll(), 0);
    CDaoDatabase other;
    // The return value is the database set before, not a result code, so a nonzero value here does
    // not mean failure.
    EXPECT_EQ(rs.SetDatabase(&other), &database);
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.GetDatabase(), &other);
}

// Nothing is called on rs when the database closes, yet it must report itself closed from then on
// and answer 53, as if it had never been opened.
TEST_F(RecordsetEx, AClosedDatabaseMakesTheQueryUnusableWithoutACrash)
{
    ASSERT_EQ(openAll(), 0);
    database.close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.MoveFirst(), 53);
    qint32 l = 0;
    EXPECT_EQ(rs.GetFieldLong(QStringLiteral("ID"), &l), 53);
}
