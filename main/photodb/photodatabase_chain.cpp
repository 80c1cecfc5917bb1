// CPhotoDataBase: the two photo orders: finders, moves, new photos, hiding and restoring.
#include "photodatabase.h"

int CPhotoDataBase::LinkAfterCustom(qint32 a, qint32 b, int setFolder, qint32 folder)
{
    return LinkAfterIn(kCustomChain, a, b, setFolder, folder);
}
int CPhotoDataBase::UnlinkCustom(qint32 a) { return UnlinkIn(kCustomChain, a); }

int CPhotoDataBase::FindLinkValue(const char* column, qint32* photoId)
{
    if (!photoId) return DAO_NULL_ARGUMENT;
    *photoId = -1;
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    // The first row in the query's order whose link is -1, compared by position: a filter search
    // evaluates every column of every row it passes.
    const int at = ColumnIndex(column);
    if (at < 0) return DAO_NO_KEY;
    if (m_recordset->MoveFirst() != DAO_OK) return DAO_NO_KEY;
    for (int n = m_recordset->GetRecordCount(); n > 0; --n) {
        qint32 link = 0;
        if (m_recordset->GetFieldLongAt(at, &link) == DAO_OK && link == -1) {
            PhotoRow row;
            const int rc = ReadPhotoRow(&row);
            if (rc == DAO_OK) *photoId = row.PhotoID;
            return rc;
        }
        if (m_recordset->MoveNext() != DAO_OK) break;
    }
    return DAO_NO_KEY;
}

int CPhotoDataBase::FindChainHead(qint32* photoId) { return FindLinkValue(kCategoryChain.preName, photoId); }
int CPhotoDataBase::FindCustomChainHead(qint32* photoId) { return FindLinkValue(kCustomChain.preName, photoId); }
int CPhotoDataBase::FindChainEnd(qint32* photoId) { return FindLinkValue(kCategoryChain.nextName, photoId); }
int CPhotoDataBase::FindCustomChainEnd(qint32* photoId) { return FindLinkValue(kCustomChain.nextName, photoId); }

int CPhotoDataBase::FindTailIn(const ChainColumns& c, qint32 folder, qint32* photoId)
{
    if (!photoId) return DAO_NULL_ARGUMENT;
    *photoId = -1;
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    // One pass over the rows in the query's order, reading the columns by position (a filtered
    // search per candidate row would cost a statement per row).
    const int idColumn = ColumnIndex("PhotoID");
    const int nextColumn = ColumnIndex(c.nextName);
    const int folderColumn = ColumnIndex(c.folderName);
    if (idColumn < 0 || nextColumn < 0 || folderColumn < 0) return DAO_READ_FAILED;
    bool anyTail = false;
    if (m_recordset->MoveFirst() == DAO_OK) {
        for (int n = m_recordset->GetRecordCount(); n > 0; --n) {
            qint32 next = 0, f = 0;
            if (m_recordset->GetFieldLongAt(nextColumn, &next) == DAO_OK && next == -1) {
                anyTail = true;
                if (m_recordset->GetFieldLongAt(folderColumn, &f) == DAO_OK && f == folder) {
                    qint32 id = -1;
                    const int rc = m_recordset->GetFieldLongAt(idColumn, &id);
                    if (rc != DAO_OK) return rc;
                    *photoId = id;
                    return DAO_OK;
                }
            }
            if (m_recordset->MoveNext() != DAO_OK) break;
        }
    }
    return anyTail ? DAO_FIND_FAILED : DAO_NO_KEY;
}

int CPhotoDataBase::FindChainTail(qint32 folder, qint32* photoId) { return FindTailIn(kCategoryChain, folder, photoId); }
int CPhotoDataBase::FindCustomChainTail(qint32 folder, qint32* photoId) { return FindTailIn(kCustomChain, folder, photoId); }

