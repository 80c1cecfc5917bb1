// The work data provider's operations that delete or move whole photos and figures: deletion,
// copying a photo's information, figures moved out or renumbered, frames exchanged.
#include "itemdefinitiontable_p.h"

#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "filechangejournal.h"
#include "filepath.h"
#include "photoitemstore.h"
#include "photosaveasidestore.h"
#include "workalbumside.h"

#include <QFileInfo>
#include <QMap>

using provider::isFile;
using provider::photoIdOf;
using provider::withExtension;

// Borrows the open photo database through attachPhotoDatabase and leaves the deletion to
// DeletePhotoData. ReplaceWithEmptyPhoto calls this inside its own savepoint and passes a failure
// code on to its caller.
int CItemDefinitionTable::DeletePhoto(const QString& photoId)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    return pdb.DeletePhotoData(photoIdOf(photoId), m_key, pdb.GetDatabase());
}

// Clears the photos' rows from the item tables and three fixed tables but leaves the main table
// alone, so the photos themselves stay. Each table is listed once although many items may share
// it.
int CItemDefinitionTable::DeletePhotosItemData(const QList<qint32>& photoIds)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    QStringList tables;
    for (const ItemDefinition& d : m_definitions)
        if (d.InformationCategory == kPhotoInformation && d.DBTableName != CPhotoTable::kMainTable && !tables.contains(d.DBTableName))
            tables << d.DBTableName;
    tables << QStringLiteral("TBL_PHOTO_MNG_TEXT") << QStringLiteral("TBL_PHOTO_NOT_CONVERT") << QStringLiteral("TBL_PHOTO_DIAGRAM");
    int result = DAO_OK;
    for (const QString& t : tables) {
        // A table that this database does not have is passed over and does not count as a failure.
        if (!pdb.TableExists(t)) continue;
        const int rc = pdb.DeletePhotosFromTable(photoIds, t);
        // A failing table does not stop the others; the first failure's code is what the caller
        // gets.
        if (rc != DAO_OK && result == DAO_OK) result = rc;
    }
    return result;
}

// Copies in three steps under one savepoint: item rows, then chosen main-table fields, then the
// folder position. Release() is reached only when all three have succeeded; each failure returns
// before it.
int CItemDefinitionTable::CopyPhotoInformation(const QString& sourceId, const QString& targetId)
{
    if (sourceId.isEmpty() || targetId.isEmpty()) return DAO_NULL_ARGUMENT;
    CDaoDatabase* d = photoDatabase();
    if (!d) return DAO_FAILED;
    const qint32 source = photoIdOf(sourceId), target = photoIdOf(targetId);
    QStringList tables;
    for (const ItemDefinition& def : m_definitions)
        if (def.InformationCategory == kPhotoInformation && !tables.contains(def.DBTableName)) tables << def.DBTableName;
    CDaoSavepoint savepoint(d);
    int rc = DAO_OK;
    {
        CPhotoItemStore from, to;
        from.AttachDatabase(d);
        to.AttachDatabase(d);
        rc = from.LoadPhotoItems(source, tables);
        if (rc == DAO_OK) rc = to.LoadPhotoItems(target, tables);
        // A table for which the source has no recordset is skipped, which leaves the target's rows
        // there as they are.
        for (int i = 0; rc == DAO_OK && i < tables.size(); ++i)
            if (from.GetItemRecordset(tables[i])) rc = from.CopyItemRows(&to, target, tables[i]);
        // Both stores give up their recordsets before the main table is opened for editing below.
        from.CloseAll(0);
        to.CloseAll(0);
    }
    if (rc != DAO_OK) return rc;
    CPhotoDataBase pdb;
    attachPhotoDatabase(&pdb);
    PhotoRow src;
    rc = pdb.ReadPhotoById(source, &src, nullptr);
    if (rc == DAO_OK) rc = pdb.OpenPhotoMain(dbOpenDynaset, dbConsistent);
    if (rc == DAO_OK) {
        // The target is unlinked before its row is read. Reading first would let WritePhotoRow put
        // back values from before the unlinking.
        pdb.Unlink(target);
        pdb.UnlinkCustom(target);
        PhotoRow row;
        rc = pdb.FindPhotoRow(target, &row);
        if (rc == DAO_OK) {
            // Fields are taken over one by one so that the target keeps its own identity.
            // FolderIDAssort and FolderIDCustom are left out on purpose: they go to
            // MovePhotoToFolderEnd, which has to place the photo in those folders.
            row.MasterFileName = src.MasterFileName;
            row.MasterFilePath = src.MasterFilePath;
            row.PhotoFileName = src.PhotoFileName;
            row.ThumbnailFileName = src.ThumbnailFileName;
            row.MasterFileNumberOfPixels = src.MasterFileNumberOfPixels;
            row.AlubmAttached = src.AlubmAttached;
            row.TextFileExist = src.TextFileExist;
            row.NecessaryItemInput = src.NecessaryItemInput;
            row.TopOfAssort = src.TopOfAssort;
            row.FolderIDDate = src.FolderIDDate;
            row.FolderIDPosition = src.FolderIDPosition;
            row.DeliverItemPhoto = src.DeliverItemPhoto;
            row.ExistReferencePic = src.ExistReferencePic;
            rc = pdb.WritePhotoRow(row);
        }
        pdb.CloseRecordset(0);
    }
    if (rc != DAO_OK) return rc;
    rc = MovePhotoToFolderEnd(targetId, src.FolderIDAssort, src.FolderIDCustom);
    if (rc != DAO_OK) return rc;
    return savepoint.Release();
}

