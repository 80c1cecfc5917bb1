#pragma once
// A recordset over a table or a Jet SELECT, of DAO's kinds:
// - Table: all rows of one table in the order of its current index (setIndex), Seek on that
//   index; updatable unless opened read-only.
// - Dynaset: the rows of a query; updatable when the query reads one table without grouping
//   (AddNew/Edit/Update/Delete write through to the table at once).
// - Snapshot: a fixed copy of the rows; read-only.
// The rows are read when the recordset opens, so RecordCount is complete at once. Rows added
// through a dynaset appear at its end; through a table recordset, at their index position.
// Failures throw DbError: 3021 no current record, 3167 the current row was deleted, 3265 no
// field of that name, 3020 Update/SetValue without AddNew/Edit, 3027 read-only, 3022 duplicate
// key, 3421 a value that does not fit the field, 3251 Seek on a non-table recordset.
// Field names match regardless of width and case. Values are QVariant; Null is a null QVariant.
#include "tabledef.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

namespace detail {
class Connection;
struct TableSchema;
}

enum class RecordsetType : int { Table = 1, Dynaset = 2, Snapshot = 4 };
// DAO's option numbers that change behaviour here.
enum RecordsetOption : int { OptReadOnly = 4, OptAppendOnly = 8, OptConsistent = 32 };
enum class EditMode : int { None = 0, InProgress = 1, Add = 2 };

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    RecordsetType type() const { return m_type; }
    bool isUpdatable() const { return m_updatable; }
    bool isOpen() const;
    void close();

    int recordCount() const { return int(m_rowids.size()); }
    bool isBOF() const { return m_pos < 0 || m_rowids.empty(); }
    bool isEOF() const { return m_pos >= int(m_rowids.size()); }
    // 0-based position of the current row; -1 when there is none.
    int absolutePosition() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows);

    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int i) const;
    FieldType fieldType(int i) const;
    int fieldSize(int i) const;
    int fieldIndex(const QString& name) const;  // -1 when none
    QVariant value(const QString& name) const;
    QVariant value(int i) const;
    void setValue(const QString& name, const QVariant& v);
    void setValue(int i, const QVariant& v);

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteCurrent();
    EditMode editMode() const { return m_editMode; }

    // Jet filter expression ("[PhotoID]=12", "StrComp([Name],\"a\",0)=0"); the match becomes the
    // current row. false (noMatch) when none: the position does not change.
    bool findFirst(const QString& criteria);
    bool findNext(const QString& criteria);
    bool findPrevious(const QString& criteria);
    bool findLast(const QString& criteria);
    bool noMatch() const { return m_noMatch; }

    // Table recordsets: the current index (by name, width and case ignored; 3800 when none) and
    // Seek with "=", ">=", ">", "<=", "<" over 1 to 5 leading key values. Setting the index
    // reorders the rows and makes the first current.
    void setIndex(const QString& indexName);
    QString index() const { return m_indexName; }
    bool seek(const QString& op, const QVariantList& keys);

    // Runs the query again; the first row becomes current.
    void requery();

private:
    friend class Database;
    Recordset() = default;
    void load();
    void checkAlive() const;
    void checkCurrent() const;
    void checkUpdatable() const;
    void endEdit();
    QString tableRef() const;
    QString orderBy() const;
    void refetch(qint64 rowid, QVariant* into);
    int positionOf(qint64 rowid);
    int sortedPositionOf(int excludeRow, const QVariant* rowValues);
    void insertRow(int at, qint64 rowid, std::vector<QVariant>&& values);
    void eraseRow(int at);
    bool find(const QString& criteria, int from, int step);

    struct Column {
        QString name;
        int type = 0;       // FieldType, 0 when the column has no declared type
        int size = 0;
        int base = -1;      // column of the base table; -1 for an expression
    };

    detail::Connection* conn() const;  // 3420 once the database is closed
    std::weak_ptr<detail::Connection> m_conn;
    std::weak_ptr<bool> m_alive;
    QString m_schema;
    bool m_readOnlyDb = false;
    RecordsetType m_type = RecordsetType::Dynaset;
    int m_options = 0;
    QString m_source;         // table name (Table) or the SQLite SQL
    QVariantList m_params;    // bound to the query
    std::shared_ptr<const detail::TableSchema> m_base;
    QString m_indexName;
    int m_indexNo = -1;
    bool m_updatable = false;
    bool m_hasRowid = false;
    bool m_closed = false;

    std::vector<Column> m_columns;
    QHash<QString, int> m_columnByKey;
    std::vector<qint64> m_rowids;
    std::vector<QVariant> m_values;  // row-major, m_columns.size() per row
    QHash<qint64, int> m_posByRowid;
    bool m_posValid = false;
    int m_pos = -1;
    bool m_currentDeleted = false;
    bool m_noMatch = false;

    EditMode m_editMode = EditMode::None;
    QVariantList m_buffer;         // values as read back
    QVariantList m_bufferStorage;  // the same in storage form
    std::vector<bool> m_dirty;
    qint64 m_editRowid = 0;
    QString m_refetchSql;
    std::vector<bool> m_lastMask;
    bool m_lastMaskAdd = false;
    QString m_lastSql;
};

}  // namespace db
