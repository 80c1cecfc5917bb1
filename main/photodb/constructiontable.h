#pragma once
// CConstructionTable: the work-information database "Construction.mdb" of a work (in the folder
// set with SetFolder): its file, its schema built from the delivery standard's work-information
// items (InformationCategory 0), the table TBL_CONSTRUCT_NOT_CONVERT, and typed reads and writes
// of one item value in the current row.
//
// Schema: every work-information item has the value column "ID_<ItemID>" in the table its
// definition names (DBTableName). A table is created with one Long key column "No_<SubIndex k
// Item>" per key level of the item that creates it; the key columns of an existing table are
// never changed, only missing value columns are added.
//
// "Opening the file itself": without an attached database, an operation takes the file's database
// from the application's pool (GetApplicationDatabasePool) and lets go of it before it returns,
// so every change lies in the pool's transaction and is kept or dropped with the next save or
// discard. Only without a pool is the file opened privately (and closed again). A caller that
// holds the pool's database may attach it first. The schema steps are the exception: they open
// the file privately and keep their tables and columns at once, before the pool has the file.
//
// Results are the codes of daoresult.h (0 success); nothing is shown. Short-lived local objects,
// user-interface thread.
#include "daotable.h"
#include "itemvaluerecord.h"
#include "notconvertrecord.h"

#include <QString>

class CConstructionTable : public CDaoTable {
public:
    static constexpr const char* kFileName = "Construction.mdb";
    static constexpr const char* kMainTable = "TBL_CONSTRUCT_MAIN";
    static constexpr const char* kNotConvertTable = "TBL_CONSTRUCT_NOT_CONVERT";

    CConstructionTable() = default;
    ~CConstructionTable() override;

    // <folder>/Construction.mdb
    QString DatabasePath() const;
    // The folder of the standards' item databases (the document's standard folder).
    void SetStandardFolder(const QString& folder) { m_standardFolder = folder; }
    QString GetStandardFolder() const { return m_standardFolder; }
    // The standard whose items AddItemTables last added (kept at most 254 code page 932 bytes).
    QString GetStandardName() const { return m_standardName; }

    // Creates an empty file. 0; 21 it exists (untouched); the code of CreateDatabaseFile; a
    // file left behind by a failed creation is deleted (27 when that fails).
    int CreateConstructionDatabaseFile();
    // Creates TBL_CONSTRUCT_NOT_CONVERT or adds its missing columns. 0; 24 no file; the first
    // failure otherwise (the table definition and a database opened here are closed on every way).
    int CreateNotConvertTable();
    // Adds the tables and value columns of the standard's work-information items (the standard's
    // item database is <standard folder>/<standardName>.MDB). 0; 2 no name; 24 the file or the
    // item database is missing; otherwise the last failure of an item (the pass goes on) or the
    // code that ended reading the item database. What was made so far stays; running again adds
    // what is still missing.
    int AddItemTables(const QString& standardName);

    // Opens a query (sql empty: all rows of TBL_CONSTRUCT_MAIN). 51 when one is open; the file is
    // taken as described above when no database is attached (and let go again on failure).
    int OpenConstructMain(int openType, int options, const QString& sql = QString());
    int OpenNotConvert(int openType, int options);
    int OpenNotConvertByItem(int openType, int options);  // ordered by ItemID
    // Reads the columns of the current row in the record's order; the first failure (69 Null
    // included) ends the read. 2; 52; 53.
    int ReadNotConvertRow(NotConvertRecord* record);
    // Writes the record into the current row, one edit per column; the first failure ends it.
    // Texts longer than 255 characters are cut.
    int WriteNotConvertRow(NotConvertRecord record);

    // Opens the rows of the request's table (Definition.DBTableName) whose first KeyCount keys
    // equal the request's keys (all rows without keys). 2 no request or a table name that cannot
    // be written into SQL; 51; the query's code.
    int OpenItemTableRows(int openType, int options, const ItemValueRecord* request);
    // Typed read and write of column "ID_<itemId>" in the current row (see itemvaluerecord.h).
    // 52 without a query; 2 without a buffer (reads only).
    int GetItemValues(qint32 itemId, int dataType, void* buffer, int bufferSize);
    int SetItemValues(qint32 itemId, int dataType, const void* buffer);

protected:
    // Uses the attached database or takes the file (pool, else private). *openedHere tells the
    // caller to let go of it with CloseDatabase. 24 no file; 25 it could not be had.
    int useFile(bool exclusive, bool readOnly, bool* openedHere);
    // The same for the schema steps (CreateNotConvertTable, AddItemTables): a private connection
    // whose changes are kept at once, before the pool opens the file (CDaoTable::UseSchemaDatabase).
    int useSchemaFile(bool* openedHere);
    // An item table's value column: its type, size and default from the definition.
    int addValueColumn(const ItemDefinition& def);

    QString m_standardFolder;
    QString m_standardName;
};

// A table or column name in brackets for Jet SQL; empty when the name cannot be written so
// (empty, or holding a bracket or a control character).
QString JetBracketName(const QString& name);
