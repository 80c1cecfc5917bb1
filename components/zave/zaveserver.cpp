/*
 * Keeps the server folder's SQLite database: books, launcher entries and values, data entries,
 * stored common files and cross-user locks. The database holds names and relative folders while
 * the files' bytes lie in the books' folders, so changes touching both are ordered around SQLite's
 * write lock. Writers of several steps call begin, check the state under that lock and end with
 * commit or rollback. applyCommonChanges reports the stored copies no longer used, and
 * removeUnreferenced looks again before deleting. A lock row names user, computer and process,
 * from which holderGone tells whether its holder has ended.
 */
#include "zaveserver.h"
#include "argtext.h"
#include "database.h"
#include "filelayer.h"

#include "registry.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QStandardPaths>
#include <QSysInfo>

#include <sqlite3.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <tuple>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {
// "ZaVE" in the header's application id, so that a stray SQLite file is not taken for a server.
constexpr int kApplicationId = 0x5A615645;
// Written to user_version when the database is made; openFile accepts versions from 1 up to this
// one.
constexpr int kSchemaVersion = 1;
// How long SQLite keeps retrying when another process holds the file: up to 15 seconds, after
// which the statement fails as busy.
constexpr int kBusyTimeoutMs = 15000;

// NOCASE columns compare without regard to ASCII letter case, also in their UNIQUE and PRIMARY KEY
// rules, so "Book" and "BOOK" cannot both be added. A lock is simply a row in common_locks, and
// its primary key allows one holder per book, table and name. books.folder has a default because
// addBook learns the id, and with it the folder name, only after inserting the row.
const char* const kSchema = R"(
CREATE TABLE books(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  db_name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  size_mb INTEGER NOT NULL DEFAULT 0,
  folder TEXT NOT NULL DEFAULT '');
CREATE TABLE launcher_entries(
  id INTEGER PRIMARY KEY,
  book_id INTEGER NOT NULL REFERENCES books(id),
  launch_path TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE launcher_values(
  entry_id INTEGER NOT NULL REFERENCES launcher_entries(id),
  name TEXT NOT NULL COLLATE NOCASE,
  value TEXT NOT NULL,
  PRIMARY KEY(entry_id, name));
CREATE TABLE data_entries(
  book_id INTEGER NOT NULL REFERENCES books(id),
  number INTEGER NOT NULL,
  program_file TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  folder TEXT NOT NULL,
  PRIMARY KEY(book_id, number));
CREATE TABLE common_files(
  book_id INTEGER NOT NULL REFERENCES books(id),
  tbl INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  blob TEXT NOT NULL,
  PRIMARY KEY(book_id, tbl, name));
CREATE TABLE common_locks(
  book_id INTEGER NOT NULL REFERENCES books(id),
  tbl INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  pid INTEGER NOT NULL,
  taken TEXT NOT NULL,
  renewed TEXT,
  PRIMARY KEY(book_id, tbl, name));
)";

// A prepared statement, finalized on scope exit. Values are always bound.
class Stmt {
public:
    // A closed connection or a failed prepare leaves m_s null. Binding then does nothing and step
    // answers SQLITE_ERROR, so callers need only look at the result of step or run.
    Stmt(sqlite3* db, const char* sql)
    {
        if (db) sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr);
    }
    ~Stmt() { sqlite3_finalize(m_s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return m_s != nullptr; }
    Stmt& text(int i, const QString& t)
    {
        const QByteArray u = t.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now; the UTF-8 buffer is gone when this
        // method returns, before the statement is stepped.
        if (m_s) sqlite3_bind_text(m_s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, qint64 v)
    {
        if (m_s) sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    int step() { return m_s ? sqlite3_step(m_s) : SQLITE_ERROR; }
    // For statements that give no rows: only SQLITE_DONE is success, so busy, constraint and disk
    // errors all answer false.
    bool run() { return step() == SQLITE_DONE; }
    // Valid only after step has answered SQLITE_ROW. A NULL column gives a null QString, which is
    // how lockHolder sees a lock without a renewal time.
    QString columnText(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_s, c)) : QString();
    }
    qint64 columnInt(int c) const { return sqlite3_column_int64(m_s, c); }

private:
    sqlite3_stmt* m_s = nullptr;
};

// Stands in for the real user and computer name when set through setIdentity; a field left empty
// falls back to the real one. One process can so act as several lock holders.
struct TestIdentity {
    QString user, host;
};
TestIdentity& testIdentity()
{
    static TestIdentity t;
    return t;
}

QString thisHost()
{
    const QString& host = testIdentity().host;
    return host.isEmpty() ? QSysInfo::machineHostName() : host;
}

QString isoTime(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Reads both forms stored in common_locks: "taken" has whole seconds, "renewed" has milliseconds.
// A text without a zone is taken as UTC without shifting its clock time. An empty or unreadable
// text gives an invalid time, which callers must test for.
QDateTime fromIsoTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (t.isValid()) t.setTimeZone(QTimeZone::utc());
    return t;
}

