#include "daodatabasepool.h"
#include "regularfile.h"
#include "albumdatabasecreator.h"

#include "compaction.h"
#include "connection.h"
#include "database.h"
#include "databasefilecheck.h"
#include "dberror.h"
#include "fileutils.h"
#include "killpoint.h"
#include "photosaveasidestore.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
CDaoDatabasePool* g_applicationPool = nullptr;
quint64 g_closings = 0;
int g_staleHolds = 0;

// The databases every pool closed, kept closed for the rest of the run: a pointer that a holder
// kept past the close stays an object that refuses (a few hundred bytes a file and closing).
// Plain pointers and counts, never destroyed themselves: a pool that is a static object may be
// destroyed at exit before or after the list would be; the list goes once the exit has begun and
// the last pool is gone, whichever comes last.
using ClosedList = std::vector<std::unique_ptr<CDaoDatabase>>;
ClosedList* g_closed = nullptr;
int g_livePools = 0;
bool g_exiting = false;

ClosedList& closedDatabases()
{
    if (!g_closed) g_closed = new ClosedList;
    return *g_closed;
}

void freeClosedDatabasesAtExit()
{
    if (!g_exiting || g_livePools > 0) return;
    delete g_closed;
    g_closed = nullptr;
}

struct ExitMark {
    ~ExitMark()
    {
        g_exiting = true;
        freeClosedDatabasesAtExit();
    }
} g_exitMark;

QString messageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return QStringLiteral("%1 (%2)").arg(d->message(), QString::number(d->number()));
    return QString::fromLocal8Bit(e.what());
}

const QString kBackupFolder = QStringLiteral("Backup");

// Where the "OP_" and "SV_" safety copies of a database file are kept: "Backup/" beside it.
QString backupFolderOf(const QFileInfo& fi)
{
    return fi.absolutePath() + QLatin1Char('/') + kBackupFolder + QLatin1Char('/');
}

