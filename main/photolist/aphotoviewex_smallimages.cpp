// The photo list: small images that do not read are made again from their photo.
#include "aphotoviewex.h"
#include "regularfile.h"

#include "messagebox.h"
#include "photofileimport.h"
#include "photoregistrar.h"
#include "pictureinfo.h"
#include "picturesource.h"
#include "smallimage.h"
#include "svgpreviewdlg.h"
#include "vidavudoc.h"
#include "workalbumside.h"
#include "workphotostore.h"
#include "appcontext.h"
#include "decodebudget.h"
#include "fileutils.h"

#include <QDir>
#include <QFileInfo>

namespace {
const qint32 kPhotoTitleItem = 4;  // 写真タイトル
// How often the small images made for want of room are looked at again while their rows are
// listed: soon at first, less often while the room stays short (each look reads a photo).
constexpr int kRoomRetryFirstMs = 2000, kRoomRetryMostMs = 32000;

// The photo whose small image is small (its row's photo id): the file the photo's row names when
// it is of the same name, else the album folder's file of that name, whatever its extension, but
// the photo's text (".RTF"), which sorts before a ".TIF" or ".SVG". Empty when there is none.
QString photoOfSmallImage(CWorkPhotoStore* store, const QDir& album, qint32 id, const QString& small, PictureInfo* info, bool* infoRead)
{
    const QString base = QFileInfo(small).completeBaseName().mid(2);
    info->PhotoID = QString::number(id);
    info->Slot = 1;
    QString photo;
    *infoRead = store->ReadPictureInfo(info) == 0;
    if (*infoRead && QFileInfo(info->File).completeBaseName() == base) photo = album.filePath(info->File);
    if (photo.isEmpty() || (!QFileInfo(photo).exists() && !QFileInfo(photo).isSymLink())) {
        photo.clear();
        const QString text = store->GetAlbumSide() ? store->GetAlbumSide()->GetTextFileExtension() : QStringLiteral(".RTF");
        for (const QString& name : album.entryList({base + QStringLiteral(".*")}, QDir::Files | QDir::System))
            if (!name.endsWith(text, Qt::CaseInsensitive) && !name.endsWith(QLatin1String(".RTF"), Qt::CaseInsensitive)) {
                photo = album.filePath(name);
                break;
            }
    }
    return photo;
}

// Whether the small image file is (still) the icon made for want of room, judged within the work.
bool isAwaitingRoom(const QString& small, const QString& album)
{
    CPictureSource source(small, album);
    return source.IsReadable() && source.Format() == "jpeg" && source.File() && IsAwaitingRoomSmallImage(source.File()->handle());
}
}  // namespace

void CAPhotoViewEx::noteAwaitingRoom(qint32 photoId)
{
    if (!m_awaitingRoom.contains(photoId)) m_awaitingRoom << photoId;
    // The first look soon: after a restart there may be room already.
    if (!m_roomTimer.isActive()) {
        m_roomRetryMs = kRoomRetryFirstMs;
        m_roomTimer.start(0);
    }
}

void CAPhotoViewEx::remakeAwaitingRoom()
{
    if (m_awaitingRoom.isEmpty()) return;
    CAppContext* app = GetAppContext();
    CWorkPhotoStore* store = app ? app->GetWorkPhotoStore() : nullptr;
    if (!m_doc || m_doc->GetAlbumFolder().isEmpty() || m_doc->IsReadOnly() || !store || !QFileInfo(m_doc->GetAlbumFolder()).isDir()) {
        m_awaitingRoom.clear();
        return;
    }
    // While large pictures are being read (an import, the detail screen) they are not asked to
    // give their room back for this: looked at again later.
    if (CDecodeBudget::Process().InUse() != 0) {
        m_roomTimer.start(m_roomRetryMs);
        return;
    }
    const QDir album(m_doc->GetAlbumFolder());
    const QString smallFolder = album.filePath(QStringLiteral("small"));
    if (!LinkedSubfolderWhileOpenNote(smallFolder).isEmpty()) {
        m_awaitingRoom.clear();
        return;
    }
    CPhotoRegistrar registrar(store, RegistrarSettingsOf(m_doc));
    registrar.SetSmallMaxPixels(160000);
    registrar.SetSmallMaxSide(400);
    bool remade = false, refused = false;
    for (const qint32 id : std::exchange(m_awaitingRoom, {})) {
        // Once one is refused for room the rest wait for the next look.
        if (refused) {
            m_awaitingRoom << id;
            continue;
        }
        const int row = FindRow(id);
        if (row < 0) continue;
        const QString small = GetRowText(row, 3);
        // Made again meanwhile (by another computer of the work, or after a change): drawn anew.
        if (!isAwaitingRoom(small, album.absolutePath())) {
            SetRowBitmap(row, 0);
            remade = true;
            continue;
        }
        PictureInfo info;
        bool infoRead = false;
        const QString photo = photoOfSmallImage(store, album, id, small, &info, &infoRead);
        if (photo.isEmpty()) continue;
        const PreparedSmallImage prepared = PrepareSmallImage(photo, 160000, 400);
        if (prepared.awaitingRoom) {
            m_awaitingRoom << id;
            refused = true;
            continue;
        }
        // A photo that does not read for another reason keeps its icon (its import named why);
        // the small image is written only over the icon it replaces.
        if (!prepared.picture || !isAwaitingRoom(small, album.absolutePath()) || !registrar.WriteSmallImage(photo, prepared)) continue;
        // Its picture was read whole now: recorded as the import records it, so the delivery
        // does not read it whole again to judge it.
        store->SetPhotoPixelCount(QString::number(id), qint32(qMin<qint64>(prepared.pixelCount, INT_MAX)));
        SetRowBitmap(row, 0);
        remade = true;
    }
    if (remade) WakeThumbnailThread(true);
    if (m_awaitingRoom.isEmpty()) return;
    m_roomRetryMs = refused && !remade ? std::min(m_roomRetryMs * 2, kRoomRetryMostMs) : kRoomRetryFirstMs;
    m_roomTimer.start(m_roomRetryMs);
}

