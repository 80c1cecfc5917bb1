/*
 * Creates, opens and closes SQLite database files and runs Jet SQL, recordsets and table
 * definitions on them. A database is usable between open and close; the data and definition
 * methods call checkOpen first and then work on a shared detail::Connection, naming their own
 * schema in it. When a workspace is set, transactions and closing go through it instead of
 * straight to the connection. Statement text passes through the connection's translate, while
 * definition statements are assembled here from quoted names and columnSql. Recordsets receive the
 * connection, the alive flag and the schema, and load their rows before they are handed out.
 */
#include "database.h"
#include "filelayer.h"
#include "regularfile.h"

#include "compaction.h"
#include "connection.h"
#include "cp932.h"
#include "dberror.h"
#include "values.h"
#include "workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <sqlite3.h>

namespace db {

using detail::Connection;

// Doubles each inner double quote and wraps the result, so a"b becomes "a""b" and stays one
// identifier. Names cannot be bound as parameters, so the statements built in this code put them
// through here.
QString quoteName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {
// The same doubling for a string literal: it's becomes 'it''s'.
QString sqlString(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A Jet default value as an SQLite default expression.
QString defaultSql(const FieldInfo& f)
{
    // An empty default gives an empty result, and columnSql then writes no DEFAULT clause at all.
    const QString d = f.defaultValue.trimmed();
    if (d.isEmpty()) return {};
    const bool textual = f.type == FieldType::Text || f.type == FieldType::Memo;
    // The size test keeps a lone quote character, which both starts and ends the text, from being
    // taken for a quoted string.
    if ((d.startsWith(QLatin1Char('"')) && d.endsWith(QLatin1Char('"')) && d.size() >= 2) ||
        (d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')) && d.size() >= 2)) {
        QString inner = d.mid(1, d.size() - 2);
        // Doubled quotes inside are collapsed before sqlString escapes for SQLite: the default
        // "a""b" gives a"b and then 'a"b'.
        inner.replace(QString(2, d[0]), QString(d[0]));
        return sqlString(inner);
    }
    // This must come before the keyword and number tests: a text field whose default is Yes or 007
    // keeps those characters and does not turn into -1 or a number.
    if (textual) return sqlString(d);
    // True is -1 here, not 1, so a column filled by its default compares equal to a Jet True.
    if (d.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || d.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("-1");
    if (d.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || d.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    // SQLite accepts a function call as a default only inside parentheses. It is evaluated at each
    // insert, in local time.
    if (d.compare(QLatin1String("Now()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
    // A date without a time is written with midnight, so it has the same text form as the Now()
    // default.
    if (d.compare(QLatin1String("Date()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d 00:00:00','now','localtime'))");
    bool ok = false;
    d.toDouble(&ok);
    // A number goes in as it was typed. What matches none of the cases becomes a string literal
    // below and is not evaluated.
    if (ok) return d;
    return sqlString(d);
}

// SQLite keeps index names unique across a whole schema, not per table, so the table name is part
// of the name: primary index PK of table T becomes rz|P|T|PK. The three values are filled in by
// one arg call, so a percent sign in a name is not taken for a placeholder.
QString indexSqlName(const QString& table, const IndexInfo& ix)
{
    return QStringLiteral("rz|%1|%2|%3").arg(ix.primary ? QStringLiteral("P") : QStringLiteral("I"), table, ix.name);
}

}  // namespace

// Builds one column definition, in the order type, collation, NOT NULL, default.
QString columnSql(const FieldInfo& f, bool autoKey)
{
    QString s = quoteName(f.name) + QLatin1Char(' ');
    // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so the
    // field's own type, size, required mark and default are passed over.
    if (autoKey) return s + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    s += declaredType(f.type, f.size);
    // Comparisons, sorting and indexes on the column then ignore case, though NOCASE folds only
    // the ASCII letters.
    if (f.type == FieldType::Text || f.type == FieldType::Memo) s += QStringLiteral(" COLLATE NOCASE");
    if (f.required) s += QStringLiteral(" NOT NULL");
    const QString d = defaultSql(f);
    if (!d.isEmpty()) s += QStringLiteral(" DEFAULT ") + d;
    return s;
}

Database::Database() = default;

Database::~Database()
{
    // An exception leaving a destructor would end the program, so a failure while closing is
    // dropped. A holder who needs to hear of it calls close first.
    try {
        close();
    } catch (...) {
    }
}

namespace {
// Never destroyed, as the tables of what is open (connection.cpp): a close at exit finds it.
QHash<QString, QDateTime>& createdFiles()
{
    static auto* files = new QHash<QString, QDateTime>;
    return *files;
}
}  // namespace

QDateTime Database::createdInThisProcess(const QString& path)
{
    // The canonical path is empty when the file does not exist, so a file deleted since then gives
    // an invalid time even if its entry is still in the table.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDateTime() : createdFiles().value(c);
}

void Database::create(const QString& path)
{
    if (QFileInfo::exists(path))
        throw DbError(ErrDatabaseExists, QStringLiteral("Database \"%1\" already exists.").arg(path));
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileLayerName());
    // SQLite creates the file lazily, and opening alone leaves it empty. Setting the user version
    // writes the first page, which the size test below relies on.
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The error is read from the handle before the handle is closed, and the file is removed
        // only after that.
        DbError e = DbError::fromSqlite(h, rc, path);
        sqlite3_close_v2(h);
        QFile::remove(path);
        throw e;
    }
    // Unlike sqlite3_close_v2, sqlite3_close reports a handle that is still busy, so a success
    // here means the file has really been let go.
    rc = sqlite3_close(h);
    if (rc != SQLITE_OK || QFileInfo(path).size() == 0) {
        QFile::remove(path);
        throw DbError(ErrDiskIo, QStringLiteral("The database \"%1\" could not be written.").arg(path));
    }
    // A database added to a folder a group shares is the group's, as the folder's other files.
    TakeWorkFolderModeAndGroup(path);
    // The entry is made last, once the file exists and has a canonical path, so
    // createdInThisProcess finds it through a relative path or a link as well.
    const QFileInfo made(path);
    createdFiles().insert(made.canonicalFilePath(), made.lastModified());
}

void Database::open(const QString& path, int flags)
{
    if (isOpen()) throw DbError(ErrInvalidArgument, QStringLiteral("The database object is already open (\"%1\").").arg(m_path));
    // The members are set only after this succeeds: when openFile throws, the object stays closed
    // and can be opened again.
    m_conn = Connection::openFile(path, flags);
    m_closedWithWorkspace = false;
    // SQLite calls the file that a connection was opened on "main".
    m_schema = QStringLiteral("main");
    m_path = path;
    m_flags = flags;
    // A new flag for each opening. Recordsets are given it when they are made, and markClosed
    // drops this object's reference to it.
    m_alive = std::make_shared<bool>(true);
}

void Database::close()
{
    if (!m_conn) return;
    if (m_workspace) {
        // markClosed clears the workspace and connection members, so both are kept in locals for
        // the calls that follow it. The local connection reference also keeps the connection alive
        // through release.
        Workspace* ws = m_workspace;
        auto conn = m_conn;
        const QString schema = m_schema;
        markClosed();
        conn->release(schema);
        ws->forget(this);
        return;
    }
    markClosed();  // the connection goes with the last reference; SQLite rolls back what is open
}

// Path, schema and flags are left as they are, so a later message can still name the file. The
// workspace mark is cleared, so after a holder's own close checkOpen gives its plain message.
void Database::markClosed()
{
    m_closedWithWorkspace = false;
    m_alive.reset();
    m_conn.reset();
    m_workspace = nullptr;
}

bool Database::isOpen() const { return m_conn != nullptr; }

namespace {
// One counter for all Database objects of the process, raised in checkOpen; atomic, as objects on
// different threads may raise it.
std::atomic<int> g_staleUses{0};
}

int staleUseCount() { return g_staleUses.load(); }

// Both refusals carry ErrObjectClosed, so a caller handles them alike. Only the use after a
// workspace's close is counted and logged, since it points to a holder that kept the object too
// long.
void Database::checkOpen() const
{
    if (m_conn) return;
    if (m_closedWithWorkspace) {
        // Whoever kept this object past the close must take the file from its pool again.
        ++g_staleUses;
        const QString text =
            QStringLiteral("The database \"%1\" was used after the work's databases were closed; its holder must take it from the pool again.")
                .arg(m_path);
        qWarning("db: %s", qPrintable(text));
        throw DbError(ErrObjectClosed, text);
    }
    throw DbError(ErrObjectClosed, QStringLiteral("The database is not open."));
}

void Database::beginTransaction()
{
    checkOpen();
    // The connection is shared with the workspace, so the transaction is the workspace's to start
    // and covers its other databases too. Commit and rollback take the same turn.
    if (m_workspace) return m_workspace->begin();
    m_conn->begin();
}

void Database::commitTransaction()
{
    checkOpen();
    if (m_workspace) return m_workspace->commit();
    m_conn->commit();
}

void Database::rollbackTransaction()
{
    checkOpen();
    if (m_workspace) return m_workspace->rollback();
    m_conn->rollback();
}

// Answers false on a closed database, where the transaction calls throw.
bool Database::inTransaction() const { return m_conn && m_conn->inTransaction(); }

int Database::execute(const QString& jetSql, const QVariantList& params)
{
    checkOpen();
    const QString sql = m_conn->translate(jetSql, m_schema);
    return m_conn->execute(sql, params);
}

QVariant Database::scalar(const QString& jetSql, const QVariantList& params)
{
    checkOpen();
    const QString sql = m_conn->translate(jetSql, m_schema);
    sqlite3_stmt* st = m_conn->prepare(sql);
    detail::StmtUse use(st);
    detail::bindValues(st, params);
    // No row gives an invalid QVariant, which callers see as null.
    if (!m_conn->step(st, params, &sql)) return {};
    // SQLite knows a declared type only for a plain table column. For an expression such as
    // COUNT(*) it returns null, and readColumn is passed 0 as the type.
    const char* decl = sqlite3_column_decltype(st, 0);
    return detail::readColumn(st, 0, decl ? int(fieldTypeFromDeclared(QString::fromUtf8(decl))) : 0);
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& source, RecordsetType type, int options,
                                                   const QVariantList& params)
{
    checkOpen();
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_conn = m_conn;
    rs->m_alive = m_alive;
    rs->m_schema = m_schema;
    rs->m_readOnlyDb = isReadOnly();
    rs->m_type = type;
    rs->m_options = options;
    rs->m_params = params;
    const QString trimmed = source.trimmed();
    // A source that opens with one of these is taken as a statement, anything else as a table
    // name. The Table type goes by table name whatever the text looks like.
    const bool isSelect = trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                          trimmed.startsWith(QLatin1String("TRANSFORM"), Qt::CaseInsensitive) ||
                          trimmed.startsWith(QLatin1Char('('));
    if (type == RecordsetType::Table || !isSelect) {
        // Outer brackets are taken off before the lookup, so [Order Items] finds the table Order
        // Items.
        auto t = m_conn->table(m_schema, trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))
                                             ? trimmed.mid(1, trimmed.size() - 2) : trimmed);
        if (!t) throw DbError(ErrTableNotFound, QStringLiteral("The table \"%1\" cannot be found.").arg(source));
        // A Table recordset works on the table description itself; the other types read the same
        // table through a SELECT, as if the caller had written it.
        if (type == RecordsetType::Table) {
            rs->m_base = t;
            rs->m_source = t->name;
        } else {
            rs->m_source = m_conn->translate(QStringLiteral("SELECT * FROM [%1]").arg(t->name), m_schema);
        }
    } else {
        rs->m_source = m_conn->translate(source, m_schema);
    }
    // Last, because load works from the members filled in above.
    rs->load();
    return rs;
}

std::unique_ptr<Recordset> Database::openTableOnIndex(const QString& table, const QString& indexName, int options)
{
    checkOpen();
    auto t = m_conn->table(m_schema, table);
    if (!t) throw DbError(ErrTableNotFound, QStringLiteral("The table \"%1\" cannot be found.").arg(table));
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_conn = m_conn;
    rs->m_alive = m_alive;
    rs->m_schema = m_schema;
    rs->m_readOnlyDb = isReadOnly();
    rs->m_type = RecordsetType::Table;
    rs->m_options = options;
    rs->m_base = t;
    rs->m_source = t->name;
    // The index is chosen before load, so the rows are read once in its order. An unknown name
    // throws before anything is read; an empty one leaves the recordset without an index.
    if (!indexName.isEmpty()) {
        int found = -1;
        for (int i = 0; i < t->indexes.size(); ++i)
            if (NameKey(t->indexes[i].name) == NameKey(indexName)) found = i;
        if (found < 0) throw DbError(ErrNotAnIndex, QStringLiteral("\"%1\" is not an index in this table.").arg(indexName));
        rs->m_indexNo = found;
        rs->m_indexName = t->indexes[found].name;
    }
    rs->load();
    return rs;
}

int Database::userVersion() const
{
    checkOpen();
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("PRAGMA %1.user_version").arg(quoteName(m_schema)));
    detail::StmtUse use(st);
    return m_conn->step(st) ? sqlite3_column_int(st, 0) : 0;
}

void Database::setUserVersion(int value)
{
    checkOpen();
    if (isReadOnly()) throw DbError(ErrReadOnly, QStringLiteral("The database \"%1\" is read-only.").arg(m_path));
    m_conn->execute(QStringLiteral("PRAGMA %1.user_version = %2").arg(quoteName(m_schema), QString::number(value)), {});
}

QStringList Database::tableNames() const
{
    checkOpen();
    QStringList out;
    for (const QString& t : m_conn->tableNames(m_schema))
        if (!t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) out << t;
    return out;
}

// Returns the stored spelling, which can differ from the name asked for.
QString Database::findTable(const QString& name) const
{
    checkOpen();
    auto t = m_conn->table(m_schema, name);
    return t ? t->name : QString();
}

TableDef Database::tableDef(const QString& name) const
{
    checkOpen();
    auto t = m_conn->table(m_schema, name);
    if (!t) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: table \"%1\".").arg(name));
    TableDef def(t->name);
    for (const auto& c : t->columns) {
        FieldInfo f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        // A counter is described without AttrUpdatable, as the engine assigns its value.
        f.attributes = c.autoIncrement ? (AttrAutoIncrement | AttrFixed) : AttrUpdatable;
        f.defaultValue = c.defaultSql;
        f.required = c.notNull;
        def.appendField(f);
    }
    for (const auto& ix : t->indexes) def.appendIndex(ix);
    return def;
}

void Database::createTable(const TableDef& def)
{
    checkOpen();
    if (def.name().trimmed().isEmpty()) throw DbError(ErrInvalidArgument, QStringLiteral("The table has no name."));
    if (m_conn->table(m_schema, def.name()))
        throw DbError(ErrTableExists, QStringLiteral("Table \"%1\" already exists.").arg(def.name()));
    if (def.fields().isEmpty()) throw DbError(ErrInvalidArgument, QStringLiteral("The table \"%1\" has no field.").arg(def.name()));
    // Field names are compared by NameKey, so two spellings with the same key count as a repeat
    // even when their text differs.
    QSet<QString> seen;
    int autoField = -1;
    for (int i = 0; i < def.fields().size(); ++i) {
        const FieldInfo& f = def.fields()[i];
        if (seen.contains(NameKey(f.name)))
            throw DbError(ErrFieldExists, QStringLiteral("Cannot define field \"%1\" more than once.").arg(f.name));
        seen.insert(NameKey(f.name));
        if (f.attributes & AttrAutoIncrement) {
            // The counter becomes the table's INTEGER PRIMARY KEY, and a table can have only one
            // of those.
            if (autoField >= 0) throw DbError(ErrInvalidArgument, QStringLiteral("A table can have one counter field only."));
            autoField = i;
        }
    }
    QStringList cols;
    for (int i = 0; i < def.fields().size(); ++i) cols << columnSql(def.fields()[i], i == autoField);
    const QString sql = QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(quoteName(m_schema), quoteName(def.name()), cols.join(QStringLiteral(", ")));
    // The table must be made before its indexes, because createIndex looks it up by name and
    // checks the fields against it. Both steps run in one block, so an index that is refused fails
    // the whole definition.
    m_conn->atomically([&] {
        m_conn->execute(sql, {});
        for (const IndexInfo& ix : def.indexes()) createIndex(def.name(), ix);
    });
}

void Database::addField(const QString& table, const FieldInfo& field)
{
    checkOpen();
    auto t = m_conn->table(m_schema, table);
    if (!t) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: table \"%1\".").arg(table));
    if (t->columnIndex(field.name) >= 0)
        throw DbError(ErrFieldExists, QStringLiteral("Field \"%1\" already exists in table \"%2\".").arg(field.name, t->name));
    // SQLite cannot add a PRIMARY KEY column to an existing table, and a counter is one.
    if (field.attributes & AttrAutoIncrement)
        throw DbError(ErrFieldNotUpdatable, QStringLiteral("A counter field cannot be added to the existing table \"%1\".").arg(t->name));
    // Existing rows take the default. A required field therefore needs a default that is not null,
    // or SQLite can refuse the statement.
    m_conn->execute(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(quoteName(m_schema), quoteName(t->name), columnSql(field, false)), {});
}

void Database::createIndex(const QString& table, const IndexInfo& index)
{
    checkOpen();
    auto t = m_conn->table(m_schema, table);
    if (!t) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: table \"%1\".").arg(table));
    for (const auto& ix : t->indexes)
        if (NameKey(ix.name) == NameKey(index.name))
            throw DbError(ErrFieldExists, QStringLiteral("Index \"%1\" already exists.").arg(index.name));
    if (index.fields.isEmpty() || index.fields.size() > 10) throw DbError(ErrInvalidArgument, QStringLiteral("An index needs 1 to 10 fields."));
    QStringList cols;
    for (QString f : index.fields) {
        // A leading minus asks for descending order: -Date becomes the column Date with DESC. The
        // minus has to come off before the lookup.
        const bool desc = f.startsWith(QLatin1Char('-'));
        if (desc) f = f.mid(1);
        const int c = t->columnIndex(f);
        if (c < 0) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: field \"%1\".").arg(f));
        // The column's stored spelling is used, not the caller's.
        cols << quoteName(t->columns[c].name) + (desc ? QStringLiteral(" DESC") : QString());
    }
    if (index.primary)
        for (const auto& ix : t->indexes)
            if (ix.primary) throw DbError(ErrFieldExists, QStringLiteral("The table \"%1\" has a primary key already.").arg(t->name));
    IndexInfo ix = index;
    // A primary index is made as an ordinary UNIQUE index; the P in its SQL name is what tells it
    // apart. The schema stands before the index name because SQLite takes none on the table after
    // ON.
    const QString sql = QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                            .arg(index.primary || index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(m_schema),
                                 quoteName(indexSqlName(t->name, ix)), quoteName(t->name), cols.join(QStringLiteral(", ")));
    m_conn->execute(sql, {});
}

