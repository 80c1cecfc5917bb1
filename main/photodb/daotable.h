#pragma once
// CDaoTable: the base of every accessor class that works on one database file of a work. It
// holds the database (borrowed from the pool with AttachDatabase, or opened privately with
// OpenDatabase), a table definition while a table is created or extended, the open query (a
// CDaoRecordsetEx) and the folder of the class's file.
//
// Every operation returns a result code of daoresult.h (0 = success); no engine error leaves an
// operation. No message is shown.
//
// Ownership: a database opened with OpenDatabase belongs to the object (CloseDatabase or the
// destructor closes it); an attached database belongs to the pool and is never closed here
// (CloseDatabase only lets go of it). The table definition and the query belong to the object.
// User-interface thread only.
//
// Texts enter SQL only as values: MakeSqlString gives a Jet string expression that evaluates to
// the text whatever it holds, or pass the value bound to a "?" placeholder (Execute's params).
#include "daorecordsetex.h"
#include "daoresult.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace db {
struct IndexInfo;
}

// The index made together with a column by CreateField: make = 1 creates it.
struct DaoIndexRequest {
    qint32 make = 0;
    qint32 primary = 0;
    qint32 unique = 0;
    qint32 foreign = 0;  // kept for the callers' records; no meaning here
};

// DAO's column types and attributes as the accessor classes create columns.
enum : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
    dbAutoIncrField = 16,
    dbUpdatableField = 32,
};

class CDaoTable {
public:
    CDaoTable();
    // Closes and destroys the query and the table definition; a privately opened database is
    // closed too, an attached one is left to the pool.
    virtual ~CDaoTable();
    CDaoTable(const CDaoTable&) = delete;
    CDaoTable& operator=(const CDaoTable&) = delete;

    // --- Database ---
    int SetFolder(const QString& folder);  // 0; 2 null
    const QString& GetFolder() const { return m_folder; }
    // Creates an empty database file (outside any transaction) and closes it.
    // 0; 2 null; 21 the file exists; 22 the engine failed.
    int CreateDatabaseFile(const QString& path);
    // Opens a file privately (outside the pool's transaction); the object owns it.
    // 0; 2 null; 23 a database is set and open (nothing changes); 24 no such file; 25 the engine
    // refused it (damaged, not a database, locked).
    int OpenDatabase(const QString& path, bool exclusive, bool readOnly);
    // Uses a database of the pool. 0; 2 null. A privately opened database is closed first.
    int AttachDatabase(CDaoDatabase* database);
    CDaoDatabase* GetDatabase() const { return m_database; }
    bool IsDatabaseOpen() const;
    // 0; 1 none set. Closes a privately opened database; lets go of an attached one.
    int CloseDatabase();
    static bool FileExists(const QString& path);
    // Runs a Jet SQL statement; values are bound to "?" in order. 0; 2 null; 26 no open
    // database; 29 refused. options: every caller passes dbConsistent (no other effect).
    int Execute(const QString& sql, int options = dbConsistent, const QVariantList& params = {});

    // --- Table definitions ---
    // Exact spelling (case counts); false without a name or database.
    bool TableExists(const QString& table) const;
    // 0; 2; 26; 31 the table exists; 32 refused.
    int CreateTableDef(const QString& table);
    // 0; 2; 26; 33 one is open; 34 no such table; 35 refused.
    int OpenTableDef(const QString& table);
    bool IsTableDefOpen() const;
    // Exact spelling among the columns of the table definition.
    bool FieldExists(const QString& column) const;
    // Adds a column (and with index->make == 1 a one-column index named like it). A text column
    // for n characters is made 2n + 1 long, at most 255; a default applies to text and memo
    // columns only. 0; 2 null name; 26; 41 the column exists; 1 no table definition; 42 the
    // column was refused; 46 the index was refused.
    int CreateField(const QString& column, int type, int size, int attributes, const QString& defaultText = QString(),
                    const DaoIndexRequest* index = nullptr);
    // An index named after the existing column of an existing table, when it has none yet
    // (an older file). 0; 26; 1 no table definition; 46 the index was refused.
    int EnsureFieldIndex(const QString& column);
    // An index over several columns of the open table definition, unless one over the same
    // columns in the same order is there: made at once for an existing table, with the table for
    // a new one. 0; 26; 1 no table definition; 46 the index was refused.
    int EnsureIndex(const QString& name, const QStringList& columns);
    // Creates the table of a new table definition. 0; 26; 1 none or without columns; 36 refused.
    int AppendTableDef();
    int CloseTableDef();  // 0; 1 none

