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

// The columns the list shows, as far as the table has them; false when a needed one is missing.
struct ListColumns {
    QStringList names;
    bool has[5] = {};
};

bool listColumns(const db::TableDef& def, bool custom, ListColumns* c)
{
    c->names = {QStringLiteral("PhotoID"),          QStringLiteral("PhotoFileName"), QStringLiteral("ThumbnailFileName"),
                QStringLiteral("MasterFileName"),   QStringLiteral("AlubmAttached"), QStringLiteral("NecessaryItemInput"),
                QStringLiteral("DeliverItemPhoto"), QStringLiteral("ExistReferencePic")};
    c->names << (custom ? QStringLiteral("PrePhotoIDCustom") : QStringLiteral("PrePhotoID"))
             << (custom ? QStringLiteral("NextPhotoIDCustom") : QStringLiteral("NextPhotoID"));
    for (const QString& name : c->names)
        if (def.fieldIndex(name) < 0) return false;
    const int items[] = {1017, 4, 5, 6, 1042};
    for (int k = 0; k < 5; ++k) {
        c->has[k] = def.fieldIndex(QStringLiteral("ID_%1").arg(items[k])) >= 0;
        if (c->has[k]) c->names << QStringLiteral("ID_%1").arg(items[k]);
    }
    return true;
}

void readListRow(const db::Recordset& rs, const ListColumns& c, bool custom, PhotoRow* row, PhotoRowTexts* text)
{
    row->PhotoID = rs.value(0).toInt();
    row->PhotoFileName = rs.value(1).toString();
    row->ThumbnailFileName = rs.value(2).toString();
    row->MasterFileName = rs.value(3).toString();
    row->AlubmAttached = qint16(rs.value(4).toInt());
    row->NecessaryItemInput = qint16(rs.value(5).toInt());
    row->DeliverItemPhoto = qint16(rs.value(6).toInt());
    row->ExistReferencePic = qint16(rs.value(7).toInt());
    const qint32 pre = rs.value(8).isNull() ? 0 : rs.value(8).toInt();
    const qint32 next = rs.value(9).isNull() ? 0 : rs.value(9).toInt();
    if (custom) {
        row->PrePhotoIDCustom = pre;
        row->NextPhotoIDCustom = next;
    } else {
        row->PrePhotoID = pre;
        row->NextPhotoID = next;
    }
    int i = 10;
    QVariant v[5];
    for (int k = 0; k < 5; ++k)
        if (c.has[k]) v[k] = rs.value(i++);
    row->FileNameText = c.has[0] && !v[0].isNull() ? v[0].toString() : row->MasterFileName;
    text->Title = v[1].toString();
    text->Location = v[2].toString();
    const QDateTime when = v[3].toDateTime();
    if (!v[3].isNull() && when.isValid())
        text->ShootDate = QString::asprintf("%d-%02d-%02d", when.date().year(), when.date().month(), when.date().day());
    text->Explanation = v[4].toString();
}

QString folderColumn(bool custom) { return custom ? QStringLiteral("FolderIDCustom") : QStringLiteral("FolderIDAssort"); }

