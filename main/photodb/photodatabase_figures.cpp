// CPhotoDataBase: the reference figures of a photo (item 1136 and its group): appending, reading
// and writing by number, deleting, swapping and renumbering across every table of the group.
#include "photodatabase.h"

#include "constructiontable.h"
#include "filepath.h"
#include "formatcategoryquery.h"

#include <QHash>

namespace {

constexpr qint32 kFigureItem = 1136;
const QString kFigureFileColumn = QStringLiteral("ID_1136");

QString itemDatabasePath(const QString& standardFolder, const QString& standardName)
{
    return standardFolder + QLatin1Char('/') + standardName + QStringLiteral(".MDB");
}

// Item 1136's definition; 1 when the standard has none or names its table unusably.
int figureDefinition(const QString& standardFolder, const QString& standardName, ItemDefinition* d)
{
    CFormatCategoryQuery q;
    const int rc = q.OpenByItemId(itemDatabasePath(standardFolder, standardName), kFigureItem, d);
    if (rc != DAO_OK) return rc;
    if (d->ItemID != kFigureItem || JetBracketName(d->DBTableName).isEmpty()) return DAO_FAILED;
    return DAO_OK;
}

QStringList splitTables(const QString& tableList)
{
    QStringList out;
    for (const QString& t : tableList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!JetBracketName(t.trimmed()).isEmpty()) out << t.trimmed();
    return out;
}

}  // namespace

int CPhotoDataBase::AddFigureRow(CDaoDatabase* database, qint32 photoId, const QString& fileName, const QString& standardName)
{
    if (!database || fileName.isNull()) return -1;
    ItemDefinition d;
    if (figureDefinition(GetStandardFolder(), standardName, &d) != DAO_OK) return -1;
    AttachDatabase(database);
    if (OpenPhotoMain(dbOpenDynaset, dbConsistent,
                      QStringLiteral("SELECT * FROM %1 WHERE PhotoID=%2").arg(JetBracketName(d.DBTableName), QString::number(photoId))) != DAO_OK)
        return -1;
    const QString key = d.keyColumn(qBound(1, int(d.Level), 9));
    CDaoRecordsetEx* rs = m_recordset.get();
    qint32 largest = 0;
    int rc = DAO_OK;
    for (int n = GetRecordCount(); n > 0; --n, rs->MoveNext()) {
        qint32 v = 0;
        rc = rs->GetFieldLong(key, &v);
        if (rc == DAO_OK) largest = qMax(largest, v);
    }
    int number = -1;
    if (rc == DAO_OK && (rc = rs->AddNewRecord()) == DAO_OK) {
        rc = rs->SetFieldLong(QStringLiteral("PhotoID"), photoId);
        if (rc == DAO_OK) rc = rs->SetFieldLong(key, largest + 1);
        if (rc == DAO_OK) rc = rs->SetFieldString(kFigureFileColumn, fileName);
        if (rc == DAO_OK) number = largest + 1;
        else rs->Delete();  // no half-made figure stays behind
    }
    CloseRecordset(0);
    return number;
}

int CPhotoDataBase::ReadFigureFileName(qint32 photoId, const QString& standardName, int n, QString* fileName)
{
    if (standardName.isNull() || !fileName) return DAO_NULL_ARGUMENT;
    ItemDefinition d;
    int rc = figureDefinition(GetStandardFolder(), standardName, &d);
    if (rc != DAO_OK) return rc;
    const bool openedHere = !m_recordset;
    if (openedHere) {
        rc = OpenPhotoMain(dbOpenDynaset, dbConsistent,
                           QStringLiteral("SELECT * FROM %1 WHERE PhotoID=%2 ORDER BY %3").arg(JetBracketName(d.DBTableName), QString::number(photoId), d.keyColumn(1)));
        if (rc != DAO_OK) return rc;
    }
    if (GetRecordCount() < n) rc = DAO_NO_ROW;
    else if ((rc = MoveFirst()) == DAO_OK && n >= 2) rc = Move(n - 1);
    if (rc == DAO_OK) {
        QString name;
        rc = m_recordset->GetFieldString(kFigureFileColumn, &name);
        if (rc == DAO_OK) *fileName = name;
    }
    if (openedHere) CloseRecordset(0);
    return rc;
}

