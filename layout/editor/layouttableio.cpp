/*
 * Resolves a table number to its schema entry and open database and runs SQL on it. ForEachRow
 * hands the rows of one key to a callback, which can read nullable columns through columnOr.
 * RowWriter builds its INSERT text once, in the constructor, and add reuses it for each row. Table
 * and column names are written into the SQL in brackets, whereas values are bound as parameters.
 */
#include "layouttableio.h"

#include "database.h"
#include "dberror.h"
#include "layoutquorlan.h"
#include "quorlancatalogue.h"
#include "recordset.h"

namespace layoutedit {

QVariant columnOr(const QuorlanRecordset& rs, const QString& column, const QVariant& fallback)
{
    const QVariant v = rs->value(column);
    return v.isNull() ? fallback : v;
}

RowWriter::RowWriter(int table, const QStringList& columns)
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
    if (schema) m_db = LayoutQuorlan().database(schema->database);
    if (!schema || !m_db) throw db::DbError(db::ErrTableNotFound, QStringLiteral("テーブル %1 を開けません。").arg(table));
    m_table = QLatin1Char('[') + schema->name + QLatin1Char(']');
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    // Columns A and B of table T give INSERT INTO [T] ([A],[B]) VALUES (?,?), so add needs one
    // value for each column.
    m_insert = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" ([") + columns.join(QStringLiteral("],[")) +
               QStringLiteral("]) VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

void ForEachRow(int table, const QStringList& keyColumns, const QVariantList& keys,
                const std::function<void(const QuorlanRecordset&)>& visit)
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
    const std::shared_ptr<db::Database> database = schema ? LayoutQuorlan().database(schema->database) : nullptr;
    if (!database || database->findTable(schema->name).isEmpty())
        throw db::DbError(db::ErrTableNotFound, QStringLiteral("テーブル %1 を開けません。").arg(table));
    QStringList where;
    // Two keys give [A]=? AND [B]=?. keyColumns must be at least as long as keys, and at least one
    // key is needed because WHERE is always written.
    for (int i = 0; i < keys.size(); ++i) where << QLatin1Char('[') + keyColumns[i] + QStringLiteral("]=?");
    const QString sql = QStringLiteral("SELECT * FROM [") + schema->name + QStringLiteral("] WHERE ") + where.join(QStringLiteral(" AND ")) +
                        QStringLiteral(" ORDER BY [") + schema->key.join(QStringLiteral("],[")) + QLatin1Char(']');
    const QuorlanRecordset rs(database->openRecordset(sql, db::RecordsetType::Snapshot, 0, keys).release());
    for (; !rs->isEOF(); rs->moveNext()) visit(rs);
}

void RowWriter::add(const QVariantList& values) { m_db->execute(m_insert, values); }

void RowWriter::removeLayout(qint32 code, qint16 lrType)
{
    m_db->execute(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE [レイアウトコード]=? AND [左右タイプ]=?"), {code, lrType});
}

}  // namespace layoutedit
