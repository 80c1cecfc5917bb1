// The work data provider's picture slots: slot 1 the photo, slot n + 1 its n-th reference figure
// (item 1136 and its sibling items with n as the inner key), and their exchange.
#include "itemdefinitiontable_p.h"

#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "drawingtitlehandover.h"
#include "filepath.h"
#include "photodatabase.h"
#include "photonecessaryflags.h"
#include "workalbumside.h"

using provider::photoIdOf;

namespace {
// A Null value is an empty field, not an error, so the chain of reads may go on to the next item.
bool readOk(int rc) { return rc == DAO_OK || rc == DAO_VALUE_NULL; }
}  // namespace

qint32 CItemDefinitionTable::DrawingTitleItem() const
{
    // The first id whose definition belongs to category 2 wins, so the order of the two ids
    // matters. If neither fits, the first is returned even though its definition may be absent.
    for (qint32 id : {kDrawingTitleItem, kShippedDrawingTitleItem}) {
        const ItemDefinition* d = FindItem(id, kPhotoInformation);
        if (d && d->PhotoInfoCategory == 2) return id;
    }
    return kDrawingTitleItem;
}

// Gives the path without an extension: photo 12, slot 2 gives "<folder>/<prefix>12_2". Callers add
// the extension of the file they move.
QString CItemDefinitionTable::itemFilePath(qint32 photoId, int slot) const
{
    const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
    return albumFile(QStringLiteral("%1%2_%3").arg(prefix, QString::number(photoId), QString::number(slot)));
}

QString CItemDefinitionTable::albumFile(const QString& name) const
{
    return CombinePath(CFilePath(m_dataFolder), CFilePath(name)).text();
}

// The caller sets PhotoID and Slot, and the other fields are filled from the rows. An empty slot
// reads as DAO_OK with an empty File, so test File to learn whether there is a picture.
int CItemDefinitionTable::ReadPictureInfo(PictureInfo* info)
{
    if (!info) return DAO_NULL_ARGUMENT;
    provider::ValueTexts values(this);
    CItemValueText& v = values.text;
    // Slot 1 is the photo's row plus item 1125. Higher slots are item values with the slot less
    // one as key, so slot 3 reads figure 2.
    if (info->Slot <= 1) {
        int rc = GetPhotoFiles(info->PhotoID, &info->MasterPath, &info->MasterName, &info->File, &info->Title, &info->PixelCount);
        if (readOk(rc)) rc = v.GetItemValueText(QStringLiteral("1125"), &info->ExtraText, info->PhotoID, 1, 0);
        return rc == DAO_VALUE_NULL ? DAO_OK : rc;
    }
    const qint32 n = info->Slot - 1;
    // Reset first, so that a slot without a stored pixel count gives 0 and not a value left from
    // an earlier use of the record.
    info->PixelCount = 0;
    // By item id, not item number: the numbers 9 to 17 stand for entries of item 9, not its
    // value for drawing n.
    v.GetPhotoItemValue(info->PhotoID, QString::number(DrawingTitleItem()), &info->Title, 0, n);
    // Null values let the chain continue. A real error stops it, and the fields not yet read keep
    // their former contents.
    int rc = v.GetItemValueText(QStringLiteral("1136"), &info->File, info->PhotoID, n, 0);
    if (readOk(rc)) rc = v.GetItemValueText(QStringLiteral("1127"), &info->ExtraText, info->PhotoID, n, 0);
    if (readOk(rc)) rc = v.GetItemValueText(QStringLiteral("1138"), &info->MasterPath, info->PhotoID, n, 0);
    if (readOk(rc)) rc = v.GetItemValueText(QStringLiteral("1137"), &info->MasterName, info->PhotoID, n, 0);
    if (readOk(rc)) {
        QString pixels;
        rc = v.GetItemValueText(QStringLiteral("1139"), &pixels, info->PhotoID, n, 0);
        if (rc == DAO_OK) info->PixelCount = qint32(CItemValueText::LeadingInteger(pixels));
    }
    return rc == DAO_VALUE_NULL ? DAO_OK : rc;
}

