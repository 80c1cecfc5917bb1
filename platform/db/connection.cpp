#include "connection.h"

#include "compaction.h"

#include "cp932.h"
#include "database.h"
#include "dberror.h"
#include "filelayer.h"
#include "jetsql.h"
#include "ownjournal.h"
#include "regularfile.h"
#include "values.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
int defaultBusyTimeout();
}

namespace db::detail {

namespace {
const QChar kSep(0x1f);

// The engine keeps statistics of its memory under one process-wide lock taken on every allocation
// and release; nothing here reads them. Set before the engine's first use (it refuses later).
[[maybe_unused]] const bool kEngineStatisticsOff = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();

// A connection is used by one thread at a time (the thread that works with its database), so
// the engine's lock around every call on it only costs: two atomic operations a column read.
constexpr int kOpenFlags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

QString quoteIdent(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isWordChar(QChar c)
{
    if (c.unicode() == 0x3000) return false;
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 0x7f;
}

bool hasNonAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f) return true;
    return false;
}

// The anchor's byte its connection locks: below the engine's lock bytes, which start at 1 GiB.
constexpr off_t kAnchorLockByte = 0x3fff0000;

QString fileUri(const QString& path, int flags)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(abs, "/"));
    uri += (flags & OpenReadOnly) ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    return uri;
}

void checkFileBeforeOpen(const QString& path)
{
    if (!Connection::isOpenInProcess(path)) db::setAsideStraySideFiles(path);
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isDir())
        throw DbError(ErrFileNotFound, QStringLiteral("Could not find file \"%1\".").arg(path));
    // SQLite takes an empty file for an empty database; a database file of ours is never empty,
    // so an empty one is a damaged file.
    if (fi.size() == 0)
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("Unrecognized database format \"%1\" (the file is empty).").arg(path));
}

bool isDdl(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    if (i >= sql.size()) return false;
    const char16_t c = sql[i].toUpper().unicode();
    if (c != u'C' && c != u'D' && c != u'A') return false;
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("DROP")) ||
           head.startsWith(QLatin1String("ALTER"));
}
}  // namespace

StmtUse::~StmtUse()
{
    // Bindings stay: every use binds all parameters again before it steps.
    sqlite3_reset(m_s);
}

// The process's tables of what is open are never destroyed: a database held by a static object
// is closed by the exit handlers too (the toolkit calls exit() when the display goes away), and
// that close still finds them.
namespace {
QHash<QString, int>& openFiles()
{
    static auto* files = new QHash<QString, int>;
    return *files;
}
std::mutex& openFilesLock()
{
    static auto* m = new std::mutex;
    return *m;
}
}  // namespace

namespace {
// Names noted by any thread, kept until whoever reports them takes them.
class NotedNames {
public:
    void add(const QStringList& names)
    {
        std::lock_guard lock(m_);
        for (const QString& n : names)
            if (!names_.contains(n)) names_ << n;
    }
    QStringList take()
    {
        std::lock_guard lock(m_);
        QStringList out;
        out.swap(names_);
        return out;
    }

private:
    std::mutex m_;
    QStringList names_;
};
NotedNames& removedJournals()
{
    static auto* names = new NotedNames;
    return *names;
}
NotedNames& setAsideSideFiles()
{
    static auto* names = new NotedNames;
    return *names;
}
void noteJournalsRemoved(const QStringList& journals) { removedJournals().add(journals); }
}  // namespace

namespace {
QSet<QString>& mendedImages()  // canonical paths; under openFilesLock
{
    static auto* paths = new QSet<QString>;
    return *paths;
}
bool readsMendedImage(const QString& canonical)
{
    std::lock_guard lock(openFilesLock());
    return !canonical.isEmpty() && mendedImages().contains(canonical);
}
}  // namespace

