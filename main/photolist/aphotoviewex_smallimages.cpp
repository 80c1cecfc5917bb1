// The photo list: small images that do not read are made again from their photo.
#include "aphotoviewex.h"

#include "messagebox.h"
#include "photofileimport.h"
#include "photoregistrar.h"
#include "picturesource.h"
#include "smallimage.h"
#include "vidavudoc.h"
#include "appcontext.h"

#include <QDir>
#include <QFileInfo>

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
        // Its photo: the album folder's file of the same name, whatever its extension.
        const QString base = smallInfo.completeBaseName().mid(2);
        const QStringList photos = album.entryList({base + QStringLiteral(".*")}, QDir::Files | QDir::System);
        const QString photo = photos.isEmpty() ? QString() : album.filePath(photos.first());
        // A photo whose files are gone, small image and all, is one being deleted (its row not
        // yet taken off the list): no damage to name.
        if (photo.isEmpty() && !smallInfo.exists() && !smallInfo.isSymLink()) continue;
        lookedAt.insert(small);
        const bool photoWhole = !photo.isEmpty() && IsRegularPictureFile(photo) && PrepareSmallImage(photo, 160000, 400).picture;
        // A small folder removed is made again for the images it held.
        if (photoWhole && !smallInfo.absoluteDir().exists()) QDir().mkpath(smallInfo.absolutePath());
        // The user knows the photo, not its small file: the photo is named.
        const QString named = photo.isEmpty() ? base : QFileInfo(photo).fileName();
        if (photoWhole && registrar.RepairSmallImage(photo) && CPictureSource(small).IsReadable()) {
            remade << named;
            SetRowBitmap(row, 0);
        } else {
            notRemade << named;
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
