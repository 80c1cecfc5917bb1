#pragma once
// How far two pictures differ, both shrunk to 40 x 30: the mean difference of their channels, so
// that a printed or converted picture is told from a stand-in whatever its size.
#include <QImage>

#include <cstdlib>

inline double pictureDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (40 * 30 * 3);
}