void Connection::takeMendedImage(const QString& schema, const QString& path)
{
    // The file read once, as it stands, without following a link or waiting on a pipe.
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(path, &st);
    if (fd < 0) throw DbError(ErrFileNotFound, QStringLiteral("Could not find file \"%1\".").arg(path));
    const sqlite3_int64 size = st.st_size;
    auto* data = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(size > 0 ? size : 1)));
    sqlite3_int64 at = 0;
    while (data && at < size) {
        const ssize_t n = ::pread(fd, data + at, size_t(size - at), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
    }
    ::close(fd);
    if (!data || at != size) {
        sqlite3_free(data);
        throw DbError(ErrDiskIo, QStringLiteral("\"%1\" could not be read whole.").arg(path));
    }
    clearStatements();
    const QByteArray name = schema.toUtf8();
    const int rc = sqlite3_deserialize(m_db, name.constData(), data, size, size, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) throw DbError::fromSqlite(m_db, rc, path);
    QStringList tables;
    {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(m_db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                                         .arg(quoteIdent(schema)).toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    for (const QString& table : std::as_const(tables)) {
        const int r = sqlite3_exec(m_db, QStringLiteral("REINDEX %1.%2").arg(quoteIdent(schema), quoteIdent(table)).toUtf8().constData(), nullptr, nullptr, nullptr);
        if (r != SQLITE_OK) throw DbError(ErrDamaged, QStringLiteral("The indexes of \"%1\" cannot be made again from its tables (%2).").arg(path, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    schemaChanged();
}

void Connection::noteOpen(const QString& canonical, int delta)
{
    std::lock_guard lock(openFilesLock());
    int& n = openFiles()[canonical];
    n += delta;
    if (n <= 0) openFiles().remove(canonical);
}

bool Connection::isOpenInProcess(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    std::lock_guard lock(openFilesLock());
    return !c.isEmpty() && openFiles().contains(c);
}

int TableSchema::columnIndex(const QString& name) const { return columnByKey.value(NameKey(name), -1); }

std::shared_ptr<Connection> Connection::openFile(const QString& path, int flags)
{
    checkFileBeforeOpen(path);
    std::shared_ptr<Connection> c(new Connection);
    const int f = ((flags & OpenReadOnly) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | kOpenFlags;
    const int rc = sqlite3_open_v2(fileUri(path, flags).toUtf8().constData(), &c->m_db, f, fileLayerName());
    if (rc != SQLITE_OK) {
        DbError e = DbError::fromSqlite(c->m_db, rc, path);
        throw e;
    }
    c->configure();
    c->checkOpened(QStringLiteral("main"), path, flags);
    if (readsMendedImage(QFileInfo(path).canonicalFilePath())) c->takeMendedImage(QStringLiteral("main"), path);
    Attachment a;
    a.schema = QStringLiteral("main");
    a.path = path;
    a.canonical = QFileInfo(path).canonicalFilePath();
    a.flags = flags;
    a.uses = 1;
    c->m_attachments.push_back(a);
    noteOpen(a.canonical, 1);
    return c;
}

std::shared_ptr<Connection> Connection::openAnchor(const QString& anchorPath)
{
    std::shared_ptr<Connection> c(new Connection);
    c->m_workspace = true;
    c->m_anchorPath = anchorPath;
    const int f = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags;
    const int rc = sqlite3_open_v2(fileUri(anchorPath, 0).replace(QLatin1String("mode=rw"), QLatin1String("mode=rwc")).toUtf8().constData(),
                                   &c->m_db, f, fileLayerName());
    if (rc != SQLITE_OK) throw DbError::fromSqlite(c->m_db, rc, anchorPath);
    c->configure();
    c->execRaw(QStringLiteral("PRAGMA main.journal_mode=DELETE"));
    // A lock of the open file itself (never dropped by another descriptor's close in this
    // process), on a byte the engine never locks: held as long as this process lives.
    c->m_anchorLock = ::open(QFile::encodeName(anchorPath).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (c->m_anchorLock >= 0) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kAnchorLockByte;
        lock.l_len = 1;
        if (::fcntl(c->m_anchorLock, F_OFD_SETLK, &lock) != 0) {
            ::close(c->m_anchorLock);
            c->m_anchorLock = -1;
        }
    }
    return c;
}

bool Connection::anchorInUse(const QString& anchorPath)
{
    const int fd = ::open(QFile::encodeName(anchorPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kAnchorLockByte;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

Connection::~Connection()
{
    for (const auto& a : m_attachments) noteOpen(a.canonical, -1);
    clearStatements();
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    if (m_workspace && !m_anchorPath.isEmpty()) {
        QFile::remove(m_anchorPath);
        if (m_anchorLock >= 0) ::close(m_anchorLock);
        QFile::remove(m_anchorPath + QStringLiteral("-journal"));
    }
}

void Connection::configure()
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, defaultBusyTimeout());
    RegisterJetFunctions(m_db);
}

void Connection::checkOpened(const QString& schema, const QString& path, int flags)
{
    const QString s = quoteIdent(schema);
    sqlite3_stmt* st = nullptr;
    auto fail = [&](int rc) -> DbError {
        const int p = rc & 0xff;
        if (p == SQLITE_BUSY || p == SQLITE_LOCKED)
            return DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
        return DbError::fromSqlite(m_db, rc, path);
    };
    int rc = sqlite3_prepare_v2(m_db, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(s).toUtf8().constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) throw fail(rc);
    if (!(flags & OpenReadOnly)) {
        rc = sqlite3_prepare_v2(m_db, QStringLiteral("PRAGMA %1.journal_mode").arg(s).toUtf8().constData(), -1, &st, nullptr);
        QString mode;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) throw fail(rc);
        // The all-or-nothing commit across files needs rollback journals.
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
            rc = sqlite3_exec(m_db, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(s).toUtf8().constData(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) throw fail(rc);
        }
    }
    // SQLite's default page cache (2 MB a file) overflows in one long transaction over a photo
    // table of tens of thousands of rows: the changed pages are then written out and read back
    // again before the commit. Pages are taken only as they are used.
    rc = sqlite3_exec(m_db, QStringLiteral("PRAGMA %1.cache_size=-65536").arg(s).toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw fail(rc);
    if (flags & OpenExclusive) {
        // Exclusive locking mode keeps the lock once taken; a write to this file alone takes the
        // exclusive lock now, so that nobody else can open the file while we hold it.
        rc = sqlite3_exec(m_db, QStringLiteral("PRAGMA %1.locking_mode=EXCLUSIVE").arg(s).toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw fail(rc);
        if (!(flags & OpenReadOnly)) {
            int v = 0;
            rc = sqlite3_prepare_v2(m_db, QStringLiteral("PRAGMA %1.user_version").arg(s).toUtf8().constData(), -1, &st, nullptr);
            if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            if (rc != SQLITE_ROW) throw fail(rc);
            rc = sqlite3_exec(m_db, QStringLiteral("BEGIN; PRAGMA %1.user_version=%2; COMMIT;").arg(s, QString::number(v)).toUtf8().constData(),
                              nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw fail(rc);
            }
        }
    }
}

QString Connection::attach(const QString& path, int flags)
{
    checkFileBeforeOpen(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (auto& a : m_attachments) {
        if (a.canonical == canonical) {
            if (a.pendingDetach) {
                a.pendingDetach = false;
                a.uses = 0;
            }
            ++a.uses;
            return a.schema;
        }
    }
    const QString schema = QStringLiteral("db%1").arg(m_nextSchema++);
    if (sqlite3_get_autocommit(m_db)) {
        attachNow(schema, path, flags);
    } else if (sqlite3_txn_state(m_db, nullptr) != SQLITE_TXN_WRITE) {
        // SQLite attaches only outside a transaction. Nothing is written yet: end the read
        // transaction, attach, and begin again.
        auto reopen = [this] {
            if (m_inTransaction) execRaw(QStringLiteral("BEGIN"));
            size_t next = 0;
            reopenSavepoints(0, m_writeLog.size(), &next);
        };
        execRaw(QStringLiteral("COMMIT"));
        try {
            attachNow(schema, path, flags);
        } catch (...) {
            reopen();
            throw;
        }
        reopen();
    } else {
        // Unsaved changes are pending: roll them back, attach, and run them again, so that the
        // new file joins the same transaction and the changes stay unsaved.
        if (!m_inTransaction)
            throw DbError(ErrTransaction, QStringLiteral("\"%1\" cannot be opened while changes outside the transaction are pending.").arg(path));
        auto replay = [this] {
            execRaw(QStringLiteral("BEGIN"));
            size_t next = 0;
            for (size_t i = 0; i < m_writeLog.size(); ++i) {
                reopenSavepoints(next, i, &next);
                const auto& w = m_writeLog[i];
                sqlite3_stmt* st = prepare(w.sql);
                StmtUse use(st);
                bindValues(st, w.params);
                while (sqlite3_step(st) == SQLITE_ROW) {}
                const int rc = sqlite3_errcode(m_db);
                if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
                    throw DbError(ErrTransaction, QStringLiteral("The unsaved changes could not be carried over while opening \"%1\": %2")
                                                      .arg(QString(schemaPath(QString())), QString::fromUtf8(sqlite3_errmsg(m_db))));
            }
            reopenSavepoints(next, m_writeLog.size(), &next);
        };
        execRaw(QStringLiteral("ROLLBACK"));
        schemaChanged();
        try {
            attachNow(schema, path, flags);
        } catch (...) {
            replay();
            schemaChanged();
            throw;
        }
        replay();
        schemaChanged();
    }
    return schema;
}

void Connection::attachNow(const QString& schema, const QString& path, int flags)
{
    clearStatements();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(schema)).toUtf8().constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray uri = fileUri(path, flags).toUtf8();
        sqlite3_bind_text(st, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
    if (rc != SQLITE_DONE) throw DbError::fromSqlite(m_db, rc, path);
    try {
        checkOpened(schema, path, flags);
        if (readsMendedImage(QFileInfo(path).canonicalFilePath())) takeMendedImage(schema, path);
    } catch (...) {
        sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(schema)).toUtf8().constData(), nullptr, nullptr, nullptr);
        throw;
    }
    Attachment a;
    a.schema = schema;
    a.path = path;
    a.canonical = QFileInfo(path).canonicalFilePath();
    a.flags = flags;
    a.uses = 1;
    m_attachments.push_back(a);
    noteOpen(a.canonical, 1);
    schemaChanged();
}

void Connection::release(const QString& schema)
{
    for (auto it = m_attachments.begin(); it != m_attachments.end(); ++it) {
        if (it->schema != schema) continue;
        if (--it->uses > 0) return;
        if (!m_workspace) {
            noteOpen(it->canonical, -1);
            m_attachments.erase(it);
            return;
        }
        if (sqlite3_get_autocommit(m_db)) {
            clearStatements();
            sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(schema)).toUtf8().constData(), nullptr, nullptr, nullptr);
            noteOpen(it->canonical, -1);
            m_attachments.erase(it);
            schemaChanged();
        } else {
            it->pendingDetach = true;
        }
        return;
    }
}

void Connection::detachPending()
{
    for (auto it = m_attachments.begin(); it != m_attachments.end();) {
        if (it->pendingDetach) {
            clearStatements();
            sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(it->schema)).toUtf8().constData(), nullptr, nullptr, nullptr);
            noteOpen(it->canonical, -1);
            it = m_attachments.erase(it);
            schemaChanged();
        } else {
            ++it;
        }
    }
}

QString Connection::schemaPath(const QString& schema) const
{
    for (const auto& a : m_attachments)
        if (a.schema == schema) return a.path;
    return {};
}

void Connection::clearStatements()
{
    for (const CachedStatement& s : std::as_const(m_statements)) sqlite3_finalize(s.stmt);
    m_statements.clear();
    m_lastStmt = nullptr;
    m_lastPrepared.clear();
}

// The least recently used quarter goes, never a statement running or the last one asked for: a
// text used once (a search with its values written in) does not push out the statements that
// bulk work asks for again and again, and finalizing all of them at once took milliseconds.
void Connection::evictStatements()
{
    std::vector<std::pair<quint64, QString>> idle;
    idle.reserve(size_t(m_statements.size()));
    for (auto it = m_statements.cbegin(); it != m_statements.cend(); ++it)
        if (it->stmt != m_lastStmt && !sqlite3_stmt_busy(it->stmt)) idle.emplace_back(it->lastUse, it.key());
    const size_t drop = std::min(idle.size(), size_t(m_statements.size() / 4 + 1));
    std::nth_element(idle.begin(), idle.begin() + std::ptrdiff_t(drop), idle.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < drop; ++i) {
        const auto it = m_statements.find(idle[i].second);
        sqlite3_finalize(it->stmt);
        m_statements.erase(it);
    }
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    if (m_lastStmt && sql.constData() == m_lastPrepared.constData() && sql.size() == m_lastPrepared.size()) return m_lastStmt;
    const auto cached = m_statements.find(sql);
    if (cached != m_statements.end()) {
        sqlite3_stmt* s = cached->stmt;
        // Made before a schema change: made again, so that its columns are the new ones (a
        // statement still running keeps its own until its next step).
        if (cached->generation == m_schemaGeneration || sqlite3_stmt_busy(s)) {
            cached->lastUse = ++m_useTick;
            m_lastPrepared = sql;
            m_lastStmt = s;
            return s;
        }
        if (m_lastStmt == s) {
            m_lastStmt = nullptr;
            m_lastPrepared.clear();
        }
        sqlite3_finalize(s);
        m_statements.erase(cached);
    }
    if (m_statements.size() >= kStatementCacheSize) evictStatements();
    sqlite3_stmt* s = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &s, &tail);
    if (rc != SQLITE_OK) {
        DbError e = DbError::fromSqlite(m_db, rc, sql);
        sqlite3_finalize(s);
        throw e;
    }
    if (!s) throw DbError(ErrSyntax, QStringLiteral("The statement is empty."));
    if (tail) {
        const QString rest = QString(static_cast<const QChar*>(tail)).trimmed();
        if (!rest.isEmpty() && rest != QLatin1String(";")) {
            sqlite3_finalize(s);
            throw DbError(ErrSyntax, QStringLiteral("Characters found after the end of the statement. [%1]").arg(sql));
        }
    }
    m_statements.insert(sql, {s, m_schemaGeneration, ++m_useTick});
    m_lastPrepared = sql;
    m_lastStmt = s;
    return s;
}

bool Connection::step(sqlite3_stmt* stmt, const QVariantList& boundStorage, const QString* sql)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        if (m_workspace && m_inTransaction && !sqlite3_stmt_readonly(stmt))
            m_writeLog.push_back({sql ? *sql : QString::fromUtf8(sqlite3_sql(stmt)), boundStorage});
        return false;
    }
    const DbError e = DbError::fromSqlite(m_db, rc, QString::fromUtf8(sqlite3_sql(stmt)));
    beginAgainIfGivenUp();
    throw e;
}

