/*
 * Opens up to three numbered database files, keeps one transaction per open file and hands out
 * recordsets on their tables. OpenDatabase finds the path with resolvePath, opens it with openFile
 * and enters it in m_open; OpenTable, OpenQuery and GetTableDef look there and answer
 * QrDatabaseNotOpen until that has happened. A table number leads through the catalogue's schema
 * to the database that holds the table. The moves and seeks work on the caller's recordset and use
 * the table number for messages only. Results are reported through fail or succeed, which keep the
 * shared error text in step with the code. PrepareDatabase and CreateDatabase work on the album
 * file without entering it in m_open, so they come before OpenDatabase.
 */
#include "clsquorlan.h"
#include "argtext.h"

#include "database.h"
#include "dberror.h"
#include "recordset.h"
#include "workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQuorlan, "rz.quorlan")

namespace {
using quorlan::QuorlanCatalogue;

// Folds the engine's error numbers into the component's codes. A refused open and a locked table
// both become QrFileInUse, and a number without a case of its own becomes QrEngineFailure, so a
// caller who needs to tell such errors apart has only the message text.
int codeOf(const db::DbError& e)
{
    switch (e.number()) {
    case db::ErrFileNotFound: return QrFileMissing;
    case db::ErrUnrecognizedFormat:
    case db::ErrDamaged: return QrFileDamaged;
    case db::ErrFileInUse:
    case db::ErrCannotOpen:
    case db::ErrTableLocked: return QrFileInUse;
    default: return QrEngineFailure;
    }
}

QString databaseLabel(int number)
{
    switch (number) {
    case quorlan::UserLibrary: return QStringLiteral("user layout library");
    case quorlan::AlbumDatabase: return QStringLiteral("album database");
    case quorlan::TemplateLibrary: return QStringLiteral("template library");
    default: return QStringLiteral("database %1").arg(number);
    }
}

// A name that stays inside its folder: no separator, not "." or "..".
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}
}  // namespace

clsQuorlan::clsQuorlan() = default;

clsQuorlan::~clsQuorlan()
{
    // Each database has its own try, so an engine error on one does not keep the others from being
    // closed, and no DbError leaves the destructor. Changes not committed by CloseDatabase are
    // lost here.
    for (auto& [number, open] : m_open) {
        try {
            if (open.database->inTransaction()) open.database->rollbackTransaction();
            open.database->close();
        } catch (const db::DbError&) {
            // closing drops the connection, which rolls back whatever is left
        }
    }
}

// Returns the code it is given, so a caller can report and return in one statement. It also zeroes
// the engine number; a caller that wants to keep one must set it after this call, as CloseDatabase
// does.
int clsQuorlan::fail(int code, const QString& text)
{
    m_lastError = text;
    m_lastEngineError = 0;
    qCWarning(lcQuorlan).noquote() << text;
    return code;
}

// Also takes codes other than QrOk: QrNoRow, QrAlreadyOpen and QrNotOpen pass through here, so
// they leave LastError empty and nothing is logged for them.
int clsQuorlan::succeed(int code)
{
    m_lastError.clear();
    m_lastEngineError = 0;
    return code;
}

