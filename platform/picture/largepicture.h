#pragma once
// Pictures too large to decode whole within the image readers' memory limit (128 MB a picture,
// about 32 megapixels at 4 bytes a pixel). They are decoded straight to a reduced size a band of
// rows at a time, so a decode takes about the memory of its result: PNG through libpng a row at a
// time (an interlaced one through Qt's reader, whole); TIFF through libtiff, a band of strips or
// tiles at a time; BMP from its own rows (bmprows.h).
// (JPEG needs none of this: libjpeg decodes it at 1/2 to 1/8 of its size.)
//
// A header is believed only within bounds, against decompression bombs: a picture claiming more
// than kMaxPicturePixels or a side above kMaxPictureSide, or a large picture in a file far too
// small for what it claims, is refused unread.
//
// No windows, no shared state: any thread.
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

constexpr qint64 kMaxPicturePixels = 400LL * 1000 * 1000;
constexpr int kMaxPictureSide = 65000;

// True when decoding a picture of this stored size whole would pass the readers' limit.
bool IsLargePicture(QSize stored);

// True when the stored size passes the bounds above (more pixels or a longer side).
bool PictureBeyondBounds(QSize stored);

// Why a picture whose header claims `stored` in a file of fileBytes is not to be decoded at all
// (for the summaries); empty when it may be.
QString PictureSizeRefusal(QSize stored, qint64 fileBytes);

// The kinds decoded a band at a time: "png", "tiff" and "bmp", as QImageReader names them.
bool IsBandedFormat(const QByteArray& format);

// Why a large picture of another kind is not read (Japanese, for the summaries).
QString LargeKindRefusal(const QByteArray& format);

// Decodes path (format as QImageReader names it: "png", "tiff", "bmp") straight to size, in the
// picture's stored orientation (the caller applies the EXIF orientation), averaging the pixels
// each result pixel covers. A null image with *why set (Japanese) when the format cannot be
// decoded this way or the file is damaged. An interlaced PNG is read whole within a share of the
// one budget: *noRoom tells a refusal for the room the memory limit leaves now.
QImage ReadLargePicture(const QString& path, const QByteArray& format, QSize size, QString* why, bool* noRoom = nullptr);

// Converts path, a PNG, TIFF or BMP too large to decode whole, to a baseline JPEG at target at
// its own size, a band of rows at a time: the memory is a band, whatever the picture's size.
// Turned as turn says (the reader's transformation of the picture): such a picture, and a BMP
// stored in RLE, is staged in an unlinked file beside target first (the picture's size at 3 bytes
// a pixel on that disk). The JPEG carries no orientation tag; transparency is laid on white.
// False with *why set (Japanese) when it cannot be read (an interlaced PNG among them) or
// written; no target is left then.
bool ConvertLargePictureToJpeg(const QString& path, const QByteArray& format, const QString& target, int quality, QString* why,
                               QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone);

// A picture file as the delivery converts it: when path (read through CPictureSource) is a PNG,
// TIFF or BMP too large to decode whole and within the bounds above, it is converted as above,
// upright as its reader turns it, and 1 is returned, or 0 with *why set when that fails; -1 when
// path is no such picture (the caller decodes it whole as usual).
int ConvertIfLargeToJpeg(const QString& path, const QString& target, int quality, QString* why);
