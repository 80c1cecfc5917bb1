/*
 * Cuts a picture file down to the bytes that hold its metadata, in a form that still reads as a
 * file of its kind. MetadataPartsOf recognises the kind by the first 16 bytes and hands over to a
 * walker for JPEG, PNG, TIFF or WebP, which fetches what it needs through Reader. When a JPEG or
 * TIFF walk yields nothing, or the kind is another one, the result is the start of the file up to
 * kMaxMetadataBytes. Lengths and offsets in the file are checked against its size before they are
 * followed.
 */
#include "metadataparts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Reader {
public:
    // Keeps a reference to the callback, so a Reader must not outlive it.
    Reader(const MetadataReadAt& readAt, qint64 size) : m_readAt(readAt), m_size(size) {}
    qint64 size() const { return m_size; }
    // Exactly length bytes at offset, or nothing.
    QByteArray at(qint64 offset, qint64 length) const
    {
        // Compared by subtraction, since offset + length could overflow with values taken from a
        // file.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset) return {};
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        for (qint64 done = 0; done < length;) {
            // The callback may deliver less than asked, so reading goes on until the length is
            // reached; an error or an early end discards everything.
            const qint64 n = m_readAt(offset + done, bytes.data() + done, length - done);
            if (n <= 0) return {};
            done += n;
        }
        return bytes;
    }

private:
    const MetadataReadAt& m_readAt;
    qint64 m_size;
};

// The casts to uchar matter where char is signed: a byte of 0xFF would otherwise spread ones over
// the higher bits.
quint32 be32(const char* p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | uchar(p[3]);
}
quint32 le32(const char* p)
{
    return (quint32(uchar(p[3])) << 24) | (quint32(uchar(p[2])) << 16) | (quint32(uchar(p[1])) << 8) | uchar(p[0]);
}

// A JPEG up to its first scan, closed by an end marker: every APP segment comes before it.
QByteArray jpegParts(const Reader& r)
{
    // Starts after the two-byte start marker. Each break below returns nothing, and the caller
    // then takes the start of the file instead.
    qint64 pos = 2;
    while (pos + 4 <= r.size()) {
        const QByteArray head = r.at(pos, 4);
        if (head.size() != 4 || uchar(head[0]) != 0xFF) break;
        const uchar marker = uchar(head[1]);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone, without a length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9) break;
        // The length counts its own two bytes but not the marker: a length of 16 moves on by 18,
        // and one below 2 cannot be right.
        const int length = (uchar(head[2]) << 8) | uchar(head[3]);
        if (length < 2) break;
        pos += 2 + length;
        if (marker == 0xDA) {
            if (pos > r.size() || pos > kMaxMetadataBytes) break;
            return r.at(0, pos) + QByteArray("\xFF\xD9", 2);
        }
    }
    return {};
}

