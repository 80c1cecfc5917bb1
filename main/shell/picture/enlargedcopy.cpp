/*
 * Passes a cut-out region to the album by way of a temporary JPEG file. Reading, cropping and
 * saving all come before PlaceFileInFrame, so a failure in any of them leaves the frame as it was.
 */
#include "enlargedcopy.h"

#include "fileoperation.h"
#include "filepath.h"
#include "picturefile.h"
#include "picturesave.h"
#include "pictureviewoptions.h"

#include <QFile>

int CEnlargedCopy::CopyRegion(CEnlargedCopyTarget& album, const QString& sourcePath, const QString& japaneseName,
                              QSize displayedSize, int x, int y, int width, int height, int frame, int slot, QString* why)
{
    // Cut from the picture itself, never its small image: the copy is the frame's photo from now on.
    OutputPicture source = LoadPictureForOutput(sourcePath, displayedSize, GetPictureViewOptions().trim != 0, false, true);
    if (!source.IsRead()) {
        if (why) *why = source.why;
        return 0;
    }
    QImage picture = std::move(source.image);
    // Clips a region that overhangs: x 900 with width 200 on a picture 1000 wide leaves 100
    // columns.
    const QRect region = QRect(x, y, width, height).intersected(picture.rect());
    if (region.isEmpty()) return 0;
    picture = picture.copy(region);

    const CFilePath target = CombinePath(CFilePath(album.AlbumFolder()), CFilePath(CopyFileName()));
    if (target.IsFile()) CFileOperation().DeleteTree(target);
    if (SavePictureJpeg(picture, target.text(), 2) != 1) {
        if (why) *why = QStringLiteral("%1 を書き込めません").arg(target.text());
        return 0;
    }
    picture = QImage();

    // Asked before placing, since afterwards the slot's earlier state can no longer be read.
    const int kind = album.SlotHasPicture(frame, slot) ? 1 : 2;
    const QString name = album.SkipJapaneseNames() ? QString() : japaneseName;
    album.PlaceFileInFrame(target.text(), name, frame, slot);
    // PlaceFileInFrame must be done with the file when it returns, as the file goes now.
    CFileOperation().DeleteTree(target);
    if (slot == 1) {
        const QString xmlId = album.FrameXmlId(frame);
        if (!xmlId.isEmpty()) album.NotifyPhotosChanged(kind, xmlId);
    }
    return 1;
}