int CPhotoDataBase::WriteFigureFileName(qint32 photoId, const QString& standardName, int n, const QString& fileName)
{
    if (standardName.isNull() || fileName.isNull()) return DAO_NULL_ARGUMENT;
    ItemDefinition d;
    int rc = figureDefinition(GetStandardFolder(), standardName, &d);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoMain(dbOpenDynaset, dbConsistent,
                       QStringLiteral("SELECT * FROM %1 WHERE PhotoID=%2 ORDER BY %3").arg(JetBracketName(d.DBTableName), QString::number(photoId), d.keyColumn(1)));
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() < n) rc = DAO_NO_ROW;
    else if ((rc = MoveFirst()) == DAO_OK && n >= 2) rc = Move(n - 1);
    if (rc == DAO_OK) rc = m_recordset->SetFieldString(kFigureFileColumn, fileName);
    CloseRecordset(0);
    return rc;
}

int CPhotoDataBase::ListFigureTables(const QString& standardName, QString* tableList, QString* keyColumn)
{
    if (!tableList || !keyColumn) return DAO_NULL_ARGUMENT;
    ItemDefinition d;
    // Without the figure item every table keyed "No_0" would pass for a figure table.
    int rc = figureDefinition(GetStandardFolder(), standardName, &d);
    if (rc != DAO_OK) return rc;
    const qint32 k = d.SubIndexItem[0];
    *keyColumn = QStringLiteral("No_%1").arg(k);
    QStringList tables;
    if (!d.DBTableName.isEmpty()) tables << d.DBTableName;
    CFormatCategoryTable items;
    rc = items.OpenCategories(itemDatabasePath(GetStandardFolder(), standardName), dbOpenSnapshot, dbReadOnly,
                                  QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE SubIndex1Item = %1;").arg(k));
    if (rc != DAO_OK) return rc;
    for (int n = items.GetRecordCount(); n > 0; --n, items.MoveNext()) {
        ItemDefinition row;
        rc = items.ReadCategory(&row);
        if (rc != DAO_OK) break;
        if (!row.DBTableName.isEmpty() && !tables.contains(row.DBTableName)) tables << row.DBTableName;
    }
    items.CloseRecordset(1);
    *tableList = tables.join(QLatin1Char(','));
    return rc;
}

int CPhotoDataBase::DeleteFigureRows(const QString& standardName, CDaoDatabase* database, const QString& namePrefix,
                                     const QString& photoIdText, const QList<int>& numbers)
{
    // The PhotoID goes into the statements as a number, whatever the text holds.
    bool isNumber = false;
    const qint32 photoId = photoIdText.trimmed().toInt(&isNumber);
    if (!isNumber) return DAO_NULL_ARGUMENT;
    QString tableList, key;
    int rc = ListFigureTables(standardName, &tableList, &key);
    if (rc != DAO_OK) return rc;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;

    QStringList terms;
    QVariantList params{photoId};
    for (int number : numbers) {
        terms << key + QStringLiteral(" = ?");
        params << number;
    }
    const QString condition = terms.join(QStringLiteral(" OR "));
    for (const QString& table : splitTables(tableList))
        rc = Execute(QStringLiteral("DELETE FROM %1 WHERE PhotoID = ? AND (%2);").arg(JetBracketName(table), condition), dbConsistent,
                     params);
    RenumberFigureRows(photoId, tableList, key, namePrefix, openedHere ? 1 : 0);
    return rc;
}

int CPhotoDataBase::SwapFigureRows(CDaoDatabase* database, const QString& standardName, const QString& namePrefix, qint32 photoA,
                                   int a, qint32 photoB, int b)
{
    QString tableList, key;
    int rc = ListFigureTables(standardName, &tableList, &key);
    if (rc != DAO_OK) return rc;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    for (const QString& table : splitTables(tableList)) {
        rc = OpenPhotoMain(dbOpenDynaset, dbConsistent,
                           QStringLiteral("SELECT * FROM %1 WHERE ((PhotoID=%2 AND %3=%4) OR (PhotoID=%5 AND %3=%6))")
                               .arg(JetBracketName(table), QString::number(photoA), key, QString::number(a), QString::number(photoB),
                                    QString::number(b)));
        if (rc == DAO_OK && GetRecordCount() > 0) SwapKeysInRecordset(photoA, a, photoB, b, key);
        CloseRecordset(0);
    }
    RenumberFigureRows(photoA, tableList, key, namePrefix, 0);
    RenumberFigureRows(photoB, tableList, key, namePrefix, 0);
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::SwapKeysInRecordset(qint32 photoA, int a, qint32 photoB, int b, const QString& keyColumn)
{
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    CDaoRecordsetEx* rs = m_recordset.get();
    if (GetRecordCount() <= 0) return DAO_OK;
    int rc = rs->MoveFirst();
    while (rc == DAO_OK) {
        qint32 photo = 0, key = 0;
        if ((rc = rs->GetFieldLong(QStringLiteral("PhotoID"), &photo)) != DAO_OK) break;
        if ((rc = rs->GetFieldLong(keyColumn, &key)) != DAO_OK) break;
        qint32 toPhoto, toKey;
        if (photo == photoA && key == a) {
            toPhoto = photoB;
            toKey = b;
        } else if (photo == photoB && key == b) {
            toPhoto = photoA;
            toKey = a;
        } else {
            break;
        }
        if ((rc = rs->SetFieldLong(QStringLiteral("PhotoID"), toPhoto)) != DAO_OK) break;
        if ((rc = rs->SetFieldLong(keyColumn, toKey)) != DAO_OK) break;
        rc = rs->MoveNext();
    }
    return rc == DAO_EOF ? DAO_OK : rc;
}

int CPhotoDataBase::RenumberFigureRows(qint32 photoId, const QString& tableList, const QString& keyColumn, const QString& namePrefix,
                                       int closeDatabase)
{
    const QStringList tables = splitTables(tableList);
    if (tables.isEmpty() || JetBracketName(keyColumn).isEmpty()) return DAO_NULL_ARGUMENT;
    auto select = [&](const QString& columns, const QString& table) {
        return QStringLiteral("SELECT %1 FROM %2 WHERE  PhotoID = %3 ORDER BY %4;").arg(columns, JetBracketName(table), QString::number(photoId), keyColumn);
    };
    // Old number -> new number, for the other tables of the group.
    QHash<qint32, qint32> renumbered;
    int first = OpenPhotoMain(dbOpenDynaset, dbConsistent, select(QStringLiteral("*"), tables.first()));
    if (first == DAO_OK) {
        CDaoRecordsetEx* rs = m_recordset.get();
        const int count = GetRecordCount();
        for (int i = 1; i <= count; ++i, rs->MoveNext()) {
            qint32 v = 0;
            if (rs->GetFieldLong(keyColumn, &v) == DAO_OK && v != i) renumbered.insert(v, i);
            rs->SetFieldLong(keyColumn, i);
            QString name;
            if (rs->GetFieldString(kFigureFileColumn, &name) == DAO_OK && !name.isEmpty())
                rs->SetFieldString(kFigureFileColumn, QStringLiteral("%1%2_%3").arg(namePrefix, QString::number(photoId), QString::number(i + 1)) + CFilePath(name).GetExtension().text());
        }
        CloseRecordset(0);
    }
    int rc = first;
    for (int t = 1; t < tables.size(); ++t) {
        rc = OpenPhotoMain(dbOpenDynaset, dbConsistent, select(keyColumn, tables[t]));
        if (rc != DAO_OK) continue;
        CDaoRecordsetEx* rs = m_recordset.get();
        for (int n = GetRecordCount(); n > 0; --n, rs->MoveNext()) {
            qint32 v = 0;
            if (rs->GetFieldLong(keyColumn, &v) == DAO_OK && renumbered.contains(v)) rs->SetFieldLong(keyColumn, renumbered.value(v));
        }
        CloseRecordset(0);
    }
    if (closeDatabase == 1) CloseDatabase();
    return first != DAO_OK ? first : rc;
}
