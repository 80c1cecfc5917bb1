#pragma once
// Writing pictures from pixels: JPEG and BMP, as the photo code saves them. Any thread; the
// pending image comments (imagecomments.h) are written into a JPEG as it is saved.
//
// Results keep the imaging library's habit: 1 success, kPictureNothingToSave for an empty
// picture, kPictureWriteFailed when the file could not be written (an existing file of that name
// is then left as it was: the new file is written beside it and swapped in whole).
#include <QImage>
#include <QString>

enum : int {
    kPictureNothingToSave = 0,
    kPictureWriteFailed = -1,
};

// The imaging library's format codes the callers pass and read back.
enum : int {
    kPictureFormatBmp = 6,
    kPictureFormatJpeg = 98,
    kPictureFormatPng = 75,
    kPictureFormatTiff = 3,
    kPictureFormatGif = 2,
    kPictureFormatUnknown = 0,
};

// The JPEG quality factor of the callers (2 the finest, 255 the coarsest) as a quality of the
// JPEG writer (100 the finest, 1 the coarsest): 98 - (factor - 2) * 97 / 253, rounded, with the
// factor kept within 2..255. Factor 2, what every caller passes, gives 98.
int JpegQualityFromFactor(int qualityFactor);

// Saves as JPEG with 24 bits per pixel (8 for a grey picture) and the pending image comments.
int SavePictureJpeg(const QImage& image, const QString& path, int qualityFactor = 2);
// Saves as BMP with the given bits per pixel (1, 8, 24 or 32; others mean 24).
int SavePictureBmp(const QImage& image, const QString& path, int bitsPerPixel);
// Saves in one of the format codes above (JPEG, BMP, PNG, TIFF, GIF); kPictureWriteFailed for
// an unknown code.
int SavePictureAs(const QImage& image, const QString& path, int formatCode, int bitsPerPixel, int qualityFactor);
// The format code of a file's kind as the reader sees it ("jpeg" -> 98 ...).
int PictureFormatCode(const QByteArray& readerFormat);
