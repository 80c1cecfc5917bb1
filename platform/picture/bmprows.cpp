/*
 * Reads a BMP from an open descriptor and hands it to a callback as rows of 32-bit pixels.
 * ReadLayout has to succeed first: it checks the header against the file size and works out the
 * masks, palette, stride and pixel offset. ReadRows then chooses by compression: readPlainRows
 * loads bands of stored rows, while readRleRows decodes codes drawn from a ByteStream. Both index
 * the palette without a bounds test, relying on ReadLayout having sized it for the bit depth.
 * Failures return false with a message in *why, except when the callback itself ends the read.
 */
#include "bmprows.h"

#include "decodebudget.h"
#include "largepicture.h"
#include "picturesource.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace bmprows {
namespace {

// The most one band of stored rows read at once may take.
constexpr qint64 kBmpBandBytes = 16LL * 1024 * 1024;

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since p[3] << 24 as an int would overflow from 0x80 on.
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads n bytes at at; the number read (less only at the end of the file), -1 on an error.
qint64 readAt(int fd, qint64 at, void* to, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        // pread may deliver less than asked, so each pass continues after the bytes already read.
        const ssize_t r = ::pread(fd, static_cast<char*>(to) + done, size_t(n - done), off_t(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += r;
    }
    return done;
}

QString unsupported() { return QStringLiteral("画像を読み込めません（この種類の BMP は読み込めません）"); }

// A channel by its mask: shifted down and scaled to 8 bits; an empty mask gives `none`.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t most = 0;
    uint32_t none = 0;
    // With mask 0x7C00, shift is 10 and most is 31, so a field of 16 becomes 16 * 255 / 31 = 131
    // and a full field of 31 becomes 255.
    uint32_t of(uint32_t v) const { return most ? ((v & mask) >> shift) * 255 / most : none; }
};

Channel channelOf(uint32_t mask, uint32_t none)
{
    Channel c;
    c.mask = mask;
    c.none = none;
    // An empty mask has to leave here, because the loop below would never meet a set bit.
    if (!mask) return c;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    c.most = mask;
    return c;
}

}  // namespace

bool ReadLayout(int fd, qint64 fileSize, Layout* l, QString* why)
{
    *l = Layout();
    l->fileSize = fileSize;
    unsigned char head[14 + 124 + 16] = {};
    // 26 bytes are the 14-byte file header plus the smallest info header; the first 18 reach to
    // the end of the size field.
    if (fileSize < 26 || readAt(fd, 0, head, 18) != 18) {
        *why = PictureDamagedText();
        return false;
    }
    if (head[0] != 'B' || head[1] != 'M') {
        *why = unsupported();
        return false;
    }
    const uint32_t offBits = le32(head + 10);
    const uint32_t hs = le32(head + 14);
    // This list also bounds the next read: the largest size, 124, fits in head after the first 14
    // bytes.
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) {
        *why = unsupported();
        return false;
    }
    if (14 + qint64(hs) > fileSize || readAt(fd, 14, head + 14, hs) != qint64(hs)) {
        *why = PictureDamagedText();
        return false;
    }
    const unsigned char* h = head + 14;
    qint64 height = 0;
    uint32_t colours = 0;
    if (hs == 12) {
        // The 12-byte header has unsigned 16-bit sides, so its rows are always bottom up.
        l->width = le16(h + 4);
        height = le16(h + 6);
        l->bits = le16(h + 10);
    } else {
        l->width = int32_t(le32(h + 4));
        height = int32_t(le32(h + 8));
        l->bits = le16(h + 14);
        l->compression = int(le32(h + 16));
        colours = le32(h + 32);
    }
    l->bottomUp = height > 0;
    // height is 64 bits wide, so negating even the lowest 32-bit value is defined.
    height = height < 0 ? -height : height;
    if (l->width <= 0 || height <= 0 || l->width > kMaxPictureSide || height > kMaxPictureSide) {
        *why = unsupported();
        return false;
    }
    l->height = int(height);
    const int b = l->bits, c = l->compression;
    // RLE goes only with its own depth, and the masks only with 16 or 32 bits. The 64-byte header
    // is kept out because its compression 3 is a different coding.
    const bool known = (c == 0 && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) || (c == 1 && b == 8) || (c == 2 && b == 4) ||
                       ((c == 3 || c == 6) && (b == 16 || b == 32) && hs != 64);
    if (!known || (hs == 64 && c > 2)) {
        *why = unsupported();
        return false;
    }
    qint64 end = 14 + hs;
    if (c == 3 || c == 6) {
        unsigned char m[16] = {};
        if (hs >= 52) {
            // Headers from 52 bytes on carry the masks at offset 40. One of 52 has only three, so
            // the alpha mask stays 0 and pixels come out opaque.
            std::copy_n(h + 40, std::min<uint32_t>(16, hs - 40), m);
            if (hs < 56 && c != 6) m[12] = m[13] = m[14] = m[15] = 0;
        } else {
            // A 40-byte header is followed by its masks in the file, and end moves past them so
            // that the fallback pixel offset is right.
            const qint64 n = c == 6 ? 16 : 12;
            if (end + n > fileSize || readAt(fd, end, m, n) != n) {
                *why = PictureDamagedText();
                return false;
            }
            end += n;
        }
        for (int i = 0; i < 4; ++i) l->masks[i] = le32(m + 4 * i);
    } else if (b == 16) {
        // Plain 16-bit pixels hold five bits a channel; the alpha mask stays 0, which channelOf
        // turns into 255.
        l->masks[0] = 0x7C00, l->masks[1] = 0x03E0, l->masks[2] = 0x001F;
    } else if (b == 32) {
        l->masks[0] = 0x00FF0000, l->masks[1] = 0x0000FF00, l->masks[2] = 0x000000FF;
    }
    if (b <= 8) {
        const qint64 most = qint64(1) << b;
        // No count, or one too large for the depth, means a full palette: 300 colours at 4 bits
        // become 16.
        const qint64 count = colours == 0 || colours > most ? most : colours;
        const qint64 entry = hs == 12 ? 3 : 4;
        std::vector<unsigned char> raw(size_t(count * entry));
        // A palette cut off by the rows' start is as short as the file says it is.
        const qint64 got = readAt(fd, end, raw.data(), count * entry);
        if (got < entry) {
            *why = PictureDamagedText();
            return false;
        }
        // The palette gets every entry the depth can name, with opaque black where the file gives
        // none, so no pixel value can index past it.
        l->palette.assign(size_t(most), 0xFF000000u);
        for (qint64 i = 0; i < got / entry; ++i) {
            const unsigned char* p = raw.data() + i * entry;
            // Entries are stored blue first, while the output has red in the lowest byte.
            l->palette[size_t(i)] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        end += count * entry;
    }
    // An offset that points into the headers or past the file is replaced by the place where the
    // headers and palette end.
    l->pixelOffset = offBits >= 14 + hs && qint64(offBits) < fileSize ? qint64(offBits) : end;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
    // 12.
    l->stride = (qint64(l->width) * b + 31) / 32 * 4;
    if (c == 0 || c == 3 || c == 6) {
        const qint64 lastRow = (qint64(l->width) * b + 7) / 8;
        // The last stored row may lack its padding, so only its pixel bytes must be present.
        if (l->pixelOffset + l->stride * (l->height - 1) + lastRow > fileSize) {
            *why = PictureDamagedText();
            return false;
        }
    } else if (l->pixelOffset >= fileSize) {
        *why = PictureDamagedText();
        return false;
    }
    return true;
}

