#pragma once
// Table, field and index descriptions with the DAO field types. A table is described once and
// created whole (Database::createTable); an existing table gets fields and indexes one at a time
// (Database::addField, Database::createIndex). The DAO type of each field is kept in the
// column's declared type, so reading a database back gives the same types.
#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// DAO's numbers for the field types.
enum class FieldType : int {
    Boolean = 1,     // stored 0 / -1 (True is -1)
    Byte = 2,
    Integer = 3,     // 16-bit
    Long = 4,        // 32-bit
    Currency = 5,    // stored as a number with four decimals
    Single = 6,
    Double = 7,
    Date = 8,        // stored as text "yyyy-MM-dd hh:mm:ss"
    Binary = 9,
    Text = 10,       // size = characters, at most 255
    LongBinary = 11,
    Memo = 12,
};

// DAO field attributes that change what is created.
enum FieldAttribute : int {
    AttrFixed = 1,
    AttrVariable = 2,
    AttrAutoIncrement = 16,
    AttrUpdatable = 32,
};

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;            // Text: characters (0 means 255); others: ignored
    int attributes = AttrUpdatable;
    QString defaultValue;    // a Jet default literal: a number, a quoted text, True/False; empty = none
    bool required = false;   // NOT NULL
};

struct IndexInfo {
    QString name;
    QStringList fields;      // in key order; a leading '-' makes a field descending
    bool primary = false;
    bool unique = false;     // a primary index is unique whatever this says
};

class TableDef {
public:
    TableDef() = default;
    explicit TableDef(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Appends a field; false when a field of that name (width and case ignored) exists.
    bool appendField(const FieldInfo& field);
    bool appendIndex(const IndexInfo& index);

    const QList<FieldInfo>& fields() const { return m_fields; }
    const QList<IndexInfo>& indexes() const { return m_indexes; }

    // Index of the field whose name matches regardless of width and case; -1 when none.
    int fieldIndex(const QString& name) const;
    int indexIndex(const QString& name) const;

private:
    QString m_name;
    QList<FieldInfo> m_fields;
    QList<IndexInfo> m_indexes;
};

// The declared SQLite column type that keeps the DAO type ("BOOLEAN", "VARCHAR(50)", ...).
QString declaredType(FieldType type, int size);
// The DAO type and size for a declared column type, also for Jet DDL names (YESNO, COUNTER,
// TEXT(50), ...). Unknown or empty types give Memo.
FieldType fieldTypeFromDeclared(const QString& declared, int* size = nullptr);

}  // namespace db
