// The table accessor base over real database files: opening and attaching, table and column
// creation, the query forwarders, and MakeSqlString run through real statements.
#include "daotable.h"
#include "photodbtestutil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace pdbtest;

namespace {
// A derived accessor as the work's table classes are: its own file name and query.
class SampleTable : public CDaoTable {
public:
    // OpenQuery works on an attached database if there is one; otherwise it opens the named file
    // from the folder given to SetFolder. The tests below use both ways. A second call while a
    // query is open is refused with 51.
    int OpenAll(int type = dbOpenDynaset, int options = dbConsistent, const QString& sql = QStringLiteral("SELECT * FROM T"))
    {
        return OpenQuery(QStringLiteral("Sample.mdb"), type, sql, options);
    }
};

// A new file with one table made through the accessor, as the file-creation steps do.
void createWithAccessor(CDaoTable& t, const QString& file)
{
    // The order is fixed: creating the file does not open it, and a table definition needs an open
    // database. The definition is left open for CreateField, and AppendTableDef has to follow
    // before the table exists. A failed ASSERT returns only from this helper, not from the calling
    // test.
    ASSERT_EQ(t.CreateDatabaseFile(file), 0);
    ASSERT_EQ(t.OpenDatabase(file, true, false), 0);
    ASSERT_EQ(t.CreateTableDef(QStringLiteral("TBL_PHOTO_MAIN")), 0);
}
}  // namespace

// An accessor gets its database in one of two ways, and that decides what closing means: a file it
// opened itself is closed, while an attached database is only let go and stays open for its owner.
TEST(DaoTable, OpenAttachAndClose)
{
    const QString file = path(QStringLiteral("Sample.mdb"));
    makeSampleFile(file, 2);
    CDaoTable t;
    EXPECT_EQ(t.OpenDatabase(QString(), false, false), 2);
    EXPECT_EQ(t.OpenDatabase(path(QStringLiteral("missing.mdb")), false, false), 24);
    // Neither refused open leaves a database object behind, so the accessor can be used for
    // another try.
    EXPECT_EQ(t.GetDatabase(), nullptr);
    ASSERT_EQ(t.OpenDatabase(file, false, false), 0);
    CDaoDatabase* first = t.GetDatabase();
    // A second open is refused with 23 even though the file is the same and only the flags differ;
    // the database opened first stays in place.
    EXPECT_EQ(t.OpenDatabase(file, false, true), 23);
    EXPECT_EQ(t.GetDatabase(), first);
    EXPECT_TRUE(t.IsDatabaseOpen());
    EXPECT_EQ(t.CloseDatabase(), 0);
    // With nothing left to close the answer is 1, which here reports a state rather than damage.
    EXPECT_EQ(t.CloseDatabase(), 1);
    EXPECT_FALSE(t.IsDatabaseOpen());

    // A read-only private open refuses changes.
    ASSERT_EQ(t.OpenDatabase(file, false, true), 0);
    EXPECT_EQ(t.Execute(QStringLiteral("DELETE * FROM T")), 29);
    t.CloseDatabase();

    // An attached database stays open when the accessor lets go of it.
    CDaoDatabase pooled;
    pooled.open(file);
    {
        // The inner block ends the accessors' lives while pooled still exists, so the check after
        // it covers their destructors as well as the explicit closes.
        CDaoTable a;
        EXPECT_EQ(a.AttachDatabase(nullptr), 2);
        EXPECT_EQ(a.AttachDatabase(&pooled), 0);
        EXPECT_EQ(a.Execute(QStringLiteral("UPDATE T SET Name = ? WHERE ID = 1"), dbConsistent, {QStringLiteral("x")}), 0);
        SampleTable q;
        // No SetFolder is needed on q: with a database attached, OpenAll's file name is not looked
        // up.
        q.AttachDatabase(&pooled);
        ASSERT_EQ(q.OpenAll(), 0);
        // With 0 only the query is closed. The database stays attached, which is why the next
        // OpenAll works without another AttachDatabase.
        EXPECT_EQ(q.CloseRecordset(0), 0);
        EXPECT_TRUE(pooled.isOpen());
        ASSERT_EQ(q.OpenAll(), 0);
        // With 1 the accessor lets go of the database too, so GetDatabase is null afterwards,
        // although pooled itself is still open.
        EXPECT_EQ(q.CloseRecordset(1), 0);
        EXPECT_TRUE(pooled.isOpen());
        EXPECT_EQ(q.GetDatabase(), nullptr);
        // Releasing q did not touch this accessor's own attachment, so there is still something to
        // let go of and the answer is 0, not 1.
        EXPECT_EQ(a.CloseDatabase(), 0);
    }
    EXPECT_TRUE(pooled.isOpen());
    EXPECT_EQ(pooled.scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), QStringLiteral("x"));
}

