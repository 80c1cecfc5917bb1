#pragma once
// Pictures of four solid quadrants (red, green / blue, yellow), whose every turn and mirror looks
// different, written quickly at any size: a TIFF with an orientation tag through libtiff, a BMP
// of the variant asked for (bits, compression, row order, header) from its own bytes, a row at a
// time. And the check that a picture shows another's quadrants in the same places.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace quadrants {

inline QRgb colourAt(int x, int y, QSize size)
{
    const bool left = x < size.width() / 2, top = y < size.height() / 2;
    return top ? (left ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (left ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
}

inline QImage image(QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) out.setPixel(x, y, colourAt(x, y, size));
    return out;
}

// A TIFF of the quadrants, 8-bit RGB in deflated strips, with the orientation tag (1 to 8; 0
// writes none).
inline bool writeTiff(const QString& path, QSize size, int orientation)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    if (orientation > 0) TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    std::vector<unsigned char> row(size_t(size.width()) * 3);
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = colourAt(x, y, size);
            row[size_t(x) * 3] = uchar(qRed(c)), row[size_t(x) * 3 + 1] = uchar(qGreen(c)), row[size_t(x) * 3 + 2] = uchar(qBlue(c));
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

struct BmpVariant {
    int bits = 24;         // 1, 4, 8, 16, 24, 32
    int compression = 0;   // 0 none, 1 RLE8, 2 RLE4, 3 bit masks
    bool topDown = false;
    int headerSize = 40;   // 12, 40 or 124
};

// The palette the quadrants take at 1, 4 and 8 bits (at 1 bit the picture is red and blue only:
// the right half takes the left's colour).
inline QList<QRgb> bmpPalette(int bits)
{
    if (bits == 1) return {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
}

// What a BMP of that variant shows: the quadrants, or at 1 bit their left halves.
inline QRgb bmpColourAt(int x, int y, QSize size, int bits)
{
    return bits == 1 ? colourAt(0, y, size) : colourAt(x, y, size);
}

namespace detail {
inline void put16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
inline void put32(QByteArray& b, quint32 v) { put16(b, int(v & 0xFFFF)), put16(b, int(v >> 16)); }

// One stored row of the variant (RLE: its codes, end of line included).
inline QByteArray bmpRow(int y, QSize size, const BmpVariant& v)
{
    const QList<QRgb> palette = bmpPalette(v.bits);
    std::vector<int> index(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x) index[size_t(x)] = int(palette.indexOf(bmpColourAt(x, y, size, v.bits)));
    QByteArray out;
    if (v.compression == 1 || v.compression == 2) {
        // Runs of one value; the few pixels around the middle in absolute mode.
        const bool four = v.compression == 2;
        const int mid = size.width() / 2 - 3;
        int x = 0;
        while (x < size.width()) {
            if (x == mid && size.width() - x >= 6) {
                out.append('\0').append(char(6));
                if (four) {
                    for (int i = 0; i < 6; i += 2) out.append(char(index[size_t(x + i)] << 4 | index[size_t(x + i + 1)]));
                    out.append('\0');  // 3 bytes: padded to a whole word
                } else {
                    for (int i = 0; i < 6; ++i) out.append(char(index[size_t(x + i)]));
                }
                x += 6;
                continue;
            }
            int n = 1;
            while (x + n < size.width() && n < 254 && index[size_t(x + n)] == index[size_t(x)] && (x + n) != mid) ++n;
            out.append(char(n)).append(char(four ? (index[size_t(x)] << 4 | index[size_t(x)]) : index[size_t(x)]));
            x += n;
        }
        out.append('\0').append('\0');
        return out;
    }
    for (int x = 0; x < size.width(); ++x) {
        const QRgb c = bmpColourAt(x, y, size, v.bits);
        switch (v.bits) {
        case 1:
            if (x % 8 == 0) out.append('\0');
            out[out.size() - 1] = char(uchar(out[out.size() - 1]) | (index[size_t(x)] << (7 - x % 8)));
            break;
        case 4:
            if (x % 2 == 0) out.append(char(index[size_t(x)] << 4));
            else out[out.size() - 1] = char(uchar(out[out.size() - 1]) | index[size_t(x)]);
            break;
        case 8: out.append(char(index[size_t(x)])); break;
        case 16:
            put16(out, v.compression == 3 ? ((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3)
                                          : ((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3));
            break;
        case 24: out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))); break;
        case 32: out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0xFF)); break;
        }
    }
    while (out.size() % 4) out.append('\0');
    return out;
}
}  // namespace detail