// The rows of a category or custom folder with only the columns the list shows, read in one
// pass straight from the database (the wide item columns are left alone). False when the query
// cannot be run; the caller then reads through the photo table.
bool readFolderRows(CDaoDatabase* db, bool custom, qint32 folder, QList<PhotoRow>* rows, QList<PhotoRowTexts>* texts)
{
    try {
        ListColumns c;
        if (!listColumns(db->tableDef(QStringLiteral("TBL_PHOTO_MAIN")), custom, &c)) return false;
        auto rs = db->openRecordset(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE %2 = ?").arg(c.names.join(QStringLiteral(", ")), folderColumn(custom)),
                                    db::RecordsetType::Snapshot, db::OptReadOnly, {folder});
        for (; !rs->isEOF(); rs->moveNext()) {
            PhotoRow row;
            PhotoRowTexts text;
            readListRow(*rs, c, custom, &row, &text);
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

CDaoDatabase* photoDatabaseOf(const QString& albumFolder)
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    return pool ? pool->GetDatabase(QDir(albumFolder).absolutePath() + QStringLiteral("/Photo.mdb")) : nullptr;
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
    CDaoDatabase* photoDb = photoDatabaseOf(albumFolder);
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

int CPhotoListLoader::LoadChainIds(const QString& albumFolder, int mode, qint32 folder, QList<qint32>* ids)
{
    ids->clear();
    if (mode != 0 && mode != 3) return DAO_NULL_ARGUMENT;
    CDaoDatabase* db = photoDatabaseOf(albumFolder);
    if (!db) return DAO_NO_DATABASE;
    const bool custom = mode == 3;
    QList<qint32> id, pre, next;
    try {
        auto rs = db->openRecordset(QStringLiteral("SELECT PhotoID, %1, %2 FROM TBL_PHOTO_MAIN WHERE %3 = ?")
                                        .arg(custom ? QStringLiteral("PrePhotoIDCustom") : QStringLiteral("PrePhotoID"),
                                             custom ? QStringLiteral("NextPhotoIDCustom") : QStringLiteral("NextPhotoID"), folderColumn(custom)),
                                    db::RecordsetType::Snapshot, db::OptReadOnly, {folder});
        id.reserve(rs->recordCount());
        for (; !rs->isEOF(); rs->moveNext()) {
            id << rs->value(0).toInt();
            pre << (rs->value(1).isNull() ? 0 : rs->value(1).toInt());
            next << (rs->value(2).isNull() ? 0 : rs->value(2).toInt());
        }
    } catch (const db::DbError&) {
        return DAO_FAILED;
    }
    // The same walk as LoadPhotos: the first head in table order, links followed inside the
    // folder, a loop or a link out of it a break.
    QHash<qint32, qsizetype> byId;
    byId.reserve(id.size());
    qsizetype head = -1;
    for (qsizetype i = 0; i < id.size(); ++i) {
        byId.insert(id[i], i);
        if (head < 0 && pre[i] == -1) head = i;
    }
    if (id.isEmpty()) return DAO_OK;
    if (head < 0) return kChainBroken;
    QSet<qint32> seen;
    for (qsizetype at = head;;) {
        if (seen.contains(id[at])) return kChainBroken;
        seen.insert(id[at]);
        ids->append(id[at]);
        if (next[at] == -1) break;
        const auto it = byId.constFind(next[at]);
        if (it == byId.constEnd()) return kChainBroken;
        at = it.value();
    }
    return ids->size() < id.size() ? kChainBroken : DAO_OK;
}

int CPhotoListLoader::LoadRecords(const QString& albumFolder, int mode, const QList<qint32>& ids, QList<PhotoListRecord>* records)
{
    records->clear();
    if (ids.isEmpty()) return DAO_OK;
    CDaoDatabase* db = photoDatabaseOf(albumFolder);
    if (!db) return DAO_NO_DATABASE;
    const bool custom = mode == 3;
    QHash<qint32, PhotoListRecord> found;
    try {
        ListColumns c;
        if (!listColumns(db->tableDef(QStringLiteral("TBL_PHOTO_MAIN")), custom, &c)) return DAO_FAILED;
        constexpr qsizetype kBatch = 100;
        for (qsizetype start = 0; start < ids.size(); start += kBatch) {
            const qsizetype n = std::min(kBatch, ids.size() - start);
            QStringList marks;
            QVariantList params;
            for (qsizetype i = 0; i < n; ++i) {
                marks << QStringLiteral("?");
                params << ids[start + i];
            }
            auto rs = db->openRecordset(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID IN (%2)")
                                            .arg(c.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                        db::RecordsetType::Snapshot, db::OptReadOnly, params);
            for (; !rs->isEOF(); rs->moveNext()) {
                PhotoRow row;
                PhotoRowTexts text;
                readListRow(*rs, c, custom, &row, &text);
                found.insert(row.PhotoID, toRecord(row, text));
            }
        }
    } catch (const db::DbError&) {
        return DAO_FAILED;
    }
    // A photo deleted since the chain was read is left out.
    for (qint32 id : ids)
        if (const auto it = found.constFind(id); it != found.constEnd()) records->append(it.value());
    return DAO_OK;
}
