#include "standardconverter.h"
#include "regularfile.h"
#include "argtext.h"

#include "compaction.h"
#include "connection.h"
#include "constructiontable.h"
#include "database.h"
#include "dberror.h"
#include "formatcategorytable.h"
#include "itemdefinitiontable.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photonecessaryflags.h"
#include "phototable.h"
#include "progressdlg.h"
#include "standardconverter_p.h"
#include "standardshortendlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSettings>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cstdio>

namespace {

const QString kPhotoFile = QStringLiteral("Photo.mdb");
const QString kConstructionFile = QStringLiteral("Construction.mdb");

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool removeTree(const QString& path) { return !QFileInfo::exists(path) || QDir(path).removeRecursively(); }

}  // namespace

// The progress window of a run, with the cancel question between photos.
class CStandardConverter::Progress {
public:
    explicit Progress(int range) : m_dlg(QStringLiteral("基準切替えによるコンバート"))
    {
        m_dlg.SetCancelMode(0);
        m_dlg.Create(nullptr);
        m_dlg.SetMessage(QStringLiteral("基準切替えによるコンバート中..."));
        m_dlg.SetRange(0, range);
        m_dlg.SetStep(1);
    }
    bool cancelConfirmed()
    {
        return m_dlg.CheckCancelButton() &&
               MessageBoxEx(QStringLiteral("基準切替え処理をキャンセルします。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void step() { m_dlg.StepIt(); }

private:
    CProgressDlg m_dlg;
};

CStandardConverter::CStandardConverter()
{
    m_shortenQuestion = [](const QString& name, qint32 limit) {
        CStandardShortenDlg dlg;
        dlg.SetMessage(name, limit);
        return dlg.DoModal();
    };
}

CStandardConverter::~CStandardConverter() = default;

int CStandardConverter::SetOldStandard(const QString& dbName, const QString& dbFolder)
{
    if (dbName.isEmpty() || dbFolder.isEmpty()) return kFailed;
    m_oldName = dbName;
    m_oldFolder = dbFolder;
    return kDone;
}

int CStandardConverter::SetNewStandard(const QString& dbName, const QString& dbFolder)
{
    if (dbName.isEmpty() || dbFolder.isEmpty()) return kFailed;
    m_newName = dbName;
    m_newFolder = dbFolder;
    return kDone;
}

void CStandardConverter::SetDataFolder(const QString& folder)
{
    m_dataFolder = folder;
    m_workFolder = folder.isEmpty() ? QString() : joinPath(folder, kWorkFolderName);
}

int CStandardConverter::fail(const QString& why)
{
    if (m_lastError.isEmpty()) m_lastError = why;
    return kFailed;
}

int CStandardConverter::prepareWorkFolder()
{
    // A folder left by an earlier run holds nothing of the work (see RecoverInterruptedChange),
    // unless it holds a committed change still to be finished by the next opening.
    const bool pending = QFileInfo::exists(joinPath(m_workFolder, kCommitFile));
    if (QFileInfo::exists(m_workFolder) && (pending || !removeTree(m_workFolder))) {
        MessageBoxEx(QStringLiteral("作業用フォルダが既に存在します。"), MB_OK | MB_ICONWARNING);
        return fail(QStringLiteral("the work folder cannot be removed"));
    }
    if (!MakeWorkFolder(m_workFolder)) {
        MessageBoxEx(QStringLiteral("作業用フォルダの生成に失敗しました。"), MB_OK | MB_ICONWARNING);
        return fail(QStringLiteral("the work folder cannot be created"));
    }
    m_ownsWorkFolder = true;
    return kDone;
}

int CStandardConverter::loadDefinitions(const QString& dbName, const QString& dbFolder, QList<Def>* defs)
{
    defs->clear();
    CFormatCategoryTable table;
    const QString path = joinPath(dbFolder, dbName + QStringLiteral(".MDB"));
    if (const int rc = table.OpenCategories(path, dbOpenSnapshot, dbReadOnly); rc != 0)
        return fail(QStringLiteral("the item database %1 cannot be read (%2)").arg(rz::argText(path), rz::argText(rc)));
    int rc = kDone;
    for (int i = 0, n = table.GetRecordCount(); i < n; ++i, table.MoveNext()) {
        Def d;
        if (const int r = table.ReadCategory(&d.d); r != 0) {
            rc = fail(QStringLiteral("an item of %1 cannot be read (%2)").arg(rz::argText(path), rz::argText(r)));
            break;
        }
        d.takesPart = (d.d.InformationCategory == 0 || d.d.InformationCategory == 1) &&
                      (d.d.EnableChange == 1 || d.d.DefaultValue.isEmpty());
        defs->append(d);
    }
    table.CloseRecordset(1);
    return rc;
}

namespace {

// The new files are scratch until the commit point, which is written only after they are
// synced whole (CommitChange): their own commits need not wait for the disk.
void scratchFile(db::Database& d) { d.connection()->execRaw(QStringLiteral("PRAGMA main.synchronous=OFF")); }

// The file's data on the disk; false when it cannot be made sure.
bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Runs the schema steps of a new file on one connection in one transaction: a step that opens
// the file itself would commit, and sync, each of its statements on its own.
template <typename Steps>
int inOneTransaction(const QString& path, Steps steps)
{
    db::Database d;
    try {
        d.open(path, db::Database::Exclusive);
        scratchFile(d);
        d.beginTransaction();
    } catch (const db::DbError& e) {
        return e.number() ? e.number() : 1;
    }
    const int rc = steps(&d);
    try {
        if (rc == 0) d.commitTransaction();
        else d.rollbackTransaction();
    } catch (const db::DbError& e) {
        return e.number() ? e.number() : 1;
    }
    return rc;
}

}  // namespace

int CStandardConverter::createNewDatabases()
{
    CPhotoTable photo;
    photo.SetFolder(m_workFolder + QLatin1Char('/'));
    photo.SetStandardFolder(m_newFolder);
    int rc = photo.CreatePhotoDatabaseFile();
    if (rc == 0) rc = inOneTransaction(photo.PhotoDatabasePath(), [&](db::Database* d) {
        photo.AttachDatabase(d);
        int r = photo.CreatePhotoTables();
        if (r == 0) r = photo.AddItemColumns(m_newName);
        photo.CloseDatabase();
        return r;
    });
    if (rc != 0) return fail(QStringLiteral("the new Photo.mdb cannot be made (%1)").arg(rc));

    auto workItems = [](const QList<Def>& defs) {
        for (const Def& d : defs)
            if (d.d.InformationCategory == 0) return true;
        return false;
    };
    const bool oldWork = workItems(m_oldDefs);
    const bool newWork = workItems(m_newDefs);
    m_constructionMade = newWork;
    // A work without its work-information database has no values to carry: it gets a new one.
    m_convertWork = oldWork && newWork && QFileInfo::exists(joinPath(m_dataFolder, kConstructionFile));
    if (newWork) {
        CConstructionTable work;
        work.SetFolder(m_workFolder + QLatin1Char('/'));
        work.SetStandardFolder(m_newFolder);
        rc = work.CreateConstructionDatabaseFile();
        if (rc == 0) rc = inOneTransaction(joinPath(m_workFolder, kConstructionFile), [&](db::Database* d) {
            work.AttachDatabase(d);
            int r = work.CreateNotConvertTable();
            if (r == 0) r = work.AddItemTables(m_newName);
            work.CloseDatabase();
            return r;
        });
        if (rc != 0) return fail(QStringLiteral("the new Construction.mdb cannot be made (%1)").arg(rc));
    }
    return kDone;
}

namespace {

// A table's columns as the database spells them, with their types and defaults.
void loadColumns(db::Database& d, const QString& name, CStandardConverter::Table* t)
{
    const db::TableDef def = d.tableDef(name);
    t->name = d.findTable(name);
    for (const db::FieldInfo& f : def.fields()) {
        t->index.insert(f.name.toLower(), int(t->columns.size()));
        t->columns << f.name;
        t->types << int(f.type);
        t->defaults << f.defaultValue;
    }
}

// Reads the rows of a table whose columns are loaded, grouped by PhotoID (0 without that
// column) in PhotoID and key order.
void loadRows(db::Database& d, CStandardConverter::Table* t)
{
    QStringList keys;
    for (const QString& c : t->columns)
        if (c.startsWith(QLatin1String("No_"), Qt::CaseInsensitive)) keys << JetBracketName(c);
    const int photoCol = t->col(QStringLiteral("PhotoID"));
    QStringList order;
    if (photoCol >= 0) order << QStringLiteral("[PhotoID]");
    order << keys;
    QString sql = QStringLiteral("SELECT * FROM ") + JetBracketName(t->name);
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    auto rs = d.openRecordset(sql, db::RecordsetType::Snapshot, db::OptReadOnly);
    const int n = rs->fieldCount();
    // The query's columns are the table's, in its order.
    for (; !rs->isEOF(); rs->moveNext()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << rs->value(i);
        const qint32 group = photoCol >= 0 ? row[photoCol].toInt() : 0;
        t->byGroup[group].append(std::move(row));
    }
}

void loadOldTable(db::Database& d, const QString& name, CStandardConverter::Table* t)
{
    loadColumns(d, name, t);
    loadRows(d, t);
}

void loadNewTable(db::Database& d, const QString& name, CStandardConverter::Table* t) { loadColumns(d, name, t); }

void loadEarlierKept(db::Database& d, const QString& table, bool photo, QHash<qint32, QList<PhotoNotConvertRecord>>* out)
{
    if (d.findTable(table).isEmpty()) return;
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ItemID"),
                              db::RecordsetType::Snapshot, db::OptReadOnly);
    auto value = [&](const QString& name) {
        const int i = rs->fieldIndex(name);
        return i >= 0 ? rs->value(i) : QVariant();
    };
    for (; !rs->isEOF(); rs->moveNext()) {
        PhotoNotConvertRecord r;
        r.PhotoID = photo ? value(QStringLiteral("PhotoID")).toInt() : 0;
        r.ItemID = value(QStringLiteral("ItemID")).toInt();
        r.ItemName = value(QStringLiteral("ItemName")).toString();
        r.DataType = qint16(value(QStringLiteral("DataType")).toInt());
        r.Value = value(QStringLiteral("Value")).toString();
        r.Level = qint16(value(QStringLiteral("Level")).toInt());
        for (int k = 1; k <= 9; ++k) r.SubIndexItem[k - 1] = value(QStringLiteral("SubIndex%1Item").arg(k)).toInt();
        (*out)[r.PhotoID].append(r);
    }
}

}  // namespace

int CStandardConverter::Run()
{
    m_lastError.clear();
    m_keptPhotoTotal = m_keptWorkTotal = 0;
    if (m_oldName.isEmpty() || m_oldFolder.isEmpty() || m_newName.isEmpty() || m_newFolder.isEmpty())
        return fail(QStringLiteral("the standards are not set"));
    if (m_dataFolder.isEmpty()) return fail(QStringLiteral("no work is open"));
    if (const int rc = prepareWorkFolder(); rc != kDone) return rc;

    int rc = loadDefinitions(m_oldName, m_oldFolder, &m_oldDefs);
    if (rc == kDone) rc = loadDefinitions(m_newName, m_newFolder, &m_newDefs);
    if (rc == kDone) rc = createNewDatabases();
    if (rc == kDone) rc = convertPhotos();
    if (rc == kDone && m_convertWork) rc = convertWork();
    m_progress.reset();
    db::testing::killPoint(QStringLiteral("stdchange-converted"));
    return rc;
}

int CStandardConverter::convertPhotos()
{
    db::Database oldDb, newDb;
    Side side;
    side.category = 1;
    side.notConvertTable = QStringLiteral("TBL_PHOTO_NOT_CONVERT");
    try {
        oldDb.open(joinPath(m_dataFolder, kPhotoFile), db::Database::ReadOnly);
        newDb.open(joinPath(m_workFolder, kPhotoFile), db::Database::Exclusive);
        scratchFile(newDb);
        side.oldDb = &oldDb;
        side.newDb = &newDb;

        // The main table carries the photos' own columns (files, folders, orders, custom trees):
        // whatever of them the new file lacks is added first.
        const db::TableDef oldMainDef = oldDb.tableDef(CPhotoTable::kMainTable);
        const db::TableDef newMainDef = newDb.tableDef(CPhotoTable::kMainTable);
        for (const db::FieldInfo& f : oldMainDef.fields()) {
            if (f.name.startsWith(QLatin1String("ID_"), Qt::CaseInsensitive) || newMainDef.fieldIndex(f.name) >= 0) continue;
            db::FieldInfo copy = f;
            copy.attributes &= ~db::AttrAutoIncrement;
            newDb.addField(CPhotoTable::kMainTable, copy);
        }
        loadNewTable(newDb, CPhotoTable::kMainTable, &side.fresh[CPhotoTable::kMainTable.toLower()]);
        for (const Def& d : m_newDefs) {
            const QString key = d.d.DBTableName.toLower();
            if (d.d.InformationCategory != 1 || side.fresh.contains(key) || newDb.findTable(d.d.DBTableName).isEmpty()) continue;
            loadNewTable(newDb, d.d.DBTableName, &side.fresh[key]);
        }
        // The old tables' columns; their rows are read only where the rules need them.
        for (const Def& d : m_oldDefs) {
            if (!d.takesPart || d.d.InformationCategory != 1) continue;
            const QString key = d.d.DBTableName.toLower();
            if (side.old.contains(key) || oldDb.findTable(d.d.DBTableName).isEmpty()) continue;
            loadColumns(oldDb, d.d.DBTableName, &side.old[key]);
        }
        loadColumns(oldDb, CPhotoTable::kMainTable, &side.oldMain);
        loadEarlierKept(oldDb, side.notConvertTable, true, &side.earlier);

        QList<qint32> photoIds;
        {
            // Read straight from the statement: a recordset would copy every row first.
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(oldDb.connection()->handle(), "SELECT \"PhotoID\" FROM \"TBL_PHOTO_MAIN\" ORDER BY \"PhotoID\"", -1,
                                   &st, nullptr) != SQLITE_OK)
                return fail(QStringLiteral("the photos cannot be read"));
            int step;
            while ((step = sqlite3_step(st)) == SQLITE_ROW) photoIds << sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            if (step != SQLITE_DONE) return fail(QStringLiteral("the photos cannot be read"));
        }

        if (m_showProgress) m_progress = std::make_unique<Progress>(int(photoIds.size()) + (m_convertWork ? 1 : 0));
        // The work's file is read beside the new one, for the columns copied with one statement.
        side.oldSchema = newDb.connection()->attach(oldDb.path(), db::detail::OpenReadOnly);
        // The new file's save number is the work's, so the opening's check of the album folder's
        // files finds the work saved as it was.
        newDb.setUserVersion(oldDb.userVersion());
        newDb.beginTransaction();
        // The photos' rows with their own columns and every value no rule changes, all at once;
        // the rules then see only the old tables whose values they still have to carry.
        carryUnchanged(side, oldDb, newDb);
        QSet<QString> read;
        for (const Def& d : m_oldDefs) {
            const QString key = d.d.DBTableName.toLower();
            if (!d.takesPart || d.d.InformationCategory != 1 || side.carried.contains(&d) || !side.old.contains(key)) continue;
            if (!read.contains(key)) loadRows(oldDb, &side.old[key]);
            read.insert(key);
        }
        Table& newMain = side.fresh[CPhotoTable::kMainTable.toLower()];
        // Whether the rules have anything left to do for a photo without earlier kept values.
        bool rules = false;
        for (const Def& d : m_oldDefs)
            if (d.takesPart && d.d.InformationCategory == 1 && !side.carried.contains(&d)) rules = true;
        int rc = kDone;
        for (qint32 photoId : photoIds) {
            if (m_cancelCheck ? m_cancelCheck() : (m_progress && m_progress->cancelConfirmed())) {
                rc = kCancelled;
                break;
            }
            db::testing::killPoint(QStringLiteral("stdchange-photo"));
            if (!rules && !side.earlier.contains(photoId)) {
                if (m_progress) m_progress->step();
                continue;
            }
            // The photo's row is in place; what the value rules set in it is written as an update.
            newMain.addRow();
            newMain.firstRowWritten = true;
            rc = convertGroup(side, photoId);
            if (rc != kDone) break;
            if (m_progress) m_progress->step();
        }
        // Kept values of photos the work no longer has stay as they were.
        if (rc == kDone) {
            for (auto it = side.earlier.cbegin(); it != side.earlier.cend(); ++it) side.kept << it.value();
            side.earlier.clear();
            rc = flushGroup(side, 0);
        }
        if (rc == kDone) rc = adjustFlagItems(oldDb, newDb);
        if (rc == kDone) rc = updateNecessaryFlags(newDb);
        if (rc == kDone) rc = copySideTables(oldDb, newDb);
        if (rc == kDone) newDb.commitTransaction();
        else newDb.rollbackTransaction();
        m_keptPhotoTotal = side.keptTotal;
        return rc;
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
}

int CStandardConverter::convertWork()
{
    db::Database oldDb, newDb;
    Side side;
    side.work = true;
    side.category = 0;
    side.notConvertTable = QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT");
    try {
        const QString oldPath = joinPath(m_dataFolder, kConstructionFile);
        if (!QFileInfo::exists(oldPath)) return fail(QStringLiteral("the work has no Construction.mdb"));
        oldDb.open(oldPath, db::Database::ReadOnly);
        newDb.open(joinPath(m_workFolder, kConstructionFile), db::Database::Exclusive);
        scratchFile(newDb);
        side.oldDb = &oldDb;
        side.newDb = &newDb;
        for (const Def& d : m_oldDefs) {
            const QString key = d.d.DBTableName.toLower();
            if (!d.takesPart || d.d.InformationCategory != 0 || side.old.contains(key) || oldDb.findTable(d.d.DBTableName).isEmpty())
                continue;
            loadOldTable(oldDb, d.d.DBTableName, &side.old[key]);
        }
        for (const Def& d : m_newDefs) {
            const QString key = d.d.DBTableName.toLower();
            if (d.d.InformationCategory != 0 || side.fresh.contains(key) || newDb.findTable(d.d.DBTableName).isEmpty()) continue;
            loadNewTable(newDb, d.d.DBTableName, &side.fresh[key]);
        }
        loadEarlierKept(oldDb, side.notConvertTable, false, &side.earlier);
        newDb.setUserVersion(oldDb.userVersion());
        newDb.beginTransaction();
        int rc = convertGroup(side, 0);
        if (rc == kDone && !side.earlier.isEmpty()) {
            for (auto it = side.earlier.cbegin(); it != side.earlier.cend(); ++it) side.kept << it.value();
            side.earlier.clear();
            rc = flushGroup(side, 0);
        }
        if (rc == kDone) newDb.commitTransaction();
        else newDb.rollbackTransaction();
        m_keptWorkTotal = side.keptTotal;
        if (m_progress) m_progress->step();
        return rc;
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
}

namespace {

// 1 the item is required (Necessary not 0), 0 it is optional, -1 the standard lacks it.
template <typename Defs>
int necessaryFlag(const Defs& defs, qint32 itemId)
{
    for (const auto& d : defs)
        if (d.d.ItemID == itemId && d.d.InformationCategory == 1) return d.d.Necessary != 0 ? 1 : 0;
    return -1;
}

}  // namespace

int CStandardConverter::adjustFlagItems(db::Database& oldDb, db::Database& newDb)
{
    const db::TableDef newMain = newDb.tableDef(CPhotoTable::kMainTable);
    auto replace = [&](qint32 item, const QString& to, const QString& from) {
        const QString column = QStringLiteral("[ID_%1]").arg(item);
        if (newMain.fieldIndex(QStringLiteral("ID_%1").arg(item)) < 0) return;
        QString sql = QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 = ? WHERE %1 = ?").arg(column);
        if (from.isEmpty()) sql += QStringLiteral(" OR %1 IS NULL").arg(column);
        newDb.execute(sql, {to, from});
    };
    const int old1085 = necessaryFlag(m_oldDefs, 1085), new1085 = necessaryFlag(m_newDefs, 1085);
    if (new1085 == 0 && old1085 != 0) replace(1085, QStringLiteral("0"), QString(""));
    if (new1085 == 1 && old1085 != 1) replace(1085, QString(""), QStringLiteral("0"));

    const int old1412 = necessaryFlag(m_oldDefs, 1412), new1412 = necessaryFlag(m_newDefs, 1412);
    bool had = oldDb.tableDef(CPhotoTable::kMainTable).fieldIndex(QStringLiteral("ID_1412")) >= 0;
    if (!had && !oldDb.findTable(QStringLiteral("TBL_PHOTO_NOT_CONVERT")).isEmpty())
        had = oldDb.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_NOT_CONVERT WHERE ItemID = ?"), {1412}).toInt() > 0;
    if (!had && new1412 != -1) replace(1412, QStringLiteral("1"), QString(""));
    if (had && new1412 == 0 && old1412 != 0) replace(1412, QStringLiteral("0"), QString(""));
    if (had && new1412 == 1 && old1412 != 1) replace(1412, QString(""), QStringLiteral("0"));
    return kDone;
}

int CStandardConverter::copySideTables(db::Database& oldDb, db::Database& newDb)
{
    // Rows of an old side table appended to the new one, column by column as far as the new
    // table has them; limit < 0: all rows.
    auto copy = [&](const QString& table, const QString& order, int limit) {
        if (oldDb.findTable(table).isEmpty()) return;
        const db::TableDef target = newDb.tableDef(table);
        QString sql = QStringLiteral("SELECT * FROM ") + table;
        if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
        auto rs = oldDb.openRecordset(sql, db::RecordsetType::Snapshot, db::OptReadOnly);
        QList<int> from;
        QStringList names;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const db::FieldInfo* f = nullptr;
            if (const int t = target.fieldIndex(rs->fieldName(i)); t >= 0) f = &target.fields()[t];
            if (!f || (f->attributes & db::AttrAutoIncrement)) continue;
            from << i;
            names << JetBracketName(f->name);
        }
        if (names.isEmpty()) return;
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
        for (int n = 0; !rs->isEOF() && (limit < 0 || n < limit); rs->moveNext(), ++n) {
            QVariantList values;
            for (int i : from) values << rs->value(i);
            newDb.execute(insert, values);
        }
    };
    try {
        copy(QStringLiteral("TBL_PHOTO_MNG_TEXT"), QString(), -1);
        copy(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD"), QString(), 20);
        if (!oldDb.findTable(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2")).isEmpty()) {
            copy(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2"), QString(), -1);
        } else if (!oldDb.findTable(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD")).isEmpty()) {
            // An older work without the second history: its strings become the photo title's
            // history there, as the photo database takes them over, without writing the old file.
            auto rs = oldDb.openRecordset(QStringLiteral("SELECT InputString FROM TBL_MNG_PHOTO_INPUT_RECORD"),
                                          db::RecordsetType::Snapshot, db::OptReadOnly);
            for (int order = 1; !rs->isEOF(); rs->moveNext(), ++order)
                newDb.execute(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD2 (ItemID, InputString, DispOrder) VALUES (?, ?, ?)"),
                              {4, rs->value(0), order});
        }
        copy(QStringLiteral("TBL_PHOTO_DIAGRAM"), QStringLiteral("PhotoID, DiagramNo, RowNo"), -1);
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    return kDone;
}

int CStandardConverter::updateNecessaryFlags(db::Database& newDb)
{
    // The necessary photo items of the new standard and its "Check.ini" scope.
    CItemDefinitionTable defs;
    defs.SetStandardFolder(m_newFolder);
    defs.SetStandardKey(m_newName);
    if (defs.LoadDefinitions() != 0) return fail(QStringLiteral("the new standard's items cannot be loaded"));
    defs.LoadPhotoCheckSettings();
    QList<ItemDefinition> items;
    defs.CollectNecessaryItems(defs.CountNecessaryItems(), &items);
    CPhotoNecessaryFlags flags;
    flags.AttachDatabase(&newDb);
    int rc = flags.ClearNecessaryFlags();
    if (rc == 0) rc = flags.UpdateNecessaryFlags(&items, defs.GetPhotoCheckSettings());
    flags.CloseDatabase();
    return rc == 0 ? kDone : fail(QStringLiteral("the necessity flags cannot be set (%1)").arg(rc));
}

// ---- Putting the new files in place -----------------------------------------------------------

namespace {

// Replaces target by a copy of source, whole: written beside it and renamed over it.
bool replaceWhole(const QString& source, const QString& target)
{
    try {
        // The work's file is closed by now; a journal beside it would be played into the new file.
        QFile::remove(target + QStringLiteral("-journal"));
        db::copyDatabaseFile(source, target);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// Moves source over target in one step (the same file system) and syncs the folder entry; the
// target is the old file or the new one, never part of either. false when the system refuses.
bool moveWhole(const QString& source, const QString& target)
{
    QFile::remove(target + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) return false;
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A second name of the work's file, so that it can come back after another file failed; a copy
// where the system has no such names.
bool keepAside(const QString& file, const QString& aside)
{
    QFile::remove(aside);
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0) return true;
    return replaceWhole(file, aside);
}

}  // namespace

int CStandardConverter::CommitChange(qint32 newStandardId)
{
    const QString commit = joinPath(m_workFolder, kCommitFile);
    // The work's files as they are, to put back when a copy fails before the change is whole.
    const QString aside = joinPath(m_workFolder, QStringLiteral("old"));
    QStringList files{kPhotoFile};
    if (m_constructionMade) files << kConstructionFile;
    MakeWorkFolder(aside);
    for (const QString& f : files) {
        const QString work = joinPath(m_dataFolder, f);
        if (QFileInfo::exists(work) && !keepAside(work, joinPath(aside, f))) return fail(QStringLiteral("the work's files cannot be kept"));
        if (!QFileInfo::exists(joinPath(m_workFolder, f))) return fail(QStringLiteral("the new %1 is missing").arg(f));
        if (!syncFile(joinPath(m_workFolder, f))) return fail(QStringLiteral("the new %1 cannot be synced").arg(f));
    }
    {
        CWholeFileSave out(commit);
        if (!out.open(QIODevice::WriteOnly)) return fail(QStringLiteral("the commit point cannot be written"));
        QByteArray text = "[Change]\n";
        text += "StandardID=" + QByteArray::number(newStandardId) + '\n';
        text += "DbName=" + m_newName.toUtf8().toPercentEncoding() + '\n';
        text += "DbFolder=" + m_newFolder.toUtf8().toPercentEncoding() + '\n';
        text += "Files=" + files.join(u',').toUtf8() + '\n';
        out.write(text);
        if (!out.commit()) return fail(QStringLiteral("the commit point cannot be written"));
    }
    db::testing::killPoint(QStringLiteral("stdchange-committed"));
    if (FinishCommittedChange(m_dataFolder) == kDone) return kDone;
    // Not whole: the work's own files come back and the change is dropped.
    for (const QString& f : files)
        if (QFileInfo::exists(joinPath(aside, f))) moveWhole(joinPath(aside, f), joinPath(m_dataFolder, f));
    QFile::remove(commit);
    return fail(QStringLiteral("the new files cannot be copied into the work"));
}

int CStandardConverter::FinishCommittedChange(const QString& dataFolder)
{
    const QString folder = joinPath(dataFolder, kWorkFolderName);
    QFile in(joinPath(folder, kCommitFile));
    if (!in.open(QIODevice::ReadOnly)) return kFailed;
    QStringList files;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (line.startsWith("Files=")) files = QString::fromUtf8(line.mid(6)).split(u',', Qt::SkipEmptyParts);
    if (files.isEmpty()) return kFailed;
    // Once every file is in place the copies are never made again: the work may have been
    // saved since.
    const QString copied = joinPath(folder, QStringLiteral("copied.ini"));
    if (QFileInfo::exists(copied)) return kDone;
    for (const QString& f : files) {
        if (f != kPhotoFile && f != kConstructionFile) return kFailed;
        db::testing::killPoint(QStringLiteral("stdchange-copying-") + f);
        // A file moved already (by a run stopped after it) is in place.
        const QString source = joinPath(folder, f);
        if (!QFileInfo::exists(source)) {
            if (!QFileInfo::exists(joinPath(dataFolder, f))) return kFailed;
            continue;
        }
        if (!moveWhole(source, joinPath(dataFolder, f))) return kFailed;
        db::testing::killPoint(QStringLiteral("stdchange-copied-") + f);
    }
    CWholeFileSave mark(copied);
    if (!mark.open(QIODevice::WriteOnly) || mark.write("[Copied]\n") < 0 || !mark.commit()) return kFailed;
    return kDone;
}

int CStandardConverter::RecoverInterruptedChange(const QString& dataFolder, qint32* id, QString* dbName, QString* dbFolder)
{
    const QString folder = joinPath(dataFolder, kWorkFolderName);
    if (!QFileInfo::exists(folder)) return 0;
    const QString commit = joinPath(folder, kCommitFile);
    if (!QFileInfo::exists(commit)) return removeTree(folder) ? 2 : 3;
    if (FinishCommittedChange(dataFolder) != kDone) return 3;
    QFile in(commit);
    if (!in.open(QIODevice::ReadOnly)) return 3;
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (line.startsWith("StandardID=") && id) *id = line.mid(11).toInt();
        if (line.startsWith("DbName=") && dbName) *dbName = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(7)));
        if (line.startsWith("DbFolder=") && dbFolder) *dbFolder = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(9)));
    }
    in.close();
    return 1;
}

int CStandardConverter::DropWorkFolder(const QString& dataFolder)
{
    const QString folder = joinPath(dataFolder, kWorkFolderName);
    // The commit point goes first: a folder that could not be removed whole must never be taken
    // for a change still to be finished.
    QFile::remove(joinPath(folder, kCommitFile));
    return removeTree(folder) ? kDone : kFailed;
}

void CStandardConverter::Cleanup()
{
    m_progress.reset();
    // A folder this converter did not make (a change still to be finished) is not its to remove.
    if (!m_ownsWorkFolder || m_workFolder.isEmpty() || !QFileInfo::exists(m_workFolder)) return;
    if (DropWorkFolder(m_dataFolder) != kDone) MessageBoxEx(QStringLiteral("作業用フォルダの削除に失敗しました。"), MB_OK | MB_ICONWARNING);
}
