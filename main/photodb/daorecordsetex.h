#pragma once
// CDaoRecordsetEx: one query of a work database (a recordset of the engine layer) with typed
// reads and writes by column name or number, moves, and finds by a column=value filter.
//
// Every operation returns a result code of the database layer (daoresult.h; 0 = success); the
// engine's DbError is caught around each engine call and never leaves the wrapper. Column names
// match regardless of character width and case (the engine's rule).
//
// Each column write is one complete edit of the current row (edit, assign, store). A failed write
// leaves the row as stored before it (the half-made edit is dropped).
//
// The wrapper does not own the database; it owns its recordset. User-interface thread only.
#include "daoresult.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

namespace db {
class Database;
class Recordset;
class Workspace;
}  // namespace db

// The engine layer's objects under the names the database layer uses for them.
using CDaoDatabase = db::Database;
using CDaoRecordset = db::Recordset;
using CDaoWorkspace = db::Workspace;

// A date and time as the database layer passes it. All six 0 stands for no date (Null).
struct DbDateTime {
    qint32 year = 0;
    qint32 month = 0;
    qint32 day = 0;
    qint32 hour = 0;
    qint32 minute = 0;
    qint32 second = 0;

    bool isNull() const { return !year && !month && !day && !hour && !minute && !second; }
    friend bool operator==(const DbDateTime&, const DbDateTime&) = default;
};

// DAO's open types and options as the callers pass them.
enum : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbReadOnly = 4,
    dbConsistent = 32,
};

class CDaoRecordsetEx {
public:
    CDaoRecordsetEx();
    virtual ~CDaoRecordsetEx();  // as Close
    CDaoRecordsetEx(const CDaoRecordsetEx&) = delete;
    CDaoRecordsetEx& operator=(const CDaoRecordsetEx&) = delete;

    // --- Opening and closing ---
    // Closes an open recordset first; returns the previous database.
    CDaoDatabase* SetDatabase(CDaoDatabase* database);
    CDaoDatabase* GetDatabase() const { return m_database; }
    // 0; 2 sql null; 28 no database; 26 database not open; 55 the engine refused the query;
    // 56 the query could not be run again. On an open wrapper the query is run again (requery)
    // and the new text, type and options are not used. After success the row count is complete
    // and the first row is current.
    int Open(int openType, const QString& sql, int options);
    // The same with values bound to the query's "?" placeholders in order: one query text serves
    // every value, so its translation and prepared statement are made once and reused.
    int Open(int openType, const QString& sql, int options, const QVariantList& params);
    // Runs the open query again with other values bound to its placeholders; the first row is
    // current. 0; 53 not open; 56 the query could not be run again.
    int Requery(const QVariantList& params);
    int Close();  // always 0
    bool IsOpen() const;
    CDaoRecordset* GetRecordset() const { return m_recordset.get(); }

    // --- Moving ---
    int GetRecordCount() const;  // -1 when not open
    int MoveFirst();             // 0; 53; 61
    int MoveLast();              // 0; 53; 62
    int MoveNext();              // 0; 53; 72 now after the last row; 63
    int MovePrev();              // 0; 53; 71 now before the first row; 64
    // 0 (also for 0 rows, without a move); 53; 54 more rows forward than the query has; 60.
    int Move(int rows);

    // --- Adding and deleting ---
    // Stores a new empty row (defaults or Null) and makes it current. 0; 1 not open; 57; 58.
    int AddNewRecord();
    // A new row of TBL_PHOTO_MAIN with the given PhotoID; the photo items ID_19, ID_18, ID_1,
    // ID_2, ID_3, ID_5 and ID_1085 (those present) start as empty texts. 0; 1; 57; 66 the id was
    // refused (the row is not stored); 58.
    int AddNewPhotoRow(qint32 photoId);
    // Deletes the current row and moves to the next (possibly after the last row).
    // 0; 53; 71 before the first row; 72 after the last row; 59.
    int Delete();

    // --- Writing a column of the current row: 0; 2 name null; 53; 65 no row to edit; 66 the
    // value was refused (unknown column, value that does not fit); 67 the row was not stored.
    int SetFieldValue(const QString& column, const QVariant& value);
    int SetFieldByte(const QString& column, quint8 value);
    int SetFieldShort(const QString& column, qint16 value);
    int SetFieldLong(const QString& column, qint32 value);
    int SetFieldDouble(const QString& column, double value);
    int SetFieldBool(const QString& column, int value);  // True exactly for 1
    int SetFieldString(const QString& column, const QString& value);
    // All six 0 writes Null; 2 (nothing written) when the six fields form no valid date.
    int SetFieldDate(const QString& column, DbDateTime value);
    int SetFieldNull(const QString& column);
    int SetFieldValueAt(int column, const QVariant& value);  // 53; 65; 66; 67; 0
    int SetFieldLongAt(int column, qint32 value);
    // Several columns of the current row in one store: all of them or, on a failure (the codes
    // of SetFieldValue), none.
    int SetFieldValues(const QList<QPair<QString, QVariant>>& values);

    // --- Reading a column of the current row: 0; 2 name or output null; 53; 68 unreadable
    // (unknown column, no current row); 69 Null. On 68 and 69 the output keeps its value
    // (GetFieldString: empty).
    int GetFieldValue(const QString& column, QVariant* value) const;
    int GetFieldByte(const QString& column, quint8* value) const;
    int GetFieldShort(const QString& column, qint16* value) const;
    int GetFieldLong(const QString& column, qint32* value) const;
    int GetFieldDouble(const QString& column, double* value) const;
    int GetFieldBool(const QString& column, int* value) const;  // 1 when not zero, else 0
    int GetFieldString(const QString& column, QString* value) const;
    int GetFieldDate(const QString& column, DbDateTime* value) const;
    int GetFieldValueAt(int column, QVariant* value) const;
    int GetFieldLongAt(int column, qint32* value) const;

    // --- Finding rows by the filter column=value ---
    // value is a number ("%ld") or a Jet string expression (CDaoTable::MakeSqlString).
    // 0 found (current row); 1 none, or not open; 2 either null; 70 the engine failed.
    int FindFirst(const QString& column, const QString& value);
    int FindFirstAgain();  // 0 found; 70 not found, not open or engine failure
    int FindNext();        // 0 found; 70 no further row or engine failure
    const QString& GetFilter() const { return m_filter; }

private:
    int WriteValue(int column, const QVariant& value);
    // Edit, the values set, Update: the columns by number (-1 is refused); none written on a failure.
    int writeValues(const std::pair<int, const QVariant*>* values, qsizetype count);
    // Stores the row that addNew started and makes it current; 58 (edit dropped) when refused.
    int storeNewRow();

    CDaoDatabase* m_database = nullptr;
    std::unique_ptr<CDaoRecordset> m_recordset;
    QString m_filter;
};

// Conversions between DbDateTime and the engine's date values. An invalid date gives false.
bool DbDateTimeToQDateTime(const DbDateTime& in, QDateTime* out);
DbDateTime DbDateTimeFromQDateTime(const QDateTime& dt);

// Reads one column of the current row into a field with one of the typed getters
// (&CDaoRecordsetEx::GetFieldLong, ...): a Null column leaves the field as it was and counts as
// read; any other failure is returned.
template <typename T, typename Reader>
int ReadFieldInto(const CDaoRecordsetEx& rs, Reader reader, const QString& column, T* field)
{
    T value{};
    const int rc = (rs.*reader)(column, &value);
    if (rc == DAO_OK) *field = value;
    return rc == DAO_VALUE_NULL ? DAO_OK : rc;
}
