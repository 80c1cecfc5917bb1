#include "compaction.h"
#include "filelayer.h"
#include "regularfile.h"

#include "connection.h"
#include "database.h"
#include "dberror.h"
#include "killpoint.h"
#include "ownjournal.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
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
namespace {
// Made before any copy is placed and gone after the last: copies may still be placed at the exit.
std::function<void()> g_copyFlushHook;
}  // namespace
void setBeforeCopyFlush(std::function<void()> hook) { g_copyFlushHook = std::move(hook); }
void beforeCopyFlush()
{
    if (g_copyFlushHook) g_copyFlushHook();
}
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
    int rc = sqlite3_open_v2(src.toUtf8().constData(), &h.db, SQLITE_OPEN_READWRITE, fileLayerName());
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

namespace {
// VACUUM INTO, then on disk; a file made to stand for src gets a first page of its own.
void compactInto(const QString& src, const QString& dst, bool ownIdentity)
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
    if (ownIdentity && !detail::giveFileIdentity(dst)) {
        removeWithJournal(dst);
        throw DbError(ErrDiskIo, QStringLiteral("The compacted copy \"%1\" could not be written.").arg(dst));
    }
    // VACUUM INTO does not sync what it wrote.
    syncPath(dst);
}
}  // namespace

void compactDatabase(const QString& src, const QString& dst) { compactInto(src, dst, false); }

QByteArray fileContentState(const QString& path)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0) return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    std::vector<char> buffer(1 << 16);
    ssize_t n = 0;
    qint64 total = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        hash.addData(QByteArrayView(buffer.data(), n));
        total += n;
    }
    ::close(fd);
    if (n < 0) return {};
    return QByteArray::number(total) + ' ' + hash.result().toHex();
}

void keepModeAndGroup(const QString& path, const QString& replaced)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(replaced).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) TakeModeAndGroupOf(fd, replaced);
    ::close(fd);
}

namespace {
bool present(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// What a compaction run wrote down before each step: the original's and, once it is whole, the
// copy's content state.
struct CompactionRecord {
    bool valid = false;
    QByteArray original, copy;
};
QString recordOf(const QString& path) { return path + QStringLiteral(".compacting"); }
QByteArray recordHead(const QString& path) { return "compaction of " + QFileInfo(path).fileName().toUtf8(); }

CompactionRecord readRecord(const QString& path)
{
    CompactionRecord r;
    const int fd = ::open(QFile::encodeName(recordOf(path)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return r;
    struct stat st {};
    char text[1024];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < qint64(sizeof text)) n = ::pread(fd, text, sizeof text, 0);
    ::close(fd);
    if (n <= 0) return r;
    const QList<QByteArray> lines = QByteArray(text, n).split('\n');
    if (lines.size() < 2 || lines[0] != recordHead(path) || !lines[1].startsWith("original ")) return r;
    r.original = lines[1].mid(9);
    if (lines.size() > 2 && lines[2].startsWith("copy ")) r.copy = lines[2].mid(5);
    r.valid = !r.original.isEmpty();
    return r;
}

// Written whole and on disk before the step it announces.
bool writeRecord(const QString& path, const CompactionRecord& r)
{
    QByteArray text = recordHead(path) + "\noriginal " + r.original + '\n';
    if (!r.copy.isEmpty()) text += "copy " + r.copy + '\n';
    const QString record = recordOf(path);
    const int fd = ::open(QFile::encodeName(record).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) TakeModeAndGroupOf(fd, path);
    const bool written = regular && ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (written) syncPath(QFileInfo(record).absolutePath());
    return written;
}

// Keeps what stands at path under another name and notes it for the program to name.
void keepAside(const QString& path)
{
    QString aside = path + QStringLiteral(".stray");
    for (int n = 2; present(aside); ++n) aside = path + QStringLiteral(".stray%1").arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        noteSetAsideFiles({QFileInfo(path).fileName() + QStringLiteral(" -> ") + QFileInfo(aside).fileName()});
}

// The schema and rows of a database file as one digest, the rows' order aside (a compacted copy
// holds its original's rows, laid out anew); empty when it is no database that reads. Opened
// read-only as it stands: no journal beside it is played.
QByteArray rowsDigest(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    Handle h;
    const QByteArray uri = "file:" + QUrl::fromLocalFile(path).toEncoded(QUrl::RemoveScheme) + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, fileLayerName()) != SQLITE_OK) return {};
    QCryptographicHash all(QCryptographicHash::Blake2b_256);
    const auto rowsOf = [&](const QByteArray& sql, QCryptographicHash* into) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
        std::vector<QByteArray> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QCryptographicHash row(QCryptographicHash::Blake2b_256);
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const char type = char('0' + sqlite3_column_type(st, c));
                row.addData(QByteArrayView(&type, 1));
                const void* bytes = sqlite3_column_blob(st, c);
                const int size = sqlite3_column_bytes(st, c);
                row.addData(QByteArray::number(size) + ':');
                if (bytes) row.addData(QByteArrayView(static_cast<const char*>(bytes), size));
            }
            rows.push_back(row.result());
        }
        sqlite3_finalize(st);
        std::sort(rows.begin(), rows.end());
        for (const QByteArray& r : rows) into->addData(r);
        return rc == SQLITE_DONE;
    };
    QList<QByteArray> tables;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h.db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr) != SQLITE_OK) return {};
        while (sqlite3_step(st) == SQLITE_ROW) tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    if (!rowsOf("SELECT type, name, tbl_name, sql FROM sqlite_master", &all)) return {};
    for (const QByteArray& table : tables) {
        all.addData(table + '\n');
        if (!rowsOf("SELECT * FROM \"" + QByteArray(table).replace('"', "\"\"") + '"', &all)) return {};
    }
    return all.result();
}