// Two kinds of bad file are tried: one that was never a database and one cut off after its first
// 100 bytes. Neither may be opened for use, and neither may be changed by the attempt.
TEST(DaoTable, BadFilesAreRefusedWithTheirCodes)
{
    const QString notDb = path(QStringLiteral("Text.mdb"));
    {
        // The block closes the file at its end, so the bytes are written out before the accessor
        // tries to open it.
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString damaged = path(QStringLiteral("Damaged.mdb"));
    makeSampleFile(damaged, 50);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(100);  // the header survives, the pages are gone
    }
    for (const QString& file : {notDb, damaged}) {
        SCOPED_TRACE(file.toStdString());
        SampleTable t;
        t.SetFolder(TestEnv::root() + QLatin1Char('/'));
        // Taken before the attempt and compared after it, to show that a refused file is not
        // rebuilt or extended.
        const qint64 size = QFileInfo(file).size();
        const int open = t.OpenDatabase(file, false, false);
        if (open == 0) {
            // A file whose damage shows only on reading: the query is refused instead.
            EXPECT_NE(t.Execute(QStringLiteral("SELECT * FROM T")), 0);
            // Brings this branch to the same end state as a refused open, so the null check below
            // holds for both.
            t.CloseDatabase();
        } else {
            EXPECT_EQ(open, 25);
        }
        EXPECT_EQ(t.GetDatabase(), nullptr);
        EXPECT_EQ(QFileInfo(file).size(), size);
    }

    // The derived query pattern: a missing own file gives 24, a query that fails closes the
    // privately opened file again.
    SampleTable q;
    q.SetFolder(TestEnv::root() + QStringLiteral("/none/"));
    EXPECT_EQ(q.OpenAll(), 24);
    makeSampleFile(path(QStringLiteral("Sample.mdb")), 1);
    q.SetFolder(TestEnv::root() + QLatin1Char('/'));
    EXPECT_EQ(q.OpenAll(dbOpenDynaset, dbConsistent, QStringLiteral("SELECT * FROM Nope")), 55);
    EXPECT_EQ(q.GetDatabase(), nullptr);
    // Succeeds on the same accessor because the failed query left no file open; a leftover
    // database or query would get in the way here.
    ASSERT_EQ(q.OpenAll(), 0);
    EXPECT_EQ(q.OpenAll(), 51);
    // The refused second OpenAll did not disturb the first query, which still counts its one row.
    EXPECT_EQ(q.GetRecordCount(), 1);
    // The file was opened privately by OpenAll, so closing with 1 ends both the query and the
    // database.
    EXPECT_EQ(q.CloseRecordset(1), 0);
    EXPECT_EQ(q.GetDatabase(), nullptr);
}