void Connection::beginAgainIfGivenUp()
{
    if (!m_inTransaction || !sqlite3_get_autocommit(m_db)) return;
    // SQLite gave the whole transaction up (a full disk or an I/O error while writing its
    // journal): every change since the last commit is gone. Left so, later changes would reach
    // the files at once, past the user's save, and the next commit would fail for want of a
    // transaction. The transaction begins again; the savepoints went with the old one. Pending
    // detaches wait for the next end (a statement of the cache may still be stepping here).
    m_writeLog.clear();
    m_savepoints.clear();
    ++m_givenUpTransactions;
    schemaChanged();
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) m_inTransaction = false;
}

int Connection::execute(const QString& sql, const QVariantList& storage)
{
    sqlite3_stmt* st = prepare(sql);
    {
        StmtUse use(st);
        bindValues(st, storage);
        while (step(st, storage, &sql)) {}
    }
    if (isDdl(sql)) schemaChanged();
    return sqlite3_changes(m_db);
}

void Connection::execRaw(const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        const DbError e = DbError::fromSqlite(m_db, rc, sql);
        beginAgainIfGivenUp();
        throw e;
    }
}

void Connection::begin()
{
    if (m_inTransaction) throw DbError(ErrTransaction, QStringLiteral("A transaction is already open."));
    execRaw(QStringLiteral("BEGIN"));
    m_inTransaction = true;
    m_writeLog.clear();
}