bool sameRows(const QString& a, const QString& b)
{
    const QByteArray first = rowsDigest(a);
    return !first.isEmpty() && first == rowsDigest(b);
}

// What a compaction of an earlier build, which kept no record, left when a kill stopped it
// between its renames: the original moved aside as ".ORG", its compacted copy whole as ".NEW",
// nothing under the name. Told by what they hold (a compacted copy holds its original's rows) and
// put right as that build did: the original takes its name back. Anything else under those names
// is not known to be a compaction's and is kept aside, never over the file.
bool recoverUnrecordedCompaction(const QString& path, const QString& org, const QString& fresh)
{
    if (!present(path) && present(org) && present(fresh) && sameRows(org, fresh)) {
        // A journal at the name belongs to no file there: never played into the original.
        if (present(path + QStringLiteral("-journal"))) keepAside(path + QStringLiteral("-journal"));
        if (!moveFile(org, path)) return false;
        removeWithJournal(fresh);
        return true;
    }
    if (present(org)) keepAside(org);
    if (present(fresh)) keepAside(fresh);
    return false;
}
}  // namespace

bool recoverCompaction(const QString& path)
{
    const QString org = path + QStringLiteral(".ORG");
    const QString fresh = path + QStringLiteral(".NEW");
    const QString record = recordOf(path);
    if (!present(org) && !present(fresh) && !present(record)) return false;
    if (!present(record)) return recoverUnrecordedCompaction(path, org, fresh);
    const CompactionRecord r = readRecord(path);
    // Judged by what the run recorded, never by the names alone.
    const auto holds = [](const QString& file, const QByteArray& state) { return !state.isEmpty() && fileContentState(file) == state; };
    const bool fileThere = present(path);
    bool restored = false;
    if (present(org)) {
        if (!r.valid || !holds(org, r.original)) {
            keepAside(org);
        } else if (fileThere && holds(path, r.copy)) {
            // The compacted copy had taken the name already: the original is no longer needed.
            QFile::remove(org);
        } else if (fileThere && holds(path, r.original)) {
            QFile::remove(org);
        } else {
            // Stopped between moving the original aside and the copy taking its name. A file
            // under the name now was made after the stop: kept aside with its journal, which is
            // never played into the original.
            if (fileThere) keepAside(path);
            if (present(path + QStringLiteral("-journal"))) keepAside(path + QStringLiteral("-journal"));
            restored = moveFile(org, path);
            if (!restored) return false;
        }
    }
    if (present(fresh)) {
        // A copy still being written when the run stopped has no recorded state: it is the run's
        // while the original stands untouched under the name.
        const bool own = r.valid && (r.copy.isEmpty() ? holds(path, r.original) : holds(fresh, r.copy) || holds(path, r.original));
        if (own && present(path)) {
            removeWithJournal(fresh);
        } else if (own && holds(fresh, r.copy)) {
            // The original is gone, its sound compacted copy stands in for it.
            restored = moveFile(fresh, path);
        } else if (!own) {
            keepAside(fresh);
        }
    }
    if (present(record) && !r.valid) keepAside(record);
    else if (!present(org) && !present(fresh)) QFile::remove(record);
    return restored;
}

namespace {
// Whether the file, opened and held by h, has pages a compaction would give back.
bool hasRoomToGiveBack(sqlite3* db, const QString& path)
{
    const auto pragma = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    const qint64 free = pragma("PRAGMA freelist_count"), pages = pragma("PRAGMA page_count"), pageSize = pragma("PRAGMA page_size");
    struct stat st {};
    if (free != 0 || pages <= 0 || pageSize <= 0 || ::stat(QFile::encodeName(path).constData(), &st) != 0) return true;
    return qint64(st.st_size) != pages * pageSize;
}
}  // namespace

