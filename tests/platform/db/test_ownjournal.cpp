// A rollback journal beside a database file: the engine plays whatever it finds there at the next
// opening. Only a journal of a transaction on the file as it stands is played, whoever stopped it
// (this layer, a database tool of plain SQLite, a commit stopped halfway through writing the
// file); another database's of the same name, another copy's of the same file, a pipe or a folder
// at its name is set aside unread, and the file opens as it stands.
#include "compaction.h"
#include "dbtestutil.h"
#include "filelayer.h"
#include "ownjournal.h"
#include "pipesentry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::detail::JournalLook;

namespace {

// A fork of this process runs work on file and is killed (SIGKILL) inside it: before the engine's
// n-th write of the file itself (its journal valid by then), or, with n = 0, once work returned
// with its transaction still open. False when the child never got there.
bool killedIn(const QString& file, int n, const std::function<void()>& work)
{
    int toParent[2];
    if (::pipe(toParent) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(toParent[0]);
        const QByteArray name = QFile::encodeName(file);
        const auto stop = [&] {
            const char c = 'K';
            (void)!::write(toParent[1], &c, 1);
            for (;;) ::pause();  // the parent kills us here
        };
        int writes = 0;
        if (n > 0)
            db::testing::setFileHook([&](db::testing::FileEvent e, const char* p) {
                if (e == db::testing::FileEvent::WriteDatabase && p && std::strcmp(p, name.constData()) == 0 && ++writes == n) stop();
            });
        try {
            work();
        } catch (...) {
        }
        if (n == 0) stop();
        ::_exit(0);
    }
    ::close(toParent[1]);
    char c = 0;
    const bool reached = ::read(toParent[0], &c, 1) == 1 && c == 'K';
    ::close(toParent[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return reached;
}

// This layer's change of every row of file, committed.
std::function<void()> changeAll(const QString& file, const QString& value)
{
    return [file, value] {
        db::Database d;
        d.open(file);
        d.execute(QStringLiteral("UPDATE T SET v = ?"), {value});
    };
}

// A database tool of plain SQLite: a transaction that adds many rows with a cache too small to
// hold them, so the engine writes pages into the file before any commit; left open.
void toolsSpilledTransaction(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(h,
                 "PRAGMA cache_size = 10; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                 "INSERT INTO T (k, v) SELECT i, printf('%.18c', 'x') FROM n; UPDATE T SET v = 'tool' WHERE k = 1;",
                 nullptr, nullptr, nullptr);
}

int rowsOf(const QString& file)
{
    db::Database d;
    d.open(file);
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
}

// A database tool of plain SQLite with a cache of two pages: its statement writes most of what it
// changes into the file before any commit; left open.
std::function<void()> toolsStatement(const QString& file, const char* sql)
{
    return [file, sql] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "PRAGMA cache_size = 2; BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    };
}

// Every row of T as one text, once this layer has opened the file (a journal beside it judged).
QString contentOf(const QString& file)
{
    rowsOf(file);
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QString rows;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT COUNT(*) || ':' || group_concat(k || '=' || v, ',') FROM (SELECT k, v FROM T ORDER BY k)", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        rows = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

// The sqlite3 tool on file, killed inside the transaction its script began, once the script ran.
bool toolKilledInside(const QString& file, const QByteArray& script)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("sqlite3"), {file});
    if (!tool.waitForStarted(30000)) return false;
    tool.write(script + "\nSELECT 'changed';\n");
    QByteArray out;
    while (!out.contains("changed") && tool.waitForReadyRead(30000)) out += tool.readAll();
    ::kill(pid_t(tool.processId()), SIGKILL);
    tool.waitForFinished(30000);
    return out.contains("changed");
}

}  // namespace

// A database tool's transaction (the sqlite3 tool, a small cache) that first empties a table
// holding no rows, its page journaled and written back unchanged when the cache spilled, then
// changes others: the file's own journal all the same, rolled back whole, nothing set aside.
TEST(OwnJournal, AToolsTransactionThatWroteAPageBackUnchangedIsRolledBack)
{
    const QByteArray scripts[] = {
        "PRAGMA cache_size = 2; BEGIN; DELETE FROM E; DELETE FROM T;",
        "PRAGMA cache_size = 2; BEGIN; DELETE FROM E; DELETE FROM T WHERE k % 3 = 0;",
        "PRAGMA cache_size = 2; BEGIN; DELETE FROM E; UPDATE T SET v = upper(v) WHERE k > 1000;",
        "PRAGMA cache_size = 2; BEGIN; DELETE FROM E; INSERT INTO T (k, v) SELECT k + 5000, v FROM T;",
        "PRAGMA cache_size = 2; BEGIN; DELETE FROM E; DELETE FROM T WHERE k > 2; DELETE FROM E;",
    };
    int round = 0;
    for (const QByteArray& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        const QString file = path(QStringLiteral("unchanged%1.db").arg(++round));
        makeKvFile(file, 3000, QStringLiteral("old"));
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE E (x INTEGER); CREATE INDEX TV ON T (v);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        db::compactDatabaseFile(file);
        const QString before = contentOf(file);
        ASSERT_TRUE(toolKilledInside(file, script));
        ASSERT_GT(QFileInfo(file + QStringLiteral("-journal")).size(), 0);
        EXPECT_EQ(db::detail::lookAtJournal(file), JournalLook::OfTheFile);
        (void)db::takeSetAsideSideFiles();
        QString after;
        try {
            after = contentOf(file);
        } catch (const db::DbError& e) {
            after = e.message();
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
        EXPECT_EQ(IntegrityByTheEngine(file), QStringLiteral("ok"));
    }
}

// A journal whose pages do not tell: the file's own, a segment of it closed for pages its writer
// wrote back as they were (here: as the journal holds them), which are no empty pages. Played
// where the file as it stands fails the engine's whole check and the journal played makes it
// whole; a file whole as it stands keeps what it holds (another copy's journal, above).
TEST(OwnJournal, AJournalWhosePagesDoNotTellIsTheFilesWhereOnlyItMakesTheFileWhole)
{
    const QString file = path(QStringLiteral("untold.db"));
    makeKvFile(file, 3000, QStringLiteral("old"));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "CREATE INDEX TV ON T (v);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    db::compactDatabaseFile(file);
    const QString before = contentOf(file);
    ASSERT_TRUE(killedIn(file, 0, toolsStatement(file, "UPDATE T SET v = upper(v) WHERE k > 1000")));
    // The first segment's pages as the file held them.
    const QByteArray journal = readBytes(file + QStringLiteral("-journal"));
    ASSERT_GT(journal.size(), 28);
    const auto be32 = [&](qsizetype at) { return quint32(uchar(journal[at])) << 24 | quint32(uchar(journal[at + 1])) << 16 | quint32(uchar(journal[at + 2])) << 8 | uchar(journal[at + 3]); };
    const quint32 records = be32(8), sector = be32(20), pageSize = be32(24);
    ASSERT_GT(records, 0u);
    ASSERT_LT(records, 1000u);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (quint32 i = 0; i < records; ++i) {
            const qsizetype at = qsizetype(sector) + qsizetype(i) * (pageSize + 8);
            ASSERT_LE(at + qsizetype(pageSize) + 8, journal.size());
            const quint32 page = be32(at);
            if (page == 1) continue;
            ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
            ASSERT_EQ(f.write(journal.mid(at + 4, pageSize)), qint64(pageSize));
        }
    }
    ASSERT_NE(IntegrityByTheEngine(file), QStringLiteral("ok"));
    EXPECT_EQ(db::detail::lookAtJournal(file), JournalLook::OfTheFile);
    (void)db::takeSetAsideSideFiles();
    EXPECT_EQ(contentOf(file), before);
    EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
    EXPECT_EQ(IntegrityByTheEngine(file), QStringLiteral("ok"));
}

// The file's own stopped transaction, whoever left it: rolled back, the file whole, nothing set aside.
TEST(OwnJournal, TheFilesOwnStoppedTransactionIsRolledBackWhoeverLeftIt)
{
    struct Case {
        const char* name;
        int killAt;  // the engine's write of the file it is killed before; 0 killed after work
        std::function<void(const QString&)> work;
    };
    const Case cases[] = {
        {"a commit before it wrote the file", 1, [](const QString& f) { changeAll(f, QStringLiteral("never"))(); }},
        {"a commit after it wrote the file's first page", 2, [](const QString& f) { changeAll(f, QStringLiteral("never"))(); }},
        {"a commit after it wrote more of the file", 3, [](const QString& f) { changeAll(f, QStringLiteral("never"))(); }},
        {"a database tool's transaction that wrote pages early", 0, toolsSpilledTransaction},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("own%1.db").arg(++round));
        makeKvFile(file, 300, QStringLiteral("old"));
        // Compacted as every opening of a work compacts its files.
        db::compactDatabaseFile(file);
        ASSERT_TRUE(killedIn(file, c.killAt, [&] { c.work(file); }));
        ASSERT_EQ(db::detail::lookAtJournal(file), JournalLook::OfTheFile);
        (void)db::takeSetAsideSideFiles();
        EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("old1"));
        EXPECT_EQ(rowsOf(file), 300);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
        EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
        db::Database d;
        d.open(file);
        EXPECT_EQ(d.checkIntegrity(), QString());
    }
}

