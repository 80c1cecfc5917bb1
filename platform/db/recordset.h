#pragma once
// A recordset over a table or a Jet SELECT, of DAO's kinds:
// - Table: all rows of one table in the order of its current index (setIndex), Seek on that
//   index; updatable unless opened read-only.
// - Dynaset: the rows of a query; updatable when the query reads one table without grouping
//   (AddNew/Edit/Update/Delete write through to the table at once).
// - Snapshot: a fixed copy of the rows; read-only.
// The rows are read when the recordset opens, so RecordCount is complete at once. Rows added
// through a dynaset appear at its end; through a table recordset, at their index position. A row
// added or edited through a dynaset or a table recordset without an index order is read from
// the file again when next asked for (3167 when it has been deleted since).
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

struct sqlite3_stmt;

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

    int recordCount() const { return rowCount(); }
    bool isBOF() const { return m_pos < 0 || rowCount() == 0; }
    bool isEOF() const { return m_pos >= rowCount(); }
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
    // deleteCurrent for the current row and the count - 1 rows after it (fewer at the end), with
    // one statement for up to 500 of them instead of one each. The current row is then a deleted
    // one: moveNext goes to the row after them. A failure leaves the rows not yet deleted.
    void deleteRows(int count);
    EditMode editMode() const { return m_editMode; }
    // AddNew, the fields set to a row's values (in the order of fields), Update: for each row,
    // with the fields looked up and the statement planned once. The rows end up as those single
    // adds leave them. Throws as Update does; *added then holds the rows added before the
    // failing one.
    void addRows(const std::vector<int>& fields, const QList<QVariantList>& rows, int* added = nullptr);
    // Edit, the field set to the value, Update: for the rows at the given positions, planned
    // once. The current row stays. Throws as Update does (3167 when a row is gone); the rows
    // written before the failing one keep their values.
    void setFieldOfRows(int field, const std::vector<int>& positions, const QVariantList& values);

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
    // The same with other values bound to the query's parameters. While the schema is unchanged
    // the columns and what was learnt of the query's table are kept and only the rows are read:
    // one query run for many values costs about what the plain statement does.
    void requery(const QVariantList& params);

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
    void refetch(qint64 rowid, QVariant* into) const;
    int positionOf(qint64 rowid);
    int sortedPositionOf(const QVariant* rowValues);
    template <class Fill>
    void holdAddedRow(qint64 rowid, bool reread, Fill&& fill);
    void insertRow(int at, qint64 rowid, QVariant* values);  // moves the values in
    void eraseRow(int at);
    void moveGap(int at);
    void dropValues(int row);
    int newBlock() const;
    void clearRows();
    void refreshWritePlan(detail::Connection* c);
    void readRows(detail::Connection* c, sqlite3_stmt* st, int off);
    struct LoadPlan;
    std::shared_ptr<const LoadPlan> planLoad(detail::Connection* c);
    std::shared_ptr<const LoadPlan> m_plan;  // what load learnt; its name look-ups are shared
    void forgetSharedWrites();
    bool find(const QString& criteria, int from, int step);

    // The rows (rowid and the block of their values) are kept in arrays with a gap of unused
    // entries where the last ones were deleted or added, so that deleting or adding rows one
    // after another while moving through the recordset costs the rows between them, not every
    // row after them.
    int rowCount() const { return int(m_rowids.size()) - m_gapLen; }
    size_t physical(int row) const { return size_t(row < m_gapAt ? row : row + m_gapLen); }
    qint64 rowidAt(int row) const { return m_rowids[physical(row)]; }
    // The row's values, read from the file first when this recordset does not hold them (3167
    // when the row is gone). Valid until the next call.
    QVariant* valuesAt(int row) const;
    // Rows written through a recordset in no index order are not held but read again when
    // asked for: a program writing many rows seldom reads them back. A table recordset in
    // index order holds them, to place new rows by their keys.
    bool holdsWrittenRows() const { return m_type == RecordsetType::Table && m_indexNo >= 0; }

    struct Column {
        QString name;
        int type = 0;       // FieldType, 0 when the column has no declared type
        int size = 0;
        int base = -1;      // column of the base table; -1 for an expression
        bool autoIncrement = false;
        // Write plan (refreshWritePlan): a value written reads back unchanged (the declared
        // type keeps it as converted); the column holds Null when a new row does not set it.
        bool exact = false;
        bool nullWhenUnset = false;
        bool rowidAlias = false;  // an AUTOINCREMENT key: a new row's value is its rowid
    };
    struct IndexKey {
        int col;
        bool desc;
        bool nocase;
    };

    detail::Connection* conn() const;  // 3420 once the database is closed
    std::weak_ptr<detail::Connection> m_conn;
    mutable detail::Connection* m_connRaw = nullptr;  // m_conn's, valid while m_alive is
    std::weak_ptr<bool> m_alive;
    QString m_schema;
    bool m_readOnlyDb = false;
    RecordsetType m_type = RecordsetType::Dynaset;
    int m_options = 0;
    QString m_source;         // table name (Table) or the SQLite SQL
    QVariantList m_params;    // bound to the query
    // The statement load ran (m_source, rewritten to read the rowid), its leading columns
    // before the fields, and the schema generation it was made for (requery with values).
    QString m_loadedSql;
    int m_loadedOffset = 0;
    qint64 m_loadedGeneration = -1;
    std::shared_ptr<const detail::TableSchema> m_base;
    QString m_indexName;
    int m_indexNo = -1;
    std::vector<IndexKey> m_indexKeys;  // columns of the current index, in key order
    bool m_updatable = false;
    bool m_hasRowid = false;
    bool m_closed = false;

    std::vector<Column> m_columns;
    // Names written in the program (literals, whose text never moves nor changes) by where their
    // text lies: found without hashing the name (the load plan keeps them with the names asked
    // for as spelt).
    struct LiteralName {
        const QChar* text = nullptr;
        qsizetype size = -1;
        int column = -1;
    };
    static constexpr size_t kLiteralNames = 32;
    std::vector<qint64> m_rowids;
    mutable std::vector<int> m_blocks;     // per row: its block of values, -1 while not read
    // Blocks of m_columns.size() values, kChunkRows blocks to a chunk: a full chunk never moves,
    // so a growing recordset neither copies the values it holds nor touches new memory twice.
    // The first chunk starts small and doubles (most recordsets hold a row or a few).
    static constexpr size_t kChunkRows = 64;
    mutable std::vector<std::unique_ptr<QVariant[]>> m_chunks;
    mutable int m_blockCount = 0;
    mutable size_t m_firstChunkRows = 0;
    mutable std::vector<int> m_freeBlocks;
    QVariant* blockValues(int block) const
    {
        return m_chunks[size_t(block) / kChunkRows].get() + (size_t(block) % kChunkRows) * m_columns.size();
    }
    int m_gapAt = 0;                 // first unused row (a row number), then m_gapLen unused
    int m_gapLen = 0;
    QHash<qint64, int> m_posByRowid;
    bool m_posValid = false;
    int m_pos = -1;
    bool m_currentDeleted = false;
    bool m_noMatch = false;

    EditMode m_editMode = EditMode::None;
    // Values set since AddNew or Edit, in storage form (m_dirty); the other fields read as the
    // current row's (Edit) or Null (AddNew).
    QVariantList m_bufferStorage;
    std::vector<unsigned char> m_dirty;  // bytes, not bits: compared whole with a plan's mask per write
    qint64 m_editRowid = 0;
    QString m_refetchSql;
    QString m_deleteSql;
    // Write statements by shape (new row or edit, and the fields set): rows written one after
    // another through a recordset set one of a few sets of fields, so each shape's text (and
    // its prepared statement) is made once. Dropped when the write plan changes.
    struct WritePlan {
        std::vector<unsigned char> mask;
        bool adding = false;
        QString sql;
        std::vector<int> returned;  // columns read back by the statement's RETURNING
        bool allDirty = false;
        bool keyChanged = false;
    };
    std::vector<WritePlan> m_writePlans;
    // Whether rows written with the current mask (m_dirty) need nothing read back: then
    // addRows and setFieldOfRows know every value of the rows they write.
    bool batchable(bool adding);
    std::vector<QVariant> m_batchStorage;
    const WritePlan& writePlanFor(bool adding);
    WritePlan buildWriteSql(bool adding) const;
    static constexpr int kSeekKeys = 5;
    // Seek statements by comparison and number of keys (1 to kSeekKeys), made once per index.
    struct SeekPlan {
        QString sql;
        std::vector<std::pair<FieldType, QString>> keys;  // type and name of each key field
    };
    std::vector<SeekPlan> m_seekPlans;
    QVariant m_seekKeys[kSeekKeys];
    QVariantList m_writeParams;      // logged with the statement (Connection::logsWrites)
    std::vector<const QVariant*> m_bindRefs;  // the values an update binds, in order
    QVariant m_rowidParam;
    std::vector<QVariant> m_newRow;  // a row being made; its values are moved out
    // Schema generation the write plan was made for; -1 before the first write.
    qint64 m_planGeneration = -1;
    bool m_rereadRow = false;      // triggers may change a written row: read it back whole
    bool m_hasComputed = false;
};

}  // namespace db