// Builds a table column by column, then checks the definition as the database reports it, and
// finally the behaviour of real inserts. The steps depend on each other: columns need an open
// definition, and the table exists only after AppendTableDef.
TEST(DaoTable, CreateFieldSizesAndDefaults)
{
    const QString file = path(QStringLiteral("New.mdb"));
    CDaoTable t;
    EXPECT_EQ(t.CreateField(QStringLiteral("A"), dbLong, 0, dbUpdatableField), 26);
    createWithAccessor(t, file);
    // An existing file is refused with 21 and not overwritten.
    EXPECT_EQ(t.CreateDatabaseFile(file), 21);
    EXPECT_EQ(t.CreateDatabaseFile(QString()), 2);

    struct Case {
        const char* name;
        int type;
        int size;
        // Compared for text columns only; the 0 of the memo entry is a filler.
        int expectedSize;
    };
    // Text sizes come out as 2 * size + 1, held to at most 255. So 10 gives 21, 127 gives exactly
    // 255, and 128 would give 257 but is cut to 255. The sign is dropped: -10 gives 21 as well.
    const Case cases[] = {
        {"T10", dbText, 10, 21}, {"T127", dbText, 127, 255}, {"T128", dbText, 128, 255},
        {"T300", dbText, 300, 255}, {"TNeg", dbText, -10, 21}, {"M", dbMemo, 10, 0},
    };
    // The first value asks for an index, the second makes it the primary key, and the third, used
    // in the next test, makes it unique.
    const DaoIndexRequest primary{1, 1, 0, 0};
    ASSERT_EQ(t.CreateField(QStringLiteral("PhotoID"), dbLong, 4, dbUpdatableField, QString(), &primary), 0);
    ASSERT_EQ(t.CreateField(QStringLiteral("Flag"), dbInteger, 2, dbUpdatableField, QStringLiteral("-1")), 0);
    // A default is an SQL expression, so text carries its own quotes inside the string; the stored
    // value is then none without them.
    ASSERT_EQ(t.CreateField(QStringLiteral("Title"), dbText, 20, dbUpdatableField, QStringLiteral("\"none\"")), 0);
    for (const Case& c : cases) ASSERT_EQ(t.CreateField(QString::fromLatin1(c.name), c.type, c.size, dbUpdatableField), 0) << c.name;
    EXPECT_TRUE(t.FieldExists(QStringLiteral("T10")));
    // Names are compared by exact case here, unlike the recordset's column lookup, which ignores
    // case and width.
    EXPECT_FALSE(t.FieldExists(QStringLiteral("t10")));
    // The repeated name is refused as a whole, including the primary key index requested with it.
    // Otherwise the table would end up with a second index.
    EXPECT_EQ(t.CreateField(QStringLiteral("T10"), dbText, 5, dbUpdatableField, QString(), &primary), 41);
    EXPECT_EQ(t.CreateField(QString(), dbText, 5, dbUpdatableField), 2);
    ASSERT_EQ(t.AppendTableDef(), 0);
    EXPECT_EQ(t.CloseTableDef(), 0);
    EXPECT_EQ(t.CloseTableDef(), 1);
    // The database is open but no definition is, which gives 1; at the start of the test, without
    // a database, the same call gave 26.
    EXPECT_EQ(t.CreateField(QStringLiteral("Later"), dbLong, 4, dbUpdatableField), 1);

    // Read from the database after the definition was closed, so the checks see what was stored
    // and not the accessor's working copy.
    const db::TableDef def = t.GetDatabase()->tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
    for (const Case& c : cases) {
        if (c.type != dbText) continue;
        EXPECT_EQ(def.fields().at(def.fieldIndex(QString::fromLatin1(c.name))).size, c.expectedSize) << c.name;
    }
    EXPECT_EQ(def.fields().at(def.fieldIndex(QStringLiteral("M"))).type, db::FieldType::Memo);
    ASSERT_EQ(def.indexes().size(), 1);  // only the primary key: the repeated T10 made none
    EXPECT_TRUE(def.indexes().first().primary);
    // A number column is made without its default text; a text column keeps it.
    EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (1)")), 0);
    EXPECT_TRUE(t.GetDatabase()->scalar(QStringLiteral("SELECT Flag FROM TBL_PHOTO_MAIN")).isNull());
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT Title FROM TBL_PHOTO_MAIN")).toString(), QStringLiteral("none"));
    // The same PhotoID a second time is the practical proof that the primary key index is
    // enforced.
    EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (1)")), 29);  // primary key

    // A new table without columns cannot be appended.
    ASSERT_EQ(t.CreateTableDef(QStringLiteral("Empty")), 0);
    // AppendTableDef answers 1 here even though a definition is open, so 1 does not only mean that
    // none is open.
    EXPECT_EQ(t.AppendTableDef(), 1);
    t.CloseTableDef();
    t.CloseDatabase();
}

