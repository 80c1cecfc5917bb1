#include "smallimage.h"

#include "picturefile.h"
#include "picturesave.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace {
// Half away from zero, as the imaging code rounded its sizes.
int roundSide(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

QByteArray encode(const QImage& image, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg") writer.setQuality(JpegQualityFromFactor(2));
    QImage out = image;
    if (format == "jpeg" && out.hasAlphaChannel()) {
        QImage flat(out.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, out);
        out = flat;
    }
    if (!writer.write(out)) return {};
    return bytes;
}
}  // namespace

QSize SmallImageSize(int width, int height, int maxPixels, int maxSide)
{
    const double w = width, h = height;
    if (double(maxPixels) >= w * h) return {width, height};
    double nw = 0, nh = 0;
    if (w < h) {
        nh = maxSide >= 0 ? double(maxSide) : std::sqrt(double(maxPixels) * h / w);
        nw = w * nh / h;
    } else {
        nw = maxSide >= 0 ? double(maxSide) : std::sqrt(double(maxPixels) * w / h);
        nh = h * nw / w;
    }
    return {roundSide(nw), roundSide(nh)};
}

PreparedSmallImage PrepareSmallImage(const QString& source, int maxPixels, int maxSide)
{
    PreparedSmallImage out;
    QImageReader reader(source);
    reader.setAutoTransform(false);
    QSize stored = reader.size();
    const QByteArray kind = reader.format();
    if (!stored.isValid() || kind.isEmpty()) {
        out.why = QStringLiteral("not a picture");
        return out;
    }
    // The viewing orientation may swap the sides: ask the picture layer for the upright image.
    QSize target = SmallImageSize(stored.width(), stored.height(), maxPixels, maxSide);
    QImage image = ReadPictureFile(source, target);
    if (image.isNull()) {
        out.why = IsTruncatedJpeg(source) ? QStringLiteral("picture cut off before its end") : QStringLiteral("picture cannot be read");
        return out;
    }
    // Upright sides: swapped when the decoded image is turned against the stored one.
    const bool turned = (image.width() > image.height()) != (stored.width() > stored.height()) && stored.width() != stored.height();
    const QSize upright = turned ? stored.transposed() : stored;
    out.pixelCount = qint64(upright.width()) * upright.height();
    const QSize small = SmallImageSize(upright.width(), upright.height(), maxPixels, maxSide).expandedTo(QSize(1, 1));
    if (image.size() != small) image = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray format = (kind == "png" || kind == "bmp" || kind == "tiff") ? kind : QByteArray("jpeg");
    out.bytes = encode(image, format);
    if (out.bytes.isEmpty()) {
        out.why = QStringLiteral("small image cannot be encoded");
        return out;
    }
    out.picture = true;
    return out;
}

QByteArray IconSmallImage(const QString& fileName)
{
    Q_UNUSED(fileName);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QColor(96, 96, 96));
        p.drawRect(6, 2, 19, 27);
        p.drawLine(19, 2, 25, 8);
        for (int y = 12; y <= 24; y += 4) p.drawLine(10, y, 21, y);
    }
    return encode(image, "jpeg");
}
