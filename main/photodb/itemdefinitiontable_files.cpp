// The work data provider's picture files: they follow the names the database holds
// (F/<prefix><PhotoID>_<slot><ext>, small images "small/S_<title>.jpg", ".ole" companions).
// Every file step is checked and runs through a journal; rows changed with the files sit in a
// savepoint, so that a failed step leaves files and rows as they were before the operation.
#include "itemdefinitiontable_p.h"

#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "filechangejournal.h"
#include "filefindex.h"
#include "filepath.h"
#include "photodatabase.h"
#include "photosaveasidestore.h"
#include "workalbumside.h"

#include <QDir>
#include <QFileInfo>

using provider::isFile;
using provider::photoIdOf;
using provider::withExtension;

namespace {
// A file that may be missing (small images, companions): nothing to move then.
bool moveIfThere(CFileChangeJournal* j, const QString& from, const QString& to)
{
    // A missing source counts as success, so the && chains in swapFiles carry on past a picture
    // that has no small image. Only a failed rename of an existing file gives false.
    return !isFile(from) || j->Rename(from, to);
}
}  // namespace

QString CItemDefinitionTable::smallImagePath(const QString& path)
{
    // Only the last extension goes: "D/F12_2.png" gives "D/small/S_F12_2.jpg". The small image's
    // name does not depend on the picture's extension, so it stays right when a slot changes from
    // .png to .jpg.
    const QFileInfo fi(path);
    return fi.path() + QStringLiteral("/small/S_") + fi.completeBaseName() + QStringLiteral(".jpg");
}

void CItemDefinitionTable::preUpdate(const QString& path)
{
    // Without an album side or a store the notice is skipped and the file step that follows still
    // runs.
    CPhotoSaveAsideStore* store = m_albumSide ? m_albumSide->GetPhotoFileStore() : nullptr;
    if (store && !path.isEmpty()) store->PreUpdateFile(path);
}

void CItemDefinitionTable::PreUpdatePhotoFiles(const QString& path)
{
    // The picture, its small image and its companion are announced together, whether or not they
    // exist. Call this before the journal touches any of the three.
    preUpdate(path);
    preUpdate(smallImagePath(path));
    preUpdate(withExtension(path, QStringLiteral(".ole")));
}

