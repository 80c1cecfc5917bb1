#pragma once
// Several database files in one transaction: one SQLite connection, each file attached, with
// rollback journals, so that commit and rollback are all-or-nothing over every file, also when
// the process dies in the middle of the commit (SQLite's super-journal; recovery happens when a
// file is next opened). The connection's own main file is an empty anchor file created beside
// the first database opened (or in anchorFolder), named ".rzws-<pid>-<n>.db", and removed when
// the workspace closes; SQLite keeps its super-journal beside it during a commit.
// Used on one thread. Every failure throws DbError.
#include "database.h"

#include <QList>
#include <QString>
#include <memory>

namespace db {

class Workspace {
public:
    explicit Workspace(QString anchorFolder = {});
    ~Workspace();  // rolls back an open transaction and closes every database
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Opens a file into the workspace. Opening a file that is open already (same canonical path)
    // gives another handle on the same attached file. A file opened while a transaction is open
    // joins the transaction, also when unsaved changes are pending. Errors as Database::open;
    // 3048 beyond 10 files (SQLite's limit of attached files in this build).
    std::unique_ptr<Database> openDatabase(const QString& path, int flags = Database::Shared);

    void begin();
    // Makes every change since begin permanent in all files at once. On failure (full disk,
    // lock) the files stay as at the last save; when SQLite kept the transaction, it stays open
    // and the commit can be tried again (inTransaction() tells).
    void commit();
    void rollback();
    bool inTransaction() const;

    // Rolls back an open transaction and closes every database of the workspace; the handles
    // the caller holds become closed. The workspace can open databases again afterwards.
    void close();
    int openDatabaseCount() const { return int(m_open.size()); }

private:
    friend class Database;
    void ensureConnection(const QString& firstPath);
    void forget(Database* db);

    QString m_anchorFolder;
    std::shared_ptr<detail::Connection> m_conn;
    QList<Database*> m_open;
    bool m_pendingBegin = false;  // begin() before any file was open
};

// Builds a transaction object that rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    explicit Transaction(Workspace& ws);
    ~Transaction();
    void commit();

private:
    Database* m_db = nullptr;
    Workspace* m_ws = nullptr;
    bool m_done = false;
};

// How long a statement waits for another's lock before failing with 3008/3045 (milliseconds;
// default 2000). Applies to connections opened afterwards.
void setDefaultBusyTimeout(int ms);
int defaultBusyTimeout();

}  // namespace db