// When a process of this computer started (UTC), from the system's process table.
std::optional<QDateTime> processStart(qint64 pid)
{
    // Either file may be missing, for instance when the process has just ended. No start time is
    // answered then, and isGoneOnThisHost does not take that as proof that the holder is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly)) return std::nullopt;
    // The fields after the program's name, which may hold blanks and brackets itself.
    const QByteArray line = stat.readAll();
    // The name stands in brackets as field 2, so the text two characters after the last bracket
    // starts with field 3. Index 0 is thus field 3 and index 19 is field 22.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);  // field 22 of the whole line: start after boot
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0) return std::nullopt;
    for (const QByteArray& l : system.readAll().split('\n')) {
        if (!l.startsWith("btime ")) continue;
        const qint64 boot = l.mid(6).trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        // btime is the boot time in whole seconds since 1970 and ticks count from boot. With 100
        // ticks per second, 250 ticks make 250 * 1000 / 100 = 2500 ms after boot.
        return QDateTime::fromMSecsSinceEpoch((boot * 1000) + ticks * 1000 / perSecond, QTimeZone::utc());
    }
    return std::nullopt;
}
}  // namespace

// The first source that gives a folder wins: the environment variable, then the user's registry
// value, then the per-user data location. A number stored as ServerFolder is passed over, and a
// registry text has its environment references expanded.
QString ZaVEServerRoot()
{
    const QString env = qEnvironmentVariable("RZ_SERVER_ROOT");
    if (!env.isEmpty()) return env;
    RegistryKey k;
    if (k.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\Duvudivi\\ZaVE"), false)) {
        const auto v = k.query(QStringLiteral("ServerFolder"));
        if (v && v->type != RegType::Dword && !v->text.isEmpty()) return ExpandEnvironmentText(v->text);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Duvudivi/server");
}

void zave::testing::setIdentity(const QString& user, const QString& host)
{
    testIdentity().user = user;
    testIdentity().host = host;
}

QString ZaVEThisHost()
{
    return thisHost();
}

// Takes the time from the file system that holds the folder by writing a small file and reading
// its modification time. Computers whose own clocks differ can so compare lease times on one
// clock. No time is answered when the folder cannot be written.
std::optional<QDateTime> ZaVEServerNow(const QString& folder)
{
    // Named by computer and process, so that two never write the same probe.
    QString tag;
    // Letters and digits outside ASCII and all other signs become "_", which keeps the name valid
    // on any file system. Host "pc-07" with process 4321 gives ".now~pc_07~4321".
    for (const QChar c : thisHost()) tag += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    const QString probe = folder + QStringLiteral("/.now~") + tag + QLatin1Char('~') + QString::number(getpid());
    // Made as a regular file, never through a link or a pipe another user put at its name; its
    // time is read from what was opened.
    const std::unique_ptr<QFile> f = CreateRegularFile(probe);
    if (!f) return std::nullopt;
    // The byte must reach the file before the time is asked for, so that the modification time is
    // that of this write and not of an earlier probe left under the same name.
    const bool written = f->write("t", 1) == 1 && f->flush();
    const QDateTime t = f->fileTime(QFileDevice::FileModificationTime).toUTC();
    f->close();
    QFile::remove(probe);
    if (!written || !t.isValid()) return std::nullopt;
    return t;
}

// The identity written into lock rows and compared with them later. The user is that of the
// effective user id, with the USER variable as fallback, and a test identity overrides both.
ZaVELockHolder ZaVELockHolder::thisProcess()
{
    ZaVELockHolder h;
    if (const passwd* pw = getpwuid(geteuid())) h.user = QString::fromLocal8Bit(pw->pw_name);
    if (h.user.isEmpty()) h.user = qEnvironmentVariable("USER");
    if (!testIdentity().user.isEmpty()) h.user = testIdentity().user;
    h.host = thisHost();
    h.pid = qint64(getpid());
    return h;
}

// True only when the holder is known to have ended. A holder on another computer answers false,
// since its process ids mean nothing here. Ids of 0 or below are kept from kill, which would
// address whole process groups with them.
bool ZaVELockHolder::isGoneOnThisHost() const
{
    if (host.compare(thisHost(), Qt::CaseInsensitive) != 0 || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM means the process exists but belongs to someone else.
    if (kill(pid_t(pid), 0) == -1 && errno == ESRCH) return true;
    // The id exists, but the system may have given it to a new program. A process that started
    // after the lock was taken cannot have taken it. With a lock taken at 10:00:05, a start at
    // 10:00:05.8 still counts as the holder, while one at 10:00:07 means the holder is gone.
    const std::optional<QDateTime> started = processStart(pid);
    // A second of slack: the start time is known to the clock tick, the lock's to the second.
    return taken.isValid() && started && *started > taken.addSecs(1);
}

ZaVEServer::~ZaVEServer()
{
    close();
}

void ZaVEServer::close()
{
    // The v2 form may be called while statements are still alive; SQLite frees the connection when
    // the last one is finalized. openFile relies on this, as it closes on errors while its Stmt
    // objects are still in scope.
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Tells the user, in Japanese, whose interrupted save left the journal, where it lies and how the
// database can be opened again. SQLite names a rollback journal after its database with "-journal"
// added. All four texts go in with one arg call, so a percent sign in a file or user name is not
// taken for a placeholder.
QString ZaVEJournalNotToBeReadText(const QString& file, const QString& maker)
{
    const QFileInfo fi(file);
    return QStringLiteral("工事のサーバーデータベース「%1」を開けません。\n"
                          "「%2」の保存が途中で強制終了され、その記録「%3」がフォルダー「%4」に残っていますが、"
                          "このユーザーにはそれを読む権限がありません。\n"
                          "「%2」がこの工事を一度開くと（または「%3」にグループの読み書きの権限を与えると）開けるようになります。"
                          "データは失われていません。")
        .arg(fi.fileName(), maker, fi.fileName() + QStringLiteral("-journal"), QDir::toNativeSeparators(fi.absolutePath()));
}

ZaVEServer::OpenResult ZaVEServer::open(const QString& root)
{
    return openFile(root, false);
}

ZaVEServer::OpenResult ZaVEServer::create(const QString& root)
{
    if (!QDir().mkpath(root)) {
        m_error = QStringLiteral("cannot make the server folder %1").arg(root);
        return OpenResult::Missing;
    }
    return openFile(root, true);
}

// Shared by open and create. Only create may make the database file or fill an empty one; open
// answers Missing when the file is not there. Every failure after the connection was opened goes
// through damaged, so no half-checked connection stays in m_db.
ZaVEServer::OpenResult ZaVEServer::openFile(const QString& root, bool create)
{
    close();
    // Made absolute and clean once, because absolute() compares the start of cleaned paths with
    // it.
    m_root = QDir::cleanPath(QDir(root).absolutePath());
    const QString file = m_root + QLatin1Char('/') + QLatin1String(kZaVEServerDbName);
    const QFileInfo fi(file);
    if (!QFileInfo(m_root).isDir() || (!create && !fi.exists())) {
        m_error = QStringLiteral("no server database in %1").arg(m_root);
        return OpenResult::Missing;
    }
    if (fi.exists() && !fi.isFile()) {
        m_error = QStringLiteral("%1 is not a file").arg(file);
        return OpenResult::Damaged;
    }
    // A journal a kill left beside the server database in its maker's own group (an earlier
    // build's makebook or 保存 made it so): taken over as the work's are, else every other user's
    // opening is refused until its maker starts again.
    if (fi.isFile()) db::takeOverJournalOfTheFile(file);
    // A journal this user may not even read keeps the engine from the file until its maker's
    // start plays it back: said as such, never taken for a damaged or missing server.
    auto damaged = [this, &file](const QString& why) {
        // Closed before the journal is looked at. Callers build the text of why from
        // sqlite3_errmsg or m_error beforehand, since the connection's message is not to be read
        // after closing.
        close();
        if (const QString maker = db::makerOfAJournalNotToBeRead(file); !maker.isEmpty()) {
            m_error = ZaVEJournalNotToBeReadText(file, maker);
            return OpenResult::JournalNotToBeRead;
        }
        m_error = why;
        return OpenResult::Damaged;
    };
    // With READWRITE SQLite falls back to reading only when the file is write-protected, so such a
    // server can still be opened and read. CREATE is added for create alone; otherwise a missing
    // file would quietly become an empty database.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    // A failed open usually still leaves a handle, which carries the error message and has to be
    // closed; damaged does that.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, db::fileLayerName()) != SQLITE_OK)
        return damaged(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    qint64 appId = -1;
    qint64 version = -1;
    {
        // The first real read of the file. SQLite opens lazily, so a file that is no database, or
        // that cannot be read, often fails here and not in sqlite3_open_v2.
        Stmt a(m_db, "PRAGMA application_id");
        if (a.step() != SQLITE_ROW) return damaged(QString::fromUtf8(sqlite3_errmsg(m_db)));
        appId = a.columnInt(0);
        Stmt v(m_db, "PRAGMA user_version");
        if (v.step() != SQLITE_ROW) return damaged(QString::fromUtf8(sqlite3_errmsg(m_db)));
        version = v.columnInt(0);
    }
    // Both numbers are 0 in a new database and also in any SQLite file that never set them. That
    // is why the objects are counted below before the tables are made.
    if (appId == 0 && version == 0 && create) {
        if (!begin()) return damaged(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Another process may have made it meanwhile: look again under the write lock.
        qint64 nowId = -1, nowVersion = -1, objects = -1;
        {
            Stmt a(m_db, "PRAGMA application_id");
            Stmt v(m_db, "PRAGMA user_version");
            Stmt n(m_db, "SELECT count(*) FROM sqlite_master");
            if (a.step() == SQLITE_ROW && v.step() == SQLITE_ROW && n.step() == SQLITE_ROW) {
                nowId = a.columnInt(0);
                nowVersion = v.columnInt(0);
                objects = n.columnInt(0);
            }
        }
        if (objects < 0) {
            rollback();
            return damaged(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        // Three outcomes under the write lock: another process finished the database, so its
        // numbers are taken; the file holds someone else's tables, so it is refused unchanged; or
        // it is empty, and the schema is written.
        if (nowId == kApplicationId) {
            appId = nowId;
            version = nowVersion;
            rollback();
        } else if (objects != 0) {
            rollback();
            return damaged(QStringLiteral("%1 is not a server database").arg(file));
        } else {
            const QByteArray pragmas = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                                           .arg(rz::argText(kApplicationId), rz::argText(kSchemaVersion)).toLatin1();
            if (!exec(kSchema) || !exec(pragmas.constData()) || !commit()) {
                rollback();
                return damaged(QStringLiteral("cannot make the server database: %1").arg(m_error));
            }
            appId = kApplicationId;
            version = kSchemaVersion;
        }
    }
    if (appId != kApplicationId || version < 1 || version > kSchemaVersion)
        return damaged(QStringLiteral("%1 is not a server database of this version").arg(file));
    // Checks the structure of the whole file and stops at the first problem, so opening takes
    // longer as the database grows. A sound database answers the single row "ok".
    Stmt check(m_db, "PRAGMA quick_check(1)");
    if (check.step() != SQLITE_ROW || check.columnText(0) != QLatin1String("ok"))
        return damaged(QStringLiteral("the server database %1 is damaged").arg(file));
    // SQLite keeps this setting per connection and leaves it off by default, so it is set at each
    // opening; without it the REFERENCES clauses of the schema are not enforced.
    exec("PRAGMA foreign_keys = ON");
    // A server database of an earlier build: its locks get their lease.
    bool leased = false;
    {
        // Column 1 of table_info is the column's name. m_leased stays false when the column is
        // missing and cannot be added, and lockHolder, takeLock and renewLocks then work without
        // it.
        Stmt cols(m_db, "PRAGMA table_info(common_locks)");
        while (cols.step() == SQLITE_ROW)
            if (cols.columnText(1) == QLatin1String("renewed")) leased = true;
    }
    // (A read-only server keeps its locks without one: nobody can take a lock there anyway.)
    m_leased = leased || exec("ALTER TABLE common_locks ADD COLUMN renewed TEXT");
    return OpenResult::Ok;
}

// Runs one or more statements that give no needed rows. m_error gets SQLite's text, or "not open"
// when there is none; it is left alone on success.
bool ZaVEServer::exec(const char* sql)
{
    char* err = nullptr;
    if (!m_db || sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        m_error = err ? QString::fromUtf8(err) : QStringLiteral("not open");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Writers take the write lock at once, so two processes never deadlock upgrading read locks.
bool ZaVEServer::begin()
{
    return exec("BEGIN IMMEDIATE");
}

bool ZaVEServer::commit()
{
    // A COMMIT that fails, for instance as busy, can leave the transaction open, so callers follow
    // a failure with rollback.
    return exec("COMMIT");
}

void ZaVEServer::rollback()
{
    // Does nothing outside a transaction. Some errors, such as a full disk, make SQLite roll back
    // by itself, so callers may call this after any failure. It also resets SQLite's error
    // message, so that has to be read first.
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString ZaVEServer::absolute(const QString& relative) const
{
    // Cleaning resolves ".." before the comparison. "books/book3" stays below the root and is
    // answered, while "books/../../x" ends outside it and gives a null string, which callers take
    // as failure.
    const QString p = QDir::cleanPath(m_root + QLatin1Char('/') + relative);
    // A folder recorded in the database never leads out of the server folder.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || !p.startsWith(m_root + QLatin1Char('/'))) return {};
    return p;
}

QString ZaVEServer::normalizeLaunchPath(const QString& path)
{
    QString p = path;
    const qsizetype nul = p.indexOf(QChar(0));
    if (nul >= 0) p.truncate(nul);
    p = p.trimmed();
    while (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

QString ZaVEServer::launchPathFor(const QString& bookName, const QString& entryName)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\") + bookName + QLatin1Char('\\') + entryName;
}

// The condition text goes into the SQL as it is, so it must be a constant of this code; the values
// searched for are bound. An absent book and a failed read both answer nothing.
std::optional<ZaVEBook> ZaVEServer::bookWhere(const char* where, const QString& text, qint64 id)
{
    const QByteArray sql = QByteArray("SELECT id, name, db_name, size_mb, folder FROM books WHERE ") + where;
    Stmt s(m_db, sql.constData());
    s.integer(1, id).text(2, text);  // where uses one of the two; binding an unused one is harmless
    if (s.step() != SQLITE_ROW) return std::nullopt;
    ZaVEBook b;
    b.id = s.columnInt(0);
    b.name = s.columnText(1);
    b.dbName = s.columnText(2);
    b.sizeMb = qint32(s.columnInt(3));
    b.folder = s.columnText(4);
    return b;
}

std::optional<ZaVEBook> ZaVEServer::bookById(qint64 id)
{
    return bookWhere("id = ?1", QString(), id);
}

std::optional<ZaVEBook> ZaVEServer::bookByName(const QString& name)
{
    return bookWhere("name = ?2", name, 0);
}

std::optional<ZaVEBook> ZaVEServer::bookByDbName(const QString& dbName)
{
    return bookWhere("db_name = ?2", dbName, 0);
}

// Adds the row and makes the folders within one transaction, so another process sees the book only
// when its folders exist. A name already taken fails at the insert through the UNIQUE rule.
// Rolling back removes the row but not folders already made.
std::optional<ZaVEBook> ZaVEServer::addBook(const QString& name, qint32 sizeMb)
{
    if (!begin()) return std::nullopt;
    auto fail = [this]() -> std::optional<ZaVEBook> {
        if (m_error.isEmpty()) m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return std::nullopt;
    };
    // Cleared so that fail can tell a message set in this call from an older one; when it is still
    // empty, SQLite's own text is used.
    m_error.clear();
    Stmt ins(m_db, "INSERT INTO books(name, db_name, size_mb) VALUES(?1, ?1, ?2)");
    if (!ins.text(1, name).integer(2, sizeMb).run()) return fail();
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    // A folder left by an earlier server database is never taken over by a new book.
    QString folder = QStringLiteral("books/book%1").arg(id);
    // For id 7 this tries "books/book7", then "books/book7-2", "books/book7-3" and so on. The
    // write lock held since begin keeps another process from choosing the same free name.
    for (int n = 2; QFileInfo::exists(m_root + QLatin1Char('/') + folder); ++n)
        folder = QStringLiteral("books/book%1-%2").arg(rz::argText(id), rz::argText(n));
    // The book's folders take the server folder's group and mode, whoever makes them: the group
    // that shares the server writes its works.
    for (const char* sub : {"shared", "common", "entries"}) {
        if (!MakeWorkFolder(m_root + QLatin1Char('/') + folder + QLatin1Char('/') + QLatin1String(sub))) {
            m_error = QStringLiteral("cannot make the book folder %1").arg(folder);
            return fail();
        }
    }
    Stmt up(m_db, "UPDATE books SET folder = ?1 WHERE id = ?2");
    if (!up.text(1, folder).integer(2, id).run() || !commit()) return fail();
    return bookById(id);
}

std::optional<ZaVELauncherEntry> ZaVEServer::entryByLaunchPath(const QString& launchPath)
{
    Stmt s(m_db, "SELECT id, book_id, launch_path FROM launcher_entries WHERE launch_path = ?1");
    if (s.text(1, normalizeLaunchPath(launchPath)).step() != SQLITE_ROW) return std::nullopt;
    return ZaVELauncherEntry{s.columnInt(0), s.columnInt(1), s.columnText(2)};
}

QList<ZaVELauncherEntry> ZaVEServer::entriesOfBook(qint64 bookId)
{
    QList<ZaVELauncherEntry> out;
    // Ordered by id so that the first element is the same at every call; ZaVEMakeLocalBook takes
    // that one.
    Stmt s(m_db, "SELECT id, book_id, launch_path FROM launcher_entries WHERE book_id = ?1 ORDER BY id");
    s.integer(1, bookId);
    while (s.step() == SQLITE_ROW) out.append({s.columnInt(0), s.columnInt(1), s.columnText(2)});
    return out;
}

// One insert, which SQLite makes a transaction of its own. The path is unique over all books, so a
// path that belongs to another book fails too. The row is read back to give the caller its id and
// stored spelling.
std::optional<ZaVELauncherEntry> ZaVEServer::addLauncherEntry(qint64 bookId, const QString& launchPath)
{
    const QString p = normalizeLaunchPath(launchPath);
    if (p.isEmpty()) return std::nullopt;
    Stmt s(m_db, "INSERT INTO launcher_entries(book_id, launch_path) VALUES(?1, ?2)");
    if (!s.integer(1, bookId).text(2, p).run()) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    return entryByLaunchPath(p);
}

// No value means that no row exists or the read failed; a stored empty text is answered as a
// value. ZaVEMakeLocalBook depends on this difference when it fills in defaults.
std::optional<QString> ZaVEServer::value(qint64 entryId, const QString& name)
{
    Stmt s(m_db, "SELECT value FROM launcher_values WHERE entry_id = ?1 AND name = ?2");
    if (s.integer(1, entryId).text(2, name).step() != SQLITE_ROW) return std::nullopt;
    return s.columnText(0);
}

bool ZaVEServer::setValue(qint64 entryId, const QString& name, const QString& value)
{
    // The key is entry and name without regard to letter case, so writing "workfolderpath"
    // replaces "WorkFolderPath" and the new spelling stays.
    Stmt s(m_db, "INSERT OR REPLACE INTO launcher_values(entry_id, name, value) VALUES(?1, ?2, ?3)");
    if (s.integer(1, entryId).text(2, name).text(3, value.isNull() ? QLatin1String("") : value).run()) return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

QList<std::pair<QString, QString>> ZaVEServer::values(qint64 entryId)
{
    QList<std::pair<QString, QString>> out;
    Stmt s(m_db, "SELECT name, value FROM launcher_values WHERE entry_id = ?1 ORDER BY name");
    s.integer(1, entryId);
    while (s.step() == SQLITE_ROW) out.append({s.columnText(0), s.columnText(1)});
    return out;
}

// Registers an entry and makes its folder under the write lock. Number 0 asks for the next free
// number; a number given by the caller fails at the insert when the book already has it. The entry
// is answered with the number and folder that were stored.
std::optional<ZaVEDataEntry> ZaVEServer::addDataEntry(qint64 bookId, ZaVEDataEntry entry)
{
    const auto book = bookById(bookId);
    if (!book || !begin()) return std::nullopt;
    if (entry.number == 0) {
        // Read after begin, so two processes cannot get the same number. Numbers 1, 2 and 5 give
        // 6, and a book without entries starts at 1.
        Stmt m(m_db, "SELECT coalesce(max(number), 0) + 1 FROM data_entries WHERE book_id = ?1");
        if (m.integer(1, bookId).step() != SQLITE_ROW) {
            rollback();
            return std::nullopt;
        }
        entry.number = qint32(m.columnInt(0));
    }
    if (entry.folder.isEmpty()) entry.folder = book->folder + QStringLiteral("/entries/%1").arg(entry.number);
    // A folder given by the caller passes the same test as one from the database, so no entry can
    // be registered outside the server folder.
    const QString abs = absolute(entry.folder);
    if (abs.isEmpty() || !MakeWorkFolder(abs)) {
        m_error = QStringLiteral("cannot make the entry folder %1").arg(entry.folder);
        rollback();
        return std::nullopt;
    }
    Stmt s(m_db, "INSERT INTO data_entries(book_id, number, program_file, name, kind, folder) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    s.integer(1, bookId).integer(2, entry.number).text(3, entry.programFile).text(4, entry.name).text(5, entry.kind)
        .text(6, entry.folder);
    if (!s.run() || !commit()) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return std::nullopt;
    }
    return entry;
}

// Both callers pass their own SQL but must select these five columns in this order and use ?1 for
// the book, ?2 for the program and ?3 for the number.
std::optional<ZaVEDataEntry> ZaVEServer::dataEntryQuery(const char* sql, qint64 bookId, const QString& programFile, qint32 number)
{
    Stmt s(m_db, sql);
    s.integer(1, bookId).text(2, programFile.isNull() ? QLatin1String("") : programFile).integer(3, number);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    ZaVEDataEntry e;
    e.number = qint32(s.columnInt(0));
    e.programFile = s.columnText(1);
    e.name = s.columnText(2);
    e.kind = s.columnText(3);
    e.folder = s.columnText(4);
    return e;
}

// Continues by number and not by position, so gaps and entries added or removed between calls do
// no harm: with numbers 1 and 4, asking after 1 gives 4 and asking after 4 gives nothing.
std::optional<ZaVEDataEntry> ZaVEServer::nextDataEntry(qint64 bookId, const QString& programFile, qint32 afterNumber)
{
    return dataEntryQuery("SELECT number, program_file, name, kind, folder FROM data_entries "
                          "WHERE book_id = ?1 AND (?2 = '' OR program_file = ?2) AND number > ?3 ORDER BY number LIMIT 1",
                          bookId, programFile, afterNumber);
}

std::optional<ZaVEDataEntry> ZaVEServer::dataEntry(qint64 bookId, qint32 number)
{
    return dataEntryQuery("SELECT number, program_file, name, kind, folder FROM data_entries "
                          "WHERE book_id = ?1 AND number = ?3",
                          bookId, QString(), number);
}

QString ZaVEServer::commonFolder(const ZaVEBook& book) const
{
    const QString f = absolute(book.folder);
    return f.isEmpty() ? QString() : f + QStringLiteral("/common");
}

QList<ZaVECommonFile> ZaVEServer::commonFiles(qint64 bookId, int table)
{
    QList<ZaVECommonFile> out;
    Stmt s(m_db, "SELECT name, blob FROM common_files WHERE book_id = ?1 AND tbl = ?2 ORDER BY name");
    s.integer(1, bookId).integer(2, table);
    while (s.step() == SQLITE_ROW) out.append({s.columnText(0), s.columnText(1)});
    return out;
}

// Answers nothing unless the rows were read to their end. A partial set would make
// removeUnreferenced delete stored copies that are still in use.
std::optional<QSet<QString>> ZaVEServer::referencedBlobs(qint64 bookId)
{
    QSet<QString> out;
    Stmt s(m_db, "SELECT blob FROM common_files WHERE book_id = ?1");
    s.integer(1, bookId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.insert(s.columnText(0));
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

std::optional<QString> ZaVEServer::commonFileBlob(qint64 bookId, int table, const QString& name)
{
    Stmt s(m_db, "SELECT blob FROM common_files WHERE book_id = ?1 AND tbl = ?2 AND name = ?3");
    if (s.integer(1, bookId).integer(2, table).text(3, name).step() != SQLITE_ROW) return std::nullopt;
    return s.columnText(0);
}

// Applies a change set in the order of its list, whole or not at all. Rows alone are changed here:
// the staged copies must already lie in the common folder, and replaced copies are only named in
// obsoleteBlobs. They can be deleted after the commit, so a failure at any point leaves the old
// rows with their files.
bool ZaVEServer::applyCommonChanges(qint64 bookId, const QList<ZaVECommonChange>& changes, QStringList* obsoleteBlobs,
                                    const QList<std::pair<int, QString>>& held, const ZaVELockHolder& me)
{
    if (!begin()) return false;
    QStringList replaced;
    auto fail = [this](const QString& why = QString()) {
        // The message is taken before rollback, which would replace SQLite's text.
        m_error = why.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db)) : why;
        rollback();
        return false;
    };
    // Under the write lock: a lock taken over since, or a staged copy removed since, is seen here.
    for (const auto& [table, name] : held) {
        // Each lock the caller believes it holds is read again. A missing row counts as lost just
        // like another holder's, so work done under a lost lock cannot overwrite that of its new
        // owner.
        const auto holder = lockHolder(bookId, table, name);
        if (!holder || !(*holder == me)) return fail(QStringLiteral("the lock of table %1 is no longer this process's").arg(table));
    }
    const auto book = bookById(bookId);
    const QString folder = book ? commonFolder(*book) : QString();
    for (const ZaVECommonChange& c : changes)
        if (c.kind == ZaVECommonChange::Put && (folder.isEmpty() || !QFileInfo(folder + QLatin1Char('/') + c.blob).isFile()))
            return fail(QStringLiteral("the staged copy of %1 is missing").arg(c.name));
    for (const ZaVECommonChange& c : changes) {
        if (c.kind == ZaVECommonChange::ClearTable) {
            Stmt q(m_db, "SELECT blob FROM common_files WHERE book_id = ?1 AND tbl = ?2");
            // The blobs are collected before the rows are deleted; afterwards nothing would tell
            // which files the table had used.
            q.integer(1, bookId).integer(2, c.table);
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) replaced << q.columnText(0);
            if (rc != SQLITE_DONE) return fail();
            Stmt d(m_db, "DELETE FROM common_files WHERE book_id = ?1 AND tbl = ?2");
            if (!d.integer(1, bookId).integer(2, c.table).run()) return fail();
        } else {
            if (const auto old = commonFileBlob(bookId, c.table, c.name)) replaced << *old;
            // Delete first: the name keeps the spelling of the newest upload.
            Stmt d(m_db, "DELETE FROM common_files WHERE book_id = ?1 AND tbl = ?2 AND name = ?3");
            if (!d.integer(1, bookId).integer(2, c.table).text(3, c.name).run()) return fail();
            if (c.kind == ZaVECommonChange::Remove) continue;
            Stmt s(m_db, "INSERT INTO common_files(book_id, tbl, name, blob) VALUES(?1, ?2, ?3, ?4)");
            if (!s.integer(1, bookId).integer(2, c.table).text(3, c.name).text(4, c.blob).run()) return fail();
        }
    }
    QStringList obsolete;
    for (const QString& b : replaced) {
        // Asked after all changes were applied, because a blob may still be used under another
        // name or have been put back by a later change. If "a" moves from b1 to b2 while "c" still
        // names b1, the row of "c" is found and b1 is not reported.
        Stmt r(m_db, "SELECT 1 FROM common_files WHERE blob = ?1");
        const int rc = r.text(1, b).step();
        if (rc == SQLITE_DONE) obsolete << b;
        else if (rc != SQLITE_ROW) return fail();
    }
    if (!commit()) return fail();
    // Handed out only after the commit; before it the old rows could still come back and need
    // these files.
    if (obsoleteBlobs) *obsoleteBlobs = obsolete;
    return true;
}

// Deletes the given files unless a row of the book names them. The write lock stops other
// processes from committing a reference between the look and the removal. A commit that comes
// later finds the staged copy missing in applyCommonChanges and fails, so no row ends up without
// its file.
bool ZaVEServer::removeUnreferenced(qint64 bookId, const QString& folder, const QStringList& blobs)
{
    if (!begin()) return false;
    const auto referenced = referencedBlobs(bookId);
    if (!referenced) {
        rollback();
        return false;
    }
    for (const QString& b : blobs)
        if (!referenced->contains(b)) QFile::remove(folder + QLatin1Char('/') + b);
    rollback();  // nothing was written; the write lock goes
    return true;
}

std::optional<ZaVELockHolder> ZaVEServer::lockHolder(qint64 bookId, int table, const QString& name)
{
    // Both forms give five columns in the same order. Without the lease column NULL stands in its
    // place, so renewed is invalid and holderGone does not let the lock expire.
    Stmt s(m_db, m_leased ? "SELECT user, host, pid, taken, renewed FROM common_locks WHERE book_id = ?1 AND tbl = ?2 AND name = ?3"
                          : "SELECT user, host, pid, taken, NULL FROM common_locks WHERE book_id = ?1 AND tbl = ?2 AND name = ?3");
    if (s.integer(1, bookId).integer(2, table).text(3, name.isNull() ? QLatin1String("") : name).step() != SQLITE_ROW)
        return std::nullopt;
    ZaVELockHolder h{s.columnText(0), s.columnText(1), s.columnInt(2), fromIsoTime(s.columnText(3))};
    h.renewed = fromIsoTime(s.columnText(4));
    return h;
}

// Looks at the holder and writes the new row in one transaction, so of two processes asking at
// once only one gets the lock. AlreadyHeld and HeldByOther leave the row as it was, including its
// times; TakenOver means that the row of an ended holder was replaced.
ZaVEServer::LockResult ZaVEServer::takeLock(qint64 bookId, int table, const QString& name, const ZaVELockHolder& me)
{
    if (!begin()) return LockResult::Failed;
    const QString key = name.isNull() ? QLatin1String("") : name;
    LockResult result = LockResult::Taken;
    if (const auto holder = lockHolder(bookId, table, key)) {
        // The same id under a lock older than this process is an ended program's.
        const bool gone = holderGone(*holder);
        if (*holder == me && !gone) {
            rollback();
            return LockResult::AlreadyHeld;
        }
        if (!gone) {
            rollback();
            return LockResult::HeldByOther;
        }
        result = LockResult::TakenOver;
    }
    // The row carries two clocks. "taken" comes from this computer, the same clock as the process
    // start times it is compared with, and "renewed" comes from the server folder for holders seen
    // from other computers.
    const auto renewed = ZaVEServerNow(m_root);
    Stmt s(m_db, m_leased ? "INSERT OR REPLACE INTO common_locks(book_id, tbl, name, user, host, pid, taken, renewed) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), ?7)"
                          : "INSERT OR REPLACE INTO common_locks(book_id, tbl, name, user, host, pid, taken) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))");
    s.integer(1, bookId).integer(2, table).text(3, key).text(4, me.user).text(5, me.host).integer(6, me.pid);
    if (m_leased) s.text(7, renewed ? isoTime(*renewed) : QLatin1String(""));
    if (!s.run() || !commit()) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return LockResult::Failed;
    }
    return result;
}

ZaVEServer::LockResult ZaVEServer::releaseLock(qint64 bookId, int table, const QString& name, const ZaVELockHolder& me)
{
    if (!begin()) return LockResult::Failed;
    const QString key = name.isNull() ? QLatin1String("") : name;
    const auto holder = lockHolder(bookId, table, key);
    if (!holder) {
        rollback();
        return LockResult::NotLocked;
    }
    // Only the recorded holder may delete the row. A process whose lock was taken over gets
    // NotHolder and cannot release the new owner's lock.
    if (!(*holder == me)) {
        rollback();
        return LockResult::NotHolder;
    }
    Stmt d(m_db, "DELETE FROM common_locks WHERE book_id = ?1 AND tbl = ?2 AND name = ?3");
    if (!d.integer(1, bookId).integer(2, table).text(3, key).run() || !commit()) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return LockResult::Failed;
    }
    return LockResult::Released;
}

// Decides whether a lock may be taken over. For a holder on this computer only the process test
// counts, so a running process keeps its lock here even when it renews late. For other computers
// the lease decides, and a lock without a valid renewal time is never taken over.
bool ZaVEServer::holderGone(const ZaVELockHolder& holder)
{
    if (holder.isGoneOnThisHost()) return true;
    if (holder.host.compare(thisHost(), Qt::CaseInsensitive) == 0 || !holder.renewed.isValid()) return false;
    // Another computer's holder: gone once it stopped renewing, by the server folder's clock.
    const auto now = ZaVEServerNow(m_root);
    // Exactly kZaVELockLeaseSecs since the last renewal still counts as held. When the server
    // folder's time cannot be had, the holder is taken to be alive.
    return now && holder.renewed.secsTo(*now) > kZaVELockLeaseSecs;
}

bool ZaVEServer::renewLocks(const ZaVELockHolder& me, const QDateTime& at)
{
    if (!m_leased) return false;
    // One statement renews all locks of the process, in every book and table. It also succeeds
    // when no row matches, so true does not prove that a lock is still held; applyCommonChanges
    // checks that by itself.
    Stmt s(m_db, "UPDATE common_locks SET renewed = ?1 WHERE user = ?2 AND host = ?3 AND pid = ?4");
    return s.text(1, isoTime(at)).text(2, me.user).text(3, me.host).integer(4, me.pid).run();
}

// Removes locks left by ended processes of this computer and answers how many went. Locks of other
// computers are not looked at. Any failure rolls everything back and answers 0, the same as when
// there was nothing to remove.
int ZaVEServer::clearGoneLocks()
{
    if (!begin()) return 0;
    QList<std::tuple<qint64, qint64, QString>> gone;
    {
        // The rows are first collected and the statement is finalized at the end of its block, so
        // nothing is deleted from the table while it is being read. The write lock taken above
        // keeps a lock found gone from being taken by a new holder before it is deleted.
        Stmt s(m_db, "SELECT book_id, tbl, name, user, host, pid, taken FROM common_locks WHERE host = ?1 COLLATE NOCASE");
        s.text(1, thisHost());
        while (s.step() == SQLITE_ROW) {
            const ZaVELockHolder h{s.columnText(3), s.columnText(4), s.columnInt(5), fromIsoTime(s.columnText(6))};
            if (h.isGoneOnThisHost()) gone.append({s.columnInt(0), s.columnInt(1), s.columnText(2)});
        }
    }
    for (const auto& [book, table, name] : gone) {
        Stmt d(m_db, "DELETE FROM common_locks WHERE book_id = ?1 AND tbl = ?2 AND name = ?3");
        if (!d.integer(1, book).integer(2, table).text(3, name).run()) {
            rollback();
            return 0;
        }
    }
    if (!commit()) {
        rollback();
        return 0;
    }
    return int(gone.size());
}
