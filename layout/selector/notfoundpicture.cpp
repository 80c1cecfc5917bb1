#include "notfoundpicture.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

QImage NotFoundPicture(const QString& userFolder)
{
    QImage image(QDir(userFolder).absoluteFilePath(QStringLiteral("../NotFound.bmp")));
    if (image.isNull()) {
        image = QImage(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0xD8, 0xD8, 0xD8));
    }
    return image;
}

QImage PictureOrNotFound(const QImage& read, const QString& path, const QString& userFolder)
{
    return read.isNull() && !QFileInfo::exists(path) ? NotFoundPicture(userFolder) : read;
}

QImage ScreenPicture(const QString& path, const QString& userFolder, int longestSide)
{
    struct Kept {
        qint64 size = -1;
        QDateTime modified;
        int side = 0;
        QImage image;
    };
    static QHash<QString, Kept> kept;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return PictureOrNotFound(QImage(), path, userFolder);
    const auto it = kept.constFind(path);
    if (it != kept.cend() && it->size == info.size() && it->modified == info.lastModified() && it->side == longestSide) return it->image;
    QImageReader reader(path);
    QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > longestSide) {
        size.scale(longestSide, longestSide, Qt::KeepAspectRatio);
        reader.setScaledSize(size);  // decoded small where the format allows it
    }
    QImage image = reader.read();
    if (!image.isNull() && std::max(image.width(), image.height()) > longestSide)
        image = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A few pictures are kept: a header holds some, the chooser shows one header at a time.
    if (kept.size() >= 64) kept.clear();
    kept.insert(path, Kept{info.size(), info.lastModified(), longestSide, image});
    return image;
}
