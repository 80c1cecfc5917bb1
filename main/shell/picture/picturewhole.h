#pragma once
// Whether a picture file is whole, told without decoding its pixels where its kind allows: a
// JPEG's markers are walked from its start to its end-of-image marker, reading the file once, so
// that a camera photo costs about a plain read of it. Other kinds are decoded (scaled).
#include "jpegwalk.h"

#include <QSize>
#include <QString>

// False for a picture cut short or damaged, or one whose header claims more than a picture may
// have; true for a whole one. A file that cannot be read is not whole.
bool IsPictureWhole(const QString& path);