// A database tool's statement of any kind, its pages written into the file before it was killed
// (the file's first page kept in its cache all along): the file's own journal, rolled back, the
// file as it was, nothing set aside. So also where a build set that journal aside earlier: it is
// put back and played.
TEST(OwnJournal, AToolsStoppedStatementIsRolledBackWhateverItIsAndWhereverItWasSetAside)
{
    const char* statements[] = {"DELETE FROM T WHERE k > 200", "DELETE FROM T",
                                "WITH RECURSIVE n(i) AS (SELECT 5001 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) INSERT INTO T (k, v) SELECT i, 'added' FROM n",
                                "UPDATE T SET v = upper(v)"};
    int round = 0;
    for (const char* sql : statements) {
        for (const bool setAside : {false, true}) {
            SCOPED_TRACE(std::string(sql) + (setAside ? ", its journal set aside" : ""));
            const QString file = path(QStringLiteral("tool%1.db").arg(++round));
            makeKvFile(file, 3000, QStringLiteral("old"));
            db::compactDatabaseFile(file);
            const QString before = contentOf(file);
            ASSERT_TRUE(killedIn(file, 0, toolsStatement(file, sql)));
            const QString journal = file + QStringLiteral("-journal");
            ASSERT_GT(QFileInfo(journal).size(), 0);
            if (setAside) ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".stray")));
            (void)db::takeSetAsideSideFiles();
            EXPECT_EQ(contentOf(file), before);
            EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
            EXPECT_TRUE(QDir(QFileInfo(file).absolutePath()).entryList({QFileInfo(file).fileName() + QStringLiteral("-journal*")}, QDir::AllEntries | QDir::System).isEmpty());
            db::Database d;
            d.open(file);
            EXPECT_EQ(d.checkIntegrity(), QString());
        }
    }
}

