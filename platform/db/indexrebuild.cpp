#include "indexrebuild.h"

#include "compaction.h"
#include "connection.h"
#include "database.h"
#include "dberror.h"
#include "filelayer.h"
#include "killpoint.h"
#include "ownjournal.h"
#include "workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

QStringList onlyIndexFindings(const QStringList& findings)
{
    // The engine's words for an index that disagrees with its table's rows; the pages of both
    // read whole (a page fault has words of its own).
    static const QRegularExpression indexFinding(QStringLiteral(R"(^(?:row \d+ missing from index |wrong # of entries in index |)"
                                                                R"(non-unique entry in index |rowid not at end-of-record for row \d+ of index )(.+)$)"));
    QStringList indexes;
    for (const QString& line : findings) {
        if (line.isEmpty() || line == QLatin1String("ok")) continue;
        const QRegularExpressionMatch m = indexFinding.match(line);
        if (!m.hasMatch()) return {};
        if (!indexes.contains(m.captured(1))) indexes << m.captured(1);
    }
    return indexes;
}

// Named apart from the compaction's helpers, which a unity build puts beside these.
namespace {
struct MendHandle {
    sqlite3* db = nullptr;
    MendHandle() = default;
    MendHandle(const MendHandle&) = delete;
    MendHandle& operator=(const MendHandle&) = delete;
    ~MendHandle() { sqlite3_close_v2(db); }
};

bool standsAt(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool flushPath(const QString& path, int flags = O_RDONLY)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

QStringList findingsOf(sqlite3* h, const char* sql, const QString& path)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    QStringList said;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) said << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError::fromSqlite(h, rc, path);
    return said;
}

void runStatements(sqlite3* h, const char* sql, const QString& path)
{
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    const int p = rc & 0xff;
    if (p == SQLITE_BUSY || p == SQLITE_LOCKED) throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
    throw DbError::fromSqlite(h, rc, path);
}

// A file of a regular kind only: a leftover copy of an earlier run stopped by a kill.
void removeLeftCopy(const QString& path)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.constData());
}

// Whether the regular file at other holds the same bytes as the one at path.
bool sameContent(const QString& path, const QString& other)
{
    struct stat a, b;
    const int fa = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int fb = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &a) == 0 && ::fstat(fb, &b) == 0 && S_ISREG(a.st_mode) && S_ISREG(b.st_mode) &&
                a.st_size == b.st_size;
    char x[65536], y[65536];
    for (off_t at = 0; same && at < a.st_size;) {
        const ssize_t n = ::pread(fa, x, sizeof x, at);
        same = n > 0 && ::pread(fb, y, size_t(n), at) == n && std::memcmp(x, y, size_t(n)) == 0;
        at += n > 0 ? n : 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// The original under a second name: a hard link (no byte copied, never a moment without the file
// at its name); a copy flushed where the file system has no links.
bool keepBeside(const QString& path, const QString& aside)
{
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(aside);
    if (::link(from.constData(), to.constData()) == 0) return true;
    if (errno == EEXIST) return false;
    if (!QFile::copy(path, aside)) return false;
    if (!flushPath(aside)) {
        QFile::remove(aside);
        return false;
    }
    return true;
}
}  // namespace