// Despite the name, passing 0 for new photos means that the listed figures are deleted and the
// remaining ones close up. The local copy only satisfies the pointer parameter, which is not
// written in that case.
int CItemDefinitionTable::RelocatePhoto(const QString& photoId, const QList<qint32>& figures)
{
    QString text = photoId;
    return RelocateReferenceFigures(&text, figures, 0);
}

// Takes figures out of a photo, giving each a new photo first when newPhotos is set, and renumbers
// the rest. Figure n is picture slot n + 1, since slot 1 is the photo's own picture. Files are
// changed through the journal and rows under the savepoint, so a failure can take the files back
// with Undo().
int CItemDefinitionTable::RelocateReferenceFigures(QString* photoId, const QList<qint32>& figures, int newPhotos)
{
    if (!photoId) return DAO_NULL_ARGUMENT;
    const QString t = *photoId;
    const qint32 id = photoIdOf(t);
    CDaoDatabase* d = photoDatabase();
    if (!d) return DAO_FAILED;
    CDaoSavepoint savepoint(d);
    CFileChangeJournal j;
    QMap<int, QString> names;
    QString lastNew;
    bool ok = true;
    // The figure count is not known beforehand: the walk ends at the first number that cannot be
    // read. File names are collected here because the rows are gone or renumbered by the time the
    // files are handled.
    for (int n = 1;; ++n) {
        QString name;
        if (GetReferenceFigureFile(qint16(n), t, &name) != DAO_OK) break;
        names.insert(n, name);
        if (!newPhotos || !figures.contains(n) || !ok) continue;
        const QString q = AddMarkedPhoto(QString());
        if (q == QStringLiteral("-1")) {
            ok = false;
            continue;
        }
        lastNew = q;
        MovePhotoToFolderEnd(q, -1, -1);
        // Slot 1 of the new, empty photo changes places with the figure, so the figure's row now
        // holds the empty picture and can be deleted below without losing anything.
        if (ExchangePictures(q, 1, t, n + 1) != DAO_OK) ok = false;
        const QString from = albumFile(name);
        if (ok && isFile(from)) {
            const QString to = itemFilePath(photoIdOf(q), 1) + CFilePath(name).GetExtension().text();
            PreUpdatePhotoFiles(to);
            // The files are copied, not moved; the originals are removed only after the rows have
            // been deleted.
            ok = j.Copy(from, to);
            const QString ole = withExtension(from, QStringLiteral(".ole"));
            if (ok && isFile(ole)) ok = j.Copy(ole, withExtension(to, QStringLiteral(".ole")));
            if (ok && isFile(smallImagePath(from))) ok = j.Copy(smallImagePath(from), smallImagePath(to));
        }
    }
    if (!ok) {
        j.Undo();
        return kFilesFailed;
    }
    const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
    CPhotoDataBase pdb;
    attachPhotoDatabase(&pdb);
    const int rc = pdb.DeleteFigureRows(m_key, d, prefix, QString::number(id), QList<int>(figures.begin(), figures.end()));
    if (rc != DAO_OK) {
        j.Undo();
        return rc;
    }
    QStringList kept;
    // QMap iterates in ascending figure order, so kept[k - 1] is the figure that becomes number k.
    // Names without a file are kept too, because they occupy a number.
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (!figures.contains(it.key())) {
            kept << it.value();
            continue;
        }
        const QString file = albumFile(it.value());
        if (it.value().isEmpty()) continue;
        PreUpdatePhotoFiles(file);
        ok = ok && j.Remove(file) && j.Remove(withExtension(file, QStringLiteral(".ole"))) && j.Remove(smallImagePath(file));
    }
    // Closes the gaps in file numbering. With figures 1 to 4 and figure 2 taken out, kept holds 1,
    // 3 and 4: k = 2 renames figure 3's file from slot 3 to slot 3 - no change of slot would be
    // wrong, so the target is k + 1 = 3, while it came from slot 4. Ascending order matters, since
    // each target slot has been vacated before it is filled.
    for (int k = 1; ok && k <= kept.size(); ++k) {
        if (kept[k - 1].isEmpty()) continue;
        const QString old = albumFile(kept[k - 1]);
        const QString to = itemFilePath(id, k + 1) + CFilePath(kept[k - 1]).GetExtension().text();
        // A file already at its target must be skipped here, because the Remove(to) below would
        // otherwise delete the very file to be kept.
        if (!isFile(old) || !IsDifferentPath(CFilePath(old), CFilePath(to))) continue;
        PreUpdatePhotoFiles(old);
        PreUpdatePhotoFiles(to);
        ok = j.Remove(to) && j.Rename(old, to);
        const QString oldOle = withExtension(old, QStringLiteral(".ole")), toOle = withExtension(to, QStringLiteral(".ole"));
        if (ok && isFile(oldOle)) ok = j.Remove(toOle) && j.Rename(oldOle, toOle);
        if (ok && isFile(smallImagePath(old))) ok = j.Remove(smallImagePath(to)) && j.Rename(smallImagePath(old), smallImagePath(to));
    }
    // The savepoint is released while the journal can still undo, so a refused database change
    // also restores the files. Committing the journal first would lose that way back.
    if (!ok || savepoint.Release() != DAO_OK) {
        j.Undo();
        return kFilesFailed;
    }
    j.Commit();
    RefreshReferencePicFlag(id);
    // When several figures were moved, only the photo made for the last one is reported to the
    // caller and posted to the photo lists.
    if (newPhotos) {
        *photoId = lastNew;
        if (m_albumSide && !lastNew.isEmpty()) m_albumSide->PostTextToPhotoLists(2, lastNew);
    }
    return DAO_OK;
}