// Sets path only when it returns QrOk. It does not look at the disk, so a resolved path may name a
// file that does not exist; openFile and CreateDatabase check that themselves.
int clsQuorlan::resolvePath(int number, const QString& name, QString& path)
{
    QString folder, file;
    switch (number) {
    case quorlan::UserLibrary:
        // A file set with SetUserLibraryFile wins over both the user folder and the name, and it
        // is a whole path, so it skips the plain-name check below.
        if (!m_userLibraryFile.isEmpty()) {
            path = m_userLibraryFile;
            return QrOk;
        }
        folder = m_userFolder;
        file = name.isEmpty() ? QStringLiteral("Layout2.pho") : name;
        break;
    case quorlan::AlbumDatabase:
        folder = m_workFolder;
        file = name;
        break;
    case quorlan::TemplateLibrary:
        folder = m_templateFolder;
        file = QStringLiteral("Template.PHO");
        break;
    default: return fail(QrUnknownDatabase, QStringLiteral("There is no database number %1.").arg(number));
    }
    // The name is checked before the folder. An empty album name ends here with QrBadName, since
    // only the user library has a default for it, while the template library ignores the passed
    // name altogether.
    if (!isPlainFileName(file))
        return fail(QrBadName, QStringLiteral("The %1 name \"%2\" is not a file name.").arg(databaseLabel(number), file));
    if (folder.isEmpty())
        return fail(QrFileMissing, QStringLiteral("No folder is set for the %1.").arg(databaseLabel(number)));
    path = QDir(folder).filePath(file);
    return QrOk;
}

QString clsQuorlan::databasePath(int number, const QString& name) const
{
    QString path;
    // The cast is needed because resolvePath reports through fail, which writes the error members.
    // An unknown number or a bad name therefore replaces LastError even though this method is
    // const.
    return const_cast<clsQuorlan*>(this)->resolvePath(number, name, path) == QrOk ? path : QString();
}

// Fills out only on success. On a failure the local pointer is the sole owner, so the half-opened
// database goes away with it and the caller's pointer stays as it was.
int clsQuorlan::openFile(const QString& path, bool readOnly, std::shared_ptr<db::Database>& out)
{
    if (!QFileInfo(path).isFile())
        return fail(QrFileMissing, QStringLiteral("The database \"%1\" does not exist.").arg(path));
    auto database = std::make_shared<db::Database>();
    try {
        database->open(path, readOnly ? db::Database::ReadOnly : db::Database::Shared);
        database->tableNames();  // reads the schema: a file that is no database fails here
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("The database \"%1\" cannot be opened: %2").arg(path, e.message()));
    }
    out = std::move(database);
    return QrOk;
}

bool clsQuorlan::isDatabaseOpen(int number) const { return m_open.count(number) != 0; }

std::shared_ptr<db::Database> clsQuorlan::database(int number) const
{
    const auto it = m_open.find(number);
    return it == m_open.end() ? nullptr : it->second.database;
}

int clsQuorlan::OpenDatabase(int number, QString& name, int& mode)
{
    Q_UNUSED(mode);
    QString path;
    if (const int rc = resolvePath(number, name, path); rc != QrOk) return rc;
    // One number stands for one file at a time. Opening the same file again leaves the running
    // transaction and its uncommitted changes alone; a different file is refused, because
    // replacing the entry would drop the first file's transaction. Both paths are made absolute
    // first, so a relative and an absolute spelling of one file compare equal.
    if (const auto it = m_open.find(number); it != m_open.end()) {
        if (QFileInfo(it->second.path).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) return succeed(QrAlreadyOpen);
        return fail(QrNumberInUse, QStringLiteral("The %1 is open on \"%2\"; \"%3\" cannot be opened before it is closed.")
                                       .arg(databaseLabel(number), it->second.path, path));
    }
    std::shared_ptr<db::Database> database;
    if (const int rc = openFile(path, number == quorlan::TemplateLibrary, database); rc != QrOk) return rc;
    try {
        database->beginTransaction();
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("The database \"%1\" cannot be opened: %2").arg(path, e.message()));
    }
    // Entered only after the transaction has begun, so an entry in m_open had its transaction
    // started and a failed open leaves no trace in the map.
    m_open[number] = OpenDb{std::move(database), path};
    return succeed();
}

