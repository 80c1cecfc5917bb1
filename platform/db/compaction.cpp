#include "compaction.h"

#include "connection.h"
#include "database.h"
#include "dberror.h"
#include "killpoint.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace testing {
namespace {
CompactionFault& fault()
{
    static CompactionFault f = CompactionFault::None;
    return f;
}
}  // namespace
void setCompactionFault(CompactionFault f) { fault() = f; }
}  // namespace testing

namespace {

void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool moveFile(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

void checkSource(const QString& src)
{
    const QFileInfo fi(src);
    if (!fi.isFile()) throw DbError(ErrFileNotFound, QStringLiteral("Could not find file \"%1\".").arg(src));
    if (fi.size() == 0)
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("Unrecognized database format \"%1\" (the file is empty).").arg(src));
}

void openSource(Handle& h, const QString& src, bool lockExclusive)
{
    // A side file the engine would play into the file is set aside first, as every opening does.
    if (!detail::Connection::isOpenInProcess(src)) setAsideStraySideFiles(src);
    int rc = sqlite3_open_v2(src.toUtf8().constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) throw DbError::fromSqlite(h.db, rc, src);
    sqlite3_extended_result_codes(h.db, 1);
    sqlite3_busy_timeout(h.db, defaultBusyTimeout());
    rc = sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && lockExclusive)
        rc = sqlite3_exec(h.db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int p = rc & 0xff;
        if (p == SQLITE_BUSY || p == SQLITE_LOCKED)
            throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(src));
        throw DbError::fromSqlite(h.db, rc, src);
    }
}

}  // namespace

void compactDatabase(const QString& src, const QString& dst)
{
    checkSource(src);
    if (detail::Connection::isOpenInProcess(src))
        throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(src));
    if (QFileInfo::exists(dst)) throw DbError(ErrDatabaseExists, QStringLiteral("Database \"%1\" already exists.").arg(dst));
    {
        Handle h;
        openSource(h, src, true);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(h.db, "VACUUM INTO ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray d = dst.toUtf8();
            sqlite3_bind_text(st, 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            DbError e = DbError::fromSqlite(h.db, rc, src);
            removeWithJournal(dst);
            throw e;
        }
    }
    // VACUUM INTO does not sync what it wrote.
    syncPath(dst);
}

bool recoverCompaction(const QString& path)
{
    const QString org = path + QStringLiteral(".ORG");
    const QString fresh = path + QStringLiteral(".NEW");
    const bool hasOrg = QFileInfo::exists(org);
    const bool hasFresh = QFileInfo::exists(fresh);
    if (!hasOrg && !hasFresh) return false;
    bool restored = false;
    if (hasOrg && (hasFresh || !QFileInfo::exists(path))) {
        // Stopped between moving the original aside and the copy taking its name: ".ORG" is the
        // original. A file under the name now was made after the stop (an empty new database);
        // it and its journal give way, so that the journal is never played into the original.
        QFile::remove(path + QStringLiteral("-journal"));
        restored = moveFile(org, path);
        if (!restored) return false;
    } else if (hasOrg) {
        // The compacted copy had taken the name already: the original is no longer needed.
        QFile::remove(org);
    }
    if (QFileInfo::exists(path)) removeWithJournal(fresh);
    return restored;
}