void Connection::commit()
{
    if (!m_inTransaction) throw DbError(ErrTransaction, QStringLiteral("Commit without a transaction."));
    // The journal of a file this transaction writes is there from its first write on: one that
    // is gone was removed under the open transaction by another program. The engine finds it gone
    // only once the commit has reached the file, as it ends the commit.
    QStringList lost;
    for (const Attachment& a : m_attachments) {
        const QByteArray schema = a.schema.toUtf8();
        if (sqlite3_txn_state(m_db, schema.constData()) != SQLITE_TXN_WRITE) continue;
        // Only a journal the engine has open (a page was written) counts.
        sqlite3_file* journalFile = nullptr;
        if (sqlite3_file_control(m_db, schema.constData(), SQLITE_FCNTL_JOURNAL_POINTER, &journalFile) != SQLITE_OK || !journalFile || !journalFile->pMethods)
            continue;
        const QString journal = a.path + QStringLiteral("-journal");
        if (!QFileInfo::exists(journal) && !QFileInfo(journal).isSymLink()) lost << journal;
    }
    char* err = nullptr;
    int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc == SQLITE_IOERR_DELETE_NOENT && !lost.isEmpty() && sqlite3_get_autocommit(m_db)) rc = SQLITE_OK;
    if (!lost.isEmpty() && rc == SQLITE_OK) noteJournalsRemoved(lost);
    if (rc != SQLITE_OK) {
        DbError e = DbError::fromSqlite(m_db, rc, QStringLiteral("COMMIT"));
        // A full disk or an I/O error may make SQLite roll the transaction back by itself; then
        // the files are as at the last save and the changes are gone. Otherwise the transaction
        // stays open and the save can be tried again.
        if (sqlite3_get_autocommit(m_db)) {
            m_inTransaction = false;
            m_writeLog.clear();
            m_savepoints.clear();
            schemaChanged();
            detachPending();
        }
        throw e;
    }
    m_inTransaction = false;
    m_writeLog.clear();
    m_savepoints.clear();
    detachPending();
}

void Connection::rollback()
{
    if (!m_inTransaction) throw DbError(ErrTransaction, QStringLiteral("Rollback without a transaction."));
    if (!sqlite3_get_autocommit(m_db)) {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, &err);
        sqlite3_free(err);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_db)) throw DbError::fromSqlite(m_db, rc, QStringLiteral("ROLLBACK"));
    }
    m_inTransaction = false;
    m_writeLog.clear();
    m_savepoints.clear();
    schemaChanged();
    detachPending();
}