// The counterpart of ReadPictureInfo, with the same split between slot 1 and the figures. It is
// several separate writes, so a caller that needs all or none must hold a savepoint, as
// exchangeRows' callers do.
int CItemDefinitionTable::WritePictureInfo(const PictureInfo& info)
{
    provider::ValueTexts values(this);
    CItemValueText& v = values.text;
    if (info.Slot <= 1) {
        int rc = SetPhotoFiles(info.PhotoID, info.MasterPath, info.MasterName, info.File, info.Title, info.PixelCount);
        if (rc == DAO_OK) rc = v.SetItemValueFromText(QStringLiteral("1125"), info.ExtraText, info.PhotoID, 1, 0);
        return rc;
    }
    const qint32 n = info.Slot - 1;
    v.SetPhotoItemValue(info.PhotoID, QString::number(DrawingTitleItem()), info.Title, 0, n);
    // The first failing write stops those after it, and its code is the result.
    int rc = v.SetItemValueFromText(QStringLiteral("1136"), info.File, info.PhotoID, n, 0);
    if (rc == DAO_OK) rc = v.SetItemValueFromText(QStringLiteral("1127"), info.ExtraText, info.PhotoID, n, 0);
    if (rc == DAO_OK) rc = v.SetItemValueFromText(QStringLiteral("1138"), info.MasterPath, info.PhotoID, n, 0);
    if (rc == DAO_OK) rc = v.SetItemValueFromText(QStringLiteral("1137"), info.MasterName, info.PhotoID, n, 0);
    // A pixel count of 0 is stored as an empty text, which ReadPictureInfo turns back into 0.
    if (rc == DAO_OK)
        rc = v.SetItemValueFromText(QStringLiteral("1139"), info.PixelCount ? QString::number(info.PixelCount) : QString(""),
                                    info.PhotoID, n, 0);
    // The figures' file names decide this flag, so it is renewed after a figure write, also after
    // one that failed part way. Slot 1 has returned before this point.
    RefreshReferencePicFlag(photoIdOf(info.PhotoID));
    return rc;
}

QString CItemDefinitionTable::GetPictureFileName(qint32 photoId, int slot)
{
    if (slot <= 1) return GetPhotoFileName(QString::number(photoId));
    provider::ValueTexts values(this);
    QString name;
    // A failed or Null read gives an empty name, which callers take as a slot without a picture.
    if (values.text.GetPhotoItemValue(QString::number(photoId), QStringLiteral("1136"), &name, 0, slot - 1) != DAO_OK) return QString();
    return name;
}

int CItemDefinitionTable::GetReferenceFigureFile(qint16 n, const QString& photoId, QString* fileName)
{
    if (!fileName) return DAO_NULL_ARGUMENT;
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    // A number beyond the figures reads nothing, also when n is 1 or less.
    return pdb.ReadFigureFileName(photoIdOf(photoId), m_key, qMax<int>(1, n), fileName);
}

int CItemDefinitionTable::AddReferenceFigure(const QString& photoId, const QString& fileName)
{
    CPhotoDataBase pdb;
    CDaoDatabase* d = photoDatabase();
    if (!d || !attachPhotoDatabase(&pdb)) return -1;
    // A null name is stored as an empty text.
    return pdb.AddFigureRow(d, photoIdOf(photoId), fileName.isNull() ? QStringLiteral("") : fileName, m_key);
}

// The code is not a slot number: -1 means the photo's own picture, and a positive number is the
// figure, so 2 is the picture in slot 3. Other codes change nothing and give DAO_OK.
int CItemDefinitionTable::SetPictureFileName(const QString& photoId, const QString& fileName, int slotCode)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    const qint32 id = photoIdOf(photoId);
    if (slotCode == -1) {
        int rc = pdb.OpenByPhotoId(dbOpenDynaset, dbConsistent, id);
        PhotoRow row;
        if (rc == DAO_OK) rc = pdb.GetRecordCount() > 0 ? pdb.ReadPhotoRow(&row) : DAO_NO_KEY;
        if (rc == DAO_OK) {
            // Only the picture's name changes in the row; the small image's name stays as read,
            // whereas SetPhotoFiles derives it anew.
            row.PhotoFileName = fileName;
            rc = pdb.WritePhotoRow(row);
        }
        pdb.CloseRecordset(0);
        return rc;
    }
    if (slotCode > 0) return pdb.WriteFigureFileName(id, m_key, slotCode, fileName);
    return DAO_OK;
}

