#include "daotable.h"

#include "daodatabasepool.h"
#include "database.h"
#include "dberror.h"
#include "jetsql.h"
#include "recordset.h"
#include "tabledef.h"

#include <QFileInfo>
#include <cstdlib>

struct CDaoTable::TableDefState {
    db::TableDef def;
    bool existing = false;  // opened from the file (columns are added at once), not yet appended
};

CDaoTable::CDaoTable() = default;

CDaoTable::~CDaoTable()
{
    m_recordset.reset();
    m_tableDef.reset();
    if (m_ownedDatabase) {
        try {
            m_ownedDatabase->close();
        } catch (...) {
        }
    }
}

int CDaoTable::SetFolder(const QString& folder)
{
    if (folder.isNull()) return DAO_NULL_ARGUMENT;
    m_folder = folder;
    return DAO_OK;
}

int CDaoTable::CreateDatabaseFile(const QString& path)
{
    if (path.isNull()) return DAO_NULL_ARGUMENT;
    if (QFileInfo::exists(path)) return DAO_FILE_EXISTS;
    try {
        db::Database::create(path);
    } catch (const db::DbError& e) {
        return e.number() == db::ErrDatabaseExists ? DAO_FILE_EXISTS : DAO_CREATE_FAILED;
    } catch (...) {
        return DAO_CREATE_FAILED;
    }
    return DAO_OK;
}

int CDaoTable::OpenDatabase(const QString& path, bool exclusive, bool readOnly)
{
    if (path.isNull()) return DAO_NULL_ARGUMENT;
    if (IsDatabaseOpen()) return DAO_DATABASE_OPEN;
    if (!QFileInfo(path).isFile()) return DAO_FILE_NOT_FOUND;
    auto database = std::make_unique<CDaoDatabase>();
    try {
        database->open(path, (exclusive ? db::Database::Exclusive : 0) | (readOnly ? db::Database::ReadOnly : 0));
    } catch (const db::DbError& e) {
        return e.number() == db::ErrFileNotFound ? DAO_FILE_NOT_FOUND : DAO_OPEN_FAILED;
    } catch (...) {
        return DAO_OPEN_FAILED;
    }
    // A set but closed database of our own goes; an attached one stays with the pool.
    m_recordset.reset();
    m_ownedDatabase = std::move(database);
    m_database = m_ownedDatabase.get();
    return DAO_OK;
}

void CDaoTable::closeOwnedDatabase()
{
    // A query on it would outlive its database otherwise.
    m_recordset.reset();
    try {
        m_ownedDatabase->close();
    } catch (...) {
    }
    m_ownedDatabase.reset();
}

int CDaoTable::AttachDatabase(CDaoDatabase* database)
{
    if (!database) return DAO_NULL_ARGUMENT;
    if (m_ownedDatabase && m_ownedDatabase.get() != database) closeOwnedDatabase();
    m_database = database;
    return DAO_OK;
}

bool CDaoTable::IsDatabaseOpen() const { return m_database && m_database->isOpen(); }

int CDaoTable::CloseDatabase()
{
    if (!m_database) return DAO_FAILED;
    if (m_ownedDatabase) closeOwnedDatabase();
    // An attached database belongs to the pool: closing it here would break every other user
    // of the pool's database, so the object only lets go of it.
    m_database = nullptr;
    return DAO_OK;
}

bool CDaoTable::FileExists(const QString& path)
{
    if (path.isEmpty()) return false;
    return QFileInfo::exists(path);
}