void compactDatabaseFile(const QString& path)
{
    if (detail::Connection::isOpenInProcess(path))
        throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
    recoverCompaction(path);
    checkSource(path);
    const QString org = path + QStringLiteral(".ORG");
    const QString fresh = path + QStringLiteral(".NEW");
    removeWithJournal(fresh);
    QFile::remove(org);
    compactDatabase(path, fresh);
    auto fail = [&](const QString& what) -> DbError {
        removeWithJournal(fresh);
        return DbError(ErrDiskIo, QStringLiteral("Compacting \"%1\" failed (%2); the database is unchanged.").arg(path, what));
    };
    {
        // The copy must be a sound database before it replaces the original.
        Handle h;
        int rc = sqlite3_open_v2(fresh.toUtf8().constData(), &h.db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QString result;
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(h.db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (result != QLatin1String("ok")) {
            sqlite3_close_v2(h.db);
            h.db = nullptr;
            throw fail(QStringLiteral("the compacted copy is not sound"));
        }
    }
    const QString name = QFileInfo(path).fileName();
    testing::killPoint(QStringLiteral("compaction-after-copy:") + name);
    if (testing::fault() == testing::CompactionFault::AfterCompactedCopy) throw fail(QStringLiteral("injected fault"));
    if (!moveFile(path, org)) throw fail(QStringLiteral("the original could not be moved aside"));
    testing::killPoint(QStringLiteral("compaction-after-move-aside:") + name);
    const bool injected = testing::fault() == testing::CompactionFault::AfterMoveAside;
    if (injected || !moveFile(fresh, path)) {
        // Put the original back under its name.
        if (!moveFile(org, path))
            throw DbError(ErrDiskIo, QStringLiteral("Compacting \"%1\" failed and the original could not be put back; it is kept as \"%2\".")
                                         .arg(path, org));
        throw fail(injected ? QStringLiteral("injected fault") : QStringLiteral("the compacted copy could not take the file's name"));
    }
    testing::killPoint(QStringLiteral("compaction-after-rename:") + name);
    QFile::remove(org);
}

void copyDatabaseFile(const QString& src, const QString& dst)
{
    DatabaseCopies copies;
    copies.add(src, dst);
    if (copies.finish().isEmpty()) throw DbError(ErrDiskIo, QStringLiteral("The copy \"%1\" could not be written.").arg(dst));
}

DatabaseCopies::~DatabaseCopies()
{
    for (const QString& target : m_targets) removeWithJournal(target + QStringLiteral(".tmp"));
}

void DatabaseCopies::add(const QString& src, const QString& dst)
{
    checkSource(src);
    const QString tmp = dst + QStringLiteral(".tmp");
    removeWithJournal(tmp);
    {
        Handle from;
        openSource(from, src, false);
        Handle to;
        int rc = sqlite3_open_v2(tmp.toUtf8().constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The copy has no name of its own until it is whole and flushed by finish(): the engine's
        // journal and flushes for it would guard nothing a kill could leave behind.
        if (rc == SQLITE_OK) rc = sqlite3_exec(to.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(to.db, "main", from.db, "main");
            if (!b) {
                rc = sqlite3_errcode(to.db);
            } else {
                rc = sqlite3_backup_step(b, -1);
                const int frc = sqlite3_backup_finish(b);
                if (rc == SQLITE_DONE) rc = frc;
            }
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            DbError e = DbError::fromSqlite(to.db, rc, dst);
            sqlite3_close_v2(to.db);
            to.db = nullptr;
            removeWithJournal(tmp);
            throw e;
        }
    }
    m_targets.removeAll(dst);
    m_targets << dst;
}

QStringList DatabaseCopies::finish()
{
    // Every copy's writing is started before the first flush waits: the flushes that follow find
    // the pages on their way and the file system's records committed once for all of them.
    std::vector<int> fds;
    for (const QString& target : m_targets) {
        const int fd = ::open(QFile::encodeName(target + QStringLiteral(".tmp")).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        fds.push_back(fd);
    }
    QStringList placed, folders;
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const QString tmp = m_targets[i] + QStringLiteral(".tmp");
        const bool flushed = fds[size_t(i)] >= 0 && ::fdatasync(fds[size_t(i)]) == 0;
        if (fds[size_t(i)] >= 0) ::close(fds[size_t(i)]);
        if (!flushed || ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_targets[i]).constData()) != 0) {
            removeWithJournal(tmp);
            continue;
        }
        placed << m_targets[i];
        const QString folder = QFileInfo(m_targets[i]).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    m_targets.clear();
    for (const QString& folder : folders) syncPath(folder);
    return placed;
}

}  // namespace db
