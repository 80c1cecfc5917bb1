#pragma once
// Drawing an embedded object kept in a file of the album: the object's own file, shown by a
// picture of it. Pictures and SVG drawings are drawn themselves; any other kind as its icon and
// file name. Nothing is attached to the album document by drawing (each draw reads the file
// again and keeps nothing). UI thread.
#include <QRect>
#include <QString>

class QPainter;

// Draws the object of file into target: trimmed to fill it with the album view's trim option on,
// otherwise fitted into it (centred with the centre option on). position is where the object
// stands on the page (kept for the callers; the picture needs only the target). 1 on success; 0
// when the file cannot be read, after message 62593 (error icon).
int DrawOleObjectFile(QPainter* painter, const QString& file, const QRect& target, const QRect& position);
