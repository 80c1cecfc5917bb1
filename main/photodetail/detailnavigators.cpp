/*
 * Fills photo navigators with entries from an album folder's photo rows, the photo store and the
 * album pages, and carries entry flags between a navigator and the rows in Photo.mdb. Each Load
 * clears the navigator, then adds entries with text, file, photo id, slot and flags; apart from
 * the album page navigator, the current photo has to be set before Load. Slot 1 is the photo
 * itself and drawings start at slot 2. The row helpers attach the database anew for each call, so
 * they share no state.
 */
#include "detailnavigators.h"

#include "albumpageindex.h"
#include "albumpagestore.h"
#include "folderdatabase.h"
#include "itemdefinitiontable.h"
#include "photodatabase.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QFileInfo>

namespace {
const QString kPhotoFile = QStringLiteral("Photo.mdb");

// False covers a failed attach, open or read as well as a photo without a row, so callers cannot
// tell these apart.
bool readRow(const QString& albumFolder, quint32 photoId, PhotoRow* row, PhotoRowTexts* texts = nullptr)
{
    CPhotoDataBase photos;
    if (AttachFolderDatabase(photos, albumFolder, kPhotoFile, true) != DAO_OK) return false;
    int rc = photos.OpenByPhotoId(dbOpenSnapshot, dbReadOnly, qint32(photoId));
    if (rc != DAO_OK) return false;
    rc = photos.GetRecordCount() > 0 ? photos.MoveFirst() : DAO_NO_ROW;
    if (rc == DAO_OK) rc = photos.ReadPhotoRow(row, texts);
    photos.CloseRecordset(0);
    return rc == DAO_OK;
}

template <typename Change>
bool rewriteRow(const QString& albumFolder, quint32 photoId, Change change)
{
    CPhotoDataBase photos;
    if (AttachFolderDatabase(photos, albumFolder, kPhotoFile) != DAO_OK) return false;
    int rc = photos.OpenByPhotoId(dbOpenDynaset, 0, qint32(photoId));
    if (rc != DAO_OK) return false;
    PhotoRow row{};
    rc = photos.GetRecordCount() > 0 ? photos.MoveFirst() : DAO_NO_ROW;
    if (rc == DAO_OK) rc = photos.ReadPhotoRow(&row);
    if (rc == DAO_OK) {
        // The whole row is written back, so the change is made on values just read; if the read
        // failed, nothing is changed or written.
        change(row);
        rc = photos.WritePhotoRow(row);
    }
    photos.CloseRecordset(0);
    return rc == DAO_OK;
}

QString displayText(int mode, const PhotoRow& row, const PhotoRowTexts& t)
{
    switch (mode) {
    case 4: return t.Title;
    case 5: return t.Location;
    case 6: return t.ShootDate;
    case 1042: return t.Explanation;
    default: return row.FileNameText;
    }
}
}  // namespace

bool ReadEntryFlags(const QString& albumFolder, quint32 photoId, EntryFlags* flags)
{
    PhotoRow row{};
    if (!readRow(albumFolder, photoId, &row)) return false;
    *flags = {row.AlubmAttached, row.DeliverItemPhoto, row.NecessaryItemInput, row.ExistReferencePic};
    return true;
}

int ReadDeliverFlag(const QString& albumFolder, quint32 photoId)
{
    PhotoRow row{};
    return readRow(albumFolder, photoId, &row) ? row.DeliverItemPhoto : 1;
}

bool WriteDeliverFlag(const QString& albumFolder, quint32 photoId, int value)
{
    return rewriteRow(albumFolder, photoId, [value](PhotoRow& r) { r.DeliverItemPhoto = qint16(value); });
}

bool WriteReferenceFlag(const QString& albumFolder, quint32 photoId, int value)
{
    return rewriteRow(albumFolder, photoId, [value](PhotoRow& r) { r.ExistReferencePic = qint16(value); });
}

bool ReadNextPhotoId(const QString& albumFolder, quint32 photoId, qint32* next)
{
    PhotoRow row{};
    if (!readRow(albumFolder, photoId, &row)) return false;
    *next = row.NextPhotoID;
    return true;
}

bool SetEntryDeliverFlag(CPhotoNavigator& nav, const QString& albumFolder, int index, int value)
{
    EntryFlags f;
    if (!nav.GetEntryFlags(index, &f)) return false;
    // The entry's flags are fetched first and only one is altered, so SetEntryFlags gives back the
    // others as they were; the row is written after the entry.
    f.deliver = qint16(value);
    nav.SetEntryFlags(index, f);
    WriteDeliverFlag(albumFolder, nav.GetEntryPhotoId(index), value);
    return true;
}

bool SetEntryReferenceFlag(CPhotoNavigator& nav, const QString& albumFolder, int index, int value)
{
    EntryFlags f;
    if (!nav.GetEntryFlags(index, &f)) return false;
    f.reference = qint16(value);
    nav.SetEntryFlags(index, f);
    WriteReferenceFlag(albumFolder, nav.GetEntryPhotoId(index), value);
    return true;
}

bool RefreshEntryFlags(CPhotoNavigator& nav, const QString& albumFolder, int index)
{
    // Checked here because GetEntryPhotoId is called before anything else could refuse the index.
    // An unreadable row leaves the entry's flags alone.
    if (index < 0 || index >= nav.GetCount()) return false;
    EntryFlags f;
    if (!ReadEntryFlags(albumFolder, nav.GetEntryPhotoId(index), &f)) return false;
    nav.SetEntryFlags(index, f);
    return true;
}

