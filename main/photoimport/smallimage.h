#pragma once
// The small image of a photo: the size rule and the decoding and encoding, which need no
// database and no window and so may run on worker threads ahead of the registration.
#include <QByteArray>
#include <QSize>
#include <QString>

#include "picturesource.h"

// The size of the small image of a w x h picture. A picture of maxPixels or fewer keeps its
// size; otherwise its longer side (its width when both are equal) becomes maxSide and the
// other follows the aspect ratio, rounded half up. A negative maxSide scales to about
// maxPixels instead.
QSize SmallImageSize(int width, int height, int maxPixels, int maxSide);

struct PreparedSmallImage {
    bool picture = false;  // the source could be read as a picture
    QByteArray bytes;      // the encoded small image (JPEG, or the picture's own kind)
    qint64 pixelCount = 0; // width x height of the picture; 0 when it is none
    QString why;           // why the source is no picture (for the summaries)
    QString kindNote;      // the content's kind when the name says another ("内容は PNG の画像です")
    PictureFileId source;  // the file it was read from
    // Refused for the room the memory limit leaves now, not for what the file is: its icon is
    // the one made for want of room (AwaitingRoomSmallImage), made again when there is room.
    bool awaitingRoom = false;
};

// Empty when path is a well-formed drawing (SVG) with a size, read from its text with every
// outside reference taken out first; else why it is none (Japanese, for the summaries).
QString DrawingRefusal(const QString& path);

// Why a well-formed drawing gets the icon as its small image (it is drawn later, apart).
QString DrawingIconReason();

// Reads source (in viewing orientation, decoded at a reduced scale where the size rule allows)
// and encodes its small image. Any thread.
PreparedSmallImage PrepareSmallImage(const QString& source, int maxPixels, int maxSide);

// A 32 x 32 stand-in small image for files that are no pictures: a white field with a sheet
// outline. Any thread (QImage only, no text).
QByteArray IconSmallImage(const QString& fileName);

// The icon as the small image of a photo refused for want of room: marked by a comment of its
// own (AwaitingRoomMark), so that the photo list makes it again from the photo later.
QByteArray AwaitingRoomSmallImage();
QByteArray AwaitingRoomMark();
// Whether the JPEG in head (a small image's first bytes) is that icon: a comment segment holding
// the mark among the segments before its first scan. A small image of the user's, or one without
// the mark, is not.
bool IsAwaitingRoomSmallImage(const QByteArray& head);
// The same for the small image file open at fd, read from its start (its offset is not used).
bool IsAwaitingRoomSmallImage(int fd);

// The 150 x 150 small image of a ".fkz" drawing, drawn by the drawing renderer. UI thread.
QByteArray DrawingSmallImage(const QString& path);