// Gives back the new photo's number, or -1 when the move failed, and not a result code as its
// neighbours do.
int CItemDefinitionTable::MoveFigureToNewPhoto(const QString& photoId, int figure)
{
    QString text = photoId;
    if (RelocateReferenceFigures(&text, {figure}, 1) != DAO_OK) return -1;
    return photoIdOf(text);
}

// Puts a fresh photo in the place of an old one, in the same album frame if there is one. The
// replacement is created before the old photo is deleted, and the frame is linked to it last, once
// rows and files are settled.
int CItemDefinitionTable::ReplaceWithEmptyPhoto(const QString& photoId)
{
    int frame = 0, places = 1;
    if (m_albumSide && m_albumSide->FindXmlLink(photoIdOf(photoId), &frame)) places = m_albumSide->GetPicturePlaceCount(frame);
    CDaoSavepoint savepoint(photoDatabase());
    CFileChangeJournal j;
    bool ok = true;
    // Starts at slot 1, the photo's own picture, and ends at the first slot that cannot be read. A
    // slot without a file is passed over but does not end the walk.
    for (int slot = 1; ok; ++slot) {
        PictureInfo info{photoId, slot};
        if (ReadPictureInfo(&info) != DAO_OK) break;
        if (info.File.isEmpty()) continue;
        const QString file = albumFile(info.File);
        preUpdate(file);
        preUpdate(smallImagePath(file));
        ok = j.Remove(file) && j.Remove(smallImagePath(file));
    }
    const QString q = ok ? AddMarkedPhoto(QString()) : QString();
    if (q.isEmpty() || q == QStringLiteral("-1")) {
        j.Undo();
        // The flag tells the two causes apart: still true means the files went but no photo could
        // be added.
        return ok ? DAO_ADDNEW_FAILED : kFilesFailed;
    }
    // Slot 1 comes with the new photo, so a frame with 3 places gets two empty figures.
    for (int i = 2; i <= places; ++i) AddReferenceFigure(q, QString());
    const int rc = DeletePhoto(photoId);
    if (rc != DAO_OK || savepoint.Release() != DAO_OK) {
        j.Undo();
        return rc != DAO_OK ? rc : DAO_UPDATE_FAILED;
    }
    j.Commit();
    if (m_albumSide && frame) m_albumSide->SetFrameXmlId(frame, q);
    return 1;
}

