/*
 * Holds the shared steps for creating a one-table database file and for rewriting the view order
 * of an open recordset. Creation runs as a chain in which each step needs the success of the one
 * before, followed by closing and, on failure, deletion of the file.
 */
#include "treetablesupport.h"

#include <QFile>
#include <QHash>

namespace treetable {

int writeViewOrders(CDaoTable& table, const QString& keyColumn, const ViewOrderList& orders, int tooFewRows)
{
    if (table.GetRecordCount() < orders.size()) return tooFewRows;
    QHash<qint32, qint32> byNumber;
    // If a number occurs twice in orders, the later pair wins.
    for (const auto& p : orders) byNumber.insert(p.first, p.second);
    CDaoRecordsetEx* rs = table.GetRecordsetEx();
    int result = DAO_OK;
    if (table.GetRecordCount() > 0) {
        for (int rc = table.MoveFirst(); rc == DAO_OK; rc = table.MoveNext()) {
            qint32 n = 0;
            result = rs->GetFieldLong(keyColumn, &n);
            if (result != DAO_OK) continue;
            const auto it = byNumber.constFind(n);
            // A row whose number has no order is left unwritten, and the walk goes on, since only
            // rc steers the loop.
            result = it == byNumber.cend() ? DAO_FAILED : rs->SetFieldLong(QStringLiteral("ViewOder"), *it);
        }
    }
    return result;
}

int createColumns(CDaoTable& table, const QList<ColumnSpec>& columns)
{
    for (const ColumnSpec& c : columns) {
        DaoIndexRequest index;
        // An index value of 1 sets make only, 2 sets make and unique, and 0 passes no request at
        // all.
        index.make = c.index ? 1 : 0;
        index.unique = c.index == 2 ? 1 : 0;
        const int rc = table.CreateField(QString::fromLatin1(c.name), c.type, c.size, c.attributes, QString(),
                                         c.index ? &index : nullptr);
        if (rc != DAO_OK) return rc;
    }
    return DAO_OK;
}

int createSingleTableFile(CDaoTable& table, const QString& fileName, const QString& tableName,
                          const QList<ColumnSpec>& columns, int (*extra)(CDaoTable&, void*), void* context)
{
    const QString path = table.GetFolder() + fileName;
    int rc = table.CreateDatabaseFile(path);
    // Returning here keeps an existing file out of reach of the deletion at the end.
    if (rc == DAO_FILE_EXISTS) return DAO_FILE_EXISTS;
    if (rc != DAO_OK) return DAO_FAILED;
    // The new file is filled on a private, exclusive connection: nobody else has it yet, and a
    // failure removes it whole.
    rc = table.OpenDatabase(path, true, false);
    if (rc == DAO_OK) rc = table.CreateTableDef(tableName);
    if (rc == DAO_OK) rc = createColumns(table, columns);
    if (rc == DAO_OK) rc = table.AppendTableDef();
    table.CloseTableDef();
    // Runs only after the table definition has been appended, so a first row has a table to go
    // into.
    if (rc == DAO_OK && extra) rc = extra(table, context);
    table.CloseRecordset(0);
    // Closed before the deletion below, because Windows does not normally remove a file that is
    // still open.
    table.CloseDatabase();
    if (rc == DAO_OK) return DAO_OK;
    if (QFile::exists(path) && !QFile::remove(path)) return DAO_DELETE_FAILED;
    return DAO_FAILED;
}

}  // namespace treetable
