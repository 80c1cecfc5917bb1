#pragma once
// The definition of one numbered table as clsQuorlan::GetTableDef hands it out: its current
// fields and indexes, and AppendField, which adds a column to the table in the file at once
// (inside the database's open transaction, so a close that discards takes it back).
// Refers to the component's open database; once that database is closed every call fails.
#include "tabledef.h"

#include <QString>
#include <memory>

namespace db {
class Database;
}

class QuorlanTableDef {
public:
    QuorlanTableDef() = default;

    bool isValid() const { return !m_database.expired(); }
    int tableNumber() const { return m_table; }
    QString name() const { return m_name; }
    // The table's fields and indexes as the file holds them now; empty when no longer open.
    db::TableDef definition() const;
    // Adds the field as a new column of the table. False (and LastError) when the database is
    // closed, the field exists or the engine refuses.
    bool AppendField(const db::FieldInfo& field);
    QString lastError() const { return m_lastError; }

private:
    friend class clsQuorlan;
    std::weak_ptr<db::Database> m_database;
    int m_table = -1;
    QString m_name;
    QString m_lastError;
};
