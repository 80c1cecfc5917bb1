/*
 * Keeps the rows of a table or query in memory as a list with a current position, and writes edits
 * back to SQLite by rowid. load asks planLoad for the statement and its columns, and readRows
 * fills parallel lists of rowids and value blocks. addNew or edit opens an edit buffer, setValue
 * fills it and marks fields dirty, and update writes the dirty fields and then puts the row right
 * in memory. What is learnt about a query is shared between its recordsets through the plan kept
 * by the connection, and is tied to a schema generation. Erased rows leave a gap in the lists, so
 * row numbers and places in the vectors differ.
 */
#include "recordset.h"
#include "argtext.h"

#include "connection.h"
#include "cp932.h"
#include "database.h"
#include "dberror.h"
#include "values.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace db {

using detail::Connection;
using detail::StmtUse;

namespace {
// Value as a program reads it back after it was stored in storage form.
QVariant displayOf(QVariant&& storage, FieldType type)
{
    // A stored number is narrowed here to the type the field gives a program, so a row filled from
    // the edit buffer looks like one read from the file.
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Single: {
        // Null comes back as an invalid QVariant whatever type of null was stored, the same as a
        // field never set.
        if (storage.isNull()) return {};
        // Integers are stored as qlonglong (toStorage); read them without QVariant's conversion.
        const qlonglong* n = storage.typeId() == QMetaType::LongLong ? static_cast<const qlonglong*>(storage.constData()) : nullptr;
        // Anything but zero is true, so both 1 and -1 read as true.
        if (type == FieldType::Boolean) return (n ? *n : storage.toLongLong()) != 0;
        if (type == FieldType::Single) return storage.toFloat();
        return n ? int(*n) : storage.toInt();
    }
    default:
        // Dates stay texts: converted when read (Recordset::value).
        if (storage.isNull()) return {};
        return std::move(storage);
    }
}

// SQLite's ordering of values (Null, numbers, texts, blobs), texts without ASCII case when the
// column compares that way.
int rank(const QVariant& v)
{
    // The order of the tests gives Null 0, numbers 1, texts 2 and bytes 3. A QDateTime falls to
    // the default and ranks as text, because dates are held in the file as texts.
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Float:
        return 1;
    case QMetaType::QByteArray: return 3;
    default: return 2;
    }
}