namespace {

bool readPlainRows(int fd, const Layout& l, const std::function<bool(int, const uint32_t*)>& row, QString* why)
{
    // A row larger than the band size still gets a band of one.
    const qint64 band = std::max<qint64>(1, kBmpBandBytes / l.stride);
    std::vector<unsigned char> buffer(size_t(std::min<qint64>(band, l.height) * l.stride));
    // This one row is refilled for each call, so a callback that keeps pixels has to copy them.
    std::vector<uint32_t> out(size_t(l.width));
    const Channel r = channelOf(l.masks[0], 0), g = channelOf(l.masks[1], 0), b = channelOf(l.masks[2], 0), a = channelOf(l.masks[3], 255);
    const bool masked = l.bits == 16 || l.bits == 32;
    for (qint64 y0 = 0; y0 < l.height; y0 += band) {
        if (DecodeStopped()) {
            *why = QStringLiteral("読込みを中断しました");
            return false;
        }
        const qint64 n = std::min(band, l.height - y0);
        // The file rows of this band lie together: from y0 down for rows stored top first, else
        // from the mirror of its last row.
        const qint64 first = l.bottomUp ? l.height - y0 - n : y0;
        // Only a band touching the end of the file is shortened here, by padding the last row may
        // lack.
        const qint64 want = std::min(n * l.stride, l.fileSize - (l.pixelOffset + first * l.stride));
        if (readAt(fd, l.pixelOffset + first * l.stride, buffer.data(), want) != want) {
            *why = PictureDamagedText();
            return false;
        }
        for (qint64 k = 0; k < n; ++k) {
            const qint64 y = y0 + k;
            // With 10 rows stored bottom up and bands of 4, the first band has first = 6, and y =
            // 0 comes from file row 9.
            const qint64 fileRow = l.bottomUp ? l.height - 1 - y : y;
            const unsigned char* p = buffer.data() + (fileRow - first) * l.stride;
            for (int x = 0; x < l.width; ++x) {
                uint32_t v = 0;
                switch (l.bits) {
                // The leftmost pixel is in the highest bit, and at 4 bits in the high half of the
                // byte.
                case 1: v = l.palette[size_t((p[x >> 3] >> (7 - (x & 7))) & 1)]; break;
                case 4: v = l.palette[size_t((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF)]; break;
                case 8: v = l.palette[p[x]]; break;
                case 16: v = le16(p + 2 * x); break;
                case 24: v = 0xFF000000u | uint32_t(p[3 * x]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x + 2]; break;
                case 32: v = le32(p + 4 * x); break;
                }
                if (masked) v = a.of(v) << 24 | b.of(v) << 16 | g.of(v) << 8 | r.of(v);
                out[size_t(x)] = v;
            }
            // *why is left alone here, so the caller must know from its own callback why the read
            // ended.
            if (!row(int(y), out.data())) return false;
        }
    }
    return true;
}

// RLE data read forward in pieces.
class ByteStream {
public:
    ByteStream(int fd, qint64 from, qint64 end) : m_fd(fd), m_at(from), m_end(end), m_buffer(64 * 1024) {}
    bool next(unsigned char* v)
    {
        if (m_pos == m_have) {
            // The end of the data and a read error look the same to the caller, which reports both
            // as damaged.
            if (m_at >= m_end) return false;
            const qint64 got = readAt(m_fd, m_at, m_buffer.data(), std::min<qint64>(qint64(m_buffer.size()), m_end - m_at));
            if (got <= 0) return false;
            m_at += got;
            m_have = got;
            m_pos = 0;
        }
        *v = m_buffer[size_t(m_pos++)];
        return true;
    }

private:
    int m_fd;
    qint64 m_at, m_end;
    std::vector<unsigned char> m_buffer;
    qint64 m_have = 0, m_pos = 0;
};

bool readRleRows(int fd, const Layout& l, const std::function<bool(int, const uint32_t*)>& row, QString* why)
{
    const bool four = l.compression == 2;
    ByteStream in(fd, l.pixelOffset, l.fileSize);
    std::vector<unsigned char> index(size_t(l.width), 0);
    std::vector<uint32_t> out(size_t(l.width));
    qint64 x = 0;
    int line = 0;
    // The row gathered so far goes out, and the next starts empty (what no code reaches stays
    // the palette's first colour).
    auto flushRow = [&]() {
        for (int i = 0; i < l.width; ++i) out[size_t(i)] = l.palette[index[size_t(i)]];
        const int y = l.bottomUp ? l.height - 1 - line : line;
        ++line;
        std::fill(index.begin(), index.end(), 0);
        return row(y, out.data());
    };
    auto put = [&](unsigned char v) {
        // Codes past the right edge are dropped but still counted: a row ends only by an end code
        // or a move, never by being full.
        if (x >= 0 && x < l.width) index[size_t(x)] = v;
        ++x;
    };
    auto damaged = [&]() {
        *why = PictureDamagedText();
        return false;
    };
    while (line < l.height) {
        if ((line & 255) == 0 && DecodeStopped()) {
            *why = QStringLiteral("読込みを中断しました");
            return false;
        }
        unsigned char count = 0, value = 0;
        if (!in.next(&count) || !in.next(&value)) return damaged();
        if (count > 0) {
            // In RLE4 the two halves of value alternate: a count of 5 with 0x12 gives 1, 2, 1, 2,
            // 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0:  // end of the line
            if (!flushRow()) return false;
            x = 0;
            break;
        case 1:  // end of the picture: the rows not reached stay empty
            // The row in progress goes out first with the codes it has, then the untouched ones,
            // so the callback still gets every row.
            while (line < l.height)
                if (!flushRow()) return false;
            return true;
        case 2: {  // a move right and down
            unsigned char dx = 0, dy = 0;
            if (!in.next(&dx) || !in.next(&dy)) return damaged();
            const qint64 keep = x + dx;
            // Each step down sends a row out. From x = 3, a move of 5 right and 2 down sends the
            // current row and an empty one, then goes on at x = 8. A move past the last row just
            // ends the picture.
            for (int i = 0; i < dy && line < l.height; ++i)
                if (!flushRow()) return false;
            x = keep;
            break;
        }
        default: {  // value codes as they stand, padded to a whole 16-bit word
            unsigned char v = 0;
            const int bytes = four ? (value + 1) / 2 : value;
            for (int i = 0; i < bytes; ++i) {
                if (!in.next(&v)) return damaged();
                if (four) {
                    put(v >> 4);
                    // An odd count leaves the last low half unused: 5 codes take 3 bytes, and the
                    // sixth half is not put.
                    if (2 * i + 1 < value) put(v & 0xF);
                } else {
                    put(v);
                }
            }
            // The pad byte must be consumed, or the following codes would be read one byte off.
            if ((bytes & 1) && !in.next(&v)) return damaged();
            break;
        }
        }
    }
    return true;
}

}  // namespace

bool ReadRows(int fd, const Layout& layout, const std::function<bool(int, const uint32_t*)>& row, QString* why)
{
    // A Layout that was never filled in stops here, before its zero stride could become a divisor.
    if (layout.width <= 0 || layout.height <= 0) {
        *why = unsupported();
        return false;
    }
    return layout.compression == 1 || layout.compression == 2 ? readRleRows(fd, layout, row, why) : readPlainRows(fd, layout, row, why);
}

}  // namespace bmprows