int clsQuorlan::PrepareDatabase(int number, QString& name)
{
    if (number != quorlan::AlbumDatabase) {
        if (!QuorlanCatalogue::isDatabaseNumber(number))
            return fail(QrUnknownDatabase, QStringLiteral("There is no database number %1.").arg(number));
        return succeed();
    }
    QString path;
    if (const int rc = resolvePath(number, name, path); rc != QrOk) return rc;
    // An open album is not brought up to date: the call answers QrAlreadyOpen whichever album file
    // is open under the number. The update has to be made before OpenDatabase.
    if (m_open.count(number)) return succeed(QrAlreadyOpen);
    std::shared_ptr<db::Database> database;
    if (const int rc = openFile(path, false, database); rc != QrOk) return rc;
    try {
        // This is a separate connection with a transaction of its own. It is committed and closed
        // here, so the additions stay in the file even when a later CloseDatabase discards the
        // album's changes.
        db::Transaction t(*database);
        QuorlanCatalogue::bringUpToDate(*database, number);
        t.commit();
        database->close();
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("The album database \"%1\" cannot be prepared: %2").arg(path, e.message()));
    }
    return succeed();
}

// Ends the transaction first and gives up the entry second. If the commit or rollback throws, the
// method returns before close and erase, so the number stays open and can be closed again with
// either value of discard.
int clsQuorlan::CloseDatabase(int number, int discard)
{
    if (!QuorlanCatalogue::isDatabaseNumber(number))
        return fail(QrUnknownDatabase, QStringLiteral("There is no database number %1.").arg(number));
    const auto it = m_open.find(number);
    if (it == m_open.end()) return succeed(QrNotOpen);
    db::Database& database = *it->second.database;
    try {
        if (database.inTransaction()) {
            if (discard) database.rollbackTransaction();
            else database.commitTransaction();
        }
    } catch (const db::DbError& e) {
        fail(codeOf(e), QStringLiteral("The changes to \"%1\" cannot be saved: %2").arg(it->second.path, e.message()));
        // Has to follow the call of fail, which sets this member to 0.
        m_lastEngineError = e.number();
        return codeOf(e);
    }
    database.close();
    // Comes after close because the reference used above points to the object held by this entry;
    // erasing first could destroy it while it is still needed.
    m_open.erase(it);
    // Open counts of this database's tables are dropped with it, so a late CloseTable answers
    // QrNotOpen and a reopened database starts from zero. Counts for tables of the other databases
    // are kept.
    for (const quorlan::TableSchema* s : QuorlanCatalogue::tablesOf(number)) m_tableOpens.erase(s->number);
    return succeed();
}

int clsQuorlan::CreateDatabase(int number, QString& name)
{
    if (number != quorlan::AlbumDatabase) {
        if (!QuorlanCatalogue::isDatabaseNumber(number))
            return fail(QrUnknownDatabase, QStringLiteral("There is no database number %1.").arg(number));
        return fail(QrUnknownDatabase, QStringLiteral("Only the album database is created; the %1 comes with the program.")
                                           .arg(databaseLabel(number)));
    }
    QString path;
    if (const int rc = resolvePath(number, name, path); rc != QrOk) return rc;
    // An existing file is not opened or examined, so the success code says only that something is
    // there under that path.
    if (QFileInfo::exists(path)) return succeed(QrAlreadyOpen);
    try {
        QuorlanCatalogue::createFile(path, number);
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("The album database \"%1\" cannot be created: %2").arg(path, e.message()));
    }
    return succeed();
}

