#include "photolistloader.h"

#include "daodatabasepool.h"
#include "daoresult.h"
#include "database.h"
#include "dberror.h"
#include "findresulttable.h"
#include "photofolderlisting.h"
#include "tabledef.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace {

PhotoListRecord toRecord(const PhotoRow& row, const PhotoRowTexts& texts)
{
    PhotoListRecord r;
    r.PhotoID = row.PhotoID;
    r.PhotoFileName = row.PhotoFileName;
    r.ThumbnailFileName = row.ThumbnailFileName;
    r.AlubmAttached = row.AlubmAttached;
    r.NecessaryItemInput = row.NecessaryItemInput;
    r.DeliverItemPhoto = row.DeliverItemPhoto;
    r.ExistReferencePic = row.ExistReferencePic;
    r.FileNameText = row.FileNameText;
    r.Title = texts.Title;
    r.Location = texts.Location;
    r.ShootDate = texts.ShootDate;
    r.Explanation = texts.Explanation;
    return r;
}

// Every row of the open query in its order.
int readRows(CPhotoFolderListing& l, QList<PhotoListRecord>* records)
{
    const int count = l.GetRecordCount();
    for (int i = 0; i < count; ++i) {
        PhotoRow row;
        PhotoRowTexts texts;
        if (const int rc = l.ReadPhotoRow(&row, &texts); rc != DAO_OK) return rc;
        records->append(toRecord(row, texts));
        if (l.MoveNext() != DAO_OK) break;
    }
    return DAO_OK;
}

// The rows of a category or custom folder with only the columns the list shows, read in one
// pass straight from the database (the wide item columns are left alone). False when the query
// cannot be run; the caller then reads through the photo table.
bool readFolderRows(CDaoDatabase* db, bool custom, qint32 folder, QList<PhotoRow>* rows, QList<PhotoRowTexts>* texts)
{
    try {
        const db::TableDef def = db->tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
        QStringList columns = {QStringLiteral("PhotoID"),           QStringLiteral("PhotoFileName"),   QStringLiteral("ThumbnailFileName"),
                               QStringLiteral("MasterFileName"),    QStringLiteral("AlubmAttached"),   QStringLiteral("NecessaryItemInput"),
                               QStringLiteral("DeliverItemPhoto"),  QStringLiteral("ExistReferencePic")};
        columns << (custom ? QStringLiteral("PrePhotoIDCustom") : QStringLiteral("PrePhotoID"))
                << (custom ? QStringLiteral("NextPhotoIDCustom") : QStringLiteral("NextPhotoID"));
        for (const QString& c : columns)
            if (def.fieldIndex(c) < 0) return false;
        const int items[] = {1017, 4, 5, 6, 1042};
        bool has[5];
        for (int k = 0; k < 5; ++k) {
            has[k] = def.fieldIndex(QStringLiteral("ID_%1").arg(items[k])) >= 0;
            if (has[k]) columns << QStringLiteral("ID_%1").arg(items[k]);
        }
        auto rs = db->openRecordset(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE %2 = ?")
                                        .arg(columns.join(QStringLiteral(", ")), custom ? QStringLiteral("FolderIDCustom") : QStringLiteral("FolderIDAssort")),
                                    db::RecordsetType::Snapshot, db::OptReadOnly, {folder});
        for (; !rs->isEOF(); rs->moveNext()) {
            PhotoRow row;
            PhotoRowTexts text;
            row.PhotoID = rs->value(0).toInt();
            row.PhotoFileName = rs->value(1).toString();
            row.ThumbnailFileName = rs->value(2).toString();
            row.MasterFileName = rs->value(3).toString();
            row.AlubmAttached = qint16(rs->value(4).toInt());
            row.NecessaryItemInput = qint16(rs->value(5).toInt());
            row.DeliverItemPhoto = qint16(rs->value(6).toInt());
            row.ExistReferencePic = qint16(rs->value(7).toInt());
            const qint32 pre = rs->value(8).isNull() ? 0 : rs->value(8).toInt();
            const qint32 next = rs->value(9).isNull() ? 0 : rs->value(9).toInt();
            if (custom) {
                row.PrePhotoIDCustom = pre;
                row.NextPhotoIDCustom = next;
            } else {
                row.PrePhotoID = pre;
                row.NextPhotoID = next;
            }
            int i = 10;
            QVariant v[5];
            for (int k = 0; k < 5; ++k)
                if (has[k]) v[k] = rs->value(i++);
            row.FileNameText = has[0] && !v[0].isNull() ? v[0].toString() : row.MasterFileName;
            text.Title = v[1].toString();
            text.Location = v[2].toString();
            const QDateTime when = v[3].toDateTime();
            if (!v[3].isNull() && when.isValid())
                text.ShootDate = QString::asprintf("%d-%02d-%02d", when.date().year(), when.date().month(), when.date().day());
            text.Explanation = v[4].toString();
            rows->append(row);
            texts->append(text);
        }
        return true;
    } catch (const db::DbError&) {
        rows->clear();
        texts->clear();
        return false;
    }
}

}  // namespace

