#pragma once
// CThumbnailRenderer: a small image file drawn into a thumbnail cell - the picture scaled to fit
// the cell keeping its proportions, centred on white, with a thin grey frame. A file that is
// missing, empty, truncated or no picture gives no image; CellImage then gives the placeholder.
// Pure functions on QImage: safe on any thread.
#include <QImage>
#include <QString>

class CHeldFolder;

class CThumbnailRenderer {
public:
    // The picture in a cx x cy cell; a null image when the file cannot be read as a picture.
    // cx or cy <= 0 takes the picture's own width or height. A small image is judged within its
    // work's folder; small, the small folder as a listing held it, opens one of its files with
    // one look and one open.
    static QImage RenderThumbnail(const QString& path, int cx, int cy, const CHeldFolder* small = nullptr);
    // The text key a thumbnail of the icon made for want of room carries (IsAwaitingRoomSmallImage):
    // the list makes that small image again from its photo.
    static QString AwaitingRoomKey() { return QStringLiteral("awaiting-room"); }
    // The same from a decoded picture (null in, null out).
    static QImage RenderImage(const QImage& picture, int cx, int cy);
    // The cell shown while a row has no thumbnail, or when its picture cannot be read.
    static QImage Placeholder(int cx, int cy);
    // RenderThumbnail, or the placeholder when it fails.
    static QImage CellImage(const QString& path, int cx, int cy);
    // Where the picture of w0 x h0 goes in the cell: x, y, width, height.
    static void FitRect(int w0, int h0, int cx, int cy, int* x, int* y, int* w, int* h);
};