bool compactDatabaseFile(const QString& path, Compaction when)
{
    if (detail::Connection::isOpenInProcess(path))
        throw DbError(ErrFileInUse, QStringLiteral("Could not use \"%1\"; file already in use.").arg(path));
    recoverCompaction(path);
    checkSource(path);
    const QString org = path + QStringLiteral(".ORG");
    const QString fresh = path + QStringLiteral(".NEW");
    // What recovery left under those names is not this run's to replace.
    if (present(org) || present(fresh) || present(recordOf(path)))
        throw DbError(ErrDatabaseExists, QStringLiteral("Compacting \"%1\" is left undone: \"%2\" or \"%3\" stands beside it.").arg(path, org, fresh));
    if (when == Compaction::OnlyWhereItGains) {
        Handle h;
        openSource(h, path, true);
        if (!hasRoomToGiveBack(h.db, path)) {
            // Written while the file is held, and on disk before anything writes it again: a
            // journal of a later transaction holds this first page.
            if (!detail::giveFileIdentity(path)) throw DbError(ErrDiskIo, QStringLiteral("\"%1\" could not be written.").arg(path));
            syncPath(path);
            return false;
        }
    }
    CompactionRecord r;
    r.original = fileContentState(path);
    auto fail = [&](const QString& what) -> DbError {
        removeWithJournal(fresh);
        QFile::remove(recordOf(path));
        return DbError(ErrDiskIo, QStringLiteral("Compacting \"%1\" failed (%2); the database is unchanged.").arg(path, what));
    };
    if (r.original.isEmpty() || !writeRecord(path, r)) throw fail(QStringLiteral("its record could not be written"));
    try {
        // Each compaction makes the file anew: another copy of the work compacted elsewhere is
        // told from it by its first page, whatever rows both hold.
        compactInto(path, fresh, true);
    } catch (...) {
        QFile::remove(recordOf(path));
        throw;
    }
    {
        // The copy must be a sound database before it replaces the original.
        Handle h;
        int rc = sqlite3_open_v2(fresh.toUtf8().constData(), &h.db, SQLITE_OPEN_READONLY, fileLayerName());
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
    // Others of a shared folder's group go on writing the file.
    keepModeAndGroup(fresh, path);
    r.copy = fileContentState(fresh);
    if (r.copy.isEmpty() || !writeRecord(path, r)) throw fail(QStringLiteral("its record could not be written"));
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
    QFile::remove(recordOf(path));
    return true;
}

void copyDatabaseFile(const QString& src, const QString& dst)
{
    DatabaseCopies copies;
    copies.add(src, dst);
    if (copies.finish().isEmpty()) throw DbError(ErrDiskIo, QStringLiteral("The copy \"%1\" could not be written.").arg(dst));
}

DatabaseCopies::~DatabaseCopies()
{
    for (Target& t : m_targets) drop(t);
}

void DatabaseCopies::removeStaged(const Target& t)
{
    for (const char* side : {".tmp", ".tmp-journal"}) ::unlinkat(t.folder, (t.name + side).constData(), 0);
}

void DatabaseCopies::drop(Target& t)
{
    if (t.folder < 0) return;
    removeStaged(t);
    ::close(t.folder);
    t.folder = -1;
}

void DatabaseCopies::add(const QString& src, const QString& dst)
{
    checkSource(src);
    const QFileInfo target(dst);
    Target t{dst, QFile::encodeName(target.fileName()),
             ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), src};
    if (t.folder < 0) throw DbError(ErrDiskIo, QStringLiteral("The copy \"%1\" could not be written.").arg(dst));
    for (Target& older : m_targets)
        if (older.path == dst) drop(older);
    std::erase_if(m_targets, [](const Target& o) { return o.folder < 0; });
    // finish() places the copy found in the folder opened here: one written elsewhere, the
    // folder's path having led elsewhere meanwhile, is never placed.
    const QString tmp = dst + QStringLiteral(".tmp");
    removeStaged(t);
    {
        Handle from;
        openSource(from, src, false);
        Handle to;
        int rc = sqlite3_open_v2(tmp.toUtf8().constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileLayerName());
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
            drop(t);
            throw e;
        }
    }
    m_targets.push_back(std::move(t));
}

QStringList DatabaseCopies::finish()
{
    // Every copy's writing is started before the first flush waits: the flushes that follow find
    // the pages on their way and the file system's records committed once for all of them.
    std::vector<int> fds;
    for (const Target& t : m_targets) {
        const int fd = ::openat(t.folder, (t.name + ".tmp").constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        fds.push_back(fd);
    }
    QStringList placed, folderPaths;
    std::vector<int> folders;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        Target& t = m_targets[i];
        const int fd = fds[i];
        if (fd >= 0) testing::beforeCopyFlush();
        const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
        // The copy takes the mode and group of the work's file it copies, whoever made the older one.
        if (flushed) TakeModeAndGroupOf(fd, t.source);
        if (fd >= 0) ::close(fd);
        const QByteArray tmp = t.name + ".tmp";
        if (!flushed || ::renameat(t.folder, tmp.constData(), t.folder, t.name.constData()) != 0) {
            drop(t);
            continue;
        }
        placed << t.path;
        // Each folder flushed once, through its first copy's opening of it.
        const QString folder = QFileInfo(t.path).absolutePath();
        if (folderPaths.contains(folder)) {
            ::close(t.folder);
        } else {
            folderPaths << folder;
            folders.push_back(t.folder);
        }
        t.folder = -1;
    }
    m_targets.clear();
    for (const int f : folders) {
        ::fsync(f);
        ::close(f);
    }
    return placed;
}

}  // namespace db
