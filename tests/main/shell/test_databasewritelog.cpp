// The database write log: a copy kept in step with a database file takes only what the engine
// wrote since, and anything the log cannot vouch for is refused (the caller then copies whole).
#include "databasewritelog.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <sqlite3.h>

namespace {

// An unreadable file gives an empty array, which never equals the content of a filled database.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs SQL through the engine on its default file layer, as the program's connections do.
void exec(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // EXPECT instead of ASSERT lets a failed statement still reach the freeing of the message and
    // the closing of the connection.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Builds SQL for keys from to from + count - 1: rows(1000, 3000) fills 1000 to 3999. The first key
// is inserted before the limit is tested, so count must be at least 1.
QString rows(int from, int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                          "INSERT INTO t SELECT i, randomblob(300) FROM n;")
        .arg(from)
        .arg(from + count - 1);
}

}  // namespace

TEST(DatabaseWriteLog, ACopyTakesWhatTheEngineWroteAndRefusesWhatItCannotVouchFor)
{
    ASSERT_TRUE(CDatabaseWriteLog::IsInstalled());
    // The change runs between the making of the copy and UpdateCopy; vouched is the answer
    // UpdateCopy must then give.
    struct Case {
        const char* name;
        std::function<void(const QString& file, const QString& copy)> change;
        bool vouched;
    };
    const Case cases[] = {
        {"rows changed", [](const QString& f, const QString&) { exec(f, QStringLiteral("UPDATE t SET v = randomblob(300) WHERE k % 97 = 0;")); }, true},
        {"grown", [](const QString& f, const QString&) { exec(f, rows(1000, 3000)); }, true},
        {"shrunk by a vacuum", [](const QString& f, const QString&) { exec(f, QStringLiteral("DELETE FROM t WHERE k > 100; VACUUM;")); }, true},
        {"written outside the engine",
         [](const QString& f, const QString&) {
             // QFile writes past SQLite, so these bytes never pass through the engine.
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("outside");
         },
         false},
        {"replaced under its name",
         [](const QString& f, const QString&) {
             ASSERT_TRUE(QFile::copy(f, f + QStringLiteral(".new")));
             // The engine writes this change, but to a file of another name; the rename then puts
             // a different file at the followed path.
             exec(f + QStringLiteral(".new"), QStringLiteral("DELETE FROM t WHERE k = 1;"));
             ASSERT_EQ(::rename(QFile::encodeName(f + QStringLiteral(".new")).constData(), QFile::encodeName(f).constData()), 0);
         },
         false},
        {"the copy changed by another",
         [](const QString& f, const QString& copy) {
             // The engine's own change gives the update something to take over, while the byte
             // added below means the copy is no longer the one that was registered.
             exec(f, QStringLiteral("DELETE FROM t WHERE k = 2;"));
             QFile c(copy);
             ASSERT_TRUE(c.open(QIODevice::Append));
             c.write("x");
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestEnv::makeFolder(QStringLiteral("log%1").arg(++n));
        const QString file = QDir(folder).filePath(QStringLiteral("album.db"));
        const QString copyPath = QDir(folder).filePath(QStringLiteral("copy.db"));
        exec(file, QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v BLOB);") + rows(1, 999));
        // The order matters: Follow gives the mark, the file is copied, and Copied ties the copy
        // to that mark as its starting state.
        const CDatabaseWriteLog::Mark mark = CDatabaseWriteLog::Follow(file);
        ASSERT_TRUE(mark.isValid());
        ASSERT_TRUE(QFile::copy(file, copyPath));
        CDatabaseWriteLog::Copy copy = CDatabaseWriteLog::Copied(copyPath, mark);
        ASSERT_TRUE(copy.isValid());

        c.change(file, copyPath);
        EXPECT_EQ(CDatabaseWriteLog::UpdateCopy(file, copyPath, copy), c.vouched);
        if (!c.vouched) {
            // A refusal also invalidates the copy's record, so a later update cannot build on it.
            EXPECT_FALSE(copy.isValid());
            continue;
        }
        // Comparing whole contents checks the length too: after the vacuum the copy must have
        // shrunk as well.
        EXPECT_EQ(bytesOf(copyPath), bytesOf(file));
        // And again from there: the copy stays in step save after save.
        exec(file, rows(10000, 50));
        // The same record serves again without a new Follow or Copied, so the update before must
        // have moved it on. Keys 10000 to 10049 lie above those of every case, so the insert
        // cannot collide.
        EXPECT_TRUE(CDatabaseWriteLog::UpdateCopy(file, copyPath, copy));
        EXPECT_EQ(bytesOf(copyPath), bytesOf(file));
    }
}