// Moves files only and leaves the journal open: on kFilesFailed the caller must call Undo, on 1 it
// decides when to commit. The list may already hold entries when a later step fails, so hand them
// to AddPendingChange only after the commit. When neither picture exists the result is still 1 and
// no entry is added.
int CItemDefinitionTable::swapFiles(CFileChangeJournal* j, const CFilePath& pathA, const CFilePath& pathB, const QString& tA,
                                    const QString& tB, int slotA, int slotB, QList<CPendingEntry>* pending)
{
    // Where one side has no picture, its path is replaced below by the name the moved file gets,
    // and the companion step then works from that. The small image paths keep to the names as
    // given.
    QString a = pathA.text(), b = pathB.text();
    const QString sA = smallImagePath(a), sB = smallImagePath(b);
    PreUpdatePhotoFiles(a);
    PreUpdatePhotoFiles(b);
    QString d = albumFile(QStringLiteral("Dammy"));
    // The parking name for a small image lies beside B's and has no "S_", so it differs from
    // smallImagePath(d).
    const QString ds = QFileInfo(sB).path() + QStringLiteral("/Dammy.jpg");
    // Both answers are taken before the first rename, since the moves below change what isFile
    // would say.
    const bool fileA = isFile(a), fileB = isFile(b);
    const bool samePhoto = tA == tB;
    bool ok = true;
    if (fileA && fileB) {
        // A slot keeps its base name and takes the extension of the arriving file. With F1_1.jpg
        // and F2_1.png: F1_1.jpg goes to Dammy.jpg, F2_1.png to F1_1.png, then Dammy.jpg to
        // F2_1.jpg.
        d = withExtension(d, CFilePath(a).GetExtension());
        ok = j->Remove(d);
        if (ok) PreUpdatePhotoFiles(d);
        ok = ok && j->Rename(a, d);
        // The target may be cleared only after A has been parked: with equal extensions a2 is A's
        // own path, and removing it earlier would delete the picture.
        const QString a2 = withExtension(a, CFilePath(b).GetExtension());
        if (ok) PreUpdatePhotoFiles(a2);
        ok = ok && j->Remove(a2) && j->Rename(b, a2);
        // The parked file carries A's former extension, which is how that extension reaches B's
        // name.
        const QString b2 = withExtension(b, CFilePath(d).GetExtension());
        if (ok) PreUpdatePhotoFiles(b2);
        ok = ok && j->Remove(b2) && j->Rename(d, b2);
        // Small images are .jpg on both sides, so their names can be exchanged directly. The
        // parking name is cleared first, because a leftover there would end up as B's small image
        // when A has none. A side whose partner has no small image ends without one.
        ok = ok && j->Remove(ds) && moveIfThere(j, sA, ds) && j->Remove(sA) && moveIfThere(j, sB, sA) && j->Remove(sB) &&
             moveIfThere(j, ds, sB);
        pending->append({1, tA});
        if (!samePhoto) pending->append({1, tB});
    } else if (fileA) {
        // The given path for B names no file and may be empty, so the new name is built from the
        // naming rule: photo 7, slot 2 and a .jpg from A give "<prefix>7_2.jpg".
        b = itemFilePath(photoIdOf(tB), slotB) + CFilePath(a).GetExtension().text();
        PreUpdatePhotoFiles(b);
        const QString newSmall = smallImagePath(b);
        ok = j->Remove(b) && j->Rename(a, b) && j->Remove(newSmall) && moveIfThere(j, sA, newSmall);
        // When slot 1 is involved, the photo giving up its picture gets kind 3 and the one
        // receiving it kind 2; figure slots give kind 1. AddPendingChange keeps one kind per
        // photo, so for a single photo no later kind 1 may follow, or it would replace the 3.
        pending->append({slotA == 1 ? 3 : 1, tA});
        if (slotB == 1)
            pending->append({2, tB});
        else if (!samePhoto)
            pending->append({1, tB});
    } else if (fileB) {
        // The mirror of the branch above: B's picture goes to A's slot, so here A gets kind 2 and
        // B kind 3 when their slot is 1.
        a = itemFilePath(photoIdOf(tA), slotA) + CFilePath(b).GetExtension().text();
        PreUpdatePhotoFiles(a);
        const QString newSmall = smallImagePath(a);
        ok = j->Remove(a) && j->Rename(b, a) && j->Remove(newSmall) && moveIfThere(j, sB, newSmall);
        pending->append({slotA == 1 ? 2 : 1, tA});
        if (slotB == 1)
            pending->append({3, tB});
        else if (!samePhoto)
            pending->append({1, tB});
    }
    // The companions are not touched once a picture or small image step has failed; the caller
    // takes back the moves made so far.
    if (!ok) return kFilesFailed;

    // Companions follow the pictures' names as they now are.
    const QString cA = withExtension(a, QStringLiteral(".ole")), cB = withExtension(b, QStringLiteral(".ole"));
    // Companions share one extension, so three renames through "Dammy.ole" exchange them without
    // building new names.
    if (isFile(cA) && isFile(cB)) {
        const QString dOle = withExtension(d, QStringLiteral(".ole"));
        ok = j->Remove(dOle);
        if (ok) PreUpdatePhotoFiles(dOle);
        ok = ok && j->Rename(cA, dOle) && j->Rename(cB, cA) && j->Rename(dOle, cB);
    } else if (isFile(cA)) {
        const QString to = itemFilePath(photoIdOf(tB), slotB) + QStringLiteral(".ole");
        // When the companion already bears the target name, clearing the target first would delete
        // the companion itself.
        ok = to == cA || (j->Remove(to) && j->Rename(cA, to));
    } else if (isFile(cB)) {
        const QString to = itemFilePath(photoIdOf(tA), slotA) + QStringLiteral(".ole");
        ok = to == cB || (j->Remove(to) && j->Rename(cB, to));
    }
    return ok ? 1 : kFilesFailed;
}

int CItemDefinitionTable::SwapPictureFiles(const CFilePath& a, const CFilePath& b, const QString& photoA, const QString& photoB,
                                           int slotA, int slotB)
{
    // Exchanges the files alone and writes no rows. A failed step restores the names, and the
    // notices are added only after the commit, so a failure leaves none behind.
    CFileChangeJournal journal;
    QList<CPendingEntry> pending;
    if (swapFiles(&journal, a, b, photoA, photoB, slotA, slotB, &pending) != 1) {
        journal.Undo();
        return kFilesFailed;
    }
    journal.Commit();
    for (const CPendingEntry& e : pending) AddPendingChange(e.Kind, e.Text);
    return 1;
}

