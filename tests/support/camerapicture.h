#pragma once
// A camera-like picture for the import and delivery benchmarks: gradients, shapes and grain, so
// that it compresses as photos do.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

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