void CAPhotoViewEx::noteUnreadSmallImage(qint32 photoId)
{
    // Looked at when the worker has drawn every row in hand (its jobsDone): one look, one
    // message for all of them.
    if (!m_unreadSmall.contains(photoId)) m_unreadSmall << photoId;
}

void CAPhotoViewEx::remakeUnreadSmallImages()
{
    const QList<qint32> ids = std::exchange(m_unreadSmall, {});
    if (!m_doc || m_doc->GetAlbumFolder().isEmpty() || m_doc->IsReadOnly()) return;
    CAppContext* app = GetAppContext();
    CWorkPhotoStore* store = app ? app->GetWorkPhotoStore() : nullptr;
    if (!store) return;
    // A work whose folder is gone has its own message (at the next step that writes).
    if (!QFileInfo(m_doc->GetAlbumFolder()).isDir()) return;
    const QDir album(m_doc->GetAlbumFolder());
    // A small folder linked out while the work is open: nothing is remade through it, and the
    // link is named once.
    if (const QString linked = LinkedSubfolderWhileOpenNote(album.filePath(QStringLiteral("small"))); !linked.isEmpty()) {
        if (!m_doc->SmallImagesLookedAt().contains(album.filePath(QStringLiteral("small")))) {
            m_doc->SmallImagesLookedAt().insert(album.filePath(QStringLiteral("small")));
            MessageBoxEx(linked, MB_OK | MB_ICONEXCLAMATION, {}, this);
        }
        return;
    }
    QStringList remade, notRemade;
    CPhotoRegistrar registrar(store, RegistrarSettingsOf(m_doc));
    registrar.SetSmallMaxPixels(160000);
    registrar.SetSmallMaxSide(400);
    for (qint32 id : ids) {
        const int row = FindRow(id);
        if (row < 0) continue;
        const QString small = GetRowText(row, 3);
        const QFileInfo smallInfo(small);
        // A small image is "S_" and its photo's name; another kind of row (a drawing's icon) is
        // left as it is.
        QSet<QString>& lookedAt = m_doc->SmallImagesLookedAt();
        if (small.isEmpty() || lookedAt.contains(small) || !smallInfo.fileName().startsWith(QLatin1String("S_"))) continue;
        // It reads after all (a file being written when the worker came): nothing to do.
        if (!ReadPicture(small).isNull()) continue;
        const QString base = smallInfo.completeBaseName().mid(2);
        PictureInfo info;
        bool infoRead = false;
        const QString photo = photoOfSmallImage(store, album, id, small, &info, &infoRead);
        // A photo whose files are gone, small image and all, is one being deleted (its row not
        // yet taken off the list): no damage to name.
        if (photo.isEmpty() && !smallInfo.exists() && !smallInfo.isSymLink()) continue;
        lookedAt.insert(small);
        // Why it cannot be read, as the picture door says it (a link out, no regular file).
        const PreparedSmallImage judged = photo.isEmpty() ? PreparedSmallImage() : PrepareSmallImage(photo, 160000, 400);
        const bool drawing = judged.why == DrawingIconReason();
        const bool photoWhole = !photo.isEmpty() && (judged.picture || drawing);
        // A small folder removed is made again for the images it held.
        if (photoWhole && !smallInfo.absoluteDir().exists()) MakeWorkFolder(smallInfo.absolutePath());
        // The user knows the photo by the name it came with and the title typed for it (写真タイトル),
        // not by the files the work keeps it in.
        QString named = infoRead && !info.MasterName.isEmpty() ? info.MasterName : photo.isEmpty() ? base : QFileInfo(photo).fileName();
        QString title;
        if (store->ItemValues()->GetPhotoItemValue(info.PhotoID, QString::number(kPhotoTitleItem), &title, 0, 1) == 0 && !title.trimmed().isEmpty())
            named += QStringLiteral("「%1」").arg(title.trimmed());
        // A drawing's small image is its drawn preview, as after its import.
        if (photoWhole && registrar.RepairSmallImage(photo) && (!drawing || MakeSvgPreviews({photo}, nullptr) == 1) &&
            CPictureSource(small).IsReadable()) {
            remade << named;
            SetRowBitmap(row, 0);
        } else {
            const QString why = photo.isEmpty() ? QStringLiteral("写真ファイルがありません") : judged.why;
            notRemade << named + (why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why));
        }
    }
    if (!remade.isEmpty()) WakeThumbnailThread(true);
    QString text;
    if (!remade.isEmpty())
        text = QStringLiteral("次の写真の縮小版写真（SMALLファイル）が壊れていたため、写真から作り直しました。\n") + remade.join(u'\n');
    if (!notRemade.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                QStringLiteral("次の写真の縮小版写真（SMALLファイル）が壊れています。写真も読めないため、作り直せませんでした。\n") + notRemade.join(u'\n');
    if (!text.isEmpty()) MessageBoxEx(text, MB_OK | MB_ICONEXCLAMATION, {}, this);
}
