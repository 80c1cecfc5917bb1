#pragma once
// One database file: either opened on its own (its own connection; like a database of the
// engine's default workspace) or opened through a Workspace (attached to the workspace's
// connection, inside its transaction). Every failure throws DbError with a DAO error number.
// Used on one thread. Recordsets opened on a database must not outlive the engine objects they
// came from in use: once the database is closed they refuse with 3420. A database that its
// workspace closed (Workspace::close) refuses every use with 3420 too, naming its file; such a
// use is a holder that kept the object past the close, and is counted (staleUseCount) and
// logged.
#include "recordset.h"
#include "tabledef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace db {

namespace detail {
class Connection;
}
class Workspace;

class Database {
public:
    enum OpenFlag { Shared = 0, Exclusive = 1, ReadOnly = 2 };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates an empty database file. 3204 when the file exists; 3026/3043/3051 when it cannot
    // be written. The file is closed again. An interrupted compaction of the file is repaired
    // first, so a file that only lost its name for a moment is found, not made anew.
    static void create(const QString& path);
    // When create made this file (canonical path) in this process, its modification time then
    // (a new, empty database, not the data of an earlier run); invalid otherwise.
    static QDateTime createdInThisProcess(const QString& path);

    // Opens the file on a connection of its own (outside any workspace transaction).
    // 3024 missing file, 3343 not a database, 3049 damaged, 3045 in use (locked exclusively by
    // another), 3051 no permission. The object must be closed (or new) first.
    void open(const QString& path, int flags = Shared);
    // Closes; an open transaction of a database opened on its own is rolled back. Idempotent.
    void close();
    bool isOpen() const;
    // Closed by its workspace's close (not by its own holder).
    bool wasClosedWithWorkspace() const { return m_closedWithWorkspace; }
    QString path() const { return m_path; }
    bool isReadOnly() const { return m_flags & ReadOnly; }
    Workspace* workspace() const { return m_workspace; }

    // Transactions of a database opened on its own (a workspace database takes the workspace's).
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

    // Runs one Jet SQL statement; values are bound to the "?" placeholders in order. Table and
    // column names match regardless of width and case. Returns the number of rows changed.
    int execute(const QString& jetSql, const QVariantList& params = {});
    // The first column of the first row (null when no row).
    QVariant scalar(const QString& jetSql, const QVariantList& params = {});
    // A recordset on a table name (Table type, or any type) or a Jet SELECT statement.
    std::unique_ptr<Recordset> openRecordset(const QString& source, RecordsetType type = RecordsetType::Dynaset,
                                             int options = 0, const QVariantList& params = {});
    // A Table recordset already in the order of one of its indexes (empty: none), its rows read
    // once; the same as openRecordset followed by Recordset::setIndex, which reads them twice.
    // 3800 when the table has no index of that name.
    std::unique_ptr<Recordset> openTableOnIndex(const QString& table, const QString& indexName, int options = 0);

    // Tables of the file in creation order (SQLite's internal tables left out).
    QStringList tableNames() const;
    // The table's own name for a name matched regardless of width and case; empty when none.
    QString findTable(const QString& name) const;
    // The table's description (fields with DAO types, indexes). 3265 when there is no such table.
    TableDef tableDef(const QString& name) const;
    // Creates the table with its fields and indexes. 3010 when a table of that name exists;
    // 3191 when a field name repeats.
    void createTable(const TableDef& def);
    // Adds a field to an existing table (and its index when given). 3265 no table; 3191 the
    // field exists. An auto-increment field cannot be added to an existing table (3164).
    void addField(const QString& table, const FieldInfo& field);
    void createIndex(const QString& table, const IndexInfo& index);
    void dropTable(const QString& table);

    // The file's application number (SQLite's user version; create sets 1). Written inside the
    // open transaction, it is committed with the rest of it. The pool keeps its save number here.
    int userVersion() const;
    void setUserVersion(int value);

    // Reads the whole file and reports what is damaged: empty when sound. Slow on big files.
    QString checkIntegrity() const;

    // Whether the file's write lock can be had now (waiting as long as a statement waits for a
    // lock): false while another connection holds it, writing the file or keeping it to write
    // (another program's BEGIN IMMEDIATE). The lock is given back at once; nothing is written.
    // Only for a database opened on its own outside a transaction; a read-only one answers true.
    bool writeLockFree();
    // Whether this connection holds the file's write lock (changes of its transaction are
    // pending in it).
    bool isWriting() const;

    // The engine side, for the recordsets of this database.
    detail::Connection* connection() const { return m_conn.get(); }
    std::shared_ptr<detail::Connection> sharedConnection() const { return m_conn; }
    const QString& schema() const { return m_schema; }

private:
    friend class Workspace;
    void checkOpen() const;
    void markClosed();

    bool m_closedWithWorkspace = false;
    std::shared_ptr<detail::Connection> m_conn;
    std::shared_ptr<bool> m_alive;
    QString m_schema;
    QString m_path;
    int m_flags = 0;
    Workspace* m_workspace = nullptr;
};

// Uses refused since the start because the database's workspace had closed it (see above).
int staleUseCount();

// A "-wal" (with its "-shm") beside a database file in rollback mode was written by something else:
// the programs never use write-ahead logging, and the engine would play it into the file at its
// first read. Moves them aside (renamed, never opened, to "<name>-wal.stray", numbered when taken)
// unless this process has the file open. Every opening through this layer does it first. The
// names as they stand now, each "old name -> new name"; remembered for takeSetAsideSideFiles too.
QStringList setAsideStraySideFiles(const QString& path);
// The file's own journal that a kill left and this user may read but not write (an earlier build,
// or another program, made it in its maker's own group): given the folder's group and mode by a
// copy of this user's at its name, so the engine's next opening plays it back. Nothing is set
// aside and nothing is named. Every opening through this layer does it first, and so does every
// other database a program opens (the server's). True when a journal was taken over.
bool takeOverJournalOfTheFile(const QString& path);
// The user who made the journal a kill left beside the file when this user may not even read it
// (an earlier build made it in its maker's own group, of the file's mode without the others'
// rights): the engine cannot open the file until that user's start plays it back. Judged by the
// journal standing there as a regular file, this user's read of it refused and no writer holding
// the file's lock (a writer still at work keeps its journal); empty otherwise.
QString makerOfAJournalNotToBeRead(const QString& path);
// A file whose only fault is its indexes that cannot be mended where it lies (this user may only
// read it, a read-only medium, a full disk): every later opening of it in this process reads an
// image of it held in memory, its tables as the file holds them and its indexes made again from
// them there; nothing is ever written to the file through such an opening. read false ends it
// for that file.
void readThroughMendedImage(const QString& path, bool read = true);
// Ends every such reading for the openings that follow.
void forgetMendedImages();
// What the openings set aside since the last call (for the program to name), emptied.
QStringList takeSetAsideSideFiles();
// Notes names set aside by another step ("old name -> new name") for takeSetAsideSideFiles.
void noteSetAsideFiles(const QStringList& moved);

// The journals that another program removed under an open transaction of this process, found
// at its commit (which went through: the engine removes the journal as the commit's last step),
// as paths; emptied. A journal removed under a transaction leaves its files unguarded against a
// stop in the middle of the commit: the program names it.
QStringList takeJournalsRemovedUnderCommit();

// Column definition text for a field (also used by tests that build the same table by hand).
QString columnSql(const FieldInfo& field, bool autoKey);
QString quoteName(const QString& name);

}  // namespace db
