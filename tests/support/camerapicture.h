#pragma once
// A camera-like picture for the import and delivery benchmarks: gradients, shapes and grain, so
// that it compresses as photos do.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

inline QImage cameraPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(90, 130, 170));
    g.setColorAt(1, QColor(160, 140, 100));
    p.fillRect(image.rect(), g);
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(rng->bounded(256), rng->bounded(256), rng->bounded(256)));
        p.drawEllipse(rng->bounded(size.width()), rng->bounded(size.height()), rng->bounded(400), rng->bounded(400));
    }
    p.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng->bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

// count picture files "IMG_0000.JPG", "IMG_0001.JPG", ... in folder (made when missing), taken in
// turn from four different camera pictures of size saved at quality 92; tag(path, i) runs on
// each file once it is written. The paths in order; *bytesEach: the size of the first picture.
inline QStringList writeCameraPictures(const QString& folder, int count, QSize size, const std::function<void(const QString&, int)>& tag,
                                       qint64* bytesEach = nullptr)
{
    QDir().mkpath(folder);
    QList<QByteArray> encoded;
    for (int k = 0; k < 4; ++k) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, "jpeg");
        w.setQuality(92);
        w.write(cameraPicture(size));
        encoded << bytes;
    }
    if (bytesEach) *bytesEach = encoded[0].size();
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(encoded[i % encoded.size()]) != encoded[i % encoded.size()].size()) qFatal("picture not written");
        f.close();
        if (tag) tag(path, i);
        files << path;
    }
    return files;
}
