#include "jpegwalk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int be16(const uchar* p) { return (p[0] << 8) | p[1]; }

bool isFrameMarker(uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool isRestart(uchar m) { return m >= 0xD0 && m <= 0xD7; }

// In entropy-coded data from p: the first 0xFF that is not a stuffed byte (0xFF 0x00) or a
// restart marker, or a 0xFF that is the last byte before end; null when there is none.
const uchar* markerInPlain(const uchar* p, const uchar* end)
{
    while (p < end) {
        p = static_cast<const uchar*>(std::memchr(p, 0xFF, size_t(end - p)));
        if (!p || p + 1 == end) return p;
        if (p[1] != 0x00 && !isRestart(p[1])) return p;
        p += 2;
    }
    return nullptr;
}

#if defined(__x86_64__)
// The markers among the 32 bytes at p (p[32] is read too): 0xFF where a byte is 0xFF and the
// byte after it is neither 0x00 nor a restart (0xD0-0xD7).
__attribute__((target("avx2"))) inline __m256i avx2Markers(const uchar* p)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i passed = _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_setzero_si256()),
                                           _mm256_cmpeq_epi8(_mm256_and_si256(next, _mm256_set1_epi8(char(0xF8))), _mm256_set1_epi8(char(0xD0))));
    return _mm256_andnot_si256(passed, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(0xFF))));
}

// The same, a block at a time without a branch per 0xFF: entropy-coded data holds a stuffed 0xFF
// every few hundred bytes, and a search per 0xFF cost about as much as the plain read of the
// photo. A byte is a marker where it is 0xFF and the byte after it is neither 0x00 nor a restart
// (0xD0-0xD7); the block's last byte has its follower in the next block's first.
__attribute__((target("avx2"))) const uchar* markerInAvx2(const uchar* p, const uchar* end)
{
    // Two blocks a step: most steps hold no marker at all.
    while (end - p > 64) {
        const __m256i low = avx2Markers(p), high = avx2Markers(p + 32);
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
            if (const unsigned mask = unsigned(_mm256_movemask_epi8(low))) return p + __builtin_ctz(mask);
            return p + 32 + __builtin_ctz(unsigned(_mm256_movemask_epi8(high)));
        }
        p += 64;
    }
    while (end - p > 32) {
        if (const unsigned mask = unsigned(_mm256_movemask_epi8(avx2Markers(p)))) return p + __builtin_ctz(mask);
        p += 32;
    }
    return markerInPlain(p, end);
}

const uchar* markerInSse2(const uchar* p, const uchar* end)
{
    const __m128i ff = _mm_set1_epi8(char(0xFF)), zero = _mm_setzero_si128();
    const __m128i f8 = _mm_set1_epi8(char(0xF8)), d0 = _mm_set1_epi8(char(0xD0));
    while (end - p > 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i passed = _mm_or_si128(_mm_cmpeq_epi8(next, zero), _mm_cmpeq_epi8(_mm_and_si128(next, f8), d0));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_andnot_si128(passed, _mm_cmpeq_epi8(v, ff))));
        if (mask) return p + __builtin_ctz(mask);
        p += 16;
    }
    return markerInPlain(p, end);
}

const uchar* markerIn(const uchar* p, const uchar* end)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? markerInAvx2(p, end) : markerInSse2(p, end);
}
#else
const uchar* markerIn(const uchar* p, const uchar* end) { return markerInPlain(p, end); }
#endif

// Bytes held in memory.
class MemoryBytes {
public:
    MemoryBytes(const char* data, qint64 size) : m_data(reinterpret_cast<const uchar*>(data)), m_size(size) {}
    qint64 size() const { return m_size; }
    bool read(qint64 pos, uchar* out, int n)
    {
        if (pos < 0 || pos + n > m_size) return false;
        std::memcpy(out, m_data + pos, size_t(n));
        return true;
    }
    qint64 findMarker(qint64 pos)
    {
        const uchar* at = markerIn(m_data + pos, m_data + m_size);
        return at ? at - m_data : -1;
    }

private:
    const uchar* m_data;
    qint64 m_size;
};

