/*
 * Shows the thumbnail that belongs to an album information file by dropping the file's extension
 * to get the album folder and loading the picture from there.
 */
#include "albumthumbstatic.h"

#include "filepath.h"

CAlbumThumbStatic::CAlbumThumbStatic(QWidget* parent) : CDibStatic(parent)
{
    SetBackgroundColor(palette().color(QPalette::Dark));
    SetCaptionMode(1);
}

int CAlbumThumbStatic::ShowAlbumThumbnail(const QString& albumInfoPath)
{
    const CFilePath info(albumInfoPath);
    if (info.GetExtension().text().compare(QStringLiteral(".pex"), Qt::CaseInsensitive) == 0 && info.IsFile()) {
        CFilePath folder(info);
        folder.RemoveExtension();
        CFilePath thumb = CombinePath(folder, QStringLiteral("thumb.jpg"));
        if (folder.IsDirectory() && thumb.IsFile()) return LoadPicture(thumb.text(), 1, 0);
    }
    // Any failed check ends here, so an earlier album's thumbnail does not stay visible.
    ClearPicture();
    return 0;
}

#include "moc_albumthumbstatic.cpp"