int CPhotoDataBase::OpenAllRows(bool* openedHere)
{
    int rc = UseOwnDatabase(openedHere);
    if (rc != DAO_OK) return rc;
    // The moves touch only the order and folder columns: the item columns are not loaded.
    rc = OpenPhotoMain(dbOpenDynaset, dbConsistent, FixedColumnsSelect());
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(*openedHere);
        return rc;
    }
    m_ownTransaction = BeginOwnTransaction(*openedHere);
    return DAO_OK;
}

int CPhotoDataBase::OpenRowsAround(qint32 photoId, std::initializer_list<qint32 PhotoRow::*> links, const QString& orWhere,
                                   const QVariantList& orParams, bool* openedHere)
{
    PhotoRow row;
    int rc = ReadPhotoById(photoId, &row, nullptr);
    if (rc != DAO_OK) return rc;
    rc = UseOwnDatabase(openedHere);
    if (rc != DAO_OK) return rc;
    // Bound: the statement is made once for each number of neighbours, not once a photo.
    QVariantList params{photoId};
    QString marks = QStringLiteral("?");
    for (qint32 PhotoRow::*link : links)
        if (row.*link >= 0) {
            params << row.*link;
            marks += QStringLiteral(",?");
        }
    params += orParams;
    rc = OpenPhotoMain(dbOpenDynaset, dbConsistent, FixedColumnsSelect() + QStringLiteral(" WHERE PhotoID IN (") + marks + QLatin1Char(')') + orWhere, params);
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(*openedHere);
        return rc;
    }
    m_ownTransaction = BeginOwnTransaction(*openedHere);
    return DAO_OK;
}

int CPhotoDataBase::OpenLinkedRows(qint32 photoId, bool* openedHere)
{
    // Unlinking reads and writes the photo and its neighbours in the two orders, nothing else:
    // the rows of a large work are not read for it.
    return OpenRowsAround(photoId, {&PhotoRow::PrePhotoID, &PhotoRow::NextPhotoID, &PhotoRow::PrePhotoIDCustom, &PhotoRow::NextPhotoIDCustom}, QString(), {},
                          openedHere);
}

int CPhotoDataBase::OpenMoveRows(const ChainColumns& c, qint32 photoId, qint32 folder, bool* openedHere)
{
    // The tail is looked for among these rows in the order of all rows, as among all of them.
    return OpenRowsAround(photoId, {c.pre, c.next},
                          QStringLiteral(" OR (%1 = ? AND %2 = -1)").arg(QString::fromLatin1(c.folderName), QString::fromLatin1(c.nextName)), {folder},
                          openedHere);
}

