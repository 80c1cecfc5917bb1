/*
 * Takes a one-time snapshot of the table, view and column names in a database and returns a
 * function that looks names up in it through NameKey. The map sits behind a shared pointer that
 * the returned function holds, so copies of the function share it and a lookup runs no SQL. A null
 * db leaves the map empty.
 */
#include "jetsql.h"

#include "cp932.h"

#include <QHash>

#include <sqlite3.h>

#include <memory>

namespace {

QStringList column0(sqlite3* db, const char* sql, const QString& arg = QString())
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    const QByteArray a = arg.toUtf8();
    if (!arg.isNull()) sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

}  // namespace

JetNameResolver JetSchemaNameResolver(sqlite3* db)
{
    auto names = std::make_shared<QHash<QString, QString>>();
    if (db) {
        const QStringList tables =
            column0(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        for (const QString& t : tables) names->insert(NameKey(t), t);
        for (const QString& t : tables) {
            for (const QString& c : column0(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", t)) {
                const QString key = NameKey(c);
                // A column never replaces an entry: table and view names go in first and keep
                // their spelling.
                if (!names->contains(key)) names->insert(key, c);
            }
        }
    }
    return [names](const QString& name) { return names->value(NameKey(name)); };
}
