#include "detailnavigators.h"

#include "folderdatabase.h"
#include "itemdefinitiontable.h"
#include "photodatabase.h"
#include "workalbumside.h"

namespace {
const QString kPhotoFile = QStringLiteral("Photo.mdb");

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
    if (index < 0 || index >= nav.GetCount()) return false;
    EntryFlags f;
    if (!ReadEntryFlags(albumFolder, nav.GetEntryPhotoId(index), &f)) return false;
    nav.SetEntryFlags(index, f);
    return true;
}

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
            if (side->FindXmlLink(qint32(m_photo), &frame)) placed = side->GetPicturePlaceCount(frame) - 1;
        }
    const QString id = QString::number(m_photo);
    const int n = m_store->CountReferenceFigures(id);
    qint16 album = photo.album;
    for (int i = 0; i < n; ++i) {
        PictureInfo info;
        info.PhotoID = id;
        info.Slot = i + 2;
        if (m_store->ReadPictureInfo(&info) != 0) continue;
        if (album == 1 && i >= placed) album = 0;
        const QString text = info.File.isEmpty() ? QStringLiteral("NoImage") : info.Title.trimmed();
        AddEntry(text, info.File, m_photo, quint32(i + 2), {album, photo.deliver, 1, 0});
    }
    return qMax(0, n);
}
