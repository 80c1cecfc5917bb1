/*
 * Makes recoloured copies of a bitmap. Both public methods supply a per-pixel formula to
 * mapPixels, which walks a 32-bit copy, leaves the transparent colour alone and keeps each pixel's
 * alpha; the source is not changed.
 */
#include "shadedbitmap.h"

#include <algorithm>

namespace {

template <class Fn>
QImage mapPixels(const QImage& source, qint64 transparent, Fn fn)
{
    if (source.isNull()) return {};
    QImage copy = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (copy.isNull()) return {};
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb px = line[x];
            const qint64 rgb = px & 0xFFFFFF;
            // The comparison ignores alpha. A transparent value of -1 equals no 24-bit colour, so
            // every pixel is then mapped.
            if (rgb == transparent) continue;
            const QRgb mapped = fn(px);
            if (qint64(mapped & 0xFFFFFF) == transparent) continue;
            line[x] = (px & 0xFF000000) | (mapped & 0xFFFFFF);
        }
    }
    return copy;
}

}  // namespace

QImage CShadedBitmap::CreateGrayCopy(const QImage& source, int low, int high) const
{
    const QImage& from = source.isNull() ? m_image : source;
    const double scale = low == high ? 1.0 : 255.0 / double(high - low);
    return mapPixels(from, m_transparent, [&](QRgb px) {
        const int grey = (qRed(px) + qGreen(px) + qBlue(px)) / 3;
        // With low 128 and high 255 the scale is 255 / 127, so grey 200 becomes 99.6 + 128,
        // truncated to 227.
        const int value = std::min(255, int(grey / scale + low));
        return qRgb(value, value, value);
    });
}

QImage CShadedBitmap::CreateScaledCopy(const QImage& source, double factor) const
{
    const QImage& from = source.isNull() ? m_image : source;
    return mapPixels(from, m_transparent, [&](QRgb px) {
        // At factor 1.5 a channel of 100 becomes 150, and 200 stops at 255.
        auto ch = [&](int c) { return std::clamp(int(c * factor), 0, 255); };
        return qRgb(ch(qRed(px)), ch(qGreen(px)), ch(qBlue(px)));
    });
}
