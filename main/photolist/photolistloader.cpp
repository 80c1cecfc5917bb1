#include "photolistloader.h"

#include "daodatabasepool.h"
#include "daoresult.h"
#include "database.h"
#include "dberror.h"
#include "findresulttable.h"
#include "photofolderlisting.h"

#include <QDir>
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

    int rc;
    switch (mode) {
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
    if (mode == 1 || mode == 2) {
        rc = readRows(l, records);
        l.CloseRecordset(0);
        return rc;
    }
    const int count = l.GetRecordCount();
    records->resize(std::max(0, count));
    rc = mode == 0 ? l.ReadFolderInOrder(records) : l.ReadFolderInCustomOrder(records);
    l.CloseRecordset(0);
    // Up to the break: the records filled before it, each photo once.
    QSet<qint32> seen;
    qsizetype kept = 0;
    for (; kept < records->size(); ++kept) {
        const qint32 id = (*records)[kept].PhotoID;
        if (id == 0 || seen.contains(id)) break;
        seen.insert(id);
    }
    const bool cut = kept < records->size();
    records->resize(kept);
    if (rc != DAO_OK && count > 0) return kChainBroken;
    // A chain that ended or looped before every photo of the folder was reached.
    if (cut || kept < count) return kChainBroken;
    return DAO_OK;
}