// Whether this process made the file, empty, after an "OP_" or "SV_" copy of that name was
// written: the copies then hold an earlier file's data, perhaps the last of it.
bool madeAfterItsCopies(const QString& path)
{
    const QDateTime made = db::Database::createdInThisProcess(path);
    if (!made.isValid()) return false;
    const QFileInfo fi(path);
    const QString folder = backupFolderOf(fi);
    for (const QString& prefix : {QStringLiteral("OP_"), QStringLiteral("SV_")}) {
        const QFileInfo copy(folder + prefix + fi.fileName());
        if (copy.isFile() && copy.lastModified() < made) return true;
    }
    return false;
}
// Whether the open transaction wrote to the file: the connection then holds its write lock. A
// file only read keeps its last saved state, so it needs no save number and no new copy.
bool writtenInTransaction(const CDaoDatabase& d)
{
    const db::detail::Connection* c = d.connection();
    if (!c || !c->handle()) return true;
    const QByteArray schema = d.schema().toUtf8();
    return sqlite3_txn_state(c->handle(), schema.isEmpty() ? nullptr : schema.constData()) == SQLITE_TXN_WRITE;
}
// A side file of the engine beside the file that the work never writes ("-wal", its "-shm"), or
// the engine reading the file through one it took up (its journal mode turned to WAL): what is
// read or committed then goes to that side file, not to the file. The side file's name; empty
// when there is none.
QString sideFileInUse(const QString& path, const CDaoDatabase& d)
{
    for (const QString& side : {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        struct stat st;
        if (::lstat(QFile::encodeName(side).constData(), &st) == 0) return side;
    }
    const db::detail::Connection* c = d.connection();
    if (!c || !c->handle()) return {};
    QString schema = d.schema().isEmpty() ? QStringLiteral("main") : d.schema();
    const QByteArray sql = "PRAGMA \"" + schema.replace(u'"', QStringLiteral("\"\"")).toUtf8() + "\".journal_mode";
    sqlite3_stmt* st = nullptr;
    QByteArray mode;
    if (sqlite3_prepare_v2(c->handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return mode.compare("wal", Qt::CaseInsensitive) == 0 ? path + QStringLiteral("-wal") : QString();
}

// Whether the file reads whole through the connection after a commit (the engine's quick check
// of every page); false with the engine's words in *detail otherwise.
bool readsWhole(const CDaoDatabase& d, QString* detail)
{
    const db::detail::Connection* c = d.connection();
    if (!c || !c->handle()) return true;
    QString schema = d.schema().isEmpty() ? QStringLiteral("main") : d.schema();
    const QByteArray sql = "PRAGMA \"" + schema.replace(u'"', QStringLiteral("\"\"")).toUtf8() + "\".quick_check(1)";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c->handle(), sql.constData(), -1, &st, nullptr);
    QString said;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else said = QString::fromUtf8(sqlite3_errmsg(c->handle()));
    sqlite3_finalize(st);
    if (said == QLatin1String("ok")) return true;
    if (detail) *detail = said;
    return false;
}
}  // namespace

void CDaoDatabasePool::SetError(const std::exception& e)
{
    m_lastError = messageOf(e);
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    m_lastErrorNumber = d ? d->number() : 0;
}

CDaoDatabasePool* GetApplicationDatabasePool() { return g_applicationPool; }
void SetApplicationDatabasePool(CDaoDatabasePool* pool) { g_applicationPool = pool; }
quint64 DatabasePoolClosings() { return g_closings; }
int StaleDatabaseHolds() { return g_staleHolds; }

void NoteStaleDatabaseHold(const CDaoDatabase* database)
{
    ++g_staleHolds;
    qWarning("db: a table still held \"%s\" of the work's closed databases; it takes the file from the pool again.",
             qPrintable(database ? database->path() : QString()));
}

CDaoDatabase* GetPooledFolderDatabase(const QString& folder, const QString& fileName)
{
    if (!g_applicationPool || folder.isEmpty()) return nullptr;
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + fileName : folder + QLatin1Char('/') + fileName;
    // A file the pool holds open under this very name needs no look at the disk.
    if (CDaoDatabase* held = g_applicationPool->HeldUnderName(path)) return held;
    if (!QFileInfo::exists(path)) return nullptr;
    return g_applicationPool->GetDatabase(path);
}

namespace {
// What a database file is on the disk: its place, size and times, and the engine's count of its
// commits (a commit within the times' resolution still changes it).
struct FileState {
    quint64 device = 0, inode = 0;
    qint64 size = -1, modified = 0, changed = 0;
    QByteArray commits;
    bool operator==(const FileState&) const = default;
};
// Its place, size and times only: what a safety copy is known by (nothing reads its pages).
FileState fileIdentityOf(const QString& path)
{
    FileState s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.device = quint64(st.st_dev), s.inode = quint64(st.st_ino), s.size = qint64(st.st_size);
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

FileState fileStateOf(const QString& path)
{
    // Opened once and judged by what was opened (never waiting on a pipe put at the name).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fileIdentityOf(path);
    FileState s;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        s.device = quint64(st.st_dev), s.inode = quint64(st.st_ino), s.size = qint64(st.st_size);
        s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        char counter[4];
        const ssize_t n = ::pread(fd, counter, sizeof counter, 24);
        s.commits = QByteArray(counter, n > 0 ? int(n) : 0);
    }
    ::close(fd);
    return s;
}

// A copy this process took, and the state of the database file it was taken of.
struct TakenCopy {
    FileState source;
    quint64 device = 0, inode = 0;
    qint64 size = -1, modified = 0;
};
QHash<QString, TakenCopy>& takenCopies()  // by the copy's path; under takenCopiesLock
{
    static QHash<QString, TakenCopy> copies;
    return copies;
}
std::mutex& takenCopiesLock()
{
    static std::mutex m;
    return m;
}

// The copy is known by the identity of the file at `standing` (the copy itself, or the staged copy
// that is to take its name: a rename keeps what the copy is known by).
void noteCopy(const QString& copy, const FileState& source, const QString& standing = {})
{
    const FileState c = fileIdentityOf(standing.isEmpty() ? copy : standing);
    std::lock_guard lock(takenCopiesLock());
    if (source.size < 0 || c.size < 0) {
        takenCopies().remove(copy);
        return;
    }
    takenCopies().insert(copy, TakenCopy{source, c.device, c.inode, c.size, c.modified});
}

// The file rewritten with the same rows (compacted): the copies taken of its state `before` hold
// its new state as well.
void noteSameRows(const QString& path, const FileState& before)
{
    const FileState now = fileStateOf(path);
    const QFileInfo fi(path);
    std::lock_guard lock(takenCopiesLock());
    for (const QString& prefix : {QStringLiteral("OP_"), QStringLiteral("SV_")}) {
        const auto it = takenCopies().find(backupFolderOf(fi) + prefix + fi.fileName());
        if (it != takenCopies().end() && before.size >= 0 && it->source == before) it->source = now;
    }
}

// Whether `copy` is still the copy this process took of the file in state `source`.
bool copyHolds(const QString& copy, const FileState& source)
{
    TakenCopy taken;
    {
        std::lock_guard lock(takenCopiesLock());
        const auto it = takenCopies().constFind(copy);
        if (it == takenCopies().cend() || source.size < 0 || !(it->source == source)) return false;
        taken = *it;
    }
    const FileState c = fileIdentityOf(copy);
    return c.device == taken.device && c.inode == taken.inode && c.size == taken.size && c.modified == taken.modified;
}

// Whether the note of `copy` says it is a copy of the file in state `source` (the copy itself
// not looked at: one on its way to its name).
bool notedCopyOf(const QString& copy, const FileState& source)
{
    std::lock_guard lock(takenCopiesLock());
    const auto it = takenCopies().constFind(copy);
    return it != takenCopies().cend() && source.size >= 0 && it->source == source;
}

void forgetCopy(const QString& copy)
{
    std::lock_guard lock(takenCopiesLock());
    takenCopies().remove(copy);
}
}  // namespace

namespace {
// What a safety copy of one file comes to before any page of it is copied: 1 taken already (the
// copy kept, or linked from another copy of that very state), 0 refused, -1 to be copied to
// `target` from the file in state `before`.
struct SafetyCopyPlan {
    int result = -1;
    QString target;
    FileState before;
};

SafetyCopyPlan planSafetyCopy(const QString& filePath, const QString& prefix, const QString& subfolder)
{
    SafetyCopyPlan plan;
    const QFileInfo file(filePath);
    plan.result = 0;
    if (!file.isFile()) return plan;
    // A file put there by someone else (a link to another work's file, one that replaced the
    // work's own while it was open) is never taken as the work's safety copy.
    if (file.isSymLink() || IsFileNotedReplaced(filePath)) return plan;
    // A journal beside a file nobody here has open is played by the next opening, the copy's own
    // included, and may be another database's: the file is read whole after it was played, and a
    // file that does not read whole is never copied over its safety copy.
    if (QFileInfo(filePath + QStringLiteral("-journal")).exists() && !db::detail::Connection::isOpenInProcess(filePath) &&
        CheckDatabaseFile(filePath) != DatabaseFileState::Readable)
        return plan;
    const QString folder = file.absolutePath() + QLatin1Char('/') + subfolder;
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) return plan;
    // A Backup that is a link (to another work's) is never written through.
    if (QFileInfo(folder).isSymLink() || !MakeWorkFolder(folder) || !IsOwnSubfolder(folder)) return plan;
    plan.target = folder + QLatin1Char('/') + prefix + file.fileName();
    // A file unchanged since this process copied it is copied once: the copy under this name
    // is kept, and another copy of that very state (the opening's, for the first save's copy of a
    // file nothing wrote since) is taken as it stands, by a second name of it. Copies are only
    // ever replaced whole, never written in place, so the two names never part.
    plan.before = fileStateOf(filePath);
    plan.result = 1;
    if (copyHolds(plan.target, plan.before)) return plan;
    for (const QString& other : {QStringLiteral("OP_"), QStringLiteral("SV_")}) {
        const QString from = folder + QLatin1Char('/') + other + file.fileName();
        if (other == prefix || !copyHolds(from, plan.before)) continue;
        const QByteArray staged = QFile::encodeName(plan.target + QStringLiteral(".tmp"));
        ::unlink(staged.constData());
        if (::link(QFile::encodeName(from).constData(), staged.constData()) == 0) {
            if (::rename(staged.constData(), QFile::encodeName(plan.target).constData()) == 0) {
                noteCopy(plan.target, plan.before);
                return plan;
            }
            ::unlink(staged.constData());
        }
    }
    plan.result = -1;
    return plan;
}

// The opening's safety copies are put on disk off the window thread: their flushes wait for
// seconds while another program loads the disk, and the window stays painted and the opening goes
// on meanwhile. Whatever reads, replaces or removes a copy waits for its placing first.
class CopyPlacer {
public:
    static CopyPlacer& instance()
    {
        // The notes the placing writes outlive it.
        takenCopies();
        takenCopiesLock();
        static CopyPlacer placer;
        return placer;
    }
    ~CopyPlacer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    void post(const QStringList& targets, std::function<void()> job)
    {
        {
            std::lock_guard lock(m_lock);
            m_jobs.push_back({targets, std::move(job)});
            m_pending += targets;
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        m_changed.notify_all();
    }
    bool isPending(const QString& target)
    {
        std::lock_guard lock(m_lock);
        return m_pending.contains(target);
    }
    // Returns once none of targets is still being placed.
    void waitFor(const QStringList& targets)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] {
            for (const QString& t : targets)
                if (m_pending.contains(t)) return false;
            return true;
        });
    }
    void waitForAll()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_pending.isEmpty(); });
    }

