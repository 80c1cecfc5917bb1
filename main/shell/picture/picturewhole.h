#pragma once
// Whether a picture file is whole. A JPEG's markers are walked from its start to its end-of-image
// marker, reading the file once, so that a camera photo costs about a plain read of it. A JPEG cut
// inside its scan with an end marker written after the cut walks whole, and one whose last scan
// runs to the end of the file without the end marker may be whole: only a decode tells them, at
// several times the cost of the walk. It is made for a JPEG the road that brought it in did not
// decode whole (the photo's recorded pixel count, given as judgedPixels, is not its frame's).
// Other kinds are decoded (scaled).
#include "jpegwalk.h"

#include <QtGlobal>

class CPictureSource;

#include <QSize>
#include <QString>

// False for a picture cut short or damaged, or one whose header claims more than a picture may
// have; true for a whole one. A file that cannot be read is not whole.
bool IsPictureWhole(const QString& path);

// The same judgement of a picture already opened through the one way in (source of path): a
// JPEG is walked from the very file the source holds, never opened again by its name. With
// copyTo, the JPEG's bytes are written there as they are walked (the file is read once) and
// *copied says whether copyTo holds the whole file, with the source's time; it is removed
// otherwise. Other kinds are judged by path as above and copy nothing (*copied false).
bool IsPictureWhole(CPictureSource& source, const QString& path, const QString& copyTo = {}, bool* copied = nullptr, qint64 judgedPixels = -1);