// Exchanges two picture slots in the order rows, files, savepoint, journal, album. A failure at
// one stage takes back the stages before it. The result is 1 when done, 0 when neither slot has a
// picture file, and otherwise the failing code.
int CItemDefinitionTable::RenamePhotoFiles(const CFilePath& pathA, const CFilePath& pathB, qint32 photoA, qint32 photoB, int slotA,
                                           int slotB, int relocate, int noRedraw)
{
    // Slots count from 1. A lower number asks for no exchange and is reported as done, without
    // refreshing the reference flags.
    if (slotA < 1 || slotB < 1) return 1;
    const QString tA = QString::number(photoA), tB = QString::number(photoB);
    QString a = pathA.text(), b = pathB.text();
    // A path left empty is looked up from the rows by photo and slot; it stays empty when the slot
    // names no file.
    if (a.isEmpty()) {
        PictureInfo info{tA, slotA};
        ReadPictureInfo(&info);
        a = info.File.isEmpty() ? QString() : albumFile(info.File);
    }
    if (b.isEmpty()) {
        PictureInfo info{tB, slotB};
        ReadPictureInfo(&info);
        b = info.File.isEmpty() ? QString() : albumFile(info.File);
    }
    int result = 0;
    if (isFile(a) || isFile(b)) {
        int frameA = 0, frameB = 0;
        // A slot is shown only if the photo has a frame with enough picture places: with two
        // places, slot 2 is shown and slot 3 is not.
        const bool shownA = m_albumSide && m_albumSide->FindXmlLink(photoA, &frameA) && m_albumSide->GetPicturePlaceCount(frameA) >= slotA;
        const bool shownB = m_albumSide && m_albumSide->FindXmlLink(photoB, &frameB) && m_albumSide->GetPicturePlaceCount(frameB) >= slotB;
        // This must be known before the files move, because afterwards isFile(a) would describe
        // the new state. Relocation also needs exactly one of the two files to exist and at least
        // one slot not shown.
        const bool fileA = isFile(a);
        const bool relocation = relocate && !(shownA && shownB) && !(fileA && isFile(b));

        CDaoDatabase* d = photoDatabase();
        CDaoSavepoint savepoint(d);
        PictureInfo toA, toB;
        bool photoSide = true;
        // Without the album database the files still follow the naming rule.
        const int rc = d ? exchangeRows(tA, slotA, tB, slotB, &toA, &toB, &photoSide) : DAO_OK;
        CFileChangeJournal journal;
        QList<CPendingEntry> pending;
        // The rows go first, so a refused write ends the operation before a file has moved.
        if (rc != DAO_OK) {
            result = rc;
        } else if (swapFiles(&journal, CFilePath(a), CFilePath(b), tA, tB, slotA, slotB, &pending) != 1) {
            journal.Undo();
            result = kFilesFailed;
        } else if (savepoint.Release() != DAO_OK) {
            journal.Undo();
            result = DAO_UPDATE_FAILED;
        } else {
            journal.Commit();
            for (const CPendingEntry& e : pending) AddPendingChange(e.Kind, e.Text);
            if (d) {
                updateAlbumSide(photoA, slotA, toA, photoSide);
                updateAlbumSide(photoB, slotB, toB, photoSide);
            }
            if (relocation) {
                // The slot whose file went over is the emptied one (its name may be unknown).
                const int slot = fileA ? slotA : slotB;
                // The photo's own picture (slot 1) is never relocated as a figure.
                if (slot >= 2) RelocatePhoto(tA, {slot - 1});
            }
            // Frames are redrawn only after the album side has received the new file names above.
            if (relocate && !noRedraw && m_albumSide) {
                if (shownA) m_albumSide->RefreshFramePicture(frameA, slotA);
                if (shownB) m_albumSide->RefreshFramePicture(frameB, slotB);
            }
            result = 1;
        }
    }
    // The savepoint's block has ended here, so the flags are worked out from the rows as they
    // finally stand, also after a failed exchange or when no file was found.
    RefreshReferencePicFlag(photoA);
    RefreshReferencePicFlag(photoB);
    return result;
}

