#pragma once
// Result codes of the photo database layer: one table for every table, recordset and pool
// class. 0 is success; callers mostly test for non-zero. No operation of the layer shows a
// message; the caller decides whether and how to report a code.
#include <QtGlobal>

enum DaoResult : qint32 {
    DAO_OK = 0,
    // Nothing to do, not found, or failed without an engine error (nothing to close, no table
    // definition, recordset not open, row not found, no workspace or transaction, copy or
    // compaction failed).
    DAO_FAILED = 1,
    DAO_NULL_ARGUMENT = 2,            // a required argument is null, or an invalid date
    DAO_FILE_STORE_FAILED = 3,        // saved, but the photo file store could not be renewed
    DAO_NOT_WHOLE = 4,                // committed, but a file written does not read whole after it
    DAO_WORKSPACE_EXISTS = 11,        // the pool's workspace has already been created
    DAO_WORKSPACE_REFUSED = 12,       // the engine refused to create the pool's workspace
    DAO_FILE_EXISTS = 21,             // the database file to create already exists
    DAO_CREATE_FAILED = 22,           // the engine failed to create the database file
    DAO_DATABASE_OPEN = 23,           // a database is already open in this object
    DAO_FILE_NOT_FOUND = 24,          // the database file does not exist
    DAO_OPEN_FAILED = 25,             // the engine failed to open the file (or the pool gave none)
    DAO_NO_DATABASE = 26,             // no open database
    DAO_DELETE_FAILED = 27,           // deleting a half-made database file failed
    DAO_RECORDSET_NO_DATABASE = 28,   // the recordset wrapper has no database
    DAO_SQL_REFUSED = 29,             // the engine refused the SQL statement
    DAO_TABLE_EXISTS = 31,
    DAO_TABLEDEF_CREATE_FAILED = 32,
    DAO_TABLEDEF_OPEN = 33,           // a table definition is already open
    DAO_TABLE_NOT_FOUND = 34,
    DAO_TABLEDEF_OPEN_FAILED = 35,
    DAO_TABLEDEF_APPEND_FAILED = 36,
    DAO_FIELD_EXISTS = 41,
    DAO_FIELD_CREATE_FAILED = 42,
    DAO_INDEX_CREATE_FAILED = 46,
    DAO_RECORDSET_EXISTS = 51,        // a recordset is already open in this object
    DAO_NO_RECORDSET = 52,
    DAO_RECORDSET_NOT_OPEN = 53,
    DAO_NO_ROW = 54,                  // a move beyond the rows, or a query that found no row
    DAO_RECORDSET_OPEN_FAILED = 55,
    DAO_REQUERY_FAILED = 56,
    DAO_ADDNEW_FAILED = 57,
    DAO_ADDNEW_UPDATE_FAILED = 58,    // storing a new row, or cancelling it, failed
    DAO_DELETE_ROW_FAILED = 59,
    DAO_MOVE_FAILED = 60,
    DAO_MOVEFIRST_FAILED = 61,
    DAO_MOVELAST_FAILED = 62,
    DAO_MOVENEXT_FAILED = 63,
    DAO_MOVEPREV_FAILED = 64,
    DAO_EDIT_FAILED = 65,
    DAO_VALUE_REFUSED = 66,
    DAO_UPDATE_FAILED = 67,
    DAO_READ_FAILED = 68,             // also: a scan over the rows found no row with the keys
    DAO_VALUE_NULL = 69,              // the value is Null (the output is left unchanged)
    DAO_FIND_FAILED = 70,             // no (further) row matches, or the search failed
    DAO_BOF = 71,                     // the position is before the first row
    DAO_EOF = 72,                     // the position is after the last row
    DAO_NO_KEY = 92,                  // no row with the given key (PhotoID lookups)
};
