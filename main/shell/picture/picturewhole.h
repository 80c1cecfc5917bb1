#pragma once
// Whether a picture file is whole, told without decoding its pixels where its kind allows: a
// JPEG's markers are walked from its start to its end-of-image marker, reading the file once, so
// that a camera photo costs about a plain read of it. Other kinds are decoded (scaled).
// A JPEG cut inside its scan with an end marker written after the cut walks whole: only a decode
// tells it (ReadWholePicture), at several times the cost of the walk, so it is not told here.
#include "jpegwalk.h"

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
bool IsPictureWhole(CPictureSource& source, const QString& path, const QString& copyTo = {}, bool* copied = nullptr);
