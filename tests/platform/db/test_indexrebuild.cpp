// A file whose only fault is an index that disagrees with its table is mended with every row on a
// copy put in its place; any other fault leaves the file as it was.
#include "indexrebuild.h"
#include "connection.h"
#include "database.h"
#include "workspace.h"
#include "dbtestutil.h"
#include "killpoint.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;

namespace {
void runByTheTool(const QString& file, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &error);
    const std::string said = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << said;
}

// T (k, v unique, w indexed by TW) with 500 rows, and an empty table U whose index UW the damage
// may turn onto T.
void makeIndexedFile(const QString& file)
{
    QFile::remove(file);
    runByTheTool(file,
        "CREATE TABLE T (k INTEGER PRIMARY KEY, v TEXT UNIQUE, w TEXT); CREATE INDEX TW ON T (w);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO T SELECT i, 'v' || i, 'w' || i FROM n;"
        "CREATE TABLE U (w TEXT); CREATE INDEX UW ON U (w);");
}

// The bytes at the first place text stands in the pages of the b-tree named, changed to other.
void writeInPagesOf(const QString& file, const char* tree, const QByteArray& text, const QByteArray& other)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QList<int> pages;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf'", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, tree, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) pages << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    QByteArray bytes = readBytes(file);
    for (const int page : pages) {
        const qsizetype at = bytes.indexOf(text, qsizetype(page - 1) * 4096);
        if (at < 0 || at >= qsizetype(page) * 4096) continue;
        bytes.replace(at, other.size(), other);
        writeBytes(file, bytes);
        return;
    }
    FAIL() << "no " << text.toStdString() << " in " << tree;
}

// Every row of T in key order, read from the table itself.
QByteArray tableRowsText(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QByteArray rows;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT k, v, w FROM T NOT INDEXED ORDER BY k", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            rows += QByteArray::number(sqlite3_column_int(st, 0)) + reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) +
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 2)) + '\n';
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

// Rows found through the index on w: each row once when the index agrees with its table.
int foundThroughTW(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    int found = 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT k FROM T INDEXED BY TW WHERE w = 'w' || k", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) ++found;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return found;
}
}  // namespace

TEST(IndexRebuild, OnlyFindingsOfAnIndexAgainstItsTableCount)
{
    struct Case {
        QStringList findings;
        QStringList indexes;
    };
    const Case cases[] = {
        {{"row 3 missing from index TW", "row 4 missing from index TW", "wrong # of entries in index TW"}, {"TW"}},
        {{"non-unique entry in index sqlite_autoindex_T_1", "row 9 missing from index TW"}, {"sqlite_autoindex_T_1", "TW"}},
        {{"rowid not at end-of-record for row 2 of index TW"}, {"TW"}},
        {{"row 3 missing from index TW", "NULL value in T.v"}, {}},
        {{"*** in database main ***\nPage 7 is never used", "row 3 missing from index TW"}, {}},
        {{"On tree page 5 cell 2: invalid page number 99"}, {}},
        {{"CHECK constraint failed in T"}, {}},
        {{"ok"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(db::onlyIndexFindings(c.findings), c.indexes) << c.findings.join(u'|').toStdString();
}

// An index turned onto the table with none of its rows (through the schema, as a tool writing it
// does), an index entry changed in its page, a table row changed under its index: each mended,
// every row as the table held it, found through the index again, the file's mode kept and the
// file as it was beside it.
TEST(IndexRebuild, AnIndexThatDisagreesWithItsTableIsMadeAgainWithEveryRow)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        QStringList indexes;
    };
    const Case cases[] = {
        {"index missing its rows",
         [](const QString& f) {
             runByTheTool(f, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET tbl_name = 'T', sql = 'CREATE INDEX UW ON T (w)' WHERE name = 'UW';");
         },
         {"UW"}},
        {"index entry changed", [](const QString& f) { writeInPagesOf(f, "TW", "w123", "w129"); }, {"TW"}},
        {"table row changed", [](const QString& f) { writeInPagesOf(f, "T", "w123", "w12x"); }, {"TW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("Photo.mdb"));
        makeIndexedFile(file);
        ASSERT_NO_FATAL_FAILURE(c.damage(file));
        ASSERT_TRUE(QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        ASSERT_NE(IntegrityByTheEngine(file), QStringLiteral("ok"));
        const QByteArray before = readBytes(file);
        const QByteArray rows = tableRowsText(file);

        const db::IndexRebuild mended = db::rebuildIndexes(file);
        EXPECT_EQ(mended.indexes, c.indexes);
        EXPECT_EQ(mended.tables, QStringList{QStringLiteral("T")});
        EXPECT_EQ(IntegrityByTheEngine(file), QStringLiteral("ok"));
        EXPECT_EQ(tableRowsText(file), rows);
        EXPECT_EQ(foundThroughTW(file), QByteArray(rows).count('\n') - (QByteArray(c.name) == "table row changed" ? 1 : 0));
        EXPECT_EQ(mended.keptAs, file + QStringLiteral(".damaged"));
        EXPECT_EQ(readBytes(mended.keptAs), before);
        EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF, QFileInfo(mended.keptAs).permissions() & 0x0FFF);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".mending")));
        // Whole now: nothing more to mend, nothing more kept.
        EXPECT_TRUE(db::rebuildIndexes(file).indexes.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged2")));
        QFile::remove(mended.keptAs);
    }
}

// A page of the table written over, a key its unique index must hold once held twice by the table,
// the file open in this process: nothing is changed or kept, and the caller learns why.
TEST(IndexRebuild, AFileDamagedBeyondItsIndexesIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        int error;
    };
    const Case cases[] = {
        {"table page written over",
         [](const QString& f) {
             QByteArray bytes = readBytes(f);
             bytes[4 * 4096] = '\x5a';
             writeBytes(f, bytes);
         },
         db::ErrDamaged},
        {"unique key held twice", [](const QString& f) { writeInPagesOf(f, "T", "v123w123", "v124"); }, db::ErrDamaged},
        {"NULL where none may stand",
         [](const QString& f) {
             runByTheTool(f, "UPDATE T SET v = NULL WHERE k = 7; PRAGMA writable_schema = ON;"
                    "UPDATE sqlite_master SET sql = replace(sql, 'v TEXT UNIQUE', 'v TEXT UNIQUE NOT NULL') WHERE name = 'T';");
         },
         db::ErrDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("Photo.mdb"));
        makeIndexedFile(file);
        ASSERT_NO_FATAL_FAILURE(c.damage(file));
        const QByteArray before = readBytes(file);
        EXPECT_EQ(errorOf([&] { db::rebuildIndexes(file); }), c.error);
        EXPECT_EQ(readBytes(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".mending")));
    }
    const QString file = path(QStringLiteral("Open.mdb"));
    makeIndexedFile(file);
    db::Database d;
    d.open(file);
    EXPECT_EQ(errorOf([&] { db::rebuildIndexes(file); }), db::ErrFileInUse);
}

