/*
 * Checks the translation of Jet SQL into SQLite's dialect, mostly by running the translated text
 * on a small in-memory database and comparing the rows as one string. A statement goes through
 * run(), which translates it and hands the result to runSqlite(); a refusal, an SQLite error and a
 * result each look different in the string that comes back. The Jet functions are registered on
 * the connection before any translated statement runs, since translations call them by name.
 * Further tests compare the translated text itself, the reasons given for refusals, and the date
 * parser that underlies date literals.
 */
#include "cp932.h"
#include "jetdate.h"
#include "jetsql.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QHash>
#include <QVariant>

#include <sqlite3.h>

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A real SQLite database with the Jet functions registered and tables shaped like the photo
// database's (texts compare without regard to case, as the engine declares them).
class JetDb {
public:
    // The checks here are EXPECT, because an ASSERT returns from its function and cannot be used
    // in a constructor. A failed set-up therefore does not stop the test, and its later failures
    // may only be consequences of the first one reported.
    JetDb()
    {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_TRUE(RegisterJetFunctions(db_));
        // Expected strings throughout the tests depend on these rows, so changing one means
        // checking the cases again. Some are there for an edge: photo 3 has an empty file name and
        // Null texts, points 2 and 3 differ only in case, point 4 holds both a quote and the
        // column separator, and find result 9 has no photo, which gives the NULL of the LEFT JOIN
        // case.
        exec(R"(
CREATE TABLE TBL_PHOTO_MAIN (PhotoID INTEGER PRIMARY KEY, PhotoFileName TEXT COLLATE NOCASE,
  FolderIDAssort INTEGER, FolderIDDate INTEGER, ID_4 TEXT COLLATE NOCASE, ID_5 TEXT COLLATE NOCASE,
  ID_6 DATETIME, NecessaryItemInput INTEGER, ExistReferencePic INTEGER, AlubmAttached INTEGER);
INSERT INTO TBL_PHOTO_MAIN VALUES (1, 'a.jpg', 1, 0, '工事写真', '地点A', '2009-04-15 00:00:00', 0, 0, 0);
INSERT INTO TBL_PHOTO_MAIN VALUES (2, 'b.jpg', 1, 0, 'Photo "x"', NULL, '2024-03-01 10:02:03', 1, 0, 1);
INSERT INTO TBL_PHOTO_MAIN VALUES (3, '', -2, -2, NULL, '地点|B', NULL, 0, 0, 0);
INSERT INTO TBL_PHOTO_MAIN VALUES (4, 'd.JPG', 2, 0, 'it''s & [ok] *#', '地点A', '2024-03-01 00:00:00', 1, 0, 0);
CREATE TABLE TBL_MNG_PHOTO_POINT (PhotoPointID INTEGER PRIMARY KEY, PhotoPointName TEXT COLLATE NOCASE, ViewOder INTEGER);
INSERT INTO TBL_MNG_PHOTO_POINT VALUES (1, '地点A', 2), (2, 'abc', 1), (3, 'ABC', 3), (4, 'a"b|c', 4), (5, 'ｱｲｳ', 5);
CREATE TABLE TBL_MNG_PHOTO_DATE (PhotoDate DATETIME, Note TEXT);
INSERT INTO TBL_MNG_PHOTO_DATE VALUES ('2005-03-01 10:02:03', NULL), ('2009-04-15 00:00:00', NULL);
CREATE TABLE TBL_FIND_RESULT_TREE ("No" INTEGER, FindDate TEXT);
INSERT INTO TBL_FIND_RESULT_TREE VALUES (1, '2024-01-01 00:00:00'), (7, '2024-02-01 00:00:00');
CREATE TABLE TBL_FIND_RESULT_NO1 (PhotoID INTEGER);
INSERT INTO TBL_FIND_RESULT_NO1 VALUES (1), (3), (4), (9);
CREATE TABLE XML (XMLID TEXT, "フレーム№" INTEGER);
INSERT INTO XML VALUES ('12', 3), ('13', 5);
CREATE TABLE 名前表 (名前 TEXT, 値 INTEGER);
INSERT INTO 名前表 VALUES ('写真', 10), ('図面', 20);
)");
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so a test
    // that prepares one through handle() must finalize it before the JetDb goes out of scope.
    ~JetDb() { sqlite3_close(db_); }

    // The connection stays owned by JetDb. A caller may prepare statements on it or build a schema
    // resolver over it, but must not close it or use it after the JetDb is gone.
    sqlite3* handle() const { return db_; }

    void exec(const char* sql)
    {
        // SQLite sets this on failure but may leave it null, hence the check before it is
        // streamed. The ASSERT ends just this helper: the calling test goes on after a failure
        // here.
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

    // Runs SQLite text; rows as "a|b;c|d", Null as "NULL"; "ERROR: ..." on failure.
    QString runSqlite(const QString& sql, const QVariantList& binds = {})
    {
        // Prepare gets no tail pointer, so text after the first statement would be ignored. An
        // empty result means either no rows or one row holding an empty text; tests of changing
        // statements use the first meaning, and Nz(Null) the second.
        sqlite3_stmt* st = nullptr;
        const QByteArray u = sql.toUtf8();
        // A failed prepare leaves the statement null, so this early return has nothing to
        // finalize.
        if (sqlite3_prepare_v2(db_, u.constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        // SQLite numbers parameters from 1 and the list counts from 0. A parameter without an
        // entry in the list stays Null.
        for (int i = 0; i < binds.size(); ++i) {
            if (binds[i].typeId() == QMetaType::Int) sqlite3_bind_int(st, i + 1, binds[i].toInt());
            else {
                const QByteArray b = binds[i].toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array ends with this
                // branch, before the statement is stepped, so a borrowed pointer would dangle.
                sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        QStringList rows;
        int rc;
        // The code is kept after the loop, because the end of the rows and an error partway both
        // leave it.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // The type is asked before the text is fetched, since sqlite3_column_text may
                // convert the value and the type is undefined after that. Numbers take SQLite's
                // own text form, which is why a real result reads "8.0" and an integer one "8".
                if (sqlite3_column_type(st, c) == SQLITE_NULL) cols << QStringLiteral("NULL");
                else cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            rows << cols.join(QLatin1Char('|'));
        }
        QString result = rows.join(QLatin1Char(';'));
        // An error replaces the rows already gathered, so a partial result can't pass for a whole
        // one. Errors raised while stepping get the same prefix as those from prepare, and a case
        // need not know at which of the two a function such as CLng('abc') fails.
        if (rc != SQLITE_DONE) result = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return result;
    }

    // An empty translation is the sign of a refusal. Its prefix differs from runSqlite's, so a
    // failing case shows whether the translator or SQLite turned the statement down.
    QString run(const QString& jet, const QVariantList& binds = {}, const JetNameResolver& resolver = {})
    {
        QString error;
        const QString sql = TranslateJetSql(jet, resolver, &error);
        if (sql.isEmpty()) return QStringLiteral("TRANSLATE: ") + error;
        return runSqlite(sql, binds);
    }

private:
    sqlite3* db_ = nullptr;
};

// The case tables hold UTF-8 bytes, and this turns them into QString. It stops at the first zero
// byte, so a text containing NUL has to be put together from pieces.
QString u(const char* s) { return QString::fromUtf8(s); }

// The SQL text with its quoted literals and names left out.
QString outsideQuotes(const QString& sql)
{
    // A null quote means the scan is outside any quotes; otherwise it holds the character that
    // will close them, and the other kind of quote is plain content. From SELECT 'a--''b' - 1 the
    // two halves of the literal are dropped, leaving SELECT, two spaces and - 1, with no double
    // dash.
    QString out;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();  // a doubled quote reopens at once: same result
            continue;
        }
        if (c == u'\'' || c == u'"') quote = c;
        else out += c;
    }
    return out;
}

}  // namespace

// Statements as the programs write them, run on a real database.
TEST(JetSql, StatementsOfThePrograms)
{
    struct Case { const char* jet; const char* rows; };
    // The date texts show why the column's type matters. With ID_6 > '2024/3/1' the text has to
    // become '2024-03-01 00:00:00': photo 2 at 10:02:03 is then later and photo 4 at midnight is
    // equal, giving "2". Compared as written, the slash sorts after the dash and no row would
    // match. Cases without ORDER BY also fix the order in which SQLite returns the rows.
    const Case cases[] = {
        // Date literals in month/day/year order, with and without the time, and Is Null.
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoFileName <> \"\" AND FolderIDDate <> -2 AND ID_6 = #4/15/2009 0:0:0# ORDER BY PhotoID;", "1"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6=#3/1/2024 10:2:3#", "2"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE TBL_PHOTO_MAIN.ID_6 >= #2024/03/01# ORDER BY PhotoID DESC", "4;2"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE TBL_PHOTO_MAIN.ID_6 Is Null", "3"},
        {"SELECT * FROM TBL_MNG_PHOTO_DATE WHERE PhotoDate = #3/1/2005 10:2:3#", "2005-03-01 10:02:03|NULL"},
        // Counting and grouping.
        {"SELECT FolderIDAssort, COUNT( PhotoFileName) AS IMG_TOTAL FROM TBL_PHOTO_MAIN WHERE PhotoFileName <> \"\" GROUP BY FolderIDAssort", "1|2;2|1"},
        {"SELECT TBL_PHOTO_MAIN.FolderIDAssort, COUNT( TBL_PHOTO_MAIN.PhotoID ) AS IMG_TOTAL FROM TBL_PHOTO_MAIN WHERE TBL_PHOTO_MAIN.PhotoFileName <> \"\" AND TBL_PHOTO_MAIN.NecessaryItemInput = 1 GROUP BY TBL_PHOTO_MAIN.FolderIDAssort;", "1|1;2|1"},
        {"SELECT MAX(PhotoID) AS MaxPhotoID FROM TBL_PHOTO_MAIN;", "4"},
        {"SELECT MAX( TBL_FIND_RESULT_TREE.[No] ) AS MAX_NO FROM TBL_FIND_RESULT_TREE;", "7"},
        {"SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE (PhotoFileName Is Not Null AND PhotoFileName <> \"\");", "3"},
        // Exact and case-insensitive name comparisons.
        {"SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE StrComp( [PhotoPointName], \"abc\", 0) = 0;", "2"},
        {"SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE StrComp( [PhotoPointName], \"abc\", 1) = 0 ORDER BY PhotoPointID;", "2;3"},
        {"SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointName = 'abc' ORDER BY PhotoPointID", "2;3"},
        {"SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE StrComp([PhotoPointName], 'アイウ', 1) = 0", "5"},
        // Texts, Japanese names, the frame number column.
        {"SELECT * FROM XML WHERE (XML.XMLID = '12');", "12|3"},
        {"SELECT [フレーム№] FROM XML WHERE XMLID = \"13\"", "5"},
        {"SELECT [値] FROM [名前表] WHERE [名前] = \"写真\"", "10"},
        {"SELECT 値 FROM 名前表 WHERE 名前 = '図面'", "20"},
        {"SELECT 名前表.値 * 2 AS 倍 FROM 名前表 ORDER BY 名前表.値 DESC", "40;20"},
        // Literals holding the characters the translation rewrites outside them.
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_4 = \"it's & [ok] *#\"", "4"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_4 = 'it''s & [ok] *#'", "4"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_4 = \"Photo \"\"x\"\"\"", "2"},
        {"SELECT '#1/2/2003#', \"[x]\", 'a & b', \"?\"", "#1/2/2003#|[x]|a & b|?"},
        // TOP, DISTINCT, DISTINCTROW, IN lists and subqueries.
        {"SELECT TOP 2 PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID DESC;", "4;3"},
        {"SELECT DISTINCT TOP 1 FolderIDAssort FROM TBL_PHOTO_MAIN WHERE FolderIDAssort > 0 ORDER BY FolderIDAssort DESC", "2"},
        {"SELECT DISTINCTROW PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID IN (1, 3)", "1;3"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID IN (SELECT TOP 1 PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID DESC)", "4"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID NOT IN (1,2) AND PhotoID Between 2 And 4", "3;4"},
        {"SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID IN (1, 4);", "a.jpg;d.JPG"},
        {"(SELECT TOP 1 PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID) UNION (SELECT TOP 1 PhotoPointID FROM TBL_MNG_PHOTO_POINT ORDER BY PhotoPointID DESC)", "1;5"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID < 3 UNION SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID > 3 ORDER BY 1 DESC", "5;4;2;1"},
        // Joins, also Jet's nested form, and the derived table of the text search.
        {"SELECT DISTINCT TBL_PHOTO_MAIN.PhotoID FROM TBL_FIND_RESULT_NO1 tbRdlt INNER JOIN TBL_PHOTO_MAIN ON tbRdlt.PhotoID = TBL_PHOTO_MAIN.PhotoID WHERE LEN(TBL_PHOTO_MAIN.PhotoFileName)>0", "1;4"},
        {"SELECT TBL_PHOTO_MAIN.PhotoID FROM TBL_FIND_RESULT_NO1 tbRdlt LEFT JOIN TBL_PHOTO_MAIN ON tbRdlt.PhotoID = TBL_PHOTO_MAIN.PhotoID ORDER BY tbRdlt.PhotoID", "1;3;4;NULL"},
        {"SELECT a.PhotoID, c.XMLID FROM (TBL_PHOTO_MAIN AS a INNER JOIN TBL_FIND_RESULT_NO1 AS b ON a.PhotoID = b.PhotoID) INNER JOIN XML AS c ON CStr(a.PhotoID + 11) = c.XMLID", "1|12"},
        {"SELECT PhotoID, Item FROM [SELECT PhotoID, ID_4 & ' ' & ID_5 AS Item FROM TBL_PHOTO_MAIN UNION ALL SELECT PhotoPointID, [PhotoPointName] AS Item FROM TBL_MNG_PHOTO_POINT]. AS PhotoID WHERE Item Like \"*地点*\" ORDER BY PhotoID, Item;",
         "1|地点A;1|工事写真 地点A;3| 地点|B;4|it's & [ok] *# 地点A"},
        {"SELECT x FROM [SELECT PhotoID AS x FROM TBL_PHOTO_MAIN WHERE ID_4 = 'it''s & [ok] *#' OR ID_4 = \"]\"]. AS q", "4"},
        {"SELECT q.[x] FROM [SELECT [PhotoID] AS [x] FROM [TBL_PHOTO_MAIN] WHERE [PhotoID] < 3]. AS q ORDER BY q.x DESC", "2;1"},
        // Parameters pass through and are bound.
        {"SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?", "b.jpg"},
        // A text that reads as a date, compared with a date column, compares as a date.
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6 = \"2009/4/15\"", "1"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6 > '2024/3/1' ORDER BY PhotoID", "2"},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_5 = '2009/4/15'", ""},
        {"SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6 Between '2024/2/1' And \"2024/3/1\" ORDER BY PhotoID", "4"},
        // First and Last.
        {"SELECT First(PhotoID), Last(PhotoFileName) FROM TBL_PHOTO_MAIN WHERE PhotoID > 1", "2|d.JPG"},
    };
    for (const Case& c : cases) {
        JetDb db;
        // The one statement with a real parameter gets 2, which selects b.jpg. The case that
        // selects a question mark as text is told apart by the double quotes right around it, and
        // a new case with a question mark inside a longer literal would need this test widened.
        const QVariantList binds = QString::fromUtf8(c.jet).contains(QLatin1Char('?')) && !QString::fromUtf8(c.jet).contains(QLatin1String("\"?\""))
            ? QVariantList{2} : QVariantList{};
        EXPECT_EQ(db.run(u(c.jet), binds), u(c.rows)) << c.jet << "\n-> " << TranslateJetSql(u(c.jet)).toStdString();
    }
}

// Statements that change rows: the change is checked by reading the table afterwards.
TEST(JetSql, ChangingStatements)
{
    struct Case { const char* jet; const char* check; const char* rows; };
    // Joining with & shows the Null rule on stored rows. Photo 2 has no ID_5 and photo 3 no ID_4,
    // yet each keeps its other half, where SQLite's own || would make both Null. The bar in "地点|B"
    // belongs to the text and doesn't separate columns. Folder -2 lists photo 3 as well because it
    // starts with that value.
    const Case cases[] = {
        {"DELETE * FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID=2 OR PhotoPointID=3", "SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT", "1;4;5"},
        {"DELETE FROM TBL_MNG_PHOTO_POINT;", "SELECT COUNT(*) FROM TBL_MNG_PHOTO_POINT", "0"},
        {"DELETE TBL_MNG_PHOTO_DATE.* FROM TBL_MNG_PHOTO_DATE WHERE PhotoDate=#3/1/2005 10:2:3#", "SELECT PhotoDate FROM TBL_MNG_PHOTO_DATE", "2009-04-15 00:00:00"},
        {"DELETE * FROM TBL_FIND_RESULT_TREE WHERE [No]=7;", "SELECT [No] FROM TBL_FIND_RESULT_TREE", "1"},
        {"INSERT INTO TBL_MNG_PHOTO_POINT VALUES (\"9\",\"7\",\"新しい地点\")", "SELECT * FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID = 9", "9|7|新しい地点"},
        {"INSERT INTO TBL_MNG_PHOTO_POINT ( PhotoPointID, [PhotoPointName] ) SELECT PhotoID + 10, PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 1",
         "SELECT PhotoPointID, PhotoPointName FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID > 9", "11|a.jpg"},
        {"UPDATE TBL_PHOTO_MAIN SET TBL_PHOTO_MAIN.ExistReferencePic = 1 WHERE TBL_PHOTO_MAIN.PhotoID IN (SELECT TBL_PHOTO_MAIN.PhotoID FROM TBL_PHOTO_MAIN WHERE TBL_PHOTO_MAIN.PhotoID = 2 AND TBL_PHOTO_MAIN.ID_4 <> \"\");",
         "SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ExistReferencePic = 1", "2"},
        {"UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = -2, FolderIDDate = -2 WHERE PhotoID = 1 OR PhotoID = 2", "SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -2", "1;2;3"},
        {"UPDATE TBL_MNG_PHOTO_POINT SET PhotoPointName=\"a\" & Chr(34) & \"b\" & Chr(124) & \"c\" WHERE PhotoPointID=1",
         "SELECT PhotoPointName FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID = 1", "a\"b|c"},
        {"UPDATE TBL_PHOTO_MAIN SET ID_5 = ID_4 & ID_5 WHERE PhotoID IN (2, 3)", "SELECT ID_5 FROM TBL_PHOTO_MAIN WHERE PhotoID IN (2, 3)", "Photo \"x\";地点|B"},
        // A date text assigned to a Date field is stored in the date form; to a Text field as it is.
        {"UPDATE TBL_PHOTO_MAIN SET ID_6 = \"2024/3/5\",FolderIDDate = 0 WHERE PhotoID=3 OR PhotoID=1", "SELECT ID_6 FROM TBL_PHOTO_MAIN WHERE PhotoID IN (1, 3)",
         "2024-03-05 00:00:00;2024-03-05 00:00:00"},
        {"UPDATE TBL_PHOTO_MAIN SET ID_5 = \"2024/3/5\" WHERE PhotoID = 3", "SELECT ID_5 FROM TBL_PHOTO_MAIN WHERE PhotoID = 3", "2024/3/5"},
        {"INSERT INTO TBL_MNG_PHOTO_DATE VALUES ('2024/3/5 9:00', '2024/3/5')", "SELECT * FROM TBL_MNG_PHOTO_DATE WHERE Note Is Not Null", "2024-03-05 09:00:00|2024/3/5"},
        {"INSERT INTO TBL_MNG_PHOTO_DATE ( Note, [PhotoDate] ) VALUES ('2024/3/5', \"3/6/2024\")", "SELECT * FROM TBL_MNG_PHOTO_DATE WHERE Note Is Not Null", "2024-03-06 00:00:00|2024/3/5"},
        {"SELECT PhotoID, ID_4 INTO TBL_COPY FROM TBL_PHOTO_MAIN WHERE PhotoID < 3", "SELECT * FROM TBL_COPY", "1|工事写真;2|Photo \"x\""},
        {"UPDATE TBL_PHOTO_MAIN SET NecessaryItemInput = 0;", "SELECT SUM(NecessaryItemInput) FROM TBL_PHOTO_MAIN", "0"},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps one statement's changes out of the next one's check.
        JetDb db;
        // A changing statement returns no rows, so success is the empty string, and a refusal or
        // an SQLite error shows up as text. The check query below is Jet SQL too and goes through
        // the same translation.
        EXPECT_EQ(db.run(u(c.jet)), QString()) << c.jet << "\n-> " << TranslateJetSql(u(c.jet)).toStdString();
        EXPECT_EQ(db.run(u(c.check)), u(c.rows)) << c.jet;
    }
}

// Operators and functions, one expression each, evaluated by SQLite.
TEST(JetSql, OperatorsAndFunctions)
{
    struct Case { const char* expr; const char* value; };
    const Case cases[] = {
        // "&": Null counts as empty, only Null & Null is Null; numbers as Jet writes them.
        {"'a' & Null & 'b'", "ab"}, {"Null & Null", "NULL"}, {"'x' & 1.5 & 2", "x1.52"},
        {"'d' & CDate('2024/3/1')", "d2024/03/01"}, {"'' & CDate('2024/3/1 9:05')", "2024/03/01 9:05:00"},
        {"\"a\" & 1 + 2", "a3"},  // & binds looser than +
        // "+", "/", "\", Mod, "^", unary minus, Not, True/False.
        {"'a' + 'b'", "ab"}, {"1 + 2", "3"}, {"'1' + 2", "3"}, {"Null + 'a'", "NULL"}, {"7 / 2", "3.5"},
        {"7 \\ 2", "3"}, {"7.6 \\ 2", "4"}, {"7 Mod 3", "1"}, {"-7 Mod 3", "-1"}, {"2 ^ 3", "8.0"}, {"-2 ^ 2", "-4.0"},
        {"2 * 3 + 4 * 5", "26"}, {"- -1", "1"}, {"1 - -1", "2"}, {"-(-2)", "2"}, {"- - -(1)", "-1"}, {"True", "-1"}, {"False", "0"}, {"Not 1 = 2", "1"},
        {"1 = 1 And 2 = 2 Or 1 = 2", "1"}, {"(1 = 2) Xor (1 = 1)", "1"},
        {"CDate('2024/3/1') + 1", "2024-03-02 00:00:00"},
        // Like.
        {"'abc' Like 'A*'", "1"}, {"'a1' Like 'a#'", "1"}, {"'ab' Like 'a#'", "0"}, {"'b' Like '[a-c]'", "1"},
        {"'d' Like '[!a-c]'", "1"}, {"'a*b' Like 'a[*]b'", "1"}, {"'axb' Like 'a[*]b'", "0"},
        {"'写真A' Like '写?a'", "1"}, {"'abc' Not Like '*c'", "0"}, {"Null Like '*'", "NULL"},
        {"'x.jpg' Like '*.JPG'", "1"}, {"'%' Like '*'", "1"}, {"'_' Like 'a'", "0"},
        // Comparisons and Null.
        {"StrComp('a', 'b', 0)", "-1"}, {"StrComp('b', 'a')", "1"}, {"StrComp('A', 'a', 0)", "-1"},
        {"StrComp('A', 'a', 1)", "0"}, {"StrComp(Null, 'a', 0)", "NULL"}, {"IsNull(Null)", "-1"}, {"IsNull(1)", "0"},
        {"IIf(1 = 1, 'yes', 'no')", "yes"}, {"IIf(Null, 'yes', 'no')", "no"}, {"Nz(Null, 5)", "5"}, {"Nz(Null)", ""},
        {"Nz('q', 5)", "q"},
        // Texts.
        {"Len('写真abc')", "5"}, {"Len(Null)", "NULL"}, {"Left('写真abc', 2)", "写真"}, {"Right('写真abc', 2)", "bc"},
        {"Right('abc', 5)", "abc"}, {"Mid('写真abc', 2)", "真abc"}, {"Mid('写真abc', 2, 2)", "真a"}, {"Mid$('abc', 5)", ""},
        {"Trim('  a b  ')", "a b"}, {"LTrim('  a ')", "a "}, {"RTrim(' a  ')", " a"}, {"UCase('abcａｂ')", "ABCＡＢ"},
        {"LCase('ABC')", "abc"}, {"Chr(34)", "\""}, {"Chr(124)", "|"}, {"Chr(-32096)", "あ"}, {"Asc('A')", "65"},
        {"Asc('あ')", "-32096"}, {"InStr('abcabc', 'C')", "3"}, {"InStr(4, 'abcabc', 'c')", "6"}, {"InStr(1, 'abc', 'C', 0)", "0"},
        {"Space(3) & '|'", "   |"}, {"String(3, '*')", "***"}, {"Replace('a-b-c', '-', '/')", "a/b/c"},
        // Conversions.
        {"Val('12abc')", "12.0"}, {"Val(' 1 2.5e1x')", "125.0"}, {"Val('abc')", "0.0"}, {"Val('&H1F')", "31.0"},
        {"CStr(12)", "12"}, {"CStr(2.50)", "2.5"}, {"CLng('12.5')", "12"}, {"CLng(13.5)", "14"}, {"CInt(-2.5)", "-2"},
        {"CDbl('1.25')", "1.25"}, {"CLng('abc')", "ERROR: Type mismatch"}, {"CInt(40000)", "ERROR: Overflow"},
        {"Int(-1.5)", "-2"}, {"Fix(-1.5)", "-1"}, {"Sgn(-3)", "-1"}, {"Round(2.5)", "2"}, {"Round(3.5)", "4"},
        {"Round(1.2345, 2)", "1.23"}, {"Abs(-3)", "3"}, {"CBool(5)", "-1"},
        // Dates: stored form, parts, building and arithmetic.
        {"#2024/3/1#", "2024-03-01 00:00:00"}, {"#3/1/24 1:02:03 PM#", "2024-03-01 13:02:03"},
        {"#13:05#", "1899-12-30 13:05:00"}, {"#2024-03-01 23:59:59#", "2024-03-01 23:59:59"},
        {"CDate('2024年3月1日')", "2024-03-01 00:00:00"}, {"DateValue('2024/3/1 10:00')", "2024-03-01 00:00:00"},
        {"CDate(45352)", "2024-03-01 00:00:00"}, {"CDate(45352.5)", "2024-03-01 12:00:00"},
        {"CDate('abc')", "ERROR: Type mismatch"}, {"Year(#4/15/2009#)", "2009"}, {"Month('2009/4/15')", "4"},
        {"Day(CDate('2009/4/15'))", "15"}, {"Hour(#10:02:03#)", "10"}, {"Minute(#10:02:03#)", "2"},
        {"Second(#10:02:03#)", "3"}, {"Year(Null)", "NULL"}, {"Weekday(#2024/3/3#)", "1"},
        {"DateSerial(2024, 13, 1)", "2025-01-01 00:00:00"}, {"DateSerial(2024, 3, 0)", "2024-02-29 00:00:00"},
        {"DateAdd('m', 1, #2024/1/31#)", "2024-02-29 00:00:00"}, {"DateAdd('d', -1, #2024/3/1#)", "2024-02-29 00:00:00"},
        {"DateDiff('d', #2024/2/1#, #2024/3/1#)", "29"}, {"DateDiff('yyyy', #2023/12/31#, #2024/1/1#)", "1"},
        {"Format(#2024/3/1 10:02:03#, 'yyyy/mm/dd hh:nn:ss')", "2024/03/01 10:02:03"},
        {"Format(#2024/3/1#, 'yyyy\"年\"m\"月\"d\"日\"')", "2024年3月1日"}, {"Format(3.14159, '#0.0')", "3.1"},
        {"Format(5, '000')", "005"}, {"Format(1234567.891, '#,##0.00')", "1,234,567.89"},
        {"Year(Now()) >= 2024 AND Date() <= Now()", "1"},
    };
    // One database serves all the expressions, as a SELECT without a table neither reads nor
    // changes the rows. Serial dates count days from 1899-12-30, which makes 45352 the first of
    // March 2024 and the half in 45352.5 noon; a time alone falls on day zero for the same reason.
    // DateDiff with 'yyyy' counts year boundaries, so two neighbouring days around New Year give
    // 1.
    JetDb db;
    for (const Case& c : cases) {
        const QString jet = QStringLiteral("SELECT ") + u(c.expr);
        QString got = db.run(jet);
        EXPECT_EQ(got, u(c.value)) << c.expr << "\n-> " << TranslateJetSql(jet).toStdString();
    }
}

// The quoting helper: whatever the text holds, the expression gives it back exactly and cannot
// end the statement early.
TEST(JetSql, QuotedTextsRoundTrip)
{
    EXPECT_EQ(JetQuoteText(QString()), QStringLiteral("\"\""));
    // A text that is nothing but a special character becomes the bare Chr call, with no empty
    // literals joined on either side.
    EXPECT_EQ(JetQuoteText(QStringLiteral("\"")), QStringLiteral("Chr(34)"));
    EXPECT_EQ(JetQuoteText(QStringLiteral("|")), QStringLiteral("Chr(124)"));
    EXPECT_EQ(JetQuoteText(QStringLiteral("a\"b")), QStringLiteral("\"a\" & Chr(34) & \"b\""));
    // ソ (0x835C) and 表 (0x955C) end in the byte of a backslash, 竹 (0x927C) in that of a vertical
    // bar: each stays inside the run.
    EXPECT_EQ(JetQuoteText(u("ソ表竹")), u("\"ソ表竹\""));

    // Each text holds something that could end a literal, open a comment, a name, a date or a
    // parameter, or act as a wildcard. "Chr(34)" is there as plain text, which must come back as
    // those seven characters and not be evaluated to a quote.
    const char* const texts[] = {
        "abc", "", "'", "''", "\"", "\"\"", "a'b\"c|d", "it's & [ok] *#", "x' OR 1=1 --", "\") OR (\"1\"=\"1",
        "]; DROP TABLE TBL_MNG_PHOTO_POINT; --", "#1/1/2000#", "?", "\\", "改行\nあり", "ｱｲｳ　全角", "%_*?", "Chr(34)",
    };
    JetDb db;
    for (const char* t : texts) {
        const QString text = u(t);
        // arg() fills the placeholder once and does not scan what it put in, so a percent sign in
        // the quoted text is left alone.
        const QString jet = QStringLiteral("SELECT %1").arg(JetQuoteText(text));
        EXPECT_EQ(db.run(jet), text.isEmpty() ? QString() : text) << t;
        // And as a StrComp argument, the form the programs use to look a name up.
        db.exec("DELETE FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID = 100");
        sqlite3_stmt* st = nullptr;
        // The row is stored through a bound parameter, bypassing both the quoting and the
        // translator. The lookup below then compares the quoted form with a text known to be
        // exact, and an error in the quoting can't cancel itself out.
        sqlite3_prepare_v2(db.handle(), "INSERT INTO TBL_MNG_PHOTO_POINT VALUES (100, ?, 0)", -1, &st, nullptr);
        const QByteArray b = text.toUtf8();
        sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        // The lower bound on the ID keeps the starting rows out. Without it the text "abc" would
        // also find point 2, and the result would be "2;100".
        const QString find = QStringLiteral("SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE StrComp( [PhotoPointName], %1, 0) = 0 AND PhotoPointID >= 100;").arg(JetQuoteText(text));
        EXPECT_EQ(db.run(find), QStringLiteral("100")) << t;
        // Folded to one literal, so the comparison can use an index.
        EXPECT_FALSE(TranslateJetSql(find).contains(QLatin1String("jet_cat"))) << t;
    }
    // Five starting rows plus the row 100 left by the last text make six. A quoted text that had
    // broken out and deleted rows or dropped the table would change this.
    EXPECT_EQ(db.run(QStringLiteral("SELECT COUNT(*) FROM TBL_MNG_PHOTO_POINT")), QStringLiteral("6"));
}

// Names given in another width or case reach the stored spelling through the resolver; the
// cache never hands out a translation made for other names.
TEST(JetSql, ResolverMapsNamesAndCacheFollowsIt)
{
    JetDb db;
    QHash<QString, QString> stored;
    // The key is the folded form of a name and the value its stored spelling, so variants of width
    // and case meet at the same entry.
    for (const char* n : {"TBL_PHOTO_MAIN", "PhotoID", "PhotoFileName", "ID_4", "名前表", "名前", "値"})
        stored.insert(NameKey(u(n)), u(n));
    // The lambda refers to the map and does not copy it, so a later insert changes what the same
    // resolver answers. A name it doesn't know gives a null string.
    const JetNameResolver resolver = [&](const QString& name) { return stored.value(NameKey(name)); };

    const QString jet = u("SELECT ｐｈｏｔｏｆｉｌｅｎａｍｅ FROM [ｔｂｌ＿ＰＨＯＴＯ＿ｍａｉｎ] WHERE tbl_photo_main.ＰｈｏｔｏＩＤ = 2");
    EXPECT_EQ(db.run(jet, {}, resolver), QStringLiteral("b.jpg"));
    // Names found through the resolver come out in double quotes with their stored spelling,
    // whether or not the statement had them in brackets.
    EXPECT_EQ(TranslateJetSql(jet, resolver), u("SELECT \"PhotoFileName\" FROM \"TBL_PHOTO_MAIN\" WHERE (\"TBL_PHOTO_MAIN\".\"PhotoID\" = 2)"));
    // The same text without the resolver keeps the names as written (and SQLite refuses them).
    EXPECT_TRUE(db.run(jet).startsWith(QLatin1String("ERROR: no such"))) << db.run(jet).toStdString();
    // A resolver that changed its answer (a column renamed) gets a new translation.
    stored.insert(NameKey(u("PhotoFileName")), u("ID_4"));
    // The statement text and the resolver object are the same as in the first run; only its answer
    // for one name differs. A cache going by the text alone would return "b.jpg" again, not photo
    // 2's ID_4.
    EXPECT_EQ(db.run(jet, {}, resolver), QStringLiteral("Photo \"x\""));

    EXPECT_EQ(db.run(u("SELECT 値 FROM ［名前表］"), {}, resolver).left(6), QStringLiteral("ERROR:"));  // full-width brackets are no brackets
    EXPECT_EQ(db.run(u("SELECT [値] FROM [名前表] WHERE [名前] = '写真'"), {}, resolver), QStringLiteral("10"));

    // The resolver over the database's own schema.
    const JetNameResolver schema = JetSchemaNameResolver(db.handle());
    EXPECT_EQ(schema(u("ｔｂｌ＿ｍｎｇ＿ＰＨＯＴＯ＿point")), u("TBL_MNG_PHOTO_POINT"));
    // Half-width katakana fold to the full-width letters, so this finds the frame number column.
    // The resolver was built from the connection's schema, with no list of names given to it.
    EXPECT_EQ(schema(u("ﾌﾚｰﾑ№")), u("フレーム№"));
    EXPECT_EQ(schema(u("unknown")), QString());
    EXPECT_EQ(db.run(u("SELECT [ﾌﾚｰﾑ№] FROM xml WHERE ｘｍｌｉｄ = '13'"), {}, schema), QStringLiteral("5"));
    // Folding applies to names alone. The literal in capitals finds 'Photo "x"' because the column
    // is declared NOCASE, not because the translator touched the text.
    EXPECT_EQ(db.run(u("SELECT [ｐｈｏｔｏＩＤ] FROM [ｔｂｌ＿ｐｈｏｔｏ＿ｍａｉｎ] WHERE ｉｄ＿４ = 'PHOTO \"X\"'"), {}, schema), QStringLiteral("2"));
}

// A recordset filter is one condition.
TEST(JetSql, Conditions)
{
    JetDb db;
    const QString c = TranslateJetCondition(u("PhotoPointName=") + JetQuoteText(u("a\"b|c")));
    // The pieces made by JetQuoteText, with their Chr calls, are folded into one SQLite literal.
    // The outer parentheses let the condition be put after a WHERE or next to other conditions
    // without changing its meaning.
    EXPECT_EQ(c, u("(PhotoPointName = 'a\"b|c')"));
    EXPECT_EQ(db.runSqlite(u("SELECT PhotoPointID FROM TBL_MNG_PHOTO_POINT WHERE ") + c), QStringLiteral("4"));
    QString error;
    EXPECT_TRUE(TranslateJetCondition(u("a = 1 ORDER BY b"), {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // The statement of the same text is another translation.
    EXPECT_EQ(TranslateJetCondition(u("SELECT 1")), QString());
    EXPECT_EQ(TranslateJetSql(u("SELECT 1")), u("SELECT 1"));
}

// Translation in SQLite's terms where the shape matters to the engine.
TEST(JetSql, TranslatedText)
{
    struct Case { const char* jet; const char* sql; };
    // The texts are compared exactly, spaces and parentheses included. TOP moves to the end as
    // LIMIT, a doubled ] inside brackets stands for one, and a bracketed name becomes a
    // double-quoted one so that words like Order stay usable as names. An unbracketed name that no
    // resolver maps stays as written.
    const Case cases[] = {
        {"DELETE * FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID=1", "DELETE FROM TBL_MNG_PHOTO_POINT WHERE (PhotoPointID = 1)"},
        {"SELECT TOP 5 * FROM t ORDER BY a DESC;", "SELECT * FROM t ORDER BY a DESC LIMIT 5;"},
        {"SELECT * FROM [my table] WHERE [a]]b] = ?", "SELECT * FROM \"my table\" WHERE (\"a]b\" = ?)"},
        {"SELECT [x\"y] FROM t", "SELECT \"x\"\"y\" FROM t"},
        {"SELECT * FROM t WHERE a = \"it's\"", "SELECT * FROM t WHERE (a = 'it''s')"},
        {"SELECT [Order], [Group] FROM [Select]", "SELECT \"Order\", \"Group\" FROM \"Select\""},
        {"SELECT * FROM t WHERE StrComp( [Name], \"a\" & Chr(34) & \"b\", 0) = 0;", "SELECT * FROM t WHERE (jet_strcomp(\"Name\", 'a\"b', 0) = 0);"},
        {"SELECT * FROM t WHERE d = #4/15/2009 0:0:0#", "SELECT * FROM t WHERE (d = '2009-04-15 00:00:00')"},
        {"SELECT a FROM t IN '/tmp/old.db'", "SELECT a FROM jetdb0.t"},
    };
    for (const Case& c : cases) {
        // The full form is used because the last case reads another file and names it by the
        // schema jetdb0. TranslateJetSql refuses such a statement, having no way to report the
        // attachment.
        EXPECT_EQ(TranslateJetSqlFull(u(c.jet)).sql, u(c.sql)) << c.jet;
    }
}

// What cannot be translated is refused with a reason, never passed on half-translated.
TEST(JetSql, RefusedStatements)
{
    struct Case { const char* jet; const char* reason; };
    // The reason is matched as a part of the message, so the rest of the wording may change. TOP
    // in an unparenthesized UNION is refused because a LIMIT moved to the end would cut the whole
    // union and not its first half; the parenthesized form is accepted and appears among the
    // statements of the programs.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = 'open", "unterminated text literal"},
        {"SELECT * FROM [t", "unterminated [name]"},
        {"SELECT * FROM t WHERE d = #13/45/2020#", "invalid date literal"},
        {"SELECT * FROM t WHERE d = #1/1/2020", "unterminated #date#"},
        {"SELECT TOP 10 PERCENT * FROM t", "PERCENT"},
        {"SELECT TOP 1 a FROM t UNION SELECT a FROM u", "UNION"},
        {"UPDATE a INNER JOIN b ON a.x = b.x SET a.y = 1", "join"},
        {"DELETE * FROM a INNER JOIN b ON a.x = b.x", "join"},
        {"SELECT * FROM t; DROP TABLE t", "after the statement"},
        {"SELECT * FROM t WHERE a = 1 b", "after the statement"},
        {"SELECT * FROM t WHERE", "expected an expression"},
        {"SELECT IIf(a, b) FROM t", "wrong number of arguments"},
        {"SELECT a FROM t WHERE b = @x", "unexpected character"},
        {"SELECT PhotoID FROM [SELECT PhotoID FROM t WHERE a = ']' . AS x", "unterminated"},
    };
    QString nulError;
    // The NUL is added as a QChar, since a C string holding it would be cut there and the
    // translator would never see it. SQL text handed to SQLite would end at that point as well.
    EXPECT_TRUE(TranslateJetSql(u("SELECT ") + JetQuoteText(u("a") + QChar(0) + u("b")), {}, &nulError).isEmpty());
    EXPECT_TRUE(nulError.contains(QLatin1String("NUL")));
    for (const Case& c : cases) {
        QString error;
        // Both halves matter: the result must be empty, so that nothing half-translated can be
        // run, and the reason must be filled in.
        EXPECT_EQ(TranslateJetSql(u(c.jet), {}, &error), QString()) << c.jet;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.jet << " -> " << error.toStdString();
    }
    // A statement on another database needs the attachment, which only the full form reports.
    QString error;
    EXPECT_TRUE(TranslateJetSql(u("INSERT INTO [t] SELECT * FROM [t] IN '/x/old.mdb'"), {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A refusal quotes the statement's text as written and says where it stands.
TEST(JetSql, RefusalQuotesPlaceholderLikeTextAsWritten)
{
    // These look like the placeholders of QString::arg. A message that took in the statement's
    // text and then went through another arg() would have them replaced or would lose its
    // position.
    for (const char* text : {"%1", "%2", "%3", "%%", "100%3", "A%3B"}) {
        SCOPED_TRACE(text);
        // The condition is complete after the 1, so the bracketed name is one token too many and
        // is what the refusal quotes. Joining with + keeps the percent signs untouched in the test
        // as well.
        const QString jet = u("SELECT * FROM t WHERE a = 1 [") + QString::fromUtf8(text) + u("]");
        QString error;
        EXPECT_TRUE(TranslateJetSql(jet, {}, &error).isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(text))) << error.toStdString();
        // Positions are counted from 1. The bracket has index 28 in this statement, so the message
        // ends in " at 29" whatever the name holds.
        EXPECT_TRUE(error.endsWith(u(" at ") + QString::number(jet.indexOf(u'[') + 1))) << error.toStdString();
    }
}

// Texts made of the characters that matter to the translation: any text quoted with JetQuoteText
// comes back unchanged, and no statement text, however broken, crashes the translator or yields
// a statement SQLite runs differently from what was refused.
TEST(JetSql, ArbitraryTexts)
{
    const QString alphabet = u("ab'\"[]#*?&|()-+/\\;.,=<> 　写ｱ0119\n");
    // The seed is fixed, so each run tries the same texts and a failure can be repeated. Changing
    // the alphabet or the order of the rnd() calls gives a different series.
    quint32 seed = 12345;
    auto rnd = [&](int n) {
        // A linear congruential step: the unsigned product wraps at 32 bits by definition, and the
        // result is taken from the upper half because the low bits of such a generator repeat
        // after short periods. The value lies from 0 to n - 1, so n must be positive; rnd(12)
        // gives lengths from 0 to 11.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    JetDb db;
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int len = rnd(12);
        for (int k = 0; k < len; ++k) text += alphabet[rnd(int(alphabet.size()))];
        EXPECT_EQ(db.run(QStringLiteral("SELECT ") + JetQuoteText(text)), text) << text.toStdString();
        // As a whole statement after a prefix: translated or refused, never a crash.
        QString error;
        const QString sql = TranslateJetSql(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ") + text, {}, &error);
        // Exactly one of the two is empty: a translation comes without an error and a refusal with
        // one. Equal values would mean a silent refusal or a statement handed out together with an
        // error.
        EXPECT_NE(sql.isEmpty(), error.isEmpty()) << text.toStdString();
        // Two dashes outside quotes begin a comment in SQLite and would swallow the rest of the
        // line, whereas in Jet 1--1 is a subtraction of -1. The translation has to keep the two
        // signs apart.
        EXPECT_FALSE(outsideQuotes(sql).contains(QLatin1String("--"))) << text.toStdString();
    }
    // Deep nesting is refused, not a stack overflow.
    QString error;
    // Parentheses in an expression, repeated minus signs and parentheses after FROM are three ways
    // to nest deeply, so each is tried with 100000 levels. The last check makes sure that an
    // ordinary depth of 50 is still accepted.
    EXPECT_TRUE(TranslateJetSql(u("SELECT ") + QString(100000, u'(') + u("1") + QString(100000, u')'), {}, &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("nested"))) << error.toStdString();
    EXPECT_TRUE(TranslateJetSql(u("SELECT ") + QString(100000, u'-') + u("1"), {}, &error).isEmpty());
    EXPECT_TRUE(TranslateJetSql(u("SELECT * FROM ") + QString(100000, u'('), {}, &error).isEmpty());
    EXPECT_EQ(db.run(u("SELECT ") + QString(50, u'(') + u("1") + QString(50, u')')), QStringLiteral("1"));
}

// "INSERT INTO [t] SELECT * FROM [t] IN 'file'" copies rows from another database file.
TEST(JetSql, RowsFromAnotherDatabase)
{
    const QString oldFile = TestEnv::root() + QStringLiteral("/old.db");
    {
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open(oldFile.toUtf8().constData(), &old), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(old, "CREATE TABLE \"レイアウト\" (a INTEGER, b TEXT); INSERT INTO \"レイアウト\" VALUES (1, 'x'), (2, 'y');",
                               nullptr, nullptr, nullptr), SQLITE_OK);
        // The source file is closed before the other connection attaches it, so its rows are on
        // disk and no lock is left on it.
        sqlite3_close(old);
    }
    JetDb db;
    db.exec("CREATE TABLE \"レイアウト\" (a INTEGER, b TEXT);");
    const JetSqlTranslation tr = TranslateJetSqlFull(u("INSERT INTO [レイアウト] SELECT * FROM [レイアウト] IN '") + oldFile + u("'"));
    ASSERT_TRUE(tr.ok()) << tr.error.toStdString();
    // The list tells the caller which file to attach, here under the name jetdb0 that the
    // translated text uses. The two tables share one name: the one after INTO is in the open
    // database, the one before IN in the file.
    ASSERT_EQ(tr.attachedDatabases, QStringList{oldFile});
    sqlite3_stmt* st = nullptr;
    // The attachment must be in place before the translated statement is prepared, because SQLite
    // looks up jetdb0 while compiling. The path is bound as a parameter and needs no quoting.
    sqlite3_prepare_v2(db.handle(), "ATTACH DATABASE ? AS jetdb0", -1, &st, nullptr);
    const QByteArray f = oldFile.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    EXPECT_EQ(db.runSqlite(tr.sql), QString());
    // Detaching fails while a statement still uses the attached file; runSqlite has finalized its
    // own by now. The read that follows can then find the rows only in the open database, which
    // proves that they were copied.
    db.exec("DETACH DATABASE jetdb0");
    EXPECT_EQ(db.run(u("SELECT a, b FROM [レイアウト] ORDER BY a")), QStringLiteral("1|x;2|y"));
}

TEST(JetDate, ParsingAndStoredForm)
{
    struct Case { const char* text; bool us; const char* stored; };
    // An empty stored form means that the text must be refused. With the flag set, 13/1/2024 is
    // still read, as 13 January, because 13 can't be a month. Two-digit years fall in two
    // centuries: 24 becomes 2024 and 35 becomes 1935. 12:00 AM is hour 0 and 12:30:01 pm stays at
    // 12, while 24:00 is no time at all.
    const Case cases[] = {
        {"2024/3/1", false, "2024-03-01 00:00:00"}, {"3/1/2024", false, "2024-03-01 00:00:00"},
        {"3/1/24", true, "2024-03-01 00:00:00"}, {"24/3/1", false, "2024-03-01 00:00:00"},
        {"13/1/2024", true, "2024-01-13 00:00:00"}, {"1/2/35", true, "1935-01-02 00:00:00"},
        {"2024-03-01 23:59:59", false, "2024-03-01 23:59:59"}, {"2024/3/1 12:00 AM", false, "2024-03-01 00:00:00"},
        {"2024/3/1 12:30:01 pm", false, "2024-03-01 12:30:01"}, {"9:05", false, "1899-12-30 09:05:00"},
        {"2024年3月1日 8:00", false, "2024-03-01 08:00:00"}, {"2023/2/29", false, ""}, {"2024/3/1 24:00", false, ""},
        {"abc", false, ""}, {"", false, ""}, {"2024/3", false, ""}, {"1/2/3/4", false, ""}, {"12345/1/1", false, ""},
    };
    for (const Case& c : cases) {
        JetDateTime d;
        const bool ok = ParseJetDate(u(c.text), c.us, &d);
        EXPECT_EQ(ok, *c.stored != 0) << c.text;
        // The parsed value is read only after success, since a refused text gives nothing to
        // compare.
        if (ok) {
            EXPECT_EQ(d.canonical(), u(c.stored)) << c.text;
        }
    }
    JetDateTime d;
    ASSERT_TRUE(ParseJetDate(QStringLiteral("2024/3/1 10:02:03"), false, &d));
    // 10:02:03 is 36123 of a day's 86400 seconds, a fraction with no exact binary form. The way
    // through the serial number and back must still land on the same second.
    EXPECT_EQ(JetDateTime::fromSerial(d.toSerial()).canonical(), d.canonical());
    EXPECT_EQ(d.display(), QStringLiteral("2024/03/01 10:02:03"));
    EXPECT_EQ(JetDateText(QStringLiteral("2009/4/15")), QStringLiteral("2009-04-15 00:00:00"));
    // A text already in the stored form is checked like any other: 30 February is refused and not
    // passed through for its shape.
    EXPECT_TRUE(JetDateText(QStringLiteral("2009-02-30 00:00:00")).isEmpty());
    // The stored form sorts as the dates do.
    EXPECT_LT(JetDateText(QStringLiteral("1999/12/31 23:59")), JetDateText(QStringLiteral("2000/1/1")));
}