private:
    CopyPlacer()
    {
        ::pthread_atfork(nullptr, nullptr, [] { instance().afterFork(); });
    }
    // A process forked from this one has no placing thread, and the copies on their way are its
    // parent's to place: it starts afresh (its locks as no thread holds them), or a copy it takes
    // would wait for a thread that is not there.
    void afterFork()
    {
        new (&m_lock) std::mutex;
        new (&m_changed) std::condition_variable;
        new (&takenCopiesLock()) std::mutex;
        // The parent's thread is no thread here: never joined.
        if (m_thread.joinable()) new std::thread(std::move(m_thread));
        m_jobs.clear();
        m_pending.clear();
    }
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping with nothing left to place
            auto [targets, job] = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            try {
                job();
            } catch (...) {  // best effort, as the copy taken at once: the older copy stays
            }
            lock.lock();
            for (const QString& t : targets) m_pending.removeOne(t);
            m_changed.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::pair<QStringList, std::function<void()>>> m_jobs;
    QStringList m_pending;  // the targets of the copies queued or being placed
    std::thread m_thread;
    bool m_stop = false;
};

QString copyTargetOf(const QString& filePath, const QString& subfolder, const QString& prefix)
{
    const QFileInfo fi(filePath);
    return fi.absolutePath() + QLatin1Char('/') + subfolder + QLatin1Char('/') + prefix + fi.fileName();
}