// With OpenTableDef on an existing table, a column takes effect through CreateField alone; there
// is no AppendTableDef step as there is for a new table.
TEST(DaoTable, ExtendingAnExistingTable)
{
    const QString file = path(QStringLiteral("Sample.mdb"));
    // Two rows are the least that can show a unique index being broken, which the UPDATE at the
    // end relies on.
    makeSampleFile(file, 2);
    CDaoTable t;
    EXPECT_EQ(t.OpenTableDef(QStringLiteral("T")), 26);
    ASSERT_EQ(t.OpenDatabase(file, true, false), 0);
    EXPECT_TRUE(t.TableExists(QStringLiteral("T")));
    EXPECT_FALSE(t.TableExists(QStringLiteral("t")));  // exact spelling
    EXPECT_EQ(t.CreateTableDef(QStringLiteral("T")), 31);
    EXPECT_EQ(t.OpenTableDef(QStringLiteral("Nope")), 34);
    ASSERT_EQ(t.OpenTableDef(QStringLiteral("T")), 0);
    EXPECT_TRUE(t.IsTableDefOpen());
    // One definition at a time: opening again gives 33 even for the same table, and the first
    // stays usable.
    EXPECT_EQ(t.OpenTableDef(QStringLiteral("T")), 33);
    EXPECT_TRUE(t.FieldExists(QStringLiteral("Name")));
    const DaoIndexRequest plain{1, 0, 0, 0};
    const DaoIndexRequest unique{1, 0, 1, 0};
    // The default 0 is a number column's, so it is not kept, and the existing rows show Null
    // instead of 0 below.
    EXPECT_EQ(t.CreateField(QStringLiteral("FolderIDCustom"), dbLong, 4, dbUpdatableField, QStringLiteral("0"), &plain), 0);
    // Both rows have Null in the new column, and the unique index accepts that; only equal values
    // collide.
    EXPECT_EQ(t.CreateField(QStringLiteral("Key2"), dbLong, 4, dbUpdatableField, QString(), &unique), 0);
    // A counter column cannot be added to a table that already exists and gives 42, whereas a name
    // already taken gives 41.
    EXPECT_EQ(t.CreateField(QStringLiteral("Counter"), dbLong, 4, dbAutoIncrField), 42);
    EXPECT_EQ(t.CreateField(QStringLiteral("Name"), dbText, 4, dbUpdatableField), 41);
    EXPECT_EQ(t.CloseTableDef(), 0);
    const db::TableDef def = t.GetDatabase()->tableDef(QStringLiteral("T"));
    EXPECT_GE(def.fieldIndex(QStringLiteral("FolderIDCustom")), 0);
    // The index carries the name of its column, so it can be looked up by that.
    EXPECT_GE(def.indexIndex(QStringLiteral("FolderIDCustom")), 0);
    // The existing rows are kept and the new columns are Null.
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT count(*) FROM T WHERE FolderIDCustom IS NULL")).toInt(), 2);
    // The unique index holds.
    EXPECT_EQ(t.Execute(QStringLiteral("UPDATE T SET Key2 = 5")), 29);
    t.CloseDatabase();
}