// Killed while the copy is written and before it takes the name: the name holds the file as it
// was, and the next run mends it, the copy the kill left taken away; the file as it was is kept
// once, beside it, whatever step the kill stopped.
TEST(IndexRebuild, AKillAtAnyStepLeavesTheFileAtItsName)
{
    for (const char* point : {"writing:Photo.mdb.mending@2", "index-rebuild-before-rename:Photo.mdb"}) {
        SCOPED_TRACE(point);
        const QString file = path(QStringLiteral("Photo.mdb"));
        for (const QString& left : {QStringLiteral(".damaged"), QStringLiteral(".damaged2"), QStringLiteral(".mending")}) QFile::remove(file + left);
        makeIndexedFile(file);
        ASSERT_NO_FATAL_FAILURE(writeInPagesOf(file, "TW", "w123", "w129"));
        const QByteArray before = readBytes(file);
        const QByteArray rows = tableRowsText(file);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            db::testing::setKillPoint(QString::fromLatin1(point));
            errorOf([&] { db::rebuildIndexes(file); });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(readBytes(file), before);
        ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".mending")));

        const db::IndexRebuild mended = db::rebuildIndexes(file);
        EXPECT_FALSE(mended.indexes.isEmpty());
        EXPECT_EQ(IntegrityByTheEngine(file), QStringLiteral("ok"));
        EXPECT_EQ(tableRowsText(file), rows);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".mending")));
        EXPECT_EQ(mended.keptAs, file + QStringLiteral(".damaged"));
        EXPECT_EQ(readBytes(file + QStringLiteral(".damaged")), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged2")));
    }
}

namespace {
// Rows of T found through the index UW, as the opening reads them.
int foundThroughUW(const db::Database& d)
{
    sqlite3* h = d.connection() ? d.connection()->handle() : nullptr;
    sqlite3_stmt* st = nullptr;
    int found = -1;
    const QString schema = d.schema().isEmpty() ? QStringLiteral("main") : d.schema();
    const QByteArray sql = "SELECT COUNT(*) FROM \"" + schema.toUtf8() + "\".T INDEXED BY UW WHERE w >= 'w'";
    if (h && sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) found = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return found;
}
}  // namespace

// A file whose only fault is an index, read through a mended image where it cannot be mended in
// place: opened on its own and in a workspace, every row is found through the index and the
// whole check finds nothing; a write through such an opening never reaches the file. Forgotten,
// the file reads as it stands.
TEST(IndexRebuild, AFileReadThroughAMendedImageFindsEveryRowAndStaysAsItWas)
{
    const QString file = path(QStringLiteral("Image.mdb"));
    makeIndexedFile(file);
    runByTheTool(file, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET tbl_name = 'T', sql = 'CREATE INDEX UW ON T (w)' WHERE name = 'UW';");
    const QByteArray before = readBytes(file);
    db::readThroughMendedImage(file);
    {
        db::Database alone;
        alone.open(file);
        EXPECT_EQ(alone.checkIntegrity(), QString());
        EXPECT_EQ(foundThroughUW(alone), 500);
        alone.execute(QStringLiteral("DELETE FROM T"));
        alone.close();
        db::Workspace ws(TestEnv::root());
        ws.begin();
        const std::unique_ptr<db::Database> inside = ws.openDatabase(file);
        EXPECT_EQ(inside->checkIntegrity(), QString());
        EXPECT_EQ(foundThroughUW(*inside), 500);
        inside->execute(QStringLiteral("DELETE FROM T"));
        ws.commit();
    }
    EXPECT_EQ(readBytes(file), before);
    db::forgetMendedImages();
    db::Database asItStands;
    asItStands.open(file);
    EXPECT_FALSE(asItStands.checkIntegrity().isEmpty());
    EXPECT_EQ(foundThroughUW(asItStands), 0);
}