// Another copy of the file (copied whole, then apart) whose database tool was killed inside a
// statement that never wrote the first page; here a row saved since, the file's size the same.
// That copy's journal, brought in, holds only pages this file still holds as they were: never
// played, set aside, and kept aside at later openings.
TEST(OwnJournal, AnotherCopysJournalWithoutTheFirstPageIsJudgedByItsPages)
{
    const QString here = path(QStringLiteral("here.db"));
    makeKvFile(here, 3000, QStringLiteral("old"));
    db::compactDatabaseFile(here);
    const QString folder = path(QStringLiteral("secondcopy"));
    QDir().mkpath(folder);
    const QString there = folder + QStringLiteral("/here.db");
    ASSERT_TRUE(QFile::copy(here, there));
    ASSERT_TRUE(killedIn(there, 0, toolsStatement(there, "UPDATE T SET v = upper(v) WHERE k > 1500")));
    {
        db::Database d;
        d.open(here);
        d.execute(QStringLiteral("UPDATE T SET v = 'saved' WHERE k = 2000"));
    }
    const qint64 size = QFileInfo(here).size();
    ASSERT_TRUE(QFile::copy(there + QStringLiteral("-journal"), here + QStringLiteral("-journal")));
    EXPECT_EQ(db::detail::lookAtJournal(here), JournalLook::Foreign);
    (void)db::takeSetAsideSideFiles();
    EXPECT_EQ(readV(here, 2000).toString(), QStringLiteral("saved"));
    EXPECT_EQ(QFileInfo(here).size(), size);
    EXPECT_EQ(db::takeSetAsideSideFiles(), QStringList{QStringLiteral("here.db-journal -> here.db-journal.stray")});
    EXPECT_EQ(readV(here, 2000).toString(), QStringLiteral("saved"));
    EXPECT_TRUE(QFileInfo(here + QStringLiteral("-journal.stray")).isFile());
    // The same journal is that copy's own.
    EXPECT_EQ(db::detail::lookAtJournal(there), JournalLook::OfTheFile);
    EXPECT_EQ(readV(there, 1600).toString(), QStringLiteral("old1600"));
}