// SQLite drops the table's indexes along with it.
void Database::dropTable(const QString& table)
{
    checkOpen();
    auto t = m_conn->table(m_schema, table);
    if (!t) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: table \"%1\".").arg(table));
    m_conn->execute(QStringLiteral("DROP TABLE %1.%2").arg(quoteName(m_schema), quoteName(t->name)), {});
}

}  // namespace db

namespace db {

QString Database::checkIntegrity() const
{
    checkOpen();
    // The whole check: each index against its table too (a file half written by a stopped
    // transaction whose journal went unplayed passes the quick one).
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("PRAGMA %1.integrity_check").arg(quoteName(m_schema)));
    detail::StmtUse use(st);
    QStringList problems;
    // A sound file gives the single row "ok"; otherwise each row describes a problem. SQLite stops
    // after 100 of them by default, so a long list may not be complete.
    while (m_conn->step(st)) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok")) problems << line;
    }
    return problems.join(QLatin1Char('\n'));
}

// Finds out by trying: takes the write lock with BEGIN IMMEDIATE and gives it back with ROLLBACK.
bool Database::writeLockFree()
{
    checkOpen();
    // SQLite does not nest BEGIN, so inside a transaction the attempt would fail without saying
    // anything about the lock.
    if (m_workspace || m_conn->inTransaction())
        throw DbError(ErrTransaction, QStringLiteral("The write lock of \"%1\" is asked for inside a transaction.").arg(m_path));
    sqlite3* h = m_conn->handle();
    if ((m_flags & ReadOnly) || sqlite3_db_readonly(h, "main") == 1) return true;
    int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The low byte is the primary result code. Extended codes carry more above it: 261
    // (SQLITE_BUSY_RECOVERY) is 256 + 5, and masking gives 5, SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return false;
    if (rc != SQLITE_OK) throw DbError::fromSqlite(h, rc, m_path);
    // Without this the connection would keep the write lock and shut out other writers.
    rc = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DbError::fromSqlite(h, rc, m_path);
    return true;
}

bool Database::isWriting() const
{
    if (!m_conn) return false;
    // Asks about this schema alone, so a write pending in another file attached to the same
    // connection does not count. A transaction that has only read does not count either.
    return sqlite3_txn_state(m_conn->handle(), m_schema.toUtf8().constData()) == SQLITE_TXN_WRITE;
}

}  // namespace db