int CItemDefinitionTable::CountReferenceFigures(const QString& photoId)
{
    const ItemDefinition* def = FindItem(kFigureFileItem, kPhotoInformation);
    CPhotoDataBase pdb;
    // No database gives 0 figures and a missing item definition gives -1, so a caller must test
    // for a negative count.
    if (!attachPhotoDatabase(&pdb)) return 0;
    if (!def) return -1;
    PhotoItemValueRecord r;
    r.PhotoID = photoIdOf(photoId);
    r.ItemID = kFigureFileItem;
    r.KeyCount = def->Level;
    r.Definition = *def;
    return pdb.CountItemRows(&r, pdb.GetDatabase());
}

int CItemDefinitionTable::DeleteReferenceFigure(const QString& photoId, qint16 n)
{
    const ItemDefinition* def = FindItem(kFigureFileItem, kPhotoInformation);
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_OK;
    if (!def) return kItemNotFound;
    PhotoItemValueRecord r;
    r.PhotoID = photoIdOf(photoId);
    r.ItemID = kFigureFileItem;
    r.KeyCount = def->Level;
    // The key is the figure number, one less than the slot: 1 deletes the entry for the picture in
    // slot 2.
    r.Keys[0] = n;
    r.Definition = *def;
    return pdb.DeleteItemRow(&r, pdb.GetDatabase());
}

int CItemDefinitionTable::RefreshReferencePicFlag(qint32 photoId)
{
    CPhotoNecessaryFlags flags;
    int rc = DAO_FAILED;
    if (attachPhotoDatabase(&flags)) {
        // The flag is cleared before it is worked out again. If the item definition is missing, it
        // stays cleared and the result is kItemNotFound.
        flags.ClearReferencePicFlag(photoId);
        const ItemDefinition* def = FindItem(kFigureFileItem, kPhotoInformation);
        rc = def ? flags.UpdateReferencePicFlags(*def, photoId) : kItemNotFound;
    }
    // The photo lists are told even when the flag could not be renewed.
    if (m_albumSide) m_albumSide->SendToPhotoLists(photoId);
    return rc;
}

// The database side of an exchange. *toA / *toB receive the records now held by A/a and B/b for
// the album; the result is the first failing write's code (0 when every write succeeded). Reads
// that find nothing (an empty figure slot) are not failures: the slot is exchanged empty.
int CItemDefinitionTable::exchangeRows(const QString& photoA, int slotA, const QString& photoB, int slotB, PictureInfo* toA,
                                       PictureInfo* toB, bool* photoSide)
{
    *photoSide = !(slotA >= 2 && slotB >= 2);
    // Two figures are rows of the same items, so they are exchanged directly, with slot less one
    // as the figure number. An exchange with slot 1 crosses between the photo's row and item
    // values and must go through PictureInfo records below.
    if (!*photoSide) {
        CPhotoDataBase pdb;
        if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
        const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
        const int rc = pdb.SwapFigureRows(pdb.GetDatabase(), m_key, prefix, photoIdOf(photoA), slotA - 1, photoIdOf(photoB), slotB - 1);
        if (rc != DAO_OK) return rc;
        *toA = PictureInfo{photoA, slotA};
        *toB = PictureInfo{photoB, slotB};
        // Read back after the exchange, so each record shows what its slot holds now.
        ReadPictureInfo(toA);
        ReadPictureInfo(toB);
        return DAO_OK;
    }
    // Both records are read before either is written, because writing the first overwrites the
    // slot the second came from.
    PictureInfo first{photoA, slotA}, second{photoB, slotB};
    ReadPictureInfo(&first);
    ReadPictureInfo(&second);
    // Each record moves to the other owner and takes the item name of its new slot.
    first.PhotoID = photoB;
    // Only owner and slot change places; title, master file and pixel count travel with the
    // record. What was read from A is therefore what B holds afterwards.
    first.Slot = slotB;
    second.PhotoID = photoA;
    second.Slot = slotA;
    for (PictureInfo* r : {&first, &second}) {
        // An empty slot stays empty, so no name is made up for a picture that does not exist.
        // Otherwise "F5_1.jpg" going to photo 9, slot 3 becomes "F9_3.jpg", the name the naming
        // rule gives the moved file.
        if (r->File.isEmpty()) continue;
        const QString ext = CFilePath(r->File).GetExtension().text();
        r->File = CFilePath(itemFilePath(photoIdOf(r->PhotoID), r->Slot)).GetFileName().text() + ext;
    }
    // The second write runs only if the first succeeded. A half-done exchange is taken back by the
    // savepoint the caller holds.
    int rc = WritePictureInfo(first);
    if (rc == DAO_OK) rc = WritePictureInfo(second);
    *toB = first;
    *toA = second;
    return rc;
}

