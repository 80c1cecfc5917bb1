#pragma once
// Reading picture files for screen, print and small images, and the two geometric steps the
// photo code applies to them (trim to a target's aspect ratio, shrink to its size). No windows:
// usable from any thread (one call works on its own objects only).
//
// A picture is read at the depth it is stored in (a grey JPEG stays 8-bit grey, a palette PNG
// stays indexed) and turned to its normal viewing orientation by the EXIF orientation tag. When
// the result is to be shrunk, a JPEG is decoded at 1/2, 1/4 or 1/8 of its size where that still
// leaves at least the pixels the result needs, so a small image costs a fraction of a full decode.
//
// Every file is read through CPictureSource (picturesource.h): a regular file only, inside its
// own folder after links, its kind from its content, a drawing only from its own text after the
// reference cleaner.
//
// A file that cannot be read whole is a failure: unreadable, of an unknown or unsupported kind,
// zero bytes, damaged, a JPEG cut off before its end, or a picture larger than the reader's
// memory limit. Damaged metadata alone is not: the picture is read without its orientation.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Two loaders, one for each kind of use; both take the same steps:
//   trim: cut to the largest centred rectangle of target's aspect ratio.
//   shrink: when target is smaller than the (trimmed) picture in either direction, resize it:
//           with keepAspect to fit inside target, without it to exactly target. Never enlarges.
// A target with a side of 0 or less trims nothing and shrinks nothing. A drawing is drawn at the
// target's size (it has no pixels of its own to keep).

// For screen drawing only (a list, a dialog, a page on the screen): loads path into image; 1 on
// success, 0 on failure (image is then null). When the file itself cannot be read, its small
// image (the folder's "small/S_<title>.jpg") stands in and *standIn is set.
int LoadPictureForScreen(const QString& path, QImage& image, QSize target, bool trim, bool shrink, bool keepAspect,
                         bool* standIn = nullptr);

// A picture read for an output (a print, a PDF, an enlarged copy, a converted file): the picture
// itself at the size and turn the output needs, never a stand-in; or, with no image, why not.
// A JPEG past the readers' allocation limit is decoded within the one decode budget (straight to
// the size needed, a row at a time, when that is smaller).
struct OutputPicture {
    QImage image;
    QString why;          // empty when read
    bool noRoom = false;  // refused for the room the memory limit leaves now: it may be read later
    bool IsRead() const { return !image.isNull(); }
};
OutputPicture LoadPictureForOutput(const QString& path, QSize target, bool trim, bool shrink, bool keepAspect);
// The size LoadPictureForOutput gives without shrinking, told from the header alone (nothing
// decoded); invalid when the header tells none.
QSize OutputPictureSize(const QString& path, QSize target, bool trim);
// The same without the steps: the picture in viewing orientation, at least minimumSize when
// that is valid (a JPEG may be decoded reduced to it), else whole.
OutputPicture ReadPictureForOutput(const QString& path, QSize minimumSize = {});

// Why path is not read as a picture, in the words of messages and summaries, for a road whose
// read of it failed: what the picture door says of the file (a refused file, no picture, a JPEG
// whose decode would pass the memory budget), a header claiming more than a picture may have, a
// JPEG cut short or damaged; "画像を読み込めません" otherwise.
QString PictureFailureText(const QString& path);

// Reads one file, orientation applied, no fallback. With minimumSize valid, a JPEG, or a picture
// too large to decode whole (largepicture.h), may be decoded scaled down, but never below
// minimumSize (in viewing orientation). Null on failure and for a header claiming more than a
// picture may have.
QImage ReadPictureFile(const QString& path, QSize minimumSize = {});

// The part of a w x h picture that trimming to target keeps (in the picture's pixels): for
// w/h > r (r = target width / height) the new width is h*r truncated and the left edge
// (w - new width)/2; otherwise the new height is w/r truncated and the top edge
// (h - new height)/2. The whole picture when target has a side of 0 or less.
QRect TrimRectForTarget(QSize picture, QSize target);
// The size shrinking gives (picture unchanged when target is not smaller in either direction).
// With keepAspect each side is multiplied by the smaller of the two factors and truncated;
// a side never becomes less than 1.
QSize ShrinkSizeForTarget(QSize picture, QSize target, bool keepAspect);

// The small image of a picture file: <full folder>/small/S_<file title>.jpg.
QString SmallImagePathOf(const QString& picturePath);

// Bits per pixel the picture was stored with as the image holds it (24 for an opaque colour
// picture, 32 with alpha, 8 for grey or a palette, 1 for black and white).
int StoredBitDepth(const QImage& image);

// True when a JPEG file ends before its end-of-image marker (or has no image data at all), but
// not when it ends inside the data of a last scan that completes the picture (jpegwalk.h): that
// one is whole when it decodes whole, as the decode that follows tells. False for files that are
// not JPEGs or cannot be opened as a picture (picturesource.h).
bool IsTruncatedJpeg(const QString& path);
// The same for a file already open (its position is kept); *endless: the file has no end marker
// (a decode that finds it damaged finds it cut short).
class QFile;
bool IsTruncatedJpeg(QFile& file, bool* endless = nullptr);

// The memory an edit of a photo at its own size holds (the detail screen's turns, brightness and
// crop rewrite the whole file): the picture at 4 bytes a pixel and, for a moment, its turned or
// brightened copy as much again.
constexpr qint64 kEditBytesPerPixel = 8;
constexpr qint64 kMaxEditBytes = 512LL * 1024 * 1024;
// The most pixels a photo is edited at its own size: 67,108,864, which takes every 64-megapixel
// phone's (9248 x 6936) and 61-megapixel camera's photo; a larger one is shown reduced.
constexpr qint64 kMaxEditablePixels = kMaxEditBytes / kEditBytesPerPixel;

// A picture too large for the readers' allocation limit but within kMaxEditablePixels, decoded
// whole at its own size in viewing orientation (a JPEG, or a PNG, TIFF or BMP a band at a time); null
// for any other picture or when it does not decode whole. *noRoom: refused for the room the
// memory limit leaves now (it may be read later).
QImage ReadLargePictureWhole(const QString& path, bool* noRoom = nullptr);
