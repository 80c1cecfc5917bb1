#pragma once
// Pictures drawn in code for the picture tests: small JPEGs with the EXIF tags a test needs
// (written through exiv2), and damaged copies of them.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <map>
#include <string>

namespace picturetest {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Four solid quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, size.width() - w, h, Qt::green);
    p.fillRect(0, h, w, size.height() - h, Qt::blue);
    p.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// A two-colour picture (1 bit a pixel, a palette of two colours) as a scanner or a drawing program
// saves one: the left half dark red, the right half a checker of one pixel of each colour, whose
// mean is kTwoColourMean once it is made smaller. Saved as a PNG or BMP it keeps that form.
const QColor kTwoColourLeft(200, 30, 30), kTwoColourRight(20, 40, 220), kTwoColourMean(110, 35, 125);
inline QImage twoColours(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({kTwoColourLeft.rgb(), kTwoColourRight.rgb()});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, x < size.width() / 2 ? 0 : (x + y) % 2);
    return image;
}
// Whether bytes are a PNG of one bit a pixel with a palette (its header's depth and colour type).
inline bool isTwoColourPng(const QByteArray& bytes) { return bytes.startsWith("\x89PNG") && bytes.size() > 26 && bytes[24] == 1 && bytes[25] == 3; }
// The mean colour of the 4 x 4 pixels from (x, y).
inline QColor meanAround(const QImage& image, int x, int y)
{
    int r = 0, g = 0, b = 0;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
            const QRgb p = image.pixel(x + dx, y + dy);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    return QColor(r / 16, g / 16, b / 16);
}

inline bool saveJpeg(const QImage& image, const QString& path, int quality = 95)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter w(path, "jpeg");
    w.setQuality(quality);
    return w.write(image);
}

// Sets EXIF tags ("Exif.Image.Orientation" -> "6", "Exif.Photo.DateTimeOriginal" -> text) as
// exiv2 types them by key.
inline void tagExif(const QString& path, const std::map<std::string, std::string>& tags)
{
    Exiv2::XmpParser::initialize();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, value] : tags) {
        if (key == "Exif.Image.Orientation") exif[key] = uint16_t(std::stoi(value));
        else exif[key] = value;
    }
    image->writeMetadata();
}

inline QString makeJpeg(const QString& path, QSize size, const std::map<std::string, std::string>& tags = {})
{
    saveJpeg(quadrants(size), path);
    if (!tags.empty()) tagExif(path, tags);
    return path;
}

// Every EXIF tag by key, without the pointers to sub-blocks (their offsets move when a block is
// rewritten; what they point to is compared tag by tag).
inline std::map<std::string, std::string> readExif(const QString& path)
{
    std::map<std::string, std::string> out;
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    for (const auto& d : image->exifData()) {
        const std::string key = d.key();
        if (key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag") continue;
        out[key] = d.toString();
    }
    return out;
}

// The bytes of a JPEG from its first start-of-scan marker on (the image data).
inline QByteArray scanData(const QByteArray& jpeg)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const uchar m = uchar(jpeg[pos + 1]);
        if (m == 0xDA) return jpeg.mid(pos);
        pos += 2 + ((uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]));
    }
    return {};
}

inline bool near(QRgb a, QColor b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// --- EXIF blocks written by hand, to damage them precisely ---
struct IfdEntry {
    quint16 tag, type;
    quint32 count, value;
};
inline void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void put32(QByteArray& b, quint32 v) { put16(b, quint16(v & 0xFFFF)); put16(b, quint16(v >> 16)); }
inline QByteArray ifd(const std::vector<IfdEntry>& entries, quint32 next, quint16 countOverride = 0)
{
    QByteArray b;
    put16(b, countOverride ? countOverride : quint16(entries.size()));
    for (const auto& e : entries) {
        put16(b, e.tag);
        put16(b, e.type);
        put32(b, e.count);
        put32(b, e.value);
    }
    put32(b, next);
    return b;
}
// A JPEG whose APP1 holds the given little-endian TIFF block, the image data from clean.
inline QByteArray withExifBlock(const QByteArray& cleanJpeg, const QByteArray& tiff)
{
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    out.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xFF));
    out += app1;
    // Drop the clean file's own APP segments before its first other marker.
    int pos = 2;
    while (pos + 4 <= cleanJpeg.size() && (uchar(cleanJpeg[pos + 1]) & 0xF0) == 0xE0)
        pos += 2 + ((uchar(cleanJpeg[pos + 2]) << 8) | uchar(cleanJpeg[pos + 3]));
    return out + cleanJpeg.mid(pos);
}

}  // namespace picturetest