// A PNG's chunks but its image data and those after its end.
QByteArray pngParts(const Reader& r)
{
    static const QByteArray kept[] = {"IHDR", "tEXt", "zTXt", "iTXt", "eXIf", "iCCP"};
    QByteArray out = r.at(0, 8);
    // A chunk is 12 bytes besides its data: length, type and checksum. One with 20 bytes of data
    // moves on by 32. Damage ends the walk, and what was kept so far is still returned.
    for (qint64 pos = 8; pos + 12 <= r.size();) {
        const QByteArray head = r.at(pos, 8);
        if (head.size() != 8) break;
        const qint64 length = be32(head.constData());
        if (length > 0x7FFFFFFF || length > r.size() - pos - 12) break;
        const QByteArray type = head.mid(4, 4);
        if (type == "IEND") break;
        // The last 12 bytes in the sum reserve room for the closing chunk. A chunk too big for the
        // limit is skipped, and smaller ones after it may still fit.
        if (std::find(std::begin(kept), std::end(kept), type) != std::end(kept) && out.size() + 12 + length + 12 <= kMaxMetadataBytes) {
            // Copied together with its checksum, which stays valid because the data is unchanged.
            const QByteArray chunk = r.at(pos, 12 + length);
            if (chunk.isEmpty()) break;
            out += chunk;
        }
        pos += 12 + length;
    }
    return out + QByteArray("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);
}

// A TIFF's first directory and those it points to for EXIF, GPS and interoperability, written
// anew with their values after each of them; the picture's strips and tiles stay behind (their
// offsets point past the end, where a reader finds nothing).
class TiffParts {
public:
    TiffParts(const Reader& r, bool little) : m_r(r), m_little(little) {}

    // Copies the four header bytes and leaves the offset of the first directory blank until copy
    // has told where that directory went.
    QByteArray build(quint32 first)
    {
        m_out = m_r.at(0, 4);
        m_out += QByteArray(4, '\0');
        const quint32 at = copy(first, 0);
        if (at == 0) return {};
        put32(m_out, 4, at);
        return m_out;
    }

private:
    quint16 get16(const char* p) const { return m_little ? quint16(uchar(p[0]) | (uchar(p[1]) << 8)) : quint16((uchar(p[0]) << 8) | uchar(p[1])); }
    quint32 get32(const char* p) const { return m_little ? le32(p) : be32(p); }
    static qint64 typeSize(quint16 type)
    {
        switch (type) {
        case 1: case 2: case 6: case 7: return 1;  // BYTE ASCII SBYTE UNDEFINED
        case 3: case 8: return 2;                  // SHORT SSHORT
        case 4: case 9: case 11: case 13: return 4; // LONG SLONG FLOAT IFD
        case 5: case 10: case 12: return 8;        // RATIONAL SRATIONAL DOUBLE
        // An unknown type gets size 0, which makes copy leave the entry out.
        default: return 0;
        }
    }
    static bool isPointer(quint16 tag) { return tag == 0x8769 || tag == 0x8825 || tag == 0xA005; }

    // Writes in the byte order of the file, since the copied header still announces that order.
    void put32(QByteArray& into, qsizetype at, quint32 v) const
    {
        for (int i = 0; i < 4; ++i) into[at + i] = char(m_little ? (v >> (8 * i)) & 0xFF : (v >> (8 * (3 - i))) & 0xFF);
    }

    // The directory at offset, copied to the end of the output with its values and the
    // directories it points to; its new offset, 0 when nothing of it is copied.
    quint32 copy(quint32 offset, int depth)
    {
        // Directories can point back to each other; the depth limit and the set of offsets already
        // visited end such a loop. An offset below 8 would lie inside the header.
        if (depth > 3 || offset < 8 || !m_seen.insert(offset).second) return 0;
        const QByteArray countBytes = m_r.at(offset, 2);
        if (countBytes.size() != 2) return 0;
        const int count = get16(countBytes.constData());
        if (count == 0 || count > 1000) return 0;
        const QByteArray entries = m_r.at(qint64(offset) + 2, qint64(count) * 12);
        if (entries.isEmpty()) return 0;
        // Directories and values start at even offsets, as TIFF requires.
        const qsizetype start = m_out.size() + (m_out.size() & 1);
        if (start + 2 + qint64(count) * 12 + 4 > kMaxMetadataBytes) return 0;
        // Room for all entries is reserved first, because values are appended behind it. The zero
        // fill also ends the directory: if 8 of 10 entries are kept, the four bytes after the
        // eighth are zero and read as no next directory.
        m_out.resize(start + 2 + qsizetype(count) * 12 + 4, '\0');
        std::vector<QByteArray> kept;
        std::vector<std::pair<QByteArray, quint32>> pointers;
        for (int i = 0; i < count; ++i) {
            QByteArray entry = entries.mid(i * 12, 12);
            const quint16 tag = get16(entry.constData()), type = get16(entry.constData() + 2);
            const quint32 n = get32(entry.constData() + 4);
            const qint64 bytes = typeSize(type) * qint64(n);
            if (bytes == 0 || bytes > kMaxMetadataBytes) continue;
            if (isPointer(tag)) {
                // Followed only after the loop, so this directory's own values are written before
                // the directories below it.
                if ((type == 4 || type == 13) && n == 1) pointers.push_back({entry, get32(entry.constData() + 8)});
                continue;
            }
            // Values of up to 4 bytes sit in the entry itself and move with it. A text of 20 bytes
            // is stored elsewhere, so it is copied and the entry gets its new offset.
            if (bytes > 4) {
                if (m_out.size() + 1 + bytes > kMaxMetadataBytes) continue;
                const QByteArray value = m_r.at(get32(entry.constData() + 8), bytes);
                // An unreadable value costs only its own tag.
                if (value.isEmpty()) continue;
                if (m_out.size() & 1) m_out += '\0';
                put32(entry, 8, quint32(m_out.size()));
                m_out += value;
            }
            kept.push_back(entry);
        }
        for (auto& [entry, below] : pointers)
            if (const quint32 moved = copy(below, depth + 1)) {
                // The entry is kept only if its directory was copied, so no pointer leads to
                // nothing.
                put32(entry, 8, moved);
                kept.push_back(entry);
            }
        if (kept.empty()) return 0;
        const int n = int(kept.size());
        m_out[start] = char(m_little ? n & 0xFF : n >> 8);
        m_out[start + 1] = char(m_little ? n >> 8 : n & 0xFF);
        // The position is kept as an index, not a pointer, because appending may have moved the
        // buffer.
        for (int i = 0; i < n; ++i) std::memcpy(m_out.data() + start + 2 + i * 12, kept[size_t(i)].constData(), 12);
        return quint32(start);
    }

    const Reader& m_r;
    const bool m_little;
    QByteArray m_out;
    std::set<quint32> m_seen;
};

// A WebP's chunks but its image data; the RIFF size written for what is kept.
QByteArray webpParts(const Reader& r)
{
    static const QByteArray kept[] = {"VP8X", "ICCP", "EXIF", "XMP "};
    QByteArray out = r.at(0, 12);
    for (qint64 pos = 12; pos + 8 <= r.size();) {
        const QByteArray head = r.at(pos, 8);
        if (head.size() != 8) break;
        const qint64 length = le32(head.constData() + 4);
        const qint64 padded = length + (length & 1);
        // Tolerates a missing padding byte at the end of the file: a last chunk of 5 bytes with
        // exactly 5 left still passes.
        if (padded > r.size() - pos - 8 + (length & 1)) break;
        if (std::find(std::begin(kept), std::end(kept), head.left(4)) != std::end(kept) && out.size() + 8 + padded <= kMaxMetadataBytes) {
            // Read without the padding byte, which is then added here, so the copy is even in
            // length whether or not the file had it.
            QByteArray chunk = r.at(pos, 8 + length);
            if (chunk.isEmpty()) break;
            if (length & 1) chunk += '\0';
            out += chunk;
        }
        pos += 8 + padded;
    }
    // The RIFF size counts what follows its own field, hence 8 less than the total.
    const quint32 riff = quint32(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

QByteArray MetadataPartsOf(const MetadataReadAt& readAt, qint64 size)
{
    const Reader r(readAt, size);
    const QByteArray head = r.at(0, std::min<qint64>(size, 16));
    if (head.startsWith("\xFF\xD8")) {
        if (QByteArray parts = jpegParts(r); !parts.isEmpty()) return parts;
    } else if (head.startsWith("\x89PNG\r\n\x1A\n")) {
        return pngParts(r);
    } else if (head.size() >= 8 && (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))) {
        const bool little = head[0] == 'I';
        const quint32 first = little ? le32(head.constData() + 4) : be32(head.constData() + 4);
        if (QByteArray parts = TiffParts(r, little).build(first); !parts.isEmpty()) return parts;
    } else if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") {
        return webpParts(r);
    }
    // Still useful for a JPEG cut off before its first scan, whose metadata lies near the start.
    return r.at(0, std::min(size, kMaxMetadataBytes));
}

QByteArray MetadataPartsOf(const QByteArray& bytes)
{
    return MetadataPartsOf(
        [&bytes](qint64 offset, char* into, qint64 max) {
            const qint64 n = std::min<qint64>(max, bytes.size() - offset);
            // An offset at or past the end gives 0, which Reader takes as a failed read.
            if (n <= 0) return qint64(0);
            std::memcpy(into, bytes.constData() + offset, size_t(n));
            return n;
        },
        bytes.size());
}

// Only regular files are accepted, as the walkers need a known size and reads at arbitrary
// offsets. pread leaves the descriptor's own position where it was.
QByteArray MetadataPartsOfDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return MetadataPartsOf(
        [fd](qint64 offset, char* into, qint64 max) {
            for (;;) {
                const ssize_t n = ::pread(fd, into, size_t(max), off_t(offset));
                // A read interrupted by a signal is repeated; other errors go back as -1 and make
                // Reader give nothing.
                if (n >= 0 || errno != EINTR) return qint64(n);
            }
        },
        qint64(st.st_size));
}
