#pragma once
// Conversion between QVariant values and what is stored in SQLite, by DAO field type. Storage
// forms: Boolean 0/-1, integers, Currency a number rounded to four decimals, Date the text
// "yyyy-MM-dd hh:mm:ss", Text/Memo text, Binary bytes; Null is a null QVariant.
#include "tabledef.h"

#include <QVariant>

struct sqlite3_stmt;

namespace db {

// The text a date is stored as.
QString dateToStorage(const QDateTime& dt);
// Reads a stored date (the storage text, "y/m/d[ h:m:s]", ISO, or a Jet day number); invalid
// QDateTime when it is none of them.
QDateTime dateFromStorage(const QVariant& stored);

namespace detail {

// Storage form of a value bound into SQL without a known column type (bool -> -1/0, dates -> text).
QVariant toStorage(const QVariant& v);
// Storage form of a value written into a field of the given type; throws DbError 3421 when the
// value does not fit the type.
QVariant toStorage(const QVariant& v, FieldType type, const QString& fieldName);
// The same into a slot that held an earlier value of the field: the slot's own memory is reused
// where it can be (a date's text). Afterwards a Null is an invalid QVariant. On failure the slot
// keeps its earlier value.
void setStorage(QVariant& slot, const QVariant& v, FieldType type, const QString& fieldName);
// Binds values to ?1..?n (bool as -1/0, dates as their storage text); throws 3061 when the
// statement wants more values. The list must stay alive and unchanged until the statement is
// reset, and no other bindValues may run before that: texts are bound in place (the UTF-8 of
// the texts lives in one per-thread buffer that the next call reuses).
void bindValues(sqlite3_stmt* stmt, const QVariantList& values);
// The same over values held elsewhere (an edit buffer), without copying them into a list.
void bindValues(sqlite3_stmt* stmt, const QVariant* const* values, int count);
// One value, copied into the statement.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// A column of the current row: typed (type >= 1, a FieldType) or as SQLite holds it (type 0).
// With rawDates, a Date column is returned as stored (the text); callers convert on access,
// because building a local QDateTime costs a time-zone lookup per value.
QVariant readColumn(sqlite3_stmt* stmt, int column, int type, bool rawDates = false);

}  // namespace detail
}  // namespace db