// Both safety copies of each file: a copy of one is linked as the other.
QStringList copyTargetsOf(const QStringList& filePaths, const QString& subfolder)
{
    QStringList targets;
    for (const QString& path : filePaths)
        for (const QString& prefix : {QStringLiteral("OP_"), QStringLiteral("SV_")}) targets << copyTargetOf(path, subfolder, prefix);
    return targets;
}
}  // namespace

void WaitForSafetyCopies() { CopyPlacer::instance().waitForAll(); }

int BackupPooledDatabaseFile(const QString& filePath, const QString& prefix, const QString& subfolder, CopyPlacing placing)
{
    return BackupPooledDatabaseFiles({filePath}, prefix, subfolder, placing) == 1 ? 1 : 0;
}

int BackupPooledDatabaseFiles(const QStringList& filePaths, const QString& prefix, const QString& subfolder, CopyPlacing placing)
{
    int taken = 0;
    // A copy on its way of the file as it stands is taken; any other copy still on its way is
    // waited for before its file is copied again.
    QStringList toCopy;
    for (const QString& filePath : filePaths) {
        const QString target = copyTargetOf(filePath, subfolder, prefix);
        if (CopyPlacer::instance().isPending(target) && notedCopyOf(target, fileStateOf(filePath))) ++taken;
        else toCopy << filePath;
    }
    CopyPlacer::instance().waitFor(copyTargetsOf(toCopy, subfolder));
    // The copies to write: each plan with whether its file stayed as it was while it was copied.
    QList<std::pair<SafetyCopyPlan, bool>> copying;
    db::DatabaseCopies copies;
    for (const QString& filePath : toCopy) {
        SafetyCopyPlan plan = planSafetyCopy(filePath, prefix, subfolder);
        if (plan.result >= 0) {
            taken += plan.result;
            continue;
        }
        try {
            // A consistent copy through the engine (a plain byte copy could catch a file in the
            // state a crashed commit left it in); it replaces the older copy only once complete.
            copies.add(filePath, plan.target);
        } catch (...) {
            forgetCopy(plan.target);
            continue;
        }
        const bool unchanged = fileStateOf(filePath) == plan.before;
        // Noted only when nothing wrote to the file while it was copied; known from now on by the
        // copy written (a compaction that follows keeps the note in step), forgotten again
        // should it not take its name.
        if (unchanged) noteCopy(plan.target, plan.before, plan.target + QStringLiteral(".tmp"));
        else forgetCopy(plan.target);
        copying.append({std::move(plan), unchanged});
    }
    const auto place = [copying](db::DatabaseCopies& copies) {
        const QStringList placed = copies.finish();
        int count = 0;
        for (const auto& [plan, unchanged] : copying) {
            if (placed.contains(plan.target)) ++count;
            else forgetCopy(plan.target);
        }
        return count;
    };
    if (placing == CopyPlacing::Now) return taken + place(copies);
    QStringList targets;
    for (const auto& [plan, unchanged] : copying) targets << plan.target;
    // Counted as taken: one that fails to take its name leaves the older copy as it was.
    CopyPlacer::instance().post(targets, [place, copies = std::make_shared<db::DatabaseCopies>(std::move(copies))] { place(*copies); });
    return taken + int(copying.size());
}

CDaoDatabasePool::CDaoDatabasePool() { ++g_livePools; }

CDaoDatabasePool::~CDaoDatabasePool()
{
    WaitForSafetyCopies();
    if (g_applicationPool == this) g_applicationPool = nullptr;
    if (IsWorkspaceOpen()) {
        if (m_inTransaction == 1) RollbackAll();
        CloseAll();
    }
    for (Entry& e : m_entries)
        if (const db::detail::Connection* c = e.database->connection(); c && c->handle()) sqlite3_update_hook(c->handle(), nullptr, nullptr);
    m_workspace.reset();  // rolls back and closes whatever is still open
    for (Entry& e : m_entries) closedDatabases().push_back(std::move(e.database));
    m_entries.clear();
    --g_livePools;
    freeClosedDatabasesAtExit();
}

QString CDaoDatabasePool::CanonicalPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A missing file: its folder may still exist and resolve.
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? fi.absolutePath() : folder) + QLatin1Char('/') + fi.fileName());
}

bool CDaoDatabasePool::HoldsDatabase(const QString& path) const
{
    if (path.isEmpty()) return false;
    const QString key = CanonicalPath(path);
    for (const Entry& e : m_entries)
        if (e.key == key) return true;
    return false;
}

bool CDaoDatabasePool::WritesDatabase(const QString& path) const
{
    if (path.isEmpty()) return false;
    const QString key = CanonicalPath(path);
    for (const Entry& e : m_entries)
        if (e.key == key) return e.database && e.database->isWriting();
    return false;
}