int CPhotoDataBase::CloseAllRows(bool openedHere, int rc)
{
    CloseRecordset(0);
    rc = EndOwnTransaction(m_ownTransaction, rc);
    m_ownTransaction = false;
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::MoveBeforeIn(const ChainColumns& c, qint32 a, qint32 b)
{
    if (a == b) return DAO_OK;
    bool openedHere = false;
    int rc = OpenAllRows(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = UnlinkIn(c, a);
    if (rc == DAO_OK) rc = LinkBeforeIn(c, a, b);
    return CloseAllRows(openedHere, rc);
}

int CPhotoDataBase::MovePhotoBefore(qint32 a, qint32 b) { return MoveBeforeIn(kCategoryChain, a, b); }
int CPhotoDataBase::MovePhotoBeforeCustom(qint32 a, qint32 b) { return MoveBeforeIn(kCustomChain, a, b); }

int CPhotoDataBase::MoveToFolderEndIn(const ChainColumns& c, qint32 photoId, qint32 folder)
{
    bool openedHere = false;
    // Not every row of the work: a move per photo would grow with the work's size.
    int rc = OpenMoveRows(c, photoId, folder, &openedHere);
    if (rc != DAO_OK) return rc;
    rc = UnlinkIn(c, photoId);
    if (rc == DAO_OK) {
        qint32 tail = -1;
        FindTailIn(c, folder, &tail);  // none: the photo starts the folder's chain
        rc = LinkAfterIn(c, photoId, tail, 1, folder);
    }
    return CloseAllRows(openedHere, rc);
}

int CPhotoDataBase::MovePhotoToFolderEnd(qint32 photoId, qint32 folder) { return MoveToFolderEndIn(kCategoryChain, photoId, folder); }
int CPhotoDataBase::MovePhotoToCustomFolderEnd(qint32 photoId, qint32 folder)
{
    return MoveToFolderEndIn(kCustomChain, photoId, folder);
}

int CPhotoDataBase::MoveListIn(const ChainColumns& c, const QList<qint32>& photoIds, qint32 folder, bool alreadyUnlinked)
{
    bool openedHere = false;
    int rc = OpenAllRows(&openedHere);
    if (rc != DAO_OK) return rc;
    bool haveTail = false;
    qint32 tail = -1;
    bool passOver = false;
    for (qint32 id : photoIds) {
        if (passOver) break;
        if (!alreadyUnlinked) {
            rc = UnlinkIn(c, id);
            if (rc != DAO_OK) continue;  // it keeps its place; the others are moved
        }
        if (!haveTail) {
            FindTailIn(c, folder, &tail);
            haveTail = true;
        }
        rc = LinkAfterIn(c, id, tail, 1, folder);
        // Photos that the caller unlinked have no place to fall back to: after a failed link the
        // rest of the list is passed over rather than linked behind a photo that is not there.
        if (rc != DAO_OK && alreadyUnlinked) passOver = true;
        tail = id;
    }
    return CloseAllRows(openedHere, rc);
}

int CPhotoDataBase::MovePhotosToFolderEnd(const QList<qint32>& photoIds, qint32 folder)
{
    return MoveListIn(kCategoryChain, photoIds, folder, false);
}

int CPhotoDataBase::MovePhotosToCustomFolderEnd(const QList<qint32>& photoIds, qint32 folder, int alreadyUnlinked)
{
    return MoveListIn(kCustomChain, photoIds, folder, alreadyUnlinked != 0);
}

int CPhotoDataBase::AppendNewPhoto(CDaoDatabase* database, const QString& fileNameText)
{
    if (!database || fileNameText.isNull()) return -1;
    AttachDatabase(database);
    const qint32 photoId = GetMaxPhotoId();
    // -1 in a link means "no neighbour": a photo never takes it as its PhotoID.
    if (photoId <= 0) return -1;
    // Only the rows that can end a chain of the folder: the ends are found in the same order
    // as among all its rows, without reading the chains from their start for every new photo.
    if (OpenPhotoMain(dbOpenDynaset, dbConsistent,
                      QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -10 AND (NextPhotoID = -1 OR NextPhotoIDCustom = -1);")) != DAO_OK)
        return -1;
    qint32 d = -1, e = -1;
    FindChainEnd(&d);
    FindCustomChainEnd(&e);

    PhotoRow row;
    int rc = m_recordset->AddNewPhotoRow(photoId);
    if (rc == DAO_OK) rc = ReadPhotoRow(&row);
    if (rc == DAO_OK) {
        row.PhotoID = photoId;
        row.MasterFileName = fileNameText;
        row.PrePhotoID = d;
        row.NextPhotoID = -1;
        row.PrePhotoIDCustom = e;
        row.NextPhotoIDCustom = -1;
        row.FolderIDAssort = -10;
        row.FolderIDCustom = -10;
        row.FolderIDDate = 0;
        row.FolderIDPosition = -1;
        rc = WritePhotoRow(row);
    }
    if (rc == DAO_OK) WriteItemValues(1017, dbText, fileNameText);  // the standard may lack the item
    if (rc != DAO_OK) {
        CloseRecordset(0);
        return -1;
    }
    // Every relink is checked: a chain left pointing past its new tail is a failure.
    PhotoRow neighbour;
    if (d != -1) {
        rc = FindPhotoRow(d, &neighbour);
        neighbour.NextPhotoID = photoId;
        if (rc == DAO_OK) rc = FindAndWritePhotoRow(d, neighbour);
    }
    if (rc == DAO_OK && e != -1) {
        rc = FindPhotoRow(e, &neighbour);
        neighbour.NextPhotoIDCustom = photoId;
        if (rc == DAO_OK) rc = FindAndWritePhotoRow(e, neighbour);
    }
    CloseRecordset(0);
    return rc == DAO_OK ? photoId : -1;
}

qint32 CPhotoDataBase::HiddenFolderValue(qint32 v)
{
    constexpr quint32 bit = 0x40000000u;
    return v >= 0 ? qint32(quint32(v) | bit) : qint32(quint32(v) & ~bit);
}

qint32 CPhotoDataBase::RestoredFolderValue(qint32 v)
{
    constexpr quint32 bit = 0x40000000u;
    return v >= 0 ? qint32(quint32(v) & ~bit) : qint32(quint32(v) | bit);
}

int CPhotoDataBase::SetPhotosHidden(const QList<qint32>& photoIds, int hide)
{
    // Photo by photo, each with only the rows it touches: itself, its neighbours in both orders
    // and, when it is shown again, the tails of the folders it goes back to. Every photo of a
    // data link passes here: the rows of the whole work would make that grow with the work.
    int result = DAO_OK;
    for (qint32 id : photoIds) {
        PhotoRow before;
        int rc = ReadPhotoById(id, &before, nullptr);
        if (rc != DAO_OK) {
            // A photo that is not there is passed over, as a key lookup reports it.
            result = rc == DAO_NO_ROW ? DAO_NO_KEY : rc;
            continue;
        }
        QString tails;
        QVariantList tailParams;
        if (hide != 1) {
            tails = QStringLiteral(" OR (FolderIDAssort = ? AND NextPhotoID = -1) OR (FolderIDCustom = ? AND NextPhotoIDCustom = -1)");
            tailParams << RestoredFolderValue(before.FolderIDAssort) << RestoredFolderValue(before.FolderIDCustom);
        }
        bool openedHere = false;
        rc = OpenRowsAround(id, {&PhotoRow::PrePhotoID, &PhotoRow::NextPhotoID, &PhotoRow::PrePhotoIDCustom, &PhotoRow::NextPhotoIDCustom}, tails,
                            tailParams, &openedHere);
        if (rc != DAO_OK) {
            result = rc;
            continue;
        }
        rc = SetOneHidden(id, hide);
        rc = CloseAllRows(openedHere, rc);
        if (rc != DAO_OK) result = rc;
    }
    return result;
}

int CPhotoDataBase::SetOneHidden(qint32 id, int hide)
{
    if (hide == 1) {
        UnlinkIn(kCategoryChain, id);
        UnlinkIn(kCustomChain, id);
    }
    PhotoRow row;
    int rc = FindPhotoRow(id, &row);
    if (rc != DAO_OK) return rc;
    const qint32 x = row.FolderIDAssort, y = row.FolderIDCustom;
    const qint32 x2 = hide == 1 ? HiddenFolderValue(x) : RestoredFolderValue(x);
    const qint32 y2 = hide == 1 ? HiddenFolderValue(y) : RestoredFolderValue(y);
    qint32 tail = -1, customTail = -1;
    if (hide != 1) {
        FindTailIn(kCategoryChain, x2, &tail);
        FindTailIn(kCustomChain, y2, &customTail);
        if ((rc = FindPhotoRow(id, &row)) != DAO_OK) return rc;
    }
    rc = m_recordset->SetFieldLong(QStringLiteral("FolderIDAssort"), x2);
    if (rc == DAO_OK) rc = m_recordset->SetFieldLong(QStringLiteral("FolderIDCustom"), y2);
    if (rc != DAO_OK) return rc;
    if (hide != 1 && x2 != x) {
        rc = LinkAfterIn(kCategoryChain, id, tail, 1, x2);
        const int rcCustom = LinkAfterIn(kCustomChain, id, customTail, 1, y2);
        if (rc == DAO_OK) rc = rcCustom;
    }
    return rc;
}