// Brings the album in line with rows already written, so call it only after the savepoint is
// released. A false recheck leaves out the necessary flag and the tree panes; exchangeRows gives
// false when two figures were exchanged.
void CItemDefinitionTable::updateAlbumSide(qint32 photoId, int slot, const PictureInfo& info, bool recheck)
{
    if (!m_albumSide) return;
    int frame = 0;
    // A photo without a frame, or a slot beyond the frame's picture places, has nothing to show,
    // so the file names are not set.
    if (m_albumSide->FindXmlLink(photoId, &frame) && m_albumSide->GetPicturePlaceCount(frame) >= slot) {
        m_albumSide->SetPictureFile(frame, slot, info.File);
        m_albumSide->SetPictureExFile(frame, slot, info.MasterName);
    }
    if (!m_albumSide->GetDrawingTitleLink()) return;
    provider::ValueTexts values(this);
    CDrawingTitleHandOver hand(this, &values.text);
    hand.SetDataFolder(m_dataFolder);
    // Slot 1 hands over the ids of the photo itself. For a figure the master path decides: if it
    // is empty the slot's ids are cleared, so those of the picture that left do not linger.
    if (slot == 1)
        hand.SetPhotoItemIds(photoId);
    else if (!info.MasterPath.isEmpty())
        hand.SetPhotoItemIdByNo(photoId, slot);
    else
        hand.ClearPhotoItemIdByNo(photoId, slot);
    if (recheck) {
        // Set to 0 beforehand, because a failed recheck leaves it unwritten and the panes are
        // notified all the same.
        int incomplete = 0;
        RecheckPhotoNecessaryFlag(photoId, &incomplete);
        m_albumSide->NotifyTreePanes(photoId, incomplete);
    }
}

int CItemDefinitionTable::ExchangePictures(const QString& photoA, int slotA, const QString& photoB, int slotB)
{
    // A slot exchanged with itself gives 1, apart from DAO_OK for a real exchange, and nothing is
    // read or written.
    if (photoA == photoB && slotA == slotB) return 1;
    CDaoDatabase* d = photoDatabase();
    if (!d) return DAO_FAILED;
    // All rows of the exchange or none: a write that fails part way would leave one picture named
    // twice or not at all, and the album must not show what the rows do not hold.
    CDaoSavepoint savepoint(d);
    PictureInfo toA, toB;
    bool photoSide = true;
    const int rc = exchangeRows(photoA, slotA, photoB, slotB, &toA, &toB, &photoSide);
    // Returning without the release takes back the rows written so far, and the album side has not
    // been touched yet.
    if (rc != DAO_OK) return rc;
    if (savepoint.Release() != DAO_OK) return DAO_UPDATE_FAILED;
    updateAlbumSide(photoIdOf(photoA), slotA, toA, photoSide);
    updateAlbumSide(photoIdOf(photoB), slotB, toB, photoSide);
    return DAO_OK;
}
