/*
 * Each call locks the weak reference into a shared one, which keeps the database object alive
 * until it returns, and turns db::DbError into a plain result.
 */
#include "quorlantabledef.h"

#include "database.h"
#include "dberror.h"

db::TableDef QuorlanTableDef::definition() const
{
    const auto database = m_database.lock();
    if (!database || !database->isOpen()) return {};
    try {
        return database->tableDef(m_name);
    } catch (const db::DbError&) {
        // Looks the same as a closed database to the caller; m_lastError stays as it was.
        return {};
    }
}

bool QuorlanTableDef::AppendField(const db::FieldInfo& field)
{
    const auto database = m_database.lock();
    if (!database || !database->isOpen()) {
        m_lastError = QStringLiteral("The database of table \"%1\" is no longer open.").arg(m_name);
        return false;
    }
    try {
        database->addField(m_name, field);
        // Otherwise an earlier failure's text would outlast this success.
        m_lastError.clear();
        return true;
    } catch (const db::DbError& e) {
        m_lastError = e.message();
        return false;
    }
}