// Gives -1, 0 or 1 in the order SQLite would sort the two values. sortedPositionOf depends on this
// agreeing with the ORDER BY the rows were read with; a difference would make its binary search
// put a row in the wrong place.
int compareValues(const QVariant& a, const QVariant& b, bool nocase)
{
    // Values of different ranks are settled without looking at them: the number 99 comes before
    // the text "1", since 1 < 2 in rank.
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        // Keys are mostly integers held as int: compared without QVariant's conversions.
        const int ta = a.data_ptr().typeId(), tb = b.data_ptr().typeId();
        // Two integers are compared as 64-bit numbers, which also keeps large keys exact; as
        // doubles, 9007199254740992 and 9007199254740993 would be equal.
        if ((ta == QMetaType::Int || ta == QMetaType::LongLong) && (tb == QMetaType::Int || tb == QMetaType::LongLong)) {
            const qint64 x = ta == QMetaType::Int ? *static_cast<const int*>(a.constData()) : *static_cast<const qlonglong*>(a.constData());
            const qint64 y = tb == QMetaType::Int ? *static_cast<const int*>(b.constData()) : *static_cast<const qlonglong*>(b.constData());
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // A Bool counts as -1 when true and 0 when false, so true sorts before false, and both can
        // be compared with plain numbers.
        const double x = a.typeId() == QMetaType::Bool ? (a.toBool() ? -1 : 0) : a.toDouble();
        const double y = b.typeId() == QMetaType::Bool ? (b.toBool() ? -1 : 0) : b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3: {
        // Bytes compare one by one, and of two values with the same beginning the shorter comes
        // first.
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        // A date is turned into its storage text first, so one held as QDateTime and one still
        // held as text compare alike.
        const QString x = a.typeId() == QMetaType::QDateTime ? dateToStorage(a.toDateTime()) : a.toString();
        const QString y = b.typeId() == QMetaType::QDateTime ? dateToStorage(b.toDateTime()) : b.toString();
        if (nocase) {
            // ASCII-only case folding, as SQLite's NOCASE.
            const qsizetype n = std::min(x.size(), y.size());
            // Capitals are folded to small letters, not the other way round, which matters for the
            // signs between them: '_' (95) sorts before 'Z', because 'Z' is taken as 'z' (122).
            // "Ab" and "aB" pass the loop as equal.
            for (qsizetype i = 0; i < n; ++i) {
                ushort cx = x[i].unicode(), cy = y[i].unicode();
                if (cx >= 'A' && cx <= 'Z') cx += 32;
                if (cy >= 'A' && cy <= 'Z') cy += 32;
                if (cx != cy) return cx < cy ? -1 : 1;
            }
            // One text is the beginning of the other, or they are equal: the shorter goes first,
            // so "ab" comes before "ABC".
            return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
        }
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool isTextType(int t) { return t == int(FieldType::Text) || t == int(FieldType::Memo); }

// SQLite's column affinity for a declared type (its rules, in their order).
enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The order of the tests decides for names that fit several rules: "FLOATING POINT" contains INT
// and is Integer, not Real. "VARCHAR(20)" is Text, "DATETIME" matches nothing and is Numeric, and
// a column without a declared type is Blob.
Affinity affinityOf(const char* declared)
{
    const QByteArray d = QByteArray(declared ? declared : "").toUpper();
    if (d.contains("INT")) return Affinity::Integer;
    if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT")) return Affinity::Text;
    if (d.contains("BLOB") || d.isEmpty()) return Affinity::Blob;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

// Whether a value converted for the field (toStorage) reads back as written: numbers keep
// their value under any affinity but text's, texts only where they are not taken for numbers,
// dates ("yyyy-MM-dd hh:mm:ss") and bytes everywhere.
bool keepsWrittenValue(FieldType type, Affinity affinity)
{
    // The answer becomes Column::exact. False costs a RETURNING column in the write statement; a
    // wrong true would leave a value in memory that differs from the file.
    switch (type) {
    case FieldType::Text:
    // Under a numeric affinity the text "007" would be stored as the number 7, so the value has to
    // be read back.
    case FieldType::Memo: return affinity == Affinity::Text || affinity == Affinity::Blob;
    case FieldType::Date:
    case FieldType::Binary:
    case FieldType::LongBinary: return true;
    // Text affinity turns the number 5 into the text '5', so numbers are exact under the other
    // affinities only.
    default: return affinity != Affinity::Text;
    }
}
}  // namespace

Recordset::~Recordset() = default;

// The gate to the database for the other methods: it throws when the recordset was closed or the
// database is gone. The raw pointer is looked up once and then kept.
Connection* Recordset::conn() const
{
    // This test has to come before the kept pointer is used, since m_connRaw is good only while
    // m_alive lives.
    if (m_closed || m_alive.expired()) throw DbError(ErrObjectClosed, QStringLiteral("The recordset or its database is closed."));
    // The database holds its connection for as long as m_alive lives.
    if (!m_connRaw) {
        auto c = m_conn.lock();
        if (!c) throw DbError(ErrObjectClosed, QStringLiteral("The database of the recordset is closed."));
        m_connRaw = c.get();
    }
    return m_connRaw;
}

bool Recordset::isOpen() const { return !m_closed && !m_alive.expired(); }

// Lets go of the rows and any edit in progress. m_closed makes later calls through conn fail;
// closing twice does no harm, since each step can be repeated.
void Recordset::close()
{
    m_closed = true;
    clearRows();
    m_editMode = EditMode::None;
}

// These members describe one structure and are emptied together. m_blocks holds numbers of blocks
// within m_chunks, and m_freeBlocks holds numbers from the same range, so a leftover in either
// would point at memory that is gone.
void Recordset::clearRows()
{
    m_rowids.clear();
    m_blocks.clear();
    m_chunks.clear();
    m_blockCount = 0;
    m_firstChunkRows = 0;
    m_freeBlocks.clear();
    m_gapAt = 0;
    m_gapLen = 0;
    m_posValid = false;
}

void Recordset::checkAlive() const { (void)conn(); }

// Needs m_base, so planLoad sets that member before it builds any statement.
QString Recordset::tableRef() const { return quoteName(m_schema) + QLatin1Char('.') + quoteName(m_base->name); }

// A field name starting with '-' is a descending key: the fields Name and -Day give ORDER BY Name,
// Day DESC, rowid, with the names quoted. The closing rowid settles equal keys, so the order is
// the same at each load and new rows can go behind their equals.
QString Recordset::orderBy() const
{
    if (m_indexNo < 0) return QStringLiteral(" ORDER BY rowid");
    QStringList parts;
    for (QString f : m_base->indexes[m_indexNo].fields) {
        const bool desc = f.startsWith(QLatin1Char('-'));
        if (desc) f = f.mid(1);
        parts << quoteName(f) + (desc ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
}

// What load learns of its query before reading rows: the same for every open of the same query
// while the schema stands (Connection::plan).
struct Recordset::LoadPlan {
    QString sql;
    // 1 when the first result column is the rowid, which then is not a field: field i is result
    // column i + off.
    int off = 0;
    bool hasRowid = false;
    bool updatable = false;
    std::shared_ptr<const detail::TableSchema> base;
    std::vector<Column> columns;
    QHash<QString, int> columnByKey;
    QString refetchSql, deleteSql;
    bool hasComputed = false;
    // Field names asked for, as spelt and as literals (fieldIndex): every recordset of the query
    // asks for the same few, so they are folded once for all of them. The connection is used on
    // one thread.
    mutable QHash<QString, int> byName;
    // Filled by fieldIndex and found by the address of the literal. A slot holds one name, and a
    // later name falling into the same slot replaces it.
    mutable LiteralName literals[kLiteralNames];
    // What writing learnt (refreshWritePlan, writePlanFor), for this schema generation only.
    qint64 generation = -1;
    // True once refreshWritePlan has filled writeColumns and rereadRow; forgetSharedWrites sets it
    // back to false.
    mutable bool writeKnown = false;
    mutable std::vector<Column> writeColumns;
    mutable bool rereadRow = false;
    mutable std::vector<WritePlan> writePlans;
};

// Finds out once per query how its rows are read, whether they can be written, and what each
// column is. Besides the plan it sets m_base, which tableRef and orderBy read while the statements
// are built. A plan found under the key returns early without setting it, and load then takes it
// from the plan.
std::shared_ptr<const Recordset::LoadPlan> Recordset::planLoad(Connection* c)
{
    const bool writable = !(m_options & OptReadOnly) && !m_readOnlyDb;
    // Whatever changes the outcome is in the key: the type, whether writing is allowed, the index
    // number, the schema and the source. The same query opened read-only and writable thus has two
    // plans. The separator keeps the parts from running together.
    const QString key = QString::number(int(m_type)) + (writable ? u'w' : u'r') + QString::number(m_indexNo) + u'\x1f' + m_schema + u'\x1f' + m_source;
    if (auto kept = std::static_pointer_cast<const LoadPlan>(c->plan(key))) return kept;
    auto p = std::make_shared<LoadPlan>();
    if (m_type == RecordsetType::Table) {
        p->base = c->table(m_schema, m_source);
        if (!p->base) throw DbError(ErrTableNotFound, QStringLiteral("The table \"%1\" cannot be found.").arg(m_source));
        m_base = p->base;  // orderBy and tableRef read it
        p->sql = QStringLiteral("SELECT rowid, * FROM ") + tableRef() + orderBy();
        p->off = 1;
        p->hasRowid = true;
        p->updatable = writable;
    } else {
        p->sql = m_source;
        if (m_type == RecordsetType::Dynaset && writable) {
            // Updatable when every column comes from one table of this file and nothing groups
            // rows: then each row is a row of that table, found again by its rowid.
            static const QRegularExpression grouping(
                QStringLiteral("\\b(GROUP\\s+BY|DISTINCT|UNION|JOIN|HAVING|EXCEPT|INTERSECT)\\b|\\b(count|sum|avg|min|max|total|group_concat)\\s*\\("),
                QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+(ALL\\s+)?"), QRegularExpression::CaseInsensitiveOption);
            // The query is prepared as written to learn from SQLite where its columns come from.
            // The probe is not stepped, so no row is read here.
            sqlite3_stmt* probe = c->prepare(p->sql);
            QString table;
            bool single = sqlite3_column_count(probe) > 0;
            for (int i = 0; single && i < sqlite3_column_count(probe); ++i) {
                const char* t = sqlite3_column_table_name(probe, i);
                const char* d = sqlite3_column_database_name(probe, i);
                if (!t) continue;  // an expression: read-only, the row stays updatable
                // A column from another schema, or from a second table, ends the search with
                // single false. The query then stays read-only, since one rowid could not stand
                // for its row.
                if (!d || QString::fromUtf8(d) != m_schema) single = false;
                else if (table.isEmpty()) table = QString::fromUtf8(t);
                else if (table != QString::fromUtf8(t)) single = false;
            }
            // A query of expressions alone names no table, so there is no row to write to.
            if (table.isEmpty()) single = false;
            const auto m = head.match(p->sql);
            // The test works on the text of the query, so a word such as JOIN inside a quoted text
            // also leaves it read-only. The head must match as well, because its end is where the
            // rowid column is put in.
            if (single && m.hasMatch() && !grouping.match(p->sql).hasMatch()) {
                // "SELECT ALL a FROM t" becomes "SELECT ALL _rowid_ AS "__rz_rowid", a FROM t".
                // The rowid goes in front, so the other columns keep their order and move up by
                // one, which off takes back.
                const QString rewritten = p->sql.left(m.capturedEnd()) + QStringLiteral("_rowid_ AS \"__rz_rowid\", ") + p->sql.mid(m.capturedEnd());
                try {
                    // Preparing is the test itself: an error leaves p with the query as written,
                    // off 0 and no base, since the members are set only after it succeeds.
                    c->prepare(rewritten);
                    p->base = c->table(m_schema, table);
                    if (p->base) {
                        p->sql = rewritten;
                        p->off = 1;
                        p->hasRowid = true;
                        p->updatable = true;
                    }
                } catch (const DbError&) {
                    // Not addressable by rowid (a view or a derived table): read-only.
                }
            }
        }
    }
    m_base = p->base;
    // Prepared from p->sql, which may by now be the rewritten query, so the columns are counted
    // with the rowid among them and off is taken away.
    sqlite3_stmt* st = c->prepare(p->sql);
    const int n = sqlite3_column_count(st) - p->off;
    p->columns.resize(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        Column& col = p->columns[size_t(i)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, i + p->off));
        if (m_type == RecordsetType::Table) {
            // "SELECT rowid, *" gives the columns in the table's own order, so the field number is
            // the table's column number.
            col.base = i;
        } else if (p->base) {
            // The origin is the column's name in the table, not its alias: for "SELECT a AS b" the
            // field is called b but is written to a. An expression has no origin and gets -1.
            const char* origin = sqlite3_column_origin_name(st, i + p->off);
            col.base = origin ? p->base->columnIndex(QString::fromUtf8(origin)) : -1;
        }
        if (col.base >= 0) {
            col.type = int(p->base->columns[col.base].type);
            col.size = p->base->columns[col.base].size;
            col.autoIncrement = p->base->columns[col.base].autoIncrement;
        } else if (const char* decl = sqlite3_column_decltype(st, i + p->off)) {
            // A column not tied to the base table takes type and size from its declared type where
            // SQLite knows one. Otherwise the type stays as it was, and fieldType reports a type
            // of 0 as Memo.
            FieldType t = fieldTypeFromDeclared(QString::fromUtf8(decl), &col.size);
            col.type = int(t);
        }
        // When two columns have the same name, the first one answers to it; the second can still
        // be reached by number.
        if (!p->columnByKey.contains(NameKey(col.name))) p->columnByKey.insert(NameKey(col.name), i);
    }
    if (p->base) {
        QStringList cols;
        for (const Column& col : p->columns) {
            // NULL holds the place of a computed column, so that result column i of a refetch
            // still belongs to m_columns[i].
            cols << (col.base >= 0 ? quoteName(p->base->columns[col.base].name) : QStringLiteral("NULL"));
            p->hasComputed = p->hasComputed || col.base < 0;
        }
        p->refetchSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(cols.join(QStringLiteral(", ")), tableRef());
        p->deleteSql = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(tableRef());
    }
    // Tells the later write code which schema this plan describes; shared write knowledge is used
    // only when this number agrees with the connection's.
    p->generation = c->schemaGeneration();
    c->keepPlan(key, p);
    return p;
}

// Starts afresh: rows, plans, edit and position are dropped, then the plan is copied into members
// and the rows are read. Opening, setIndex and a requery that cannot reuse its statement depend on
// nothing from before surviving here.
void Recordset::load()
{
    Connection* c = conn();
    clearRows();
    m_indexKeys.clear();
    m_writePlans.clear();
    m_seekPlans.clear();
    // -1 makes refreshWritePlan work out the column flags again at the next write, even if the
    // schema has not changed.
    m_planGeneration = -1;
    m_editMode = EditMode::None;
    m_currentDeleted = false;
    m_noMatch = false;
    const std::shared_ptr<const LoadPlan> p = planLoad(c);
    m_plan = p;
    m_base = p->base;
    m_hasRowid = p->hasRowid;
    m_updatable = p->updatable;
    m_columns = p->columns;
    m_refetchSql = p->refetchSql;
    m_deleteSql = p->deleteSql;
    m_hasComputed = p->hasComputed;
    sqlite3_stmt* st = c->prepare(p->sql);
    StmtUse use(st);
    if (m_type != RecordsetType::Table) detail::bindValues(st, m_params);
    readRows(c, st, p->off);
    // With no rows, position 0 equals the row count, so checkCurrent reports no current record.
    m_pos = 0;
    // Kept for requery with parameters, which can run the same statement again without planning
    // while the generation stands.
    m_loadedSql = p->sql;
    m_loadedOffset = p->off;
    m_loadedGeneration = c->schemaGeneration();
    if (m_type == RecordsetType::Table && m_indexNo >= 0) {
        // Gathers the keys sortedPositionOf compares by. This comes after m_plan and m_columns are
        // set, as fieldIndex and the column types are read here.
        for (QString f : m_base->indexes[m_indexNo].fields) {
            const bool desc = f.startsWith(QLatin1Char('-'));
            if (desc) f = f.mid(1);
            const int col = fieldIndex(f);
            if (col >= 0) m_indexKeys.push_back({col, desc, isTextType(m_columns[size_t(col)].type)});
        }
    }
}

int Recordset::absolutePosition() const
{
    if (m_currentDeleted || m_pos < 0 || m_pos >= rowCount()) return -1;
    return m_pos;
}

// The deleted test comes first: after a deletion m_pos already numbers the following row, and
// without it that row would be taken for the current one.
void Recordset::checkCurrent() const
{
    if (m_currentDeleted) throw DbError(ErrDeletedRecord, QStringLiteral("Record is deleted."));
    if (m_pos < 0 || m_pos >= rowCount()) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
}

void Recordset::checkUpdatable() const
{
    if (!m_updatable) throw DbError(ErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
}

// Only the mode changes. Values left in the edit buffer do no harm, since m_dirty, reset by addNew
// and edit, decides which of them count.
void Recordset::endEdit() { m_editMode = EditMode::None; }

void Recordset::moveFirst()
{
    checkAlive();
    endEdit();
    if (rowCount() == 0) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
    m_pos = 0;
    m_currentDeleted = false;
}

void Recordset::moveLast()
{
    checkAlive();
    endEdit();
    if (rowCount() == 0) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
    m_pos = rowCount() - 1;
    m_currentDeleted = false;
}

void Recordset::moveNext()
{
    checkAlive();
    endEdit();
    // With rows A, B, C and B deleted at position 1, C is now at 1, so the move only clears the
    // mark.
    if (m_currentDeleted) {
        // The deleted row's place is just before the row that now has its position.
        m_currentDeleted = false;
        return;
    }
    if (isEOF() || rowCount() == 0) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
    // From the last row this reaches rowCount, the place after the end, without an error; the next
    // call then throws.
    ++m_pos;
}

void Recordset::movePrevious()
{
    checkAlive();
    endEdit();
    if (m_currentDeleted) {
        m_currentDeleted = false;
        // In the same example the position goes from 1 to 0, which is A. Deleting the first row
        // and stepping back gives -1, the place before the beginning.
        --m_pos;
        return;
    }
    if (m_pos < 0 || rowCount() == 0) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
    --m_pos;
}

void Recordset::move(int rows)
{
    checkAlive();
    // Moving by 0 checks the current row and leaves an edit in progress open, unlike the other
    // moves.
    if (rows == 0) {
        checkCurrent();
        return;
    }
    endEdit();
    int target;
    if (m_currentDeleted) {
        // After a deletion the first step forwards is already made by the rows closing up: at
        // position 1, move(1) gives 1 and move(2) gives 2, while move(-1) gives 0.
        target = rows > 0 ? m_pos + rows - 1 : m_pos + rows;
        m_currentDeleted = false;
    } else {
        checkCurrent();
        target = m_pos + rows;
    }
    // -1 is before the first row and rowCount after the last; a longer jump stops there instead of
    // failing.
    m_pos = std::clamp(target, -1, rowCount());
}

QString Recordset::fieldName(int i) const
{
    if (i < 0 || i >= fieldCount()) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(i));
    return m_columns[size_t(i)].name;
}

FieldType Recordset::fieldType(int i) const
{
    if (i < 0 || i >= fieldCount()) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(i));
    const int t = m_columns[size_t(i)].type;
    return t ? FieldType(t) : FieldType::Memo;
}

int Recordset::fieldSize(int i) const
{
    if (i < 0 || i >= fieldCount()) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(i));
    return m_columns[size_t(i)].size;
}

// Looks in three places, quickest first: the slot of a literal, the spellings seen before, then
// the folded key. The result is stored in the quicker ones on the way out, and that includes -1
// for an unknown name.
int Recordset::fieldIndex(const QString& name) const
{
    if (!m_plan) return -1;  // never loaded: no fields
    QHash<QString, int>& byName = m_plan->byName;
    LiteralName* literal = nullptr;
    if (!name.data_ptr().isMutable() && name.size() > 0) {  // static text: a literal
        // The address of static text picks the slot. Both address and length must agree for a hit,
        // since two literals may begin at one address or fall into one slot.
        literal = &m_plan->literals[(quintptr(name.constData()) >> 3) % kLiteralNames];
        if (literal->text == name.constData() && literal->size == name.size()) return literal->column;
    }
    // Programs ask for the same few names row after row: each spelling is folded once.
    const auto known = byName.constFind(name);
    int i;
    if (known != byName.constEnd()) {
        i = *known;
    } else {
        i = m_plan->columnByKey.value(NameKey(name), -1);
        // The limit keeps a program that makes up names from filling the shared table without end;
        // names beyond it are still found, just folded each time.
        if (byName.size() < 4096) byName.insert(name, i);
    }
    if (literal) *literal = {name.constData(), name.size(), i};
    return i;
}

QVariant Recordset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field \"%1\".").arg(name));
    return value(i);
}

