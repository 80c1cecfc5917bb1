#include "daodatabasepool.h"

#include "compaction.h"
#include "database.h"
#include "dberror.h"
#include "workspace.h"

#include <QDir>
#include <QFileInfo>

namespace {
CDaoDatabasePool* g_applicationPool = nullptr;

QString messageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return QStringLiteral("%1 (%2)").arg(d->message(), QString::number(d->number()));
    return QString::fromLocal8Bit(e.what());
}
}  // namespace

CDaoDatabasePool* GetApplicationDatabasePool() { return g_applicationPool; }
void SetApplicationDatabasePool(CDaoDatabasePool* pool) { g_applicationPool = pool; }

CDaoDatabase* GetPooledFolderDatabase(const QString& folder, const QString& fileName)
{
    if (!g_applicationPool || folder.isEmpty()) return nullptr;
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + fileName : folder + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(path)) return nullptr;
    return g_applicationPool->GetDatabase(path);
}

int BackupPooledDatabaseFile(const QString& filePath, const QString& prefix, const QString& subfolder)
{
    const QFileInfo file(filePath);
    if (!file.isFile()) return 0;
    const QString folder = file.absolutePath() + QLatin1Char('/') + subfolder;
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) return 0;
    if (!QDir().mkpath(folder)) return 0;
    try {
        // A consistent copy through the engine (a plain byte copy could catch a file in the
        // state a crashed commit left it in); it replaces the older copy only once complete.
        db::copyDatabaseFile(filePath, folder + QLatin1Char('/') + prefix + file.fileName());
    } catch (...) {
        return 0;
    }
    return 1;
}

CDaoDatabasePool::CDaoDatabasePool() = default;

CDaoDatabasePool::~CDaoDatabasePool()
{
    if (g_applicationPool == this) g_applicationPool = nullptr;
    if (IsWorkspaceOpen()) {
        if (m_inTransaction == 1) RollbackAll();
        CloseAll();
    }
    m_entries.clear();
    m_workspace.reset();  // rolls back and closes whatever is still open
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

CDaoDatabase* CDaoDatabasePool::GetDatabase(const QString& path)
{
    if (path.isEmpty()) return nullptr;
    const QString key = CanonicalPath(path);
    for (const Entry& e : m_entries)
        if (e.key == key) return e.database.get();
    if (!m_workspace) {
        m_lastError = QStringLiteral("The database pool has no workspace.");
        return nullptr;
    }
    // After CloseAll the same workspace serves the next work.
    m_workspaceOpen = true;

    // A compaction that an earlier run did not finish is put right before anything reads the file.
    try {
        db::recoverCompaction(path);
    } catch (...) {
    }
    // The safety copy and the compaction are best effort: the opening goes on whatever they did.
    BackupPooledDatabaseFile(path, QStringLiteral("OP_"), QStringLiteral("Backup"));
    CompactDatabaseFile(path);

    std::unique_ptr<CDaoDatabase> database;
    try {
        database = m_workspace->openDatabase(path, db::Database::Shared);
        if (m_inTransaction != 1) {
            m_workspace->begin();
            m_inTransaction = 1;
        }
    } catch (const std::exception& e) {
        m_lastError = messageOf(e);
        if (database) database->close();
        return nullptr;
    }
    m_lastError.clear();
    m_entries.push_back({path, key, std::move(database)});
    return m_entries.back().database.get();
}

int CDaoDatabasePool::EndTransaction(bool commit)
{
    if (m_inTransaction != 1 || !m_workspace) return DAO_FAILED;
    // The databases stay open across the save: the workspace's connection keeps them attached,
    // so the queries the table classes hold stay usable.
    try {
        if (commit) m_workspace->commit();
        else m_workspace->rollback();
    } catch (const std::exception& e) {
        m_lastError = messageOf(e);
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
    if (commit) {
        for (const Entry& e : m_entries) BackupPooledDatabaseFile(e.path, QStringLiteral("SV_"), QStringLiteral("Backup"));
    }
    try {
        m_workspace->begin();
    } catch (const std::exception& e) {
        m_lastError = messageOf(e);
        return DAO_FAILED;
    }
    m_lastError.clear();
    return DAO_OK;
}

int CDaoDatabasePool::CommitAll() { return EndTransaction(true); }

int CDaoDatabasePool::RollbackAll() { return EndTransaction(false); }

int CDaoDatabasePool::CloseAll()
{
    if (!m_workspace) return DAO_FAILED;
    try {
        m_workspace->close();  // rolls back an open transaction
    } catch (const std::exception& e) {
        m_lastError = messageOf(e);
    }
    m_inTransaction = 0;
    m_entries.clear();
    m_workspaceOpen = false;
    return DAO_OK;
}

int CDaoDatabasePool::CompactDatabaseFile(const QString& path)
{
    if (path.isEmpty()) return DAO_NULL_ARGUMENT;
    if (!QFileInfo(path).isFile()) return DAO_FILE_NOT_FOUND;
    try {
        // Keeps the original (as ".ORG") until the compacted ".NEW" copy has its name, and puts
        // it back on any failure.
        db::compactDatabaseFile(path);
    } catch (const std::exception& e) {
        m_lastError = messageOf(e);
        return DAO_FAILED;
    }
    return DAO_OK;
}
