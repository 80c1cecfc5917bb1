#include "picturebounds.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>

void AllowLargePictures() { QImageReader::setAllocationLimit(kMaxPictureMegabytes); }

QString PictureBeyondBounds(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid()) return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPicturePixels)
        return QStringLiteral("画素数 %1×%2 が上限の %3 画素を超えています。")
            .arg(QString::number(size.width()), QString::number(size.height()), QString::number(kMaxPicturePixels));
    // A format the reader does not state is decoded four bytes a pixel.
    const QImage::Format format = reader.imageFormat();
    const int depth = format == QImage::Format_Invalid ? 32 : std::max(int(QImage::toPixelFormat(format).bitsPerPixel()), 8);
    const qint64 megabytes = (pixels * depth / 8 + 1024 * 1024 - 1) / (1024 * 1024);
    // The decoding limit in force (0: none) when it is the lower bound.
    const int limit = QImageReader::allocationLimit() > 0 ? std::min(QImageReader::allocationLimit(), kMaxPictureMegabytes) : kMaxPictureMegabytes;
    if (megabytes > limit)
        return QStringLiteral("展開した大きさ %1 MB が上限の %2 MB を超えています。").arg(QString::number(megabytes), QString::number(limit));
    return {};
}