IndexRebuild rebuildIndexes(const QString& path)
{
    if (detail::Connection::isOpenInProcess(path))
        throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw DbError(ErrFileNotFound, QStringLiteral("Could not find file \"%1\".").arg(path));
    const QString staged = path + QStringLiteral(".mending");
    removeLeftCopy(staged);
    removeLeftCopy(staged + QStringLiteral("-journal"));
    if (standsAt(staged)) throw DbError(ErrDatabaseExists, QStringLiteral("\"%1\" stands beside \"%2\".").arg(staged, path));

    // Held exclusively until the mended file has taken its name: nobody writes what was read.
    setAsideStraySideFiles(path);
    MendHandle source;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &source.db, SQLITE_OPEN_READWRITE, fileLayerName());
    if (rc != SQLITE_OK) throw DbError::fromSqlite(source.db, rc, path);
    sqlite3_extended_result_codes(source.db, 1);
    sqlite3_busy_timeout(source.db, defaultBusyTimeout());
    runStatements(source.db, "SELECT count(*) FROM sqlite_master; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", path);

    IndexRebuild result;
    const QStringList findings = findingsOf(source.db, "PRAGMA integrity_check", path);
    if (findings == QStringList{QStringLiteral("ok")}) return result;
    result.indexes = onlyIndexFindings(findings);
    if (result.indexes.isEmpty())
        throw DbError(ErrDamaged, QStringLiteral("\"%1\" is damaged beyond its indexes: %2").arg(path, findings.value(0)));
    for (const QString& index : std::as_const(result.indexes)) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(source.db, "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", -1, &q, nullptr) == SQLITE_OK) {
            const QByteArray name = index.toUtf8();
            sqlite3_bind_text(q, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) {
                const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
                if (!result.tables.contains(table)) result.tables << table;
            }
        }
        sqlite3_finalize(q);
    }

    const auto fail = [&](const DbError& e) -> DbError {
        removeLeftCopy(staged);
        removeLeftCopy(staged + QStringLiteral("-journal"));
        return e;
    };
    {
        MendHandle copy;
        rc = sqlite3_open_v2(QFile::encodeName(staged).constData(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileLayerName());
        // The copy has no name of the work's until it is whole and on disk: a journal of its own
        // would guard nothing a kill could leave behind.
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(copy.db, "main", source.db, "main");
            if (!b) {
                rc = sqlite3_errcode(copy.db);
            } else {
                rc = sqlite3_backup_step(b, -1);
                const int frc = sqlite3_backup_finish(b);
                if (rc == SQLITE_DONE) rc = frc;
            }
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) throw fail(DbError::fromSqlite(copy.db, rc, staged));
        rc = sqlite3_exec(copy.db, "REINDEX", nullptr, nullptr, nullptr);
        // A key its table holds twice: no index made from the rows can be unique; the tables are
        // not whole.
        if (rc != SQLITE_OK)
            throw fail(DbError(ErrDamaged, QStringLiteral("The indexes of \"%1\" cannot be made again from its tables (%2).")
                                               .arg(path, QString::fromUtf8(sqlite3_errmsg(copy.db)))));
        QStringList said;
        try {
            said = findingsOf(copy.db, "PRAGMA integrity_check", staged);
        } catch (const DbError& e) {
            throw fail(e);
        }
        if (said != QStringList{QStringLiteral("ok")})
            throw fail(DbError(ErrDamaged, QStringLiteral("\"%1\" is damaged beyond its indexes: %2").arg(path, said.value(0))));
    }
    // A new file standing for the old, as a compacted one does; in the group and mode of the one
    // it replaces, and on disk before it takes the name.
    if (!detail::giveFileIdentity(staged)) throw fail(DbError(ErrDiskIo, QStringLiteral("The mended copy \"%1\" could not be written.").arg(staged)));
    keepModeAndGroup(staged, path);
    if (!flushPath(staged, O_RDWR)) throw fail(DbError(ErrDiskIo, QStringLiteral("The mended copy \"%1\" could not be written.").arg(staged)));

    // A mend a kill stopped before its rename kept this very file already: that copy stays the
    // one kept (by what it holds), not a second beside it.
    QString aside = path + QStringLiteral(".damaged");
    bool keptBefore = false;
    for (int n = 2; standsAt(aside) && !(keptBefore = sameContent(path, aside)); ++n) aside = path + QStringLiteral(".damaged%1").arg(n);
    if (!keptBefore && !keepBeside(path, aside))
        throw fail(DbError(ErrDiskIo, QStringLiteral("\"%1\" could not be kept as \"%2\".").arg(path, aside)));
    const QString folder = QFileInfo(path).absolutePath();
    flushPath(folder);
    testing::killPoint(QStringLiteral("index-rebuild-before-rename:") + QFileInfo(path).fileName());
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        if (!keptBefore) QFile::remove(aside);
        throw fail(DbError(error == ENOSPC ? ErrDiskFull : ErrDiskIo, QStringLiteral("The mended copy could not take the name \"%1\".").arg(path)));
    }
    flushPath(folder);
    result.keptAs = aside;
    return result;
}

}  // namespace db
