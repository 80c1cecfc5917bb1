#include "notfoundpicture.h"
#include "picturesource.h"

#include <QDir>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QSaveFile>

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

namespace {
// What tells one picture file from another without reading it whole: its size, its time and
// its first and last bytes. A byte-for-byte copy that keeps the time is the same picture.
QByteArray contentKey(const QFileInfo& info)
{
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    constexpr qint64 kEdge = 64 * 1024;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(f.read(kEdge));
    if (f.size() > kEdge && f.seek(std::max(kEdge, f.size() - kEdge))) hash.addData(f.read(kEdge));
    return QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' + hash.result();
}

QHash<QByteArray, QImage>& screenPictures()
{
    static QHash<QByteArray, QImage> pictures;  // by content key and side
    return pictures;
}

// The small copy kept on disk, beside the pictures but outside the folder the server gets.
QString keptCopy(const QString& userFolder, const QByteArray& key, const char* suffix)
{
    return userFolder + QStringLiteral("/STPIC_VIEW/") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) + QLatin1String(suffix);
}

struct Seen {
    qint64 size = -1;
    QDateTime modified;
    QByteArray key;
};
QHash<QString, Seen>& seenFiles()
{
    static QHash<QString, Seen> seen;  // by path: what the file was when last read
    return seen;
}

// The file's content key, noted for path (empty when it cannot be read).
QByteArray noteFile(const QString& path, const QFileInfo& info)
{
    const QByteArray key = contentKey(info);
    // A few pictures are kept: a header holds some, the chooser shows one header at a time.
    QHash<QString, Seen>& seen = seenFiles();
    if (seen.size() >= 256) seen.clear();
    seen.insert(path, Seen{info.size(), info.lastModified(), key});
    return key;
}

// The picture read from a file of size `full` kept in memory, and on disk when reading the file
// cost more than reading the copy will.
void keep(const QByteArray& key, const QByteArray& side, const QImage& image, QSize full, const QString& userFolder, int longestSide)
{
    QHash<QByteArray, QImage>& pictures = screenPictures();
    if (pictures.size() >= 64) pictures.clear();
    pictures.insert(key + side, image);
    if (!image.isNull() && !key.isEmpty() && full.isValid() && std::max(full.width(), full.height()) > longestSide &&
        QDir().mkpath(userFolder + QStringLiteral("/STPIC_VIEW"))) {
        const bool alpha = image.hasAlphaChannel();
        QSaveFile out(keptCopy(userFolder, key + side, alpha ? ".png" : ".jpg"));
        if (out.open(QIODevice::WriteOnly) && image.save(&out, alpha ? "PNG" : "JPEG", alpha ? -1 : 92)) out.commit();
        // The copies of pictures no longer shown do not pile up: the oldest go past a few hundred.
        const QFileInfoList copies = QDir(userFolder + QStringLiteral("/STPIC_VIEW")).entryInfoList(QDir::Files, QDir::Time);
        for (qsizetype i = 256; i < copies.size(); ++i) QFile::remove(copies[i].absoluteFilePath());
    }
}
}  // namespace

void KeepScreenPicture(const QString& path, const QString& userFolder, const QImage& image, QSize full, int longestSide)
{
    const QFileInfo info(path);
    if (image.isNull() || !info.isFile()) return;
    const QByteArray key = noteFile(path, info);
    if (!key.isEmpty()) keep(key, ':' + QByteArray::number(longestSide), image, full, userFolder, longestSide);
}

QImage ReadScreenSize(QImageReader& reader, int longestSide, QSize* full, QString* why)
{
    // Upright, as the photo was taken: a phone's picture stored sideways with its turn in EXIF is
    // shown and placed as the main program shows and prints it.
    reader.setAutoTransform(true);
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize stored = reader.size();
    if (full) *full = turn & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    // A PNG, TIFF or BMP too large to decode whole is decoded a band at a time straight to the size
    // shown, as the main program reads it (Qt's readers take it whole: a 16384 x 16384 TIFF of a
    // few hundred KB is a gigabyte).
    bool large = false;
    if (stored.isValid()) {
        QImage banded = ReadInBands(reader, stored.scaled(longestSide, longestSide, Qt::KeepAspectRatio).boundedTo(stored).expandedTo(QSize(1, 1)), &large);
        if (large) {
            // Decoded in stored orientation: turned as the reader turns (mirror and flip, then a
            // quarter turn clockwise).
            if (turn & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
                banded = std::move(banded).mirrored(bool(turn & QImageIOHandler::TransformationMirror), bool(turn & QImageIOHandler::TransformationFlip));
            if (turn & QImageIOHandler::TransformationRotate90) banded = banded.transformed(QTransform().rotate(90));
            return banded;
        }
    }
    QSize size = stored;
    if (size.isValid() && std::max(size.width(), size.height()) > longestSide) {
        size.scale(longestSide, longestSide, Qt::KeepAspectRatio);
        // libjpeg decodes at 1/2, 1/4 or 1/8 of the size: the largest of these that fits is taken
        // as it comes, with no scaling after a decode at a larger size.
        if (reader.format() == "jpeg")
            for (const int d : {2, 4, 8}) {
                const QSize reduced((stored.width() + d - 1) / d, (stored.height() + d - 1) / d);
                if (std::max(reduced.width(), reduced.height()) <= longestSide) {
                    size = reduced;
                    break;
                }
            }
        reader.setScaledSize(size);  // decoded small where the format allows it
    }
    QImage image;
    // A JPEG cut short or damaged inside its scan is no picture to show or place.
    ReadWholePicture(reader, &image, why);
    if (!image.isNull() && std::max(image.width(), image.height()) > longestSide)
        image = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ForgetScreenPictures() { screenPictures().clear(); }

QImage ScreenPicture(const QString& path, const QString& userFolder, int longestSide)
{
    const QHash<QString, Seen>& seen = seenFiles();
    QHash<QByteArray, QImage>& pictures = screenPictures();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return PictureOrNotFound(QImage(), path, userFolder);
    const QByteArray side = ':' + QByteArray::number(longestSide);
    const auto it = seen.constFind(path);
    if (it != seen.cend() && it->size == info.size() && it->modified == info.lastModified()) {
        const auto picture = pictures.constFind(it->key + side);
        if (picture != pictures.cend()) return *picture;
    }
    const QByteArray key = noteFile(path, info);
    if (const auto picture = pictures.constFind(key + side); picture != pictures.cend()) return *picture;
    if (pictures.size() >= 64) pictures.clear();
    // A large picture read in an earlier run: its small copy is read instead.
    for (const char* suffix : {".jpg", ".png"}) {
        const QString kept = key.isEmpty() ? QString() : keptCopy(userFolder, key + side, suffix);
        if (kept.isEmpty() || !QFileInfo(kept).isFile()) continue;
        const QImage small(kept);
        if (small.isNull()) continue;
        pictures.insert(key + side, small);
        return small;
    }
    CPictureSource picture(path);
    if (!picture.IsReadable()) {
        pictures.insert(key + side, QImage());
        return {};
    }
    QSize full;
    const QImage image = ReadScreenSize(picture.Reader(), longestSide, &full);
    keep(key, side, image, full, userFolder, longestSide);
    return image;
}