void CPhotoListLoader::SplitDateFolder(qint32 folder, int* year, int* month, int* day)
{
    if (folder == 0 || folder == -1) {
        *year = *month = *day = 0;
        return;
    }
    *year = folder >> 16;
    *month = (folder >> 8) & 0xFF;
    *day = folder & 0xFF;
}

int CPhotoListLoader::LoadPhotos(const QString& albumFolder, int mode, qint32 folder, QList<PhotoListRecord>* records)
{
    records->clear();
    if (mode < 0 || mode > 4) return DAO_NULL_ARGUMENT;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    const QString folderPath = QDir(albumFolder).absolutePath() + QLatin1Char('/');
    CDaoDatabase* photoDb = pool ? pool->GetDatabase(folderPath + QStringLiteral("Photo.mdb")) : nullptr;
    if (!photoDb) return DAO_NO_DATABASE;
    CPhotoFolderListing l;
    l.SetFolder(folderPath);
    l.AttachDatabase(photoDb);

    if (mode == 4) {
        // The hits of search number folder, each photo still in the album once.
        CDaoDatabase* findDb = pool->GetDatabase(folderPath + QStringLiteral("FindResultList.mdb"));
        if (!findDb) return DAO_NO_DATABASE;
        QList<qint32> ids;
        try {
            auto rs = findDb->openRecordset(QStringLiteral("SELECT PhotoID FROM %1").arg(CFindResultTable::ResultTableName(folder)),
                                            db::RecordsetType::Snapshot, db::OptReadOnly);
            for (; !rs->isEOF(); rs->moveNext()) ids << rs->value(0).toInt();
        } catch (const db::DbError&) {
            return DAO_FAILED;
        }
        QSet<qint32> seen;
        for (qint32 id : ids) {
            if (seen.contains(id)) continue;
            seen.insert(id);
            PhotoRow row;
            PhotoRowTexts texts;
            if (l.ReadPhotoById(id, &row, &texts) == DAO_OK && !row.PhotoFileName.isEmpty()) records->append(toRecord(row, texts));
        }
        return DAO_OK;
    }

    QList<PhotoRow> rows;
    QList<PhotoRowTexts> texts;
    const bool custom = mode == 3;
    const bool fast = (mode == 0 || mode == 3) && readFolderRows(photoDb, custom, folder, &rows, &texts);
    int rc = DAO_OK;
    if (!fast) switch (mode) {
    case 0: rc = l.OpenCategoryFolderPhotos(folder); break;
    case 1: rc = l.OpenPositionFolderPhotos(folder); break;
    case 2:
        if (folder == -2) {
            rc = l.OpenDateTrashPhotos();
        } else {
            DbDateTime date;
            SplitDateFolder(folder, &date.year, &date.month, &date.day);
            rc = l.OpenDateFolderPhotos(date);
        }
        break;
    default: rc = l.OpenCustomFolderPhotos(folder); break;
    }
    if (rc != DAO_OK) return rc;
    if (!fast && (mode == 1 || mode == 2)) {
        rc = readRows(l, records);
        l.CloseRecordset(0);
        return rc;
    }
    // Every row of the folder once, then the chain walked in memory from its head.
    const int count = fast ? 0 : l.GetRecordCount();
    for (int i = 0; i < count; ++i) {
        PhotoRow row;
        PhotoRowTexts text;
        if ((rc = l.ReadPhotoRow(&row, &text)) != DAO_OK) break;
        rows << row;
        texts << text;
        if (l.MoveNext() != DAO_OK) break;
    }
    if (!fast) l.CloseRecordset(0);
    if (rc != DAO_OK) return rc;
    QHash<qint32, qsizetype> byId;
    qsizetype head = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        byId.insert(rows[i].PhotoID, i);
        if (head < 0 && (custom ? rows[i].PrePhotoIDCustom : rows[i].PrePhotoID) == -1) head = i;
    }
    if (rows.isEmpty()) return DAO_OK;
    if (head < 0) return kChainBroken;
    QSet<qint32> seen;
    for (qsizetype at = head;;) {
        const PhotoRow& row = rows[at];
        if (seen.contains(row.PhotoID)) return kChainBroken;  // a loop
        seen.insert(row.PhotoID);
        records->append(toRecord(row, texts[at]));
        const qint32 next = custom ? row.NextPhotoIDCustom : row.NextPhotoID;
        if (next == -1) break;
        const auto it = byId.constFind(next);
        if (it == byId.constEnd()) return kChainBroken;  // a link out of the folder
        at = it.value();
    }
    // A chain that ends before every photo of the folder was reached.
    return records->size() < rows.size() ? kChainBroken : DAO_OK;
}