// Exchanges the photo's own picture (slot 1 of A) with slot slotB of B, files first.
// ExchangePictures opens its own savepoint inside this one.
int CItemDefinitionTable::ExchangeMainPicture(qint32 photoA, qint32 photoB, int slotB)
{
    const QString tA = QString::number(photoA), tB = QString::number(photoB);
    // The names are read before the exchange, since afterwards the rows name the other picture.
    const QString nameA = GetPhotoFileName(tA), nameB = GetPictureFileName(photoB, slotB);
    const QString pA = nameA.isEmpty() ? QString() : albumFile(nameA);
    const QString pB = nameB.isEmpty() ? QString() : albumFile(nameB);
    CDaoSavepoint savepoint(photoDatabase());
    CFileChangeJournal journal;
    QList<CPendingEntry> pending;
    // The side that has a file is passed first. Paths, photos and slots must be mirrored together,
    // or the new names would be built for the wrong slot.
    const int rc = isFile(pA) ? swapFiles(&journal, CFilePath(pA), CFilePath(pB), tA, tB, 1, slotB, &pending)
                              : swapFiles(&journal, CFilePath(pB), CFilePath(pA), tB, tA, slotB, 1, &pending);
    if (rc != 1) {
        journal.Undo();
        return kFilesFailed;
    }
    // The rows follow the files, or the files go back.
    const int rows = ExchangePictures(tA, 1, tB, slotB);
    // ExchangePictures gives DAO_OK for a finished exchange and 1 when both slots are the same;
    // both count as success here.
    if (rows != DAO_OK && rows != 1) {
        journal.Undo();
        return rows;
    }
    savepoint.Release();
    journal.Commit();
    for (const CPendingEntry& e : pending) AddPendingChange(e.Kind, e.Text);
    return 1;
}

// With A = 5 and B = 9, a row holding 5 gets 9, and a row holding 9 fails the test and gets 5. The
// parameters are bound by position, so their order must match the question marks: A, B, A, then A,
// B for the condition.
int CItemDefinitionTable::SwapDiagramPhotoIds(qint32 photoA, qint32 photoB)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return 0;
    if (photoA == photoB) return 1;
    // One statement exchanges the two PhotoIDs: no value passes through a third PhotoID (0 is a
    // PhotoID other rows may hold).
    const int rc = pdb.Execute(QStringLiteral("UPDATE TBL_PHOTO_DIAGRAM SET PhotoID = IIf(PhotoID = ?, ?, ?) WHERE PhotoID = ? OR PhotoID = ?;"),
                               dbConsistent, {photoA, photoB, photoA, photoA, photoB});
    return rc == DAO_OK ? 1 : 0;
}

int CItemDefinitionTable::WritePhotoMngText(qint32 photoId, int n, const QString& fileName)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return 0;
    // The database code is turned into 1 or 0, and SwapPhotoTextFiles compares with 1.
    return pdb.SetPhotoTextFile(photoId, n, fileName) == DAO_OK ? 1 : 0;
}

int CItemDefinitionTable::DeletePhotoMngText(qint32 photoId, int n)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return 0;
    return pdb.DeletePhotoTextFile(photoId, n) == DAO_OK ? 1 : 0;
}

