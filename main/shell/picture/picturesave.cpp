/*
 * Turns pixels into picture files. The public savers pick a pixel format and quality, then meet in
 * encodeAndWrite, which builds the whole file in memory, adds the pending image comments to a JPEG
 * and hands the bytes to writeBytes. SavePictureAs chooses by format code, passing JPEG and BMP to
 * their own savers. A null picture is turned away before any conversion.
 */
#include "picturesave.h"
#include "regularfile.h"

#include "imagecomments.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

int JpegQualityFromFactor(int qualityFactor)
{
    // The clamp keeps the result within 98..1. Factor 2 gives 98, 128 gives 98 - 126 * 97 / 253 =
    // 49.7, rounded to 50, and 255 gives 1.
    const int factor = std::clamp(qualityFactor, 2, 255);
    return int(std::lround(98.0 - (factor - 2) * 97.0 / 253.0));
}

namespace {

// One bit a pixel in the picture's own two colours (a two-colour palette PNG, edited, is still red
// and blue, not black and white); a picture of more colours is dithered to black and white.
QImage withOneBit(const QImage& image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) return image;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colours;
    // Both loops stop at the third distinct colour, so a photo is usually settled within its first
    // few pixels; only a picture of one or two colours is scanned to the end.
    for (int y = 0; y < rgb.height() && colours.size() <= 2; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width() && colours.size() <= 2; ++x)
            if (!colours.contains(line[x])) colours.append(line[x]);
    }
    if (colours.size() > 2) return rgb.convertToFormat(QImage::Format_Mono);
    while (colours.size() < 2) colours.append(colours.isEmpty() ? qRgb(0, 0, 0) : colours.first());
    // The table needs two entries, so a one-colour picture has its colour entered twice. Each
    // pixel then maps to a table colour exactly and nothing is dithered.
    return rgb.convertToFormat(QImage::Format_Mono, colours);
}

// Grey and palette pictures pass through unchanged at 8 bits; others are reduced to a palette. Any
// depth but 1, 8 or 32 gives 24 bits, which drops alpha.
QImage withDepth(const QImage& image, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return withOneBit(image);
    case 8:
        if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Indexed8) return image;
        return image.convertToFormat(QImage::Format_Indexed8);
    case 32: return image.convertToFormat(QImage::Format_ARGB32);
    default: return image.convertToFormat(QImage::Format_RGB888);
    }
}

int writeBytes(const QString& path, const QByteArray& bytes)
{
    CWholeFileSave out(path);
    if (!out.open(QIODevice::WriteOnly)) return kPictureWriteFailed;
    // A short write, as on a full disk, must be cancelled: a commit would put the incomplete file
    // in place of the old one.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return kPictureWriteFailed;
    }
    return out.commit() ? 1 : kPictureWriteFailed;
}

// A negative quality leaves the writer's default. An encoding failure returns before path is
// touched.
int encodeAndWrite(const QImage& image, const QString& path, const QByteArray& format, int quality, bool jpeg)
{
    if (image.isNull()) return kPictureNothingToSave;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return kPictureWriteFailed;
    buffer.close();
    // The comments go into the finished JPEG bytes, so this step has to come after the encoding
    // and before the write. If they cannot be added, nothing is saved.
    if (jpeg && !ApplyImageCommentsToNewPicture(bytes, image.width(), image.height())) return kPictureWriteFailed;
    return writeBytes(path, bytes);
}

}  // namespace

int SavePictureJpeg(const QImage& image, const QString& path, int qualityFactor)
{
    if (image.isNull()) return kPictureNothingToSave;
    // The JPEG writer takes 0xffRRGGBB words row by row as it takes RGB888: no second picture.
    const QImage pixels = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB888);
    return encodeAndWrite(pixels, path, "jpeg", JpegQualityFromFactor(qualityFactor), true);
}

int SavePictureBmp(const QImage& image, const QString& path, int bitsPerPixel)
{
    if (image.isNull()) return kPictureNothingToSave;
    return encodeAndWrite(withDepth(image, bitsPerPixel), path, "bmp", -1, false);
}

int SavePictureAs(const QImage& image, const QString& path, int formatCode, int bitsPerPixel, int qualityFactor)
{
    if (image.isNull()) return kPictureNothingToSave;
    switch (formatCode) {
    case kPictureFormatJpeg: return SavePictureJpeg(image, path, qualityFactor);
    case kPictureFormatBmp: return SavePictureBmp(image, path, bitsPerPixel);
    // At 32 bits the picture is handed over in the format it has, not widened to ARGB32 first.
    case kPictureFormatPng: return encodeAndWrite(bitsPerPixel == 32 ? image : withDepth(image, bitsPerPixel), path, "png", -1, false);
    case kPictureFormatTiff: return encodeAndWrite(withDepth(image, bitsPerPixel), path, "tiff", -1, false);
    // GIF holds at most 256 colours, so bitsPerPixel is ignored here.
    case kPictureFormatGif: return encodeAndWrite(withDepth(image, 8), path, "gif", -1, false);
    default: return kPictureWriteFailed;
    }
}

// Case does not matter. A kind not listed gives kPictureFormatUnknown, which SavePictureAs answers
// with kPictureWriteFailed.
int PictureFormatCode(const QByteArray& readerFormat)
{
    const QByteArray f = readerFormat.toLower();
    if (f == "jpeg" || f == "jpg") return kPictureFormatJpeg;
    if (f == "bmp") return kPictureFormatBmp;
    if (f == "png") return kPictureFormatPng;
    if (f == "tiff" || f == "tif") return kPictureFormatTiff;
    if (f == "gif") return kPictureFormatGif;
    return kPictureFormatUnknown;
}
