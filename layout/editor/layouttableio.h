#pragma once
// Row access of the editor's readers and writers over the layout libraries the program's database
// component holds open: the rows of one key read with a bound query, rows added and a layout's
// rows removed with bound statements, columns that may be Null. Failures throw db::DbError.
#include "clsquorlan.h"

#include <QVariant>
#include <functional>

namespace layoutedit {

// A column name written in the source.
inline QString col(const char* name) { return QString::fromUtf8(name); }

// The rows of one key of a numbered table (user or template library), in key order, read with a
// bound query so that only those rows are read. Throws db::DbError when the table is not there.
// Visits hand out the recordset standing on each row.
void ForEachRow(int table, const QStringList& keyColumns, const QVariantList& keys,
                const std::function<void(const QuorlanRecordset&)>& visit);

// A column's value; `fallback` when the column is Null.
QVariant columnOr(const QuorlanRecordset& rs, const QString& column, const QVariant& fallback = {});


// Rows added to, and a layout's rows removed from, a user-library table with bound SQL on the
// library's open database: no recordset holds the table's rows meanwhile, so a save pays for
// the rows it writes, not for every row of the table. Throws db::DbError.
class RowWriter {
public:
    RowWriter(int table, const QStringList& columns);
    void add(const QVariantList& values);  // in the order of the columns
    void removeLayout(qint32 code, qint16 lrType);

private:
    std::shared_ptr<db::Database> m_db;
    QString m_table, m_insert;
};

}  // namespace layoutedit
