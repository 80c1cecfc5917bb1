#include "photodatabase.h"
#include "argtext.h"

#include <QHash>
#include <limits>
#include <QSet>

CPhotoDataBase::CPhotoDataBase() = default;
CPhotoDataBase::~CPhotoDataBase() = default;

int CPhotoDataBase::ReadPhotoById(qint32 photoId, PhotoRow* row, PhotoRowTexts* texts)
{
    if (!row) return DAO_NULL_ARGUMENT;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoRowById(dbOpenSnapshot, dbReadOnly, photoId, texts != nullptr);
    if (rc == DAO_OK) {
        if (GetRecordCount() < 1) {
            rc = DAO_NO_ROW;
        } else {
            // Read into copies so that a failed read leaves the outputs as they were.
            PhotoRow r = *row;
            PhotoRowTexts tx = texts ? *texts : PhotoRowTexts{};
            rc = ReadPhotoRow(&r, texts ? &tx : nullptr);
            if (rc == DAO_OK) {
                *row = r;
                if (texts) *texts = tx;
            }
        }
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::GetMaxPhotoId()
{
    bool openedHere = false;
    if (UseOwnDatabase(&openedHere) != DAO_OK) return -1;
    int next = -1;
    if (OpenPhotoMain(dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT MAX(PhotoID) AS MaxPhotoID FROM TBL_PHOTO_MAIN;")) == DAO_OK) {
        qint32 max = 0;
        const int rc = GetRecordsetEx()->GetFieldLong(QStringLiteral("MaxPhotoID"), &max);
        if (rc == DAO_OK && max < std::numeric_limits<qint32>::max())
            next = max + 1;
        else if (rc == DAO_VALUE_NULL)
            next = 1;
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return next;
}

int CPhotoDataBase::AddPhotoRowWithId(qint32 photoId)
{
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoMain(dbOpenDynaset, dbConsistent, QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN;"));
    if (rc == DAO_OK) {
        rc = GetRecordsetEx()->AddNewPhotoRow(photoId);
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::OpenUnattachedPhoto(qint32 photoId)
{
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoMain(dbOpenDynaset, dbConsistent,
                       QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE AlubmAttached = 0 AND PhotoID = ?"), {photoId});
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(openedHere);
        return rc;
    }
    return GetRecordCount();
}

int CPhotoDataBase::ReadPhotoFileNames(const QList<qint32>& photoIds, QStringList* names)
{
    if (!names) return DAO_NULL_ARGUMENT;
    if (photoIds.isEmpty()) return DAO_OK;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    QStringList ids;
    for (qint32 id : photoIds) ids << QString::number(id);
    rc = OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                       QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID IN (%1);").arg(ids.join(QStringLiteral(", "))));
    if (rc == DAO_OK) {
        for (int n = GetRecordCount(); n > 0; --n, MoveNext()) {
            QString name;
            if (GetRecordsetEx()->GetFieldString(QStringLiteral("PhotoFileName"), &name) == DAO_OK && !name.isEmpty()) names->append(name);
        }
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::ReadPhotoIdList(QList<qint32>* photoIds)
{
    if (const int state = CheckRead(photoIds); state != DAO_OK) return state;
    if (m_recordset->GetRecordCount() == 0) return DAO_OK;
    for (;;) {
        qint32 id = 0;
        const int rc = m_recordset->GetFieldLong(QStringLiteral("PhotoID"), &id);
        if (rc != DAO_OK) return rc;
        photoIds->append(id);
        if (m_recordset->MoveNext() != DAO_OK) return DAO_OK;  // 72: after the last row
    }
}

int CPhotoDataBase::CountDeliveredInFolders(int tree)
{
    const char* column = tree == 0 ? "FolderIDAssort" : tree == 1 ? "FolderIDPosition" : tree == 3 ? "FolderIDCustom" : nullptr;
    if (!column || !IsDatabaseOpen()) return -1;
    const QString sql =
        QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE ( PhotoFileName <> \"\" AND %1 > 0 AND DeliverItemPhoto = 0 );")
            .arg(QLatin1String(column));
    if (OpenPhotoMain(dbOpenSnapshot, dbReadOnly, sql) != DAO_OK) return -1;
    const int count = GetRecordCount();
    CloseRecordset(0);
    return count;
}

int CPhotoDataBase::AddDivisionReserve(const QStringList& texts, qint32 photoId)
{
    if (texts.isEmpty() || photoId == 0) return DAO_NULL_ARGUMENT;
    for (int i = 0; i < texts.size(); ++i) {
        // The values are bound, never written into the statement.
        const int rc = Execute(QStringLiteral("INSERT INTO TBL_PHOTO_DIVISION_RESERVE (PhotoID, RowNo, ReserveName) VALUES (?, ?, ?)"),
                               dbConsistent, {photoId, i + 1, texts[i]});
        if (rc != DAO_OK) return rc;
    }
    return DAO_OK;
}

QStringList CPhotoDataBase::PhotoIdConditions(const QList<qint32>& photoIds, int firstBatch)
{
    QStringList out;
    QStringList terms;
    int limit = qMax(1, firstBatch);
    for (qint32 id : photoIds) {
        terms << QStringLiteral("PhotoID = %1").arg(id);
        if (terms.size() == limit) {
            out << terms.join(QStringLiteral(" OR "));
            terms.clear();
            limit = kPhotoIdBatch;
        }
    }
    if (!terms.isEmpty()) out << terms.join(QStringLiteral(" OR "));
    return out;
}

int CPhotoDataBase::CopyCategoryToCustom()
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    return Execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PrePhotoIDCustom = PrePhotoID, NextPhotoIDCustom = NextPhotoID, "
                                  "FolderIDCustom = FolderIDAssort;"));
}

int CPhotoDataBase::ReadFolderChain(Order order, qint32 folder, QList<qint32>* photoIds)
{
    if (!photoIds) return DAO_NULL_ARGUMENT;
    const ChainColumns& c = order == Order::Category ? kCategoryChain : kCustomChain;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                       QStringLiteral("SELECT PhotoID, %1, %2 FROM TBL_PHOTO_MAIN WHERE %3 = %4")
                           .arg(rz::argText(QLatin1String(c.preName)), rz::argText(QLatin1String(c.nextName)), rz::argText(QLatin1String(c.folderName)), rz::argText(folder)));
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(openedHere);
        return rc;
    }
    // One pass over the folder's rows, then the walk in memory.
    QHash<qint32, qint32> next;
    qint32 head = -1;
    const int count = GetRecordCount();
    for (int n = 0; n < count; ++n) {
        qint32 id = 0, pre = -2, nxt = -2;
        m_recordset->GetFieldLongAt(0, &id);
        m_recordset->GetFieldLongAt(1, &pre);
        m_recordset->GetFieldLongAt(2, &nxt);
        next.insert(id, nxt);
        if (pre == -1 && head == -1) head = id;
        m_recordset->MoveNext();
    }
    CloseRecordset(0);
    ReleaseOwnDatabase(openedHere);

    if (count == 0) return DAO_OK;
    if (head == -1) return DAO_NO_KEY;
    QSet<qint32> seen;
    for (qint32 id = head; id != -1;) {
        if (!next.contains(id) || seen.contains(id)) return kChainBroken;
        seen.insert(id);
        photoIds->append(id);
        id = next.value(id);
    }
    return DAO_OK;
}
