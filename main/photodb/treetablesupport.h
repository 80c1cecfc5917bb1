#pragma once
// Helpers shared by the tree and search-result table classes (not part of their interface).
#include "daorecordsetex.h"
#include "daotable.h"
#include "treenoderecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace treetable {

// The conditions for a list of numbers: terms made with termFormat ("%1" is the number), at most
// 50 per condition, joined with " OR ". An empty list gives one empty condition.
inline QStringList batchedConditions(const QList<qint32>& numbers, const QString& termFormat)
{
    QStringList out;
    if (numbers.isEmpty()) return {QString()};
    for (qsizetype start = 0; start < numbers.size(); start += 50) {
        QStringList terms;
        for (qsizetype i = start; i < numbers.size() && i < start + 50; ++i) terms << termFormat.arg(numbers[i]);
        out << terms.join(QStringLiteral(" OR "));
    }
    return out;
}

// Runs one statement per condition (statementFormat's "%1" is the condition) until one fails.
inline int runBatched(CDaoTable& table, const QString& statementFormat, const QStringList& conditions)
{
    for (const QString& condition : conditions) {
        const int rc = table.Execute(statementFormat.arg(condition), dbConsistent);
        if (rc != DAO_OK) return rc;
    }
    return DAO_OK;
}

// Appends one Long column of every row of the table's open recordset to out, first to last.
// 0, or the first failing read.
inline int collectLongColumn(CDaoTable& table, const QString& column, QList<qint32>* out)
{
    if (table.GetRecordCount() <= 0) return DAO_OK;
    int rc;
    for (rc = table.MoveFirst(); rc == DAO_OK; rc = table.MoveNext()) {
        qint32 n = 0;
        if ((rc = table.GetRecordsetEx()->GetFieldLong(column, &n)) != DAO_OK) return rc;
        out->append(n);
    }
    return rc == DAO_EOF ? DAO_OK : rc;
}

// Writes ViewOder of every row of the table's open recordset from orders (number in keyColumn ->
// position). tooFewRows is returned, nothing written, when the recordset has fewer rows than
// orders. Every row is tried: the result is the last row's (1 for a number without an order).
// The recordset stays open.
int writeViewOrders(CDaoTable& table, const QString& keyColumn, const ViewOrderList& orders, int tooFewRows);

// One column of a new table's definition.
struct ColumnSpec {
    const char* name;
    int type;
    int size;
    int attributes;
    int index;  // 0 none, 1 plain, 2 unique
};

// Creates folder + fileName with one table of the given columns and closes it again; extra (may
// be empty) runs on the open file before it is closed (e.g. a first row).
// 0; 21 the file exists; 1 any other failure (the half-made file is deleted; 27 when the
// deletion fails).
int createSingleTableFile(CDaoTable& table, const QString& fileName, const QString& tableName,
                          const QList<ColumnSpec>& columns, int (*extra)(CDaoTable&, void*) = nullptr,
                          void* context = nullptr);

// Adds the columns to the open table definition. 0 or the first failure.
int createColumns(CDaoTable& table, const QList<ColumnSpec>& columns);

}  // namespace treetable