// During an edit a field already set is read from the buffer, and the others from the held row.
// While adding there is no row behind the buffer, so a field not yet set reads as Null.
QVariant Recordset::value(int i) const
{
    checkAlive();
    if (i < 0 || i >= fieldCount()) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(i));
    QVariant v;
    // displayOf takes its value over, so it is handed a copy; the buffer must keep its own for
    // update to write.
    if (m_editMode != EditMode::None && m_dirty[size_t(i)]) v = displayOf(QVariant(m_bufferStorage.at(i)), FieldType(m_columns[size_t(i)].type));
    else if (m_editMode != EditMode::Add) v = (checkCurrent(), valuesAt(m_pos)[i]);  // an edit keeps the row current
    if (m_columns[size_t(i)].type == int(FieldType::Date) && !v.isNull() && v.typeId() != QMetaType::QDateTime) {
        const QDateTime dt = dateFromStorage(v);
        // A stored text that is not a date is returned as the text it is.
        if (dt.isValid()) return dt;
    }
    return v;
}

void Recordset::setValue(const QString& name, const QVariant& v)
{
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field \"%1\".").arg(name));
    setValue(i, v);
}

// Converts the value to storage form now rather than in update. The edit buffer therefore holds
// exactly what will be bound.
void Recordset::setValue(int i, const QVariant& v)
{
    if (m_closed || m_alive.expired()) checkAlive();
    if (i < 0 || i >= fieldCount()) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(i));
    if (m_editMode == EditMode::None)
        throw DbError(ErrUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const Column& col = m_columns[size_t(i)];
    // base is negative for a computed column, which no table stores, and an AUTOINCREMENT key is
    // given by SQLite.
    if (col.base < 0 || col.autoIncrement)
        throw DbError(ErrFieldNotUpdatable, QStringLiteral("Field \"%1\" cannot be updated.").arg(col.name));
    detail::setStorage(m_bufferStorage[i], v, FieldType(col.type), col.name);
    // Marked after the conversion, so an exception from setStorage would leave the field unmarked.
    m_dirty[size_t(i)] = 1;
}

// Leaves m_pos alone: the row that was current stays so after the adding. A read-only recordset is
// refused before endEdit, so such a call changes nothing.
void Recordset::addNew()
{
    checkAlive();
    checkUpdatable();
    endEdit();
    m_editMode = EditMode::Add;
    const int n = fieldCount();
    if (m_bufferStorage.size() != n) {
        m_bufferStorage = QVariantList(n);
    } else {
        // Values written are moved out; only a cancelled or failed one is left.
        for (int i = 0; i < n; ++i)
            if (m_bufferStorage.at(i).isValid()) m_bufferStorage[i] = QVariant();
    }
    m_dirty.assign(size_t(n), 0);
}

void Recordset::edit()
{
    checkAlive();
    checkUpdatable();
    checkCurrent();
    endEdit();
    m_editMode = EditMode::InProgress;
    const int n = fieldCount();
    // Storage values are read only for fields set in this edit.
    if (m_bufferStorage.size() != n) m_bufferStorage = QVariantList(n);
    m_dirty.assign(size_t(n), 0);
    // update writes by this rowid and not by position, so it reaches the same row wherever that
    // stands in the list.
    m_editRowid = rowidAt(m_pos);
}