// A file read forward through one window: a camera photo is read once, in pieces, with no
// buffer of its size. A file that ends before its stated size ends where the reads end. With a
// sink, every byte read is written there once, in order, as it is read: the copy of a file holds
// the bytes that were walked (see finish()).
class FileBytes {
public:
    FileBytes(int fd, qint64 size, int sink = -1, qint64 window = kWindow)
        : m_fd(fd), m_size(size), m_sink(sink), m_windowSize(window), m_window(window, Qt::Uninitialized)
    {
    }
    qint64 size() const { return m_size; }
    bool read(qint64 pos, uchar* out, int n)
    {
        if (pos < 0 || pos + n > m_size) return false;
        if (pos < m_start || pos + n > m_start + m_length) fill(pos);
        if (pos + n > m_start + m_length) return false;
        std::memcpy(out, m_window.constData() + (pos - m_start), size_t(n));
        return true;
    }
    qint64 findMarker(qint64 pos)
    {
        while (pos < m_size) {
            if (pos < m_start || pos + 1 >= m_start + m_length) fill(pos);
            if (pos >= m_start + m_length) return -1;
            const auto* window = reinterpret_cast<const uchar*>(m_window.constData());
            const uchar* end = window + m_length;
            const uchar* at = markerIn(window + (pos - m_start), end);
            if (!at) {
                pos = m_start + m_length;
                continue;
            }
            // 0xFF as the window's last byte: what follows it decides, read with the next window.
            if (at + 1 < end || m_start + m_length >= m_size) return m_start + (at - window);
            pos = m_start + (at - window);
            fill(pos);
            if (m_length < 2) return pos;
            const uchar next = uchar(m_window.at(1));
            if (next != 0x00 && !isRestart(next)) return pos;
            pos += 2;
        }
        return -1;
    }
    // The rest of the file after the walk (what follows the end marker goes too) written to the
    // sink; false when a read or a write failed, or the file ended before its stated size.
    bool finish()
    {
        while (m_sinkOk && m_copied < m_size) fill(m_copied);
        return m_sinkOk && m_copied == m_size && m_size == m_statedSize;
    }

private:
    static constexpr qint64 kWindow = 256 * 1024;
    void fill(qint64 pos)
    {
        // Bytes skipped over (a segment longer than the window) still go to the sink in order.
        while (m_sink >= 0 && m_sinkOk && m_copied < pos && m_copied < m_size) load(m_copied);
        load(pos);
    }
    void load(qint64 pos)
    {
        m_start = pos;
        m_length = 0;
        while (m_length < m_windowSize && pos + m_length < m_size) {
            const ssize_t n = ::pread(m_fd, m_window.data() + m_length, size_t(m_windowSize - m_length), pos + m_length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_size = pos + m_length;  // shorter than it said
                break;
            }
            m_length += n;
        }
        if (m_sink >= 0 && m_sinkOk && m_start <= m_copied && m_copied < m_start + m_length) {
            const char* from = m_window.constData() + (m_copied - m_start);
            qint64 left = m_start + m_length - m_copied;
            while (left > 0) {
                const ssize_t n = ::write(m_sink, from, size_t(left));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    m_sinkOk = false;
                    return;
                }
                from += n;
                left -= n;
                m_copied += n;
            }
        }
    }
    int m_fd;
    qint64 m_size;
    const qint64 m_statedSize = m_size;
    int m_sink;
    qint64 m_windowSize;
    QByteArray m_window;
    qint64 m_start = 0, m_length = 0;
    qint64 m_copied = 0;
    bool m_sinkOk = true;
};

// Whether the scans read so far hold every coefficient of every component at full precision,
// as a decoder counts them: a Huffman-coded sequential frame when every component was in a scan,
// a progressive one when each coefficient's last scan had no bits left to send. Other frames
// (lossless, hierarchical, arithmetic) are never counted complete: their end is left to the marker.
class ScanCoverage {
public:
    void frame(uchar marker, const uchar* body, int components)
    {
        m_kind = marker == 0xC0 || marker == 0xC1 ? Sequential : marker == 0xC2 ? Progressive : Other;
        m_components = components;
        for (int c = 0; c < components; ++c) m_ids[c] = body[6 + 3 * c];
        std::memset(m_seen, 0, sizeof m_seen);
        std::memset(m_bits, -1, sizeof m_bits);
    }
    // body: a scan header (components, their ids and tables, Ss, Se, Ah/Al).
    void scan(const uchar* body)
    {
        const int n = body[0];
        const int ss = body[1 + 2 * n], se = body[2 + 2 * n], ah = body[3 + 2 * n] >> 4, al = body[3 + 2 * n] & 15;
        for (int i = 0; i < n; ++i) {
            const int c = indexOf(body[1 + 2 * i]);
            if (c < 0) {
                m_kind = Other;
                return;
            }
            m_seen[c] = true;
            if (m_kind != Progressive) continue;
            for (int k = ss; k <= se && k < 64; ++k) {
                // A refinement sends one more bit of what an earlier scan began.
                if (ah != 0 && m_bits[c][k] != ah) {
                    m_kind = Other;
                    return;
                }
                m_bits[c][k] = static_cast<signed char>(al);
            }
        }
    }
    bool complete() const
    {
        if (m_kind == Other) return false;
        for (int c = 0; c < m_components; ++c) {
            if (!m_seen[c]) return false;
            if (m_kind == Progressive)
                for (int k = 0; k < 64; ++k)
                    if (m_bits[c][k] != 0) return false;
        }
        return m_components > 0;
    }

private:
    int indexOf(uchar id) const
    {
        for (int c = 0; c < m_components; ++c)
            if (m_ids[c] == id) return c;
        return -1;
    }
    enum Kind { Other, Sequential, Progressive } m_kind = Other;
    int m_components = 0;
    uchar m_ids[4] = {};
    bool m_seen[4] = {};
    signed char m_bits[4][64];
};

