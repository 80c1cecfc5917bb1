#include "workspace.h"
#include "argtext.h"

#include "connection.h"
#include "dberror.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <optional>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace db {

namespace {
int& busyTimeout()
{
    static int ms = 2000;
    return ms;
}

// Whether the process runs on this computer: neither gone nor dead and not yet reaped.
bool runsHere(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(rz::argText(qint64(pid))));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.read(1024);
    // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0 || end + 2 >= line.size()) return true;
    const char state = line.at(end + 2);
    return state != 'Z' && state != 'X' && state != 'x';
}

bool writableFolder(const QString& folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}
}  // namespace

void setDefaultBusyTimeout(int ms) { busyTimeout() = ms; }
int defaultBusyTimeout() { return busyTimeout(); }

Workspace::Workspace(QString anchorFolder) : m_anchorFolder(std::move(anchorFolder)) {}

Workspace::~Workspace()
{
    try {
        close();
    } catch (...) {
    }
}

void Workspace::ensureConnection(const QString& firstPath)
{
    if (m_conn) return;
    // The anchor lives beside the data when it can: SQLite writes the super-journal next to it,
    // and recovery after a crash needs that journal to be where the files are.
    QString folder = m_anchorFolder.isEmpty() ? QFileInfo(firstPath).absolutePath() : m_anchorFolder;
    if (!writableFolder(folder)) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!folder.isEmpty()) QDir().mkpath(folder);
        if (!writableFolder(folder)) folder = QDir::tempPath();
    }
    // Anchors of workspaces whose process died stay behind (empty files), and so may their
    // super-journals ("-mj..."). A super-journal decides whether the journals naming it are
    // played back, so it goes only when no rollback journal of the folder names it (a kill
    // before its journals took its name leaves it orphaned for good).
    const QDir dir(folder);
    // The journals are read only once a dead process's super-journal turns up: most openings
    // find none, and the listing is all they pay.
    std::optional<QList<std::optional<QByteArray>>> journalEnds;  // nullopt entry: unreadable
    auto readJournalEnds = [&dir] {
        QList<std::optional<QByteArray>> ends;  // where a journal keeps the name of its super-journal
        for (const QString& name : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
            // Never a pipe or device at a journal's name: those are waited on for good.
            const std::unique_ptr<QFile> journal = OpenRegularFile(dir.filePath(name));
            if (!journal) {
                ends.append(std::nullopt);  // unreadable: it may name any of them
                continue;
            }
            journal->seek(qMax<qint64>(0, journal->size() - 4096));
            ends.append(journal->read(4096));  // an empty journal names nothing
        }
        return ends;
    };
    auto named = [&](const QString& superJournal) {
        if (!journalEnds) journalEnds = readJournalEnds();
        const QByteArray bytes = QFile::encodeName(superJournal);
        for (const std::optional<QByteArray>& end : std::as_const(*journalEnds))
            if (!end || end->contains(bytes)) return true;
        return false;
    };
    for (const QString& name : dir.entryList({QStringLiteral(".rzws-*")}, QDir::Files | QDir::Hidden)) {
        const qint64 pid = name.section(QLatin1Char('-'), 1, 1).toLongLong();
        if (pid <= 0 || pid == ::getpid()) continue;
        // Its owner lives while it holds its anchor's lock (a process id is no proof: a killed
        // process not yet reaped still has one, and another computer gives the same numbers); an
        // anchor of an earlier build, which took no lock, while its process runs here.
        const QString anchor = dir.filePath(name.section(QStringLiteral(".db"), 0, 0) + QStringLiteral(".db"));
        if (detail::Connection::anchorInUse(anchor) || runsHere(pid_t(pid))) continue;
        const bool superJournal = name.contains(QLatin1String(".db-mj"));
        if (superJournal && named(name)) continue;
        if (superJournal || name.endsWith(QLatin1String(".db"))) QFile::remove(dir.filePath(name));
    }
    static std::atomic<int> counter{0};
    const QString anchor = QDir(folder).filePath(QStringLiteral(".rzws-%1-%2.db").arg(rz::argText(::getpid()), rz::argText(++counter)));
    QFile::remove(anchor);
    m_conn = detail::Connection::openAnchor(anchor);
}

std::unique_ptr<Database> Workspace::openDatabase(const QString& path, int flags)
{
    ensureConnection(path);
    QString schema;
    try {
        schema = m_conn->attach(path, flags);
    } catch (...) {
        if (m_open.isEmpty() && !m_conn->inTransaction() && m_conn->attachmentCount() == 0) m_conn.reset();
        throw;
    }
    std::unique_ptr<Database> db(new Database);
    db->m_conn = m_conn;
    db->m_schema = schema;
    db->m_path = path;
    db->m_flags = flags;
    db->m_workspace = this;
    db->m_alive = std::make_shared<bool>(true);
    m_open.append(db.get());
    if (m_pendingBegin) {
        m_pendingBegin = false;
        m_conn->begin();
    }
    return db;
}

void Workspace::begin()
{
    if (!m_conn) {
        // Nothing is open: the connection, and its anchor beside the first file, comes with the
        // first database, and the transaction begins then.
        if (m_pendingBegin) throw DbError(ErrTransaction, QStringLiteral("A transaction is already open."));
        m_pendingBegin = true;
        return;
    }
    m_conn->begin();
}

void Workspace::commit()
{
    if (!m_conn) {
        if (!m_pendingBegin) throw DbError(ErrTransaction, QStringLiteral("Commit without a transaction."));
        m_pendingBegin = false;
        return;
    }
    m_conn->commit();
    if (m_open.isEmpty()) m_conn.reset();
}

void Workspace::rollback()
{
    if (!m_conn) {
        if (!m_pendingBegin) throw DbError(ErrTransaction, QStringLiteral("Rollback without a transaction."));
        m_pendingBegin = false;
        return;
    }
    m_conn->rollback();
    if (m_open.isEmpty()) m_conn.reset();
}

bool Workspace::inTransaction() const { return m_pendingBegin || (m_conn && m_conn->inTransaction()); }

void Workspace::close()
{
    m_pendingBegin = false;
    if (!m_conn) return;
    if (m_conn->inTransaction()) {
        try {
            m_conn->rollback();
        } catch (...) {
            // Closing the connection rolls back what SQLite still holds.
        }
    }
    for (Database* d : std::as_const(m_open)) {
        d->markClosed();
        d->m_closedWithWorkspace = true;
    }
    m_open.clear();
    m_conn.reset();
}

void Workspace::forget(Database* d)
{
    m_open.removeOne(d);
    // The last file closed outside a transaction: let the anchor go too.
    if (m_open.isEmpty() && m_conn && !m_conn->inTransaction() && m_conn->attachmentCount() == 0) m_conn.reset();
}

Transaction::Transaction(Database& db) : m_db(&db) { db.beginTransaction(); }
Transaction::Transaction(Workspace& ws) : m_ws(&ws) { ws.begin(); }

Transaction::~Transaction()
{
    if (m_done) return;
    try {
        if (m_db) m_db->rollbackTransaction();
        else m_ws->rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_db) m_db->commitTransaction();
    else m_ws->commit();
    m_done = true;
}

}  // namespace db