// A journal brought in beside a file it was not written for: another database of the same name
// (a folder copied in), or another copy of the same file that was written since the copies parted.
// Never played into it: set aside, and the file reads as it stands.
TEST(OwnJournal, AJournalOfAnotherFileIsSetAsideUnplayed)
{
    const QString base = path(QStringLiteral("base.db"));
    makeKvFile(base, 300, QStringLiteral("old"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;  // the file beside which the journal is put
        QString v1;
        int rows;
    };
    const Case cases[] = {
        {"another database of the same name", [](const QString& f) { makeKvFile(f, 5, QStringLiteral("theirs")); }, QStringLiteral("theirs1"), 5},
        {"another database, its first page alike", [](const QString& f) { makeKvFile(f, 300, QStringLiteral("odd")); }, QStringLiteral("odd1"), 300},
        {"a copy opened apart and saved once since, as the other was",
         [&](const QString& f) {
             ASSERT_TRUE(QFile::copy(base, f));
             db::compactDatabaseFile(f);
             changeAll(f, QStringLiteral("here"))();
         },
         QStringLiteral("here"), 300},
        {"a copy given rows since, one commit each",
         [&](const QString& f) {
             ASSERT_TRUE(QFile::copy(base, f));
             db::Database d;
             d.open(f);
             d.execute(QStringLiteral("UPDATE T SET v = 'here1' WHERE k = 1"));
             for (int k = 301; k <= 400; ++k) d.execute(QStringLiteral("INSERT INTO T (k, v) VALUES (?, 'added')"), {k});
         },
         QStringLiteral("here1"), 400},
    };
    // The journal of a commit of the base file, stopped after it wrote the file's first page.
    const QString stopped = path(QStringLiteral("stopped.db"));
    ASSERT_TRUE(QFile::copy(base, stopped));
    db::compactDatabaseFile(stopped);
    ASSERT_TRUE(killedIn(stopped, 2, [&] { changeAll(stopped, QStringLiteral("there"))(); }));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("other%1").arg(++round));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/x.db");
        ASSERT_NO_FATAL_FAILURE(c.make(file));
        ASSERT_TRUE(QFile::copy(stopped + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
        EXPECT_EQ(db::detail::lookAtJournal(file), JournalLook::Foreign);
        (void)db::takeSetAsideSideFiles();
        EXPECT_EQ(readV(file, 1).toString(), c.v1);
        EXPECT_EQ(rowsOf(file), c.rows);
        EXPECT_EQ(db::takeSetAsideSideFiles(), QStringList{QStringLiteral("x.db-journal -> x.db-journal.stray")});
        EXPECT_TRUE(QFileInfo(file + QStringLiteral("-journal.stray")).isFile());
    }
}

// A pipe or a folder at the journal's name: the opening neither waits on it nor fails for it.
TEST(OwnJournal, APipeOrFolderAtTheJournalsNameIsSetAsideUnopened)
{
    const QString file = path(QStringLiteral("x.db"));
    makeKvFile(file, 3, QStringLiteral("old"));
    const QString journal = file + QStringLiteral("-journal");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        std::unique_ptr<PipeSentry> sentry;
        if (pipe) {
            sentry = std::make_unique<PipeSentry>(journal);
            ASSERT_TRUE(sentry->made());
        } else {
            ASSERT_TRUE(QDir().mkdir(journal));
        }
        (void)db::takeSetAsideSideFiles();
        EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("old1"));
        EXPECT_EQ(db::takeSetAsideSideFiles(), QStringList{QStringLiteral("x.db-journal -> x.db-journal.stray")});
        if (sentry) EXPECT_FALSE(sentry->opened());
        // Written afterwards as ever: the engine's own journal comes and goes at the name.
        db::Database d;
        d.open(file);
        d.execute(QStringLiteral("UPDATE T SET v = 'new' WHERE k = 1"));
        EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("new"));
        d.execute(QStringLiteral("UPDATE T SET v = 'old1' WHERE k = 1"));
        sentry.reset();
        const QString aside = journal + QStringLiteral(".stray");
        if (QFileInfo(aside).isDir()) QDir(aside).removeRecursively();
        else QFile::remove(aside);
    }
}