int CDaoTable::Execute(const QString& sql, int options, const QVariantList& params)
{
    Q_UNUSED(options);
    if (sql.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    try {
        m_database->execute(sql, params);
    } catch (...) {
        return DAO_SQL_REFUSED;
    }
    return DAO_OK;
}

bool CDaoTable::TableExists(const QString& table) const
{
    if (table.isEmpty() || !IsDatabaseOpen()) return false;
    try {
        return m_database->tableNames().contains(table);
    } catch (...) {
        return false;
    }
}

int CDaoTable::CreateTableDef(const QString& table)
{
    if (table.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (TableExists(table)) return DAO_TABLE_EXISTS;
    m_tableDef = std::make_unique<TableDefState>();
    m_tableDef->def.setName(table);
    return DAO_OK;
}

int CDaoTable::OpenTableDef(const QString& table)
{
    if (table.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (m_tableDef) return DAO_TABLEDEF_OPEN;
    if (!TableExists(table)) return DAO_TABLE_NOT_FOUND;
    auto state = std::make_unique<TableDefState>();
    try {
        state->def = m_database->tableDef(table);
    } catch (...) {
        return DAO_TABLEDEF_OPEN_FAILED;
    }
    state->existing = true;
    m_tableDef = std::move(state);
    return DAO_OK;
}

bool CDaoTable::IsTableDefOpen() const { return m_tableDef != nullptr; }

bool CDaoTable::FieldExists(const QString& column) const
{
    if (column.isEmpty() || !IsDatabaseOpen() || !m_tableDef) return false;
    for (const db::FieldInfo& f : m_tableDef->def.fields())
        if (f.name == column) return true;
    return false;
}

int CDaoTable::CreateField(const QString& column, int type, int size, int attributes, const QString& defaultText,
                           const DaoIndexRequest* index)
{
    if (column.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (FieldExists(column)) return DAO_FIELD_EXISTS;
    if (!m_tableDef) return DAO_FAILED;
    if (type < dbBoolean || type > dbMemo) return DAO_FIELD_CREATE_FAILED;

    size = std::abs(size);
    db::FieldInfo field;
    field.name = column;
    field.type = db::FieldType(type);
    field.attributes = attributes;
    if (type == dbText || type == dbMemo) {
        field.size = 2 * size + 1 <= 255 ? 2 * size + 1 : 255;
        field.defaultValue = defaultText;
    } else {
        field.size = size;
    }

    db::IndexInfo idx;
    const bool withIndex = index && index->make == 1;
    if (withIndex) {
        idx.name = column;
        idx.fields = {column};
        idx.primary = index->primary != 0;
        idx.unique = index->unique != 0;
    }

    db::TableDef& def = m_tableDef->def;
    if (m_tableDef->existing) {
        try {
            m_database->addField(def.name(), field);
        } catch (...) {
            return DAO_FIELD_CREATE_FAILED;
        }
        def.appendField(field);
        return withIndex ? createIndexOnTable(idx) : DAO_OK;
    }
    // A new table is created whole by AppendTableDef; a name the engine would take for the same
    // column (another width or case) is refused here already.
    if (!def.appendField(field)) return DAO_FIELD_CREATE_FAILED;
    if (withIndex && !def.appendIndex(idx)) return DAO_INDEX_CREATE_FAILED;
    return DAO_OK;
}

int CDaoTable::EnsureFieldIndex(const QString& column)
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (!m_tableDef) return DAO_FAILED;
    // A new table gets its field indexes with its fields; one named after the column counts.
    if (!m_tableDef->existing || m_tableDef->def.indexIndex(column) >= 0) return DAO_OK;
    return EnsureIndex(column, {column});
}

int CDaoTable::EnsureIndex(const QString& name, const QStringList& columns)
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (!m_tableDef || columns.isEmpty()) return DAO_FAILED;
    db::TableDef& def = m_tableDef->def;
    auto same = [&](const QStringList& fields) {
        if (fields.size() != columns.size()) return false;
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].compare(columns[i], Qt::CaseInsensitive) != 0) return false;
        return true;
    };
    for (const db::IndexInfo& ix : def.indexes())
        if (same(ix.fields)) return DAO_OK;
    if (def.indexIndex(name) >= 0) return DAO_INDEX_CREATE_FAILED;  // the name is another index's
    db::IndexInfo idx;
    idx.name = name;
    idx.fields = columns;
    if (!m_tableDef->existing) return def.appendIndex(idx) ? DAO_OK : DAO_INDEX_CREATE_FAILED;
    return createIndexOnTable(idx);
}

int CDaoTable::createIndexOnTable(const db::IndexInfo& idx)
{
    db::TableDef& def = m_tableDef->def;
    try {
        m_database->createIndex(def.name(), idx);
    } catch (...) {
        return DAO_INDEX_CREATE_FAILED;
    }
    def.appendIndex(idx);
    return DAO_OK;
}

int CDaoTable::AppendTableDef()
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (!m_tableDef || m_tableDef->def.fields().isEmpty()) return DAO_FAILED;
    if (m_tableDef->existing) return DAO_TABLEDEF_APPEND_FAILED;  // the table is in the file already
    try {
        m_database->createTable(m_tableDef->def);
    } catch (...) {
        return DAO_TABLEDEF_APPEND_FAILED;
    }
    m_tableDef->existing = true;
    return DAO_OK;
}

int CDaoTable::CloseTableDef()
{
    if (!m_tableDef) return DAO_FAILED;
    m_tableDef.reset();
    return DAO_OK;
}

int CDaoTable::OpenQuery(const QString& fileName, int openType, const QString& sql, int options)
{
    if (m_recordset) return DAO_RECORDSET_EXISTS;
    // The pool's database when a pool is registered: a private connection would not see the
    // unsaved work of the pool's transaction.
    bool openedHere = false;
    if (IsProgramFile() && !IsDatabaseOpen()) {
        const int rc = OpenDatabase(m_folder + fileName, false, true);
        if (rc != DAO_OK) return rc == DAO_FILE_NOT_FOUND ? rc : DAO_OPEN_FAILED;
        return OpenRecordsetOnDatabase(openType, sql, options, true);
    }
    const int rc = UsePooledOrOwnDatabase(m_folder + fileName, false, false, &openedHere);
    if (rc != DAO_OK) return rc == DAO_FILE_NOT_FOUND ? rc : DAO_OPEN_FAILED;
    return OpenRecordsetOnDatabase(openType, sql, options, openedHere);
}

