#pragma once
// The database component: opens the album database and the two layout libraries by number and
// hands out recordsets of the engine on their numbered tables (the tables and their numbers are
// QuorlanCatalogue's).
//
// Databases: 0 the user layout library (user folder + "Layout2.pho"), 1 the album database (work
// folder + the album's file name), 3 the template library (template folder + "Template.PHO",
// opened read only). Each open database holds one transaction from OpenDatabase to
// CloseDatabase: a close with discard 0 commits every change made since the open, discard 1
// rolls them all back.
//
// Result codes (QuorlanCode): 0 success; 5 success, the database was open already or the
// database to create exists (it is left as it is); 6 success of a close, the database was not
// open. Every other value is a failure, described by LastError() (also logged); a failure
// writes nothing.
//
// Recordsets are shared: the caller's reference keeps the object, but once its database is
// closed every use of it fails (engine error 3420). Table recordsets are opened on the table's
// key index, so Seek and the moves follow key order.
//
// Used on the main thread only.
#include "quorlancatalogue.h"
#include "quorlantabledef.h"

#include <QString>
#include <QVariantList>
#include <map>
#include <memory>

namespace db {
class Database;
class Recordset;
}

enum QuorlanCode : int {
    QrOk = 0,
    QrNoRow = 1,             // a move or seek found no row there
    QrUnknownDatabase = 2,   // not a database number of the component
    QrUnknownTable = 3,      // not a table number of the catalogue
    QrDatabaseNotOpen = 4,   // the table's database is not open
    QrAlreadyOpen = 5,       // success: open already / exists already
    QrNotOpen = 6,           // success of a close: was not open
    QrFileMissing = 7,
    QrFileDamaged = 8,       // not a database, or a damaged one
    QrFileInUse = 9,         // locked by another, or no permission
    QrBadName = 10,          // a database name that is not a plain file name
    QrTableMissing = 11,     // the file lacks the catalogue's table
    QrNumberInUse = 12,      // another file is open under that database number
    QrNoRecordset = 13,      // no recordset was passed
    QrEngineFailure = 14,    // any other engine failure (full disk, bad statement, ...)
};

// Directions of MoveRecord.
enum QuorlanMove : int { QrMoveNext = 1, QrMovePrevious = 2, QrMoveFirst = 3, QrMoveLast = 4 };

using QuorlanRecordset = std::shared_ptr<db::Recordset>;

class clsQuorlan {
public:
    clsQuorlan();
    ~clsQuorlan();  // rolls back and closes every open database
    clsQuorlan(const clsQuorlan&) = delete;
    clsQuorlan& operator=(const clsQuorlan&) = delete;

    void SetUserFolder(const QString& folder) { m_userFolder = folder; }
    void SetWorkFolder(const QString& folder) { m_workFolder = folder; }
    void SetTemplateFolder(const QString& folder) { m_templateFolder = folder; }
    QString GetWorkFolder() const { return m_workFolder; }
    QString GetUserFolder() const { return m_userFolder; }
    QString GetTemplateFolder() const { return m_templateFolder; }

    // name: the album's file name for 1; "Layout2.pho" or empty for 0; empty for 3 (the names
    // are fixed for the libraries). mode: 0, or -1 when a table definition is to be changed
    // (the same open here); it is not changed.
    int OpenDatabase(int number, QString& name, int& mode);
    // Brings the album database of the work folder up to the catalogue (missing tables and
    // columns are added, in a transaction of its own) before it is opened. 0 for the libraries.
    int PrepareDatabase(int number, QString& name);
    // discard 0 keeps (commit), 1 throws the changes away (rollback). When the commit fails the
    // database stays open with its changes, so the close can be tried again or discard.
    int CloseDatabase(int number, int discard);
    // Creates an empty album database (number 1) in the work folder: 5 when the file exists.
    int CreateDatabase(int number, QString& name);
    bool isDatabaseOpen(int number) const;

    // value is passed 0 and not changed. On success rs is a new table recordset on the key
    // index, positioned on the first row; any earlier recordset the caller held is released.
    int OpenTable(int table, QuorlanRecordset& rs, int& value);
    int CloseTable(int table);
    // 3 first, 1 next, 4 last (2 previous); QrNoRow when no row is there afterwards.
    int MoveRecord(int table, int direction, QuorlanRecordset& rs);
    // The row whose key equals the 1 to 5 leading key values. On QrNoRow the recordset stands
    // at its end (EOF), so a loop over it ends.
    int SeekRow(int table, QuorlanRecordset& rs, const QVariantList& keys);
    // The first row whose leading key columns are not less than the values (">=" in key order).
    // Callers then step with MoveRecord and compare the key columns themselves.
    int SeekFirst(int table, QuorlanRecordset& rs, const QVariantList& keys);
    void GetTableDef(int table, QuorlanTableDef& def, int& code);
    // A query (Jet SQL) on an open database; values are bound to its "?" placeholders.
    int OpenQuery(int number, const QString& sql, QuorlanRecordset& rs, const QVariantList& params = {});
    int CloseQuery(QuorlanRecordset& rs);

    // The text of the last failure (empty after a success).
    QString LastError() const { return m_lastError; }
    // The engine's error number (DbError) behind the last failure; 0 when it came from no engine
    // error or after a success.
    int LastEngineError() const { return m_lastEngineError; }
    // The file database 0 is opened from instead of the user folder's library (a private copy);
    // empty: the user folder's "Layout2.pho" again. Takes effect at the next open.
    void SetUserLibraryFile(const QString& path) { m_userLibraryFile = path; }
    // The file that database `number` is (or would be) opened from; empty when unknown.
    QString databasePath(int number, const QString& name) const;
    // The engine database behind an open database number (null when it is not open), so that a
    // caller can keep a change over several tables together under a savepoint.
    std::shared_ptr<db::Database> database(int number) const;

private:
    struct OpenDb {
        std::shared_ptr<db::Database> database;
        QString path;
    };
    int fail(int code, const QString& text);
    int succeed(int code = QrOk);
    int openFile(const QString& path, bool readOnly, std::shared_ptr<db::Database>& out);
    int seek(int table, QuorlanRecordset& rs, const QString& op, const QVariantList& keys);
    int resolvePath(int number, const QString& name, QString& path);

    QString m_userFolder, m_workFolder, m_templateFolder;
    std::map<int, OpenDb> m_open;
    std::map<int, int> m_tableOpens;  // table number -> opens not yet closed
    QString m_lastError;
    int m_lastEngineError = 0;
    QString m_userLibraryFile;
};
