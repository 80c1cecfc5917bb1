#pragma once
// The picture shown and copied in place of a picture whose file is missing: "NotFound.bmp" of
// the program folder (the folder that holds "User"), or a light grey box of its size when that
// file is missing too. Main thread only.
#include <QImage>
#include <QString>

class QImageReader;

QImage NotFoundPicture(const QString& userFolder);

// The picture read from path, or the stand-in when nothing was read because the file is missing
// (a file that is there but cannot be read stays a null picture).
QImage PictureOrNotFound(const QImage& read, const QString& path, const QString& userFolder);

// The picture of path as the screen shows it: read once, scaled so that its longest side is at
// most `longestSide` pixels, and kept until the file changes (its size or time), so that a large
// picture costs one reading, not one per paint; a byte-for-byte copy that keeps the file's time
// shares the reading. A picture larger than that is also kept small on disk ("STPIC_VIEW" of the
// user folder, named by the file's size, time and first and last bytes), so a later run reads
// the small copy. The stand-in when the file is missing, a null picture when it is there but
// cannot be read.
QImage ScreenPicture(const QString& path, const QString& userFolder, int longestSide = 1024);
// The reader's picture decoded so that its longest side is at most longestSide: a JPEG is
// decoded reduced by libjpeg, other formats are scaled after the decode. `full` gets the stored
// size. A null picture when it cannot be decoded, a JPEG cut short or damaged inside its scan
// too (*why then says which, as ReadWholePicture does).
QImage ReadScreenSize(QImageReader& reader, int longestSide, QSize* full = nullptr, QString* why = nullptr);
// A picture of path already read reduced (longest side at most longestSide) from a picture of
// size `full`, kept as ScreenPicture keeps what it read: its next call for path answers with it.
void KeepScreenPicture(const QString& path, const QString& userFolder, const QImage& image, QSize full, int longestSide = 1024);
// The pictures kept in memory dropped, as in a new run; the copies on disk stay.
void ForgetScreenPictures();
