#pragma once
// Row access of the editor's readers and writers over the program's database component: a table
// opened for the length of one reading or writing, a walk over the rows of one key, reads of
// columns that may be Null. Failures throw db::DbError with the component's text.
#include "clsquorlan.h"

#include <QVariant>
#include <functional>

namespace layoutedit {

// A column name written in the source.
inline QString col(const char* name) { return QString::fromUtf8(name); }

class OpenedTable {
public:
    explicit OpenedTable(int table);  // throws when the table does not open
    ~OpenedTable();
    OpenedTable(const OpenedTable&) = delete;
    OpenedTable& operator=(const OpenedTable&) = delete;

    QuorlanRecordset& rs() { return m_rs; }
    // Visits the rows whose leading key columns equal `keys`, in key order.
    void forEach(const QVariantList& keys, const QStringList& keyColumns, const std::function<void()>& visit);
    // Adds one row; `fill` sets its columns.
    void add(const std::function<void(db::Recordset&)>& fill);

private:
    int m_table;
    QuorlanRecordset m_rs;
};

// A column's value; `fallback` when the column is Null.
QVariant columnOr(const QuorlanRecordset& rs, const QString& column, const QVariant& fallback = {});

}  // namespace layoutedit