// Without a query the accessor itself answers 52, so this case can be told from the 53 a recordset
// wrapper gives when it is not open. The count is -1, as it is for a closed wrapper.
TEST(DaoTable, QueryForwardersWithoutAQuery)
{
    CDaoTable t;
    EXPECT_EQ(t.GetRecordCount(), -1);
    EXPECT_EQ(t.MoveFirst(), 52);
    EXPECT_EQ(t.MoveNext(), 52);
    EXPECT_EQ(t.MoveLast(), 52);
    EXPECT_EQ(t.Move(1), 52);
    EXPECT_EQ(t.AddNewRecord(), 52);
    EXPECT_EQ(t.DeleteRecord(), 52);
    EXPECT_EQ(t.FindFirst(QStringLiteral("ID"), QStringLiteral("1")), 52);
    EXPECT_EQ(t.FindNext(), 52);
    EXPECT_EQ(t.FindFirstAgain(), 52);
    EXPECT_EQ(t.GetRecordset(), nullptr);
    // Closing a query that is not there counts as success, unlike CloseDatabase and CloseTableDef,
    // which answer 1 the second time.
    EXPECT_EQ(t.CloseRecordset(1), 0);
    EXPECT_EQ(t.Execute(QStringLiteral("SELECT 1")), 26);
    // No database is open here either, so the 2 shows that the argument is checked before the
    // database.
    EXPECT_EQ(t.Execute(QString()), 2);
    EXPECT_EQ(t.SetFolder(QString()), 2);
    EXPECT_FALSE(t.FileExists(QString()));
}

// The forwarders work on one shared position, as the wrapper's own calls do, so the steps build on
// each other until the file holds 1, 3 and 10.
TEST(DaoTable, QueryForwardersOnAQuery)
{
    const QString file = path(QStringLiteral("Sample.mdb"));
    makeSampleFile(file, 3);
    SampleTable t;
    t.SetFolder(TestEnv::root() + QLatin1Char('/'));
    EXPECT_TRUE(t.FileExists(file));
    ASSERT_EQ(t.OpenAll(dbOpenDynaset, dbConsistent, QStringLiteral("SELECT * FROM T ORDER BY ID")), 0);
    EXPECT_NE(t.GetRecordset(), nullptr);
    EXPECT_EQ(t.GetRecordCount(), 3);
    // A null value is refused with 2 before any search; an empty text has to be passed as the
    // quoted form MakeSqlString makes.
    EXPECT_EQ(t.FindFirst(QStringLiteral("ID"), QString()), 2);
    EXPECT_EQ(t.FindFirst(QStringLiteral("Name"), CDaoTable::MakeSqlString(QStringLiteral("n2"))), 0);
    // Row 2 was found and is deleted, which makes row 3 current.
    EXPECT_EQ(t.DeleteRecord(), 0);
    EXPECT_EQ(t.MoveNext(), 72);  // the row after the deleted one was the last
    EXPECT_EQ(t.MoveFirst(), 0);
    // Rows 1 and 3 remain, so one step from the first row lands on 3.
    EXPECT_EQ(t.Move(1), 0);
    EXPECT_EQ(t.AddNewRecord(), 0);
    // Field writes go through the wrapper, not through a forwarder. AddNewRecord made the empty
    // row current, so it is the one that gets ID 10.
    EXPECT_EQ(t.GetRecordsetEx()->SetFieldLong(QStringLiteral("ID"), 10), 0);
    t.CloseRecordset(1);
    // The inner SELECT fixes the order before the ids are joined, so the result text does not
    // depend on how the rows are stored.
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM T ORDER BY ID)")).toString(),
              QStringLiteral("1,3,10"));
}

// Turns a text into an SQL expression: plain runs go in double quotes, each double quote becomes
// Chr(34) and each bar Chr(124), and the pieces are joined with &. Empty pieces are left out, so a
// lone quote gives just Chr(34); only a wholly empty text gives a pair of quotes.
TEST(MakeSqlString, Forms)
{
    struct Case {
        QString source;
        QString expected;
    };
    const Case cases[] = {
        {QString(""), QStringLiteral("\"\"")},
        {QStringLiteral("\""), QStringLiteral("Chr(34)")},
        {QStringLiteral("|"), QStringLiteral("Chr(124)")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\" & Chr(34) & \"b\"")},
        {QStringLiteral("||"), QStringLiteral("Chr(124) & Chr(124)")},
        {QStringLiteral("a|"), QStringLiteral("\"a\" & Chr(124)")},
        // Characters whose code page 932 trail byte is "|" or "\" are plain characters.
        {QStringLiteral("ポ表ソ"), QStringLiteral("\"ポ表ソ\"")},
        {QStringLiteral("it's"), QStringLiteral("\"it's\"")},
        {QString::fromUtf8("a\0b", 3), QStringLiteral("\"a\"")},  // a text ends at its NUL
    };
    for (const Case& c : cases) {
        // The old content must be replaced, not added to; a result that still held junk would fail
        // the comparison.
        QString out = QStringLiteral("junk");
        EXPECT_EQ(CDaoTable::MakeSqlString(c.source, &out), 0);
        EXPECT_EQ(out, c.expected) << c.source.toStdString();
    }
    EXPECT_EQ(CDaoTable::MakeSqlString(QStringLiteral("x"), nullptr), 2);
}

