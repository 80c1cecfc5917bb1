#pragma once
// Runs the Jet SQL the programs write on SQLite.
//
// TranslateJetSql turns one Jet statement into SQLite SQL; RegisterJetFunctions adds to a
// connection the functions that the translation calls (all named jet_*), so every connection
// that runs translated text must register them first. Values from outside are bound as
// parameters ("?" passes through untouched); the translator only rewrites statement text.
// Both are thread-safe; translations are cached by statement text.
//
// What the translation does:
// - [name] and names the resolver maps to another spelling become "quoted" identifiers; every
//   name (table, column, qualifier) goes through the resolver, aliases after AS do not.
// - '...' and "..." literals become '...' literals; nothing inside a literal is touched.
// - #date# literals (month/day/year as Jet reads them, or year/month/day, optional time) become
//   the stored date text 'YYYY-MM-DD HH:MM:SS' (jetdate.h); Date fields hold that text.
// - Comparing a column with a text that reads as a date ("ID_6 = '2024/3/1'"): the text is
//   compared as a date when the column's value in the row is a stored date text, otherwise as
//   text (jet_datearg). Such a text assigned to a column in UPDATE ... SET or INSERT ... VALUES
//   is stored in the date form when the column's declared type names DATE or TIME (for example
//   "DATETIME"), as Jet converts it for a Date field (jet_dateassign).
// - True/False are -1/0 (Jet's Boolean). Comparisons yield SQLite's 1/0, which only matters when
//   a comparison's value is selected or compared with True.
// - "&" concatenates with Jet's Null rule: Null counts as "", the result is Null only when every
//   operand is Null; numbers are written as Jet writes them, stored dates as "YYYY/MM/DD[ H:MM:SS]".
//   Runs of literals (as JetQuoteText writes them, Chr(n) included) are folded into one literal.
// - "+" adds numbers, moves a date by days, and concatenates two texts (Null if either is Null); "/"
//   always divides as floating point; "\" and Mod round their operands to whole numbers first;
//   "^" is the power.
// - Like uses Jet's patterns (* ? # [a-z] [!a-z]) and ignores case; Not, Is [Not] Null, In,
//   Between, <> work as in Jet.
// - DELETE * FROM t becomes DELETE FROM t; SELECT TOP n becomes LIMIT n (ties at the last place
//   are not added as Jet does); DISTINCTROW is dropped; [SELECT ...]. AS x becomes (SELECT ...) AS x;
//   "UPDATE t SET t.col = ..." drops the qualifier SQLite refuses; SELECT ... INTO t becomes
//   CREATE TABLE t AS SELECT ...; a parenthesised member of a UNION becomes a derived table
//   (keeping its own TOP); "FROM t IN 'file'" names an attached database (see
//   JetSqlTranslation::attachedDatabases).
// - Jet functions become SQLite expressions or registered jet_* functions: StrComp, IIf, Nz,
//   IsNull, Len, Left, Right, Mid, Trim/LTrim/RTrim, UCase/LCase, InStr, Replace, Space, String,
//   Chr, Asc, Val, CStr, CLng, CInt, CDbl, CBool, CDate, DateValue, Now, Date, Time, Year, Month,
//   Day, Hour, Minute, Second, Weekday, DateSerial, DateAdd, DateDiff, Format, Abs, Int, Fix, Sgn,
//   Round, and the aggregates Count, Sum, Avg, Max, Min, First, Last. Other names pass through.
// - TOP n PERCENT, UPDATE or DELETE over a join, and TOP in an unparenthesised member of a UNION
//   are refused with a message.
//
// Text comparisons in the translated SQL follow the columns' collation; Jet compares texts
// without regard to case, so the engine declares text columns COLLATE NOCASE (StrComp(.., 0) is
// the exact, case-sensitive comparison either way).
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// Maps a table or column name to the spelling the database stores (names match regardless of
// width and case). Returning the name itself, or an empty text, keeps the name. It is called
// again for the names of a cached translation each time that is reused (the translation is
// redone when an answer changed), so it must be cheap; it runs on the calling thread.
using JetNameResolver = std::function<QString(const QString& name)>;

// A resolver over the tables, views and their columns in the main schema of db as it is now:
// a name that matches a stored one regardless of width and case (NameKey) gives the stored
// spelling. Make a new one after the schema changed. The first of two names with one key wins.
JetNameResolver JetSchemaNameResolver(sqlite3* db);

struct JetSqlTranslation {
    QString sql;    // the SQLite statement; empty on error
    QString error;  // why the statement could not be translated; empty on success
    // Files named by "IN 'file'" in order: the statement refers to the i-th as schema "jetdb<i>"
    // (jetdb0, jetdb1, ...), which the caller attaches before running it and detaches after.
    QStringList attachedDatabases;
    bool ok() const { return error.isEmpty(); }
};

JetSqlTranslation TranslateJetSqlFull(const QString& jetSql, const JetNameResolver& resolver = {});

// The SQLite statement, or an empty string when the text cannot be translated (error receives
// the reason when given). A statement that needs attached databases is refused here.
QString TranslateJetSql(const QString& jetSql, const JetNameResolver& resolver = {});
QString TranslateJetSql(const QString& jetSql, const JetNameResolver& resolver, QString* error);

// One Jet condition alone, as a recordset filter holds it ("PhotoPointName=\"abc\""), translated
// as a WHERE condition; empty with error set when it cannot be.
QString TranslateJetCondition(const QString& condition, const JetNameResolver& resolver = {}, QString* error = nullptr);

// Registers the jet_* functions (and turns off SQLite's reading of "..." as a text literal in
// statements, so that a misspelt quoted name is an error instead of a text). True on success.
bool RegisterJetFunctions(sqlite3* db);

// A Jet string expression that evaluates to text: double-quoted runs joined by " & ", with '"'
// and '|' written as Chr(34) and Chr(124); "" for an empty text. Nothing in text can end the
// expression early, whatever it holds.
QString JetQuoteText(const QString& text);
