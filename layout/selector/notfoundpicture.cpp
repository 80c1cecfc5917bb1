#include "notfoundpicture.h"

#include <QDir>
#include <QFileInfo>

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