void Connection::atomically(const std::function<void()>& fn)
{
    const size_t mark = m_writeLog.size();
    execRaw(QStringLiteral("SAVEPOINT rz_atomic"));
    m_savepoints.emplace_back(QStringLiteral("rz_atomic"), mark);
    try {
        fn();
    } catch (...) {
        popSavepoint(QStringLiteral("rz_atomic"));
        sqlite3_exec(m_db, "ROLLBACK TO rz_atomic; RELEASE rz_atomic;", nullptr, nullptr, nullptr);
        if (m_writeLog.size() > mark) m_writeLog.resize(mark);
        schemaChanged();
        throw;
    }
    popSavepoint(QStringLiteral("rz_atomic"));
    execRaw(QStringLiteral("RELEASE rz_atomic"));
}

void Connection::beginSavepoint(const QString& name)
{
    execRaw(QStringLiteral("SAVEPOINT %1").arg(name));
    m_savepoints.emplace_back(name, m_writeLog.size());
}

void Connection::popSavepoint(const QString& name)
{
    for (auto it = m_savepoints.rbegin(); it != m_savepoints.rend(); ++it) {
        if (it->first == name) {
            // Releasing or rolling back a savepoint ends the ones opened inside it too.
            m_savepoints.erase(std::next(it).base(), m_savepoints.end());
            return;
        }
    }
}

void Connection::reopenSavepoints(size_t fromIndex, size_t upToMark, size_t* next)
{
    size_t i = fromIndex;
    for (; i < m_savepoints.size() && m_savepoints[i].second <= upToMark; ++i)
        execRaw(QStringLiteral("SAVEPOINT %1").arg(m_savepoints[i].first));
    *next = i;
}

bool Connection::hasSavepoint(const QString& name) const
{
    for (const auto& s : m_savepoints)
        if (s.first == name) return true;
    return false;
}

void Connection::releaseSavepoint(const QString& name)
{
    if (!hasSavepoint(name))
        throw DbError(ErrTransaction, QStringLiteral("The changes of savepoint %1 were given up with their transaction.").arg(name));
    popSavepoint(name);
    execRaw(QStringLiteral("RELEASE %1").arg(name));
}

void Connection::rollbackToSavepoint(const QString& name)
{
    // Given up with its transaction: its changes are gone already.
    if (!hasSavepoint(name)) return;
    size_t mark = m_writeLog.size();
    for (auto it = m_savepoints.rbegin(); it != m_savepoints.rend(); ++it)
        if (it->first == name) {
            mark = it->second;
            break;
        }
    popSavepoint(name);
    execRaw(QStringLiteral("ROLLBACK TO %1").arg(name));
    execRaw(QStringLiteral("RELEASE %1").arg(name));
    if (m_writeLog.size() > mark) m_writeLog.resize(mark);
    schemaChanged();
}

void Connection::schemaChanged()
{
    ++m_schemaGeneration;
    m_lastStmt = nullptr;
    m_lastPrepared.clear();
    m_names.clear();
    m_tables.clear();
    m_plans.clear();
    m_translated.clear();
    m_lastJet.clear();
    m_lastSql.clear();
}

std::shared_ptr<const void> Connection::plan(const QString& key) const { return m_plans.value(key); }

void Connection::keepPlan(const QString& key, std::shared_ptr<const void> plan)
{
    // Queries with their values written in would fill it: past the bound it starts again.
    if (m_plans.size() >= kPlanCacheSize) m_plans.clear();
    m_plans.insert(key, std::move(plan));
}

const Connection::SchemaNames& Connection::names(const QString& schema)
{
    auto it = m_names.find(schema);
    if (it != m_names.end()) return *it;
    SchemaNames n;
    const QString s = quoteIdent(schema);
    QStringList tables;
    {
        sqlite3_stmt* st = prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view')").arg(s));
        StmtUse use(st);
        while (step(st)) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    for (const QString& t : std::as_const(tables)) {
        n.tables.insert(NameKey(t), t);
        n.exactTables.insert(t.toLower(), t);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(s, quoteIdent(t)).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString c = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                n.columns.insert(NameKey(c), c);
            }
        }
        sqlite3_finalize(st);
    }
    return *m_names.insert(schema, n);
}