int CDaoTable::OpenRecordsetOnDatabase(int openType, const QString& sql, int options, bool closeOnFailure,
                                       const QVariantList& params)
{
    auto rs = std::make_unique<CDaoRecordsetEx>();
    rs->SetDatabase(m_database);
    const int rc = rs->Open(openType, sql, options, params);
    if (rc != DAO_OK) {
        rs.reset();
        if (closeOnFailure) CloseDatabase();
        return rc;
    }
    m_recordset = std::move(rs);
    return DAO_OK;
}

void CDaoTable::NoteHeldPastItsClose() const
{
    if (m_database && !m_ownedDatabase && m_database->wasClosedWithWorkspace()) NoteStaleDatabaseHold(m_database);
}

int CDaoTable::UsePooledOrOwnDatabase(const QString& path, bool exclusive, bool readOnly, bool* openedHere)
{
    *openedHere = false;
    if (IsDatabaseOpen()) return DAO_OK;
    NoteHeldPastItsClose();
    if (!FileExists(path)) return DAO_FILE_NOT_FOUND;
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) {
        CDaoDatabase* database = pool->GetDatabase(path);
        if (!database) return DAO_OPEN_FAILED;
        AttachDatabase(database);
    } else {
        const int rc = OpenDatabase(path, exclusive, readOnly);
        if (rc != DAO_OK) return rc;
    }
    *openedHere = true;
    return DAO_OK;
}

int CDaoTable::UseSchemaDatabase(const QString& path, bool* openedHere)
{
    *openedHere = false;
    if (IsDatabaseOpen()) return DAO_OK;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (pool && pool->HoldsDatabase(path)) return UsePooledOrOwnDatabase(path, true, false, openedHere);
    NoteHeldPastItsClose();
    if (!FileExists(path)) return DAO_FILE_NOT_FOUND;
    const int rc = OpenDatabase(path, true, false);
    if (rc != DAO_OK) return rc;
    *openedHere = true;
    return DAO_OK;
}

int CDaoTable::RecordsetState() const
{
    if (!m_recordset) return DAO_NO_RECORDSET;
    return m_recordset->IsOpen() ? DAO_OK : DAO_RECORDSET_NOT_OPEN;
}

int CDaoTable::AddNewRecord() { return m_recordset ? m_recordset->AddNewRecord() : DAO_NO_RECORDSET; }
int CDaoTable::DeleteRecord() { return m_recordset ? m_recordset->Delete() : DAO_NO_RECORDSET; }
int CDaoTable::Move(int rows) { return m_recordset ? m_recordset->Move(rows) : DAO_NO_RECORDSET; }
int CDaoTable::MoveFirst() { return m_recordset ? m_recordset->MoveFirst() : DAO_NO_RECORDSET; }
int CDaoTable::MoveNext() { return m_recordset ? m_recordset->MoveNext() : DAO_NO_RECORDSET; }
int CDaoTable::MoveLast() { return m_recordset ? m_recordset->MoveLast() : DAO_NO_RECORDSET; }
int CDaoTable::GetRecordCount() const { return m_recordset ? m_recordset->GetRecordCount() : -1; }

CDaoRecordset* CDaoTable::GetRecordset() const
{
    return m_recordset && m_recordset->IsOpen() ? m_recordset->GetRecordset() : nullptr;
}

int CDaoTable::FindFirst(const QString& column, const QString& value)
{
    if (!m_recordset) return DAO_NO_RECORDSET;
    if (column.isNull() || value.isNull()) return DAO_NULL_ARGUMENT;
    if (!m_recordset->IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    return m_recordset->FindFirst(column, value);
}

int CDaoTable::FindFirstAgain()
{
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    return m_recordset->FindFirstAgain();
}

int CDaoTable::FindNext()
{
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    return m_recordset->FindNext();
}

int CDaoTable::CloseRecordset(int closeDatabase)
{
    m_recordset.reset();
    if (closeDatabase == 1 && m_database) CloseDatabase();
    return DAO_OK;
}

int CDaoTable::MakeSqlString(const QString& source, QString* output)
{
    if (!output) return DAO_NULL_ARGUMENT;
    *output = MakeSqlString(source);
    return DAO_OK;
}

QString CDaoTable::MakeSqlString(const QString& source)
{
    // The engine's quoting is the one form the Jet translator reads back as a single literal.
    // A text ends at its first NUL, as the program's texts always have: SQLite would end the
    // statement there.
    const qsizetype nul = source.indexOf(QChar(0));
    return JetQuoteText(nul < 0 ? source : source.left(nul));
}