QString CDaoDatabasePool::PooledKeyOf(const CDaoDatabase* database) const
{
    if (!database) return {};
    for (const Entry& e : m_entries)
        if (e.database.get() == database) return e.key;
    return {};
}

int CDaoDatabasePool::OpenWorkspace()
{
    if (m_workspace) return DAO_WORKSPACE_EXISTS;
    m_entries.clear();
    try {
        m_workspace = std::make_unique<CDaoWorkspace>();
    } catch (...) {
        return DAO_FAILED;
    }
    m_workspaceOpen = true;
    return DAO_OK;
}

bool CDaoDatabasePool::IsWorkspaceOpen() const { return m_workspace && m_workspaceOpen; }

CDaoDatabase* CDaoDatabasePool::HeldUnderName(const QString& path) const
{
    for (const Entry& e : m_entries)
        if (e.names.contains(path)) return e.database.get();
    return nullptr;
}

CDaoDatabase* CDaoDatabasePool::GetDatabase(const QString& path)
{
    if (path.isEmpty()) return nullptr;
    if (CDaoDatabase* held = HeldUnderName(path)) return held;
    const QString key = CanonicalPath(path);
    for (Entry& e : m_entries)
        if (e.key == key) {
            e.names.append(path);
            return e.database.get();
        }
    if (!m_workspace) {
        m_lastError = QStringLiteral("The database pool has no workspace.");
        m_lastErrorNumber = 0;
        return nullptr;
    }
    // The open work's folder put elsewhere and another folder (another work's) at its name: none
    // of its files is taken for the work's.
    if (!IsWorkFolderAsOpened(QFileInfo(path).absolutePath())) {
        m_lastError = QStringLiteral("\"%1\" is no longer in the folder the work opened.").arg(path);
        m_lastErrorNumber = db::ErrFileNotFound;
        return nullptr;
    }
    // After CloseAll the same workspace serves the next work.
    m_workspaceOpen = true;

    // A compaction that an earlier run did not finish is put right before anything reads the file.
    if (!m_readingOnly) {
        try {
            db::recoverCompaction(path);
        } catch (...) {
        }
    }
    // Half-written safety copies of a run that was killed: a copy is written beside its place
    // and renamed over it when whole, so a ".tmp" left here is never one that counts.
    if (!m_readingOnly) {
        for (const QString& prefix : {QStringLiteral("OP_"), QStringLiteral("SV_")})
            if (const QString target = copyTargetOf(path, kBackupFolder, prefix); !CopyPlacer::instance().isPending(target))  // this run's, on its way
                for (const QString& suffix : {QString(), QStringLiteral("-journal")}) QFile::remove(target + QStringLiteral(".tmp") + suffix);
    }
    // A file this process has just made holds nothing yet; where copies of an earlier file of
    // that name exist (the file was lost), they are the last of its data and stay.
    // So is a file that is not the one the work left at its clean close (another work's copied
    // in): its copies hold the work's own. Whoever opens the work's files from here on may write
    // them, and the note of the clean close vouches for them no longer.
    const bool keepBackups = madeAfterItsCopies(path) || FileLeftWholeState(path) == LeftWholeState::ChangedSince;
    ForgetFilesLeftWhole(QFileInfo(path).absolutePath());
    // The safety copy and the compaction are best effort: the opening goes on whatever they did.
    if (!keepBackups && !m_readingOnly) BackupPooledDatabaseFile(path, QStringLiteral("OP_"), kBackupFolder, CopyPlacing::OffWindowThread);
    // A file with nothing to give back keeps its pages: no copy of it is written, read or flushed.
    if (!m_readingOnly) CompactDatabaseFile(path, true);

    std::unique_ptr<CDaoDatabase> database;
    try {
        // Joining the transaction runs its pending writes again: each was taken note of (or was
        // none of the user's) when first written.
        const UnmarkedRows replayed;
        database = m_workspace->openDatabase(path, db::Database::Shared);
        if (m_inTransaction != 1) {
            m_workspace->begin();
            m_inTransaction = 1;
        }
    } catch (const std::exception& e) {
        SetError(e);
        if (database) database->close();
        return nullptr;
    }
    m_lastError.clear();
    m_lastErrorNumber = 0;
    if (const db::detail::Connection* c = database->connection(); c && c->handle()) sqlite3_update_hook(c->handle(), &CDaoDatabasePool::rowChanged, this);
    m_entries.push_back({path, key, std::move(database), keepBackups, {path}});
    fileIdentity(key, &m_entries.back().device, &m_entries.back().inode);
    return m_entries.back().database.get();
}

bool CDaoDatabasePool::fileIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