// Each text goes through MakeSqlString into an INSERT, a WHERE and a recordset filter, and must
// come back the same from all three. The texts include quotes, date and bracket forms, wildcards,
// whole statements and a character beyond 16 bits.
TEST(MakeSqlString, EveryTextSurvivesARealStatementUnchanged)
{
    const QString file = path(QStringLiteral("Sample.mdb"));
    makeSampleFile(file, 0);
    CDaoTable t;
    ASSERT_EQ(t.OpenDatabase(file, false, false), 0);
    // The entries must differ from each other: the count below expects exactly one match, and
    // FindFirst stops at the earliest one, so a repeated text would report the wrong row.
    const QStringList values = {
        QString(""), QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("|"), QStringLiteral("a|b|c"),
        QStringLiteral("a\"b"), QStringLiteral("it's"), QStringLiteral("''"), QStringLiteral("back\\slash\\"),
        QStringLiteral("ポ"), QStringLiteral("表ソ能"), QStringLiteral("工種|ポ\"表\\"), QStringLiteral("?"),
        QStringLiteral("#2001/1/1#"), QStringLiteral("[T]"), QStringLiteral("a & b"), QStringLiteral("Chr(34)"),
        QStringLiteral("*%_"), QStringLiteral("line\nbreak\ttab"), QStringLiteral("x\"); DELETE * FROM T; --"),
        QStringLiteral("\" OR \"\"=\""), QStringLiteral("' OR '1'='1"), QStringLiteral("；全角｜＂"),
        QStringLiteral("😀 non-BMP"),
    };
    // Serves as both key and expected row count, which works because the sample file starts with
    // no rows.
    int id = 0;
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        ++id;
        const QString quoted = CDaoTable::MakeSqlString(v);
        // The quoted text is put in last, so a percent sign inside it cannot be taken for a place
        // marker. It fills both Name and Note.
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO T (ID, Name, Note) VALUES (%1, %2, %2)").arg(id).arg(quoted)), 0);
        // The row is fetched by a bound id, so this check does not depend on the quoting under
        // test.
        EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT Note FROM T WHERE ID = ?"), {id}).toString(), v);
        // Fails if some text had been run as SQL: a DELETE inside a value would leave fewer rows
        // than id.
        EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), id);
        // StrComp with 0 compares exactly, so texts that differ only in case cannot count as the
        // same.
        EXPECT_EQ(t.GetDatabase()
                      ->scalar(QStringLiteral("SELECT count(*) FROM T WHERE StrComp([Note], %1, 0) = 0").arg(quoted))
                      .toInt(),
                  1);
        // The same expression as a recordset filter.
        CDaoRecordsetEx rs;
        // A new wrapper for each text, so the snapshot includes the row just inserted; it also
        // ends before the database is closed below.
        rs.SetDatabase(t.GetDatabase());
        ASSERT_EQ(rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM T"), dbReadOnly), 0);
        ASSERT_EQ(rs.FindFirst(QStringLiteral("Note"), quoted), 0);
        // Ids start at 1, so a read that failed would leave 0 and be caught by the comparison.
        qint32 found = 0;
        rs.GetFieldLong(QStringLiteral("ID"), &found);
        EXPECT_EQ(found, id);
    }
    t.CloseDatabase();
}