qint16 ReadDrawingCheckFlag(CWorkPhotoStore* store, quint32 photoId, int slot)
{
    const ItemDefinition* item = store ? store->FindItem(9, CItemDefinitionTable::kPhotoInformation) : nullptr;
    // Only a defined item 9 with Necessary 0 goes on to the stored value; without a store, without
    // the item or with another Necessary the answer is 1.
    if (!item || item->Necessary != 0) return 1;
    QString value;
    // The value index is one below the slot: slot 2, the first drawing, reads index 1.
    store->ItemValues()->GetPhotoItemValue(QString::number(photoId), QStringLiteral("9"), &value, 0, slot - 1);
    return value.isEmpty() ? 0 : 1;
}

CItemDefinitionTable* CDrawingNavigator::Items() const { return m_store; }

int CSinglePhotoNavigator::Load()
{
    Clear();
    PhotoRow row{};
    PhotoRowTexts texts;
    if (!m_photo || !readRow(m_albumFolder, m_photo, &row, &texts)) return 0;
    AddEntry(displayText(m_textMode, row, texts), row.PhotoFileName, quint32(row.PhotoID), 1,
             {row.AlubmAttached, row.DeliverItemPhoto, row.NecessaryItemInput, row.ExistReferencePic});
    return 1;
}

int CDrawingNavigator::Load()
{
    Clear();
    if (!m_store || !m_photo) return 0;
    EntryFlags photo;
    ReadEntryFlags(m_albumFolder, m_photo, &photo);
    int placed = 0;
    if (photo.album == 1)
        if (IWorkAlbumSide* side = m_store->GetAlbumSide()) {
            int frame = 0;
            // The frame's first picture is the photo, so 3 pictures mean 2 placed drawings.
            // Without a link placed stays 0.
            if (side->FindXmlLink(qint32(m_photo), &frame)) placed = side->GetPicturePlaceCount(frame) - 1;
        }
    const QString id = QString::number(m_photo);
    const int n = m_store->CountReferenceFigures(id);
    qint16 album = photo.album;
    for (int i = 0; i < n; ++i) {
        PictureInfo info;
        info.PhotoID = id;
        info.Slot = i + 2;
        // Entries after a skipped one keep their slot numbers, which come from i and not from the
        // number of entries added.
        if (m_store->ReadPictureInfo(&info) != 0) continue;
        // Figures 0 to placed - 1 are taken as those on the album page; with placed 2, figure 2
        // and all after it get album 0.
        if (album == 1 && i >= placed) album = 0;
        const QString text = info.File.isEmpty() ? QStringLiteral("NoImage") : info.Title.trimmed();
        AddEntry(text, info.File, m_photo, quint32(i + 2), {album, photo.deliver, ReadDrawingCheckFlag(m_store, m_photo, i + 2), 0});
    }
    return qMax(0, n);
}

int CAlbumPhotoNavigator::Load()
{
    Clear();
    if (!m_store || !m_index) return 0;
    const int n = m_index->GetPageFrameCount(m_page);
    for (int k = 0; k < n; ++k) {
        const qint32 item = m_index->GetPageItem(m_page, k);
        QString file;
        m_store->GetPictureFile(item, 1, file);
        qint32 photo = 0;
        m_store->GetXmlId(item, photo);
        QString text;
        if (m_textMode == 1017 && m_titleItem == 0) {
            QString extra;
            m_store->GetPictureExFile(item, 1, extra);
            text = QFileInfo(extra).fileName();
        } else if (m_titleItem != 0 && photo > 0) {
            CSinglePhotoNavigator one(m_albumFolder, m_textMode);
            one.SetCurrentPhoto(quint32(photo));
            if (one.Load()) text = one.GetDisplayText(0).trimmed();
        }
        if (file.isEmpty()) text = QStringLiteral("NoImage");
        EntryFlags flags;
        if (photo > 0) ReadEntryFlags(m_albumFolder, quint32(photo), &flags);
        // Set after the read, which overwrites all the flags: an entry taken from an album page
        // counts as attached whatever its row says.
        flags.album = 1;
        AddEntry(text, file, quint32(qMax(0, photo)), 1, flags);
    }
    return n;
}

int CAlbumDrawingNavigator::Load()
{
    Clear();
    const quint32 photo = CurrentPhoto();
    qint32 frame = 0;
    const int pictures = m_pages && photo && m_pages->FindXmlLink(qint32(photo), frame) ? m_pages->GetItemPictureCount(frame) : 0;
    CItemDefinitionTable* items = Items();
    const int stored = items && photo ? qMax(0, items->CountReferenceFigures(QString::number(photo))) : 0;
    // The album's own pictures are listed only if they cover the stored figures. With 3 pictures
    // and 2 stored, 2 < 2 is false and slots 2 and 3 are listed here; with 3 stored the base class
    // lists the figures instead. No link means 0 pictures, and -1 is below any stored count, so
    // the base class takes over.
    if (pictures - 1 < stored) return CDrawingNavigator::Load();
    const int deliver = ReadDeliverFlag(m_albumFolder, photo);
    for (int i = 2; i <= pictures; ++i) {
        QString file;
        m_pages->GetPictureFile(frame, i, file);
        QString text;
        if (items) {
            PictureInfo info;
            info.PhotoID = QString::number(photo);
            info.Slot = i;
            if (items->ReadPictureInfo(&info) == 0) text = info.Title.trimmed();
        }
        if (file.isEmpty()) text = QStringLiteral("NoImage");
        AddEntry(text, file, photo, quint32(i), {1, qint16(deliver), ReadDrawingCheckFlag(Store(), photo, i), 0});
    }
    return qMax(0, pictures - 1);
}