int CDaoDatabasePool::EndTransaction(bool commit, bool* ended)
{
    if (ended) *ended = false;
    if (m_inTransaction != 1 || !m_workspace) return DAO_FAILED;
    // The databases stay open across the save: the workspace's connection keeps them attached,
    // so the queries the table classes hold stay usable.
    std::vector<bool> written, wrote;
    for (const Entry& e : m_entries) wrote.push_back(commit && writtenInTransaction(*e.database));
    // A file unchanged since its last copy needs none; one that has no "SV_" copy yet (the
    // work's first save), or whose copy an earlier save could not take (a full disk), gets its
    // copy whether or not this save wrote it.
    for (const Entry& e : m_entries) {
        const QFileInfo fi(e.path);
        written.push_back(commit && (writtenInTransaction(*e.database) || m_failedSafetyCopies.contains(e.path) ||
                                     !QFileInfo(fi.absolutePath() + u'/' + kBackupFolder + QStringLiteral("/SV_") + fi.fileName()).isFile()));
    }
    try {
        if (commit) m_workspace->commit();
        else m_workspace->rollback();
    } catch (const std::exception& e) {
        SetError(e);
        // The files are as at the last save. When the engine dropped the transaction (and with
        // it the changes), the next one begins so that the pool stays in its transaction state.
        if (!m_workspace->inTransaction()) {
            try {
                m_workspace->begin();
            } catch (...) {
            }
        }
        return DAO_FAILED;
    }
    if (ended) *ended = true;
    if (commit) {
        // What this commit wrote is judged as it now reads, before any safety copy is taken of
        // it: a side file another program put beside it meanwhile, or a file that does not read
        // whole, is no saved state and never replaces its copy.
        m_notWholeAfterCommit.clear();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (!wrote[i]) continue;
            QString detail;
            if (const QString side = sideFileInUse(m_entries[i].path, *m_entries[i].database); !side.isEmpty())
                m_notWholeAfterCommit << side;
            else if (!readsWhole(*m_entries[i].database, &detail))
                m_notWholeAfterCommit << m_entries[i].path;
            else
                continue;
            written[i] = false;
        }
        m_failedSafetyCopies.clear();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            // A file judged not whole keeps its earlier copy; the next commit that finds it whole
            // takes its copy, written or not.
            if (wrote[i] && !written[i]) m_failedSafetyCopies << m_entries[i].path;
            else if (written[i] && !m_entries[i].keepBackups && !BackupPooledDatabaseFile(m_entries[i].path, QStringLiteral("SV_"), kBackupFolder))
                m_failedSafetyCopies << m_entries[i].path;
        }
    }
    try {
        m_workspace->begin();
    } catch (const std::exception& e) {
        SetError(e);
        return DAO_FAILED;
    }
    m_lastError.clear();
    m_lastErrorNumber = 0;
    return DAO_OK;
}

void CDaoDatabasePool::ArmChangeNote(std::function<bool()> note) { m_changeNote = std::move(note); }

namespace {
// The scopes of UnmarkedRows open on this thread: the engine calls the row hook on the thread
// that runs the statement.
thread_local int t_unmarkedScopes = 0;
}  // namespace

CDaoDatabasePool::UnmarkedRows::UnmarkedRows() { ++t_unmarkedScopes; }
CDaoDatabasePool::UnmarkedRows::~UnmarkedRows() { --t_unmarkedScopes; }

void CDaoDatabasePool::NoteChange()
{
    ++m_changesNoted;
    if (m_changeNote && m_changeNote()) m_changeNote = nullptr;
}

QByteArray CDaoDatabasePool::ContentDigest(db::Database& database)
{
    const db::detail::Connection* c = database.connection();
    sqlite3* h = c ? c->handle() : nullptr;
    if (!h) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The database may be one schema of a shared connection.
    QString schema = database.schema().isEmpty() ? QStringLiteral("main") : database.schema();
    schema = u'"' + schema.replace(u'"', QStringLiteral("\"\"")) + u'"';
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    const QByteArray list = "SELECT name FROM " + schema.toUtf8() + ".sqlite_master WHERE type = 'table' ORDER BY name";
    if (sqlite3_prepare_v2(h, list.constData(), -1, &st, nullptr) != SQLITE_OK) return {};
    while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : std::as_const(tables)) {
        QString quoted = table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        const QByteArray sql = "SELECT * FROM " + schema.toUtf8() + ".\"" + quoted.toUtf8() + "\"";
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return {};
        hash.addData(table.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const int type = sqlite3_column_type(st, i);
                const char kind = char('0' + type);
                hash.addData(QByteArrayView(&kind, 1));
                const void* bytes = type == SQLITE_BLOB ? sqlite3_column_blob(st, i) : static_cast<const void*>(sqlite3_column_text(st, i));
                const int size = sqlite3_column_bytes(st, i);
                const qint32 length = size;
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
                if (bytes && size > 0) hash.addData(QByteArrayView(static_cast<const char*>(bytes), size));
            }
            hash.addData(QByteArrayView("\n", 1));
        }
        sqlite3_finalize(st);
    }
    return hash.result();
}