void Recordset::cancelUpdate()
{
    checkAlive();
    if (m_editMode == EditMode::None)
        throw DbError(ErrUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    endEdit();
}

// Reads one row by rowid into m_columns.size() slots that the caller supplies. A row gone from the
// file throws ErrDeletedRecord, which find relies on to pass over it.
void Recordset::refetch(qint64 rowid, QVariant* into) const
{
    Connection* c = conn();
    sqlite3_stmt* st = c->prepare(m_refetchSql);
    StmtUse use(st);
    detail::bindValue(st, 1, rowid);
    if (!c->step(st)) throw DbError(ErrDeletedRecord, QStringLiteral("Record is deleted."));
    for (size_t i = 0; i < m_columns.size(); ++i) into[i] = detail::readColumn(st, int(i), m_columns[i].type, true);
}

// Learns for each column whether a written or unset value is known without asking the file, and
// whether triggers exist. It must run before writePlanFor when rows are held, since buildWriteSql
// reads these flags.
void Recordset::refreshWritePlan(Connection* c)
{
    // The generation number makes this cheap enough to call for each write; setting it to -1
    // elsewhere forces the work to be done again.
    if (m_planGeneration == c->schemaGeneration()) return;
    // Another recordset of the query learnt it already.
    const bool shared = m_plan && m_plan->generation == c->schemaGeneration() && m_plan->columns.size() == m_columns.size();
    if (shared && m_plan->writeKnown) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            m_columns[i].exact = m_plan->writeColumns[i].exact;
            m_columns[i].nullWhenUnset = m_plan->writeColumns[i].nullWhenUnset;
            m_columns[i].rowidAlias = m_plan->writeColumns[i].rowidAlias;
        }
        m_rereadRow = m_plan->rereadRow;
        m_planGeneration = c->schemaGeneration();
        // Statements built from the earlier flags may return too few columns, so they go as soon
        // as the flags change.
        m_writePlans.clear();
        return;
    }
    const QByteArray schema = m_schema.toUtf8();
    const QByteArray table = m_base->name.toUtf8();
    for (Column& col : m_columns) {
        // False is the cautious answer for all three flags: it makes the write statement return
        // the value. A column whose metadata cannot be read keeps them.
        col.exact = false;
        col.nullWhenUnset = false;
        col.rowidAlias = false;
        if (col.base < 0) continue;
        const detail::ColumnInfo& info = m_base->columns[col.base];
        const char* declared = nullptr;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(c->handle(), schema.constData(), table.constData(), info.name.toUtf8().constData(), &declared,
                                          nullptr, &notNull, &primaryKey, &autoIncrement) != SQLITE_OK)
            continue;  // read back whatever was written
        col.exact = keepsWrittenValue(FieldType(col.type), affinityOf(declared));
        // An unset field without a default becomes Null in a new row. A primary key is left out,
        // because SQLite may fill it with the rowid.
        col.nullWhenUnset = !primaryKey && info.defaultSql.isEmpty();
        // AUTOINCREMENT is allowed only on an INTEGER PRIMARY KEY, which is the rowid.
        col.rowidAlias = autoIncrement && col.type == int(FieldType::Long);
    }
    // A trigger may change the row it fires for; temporary triggers can sit on any table.
    {
        // Triggers of the table are counted by its name, temporary ones whatever table they are
        // on. A single one is enough to have written rows read back whole.
        sqlite3_stmt* st = c->prepare(QStringLiteral("SELECT (SELECT count(*) FROM %1.sqlite_master WHERE type='trigger' AND tbl_name=?1 "
                                                     "COLLATE NOCASE) + (SELECT count(*) FROM temp.sqlite_master WHERE type='trigger')")
                                          .arg(quoteName(m_schema)));
        StmtUse use(st);
        detail::bindValue(st, 1, m_base->name);
        m_rereadRow = c->step(st) && sqlite3_column_int(st, 0) > 0;
    }
    m_planGeneration = c->schemaGeneration();
    m_writePlans.clear();
    if (shared) {
        // Stored on the plan so that the next recordset of this query takes the short way above.
        // Shared statements built earlier are dropped with the old knowledge.
        m_plan->writeColumns = m_columns;
        m_plan->rereadRow = m_rereadRow;
        m_plan->writeKnown = true;
        m_plan->writePlans.clear();
    }
}

// SQLite made a statement again: the schema changed behind the connection (another program made
// a trigger). What the query's recordsets learnt for writing is learnt again.
void Recordset::forgetSharedWrites()
{
    if (!m_plan) return;
    m_plan->writeKnown = false;
    m_plan->writePlans.clear();
}

// Finds the statement for the fields now marked in m_dirty, first among this recordset's plans,
// then among the query's, and builds it otherwise. m_dirty must be set beforehand. The reference
// holds until m_writePlans changes.
const Recordset::WritePlan& Recordset::writePlanFor(bool adding)
{
    // A statement fits one exact set of fields: setting a and b needs another than setting a
    // alone, and INSERT another than UPDATE.
    for (const WritePlan& p : m_writePlans)
        if (p.adding == adding && p.mask == m_dirty) return p;
    // The query's shared plans hold only what was learnt for the schema this recordset writes to.
    const bool shared = m_plan && m_plan->writeKnown && m_plan->generation == m_planGeneration;
    if (shared)
        for (const WritePlan& p : m_plan->writePlans)
            if (p.adding == adding && p.mask == m_dirty) {
                m_writePlans.push_back(p);
                return m_writePlans.back();
            }
    m_writePlans.push_back(buildWriteSql(adding));
    // The limit bounds what the shared plan keeps; further combinations stay with the recordset
    // that built them.
    if (shared && m_plan->writePlans.size() < 64) m_plan->writePlans.push_back(m_writePlans.back());
    return m_writePlans.back();
}

