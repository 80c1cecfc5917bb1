#pragma once
// Photos of noise, each more than a megabyte as a camera writes them (a copy that large is
// stopped between its megabytes), in a folder of their own: an import of several takes seconds.
// Each set drawn from its own seed is new to a work that holds another (names and pictures).
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline QStringList writeNoisePhotos(const QString& folder, int count, quint32 seed = 3)
{
    QStringList names;
    QImage noise(1200, 1000, QImage::Format_RGB32);
    const int first = 100 + int(seed % 90) * 100;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) row[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
        }
        names << QStringLiteral("IMG_%1.JPG").arg(first + i);
        EXPECT_TRUE(noise.save(folder + names.last(), "JPG", 100));
        EXPECT_GT(QFileInfo(folder + names.last()).size(), 1 << 20);
    }
    return names;
}