void CDaoDatabasePool::WatchRowsOf(db::Database& database, bool watch)
{
    if (const db::detail::Connection* c = database.connection(); c && c->handle())
        sqlite3_update_hook(c->handle(), watch ? &CDaoDatabasePool::rowChanged : nullptr, watch ? this : nullptr);
}

void CDaoDatabasePool::rowChanged(void* pool, int, const char*, const char*, long long)
{
    auto* self = static_cast<CDaoDatabasePool*>(pool);
    if (t_unmarkedScopes > 0) return;
    ++self->m_changesNoted;
    if (self->m_changeNote && self->m_changeNote()) self->m_changeNote = nullptr;
}

QStringList CDaoDatabasePool::FilesNotAsOpened() const
{
    QStringList gone;
    for (const Entry& e : m_entries) {
        quint64 device = 0, inode = 0;
        if (!fileIdentity(e.key, &device, &inode) || device != e.device || inode != e.inode) gone << e.path;
    }
    return gone;
}

int CDaoDatabasePool::CommitAll() { return EndTransaction(true); }

int CDaoDatabasePool::RollbackAll() { return EndTransaction(false); }

int CDaoDatabasePool::CommitAndSettle(CPhotoSaveAsideStore& store)
{
    if (!m_workspace) return DAO_FAILED;
    // No database was taken from the pool since it was opened or closed: no rows to commit, only
    // the album folder's files to settle.
    if (m_inTransaction != 1 && m_entries.empty()) return store.InitializeBackup() == 1 ? DAO_OK : DAO_FILE_STORE_FAILED;
    if (m_inTransaction != 1) return DAO_FAILED;
    // A file removed or replaced under the pool would take the commit where nobody finds it.
    m_goneFiles = FilesNotAsOpened();
    if (!m_goneFiles.isEmpty()) {
        // The next opening names what stands there now instead of taking it as the work's.
        NoteFilesReplaced(m_goneFiles);
        m_lastError = QStringLiteral("\"%1\" is no longer the file the work opened.").arg(m_goneFiles.first());
        m_lastErrorNumber = db::ErrFileNotFound;
        return DAO_FAILED;
    }
    // A "-wal" another program put beside a pooled file while the work is open: the engine takes
    // it up at the next read after the commit, and the saved rows would read as what it holds.
    // Nothing is committed, so nothing is reported as saved.
    // One the engine took up already (the "-wal" taken away since, its "-shm" left) is caught by
    // the engine's journal mode.
    m_straySideFiles.clear();
    for (const Entry& e : m_entries)
        if (const QString side = sideFileInUse(e.path, *e.database); !side.isEmpty()) m_straySideFiles << side;
    if (!m_straySideFiles.isEmpty()) {
        m_lastError = QStringLiteral("\"%1\" was put beside the work's file by another program.").arg(m_straySideFiles.first());
        m_lastErrorNumber = 0;
        return DAO_FAILED;
    }
    // The save's number goes into the pooled files of the album folder that this save changes:
    // the next opening reads the highest number of the folder's files (OpenFileStore), so a file
    // left unchanged keeps its number and needs no new copy. New files hold 1 from their
    // creation, so numbers start above.
    const QString folder = store.IsBackupActive() ? QFileInfo(store.GetAlbumFolder().text()).canonicalFilePath() : QString();
    std::vector<CDaoDatabase*> albumFiles;
    qint64 number = qMax<qint64>(store.GetSaveNumber(), 1);
    try {
        for (const Entry& e : m_entries) {
            if (folder.isEmpty() || QFileInfo(e.key).absolutePath() != folder || e.database->isReadOnly()) continue;
            number = qMax<qint64>(number, e.database->userVersion());
            if (writtenInTransaction(*e.database)) albumFiles.push_back(e.database.get());
        }
        ++number;
        if (number > INT_MAX) throw db::DbError(db::ErrInvalidArgument, QStringLiteral("The save number ran out."));
        for (CDaoDatabase* d : albumFiles) d->setUserVersion(int(number));
    } catch (const std::exception& e) {
        SetError(e);
        return DAO_FAILED;
    }
    if (!albumFiles.empty() && store.MarkSavePending(number) != 1) {
        m_lastError = QStringLiteral("The photo file store beside \"%1\" could not be written.").arg(store.GetAlbumFolder().text());
        m_lastErrorNumber = 0;
        return DAO_FAILED;
    }
    db::testing::killPoint(QStringLiteral("save-before-commit"));
    bool committed = false;
    EndTransaction(true, &committed);
    if (!committed) {
        store.ClearSavePending();
        return DAO_FAILED;
    }
    db::testing::killPoint(QStringLiteral("save-after-commit"));
    // From here the rows stand whatever else fails (the photo files are settled with them).
    const int renewed = albumFiles.empty() ? store.InitializeBackup() : store.InitializeBackup(number);
    // A file that does not read whole after the commit, or beside which another program put a
    // side file of the engine meanwhile, holds no saved state: never reported as saved.
    if (!m_notWholeAfterCommit.isEmpty()) {
        m_lastError = QStringLiteral("\"%1\" does not read whole after the save.").arg(m_notWholeAfterCommit.first());
        m_lastErrorNumber = 0;
        return DAO_NOT_WHOLE;
    }
    if (renewed != 1) {
        m_lastError = QStringLiteral("Saved, but the photo file store beside \"%1\" could not be renewed.").arg(store.GetAlbumFolder().text());
        m_lastErrorNumber = 0;
        return DAO_FILE_STORE_FAILED;
    }
    return DAO_OK;
}

