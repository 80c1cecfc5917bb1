#pragma once
// Drawing an embedded object kept in a file of the album: the object's own file, shown by a
// picture of it. Pictures and SVG drawings are drawn themselves; any other kind as its icon and
// file name. Nothing is attached to the album document by drawing (each draw reads the file
// again and keeps nothing). UI thread.
#include <QPoint>
#include <QRect>
#include <QString>

class QPaintDevice;
class QPainter;

// Where a paged device (printer, PDF) puts the painter's origin, from the paper's corner, in
// device pixels: the printable area's corner unless the device paints the full page. (0, 0) for
// screens and images.
QPoint PrintingOffset(const QPaintDevice* device);

// Draws the object of file into target: trimmed to fill it with the album view's trim option on,
// otherwise fitted into it (centred with the centre option on). target is measured from the
// paper's corner: on a printer it is moved by the printing offset. position is where the object
// stands on the page (kept for the callers; the picture needs only the target). 1 on success; 0
// when the file cannot be read, after message 62593 (error icon). An object that is a picture
// is drawn as itself or not at all: one that cannot be read (damaged, too large, no room for
// its decode) is named in target with why, *unread is set to why and the result is 1.
int DrawOleObjectFile(QPainter* painter, const QString& file, const QRect& target, const QRect& position, QString* unread = nullptr);

// A slot whose picture is not drawn as itself: grey with a cross, and text (why) in it.
void DrawUnreadPicture(QPainter& painter, const QRect& rect, const QString& text);
