// CPhotoDataBase: deleting photos from every table of the photo database.
#include "photodatabase.h"

#include "constructiontable.h"
#include "formatcategorytable.h"

namespace {

// The tables every photo has rows in beside the standard's item tables.
const char* const kFixedTables[] = {"TBL_PHOTO_MNG_TEXT", "TBL_PHOTO_NOT_CONVERT", "TBL_PHOTO_DIAGRAM"};

// The first statement takes one PhotoID more than the others.
constexpr int kFirstDeleteBatch = 51;

}  // namespace

namespace {

// The photo item tables the standard names, in the item database's order, then the fixed
// tables; the main table at least once. A name that cannot be read is passed over: the rows
// after it still count.
int photoTables(const QString& standardFolder, const QString& standardName, QStringList* tables)
{
    CFormatCategoryTable items;
    const QString path = standardFolder + QLatin1Char('/') + standardName + QStringLiteral(".MDB");
    int rc = items.OpenCategories(path, dbOpenSnapshot, dbReadOnly,
                                  QStringLiteral("SELECT DISTINCT DBTableName FROM TBL_FORMAT_CATEGORY WHERE InformationCategory = 1"));
    if (rc != DAO_OK) return rc;
    for (int n = items.GetRecordCount(); n > 0; --n, items.MoveNext()) {
        QString name;
        if (items.GetDBTableName(&name) == DAO_OK && !name.isEmpty() && !tables->contains(name)) tables->append(name);
    }
    items.CloseRecordset(1);
    for (const char* t : kFixedTables) tables->append(QString::fromLatin1(t));
    if (!tables->contains(CPhotoTable::kMainTable)) tables->append(CPhotoTable::kMainTable);
    return DAO_OK;
}

}  // namespace

int CPhotoDataBase::DeletePhotosFromTable(const QList<qint32>& photoIds, const QString& table)
{
    if (photoIds.isEmpty()) return DAO_OK;
    const QString name = JetBracketName(table);
    if (name.isEmpty()) return DAO_NULL_ARGUMENT;
    int rc = DAO_OK;
    for (int from = 0; from < photoIds.size();) {
        const int count = qMin(from == 0 ? kFirstDeleteBatch : kPhotoIdBatch, int(photoIds.size()) - from);
        QStringList terms;
        QVariantList ids;
        for (int i = from; i < from + count; ++i) {
            terms << QStringLiteral("PhotoID = ?");
            ids << photoIds[i];
        }
        rc = Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, terms.join(QStringLiteral(" OR "))), dbConsistent, ids);
        from += count;
    }
    return rc;
}

int CPhotoDataBase::DeletePhotoData(qint32 photoId, const QString& standardName, CDaoDatabase* database)
{
    if (standardName.isNull()) return DAO_NULL_ARGUMENT;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    // The tables first: a standard that cannot be read leaves the photo as it was.
    QStringList tables;
    rc = photoTables(GetStandardFolder(), standardName, &tables);
    // Out of both orders, so that its neighbours close the gap.
    bool rowsOpened = false;
    if (rc == DAO_OK && OpenLinkedRows(photoId, &rowsOpened) == DAO_OK) {
        Unlink(photoId);
        UnlinkCustom(photoId);
        CloseAllRows(rowsOpened, DAO_OK);
    }
    for (int i = 0; rc == DAO_OK && i < tables.size(); ++i) {
        if (JetBracketName(tables[i]).isEmpty() || !TableExists(tables[i])) continue;
        rc = Execute(QStringLiteral("DELETE FROM %1 WHERE PhotoID = ?").arg(JetBracketName(tables[i])), dbConsistent, {photoId});
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::DeletePhotosData(const QList<qint32>& photoIds, const QString& standardName, CDaoDatabase* database)
{
    if (photoIds.isEmpty()) return DAO_OK;
    if (standardName.isNull()) return DAO_NULL_ARGUMENT;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    QStringList tables;
    rc = photoTables(GetStandardFolder(), standardName, &tables);
    for (int i = 0; rc == DAO_OK && i < tables.size(); ++i) {
        if (JetBracketName(tables[i]).isEmpty() || !TableExists(tables[i])) continue;
        rc = DeletePhotosFromTable(photoIds, tables[i]);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}