namespace {
// What the album folder's databases say of the run that used them last, read before the store
// repairs the folder: the highest save number they hold (-1: none), and whether one of them holds
// rows that run wrote and did not commit (its journal, which opening the file rolls back, is
// looked at before). The one place the start looks for what a run left.
struct FolderSaveState {
    QString folder;
    qint64 committed = -1;
    bool unsavedRows = false;
};
FolderSaveState readFolderSaveState(const QString& albumFolder)
{
    FolderSaveState state;
    QString folder = albumFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Every database of the work, also one whose compaction was stopped (opening repairs it)
    // and whose interrupted commit must be rolled back before its number is read. A user's own
    // file beside them (another work's copy) tells nothing of this work's saves.
    QSet<QString> files;
    const QDir dir(folder);
    const auto isDatabaseName = [](const QString& name) {
        for (const QLatin1String end : {QLatin1String(".ORG"), QLatin1String(".NEW")})
            if (name.endsWith(end)) return IsWorkDatabaseName(name.chopped(4));
        return IsWorkDatabaseName(name);
    };
    for (const QString& name : FolderFileNames(folder, isDatabaseName, true)) {
        QString base = name;
        if (base.endsWith(QLatin1String(".ORG")) || base.endsWith(QLatin1String(".NEW"))) base.chop(4);
        files.insert(dir.filePath(base));
    }
    state.folder = folder;
    for (const QString& path : std::as_const(files)) {
        // A journal the engine would play that this program's own stopped save did not leave is
        // set aside first: it tells nothing of the run that used the folder last.
        if (!db::detail::Connection::isOpenInProcess(path)) db::setAsideStraySideFiles(path);
        // Rows of a change not yet committing are told by the backup's mark (their journal is
        // also written by the opening's own steps); a commit under way by its synced journal.
        if (HoldsUnsavedRows(path)) state.unsavedRows = true;
        try {
            db::Database d;
            d.open(path);
            state.committed = qMax<qint64>(state.committed, d.userVersion());
        } catch (...) {
            // Not a database of ours: it holds no save number.
        }
        // Read once, a lost session is told once: a journal the engine did not play goes (never
        // one of a file this process writes now).
        if (!db::detail::Connection::isOpenInProcess(path)) DropStaleJournal(path);
    }
    return state;
}
}  // namespace

int CDaoDatabasePool::OpenFileStore(CPhotoSaveAsideStore& store, const QString& albumFolder)
{
    const FolderSaveState state = readFolderSaveState(albumFolder);
    return store.CreateBackup(CFilePath(state.folder), state.committed, state.unsavedRows);
}

int CDaoDatabasePool::RepairFileStore(CPhotoSaveAsideStore& store, const QString& albumFolder)
{
    const FolderSaveState state = readFolderSaveState(albumFolder);
    return store.RepairLeftover(CFilePath(state.folder), state.committed, state.unsavedRows);
}

int CDaoDatabasePool::CloseAll()
{
    // The work's copies are all in place before anything judges its files as closed.
    WaitForSafetyCopies();
    if (!m_workspace) return DAO_FAILED;
    try {
        m_workspace->close();  // rolls back an open transaction
    } catch (const std::exception& e) {
        SetError(e);
    }
    m_inTransaction = 0;
    ++g_closings;
    m_changeNote = nullptr;
    for (Entry& e : m_entries) {
        if (const db::detail::Connection* c = e.database->connection(); c && c->handle()) sqlite3_update_hook(c->handle(), nullptr, nullptr);
        closedDatabases().push_back(std::move(e.database));
    }
    m_entries.clear();
    m_workspaceOpen = false;
    return DAO_OK;
}

int CDaoDatabasePool::CompactDatabaseFile(const QString& path, bool onlyWhereItGains)
{
    if (path.isEmpty()) return DAO_NULL_ARGUMENT;
    if (!QFileInfo(path).isFile()) return DAO_FILE_NOT_FOUND;
    const FileState before = fileStateOf(path);
    const FileStatus status = FileStatusOf(path);
    try {
        // Keeps the original (as ".ORG") until the compacted ".NEW" copy has its name, and puts
        // it back on any failure.
        if (!db::compactDatabaseFile(path, onlyWhereItGains ? db::Compaction::OnlyWhereItGains : db::Compaction::Always))
            NoteContentKept(path, status);
    } catch (const std::exception& e) {
        SetError(e);
        return DAO_FAILED;
    }
    noteSameRows(path, before);
    return DAO_OK;
}
