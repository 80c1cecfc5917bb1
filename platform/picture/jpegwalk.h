#pragma once
// Whether a JPEG is whole, told from its markers without decoding its pixels, the one judgement
// of both programs: the segments are walked by their lengths from the start marker, and the
// entropy-coded data after each scan header up to the next marker (0xFF followed by neither 0x00
// nor a restart marker), to the end marker after a scan. What follows that end (a video a phone
// appends) is no part of the picture; an end marker added after a cut inside a segment does not
// make it whole. A file is read once, forward, through a window. Any thread.
#include <QSize>
#include <QtGlobal>

enum class JpegWalk {
    Whole,    // start marker, a frame, at least one scan, the end marker
    Cut,      // ends before its end marker (inside a segment or a scan)
    // Ends inside the data of a scan after which every component's every coefficient has been
    // sent, with no end marker: as some cameras and copies leave a whole photo. Whole when that
    // scan's data reaches its last block, which only a decode tells (JpegDecodesWhole).
    EndsInLastScan,
    Broken,   // a marker or segment no decoder takes (no frame, a scan before it, bad lengths)
    NotJpeg,  // does not start with the start-of-image marker
};

// What a decoder learns of a JPEG before it decodes: its frame header and its first scan's.
struct JpegHeader {
    uchar frameMarker = 0;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    QSize size;
    int components = 0;
    uchar sampling[4] = {};  // each component's horizontal (high nibble) and vertical factors
    int firstScanComponents = 0;
};

// Reads the markers of the JPEG in the file open at fd (its offset is not used) from its start to
// its first scan header and no further, through a small window: a few reads of the header, none of
// the picture's data. False when they do not reach a scan header after a frame header as the walk
// reads them (a broken or cut header, or one only a decoder's leniency reads).
bool ReadJpegHeader(int fd, JpegHeader* header);

// Walks the markers of a JPEG held in data: the segments by their lengths, and the entropy-coded
// data after each scan header up to the next marker (0xFF followed by neither 0x00 nor a restart
// marker). frame: the width and height of the frame header when one was read.
JpegWalk WalkJpegStructure(const char* data, qint64 size, QSize* frame = nullptr);

// Walks the file open at fd (a regular file; its offset is not used) the same way, reading it
// once in windows. Cut for what is no regular file.
JpegWalk WalkJpegFile(int fd, QSize* frame = nullptr);

// Walks the file open at fd as WalkJpegFile does, and writes every byte of it to sink (a file
// open for writing at its start) as it is read, so that a picture judged and copied is read once
// and the copy holds the very bytes judged. When the walk ends Whole, the rest of the file (what
// follows the end marker too) is written as well and *copied tells whether the whole file went
// out (false on a failed read or write, or a file that ended before its size); the same for a walk
// that EndsInLastScan. For any other
// walk the sink holds a part of the file: the caller throws it away.
JpegWalk WalkJpegFileCopying(int fd, int sink, bool* copied, QSize* frame = nullptr);