std::shared_ptr<const TableSchema> Connection::table(const QString& schema, const QString& name)
{
    const QString key = schema + kSep + NameKey(name);
    if (auto it = m_tables.find(key); it != m_tables.end()) return *it;
    const QString actual = names(schema).tables.value(NameKey(name));
    if (actual.isEmpty()) return nullptr;
    auto t = std::make_shared<TableSchema>();
    t->schema = schema;
    t->name = actual;
    const QString s = quoteIdent(schema);
    QString createSql;
    {
        sqlite3_stmt* st = prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='table' AND name=?").arg(s));
        StmtUse use(st);
        bindValue(st, 1, actual);
        if (step(st)) createSql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    const bool hasAutoInc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    sqlite3_stmt* st = nullptr;
    auto pragma = [&](const QString& sql) {
        st = nullptr;
        return sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
    };
    auto txt = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    if (pragma(QStringLiteral("PRAGMA %1.table_info(%2)").arg(s, quoteIdent(actual)))) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnInfo c;
            c.name = txt(1);
            c.type = fieldTypeFromDeclared(txt(2), &c.size);
            c.notNull = sqlite3_column_int(st, 3) != 0;
            c.defaultSql = txt(4);
            c.autoIncrement = hasAutoInc && sqlite3_column_int(st, 5) == 1 && c.type == FieldType::Long;
            t->columnByKey.insert(NameKey(c.name), int(t->columns.size()));
            t->columns.append(c);
        }
    }
    sqlite3_finalize(st);
    struct RawIndex {
        QString name;
        bool unique;
        QString origin;
    };
    QList<RawIndex> raw;
    if (pragma(QStringLiteral("PRAGMA %1.index_list(%2)").arg(s, quoteIdent(actual)))) {
        while (sqlite3_step(st) == SQLITE_ROW) raw.append({txt(1), sqlite3_column_int(st, 2) != 0, txt(3)});
    }
    sqlite3_finalize(st);
    for (const RawIndex& r : std::as_const(raw)) {
        IndexInfo ix;
        ix.unique = r.unique;
        ix.primary = r.origin == QLatin1String("pk");
        ix.name = r.name;
        // Our own indexes are named "rz|P|table|name" (primary) or "rz|I|table|name": SQLite's
        // index names are per file, Jet's per table.
        if (r.name.startsWith(QLatin1String("rz|"))) {
            const QStringList parts = r.name.split(QLatin1Char('|'));
            if (parts.size() >= 4) {
                ix.primary = parts[1] == QLatin1String("P");
                ix.name = parts.mid(3).join(QLatin1Char('|'));
            }
        } else if (ix.primary) {
            ix.name = QStringLiteral("PrimaryKey");
        }
        if (pragma(QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(s, quoteIdent(r.name)))) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (sqlite3_column_int(st, 5) == 0 || sqlite3_column_int(st, 1) < 0) continue;
                ix.fields << (sqlite3_column_int(st, 3) ? QStringLiteral("-") : QString()) + txt(2);
            }
        }
        sqlite3_finalize(st);
        t->indexes.append(ix);
        t->sqliteIndexNames.append(r.name);
    }
    m_tables.insert(key, t);
    return t;
}

QStringList Connection::tableNames(const QString& schema)
{
    QStringList out;
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' ORDER BY rowid").arg(quoteIdent(schema)));
    StmtUse use(st);
    while (step(st)) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    return out;
}

QString Connection::translate(const QString& jet, const QString& schema, const QStringList& extraNames)
{
    if (extraNames.isEmpty()) {
        if (jet.constData() == m_lastJet.constData() && jet.size() == m_lastJet.size() && schema == m_lastSchema) return m_lastSql;
        const auto bySchema = m_translated.constFind(schema);
        if (bySchema != m_translated.constEnd()) {
            const auto it = bySchema->constFind(jet);
            if (it != bySchema->constEnd()) {
                m_lastJet = jet;
                m_lastSchema = schema;
                m_lastSql = *it;
                return *it;
            }
        }
    }
    const QString resolved = resolve(jet, schema, extraNames);
    QString why;
    const QString sql = TranslateJetSql(resolved, {}, &why);
    if (sql.trimmed().isEmpty() && !jet.trimmed().isEmpty())
        throw DbError(ErrSyntax, QStringLiteral("The statement could not be understood: %1 [%2]").arg(why, jet));
    if (extraNames.isEmpty()) {
        auto& bySchema = m_translated[schema];
        if (bySchema.size() > 2000) bySchema.clear();
        bySchema.insert(jet, sql);
        m_lastJet = jet;
        m_lastSchema = schema;
        m_lastSql = sql;
    }
    return sql;
}