// A BMP of the quadrants of that variant, written a band of rows at a time.
inline bool writeBmp(const QString& path, QSize size, const BmpVariant& v = {})
{
    using namespace detail;
    QList<QRgb> palette = v.bits <= 8 ? bmpPalette(v.bits) : QList<QRgb>();
    // The old header names no number of colours: its palette has them all.
    while (v.headerSize == 12 && v.bits <= 8 && palette.size() < (1 << v.bits)) palette << qRgb(0, 0, 0);
    const int entry = v.headerSize == 12 ? 3 : 4;
    const int masks = v.compression == 3 && v.headerSize == 40 ? 12 : 0;
    const quint32 offset = quint32(14 + v.headerSize + masks + palette.size() * entry);
    QByteArray head("BM");
    put32(head, 0);  // the file's size: readers do not need it
    put32(head, 0);
    put32(head, offset);
    QByteArray info;
    if (v.headerSize == 12) {
        put32(info, 12), put16(info, size.width()), put16(info, size.height()), put16(info, 1), put16(info, v.bits);
    } else {
        put32(info, quint32(v.headerSize)), put32(info, quint32(size.width())), put32(info, quint32(v.topDown ? -size.height() : size.height()));
        put16(info, 1), put16(info, v.bits), put32(info, quint32(v.compression)), put32(info, 0), put32(info, 2835), put32(info, 2835);
        put32(info, quint32(palette.size())), put32(info, 0);
        const quint32 r = v.bits == 16 ? 0xF800 : 0x00FF0000, g = v.bits == 16 ? 0x07E0 : 0x0000FF00, b = v.bits == 16 ? 0x001F : 0x000000FF;
        if (v.headerSize > 40) {
            put32(info, v.compression == 3 ? r : 0), put32(info, v.compression == 3 ? g : 0), put32(info, v.compression == 3 ? b : 0);
            put32(info, v.compression == 3 && v.bits == 32 ? 0xFF000000 : 0);
            while (info.size() < v.headerSize) info.append('\0');
        } else if (masks) {
            put32(info, r), put32(info, g), put32(info, b);
        }
    }
    for (QRgb c : palette) {
        info.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (entry == 4) info.append('\0');
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head + info) != head.size() + info.size()) return false;
    // Rows of the same half are the same: each half's row made once.
    const QByteArray upper = bmpRow(0, size, v), lower = bmpRow(size.height() - 1, size, v);
    QByteArray band;
    for (int i = 0; i < size.height(); ++i) {
        const int y = v.topDown ? i : size.height() - 1 - i;
        band += y < size.height() / 2 ? upper : lower;
        if (band.size() > (4 << 20) || i + 1 == size.height()) {
            if (f.write(band) != band.size()) return false;
            band.clear();
        }
    }
    if (v.compression == 1 || v.compression == 2) {
        const QByteArray end("\0\1", 2);
        if (f.write(end) != 2) return false;
    }
    return f.flush();
}

// The colours at the centres of the four quadrants of image.
inline QList<QRgb> quadrantCentres(const QImage& image)
{
    const int w = image.width(), h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4), image.pixel(3 * w / 4, 3 * h / 4)};
}

// True when the two pictures are of one size and show the same colours at the centres of their
// quadrants (within what JPEG changes of a solid colour).
inline bool sameQuadrants(const QImage& a, const QImage& b, QString* why = nullptr)
{
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        if (why) *why = QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return false;
    }
    const QList<QRgb> x = quadrantCentres(a), y = quadrantCentres(b);
    for (int i = 0; i < 4; ++i) {
        const int d = std::max({std::abs(qRed(x[i]) - qRed(y[i])), std::abs(qGreen(x[i]) - qGreen(y[i])), std::abs(qBlue(x[i]) - qBlue(y[i]))});
        if (d > 40) {
            if (why) *why = QStringLiteral("quadrant %1: #%2 against #%3").arg(i).arg(x[i] & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(y[i] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            return false;
        }
    }
    return true;
}

// path decoded whole by Qt's own reader, turned as it turns it (the reference a delivered or
// converted picture is compared with), without the reader's allocation limit.
inline QImage uprightDecode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    return image;
}

}  // namespace quadrants