// Builds the INSERT or UPDATE for the dirty fields and works out which values have to come back
// with it. Setting a of table t, with an unset field b that has a default, gives INSERT INTO t (a)
// VALUES (?) RETURNING b, with the names quoted and the schema added.
Recordset::WritePlan Recordset::buildWriteSql(bool adding) const
{
    const size_t nc = m_columns.size();
    WritePlan plan;
    plan.mask = m_dirty;
    plan.adding = adding;
    plan.allDirty = true;
    QStringList names, back;
    // Nothing is returned by the statement itself when the row is read again afterwards: rows
    // not held, triggers that may change it, an edit of a query with computed columns.
    const bool reread = !holdsWrittenRows() || m_rereadRow || (!adding && m_hasComputed);
    for (size_t i = 0; i < nc; ++i) {
        const Column& col = m_columns[i];
        if (m_dirty[i]) {
            names << quoteName(m_base->columns[col.base].name);
            // A dirty field that is part of the index means the edited row may have to move in the
            // list.
            for (const IndexKey& k : m_indexKeys) plan.keyChanged = plan.keyChanged || k.col == int(i);
        } else {
            plan.allDirty = false;
        }
        if (reread || col.base < 0) continue;
        // What the file holds is known without asking: a value written as converted into a
        // field that keeps it, a field left alone by an edit, a new row's unset field without a
        // default (Null) or its AUTOINCREMENT key (the rowid).
        const bool known = m_dirty[i] ? col.exact : (!adding || col.nullWhenUnset || col.rowidAlias);
        if (!known) {
            // The order here is the order of the RETURNING columns, so result column k belongs to
            // field returned[k].
            plan.returned.push_back(int(i));
            back << quoteName(m_base->columns[col.base].name);
        }
    }
    if (adding) {
        if (names.isEmpty()) {
            // SQLite has no INSERT with an empty column list, so a new row with nothing set needs
            // this form.
            plan.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableRef());
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            plan.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableRef(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
    } else {
        QStringList parts;
        // The marks follow the order of the columns and the rowid comes last; update binds its
        // values in that same order.
        for (const QString& n : std::as_const(names)) parts << n + QStringLiteral("=?");
        plan.sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(tableRef(), parts.join(QStringLiteral(", ")));
    }
    if (!back.isEmpty()) plan.sql += QStringLiteral(" RETURNING ") + back.join(QStringLiteral(", "));
    return plan;
}

// A row just added, held in its place: read back whole (reread), or made by fill from the values
// written. The current row stays the one that was current before the adding.
template <class Fill>
void Recordset::holdAddedRow(qint64 rowid, bool reread, Fill&& fill)
{
    std::vector<QVariant>& row = m_newRow;
    // m_newRow is used again for each added row. What the last one left is cleared, so that a
    // column fill does not set reads as Null.
    row.resize(m_columns.size());
    for (QVariant& v : row)
        if (v.isValid()) v = QVariant();
    if (reread) refetch(rowid, row.data());
    else fill(row);
    const int at = sortedPositionOf(row.data());
    insertRow(at, rowid, row.data());
    // With the current row at 2 and the new one placed at 1, the current row is now at 3. At the
    // end of the list the position moves along and stays behind the last row.
    if (m_pos >= at) ++m_pos;
}

// Gives the row number before which a row belongs. Only table recordsets are kept in order; rows
// of a query go to the end. Rows not held are read from the file for the comparison.
int Recordset::sortedPositionOf(const QVariant* row)
{
    const int count = rowCount();
    if (m_type != RecordsetType::Table) return count;
    // Rows are in (index keys, rowid) order; the row goes after every row with keys <= its keys
    // (a new row has the highest rowid).
    auto less = [&](int r) {
        // true when row r sorts before the given row
        const QVariant* v = valuesAt(r);
        // The first key that differs decides, and a descending key turns its result round.
        for (const IndexKey& k : m_indexKeys) {
            int cmp = compareValues(v[k.col], row[k.col], k.nocase);
            if (k.desc) cmp = -cmp;
            if (cmp != 0) return cmp < 0;
        }
        // All keys are equal: the held row counts as before the new one, which therefore goes
        // behind it.
        return true;
    };
    // Rows are mostly added in key order: one comparison with the last row places them.
    if (count == 0 || less(count - 1)) return count;
    // Row hi is known not to sort before the new one, so the answer lies between lo and hi. With
    // keys 10, 20, 30, 40 and a new 25, mid 1 is less and lo becomes 2, then mid 2 is not and hi
    // becomes 2: the row goes to 2, before 30.
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(mid)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// m_rowids and m_blocks share one stretch of unused places, so that erasing or adding near it
// shifts few entries. With A B _ _ C D, moving the gap to 3 shifts C down and gives A B C _ _ D.
// Both vectors must be shifted alike, or rowids and values would no longer belong together.
void Recordset::moveGap(int at)
{
    const size_t g = size_t(m_gapAt), len = size_t(m_gapLen), to = size_t(at);
    if (len > 0 && to < g) {
        // The rows between move behind the gap.
        std::move_backward(m_rowids.begin() + std::ptrdiff_t(to), m_rowids.begin() + std::ptrdiff_t(g), m_rowids.begin() + std::ptrdiff_t(g + len));
        std::move_backward(m_blocks.begin() + std::ptrdiff_t(to), m_blocks.begin() + std::ptrdiff_t(g), m_blocks.begin() + std::ptrdiff_t(g + len));
    } else if (len > 0 && to > g) {
        // The rows between move in front of it.
        std::move(m_rowids.begin() + std::ptrdiff_t(g + len), m_rowids.begin() + std::ptrdiff_t(to + len), m_rowids.begin() + std::ptrdiff_t(g));
        std::move(m_blocks.begin() + std::ptrdiff_t(g + len), m_blocks.begin() + std::ptrdiff_t(to + len), m_blocks.begin() + std::ptrdiff_t(g));
    }
    m_gapAt = at;
}

// Gives the number of a block with room for one row. Freed blocks are used first and may still
// hold old values, so the caller writes each column. Pointers into the first chunk do not outlive
// a call, because that chunk can be replaced by a larger one.
int Recordset::newBlock() const
{
    if (!m_freeBlocks.empty()) {
        const int b = m_freeBlocks.back();
        m_freeBlocks.pop_back();
        return b;
    }
    const size_t nc = m_columns.size(), block = size_t(m_blockCount);
    if (block < kChunkRows) {
        if (block == m_firstChunkRows) {
            // The first chunk starts with 4 rows and doubles to 8, 16 and so on up to kChunkRows,
            // so a small recordset does not take a full chunk. Its values are moved over and keep
            // their block numbers.
            const size_t rows = std::min(kChunkRows, std::max<size_t>(4, block * 2));
            auto grown = std::make_unique<QVariant[]>(rows * nc);
            if (!m_chunks.empty()) std::move(m_chunks[0].get(), m_chunks[0].get() + block * nc, grown.get());
            if (m_chunks.empty()) m_chunks.push_back(std::move(grown));
            else m_chunks[0] = std::move(grown);
            m_firstChunkRows = rows;
        }
    } else if (block % kChunkRows == 0) {
        // From here on chunks have the full size and stay where they are; a new one is due when
        // the block number is a multiple of kChunkRows.
        m_chunks.push_back(std::make_unique<QVariant[]>(kChunkRows * nc));
    }
    return m_blockCount++;
}

// Returns a row's values, reading them from the file first if the row is not held (block -1). This
// can throw when the row has been deleted meanwhile.
QVariant* Recordset::valuesAt(int row) const
{
    int& block = m_blocks[physical(row)];
    if (block < 0) {
        const int b = newBlock();
        try {
            refetch(m_rowids[physical(row)], blockValues(b));
        } catch (...) {
            // The block belongs to no row yet; without this it would be lost until the rows are
            // cleared.
            m_freeBlocks.push_back(b);
            throw;
        }
        block = b;
    }
    return blockValues(block);
}

// Makes a held row one that is read again when next asked for. The row itself stays in the list.
void Recordset::dropValues(int row)
{
    int& block = m_blocks[physical(row)];
    if (block < 0) return;
    const size_t nc = m_columns.size();
    // A free block is written whole before it is read again (newBlock's callers); here only the
    // memory of its texts is let go, the cheap way: a text held in place is emptied in place.
    QVariant* v = blockValues(block);
    for (size_t i = 0; i < nc; ++i) {
        const int t = v[i].data_ptr().typeId();
        // Emptying in place is done only for a text this QVariant shares with no other; a shared
        // one is let go by clear.
        if (t == QMetaType::QString && v[i].isDetached()) *static_cast<QString*>(const_cast<void*>(v[i].constData())) = QString();
        else if (t != QMetaType::UnknownType && t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::Double && t != QMetaType::Bool)
            v[i].clear();
    }
    m_freeBlocks.push_back(block);
    block = -1;
}

// Puts a row before row number at, or at the end when at equals rowCount. The values are moved out
// of the caller's array, which is left empty.
void Recordset::insertRow(int at, qint64 rowid, QVariant* values)
{
    // No values: the row is read from the file when asked for.
    int block = -1;
    if (values) {
        block = newBlock();
        std::move(values, values + m_columns.size(), blockValues(block));
    }
    // A row added behind the last moves no other row: the positions by rowid stay valid.
    const bool last = at == rowCount();
    if (m_gapLen > 0) {
        // The new row takes the first place of the gap, so only the rows between the old and the
        // new place of the gap are shifted. Without a gap the vectors shift everything behind it.
        moveGap(at);
        m_rowids[size_t(m_gapAt)] = rowid;
        m_blocks[size_t(m_gapAt)] = block;
        ++m_gapAt;
        --m_gapLen;
    } else {
        m_rowids.insert(m_rowids.begin() + at, rowid);
        m_blocks.insert(m_blocks.begin() + at, block);
    }
    if (m_posValid && last) m_posByRowid.insert(rowid, at);
    else m_posValid = false;
}

// Takes a row out of the list but not out of the file. Nothing is shifted when rows are erased one
// after another at the same number, since the gap is already there.
void Recordset::eraseRow(int at)
{
    const bool last = at == rowCount() - 1;
    // Done while the row can still be found by its number; once the gap has grown, at means the
    // next row.
    if (m_posValid && last) m_posByRowid.remove(rowidAt(at));
    else m_posValid = false;
    // The block is freed before the gap takes the row in, because dropValues finds it by row
    // number. Erasing B from A B C puts the gap at 1 with length 1, over B's old place.
    dropValues(at);
    // The row joins the gap: the gap moves next to it first.
    moveGap(at);
    ++m_gapLen;
}

// Writes the dirty fields with one statement, then brings the list up to date as cheaply as the
// plan allows: values from the buffer, values returned by the statement, or the whole row read
// back. The edit ends only after the statement succeeded, so a failed write can be corrected and
// tried again.
void Recordset::update()
{
    Connection* c = conn();
    if (m_editMode == EditMode::None)
        throw DbError(ErrUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const size_t nc = m_columns.size();
    const bool adding = m_editMode == EditMode::Add;
    const bool anyDirty = std::find(m_dirty.begin(), m_dirty.end(), 1) != m_dirty.end();
    // An edit that set nothing writes nothing; an UPDATE with an empty SET list would not be valid
    // SQL either.
    if (!adding && !anyDirty) {
        endEdit();
        return;
    }
    const bool holds = holdsWrittenRows();
    // Needed only when written values stay in memory. Otherwise the row is read from the file at
    // the next access, and nothing has to be known about it.
    if (holds) refreshWritePlan(c);
    // Held until the end: only writePlanFor and a new plan (refreshWritePlan, load) change the plans.
    const WritePlan& plan = writePlanFor(adding);
    const QString& sql = plan.sql;
    const std::vector<int>& returnedCols = plan.returned;
    const bool allDirty = plan.allDirty, keyChanged = plan.keyChanged;
    // The values set are bound from the edit buffer where they are; a list of them is made only
    // for a connection that logs its writes.
    m_bindRefs.clear();
    // The references point into the buffer itself, so its values may be moved out only after the
    // statement has run.
    const QVariant* buffer = m_bufferStorage.constData();
    for (size_t i = 0; i < nc; ++i)
        if (m_dirty[i]) m_bindRefs.push_back(buffer + i);
    if (!adding) {
        // Bound last, to meet the closing WHERE rowid=? of the UPDATE.
        m_rowidParam.setValue(qlonglong(m_editRowid));
        m_bindRefs.push_back(&m_rowidParam);
    }
    static const QVariantList noParams;
    const QVariantList* params = &noParams;
    if (c->logsWrites()) {
        // A new row setting every field logs the edit buffer itself.
        params = &m_bufferStorage;
        // With each field set, the buffer has the same values in the same order as the marks. An
        // UPDATE also has the rowid, and a partly filled buffer has gaps, so those need a list of
        // their own.
        if (!adding || !allDirty) {
            m_writeParams.clear();
            for (const QVariant* v : m_bindRefs) m_writeParams.append(*v);
            params = &m_writeParams;
        }
    }
    std::vector<QVariant> returned(returnedCols.size());
    int changed = 0;
    bool reread = holds && m_rereadRow;
    {
        sqlite3_stmt* st = c->prepare(sql);
        StmtUse use(st);
        detail::bindValues(st, m_bindRefs.data(), int(m_bindRefs.size()));
        // The counter is read before the first step, because SQLite prepares a statement again
        // while stepping it; a difference afterwards shows that it did.
        const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (c->step(st, *params, &sql)) {
            for (size_t k = 0; k < returnedCols.size(); ++k)
                returned[k] = detail::readColumn(st, int(k), m_columns[size_t(returnedCols[k])].type, true);
            // Run to its end so that the statement is finished before its changes are counted.
            while (c->step(st, *params, &sql)) {}
        }
        changed = sqlite3_changes(c->handle());
        // SQLite made the statement again: the schema changed, also by another connection (a
        // trigger may have come). This row is read back whole; the next write plans again.
        if (holds && sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared) {
            reread = true;
            m_planGeneration = -1;
            forgetSharedWrites();
        }
    }
    // The values written were converted to their fields' types already; what the file may hold
    // otherwise was returned by the statement (buildWriteSql).
    if (adding && !holds) {
        endEdit();
        const int at = rowCount();
        // No values are given, so the row is listed by its rowid and read when someone asks for
        // it. It goes to the end, and a position behind the last row stays there.
        insertRow(at, sqlite3_last_insert_rowid(c->handle()), nullptr);
        if (m_pos >= at) ++m_pos;
        return;
    }
    if (adding) {
        endEdit();
        const qint64 rowid = sqlite3_last_insert_rowid(c->handle());
        // Called when the row is not read back. Written values come from the buffer, the key from
        // the rowid, and returned values fill the rest; what none of them sets is Null, as the
        // plan found out.
        holdAddedRow(rowid, reread, [&](std::vector<QVariant>& row) {
            for (size_t i = 0; i < nc; ++i) {
                if (m_dirty[i]) row[i] = displayOf(std::move(m_bufferStorage[int(i)]), FieldType(m_columns[i].type));
                else if (m_columns[i].rowidAlias) row[i] = int(rowid);
            }
            for (size_t k = 0; k < returnedCols.size(); ++k) row[size_t(returnedCols[k])] = std::move(returned[k]);
        });
        return;
    }
    endEdit();
    // The UPDATE met no row with this rowid, so it was deleted since it was read.
    if (changed == 0) throw DbError(ErrDeletedRecord, QStringLiteral("Record is deleted."));
    const qint64 rowid = m_editRowid;
    int at = m_pos;
    // The position is tried first, as it is usually still right; searching by rowid may have to
    // build the whole index of positions.
    if (at < 0 || at >= rowCount() || rowidAt(at) != rowid) at = positionOf(rowid);
    if (at < 0) return;
    if (!holds) {
        dropValues(at);
        return;
    }
    const bool moves = keyChanged && m_type == RecordsetType::Table;
    // A query with computed columns is read back whole after an edit, which matches buildWriteSql
    // asking for no returned values in that case.
    reread = reread || m_hasComputed;
    if (!moves && !reread) {
        QVariant* dst = valuesAt(at);
        for (size_t i = 0; i < nc; ++i)
            if (m_dirty[i]) dst[i] = displayOf(std::move(m_bufferStorage[int(i)]), FieldType(m_columns[i].type));
        for (size_t k = 0; k < returnedCols.size(); ++k) dst[returnedCols[k]] = std::move(returned[k]);
        return;
    }
    std::vector<QVariant> row(nc);
    if (reread) {
        // Read into a separate row first: should this throw, the list still has its old entry.
        refetch(rowid, row.data());
    } else {
        const QVariant* old = valuesAt(at);
        for (size_t i = 0; i < nc; ++i) row[i] = m_dirty[i] ? displayOf(std::move(m_bufferStorage[int(i)]), FieldType(m_columns[i].type)) : old[i];
        for (size_t k = 0; k < returnedCols.size(); ++k) row[size_t(returnedCols[k])] = std::move(returned[k]);
    }
    if (moves) {
        // The edited row moves to its place in index order and stays current.
        eraseRow(at);
        // Searched after the row was taken out, so it is not compared with itself. With keys 10,
        // 20, 30 and the 10 changed to 25, the rest is 20, 30 and the row goes to 1.
        const int to = sortedPositionOf(row.data());
        insertRow(to, rowid, row.data());
        m_pos = to;
        return;
    }
    std::move(row.begin(), row.end(), valuesAt(at));
}

// Tells whether one statement can serve many rows with nothing to be read back. The caller marks
// the fields in m_dirty first, since the plan is looked up by them.
bool Recordset::batchable(bool adding)
{
    // Rows not held are read again when asked for: nothing to know of them.
    if (!holdsWrittenRows()) return true;
    refreshWritePlan(conn());
    if (m_rereadRow) return false;
    const WritePlan& plan = writePlanFor(adding);
    // An edit must also leave the index keys alone, because a row that moves would upset the
    // positions the caller holds.
    return plan.returned.empty() && (adding || (!plan.keyChanged && !m_hasComputed));
}

// The rows go one statement each (one prepared statement for all): SQLite's multi-row forms
// (VALUES lists with RETURNING, UPDATE with CASE) cost it more per row than single ones.
void Recordset::addRows(const std::vector<int>& fields, const QList<QVariantList>& rows, int* added)
{
    // Counts the rows that are in the file, so a caller who gets an exception still knows how far
    // the adding went.
    if (added) *added = 0;
    Connection* c = conn();
    checkUpdatable();
    endEdit();
    const size_t nc = m_columns.size(), nf = fields.size();
    std::vector<int> slotOf(nc, -1);  // a column's place among the fields
    bool batch = nf > 0;
    for (size_t k = 0; k < nf; ++k) {
        const int f = fields[k];
        if (f < 0 || size_t(f) >= nc) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(f));
        const Column& col = m_columns[size_t(f)];
        if (col.base < 0 || col.autoIncrement)
            throw DbError(ErrFieldNotUpdatable, QStringLiteral("Field \"%1\" cannot be updated.").arg(col.name));
        if (slotOf[size_t(f)] >= 0) batch = false;  // set twice: the last value wins, as setValue does
        // Values arrive in the order of fields but are bound in the order of the columns. For the
        // fields 3 and 1, slotOf[3] is 0 and slotOf[1] is 1, so the binding takes value 1 first
        // and then value 0.
        slotOf[size_t(f)] = int(k);
    }
    QString sql;
    if (batch) {
        m_dirty.assign(nc, 0);
        for (int f : fields) m_dirty[size_t(f)] = 1;
        batch = batchable(true);
        // The text is copied, because a row going the single way can change the plans while the
        // batch goes on.
        if (batch) sql = writePlanFor(true).sql;
    }
    const bool holds = holdsWrittenRows();
    const int count = int(rows.size());
    m_batchStorage.resize(nf);
    for (int done = 0; done < count; ++done) {
        const QVariantList& values = rows.at(done);
        // A row with fewer values than fields sets only those it has, which needs another
        // statement; the missing ones get their defaults as in addNew.
        if (!batch || size_t(values.size()) < nf) {
            addNew();
            for (size_t k = 0; k < nf && k < size_t(values.size()); ++k) setValue(fields[k], values.at(qsizetype(k)));
            update();
            if (added) *added = done + 1;
            continue;
        }
        // The values as setValue converts them, bound in the order of the columns.
        QVariant* storage = m_batchStorage.data();
        for (size_t k = 0; k < nf; ++k) {
            const Column& col = m_columns[size_t(fields[k])];
            detail::setStorage(storage[k], values.at(qsizetype(k)), FieldType(col.type), col.name);
        }
        // Made anew for each row, since update uses the same list when a row in between goes the
        // single way.
        m_bindRefs.clear();
        for (size_t i = 0; i < nc; ++i)
            if (slotOf[i] >= 0) m_bindRefs.push_back(storage + slotOf[i]);
        static const QVariantList noParams;
        const QVariantList* params = &noParams;
        if (c->logsWrites()) {
            m_writeParams.clear();
            for (const QVariant* v : m_bindRefs) m_writeParams.append(*v);
            params = &m_writeParams;
        }
        bool reread = false;
        {
            sqlite3_stmt* st = c->prepare(sql);
            StmtUse use(st);
            detail::bindValues(st, m_bindRefs.data(), int(m_bindRefs.size()));
            const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            while (c->step(st, *params, &sql)) {}
            // Made again: the schema changed (a trigger may have come). This row is read back,
            // the rest go the single way, which plans again.
            if (holds && sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared) {
                reread = true;
                batch = false;
                m_planGeneration = -1;
                forgetSharedWrites();
            }
        }
        const qint64 rowid = sqlite3_last_insert_rowid(c->handle());
        // Counted before the row is placed in the list: it is already in the file, even if reading
        // it back should fail.
        if (added) *added = done + 1;
        if (!holds) {
            const int at = rowCount();
            // As in update, a row not held is listed by its rowid alone.
            insertRow(at, rowid, nullptr);
            if (m_pos >= at) ++m_pos;
            continue;
        }
        holdAddedRow(rowid, reread, [&](std::vector<QVariant>& row) {
            for (size_t i = 0; i < nc; ++i) {
                if (slotOf[i] >= 0) row[i] = displayOf(std::move(storage[slotOf[i]]), FieldType(m_columns[i].type));
                else if (m_columns[i].rowidAlias) row[i] = int(rowid);
            }
        });
    }
}

// Sets one field in several rows, a value for each position, and leaves the current position where
// it was. It uses one statement for all when batchable allows, otherwise edit and update for each
// row.
void Recordset::setFieldOfRows(int field, const std::vector<int>& positions, const QVariantList& values)
{
    Connection* c = conn();
    checkUpdatable();
    endEdit();
    const size_t nc = m_columns.size();
    if (field < 0 || size_t(field) >= nc) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field %1.").arg(field));
    // The arguments are checked in full before the first write, so a bad position or a missing
    // value leaves the file unchanged.
    if (positions.size() != size_t(values.size())) throw DbError(ErrInvalidArgument, QStringLiteral("A value for each row is needed."));
    for (int p : positions)
        if (p < 0 || p >= rowCount()) throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record."));
    const Column& col = m_columns[size_t(field)];
    if (col.base < 0 || col.autoIncrement) throw DbError(ErrFieldNotUpdatable, QStringLiteral("Field \"%1\" cannot be updated.").arg(col.name));
    m_dirty.assign(nc, 0);
    m_dirty[size_t(field)] = 1;
    const int keptPos = m_pos;
    const bool keptDeleted = m_currentDeleted;
    if (!batchable(false)) {
        // One row at a time, found by its rowid: an edited key moves its row.
        std::vector<qint64> rowids;
        rowids.reserve(positions.size());
        // Positions are turned into rowids before anything is written, because an edited key moves
        // its row and shifts the numbers of others.
        for (int p : positions) rowids.push_back(rowidAt(p));
        const qint64 current = !m_currentDeleted && m_pos >= 0 && m_pos < rowCount() ? rowidAt(m_pos) : -1;
        auto restore = [&] {
            // The row that was current is looked up by rowid, as it may have moved; if there was
            // none or it is gone, the old number is put back.
            const int at = current >= 0 ? positionOf(current) : -1;
            m_pos = at >= 0 ? at : keptPos;
            m_currentDeleted = keptDeleted;
        };
        try {
            for (size_t k = 0; k < rowids.size(); ++k) {
                const int at = positionOf(rowids[k]);
                if (at < 0) throw DbError(ErrDeletedRecord, QStringLiteral("Record is deleted."));
                // edit and update work on the current row, so each row is made current for its
                // turn.
                m_pos = at;
                m_currentDeleted = false;
                edit();
                setValue(field, values.at(qsizetype(k)));
                update();
            }
        } catch (...) {
            endEdit();
            restore();
            throw;
        }
        restore();
        return;
    }
    // No key changes: the rows keep their places.
    const bool holds = holdsWrittenRows();
    const QString sql = writePlanFor(false).sql;
    m_batchStorage.resize(1);
    for (size_t k = 0; k < positions.size(); ++k) {
        const int at = positions[k];
        detail::setStorage(m_batchStorage[0], values.at(qsizetype(k)), FieldType(col.type), col.name);
        // Bound second, after the value, in the order of SET and WHERE.
        m_rowidParam.setValue(qlonglong(rowidAt(at)));
        const QVariant* refs[2] = {&m_batchStorage[0], &m_rowidParam};
        static const QVariantList noParams;
        const QVariantList* params = &noParams;
        if (c->logsWrites()) {
            m_writeParams.clear();
            m_writeParams << m_batchStorage[0] << m_rowidParam;
            params = &m_writeParams;
        }
        int changed = 0;
        bool reread = false;
        {
            sqlite3_stmt* st = c->prepare(sql);
            StmtUse use(st);
            detail::bindValues(st, refs, 2);
            const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            while (c->step(st, *params, &sql)) {}
            changed = sqlite3_changes(c->handle());
            if (holds && sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared) {
                reread = true;
                m_planGeneration = -1;
                forgetSharedWrites();
            }
        }
        if (changed == 0) {
            m_pos = keptPos;
            m_currentDeleted = keptDeleted;
            throw DbError(ErrDeletedRecord, QStringLiteral("Record is deleted."));
        }
        // A dropped row is read from the file at the next access, which also brings in whatever a
        // trigger changed.
        if (!holds || reread) dropValues(at);
        else valuesAt(at)[field] = displayOf(std::move(m_batchStorage[0]), FieldType(col.type));
        if (reread && k + 1 < positions.size()) {
            // The schema changed: the rest go the single way, which plans again.
            std::vector<int> rest(positions.begin() + std::ptrdiff_t(k + 1), positions.end());
            // The call starts over for the rows left. With the generation at -1, its batchable
            // looks for triggers again and chooses the way; the positions still hold, as no key
            // was changed.
            setFieldOfRows(field, rest, values.mid(qsizetype(k + 1)));
            break;
        }
    }
    m_pos = keptPos;
    m_currentDeleted = keptDeleted;
}

void Recordset::deleteCurrent()
{
    Connection* c = conn();
    checkUpdatable();
    checkCurrent();
    endEdit();
    m_writeParams.clear();
    // The rowid is taken before the row leaves the list; afterwards m_pos stands for the next row.
    m_writeParams.append(rowidAt(m_pos));
    {
        sqlite3_stmt* st = c->prepare(m_deleteSql);
        StmtUse use(st);
        detail::bindValues(st, m_writeParams);
        while (c->step(st, m_writeParams, &m_deleteSql)) {}
    }
    // Reached only when the DELETE went through, so a failed one leaves the list as it was. The
    // position is kept and marked as deleted, which the move methods and findNext take into
    // account.
    eraseRow(m_pos);
    m_currentDeleted = true;
}

// Deletes count rows from the current one on, fewer if the list ends before that. A count of 0 or
// less deletes nothing.
void Recordset::deleteRows(int count)
{
    Connection* c = conn();
    checkUpdatable();
    checkCurrent();
    endEdit();
    count = std::min(count, rowCount() - m_pos);
    constexpr int kSlice = 500;  // well under SQLite's limit of bound values
    // Goes in slices: 1200 rows take three statements, for 500, 500 and 200.
    for (int done = 0; done < count;) {
        const int n = std::min(kSlice, count - done);
        m_writeParams.clear();
        // Counted from m_pos in each slice, since the rows of the slice before are gone and the
        // following ones have moved up.
        for (int i = 0; i < n; ++i) m_writeParams.append(rowidAt(m_pos + i));
        QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid IN (").arg(tableRef());
        for (int i = 0; i < n; ++i) sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        {
            sqlite3_stmt* st = c->prepare(sql);
            StmtUse use(st);
            detail::bindValues(st, m_writeParams);
            while (c->step(st, m_writeParams, &sql)) {}
        }
        // The next row takes the deleted one's position.
        for (int i = 0; i < n; ++i) eraseRow(m_pos);
        // Set for each slice, so that if a later one throws, the rows already deleted are out of
        // the list and no wrong row passes for the current one.
        m_currentDeleted = true;
        done += n;
    }
}

// Gives a row's number, or -1 if the list does not have it. The index is built at the first
// question after a change in the middle of the list; adding or erasing at its end keeps it up to
// date.
int Recordset::positionOf(qint64 rowid)
{
    if (!m_posValid) {
        m_posByRowid.clear();
        m_posByRowid.reserve(qsizetype(rowCount()));
        for (int i = 0; i < rowCount(); ++i) m_posByRowid.insert(rowidAt(i), i);
        m_posValid = true;
    }
    return m_posByRowid.value(rowid, -1);
}

// Tests the held rows one by one from row from on, letting SQLite work out the criteria on their
// values. The first hit becomes the current row; without one, position and edit stay as they are
// and m_noMatch is set.
bool Recordset::find(const QString& criteria, int from, int step)
{
    Connection* c = conn();
    QStringList names;
    for (const Column& col : m_columns) names << col.name;
    QString sel = c->translate(QStringLiteral("SELECT ") + criteria, m_schema, names).trimmed();
    while (sel.endsWith(QLatin1Char(';'))) sel.chop(1);
    // Each column becomes a bound value under its own name. For the columns Id and Name the
    // statement ends in FROM (SELECT ?1 AS Id, ?2 COLLATE NOCASE AS Name), with the names quoted,
    // so the criteria can name fields without reading the table. Texts thereby compare without
    // ASCII case.
    QStringList inner;
    for (size_t i = 0; i < m_columns.size(); ++i)
        inner << QStringLiteral("?%1%2 AS %3").arg(rz::argText(i + 1), rz::argText(isTextType(m_columns[i].type) ? QStringLiteral(" COLLATE NOCASE") : QString()), rz::argText(quoteName(m_columns[i].name)));
    const QString sql = sel + QStringLiteral(" FROM (SELECT ") + inner.join(QStringLiteral(", ")) + QLatin1Char(')');
    sqlite3_stmt* st = c->prepare(sql);
    StmtUse use(st);
    const size_t nc = m_columns.size();
    for (int r = from; r >= 0 && r < rowCount(); r += step) {
        const QVariant* v = nullptr;
        try {
            v = valuesAt(r);
        } catch (const DbError& e) {
            if (e.number() != ErrDeletedRecord) throw;
            continue;  // deleted by another recordset: no match
        }
        // Held values are in the form a program sees, so they go back to storage form for the
        // comparison.
        for (size_t i = 0; i < nc; ++i) detail::bindValue(st, int(i) + 1, detail::toStorage(v[i]));
        bool hit = false;
        // Criteria that give Null count as not met, as in a WHERE clause.
        if (c->step(st)) hit = sqlite3_column_type(st, 0) != SQLITE_NULL && sqlite3_column_double(st, 0) != 0.0;
        // SQLite refuses to bind new values to a statement that is still running, so it is reset
        // before the next row.
        sqlite3_reset(st);
        if (hit) {
            endEdit();
            m_pos = r;
            m_currentDeleted = false;
            m_noMatch = false;
            return true;
        }
    }
    m_noMatch = true;
    return false;
}

bool Recordset::findFirst(const QString& criteria) { return find(criteria, 0, 1); }
bool Recordset::findLast(const QString& criteria) { return find(criteria, rowCount() - 1, -1); }
// After a deletion m_pos already is the next row; adding 1 would skip it.
bool Recordset::findNext(const QString& criteria) { return find(criteria, m_currentDeleted ? m_pos : m_pos + 1, 1); }
bool Recordset::findPrevious(const QString& criteria) { return find(criteria, m_pos - 1, -1); }

void Recordset::setIndex(const QString& indexName)
{
    checkAlive();
    if (m_type != RecordsetType::Table)
        throw DbError(ErrNotUpdatable, QStringLiteral("Operation is not supported for this type of object (Index needs a table recordset)."));
    // The table is looked up again, so an index made since the opening can be found.
    auto t = conn()->table(m_schema, m_base->name);
    if (!t) throw DbError(ErrTableNotFound, QStringLiteral("The table \"%1\" cannot be found.").arg(m_base->name));
    m_base = t;
    int found = -1;
    for (int i = 0; i < t->indexes.size(); ++i)
        if (NameKey(t->indexes[i].name) == NameKey(indexName)) found = i;
    if (found < 0) throw DbError(ErrNotAnIndex, QStringLiteral("\"%1\" is not an index in this table.").arg(indexName));
    // Set only once the index is known to exist. load then reads the rows in the new order and
    // puts the position on the first one.
    m_indexNo = found;
    m_indexName = t->indexes[found].name;
    m_source = t->name;
    load();
}

// Lets SQLite find the first row that meets the comparison and then looks it up in the list by
// rowid. A miss leaves the current position and a pending edit alone.
bool Recordset::seek(const QString& op, const QVariantList& keys)
{
    Connection* c = conn();
    if (m_type != RecordsetType::Table)
        throw DbError(ErrNotUpdatable, QStringLiteral("Operation is not supported for this type of object (Seek needs a table recordset)."));
    if (m_indexNo < 0) throw DbError(ErrNoCurrentIndex, QStringLiteral("Operation invalid without a current index."));
    const QStringList& fields = m_base->indexes[m_indexNo].fields;
    if (keys.isEmpty() || keys.size() > kSeekKeys || keys.size() > fields.size())
        throw DbError(ErrInvalidArgument, QStringLiteral("Seek takes 1 to %1 key values.").arg(std::min(kSeekKeys, int(fields.size()))));
    static const QStringList ops = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral("<")};
    // The two usual comparisons without trimming and searching.
    const int opNo = op == ops[0] ? 0 : (op == ops[1] ? 1 : int(ops.indexOf(op.trimmed())));
    // For an unknown comparison opNo is -1 and value gives an empty text, so the check can follow
    // on the next line.
    const QString& o = ops.value(opNo);
    if (opNo < 0) throw DbError(ErrInvalidArgument, QStringLiteral("Invalid Seek comparison \"%1\".").arg(op));
    // The statement of this comparison over this many keys, made once per index.
    const size_t slot = size_t(opNo * kSeekKeys + keys.size() - 1);
    // There is a slot for each comparison with each number of keys: ">" with two keys is at 2 *
    // kSeekKeys + 1.
    if (m_seekPlans.size() <= slot) m_seekPlans.resize(size_t(ops.size() * kSeekKeys));
    SeekPlan& plan = m_seekPlans[slot];
    if (plan.sql.isEmpty()) {
        // For "<" and "<=" the wanted row is the nearest one below the keys, so the order is
        // turned round and the largest comes first.
        const bool backwards = o.startsWith(QLatin1Char('<'));
        QStringList cols, marks, order;
        for (int i = 0; i < keys.size(); ++i) {
            QString f = fields[i];
            if (f.startsWith(QLatin1Char('-'))) f = f.mid(1);
            const int bc = m_base->columnIndex(f);
            cols << quoteName(f);
            marks << QStringLiteral("?");
            plan.keys.emplace_back(m_base->columns[bc].type, f);
        }
        // Ordered by all fields of the index, also those without a key, so that among several
        // matches the outermost one is taken. The '-' of a descending field is dropped: the
        // comparison goes by value, not by the direction of the index.
        for (const QString& f : fields) order << quoteName(f.startsWith(QLatin1Char('-')) ? f.mid(1) : f) + (backwards ? QStringLiteral(" DESC") : QString());
        order << (backwards ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        // The two lists are compared as rows, key by key: (1, 9) > (1, 5) holds because the first
        // keys are equal and 9 > 5. LIMIT 1 leaves just the nearest row.
        plan.sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2) %3 (%4) ORDER BY %5 LIMIT 1")
                       .arg(tableRef(), cols.join(QStringLiteral(", ")), o, marks.join(QStringLiteral(", ")), order.join(QStringLiteral(", ")));
    }
    const QString& sql = plan.sql;
    // The keys in storage form in slots kept from seek to seek.
    const QVariant* refs[kSeekKeys];
    for (int i = 0; i < keys.size(); ++i) {
        // Converted as the field would store them, so that they compare with the stored values on
        // equal terms.
        detail::setStorage(m_seekKeys[i], keys[i], plan.keys[size_t(i)].first, plan.keys[size_t(i)].second);
        refs[i] = &m_seekKeys[i];
    }
    qint64 rowid = 0;
    bool hit = false;
    {
        sqlite3_stmt* st = c->prepare(sql);
        StmtUse use(st);
        detail::bindValues(st, refs, int(keys.size()));
        if (c->step(st)) {
            rowid = sqlite3_column_int64(st, 0);
            hit = true;
        }
    }
    // A row added to the file by someone else since the rows were read is found by SQLite but is
    // not in this list, and counts as no match.
    const int at = hit ? positionOf(rowid) : -1;
    if (at < 0) {
        m_noMatch = true;
        return false;
    }
    endEdit();
    m_pos = at;
    m_currentDeleted = false;
    m_noMatch = false;
    return true;
}

void Recordset::requery() { load(); }

void Recordset::requery(const QVariantList& params)
{
    Connection* c = conn();
    m_params = params;
    // A table recordset takes no parameters, and after a schema change the kept statement and
    // columns may no longer fit; both cases load from the beginning.
    if (m_type == RecordsetType::Table || m_loadedSql.isEmpty() || m_loadedGeneration != c->schemaGeneration()) {
        load();
        return;
    }
    // The columns and the statement are kept and only the state tied to the rows is reset, much as
    // load does it.
    clearRows();
    m_writePlans.clear();
    m_planGeneration = -1;
    m_editMode = EditMode::None;
    m_currentDeleted = false;
    m_noMatch = false;
    m_pos = 0;
    sqlite3_stmt* st = c->prepare(m_loadedSql);
    StmtUse use(st);
    detail::bindValues(st, m_params);
    readRows(c, st, m_loadedOffset);
}

// The statement's rows behind the rows held; off is 1 when its first column is the rowid.
void Recordset::readRows(Connection* c, sqlite3_stmt* st, int off)
{
    const size_t nc = m_columns.size();
    qint64 serial = 0;
    // Rows are read to the end at once, so the list is a picture of the query at this moment;
    // later changes by others show only in rows that are read again.
    while (c->step(st)) {
        const int block = newBlock();
        m_blocks.push_back(block);
        // Rows without a rowid are numbered 1, 2, 3 in the order read. Such a recordset is not
        // updatable, so these numbers do not reach a statement that writes.
        m_rowids.push_back(off ? sqlite3_column_int64(st, 0) : ++serial);
        QVariant* v = blockValues(block);
        for (size_t i = 0; i < nc; ++i) v[i] = detail::readColumn(st, int(i) + off, m_columns[i].type, true);
    }
}

}  // namespace db