// headerOnly: up to the first scan header, which ends the walk as Whole.
template <bool headerOnly = false, class Bytes>
JpegWalk walkJpeg(Bytes& b, JpegHeader* header)
{
    uchar head[2];
    if (!b.read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return JpegWalk::NotJpeg;
    ScanCoverage coverage;
    bool framed = false, scanned = false;
    qint64 pos = 2;
    for (;;) {
        uchar c;
        if (!b.read(pos, &c, 1)) return JpegWalk::Cut;
        if (c != 0xFF) return JpegWalk::Broken;
        uchar marker;
        for (;;) {  // fill bytes before the marker
            if (!b.read(pos + 1, &marker, 1)) return JpegWalk::Cut;
            if (marker != 0xFF) break;
            ++pos;
        }
        pos += 2;
        if (marker == 0xD9) return scanned ? JpegWalk::Whole : JpegWalk::Broken;
        if (marker == 0xD8 || marker == 0x00) return JpegWalk::Broken;
        if (marker == 0x01 || isRestart(marker)) continue;
        uchar field[2];
        if (!b.read(pos, field, 2)) return JpegWalk::Cut;
        const int length = be16(field);
        if (length < 2) return JpegWalk::Broken;
        if (pos + length > b.size()) return JpegWalk::Cut;
        const int bodyLength = length - 2;
        // A frame header holds at most 18 bytes, a scan header 12.
        uchar body[18];
        const bool frameMarker = isFrameMarker(marker);
        if (frameMarker || marker == 0xDA) {
            if (bodyLength < 1 || bodyLength > int(sizeof body)) return JpegWalk::Broken;
            if (!b.read(pos + 2, body, bodyLength)) return JpegWalk::Cut;
        }
        if (frameMarker) {
            if (framed || bodyLength < 6) return JpegWalk::Broken;
            const int height = be16(body + 1), width = be16(body + 3), components = body[5];
            if (width == 0 || height == 0 || components < 1 || components > 4 || bodyLength != 6 + 3 * components) return JpegWalk::Broken;
            framed = true;
            coverage.frame(marker, body, components);
            if (header) {
                header->frameMarker = marker;
                header->size = QSize(width, height);
                header->components = components;
                for (int c = 0; c < components; ++c) header->sampling[c] = body[7 + 3 * c];
            }
        }
        pos += length;
        if (marker != 0xDA) continue;
        // A scan: its header, then entropy-coded data up to the next marker.
        const int components = body[0];
        if (!framed || components < 1 || components > 4 || bodyLength != 4 + 2 * components) return JpegWalk::Broken;
        if constexpr (headerOnly) {
            header->firstScanComponents = components;
            return JpegWalk::Whole;
        }
        scanned = true;
        coverage.scan(body);
        pos = b.findMarker(pos);  // a marker, fill bytes before one, or 0xFF as the last byte
        // The file ends inside this scan's data: all of the picture when the scans so far are, and
        // this one's data runs to its last block (only a decode tells that).
        if (pos < 0 || pos + 1 >= b.size()) return coverage.complete() ? JpegWalk::EndsInLastScan : JpegWalk::Cut;
    }
}
}  // namespace

JpegWalk WalkJpegStructure(const char* data, qint64 size, QSize* frame)
{
    MemoryBytes bytes(data, size);
    JpegHeader header;
    const JpegWalk walk = walkJpeg(bytes, &header);
    if (frame && header.components > 0) *frame = header.size;
    return walk;
}

JpegWalk WalkJpegFile(int fd, QSize* frame)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return JpegWalk::Cut;
    FileBytes bytes(fd, qint64(st.st_size));
    JpegHeader header;
    const JpegWalk walk = walkJpeg(bytes, &header);
    if (frame && header.components > 0) *frame = header.size;
    return walk;
}

bool ReadJpegHeader(int fd, JpegHeader* header)
{
    *header = {};
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A window of a few pages: the segments before the frame (a camera's EXIF, its thumbnail
    // inside) are stepped over by their lengths, not read.
    FileBytes bytes(fd, qint64(st.st_size), -1, 8 * 1024);
    return walkJpeg<true>(bytes, header) == JpegWalk::Whole && header->firstScanComponents > 0;
}

JpegWalk WalkJpegFileCopying(int fd, int sink, bool* copied, QSize* frame)
{
    if (copied) *copied = false;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return JpegWalk::Cut;
    FileBytes bytes(fd, qint64(st.st_size), sink);
    JpegHeader header;
    const JpegWalk walk = walkJpeg(bytes, &header);
    if (frame && header.components > 0) *frame = header.size;
    if ((walk == JpegWalk::Whole || walk == JpegWalk::EndsInLastScan) && copied) *copied = bytes.finish();
    return walk;
}
