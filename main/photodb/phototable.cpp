#include "phototable.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "formatcategorytable.h"
#include "database.h"

#include <QFile>

#include <algorithm>

namespace {

enum class Ix { None, Index, Primary };

struct ColumnSpec {
    const char* name;
    int type;
    Ix index = Ix::None;
};

struct IndexSpec {
    const char* name;
    QStringList columns;
};

struct TableSpec {
    const char* name;
    QList<ColumnSpec> columns;
    QList<IndexSpec> indexes = {};  // over several columns
};

QList<ColumnSpec> numbered(const char* prefix, const char* suffix, int type)
{
    QList<ColumnSpec> out;
    static QList<QByteArray> names;  // keeps the generated names alive for the specs
    for (int k = 1; k <= 9; ++k) {
        names.append(QByteArray(prefix) + QByteArray::number(k) + QByteArray(suffix));
        out.append({names.constLast().constData(), type});
    }
    return out;
}

// The fixed tables in creation order. A file from an older version gets what it lacks appended
// in this order.
const QList<TableSpec>& photoSchema()
{
    static const QList<TableSpec> schema = [] {
        QList<TableSpec> s;
        s.append({"TBL_PHOTO_MAIN",
                  {{"PhotoID", dbLong, Ix::Primary},
                   {"MasterFileName", dbText},
                   {"MasterFilePath", dbText},
                   {"PhotoFileName", dbText},
                   {"ThumbnailFileName", dbText},
                   {"MasterFileNumberOfPixels", dbLong},
                   {"AlubmAttached", dbInteger},
                   {"TextFileExist", dbInteger},
                   {"NecessaryItemInput", dbInteger},
                   {"PrePhotoID", dbLong},
                   {"NextPhotoID", dbLong},
                   {"PrePhotoIDCustom", dbLong},
                   {"NextPhotoIDCustom", dbLong},
                   {"TopOfAssort", dbInteger},
                   // Indexed: a move to a folder's end looks for the folder's tail among all rows.
                   {"FolderIDAssort", dbLong, Ix::Index},
                   {"FolderIDCustom", dbLong, Ix::Index},
                   {"FolderIDDate", dbLong},
                   {"FolderIDPosition", dbLong},
                   {"DeliverItemPhoto", dbInteger},
                   {"ExistReferencePic", dbInteger}},
                  // A folder's tail (the row without a next one) is found without reading the
                  // folder's other rows: a photo filed at the end of a large folder costs the same
                  // as at the end of a small one. The next id comes first, so that a folder's rows
                  // still list in the order of the folder column's own index.
                  {{"FolderTail", {QStringLiteral("NextPhotoID"), QStringLiteral("FolderIDAssort")}},
                   {"FolderTailCustom", {QStringLiteral("NextPhotoIDCustom"), QStringLiteral("FolderIDCustom")}}}});
        s.append({"TBL_PHOTO_MNG_TEXT", {{"PhotoID", dbLong, Ix::Index}, {"SubIndex", dbLong, Ix::Index}, {"TextFileName", dbText}}});
        TableSpec notConvert{"TBL_PHOTO_NOT_CONVERT",
                             {{"PhotoID", dbLong, Ix::Index},
                              {"ItemID", dbLong, Ix::Index},
                              {"ItemName", dbText},
                              {"DataType", dbInteger},
                              {"Value", dbText},
                              {"Level", dbInteger}}};
        notConvert.columns += numbered("SubIndex", "Item", dbLong);
        s.append(notConvert);
        s.append({"TBL_MNG_PHOTO_INPUT_RECORD", {{"InputString", dbText}}});
        s.append({"TBL_MNG_PHOTO_INPUT_RECORD2", {{"ItemID", dbLong}, {"InputString", dbText}, {"DispOrder", dbLong}}});
        TableSpec diagram{"TBL_PHOTO_DIAGRAM",
                          {{"PhotoID", dbLong, Ix::Index},
                           {"DiagramNo", dbLong, Ix::Index},
                           {"RowNo", dbLong, Ix::Index},
                           {"DiagramValue", dbMemo},
                           {"EnableRelationItem", dbInteger},
                           {"RelationItemID", dbLong}}};
        diagram.columns += numbered("RelationSubIndex", "", dbLong);
        s.append(diagram);
        // The division reserve texts of a photo, one row per text in input order.
        s.append({"TBL_PHOTO_DIVISION_RESERVE", {{"PhotoID", dbLong, Ix::Index}, {"RowNo", dbLong}, {"ReserveName", dbText}}});
        return s;
    }();
    return schema;
}

// A text default as the Jet literal CreateField expects: quoted, inner quotes doubled.
QString textDefault(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString col(const char* name) { return QString::fromLatin1(name); }
QString itemColumn(qint32 itemId) { return QStringLiteral("ID_%1").arg(itemId); }

}  // namespace

CPhotoTable::CPhotoTable() = default;
CPhotoTable::~CPhotoTable() = default;

int CPhotoTable::UseOwnDatabase(bool* openedHere)
{
    return UsePooledOrOwnDatabase(PhotoDatabasePath(), true, false, openedHere);
}

void CPhotoTable::ReleaseOwnDatabase(bool openedHere)
{
    if (openedHere) CloseDatabase();
}

bool CPhotoTable::BeginOwnTransaction(bool openedHere)
{
    if (!openedHere || !m_ownedDatabase) return false;
    try {
        m_database->beginTransaction();
        return true;
    } catch (...) {
        return false;
    }
}

int CPhotoTable::EndOwnTransaction(bool begun, int rc)
{
    if (!begun || !IsDatabaseOpen()) return rc;
    try {
        m_database->commitTransaction();
    } catch (...) {
        try {
            m_database->rollbackTransaction();
        } catch (...) {
        }
        return rc != DAO_OK ? rc : DAO_UPDATE_FAILED;
    }
    return rc;
}

QString CPhotoTable::FixedColumnsSelect()
{
    static const QString sql = [] {
        QStringList names;
        for (const ColumnSpec& c : photoSchema().first().columns) names << col(c.name);
        return QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN").arg(names.join(QStringLiteral(", ")));
    }();
    return sql;
}

int CPhotoTable::CreatePhotoDatabaseFile()
{
    const QString path = PhotoDatabasePath();
    if (FileExists(path)) return DAO_FILE_EXISTS;
    const int rc = CreateDatabaseFile(path);
    if (rc == DAO_OK) return DAO_OK;
    if (QFile::exists(path) && !QFile::remove(path)) return DAO_DELETE_FAILED;
    return rc;
}

int CPhotoTable::CreateTableColumns(const QString& table)
{
    const TableSpec* spec = nullptr;
    for (const TableSpec& t : photoSchema())
        if (col(t.name) == table) spec = &t;
    if (!spec) return DAO_NULL_ARGUMENT;

    const bool isNew = !TableExists(table);
    int rc = isNew ? CreateTableDef(table) : OpenTableDef(table);
    if (rc != DAO_OK) return rc;
    for (const ColumnSpec& c : spec->columns) {
        const QString name = col(c.name);
        if (FieldExists(name)) {
            // An older file gets the indexes later added to the schema; one refused (a full disk)
            // only costs time.
            if (c.index == Ix::Index) EnsureFieldIndex(name);
            continue;
        }
        DaoIndexRequest index;
        index.make = c.index != Ix::None ? 1 : 0;
        index.primary = c.index == Ix::Primary ? 1 : 0;
        const bool textual = c.type == dbText || c.type == dbMemo;
        rc = CreateField(name, c.type, textual ? 255 : 0, dbUpdatableField, textual ? textDefault(QString()) : QString(),
                         index.make ? &index : nullptr);
        if (rc != DAO_OK) break;
    }
    for (const IndexSpec& ix : spec->indexes) {
        if (rc != DAO_OK) break;
        // On an older file a refused index (a full disk) only costs time, as above.
        const int made = EnsureIndex(col(ix.name), ix.columns);
        if (isNew) rc = made;
    }
    if (rc == DAO_OK && isNew) rc = AppendTableDef();
    CloseTableDef();
    return rc;
}

int CPhotoTable::CreatePhotoTables()
{
    bool openedHere = false;
    int rc = UseSchemaDatabase(PhotoDatabasePath(), &openedHere);
    if (rc != DAO_OK) return rc;
    const bool begun = BeginOwnTransaction(openedHere);
    for (const TableSpec& t : photoSchema()) {
        rc = CreateTableColumns(col(t.name));
        if (rc != DAO_OK) break;
    }
    rc = EndOwnTransaction(begun, rc);
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoTable::AddItemColumns(const QString& standardName)
{
    if (standardName.isNull()) return DAO_NULL_ARGUMENT;
    bool openedHere = false;
    int rc = UseSchemaDatabase(PhotoDatabasePath(), &openedHere);
    if (rc != DAO_OK) return rc;

    const QString standardPath = m_standardFolder + QLatin1Char('/') + standardName + QStringLiteral(".MDB");
    if (!FileExists(standardPath)) {
        ReleaseOwnDatabase(openedHere);
        return DAO_FILE_NOT_FOUND;
    }
    // The definitions are read through a reader of their own (read-only); the standard's file is
    // never written.
    CFormatCategoryTable defs;
    rc = defs.OpenCategories(standardPath, dbOpenSnapshot, dbReadOnly);
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(openedHere);
        return rc;
    }
    // The photo items by table, in the order of their definitions. A table made here gets all
    // its columns in one statement; one statement per column costs a schema change each.
    struct TableItems {
        QString name;
        QList<ItemDefinition> items;
        QList<int> rows;  // definition row of each item
    };
    QList<TableItems> tables;
    QList<int> outcome;  // per definition row
    int result = DAO_OK;
    for (int n = 0, count = defs.GetRecordCount(); n < count; ++n) {
        ItemDefinition d;
        const int r = defs.ReadCategory(&d);
        if (r != DAO_OK) {
            result = r;
            break;
        }
        defs.MoveNext();
        outcome.append(DAO_OK);
        if (d.InformationCategory != 1) continue;
        auto t = std::find_if(tables.begin(), tables.end(), [&](const TableItems& x) { return x.name == d.DBTableName; });
        if (t == tables.end()) t = tables.insert(tables.end(), TableItems{d.DBTableName, {}, {}});
        t->items.append(d);
        t->rows.append(int(outcome.size()) - 1);
    }
    const bool begun = BeginOwnTransaction(openedHere);
    for (const TableItems& t : tables) {
        const bool isNew = !TableExists(t.name);
        int r = isNew ? CreateTableDef(t.name) : OpenTableDef(t.name);
        if (r == DAO_OK && isNew) {
            // The keys are those of the table's first item.
            const ItemDefinition& first = t.items.first();
            DaoIndexRequest index;
            index.make = 1;
            r = CreateField(QStringLiteral("PhotoID"), dbLong, 0, dbUpdatableField, QString(), &index);
            for (int k = 1; r == DAO_OK && k <= qBound(0, int(first.Level), 9); ++k)
                r = CreateField(first.keyColumn(k), dbLong, 0, dbUpdatableField, QString(), &index);
        }
        if (r != DAO_OK) {
            for (int row : t.rows) outcome[row] = r;
            CloseTableDef();
            continue;
        }
        for (int i = 0; i < t.items.size(); ++i) {
            const ItemDefinition& d = t.items[i];
            if (FieldExists(d.valueColumn())) continue;
            // An item without a default value gets none, so that a new row holds Null (no value
            // entered), not an empty text.
            const bool textual = d.DataType == dbText || d.DataType == dbMemo;
            outcome[t.rows[i]] = CreateField(d.valueColumn(), d.DataType, d.EnableInputCharCount, dbUpdatableField,
                                             textual && !d.DefaultValue.isEmpty() ? textDefault(d.DefaultValue) : QString());
        }
        if (isNew) {
            r = AppendTableDef();
            if (r != DAO_OK)
                for (int row : t.rows) outcome[row] = r;
        }
        CloseTableDef();
    }
    if (result == DAO_OK && !outcome.isEmpty()) result = outcome.constLast();
    rc = EndOwnTransaction(begun, result);
    defs.CloseRecordset(1);
    ReleaseOwnDatabase(openedHere);
    if (rc != DAO_NULL_ARGUMENT && rc != DAO_FILE_NOT_FOUND) m_itemStandardName = standardName;
    return rc;
}

int CPhotoTable::AddCustomTreeColumns()
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    if (!TableExists(kMainTable)) return DAO_TABLE_NOT_FOUND;
    int rc = OpenTableDef(kMainTable);
    if (rc != DAO_OK) return rc;
    for (const char* c : {"PrePhotoIDCustom", "NextPhotoIDCustom", "FolderIDCustom"}) {
        if (FieldExists(col(c))) continue;
        rc = CreateField(col(c), dbLong, 0, dbUpdatableField);
        if (rc != DAO_OK) break;
    }
    CloseTableDef();
    return rc;
}