QString Connection::resolve(const QString& jet, const QString& schema, const QStringList& extraNames)
{
    const SchemaNames& n = names(schema);
    QHash<QString, QString> extra;
    for (const QString& e : extraNames) extra.insert(NameKey(e), e);
    const bool qualify = m_workspace;
    QString out;
    out.reserve(jet.size() + 32);
    const int len = int(jet.size());
    QString prev;
    bool inFrom = false;
    bool createIndex = false;
    int significant = 0;
    auto lastNonSpace = [&]() -> QChar {
        for (qsizetype k = out.size() - 1; k >= 0; --k)
            if (!out[k].isSpace()) return out[k];
        return QChar();
    };
    int i = 0;
    while (i < len) {
        const QChar c = jet[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < len) {
                if (jet[j] == c) {
                    if (j + 1 < len && jet[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += jet.mid(i, j - i + 1);
            i = j + 1;
            prev = QStringLiteral("'");
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int j = int(jet.indexOf(QLatin1Char('#'), i + 1));
            if (j > i && j - i < 40) {
                out += jet.mid(i, j - i + 1);
                i = j + 1;
                prev = QStringLiteral("#");
                continue;
            }
        }
        QString token;
        bool bracketed = false;
        if (c == QLatin1Char('[')) {
            const int j = int(jet.indexOf(QLatin1Char(']'), i + 1));
            if (j < 0) {
                out += jet.mid(i);
                break;
            }
            token = jet.mid(i + 1, j - i - 1);
            bracketed = true;
            i = j + 1;
            // Jet's derived table "[SELECT ...]. AS x": its own names need the same treatment.
            if (token.trimmed().startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)) {
                out += QLatin1Char('[') + resolve(token, schema, extraNames) + QLatin1Char(']');
                prev = QStringLiteral("[]");
                continue;
            }
        } else if (isWordChar(c)) {
            int j = i;
            while (j < len && isWordChar(jet[j])) ++j;
            token = jet.mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
            if (!c.isSpace()) {
                prev = QString(c);
                if (c == QLatin1Char('(') || c == QLatin1Char(')')) inFrom = false;
            }
            continue;
        }
        const QString upper = token.toUpper();
        ++significant;
        if (!bracketed) {
            static const QStringList stopFrom = {QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                                 QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("ON"),
                                                 QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("SELECT"),
                                                 QStringLiteral("LIMIT")};
            if (upper == QLatin1String("FROM")) inFrom = true;
            else if (stopFrom.contains(upper)) inFrom = false;
            if (significant <= 3 && upper == QLatin1String("INDEX") && jet.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
                createIndex = true;
        }
        int k = i;
        while (k < len && jet[k].isSpace()) ++k;
        const bool followedByDot = k < len && jet[k] == QLatin1Char('.');
        const bool precededByDot = lastNonSpace() == QLatin1Char('.');
        static const QStringList tableWords = {QStringLiteral("FROM"), QStringLiteral("JOIN"), QStringLiteral("INTO"),
                                               QStringLiteral("UPDATE"), QStringLiteral("TABLE"), QStringLiteral("EXISTS")};
        const bool tablePos = !precededByDot && !followedByDot &&
                              (tableWords.contains(prev) || (prev == QLatin1String(",") && inFrom) ||
                               (prev == QLatin1String("ON") && createIndex));
        const bool indexPos = !precededByDot && !followedByDot && prev == QLatin1String("INDEX") && createIndex;
        QString resolved = token;
        bool q = false;
        if (tablePos && !(upper == QLatin1String("SELECT") && !bracketed)) {
            const QString key = NameKey(token);
            if (!n.exactTables.contains(token.toLower())) resolved = n.tables.value(key, token);
            q = qualify && !(prev == QLatin1String("ON") && createIndex);
        } else if (indexPos) {
            q = qualify;
        } else if (bracketed || hasNonAscii(token)) {
            const QString key = NameKey(token);
            QString hit = extra.value(key);
            if (hit.isEmpty()) hit = n.columns.value(key);
            if (hit.isEmpty()) hit = n.tables.value(key);
            if (!hit.isEmpty()) resolved = hit;
        }
        if (q) {
            out += QLatin1Char('[') + schema + QStringLiteral("].[") + resolved + QLatin1Char(']');
        } else if (bracketed || resolved != token) {
            out += QLatin1Char('[') + resolved + QLatin1Char(']');
        } else {
            out += token;
        }
        prev = bracketed ? QStringLiteral("[]") : upper;
    }
    return out;
}

}  // namespace db::detail

namespace db {
namespace {
// Whether the file's header says rollback journal (both format bytes 1). Opened without waiting
// on anything that is no regular file.
bool inRollbackMode(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    unsigned char header[20] = {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    return read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 1 && header[19] == 1;
}

// Whether another process holds a lock of the engine on the file now (a writer mid-commit among
// them): what stands beside it is that writer's, and the engine plays nothing while it is held.
// Never asked of a file this process has open (closing the look's handle would drop its locks).
bool lockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;  // the engine's pending, reserved and shared bytes
    lock.l_len = 2 + 510;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// The names free for what is set aside: each of names with the same ".stray" ending.
QString strayEnding(const QStringList& names)
{
    struct stat st;
    QString suffix = QStringLiteral(".stray");
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return ::lstat(QFile::encodeName(name + suffix).constData(), &st) == 0;
        });
        if (!taken) return suffix;
        suffix = QStringLiteral(".stray%1").arg(n);
    }
}
// Moves from to to unless something stands at to.
bool renameUnlessTaken(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace: a link made first refuses as well.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    struct stat st;
    return (errno == EPERM || errno == ENOTSUP) && ::lstat(t.constData(), &st) != 0 && ::rename(f.constData(), t.constData()) == 0;
}

// A journal of the file that nobody plays now (a kill left it) which this user may read but not
// write (an earlier build left it in its maker's own group): the engine would refuse to open the
// file. Given the group's rights by a copy of this user's put at its name, where the folder lets
// this user write; the engine then plays it as the file's own.
// The copy is made at one name, "<journal>.take", under a lock of its own: a copy a killed start
// left there is found by the next start, which makes the copy anew or, with no journal left to
// take over, removes it (the copy only ever replaces the journal by its rename, so what is left at
// that name is never the only record of anything).
bool takeOverJournal(const QString& journal)
{
    const QByteArray name = QFile::encodeName(journal);
    const QByteArray temp = name + ".take";
    const bool needed = ::access(name.constData(), W_OK) != 0 && errno == EACCES;
    struct stat left {};
    if (!needed && ::lstat(temp.constData(), &left) != 0) return false;
    int to = ::open(temp.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    // Another user's leftover this user may not write: it goes, where the folder lets this user.
    if (to < 0 && errno == EACCES && ::unlink(temp.constData()) == 0)
        to = ::open(temp.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (to < 0) return false;
    struct stat mine {};
    struct stat atName {};
    // Another start copying now keeps its copy; what is locked must still stand at the name.
    if (::flock(to, LOCK_EX | LOCK_NB) != 0 || ::fstat(to, &mine) != 0 || !S_ISREG(mine.st_mode) || ::lstat(temp.constData(), &atName) != 0 ||
        atName.st_ino != mine.st_ino || atName.st_dev != mine.st_dev) {
        ::close(to);
        return false;
    }
    const int from = needed ? ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat st {};
    bool whole = from >= 0 && ::fstat(from, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(to, 0) == 0;
    if (whole) TakeModeAndGroupOf(to, QFileInfo(journal).absolutePath());
    char buffer[65536];
    for (off_t at = 0; whole;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            whole = n == 0 && at == st.st_size;
            break;
        }
        whole = ::pwrite(to, buffer, size_t(n), at) == n;
        at += n;
    }
    struct stat now {};
    // Still the journal looked at: nobody played or replaced it meanwhile.
    whole = whole && ::fsync(to) == 0 && ::lstat(name.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev;
    if (from >= 0) ::close(from);
    const bool taken = whole && ::rename(temp.constData(), name.constData()) == 0;
    if (!taken) ::unlink(temp.constData());
    ::close(to);
    return taken && needed;
}

// A journal of the file that was set aside (by a build that judged it otherwise, or while
// another file stood at the name) is the file's all the same: put back at the journal's name,
// where the engine rolls it back as it would have. Judged as a journal at its name is; the
// names set aside are those strayEnding gives.
void putBackOwnJournalSetAside(const QString& path)
{
    const QString journal = path + QStringLiteral("-journal");
    struct stat st;
    for (int n = 1; n < 1000; ++n) {
        const QString suffix = n == 1 ? QStringLiteral(".stray") : QStringLiteral(".stray%1").arg(n);
        const QString aside = journal + suffix;
        if (::lstat(QFile::encodeName(aside).constData(), &st) != 0) {
            const bool more = ::lstat(QFile::encodeName(path + QStringLiteral("-wal") + suffix).constData(), &st) == 0 ||
                              ::lstat(QFile::encodeName(path + QStringLiteral("-shm") + suffix).constData(), &st) == 0;
            if (more) continue;
            return;
        }
        if (detail::lookAtJournal(path, aside) == detail::JournalLook::OfTheFile) {
            if (!lockedElsewhere(path)) renameUnlessTaken(aside, journal);
            return;
        }
    }
}
}  // namespace

bool takeOverJournalOfTheFile(const QString& path)
{
    const QString journal = path + QStringLiteral("-journal");
    const detail::JournalLook look = detail::lookAtJournal(path);
    if (look == detail::JournalLook::None) {
        takeOverJournal(journal);  // only a killed take-over's copy, removed
        return false;
    }
    // A writer of another program that holds the file now keeps its journal; this process's own
    // connection wrote its own.
    if (look != detail::JournalLook::OfTheFile || detail::Connection::isOpenInProcess(path) || lockedElsewhere(path)) return false;
    return takeOverJournal(journal);
}

QString makerOfAJournalNotToBeRead(const QString& path)
{
    if (detail::lookAtJournal(path) != detail::JournalLook::NotToBeRead) return {};
    // A writer that still runs holds the file's lock and keeps its journal: no killed save's.
    if (lockedElsewhere(path)) return {};
    struct stat st {};
    if (::lstat(QFile::encodeName(path + QStringLiteral("-journal")).constData(), &st) != 0) return {};
    if (const passwd* pw = ::getpwuid(st.st_uid)) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(st.st_uid);
}

QStringList setAsideStraySideFiles(const QString& path)
{
    QStringList moved;
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const QString journal = path + QStringLiteral("-journal");
    struct stat st;
    const bool walThere = ::lstat(QFile::encodeName(wal).constData(), &st) == 0;
    const bool shmThere = ::lstat(QFile::encodeName(shm).constData(), &st) == 0;
    QStringList aside;
    if ((walThere || shmThere) && inRollbackMode(path)) aside << wal << shm;
    // Only beside a regular file: nothing at the file's name is opened here that the engine would
    // not open (a pipe is never waited on nor opened).
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        !detail::Connection::isOpenInProcess(path))
        putBackOwnJournalSetAside(path);
    // A journal is played into the file only when it is one of a transaction on the file as it
    // stands, whoever stopped it; another file's (another database's, another copy's of the work,
    // copied in) or anything else at its name (a folder, a pipe the engine would wait on) is set
    // aside unplayed. A writer of another program that holds the file now keeps its journal, and
    // so does one this user may not read: it may be the file's own, holding what a killed save
    // wrote over (makerOfAJournalNotToBeRead names whose).
    const detail::JournalLook look = detail::lookAtJournal(path);
    // A take-over's copy a killed start left beside no journal: nothing to take over any more.
    if (look == detail::JournalLook::None) takeOverJournal(journal);
    if (look == detail::JournalLook::OfTheFile && !detail::Connection::isOpenInProcess(path) && !lockedElsewhere(path)) {
        // Taken over first: the release below writes into the journal, which must be ours to write.
        takeOverJournalOfTheFile(path);
        // The file's own journal of a transaction over several files, the work's folder now at
        // another path: its super-journal stands beside the work, not where the journal names it.
        detail::releaseFromMovedSuperJournal(path);
    }
    if ((look == detail::JournalLook::Foreign || look == detail::JournalLook::NotAFile) && !detail::Connection::isOpenInProcess(path) &&
        !lockedElsewhere(path))
        aside << journal;
    if (aside.isEmpty()) return moved;
    const QString suffix = strayEnding(aside);
    for (const QString& from : std::as_const(aside)) {
        if (::lstat(QFile::encodeName(from).constData(), &st) != 0) continue;
        const QString to = from + suffix;
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            moved << QFileInfo(from).fileName() + QStringLiteral(" -> ") + QFileInfo(to).fileName();
    }
    detail::setAsideSideFiles().add(moved);
    return moved;
}

void readThroughMendedImage(const QString& path, bool read)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    std::lock_guard lock(detail::openFilesLock());
    if (canonical.isEmpty()) return;
    if (read) detail::mendedImages().insert(canonical);
    else detail::mendedImages().remove(canonical);
}

void forgetMendedImages()
{
    std::lock_guard lock(detail::openFilesLock());
    detail::mendedImages().clear();
}

QStringList takeJournalsRemovedUnderCommit() { return detail::removedJournals().take(); }

QStringList takeSetAsideSideFiles() { return detail::setAsideSideFiles().take(); }

void noteSetAsideFiles(const QStringList& moved) { detail::setAsideSideFiles().add(moved); }
}  // namespace db