// Goes from the table number to its schema, from the schema to the open database, and from there
// to the table's name in the file. The caller's recordset is released before the first check, so
// after a failure it is null and not the old one.
int clsQuorlan::OpenTable(int table, QuorlanRecordset& rs, int& value)
{
    Q_UNUSED(value);
    rs.reset();
    const quorlan::TableSchema* schema = QuorlanCatalogue::table(table);
    if (!schema) return fail(QrUnknownTable, QStringLiteral("There is no table number %1.").arg(table));
    const auto it = m_open.find(schema->database);
    if (it == m_open.end())
        return fail(QrDatabaseNotOpen, QStringLiteral("Table %1 (\"%2\") cannot be opened: the %3 is not open.")
                                           .arg(rz::argText(table), rz::argText(schema->name), rz::argText(databaseLabel(schema->database))));
    db::Database& database = *it->second.database;
    try {
        const QString name = database.findTable(schema->name);
        if (name.isEmpty())
            return fail(QrTableMissing, QStringLiteral("The database \"%1\" has no table \"%2\" (table %3).")
                                            .arg(it->second.path, schema->name, QString::number(table)));
        const int options = database.isReadOnly() ? db::OptReadOnly : 0;
        // The catalogue's key index, or the primary index of a file made elsewhere. The rows are
        // read once, in that order (a table of an album holds a row per frame).
        const db::TableDef def = database.tableDef(name);
        QString index;
        // The index with the catalogue's name wins wherever it stands in the list: a primary index
        // is taken only while nothing has been found, and the named one replaces it. With a
        // primary "A" followed by "PrimaryKey" the result is "PrimaryKey", in either order. If
        // neither exists, the name passed on is empty.
        for (const db::IndexInfo& i : def.indexes())
            if (i.name.compare(QuorlanCatalogue::keyIndexName(), Qt::CaseInsensitive) == 0 || (index.isEmpty() && i.primary))
                index = i.name;
        rs.reset(database.openTableOnIndex(name, index, options).release());
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("Table %1 (\"%2\") cannot be opened: %3").arg(rz::argText(table), rz::argText(schema->name), rz::argText(e.message())));
    }
    ++m_tableOpens[table];
    return succeed();
}

// Only counts; the recordset itself lives until its holders let go of it. After two opens of table
// 20 the first two calls return QrOk, the second removes the entry, and a third returns QrNotOpen.
int clsQuorlan::CloseTable(int table)
{
    if (!QuorlanCatalogue::table(table)) return fail(QrUnknownTable, QStringLiteral("There is no table number %1.").arg(table));
    const auto it = m_tableOpens.find(table);
    if (it == m_tableOpens.end()) return succeed(QrNotOpen);
    if (--it->second == 0) m_tableOpens.erase(it);
    return succeed();
}

// Tests for a missing row before moving, so an empty recordset or a step beyond either end gives
// QrNoRow and not an engine error. With three rows, QrMoveNext from the third moves to EOF and
// returns QrNoRow; calling it again returns the same from the isEOF test without moving.
int clsQuorlan::MoveRecord(int table, int direction, QuorlanRecordset& rs)
{
    Q_UNUSED(table);
    if (!rs) return fail(QrNoRecordset, QStringLiteral("MoveRecord: no recordset."));
    try {
        db::Recordset& r = *rs;
        switch (direction) {
        case QrMoveFirst:
            if (r.recordCount() == 0) return succeed(QrNoRow);
            r.moveFirst();
            break;
        case QrMoveLast:
            if (r.recordCount() == 0) return succeed(QrNoRow);
            r.moveLast();
            break;
        case QrMoveNext:
            if (r.isEOF()) return succeed(QrNoRow);
            r.moveNext();
            break;
        case QrMovePrevious:
            if (r.isBOF()) return succeed(QrNoRow);
            r.movePrevious();
            break;
        default: return fail(QrEngineFailure, QStringLiteral("MoveRecord: unknown direction %1.").arg(direction));
        }
        return succeed(r.isEOF() || r.isBOF() ? QrNoRow : QrOk);
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("MoveRecord on table %1: %2").arg(rz::argText(table), rz::argText(e.message())));
    }
}

