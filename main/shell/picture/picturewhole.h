#pragma once
// Whether a picture file is whole, told without decoding its pixels where its kind allows: a
// JPEG's markers are walked from its start to its end-of-image marker, reading the file once, so
// that a camera photo costs about a plain read of it. Other kinds are decoded (scaled).
#include <QSize>
#include <QString>

enum class JpegWalk {
    Whole,    // start marker, a frame, at least one scan, the end marker
    Cut,      // ends before its end marker (inside a segment or a scan)
    Broken,   // a marker or segment no decoder takes (no frame, a scan before it, bad lengths)
    NotJpeg,  // does not start with the start-of-image marker
};

// Walks the markers of a JPEG held in data: the segments by their lengths, and the entropy-coded
// data after each scan header up to the next marker (0xFF followed by neither 0x00 nor a restart
// marker). frame: the width and height of the frame header when one was read.
JpegWalk WalkJpegStructure(const char* data, qint64 size, QSize* frame = nullptr);

// False for a picture cut short or damaged, or one whose header claims more than a picture may
// have; true for a whole one. A file that cannot be read is not whole.
bool IsPictureWhole(const QString& path);