// Exchanges the photos of two frames. Gives 0 when there is no album or either photo is in no
// frame, 1 when done, and kFilesFailed when a step fails.
int CItemDefinitionTable::ExchangeAlbumPhotos(qint32 photoA, qint32 photoB)
{
    if (!m_albumSide) return 0;
    int fA = 0, fB = 0;
    if (!m_albumSide->FindXmlLink(photoA, &fA) || !m_albumSide->FindXmlLink(photoB, &fB)) return 0;
    const QString tA = QString::number(photoA), tB = QString::number(photoB);
    const int nA = qMax(0, CountReferenceFigures(tA)), nB = qMax(0, CountReferenceFigures(tB));
    const int m = qMax(nA, nB);
    // Runs before the empty figures are added, so it covers slot 1 and the figures that existed at
    // the start.
    for (int s = 1; s <= nA + 1; ++s) PreUpdatePhotoFiles(albumFile(GetPictureFileName(photoA, s)));
    for (int s = 1; s <= nB + 1; ++s) PreUpdatePhotoFiles(albumFile(GetPictureFileName(photoB, s)));
    // Both photos are brought to the same number of figures so that each slot has a partner to
    // exchange with. With 3 and 1 figures, the second photo gets two empty ones.
    for (int k = nA; k < m; ++k) AddReferenceFigure(tA, QString());
    for (int k = nB; k < m; ++k) AddReferenceFigure(tB, QString());

    m_albumSide->SetFrameXmlId(fA, tB);
    m_albumSide->SetFrameXmlId(fB, tA);
    // Both names are read before either is set; the choice of pending changes and the exchange
    // itself depend on the old values.
    const QString pA = m_albumSide->GetPictureFile(fA, 1), pB = m_albumSide->GetPictureFile(fB, 1);
    if (pA.isEmpty()) {
        AddPendingChange(1, tB);
        AddPendingChange(3, tA);
    } else if (pB.isEmpty()) {
        AddPendingChange(1, tA);
        AddPendingChange(3, tB);
    } else {
        AddPendingChange(1, tA);
        AddPendingChange(1, tB);
    }
    m_albumSide->SetPictureFile(fA, 1, pB);
    m_albumSide->SetPictureFile(fB, 1, pA);
    const QString xA = m_albumSide->GetPictureExFile(fA, 1), xB = m_albumSide->GetPictureExFile(fB, 1);
    m_albumSide->SetPictureExFile(fA, 1, xB);
    m_albumSide->SetPictureExFile(fB, 1, xA);

    // Slot 1 was exchanged through the frames above, so this covers the figures only. A result of
    // 0 from RenamePhotoFiles leads to exchanging the rows alone.
    for (int s = 2; s <= m + 1; ++s) {
        int rc = RenamePhotoFiles(CFilePath(), CFilePath(), photoA, photoB, s, s, 0, 1);
        // Figures without a file (a title only) change frames too; the surplus deletion below
        // would otherwise take them.
        if (rc == 0) rc = ExchangePictures(tA, s, tB, s) == DAO_OK ? 1 : kFilesFailed;
        if (rc != 1) return kFilesFailed;
    }
    // Removes the padding, which has changed sides with the figures. With 3 and 1 at the start,
    // the first photo now holds one real figure and two empty ones, and figures 3 and 2 are
    // deleted from it.
    QList<qint32> surplus;
    if (nA > nB) {
        for (int k = nA; k > nB; --k) surplus << k;
        RelocatePhoto(tA, surplus);
    } else if (nB > nA) {
        for (int k = nB; k > nA; --k) surplus << k;
        RelocatePhoto(tB, surplus);
    }
    if (SwapPhotoTextFiles(photoA, photoB) != 1) return kFilesFailed;
    SwapDiagramPhotoIds(photoA, photoB);
    return 1;
}