    // --- The query ---
    int AddNewRecord();                      // 52; 1 not open; 57; 58; 0
    int DeleteRecord();                      // 52; as CDaoRecordsetEx::Delete
    int Move(int rows);                      // 52; as CDaoRecordsetEx::Move
    int MoveFirst();                         // 52; 53; 61
    int MoveNext();                          // 52; 53; 72 at the end; 63
    int MoveLast();                          // 52; 53; 62
    int GetRecordCount() const;              // -1 without an open query
    CDaoRecordset* GetRecordset() const;     // null unless the query is open
    CDaoRecordsetEx* GetRecordsetEx() const { return m_recordset.get(); }
    // 0 found; 1 none; 2 either null; 52; 53; 70.
    int FindFirst(const QString& column, const QString& value);
    int FindFirstAgain();  // 52; 53; 0; 70
    int FindNext();        // 52; 53; 0; 70
    // Closes and destroys the query; with closeDatabase 1 also CloseDatabase. Always 0.
    int CloseRecordset(int closeDatabase);

    // --- Texts in SQL ---
    // A Jet string expression that evaluates to source exactly: quoted runs joined by " & ",
    // with double quotes and vertical bars as Chr(34) and Chr(124); "" for an empty text.
    // Nothing in source can end the expression or change the statement; a NUL ends the text.
    // 0; 2 output null.
    static int MakeSqlString(const QString& source, QString* output);
    static QString MakeSqlString(const QString& source);

protected:
    // The query pattern of the derived classes: 51 when a query is set; without an open
    // database the class's file (folder + fileName) is taken from the application's pool, or
    // without a pool opened privately, shared, read-write (let go again when the query fails);
    // then the query is opened with the given type, SQL and options. Returns the wrapper's code
    // (24 no such file, 25 the file could not be had).
    int OpenQuery(const QString& fileName, int openType, const QString& sql, int options);
    // A file that belongs to the program, not to a work (the code tables): OpenQuery reads it
    // through a read-only connection of its own, never the pool's (which keeps safety copies of
    // the files it opens and writes them back).
    virtual bool IsProgramFile() const { return false; }
    // Opens the query on the attached database; when it fails and closeOnFailure is set (the
    // caller opened the database for this query) the database is closed again.
    int OpenRecordsetOnDatabase(int openType, const QString& sql, int options, bool closeOnFailure,
                                const QVariantList& params = {});
    // The class's own file for one operation: nothing when a database is open already; else the
    // application pool's database of path, so the work stays in the pool's transaction, or
    // without a pool a private open. *openedHere is set when this call attached or opened it (the
    // caller lets go with CloseDatabase). 24 no such file; 25 the pool could not open it; else the
    // private open's code.
    int UsePooledOrOwnDatabase(const QString& path, bool exclusive, bool readOnly, bool* openedHere);
    // The class's own file for a schema step (creating or upgrading tables and columns): nothing
    // when a database is open already; else a private, exclusive, read-write open whose changes
    // are kept at once, so that a discard of the work never takes a file's tables with it. Only
    // when the application pool holds the file already is the pool's database used (a private
    // writer beside it would wait for the pool's lock). Codes as UsePooledOrOwnDatabase.
    int UseSchemaDatabase(const QString& path, bool* openedHere);
    // A pool's database this table still held after the pool closed it is counted and logged
    // once, before the table takes the file again.
    void NoteHeldPastItsClose() const;
    // The test before a row is read or written: 52 without a query, 53 when it is not open, else 0.
    int RecordsetState() const;
    // The same after 2 for a missing output record.
    int CheckRead(const void* record) const { return record ? RecordsetState() : DAO_NULL_ARGUMENT; }

    CDaoDatabase* m_database = nullptr;
    std::unique_ptr<CDaoDatabase> m_ownedDatabase;  // set when OpenDatabase opened m_database
    struct TableDefState;
    std::unique_ptr<TableDefState> m_tableDef;
    std::unique_ptr<CDaoRecordsetEx> m_recordset;
    QString m_folder;

private:
    // Closes and drops the database that OpenDatabase opened (and any query on it).
    void closeOwnedDatabase();
    // Creates an index on the existing table and keeps it in the table's definition.
    int createIndexOnTable(const db::IndexInfo& idx);
};