// Shared by SeekRow and SeekFirst, which differ only in the comparison. A miss is no failure: it
// returns QrNoRow with LastError empty.
int clsQuorlan::seek(int table, QuorlanRecordset& rs, const QString& op, const QVariantList& keys)
{
    if (!rs) return fail(QrNoRecordset, QStringLiteral("Seek: no recordset."));
    try {
        if (rs->seek(op, keys)) return succeed();
        // Stand at the end, so that a caller's loop over the following rows ends at once.
        if (rs->recordCount() > 0) {
            // moveNext from the last row is what reaches EOF. An empty recordset has no last row
            // to go to, hence the count test around it.
            rs->moveLast();
            rs->moveNext();
        }
        return succeed(QrNoRow);
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("Seek on table %1: %2").arg(rz::argText(table), rz::argText(e.message())));
    }
}

int clsQuorlan::SeekRow(int table, QuorlanRecordset& rs, const QVariantList& keys)
{
    return seek(table, rs, QStringLiteral("="), keys);
}

int clsQuorlan::SeekFirst(int table, QuorlanRecordset& rs, const QVariantList& keys)
{
    // A hit means "at or after", not "equal". With first key values 5 and 7 in the table, looking
    // for 6 lands on 7 and returns QrOk, so the caller must compare the key before using the row.
    return seek(table, rs, QStringLiteral(">="), keys);
}

// Hands the result back through code. def is emptied first and filled only once the table has been
// found, so after a failure it is a default object whatever it held before.
void clsQuorlan::GetTableDef(int table, QuorlanTableDef& def, int& code)
{
    def = QuorlanTableDef();
    const quorlan::TableSchema* schema = QuorlanCatalogue::table(table);
    if (!schema) {
        code = fail(QrUnknownTable, QStringLiteral("There is no table number %1.").arg(table));
        return;
    }
    const auto it = m_open.find(schema->database);
    if (it == m_open.end()) {
        code = fail(QrDatabaseNotOpen, QStringLiteral("Table %1 has no definition at hand: the %2 is not open.")
                                           .arg(rz::argText(table), rz::argText(databaseLabel(schema->database))));
        return;
    }
    try {
        const QString name = it->second.database->findTable(schema->name);
        if (name.isEmpty()) {
            code = fail(QrTableMissing, QStringLiteral("The database \"%1\" has no table \"%2\" (table %3).")
                                            .arg(it->second.path, schema->name, QString::number(table)));
            return;
        }
        // The definition shares ownership of the database object, which therefore outlives its
        // entry in m_open, though CloseDatabase still closes it. The name stored is the one found
        // in the file, not the catalogue's.
        def.m_database = it->second.database;
        def.m_table = table;
        def.m_name = name;
    } catch (const db::DbError& e) {
        code = fail(codeOf(e), QStringLiteral("Table %1: %2").arg(rz::argText(table), rz::argText(e.message())));
        return;
    }
    code = succeed();
}

int clsQuorlan::OpenQuery(int number, const QString& sql, QuorlanRecordset& rs, const QVariantList& params)
{
    rs.reset();
    // Tested apart from the lookup below so that a number that does not exist and a database that
    // is merely closed give different codes.
    if (!QuorlanCatalogue::isDatabaseNumber(number))
        return fail(QrUnknownDatabase, QStringLiteral("There is no database number %1.").arg(number));
    const auto it = m_open.find(number);
    if (it == m_open.end())
        return fail(QrDatabaseNotOpen, QStringLiteral("The query cannot run: the %1 is not open.").arg(databaseLabel(number)));
    try {
        const int options = it->second.database->isReadOnly() ? db::OptReadOnly : 0;
        rs.reset(it->second.database->openRecordset(sql, db::RecordsetType::Dynaset, options, params).release());
    } catch (const db::DbError& e) {
        return fail(codeOf(e), QStringLiteral("The query \"%1\" failed: %2").arg(sql, e.message()));
    }
    return succeed();
}

int clsQuorlan::CloseQuery(QuorlanRecordset& rs)
{
    // Releases the caller's reference only; queries are not counted as tables are, and a null
    // recordset is accepted. Since succeed clears LastError, the text of an earlier failure has to
    // be read before this call.
    rs.reset();
    return succeed();
}