// Exchanges the text files in three passes: A's to temporary names, B's to A's names, the
// temporaries to B's. The two sets of numbers may differ: if A has 1 and 2 and B has 2, A ends
// with 2 and B with 1 and 2. The text rows are rewritten along the way.
int CItemDefinitionTable::SwapPhotoTextFiles(qint32 photoA, qint32 photoB)
{
    if (photoA == photoB) return 1;
    const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
    const QString ext = m_albumSide ? m_albumSide->GetTextFileExtension() : QStringLiteral(".RTF");
    const QString folder = CFilePath(m_dataFolder).RemoveBackslash().text();
    auto textFiles = [&](qint32 id) {
        // The number is what follows "<prefix><id>_", so a prefix holding "_" does not matter.
        const QString head = QStringLiteral("%1%2_").arg(prefix, QString::number(id));
        QList<int> numbers;
        // Matched as the program's file searches do: a prefix holding "[" or "]" is no pattern.
        const QString pattern = head + QStringLiteral("*") + ext;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            if (!CFileFindEx::MatchesPattern(name, pattern)) continue;
            bool ok = false;
            // The middle part must be a number. With prefix "F" and photo 12, "F12_3.RTF" has 9
            // characters, less 4 for the head and 4 for the extension, which leaves "3". A name
            // with other text there is left out of the exchange.
            const int n = name.mid(head.size(), name.size() - head.size() - ext.size()).toInt(&ok);
            if (ok) numbers << n;
        }
        return numbers;
    };
    auto textPath = [&](qint32 id, int n) { return QStringLiteral("%1/%2%3_%4%5").arg(folder, prefix, QString::number(id), QString::number(n), ext); };
    // The temporary name holds only the text number, not the photo, so it can park the files of
    // just one photo at a time.
    auto tempPath = [&](int n) { return QStringLiteral("%1/Rename_%2%3").arg(folder, QString::number(n), ext); };

    CDaoSavepoint savepoint(photoDatabase());
    CFileChangeJournal j;
    // Both lists are taken before the first rename; listed later, A's names would include files
    // that came from B.
    const QList<int> la = textFiles(photoA), lb = textFiles(photoB);
    bool ok = true;
    for (int n : la) {
        if (!ok) break;
        preUpdate(textPath(photoA, n));
        preUpdate(tempPath(n));
        ok = j.Remove(tempPath(n)) && j.Rename(textPath(photoA, n), tempPath(n));
        if (ok) DeletePhotoMngText(photoA, n);
    }
    // The first pass has emptied A's names, so clearing the target here does not cost A a text.
    for (int n : lb) {
        if (!ok) break;
        preUpdate(textPath(photoB, n));
        preUpdate(textPath(photoA, n));
        ok = j.Remove(textPath(photoA, n)) && j.Rename(textPath(photoB, n), textPath(photoA, n));
        if (ok) ok = DeletePhotoMngText(photoB, n) == 1 && WritePhotoMngText(photoA, n, QFileInfo(textPath(photoA, n)).fileName()) == 1;
    }
    // Only the temporaries this exchange made go to B (not leftovers of an earlier run).
    for (int n : la) {
        if (!ok) break;
        preUpdate(textPath(photoB, n));
        ok = j.Remove(textPath(photoB, n)) && j.Rename(tempPath(n), textPath(photoB, n));
        if (ok) ok = WritePhotoMngText(photoB, n, QFileInfo(textPath(photoB, n)).fileName()) == 1;
    }
    // A failed step skips the release, so the rows go back with the files. The release also comes
    // before the commit, while the renames can still be undone.
    if (!ok || savepoint.Release() != DAO_OK) {
        j.Undo();
        return kFilesFailed;
    }
    j.Commit();
    int frameA = 0, frameB = 0;
    if (m_albumSide && m_albumSide->FindXmlLink(photoA, &frameA) && m_albumSide->FindXmlLink(photoB, &frameB)) {
        // A number that only A had now exists only for B, so the files present after the exchange
        // decide which frame rows are refreshed.
        for (int n : la + lb) {
            if (isFile(textPath(photoA, n))) RefreshTextFrameRows(frameA, n);
            if (isFile(textPath(photoB, n))) RefreshTextFrameRows(frameB, n);
        }
    }
    return 1;
}

// The source slot is only read. The target gets a copy of the file under its own slot name, and
// the record is written there with the new identity.
int CItemDefinitionTable::CopyPictureToSlot(const QString& sourceId, int sourceSlot, const QString& targetId, int targetSlot)
{
    PictureInfo info{sourceId, sourceSlot};
    int rc = ReadPictureInfo(&info);
    if (rc != DAO_OK) return rc;
    const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
    const QString source = info.File.isEmpty() ? QString() : albumFile(info.File);
    const QString target = albumFile(QStringLiteral("%1%2_%3").arg(prefix, targetId, QString::number(targetSlot))) + CFilePath(info.File).GetExtension().text();
    CDaoSavepoint savepoint(photoDatabase());
    CFileChangeJournal j;
    if (isFile(source)) {
        // A copy onto itself is skipped, but the record is still written below.
        if (IsDifferentPath(CFilePath(source), CFilePath(target))) {
            preUpdate(target);
            preUpdate(smallImagePath(target));
            const bool ok = j.Copy(source, target) &&
                            (!isFile(smallImagePath(source)) || j.Copy(smallImagePath(source), smallImagePath(target)));
            if (!ok) {
                j.Undo();
                return kFilesFailed;
            }
        }
        // The row holds the bare file name; albumFile adds the folder again when it is read.
        info.File = QFileInfo(target).fileName();
    } else {
        // A source without a file empties the target slot's record, apart from the pixel count
        // carried over from the source.
        const qint32 pixels = info.PixelCount;
        info = PictureInfo{};
        info.PixelCount = pixels;
    }
    info.PhotoID = targetId;
    info.Slot = targetSlot;
    rc = WritePictureInfo(info);
    if (rc != DAO_OK) {
        // Without its row the copied file would lie under a name the database does not hold, so it
        // is taken back.
        j.Undo();
        return rc;
    }
    savepoint.Release();
    j.Commit();
    return rc;
}
