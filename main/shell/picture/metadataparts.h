#pragma once
// The parts of a picture file that hold its description (EXIF, XMP, IPTC, its comment and colour
// profile), gathered into a small file of the same kind without reading the picture's data: a
// JPEG up to its first scan (its APP segments), a PNG's chunks but its image data (walked by their
// lengths), a TIFF's first directory with the EXIF, GPS and interoperability ones below it (walked
// by their offsets, their values moved next to them), a WebP's chunks but its image data. A
// picture of hundreds of MB costs a few KB read. Another kind is read up to kMaxMetadataBytes from
// its start, as is a file whose parts cannot be walked (nothing of a TIFF's directories past that).
//
// Outside input: every length and offset is checked against the file's size before it is read,
// a directory is read once however often it is named, and what is gathered never exceeds
// kMaxMetadataBytes (a part that would pass it is left out). No windows: any thread.
#include <QByteArray>
#include <QtGlobal>

#include <functional>

inline constexpr qint64 kMaxMetadataBytes = 16LL * 1024 * 1024;

// Reads up to max bytes at offset into `into`; the count read, 0 at the end, -1 on an error.
using MetadataReadAt = std::function<qint64(qint64 offset, char* into, qint64 max)>;

// The description's parts of the file of `size` bytes that readAt reads, as a file exiv2 reads
// (empty when there is nothing to read).
QByteArray MetadataPartsOf(const MetadataReadAt& readAt, qint64 size);
// The same of a file's bytes in memory.
QByteArray MetadataPartsOf(const QByteArray& bytes);
// The same of an open file descriptor, read where it is (pread: its position stays).
QByteArray MetadataPartsOfDescriptor(int fd);
