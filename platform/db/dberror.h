#pragma once
// Engine failures as the DAO error numbers the database layer above tests for. Every engine call
// of this library that fails throws DbError; the table and recordset classes above catch it and
// turn the number into their own result codes.
#include <QString>
#include <exception>
#include <string>

struct sqlite3;

namespace db {

// The DAO error numbers this engine reports.
enum DbErrorNumber : int {
    ErrNoCurrentRecord = 3021,       // no current record (BOF/EOF, or the row was deleted)
    ErrUpdateWithoutEdit = 3020,     // Update/CancelUpdate/SetValue without AddNew or Edit
    ErrDuplicateKey = 3022,          // a unique index or primary key would hold a value twice
    ErrFileNotFound = 3024,          // the database file does not exist
    ErrDiskFull = 3026,              // not enough space on disk (or file size limit reached)
    ErrReadOnly = 3027,              // the database or recordset is read-only
    ErrTableLocked = 3008,           // locked by another user while working on it
    ErrTableExists = 3010,           // the table to create exists
    ErrOutOfMemory = 3035,           // system resource exceeded
    ErrDiskIo = 3043,                // disk or network error
    ErrFileInUse = 3045,             // could not use the file: in use by another
    ErrTooManyDatabases = 3048,      // cannot open any more databases (10 files per workspace)
    ErrDamaged = 3049,               // the file is corrupt
    ErrCannotOpen = 3051,            // opened exclusively by another, or no permission
    ErrSyntax = 3075,                // the statement could not be understood
    ErrTableNotFound = 3078,         // no such table or query
    ErrTooFewParameters = 3061,      // an unknown name, or fewer bound values than placeholders
    ErrDeletedRecord = 3167,         // the current row was deleted
    ErrFieldExists = 3191,           // a field or index of that name exists
    ErrDatabaseExists = 3204,        // the database file to create exists
    ErrItemNotFound = 3265,          // item not found in this collection (field, table, index)
    ErrNotUpdatable = 3251,          // the operation is not supported for this recordset kind
    ErrNullInRequired = 3314,        // a required field is Null
    ErrUnrecognizedFormat = 3343,    // not a database file
    ErrObjectClosed = 3420,          // the database or recordset is no longer open
    ErrTypeConversion = 3421,        // a value that does not fit the field's type
    ErrTransaction = 3034,           // commit or rollback without a transaction
    ErrInvalidArgument = 3001,       // invalid argument (Seek operator, key count)
    ErrNoCurrentIndex = 3019,        // Seek without a current index
    ErrFieldNotUpdatable = 3164,     // the field cannot be written (expression, counter)
    ErrNotAnIndex = 3800,            // no index of that name in the table
};

class DbError : public std::exception {
public:
    DbError(int number, QString message);
    int number() const { return m_number; }
    const QString& message() const { return m_message; }
    // The engine's own result code (SQLite extended code) when the failure came from it, else 0.
    int engineCode() const { return m_engineCode; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // The error for the last failure on the connection; context names the file or statement.
    static DbError fromSqlite(sqlite3* db, int rc, const QString& context);
    // The same for a result code without a connection at hand.
    static DbError fromCode(int rc, const QString& detail, const QString& context);

private:
    int m_number;
    int m_engineCode = 0;
    QString m_message;
    std::string m_what;
};

}  // namespace db
