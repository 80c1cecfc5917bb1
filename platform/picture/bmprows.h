#pragma once
// A BMP read a row at a time from the file, for a picture too large to decode whole: the memory
// is a band of the file's rows, whatever the picture's size. The kinds Qt's reader takes: the
// old 12-byte header and the 40- to 124-byte ones; 1, 4 and 8 bits through a palette
// (uncompressed or RLE), 16 and 32 bits plain or by their bit masks (alpha too), 24 bits.
//
// Every size and offset is checked against the file before it is used: a header that lies is
// refused, a file that ends early is damaged. No windows, no shared state: any thread.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace bmprows {

struct Layout {
    int width = 0, height = 0;
    bool bottomUp = true;    // rows stored from the last to the first (a positive height)
    int bits = 0;
    int compression = 0;     // 0 none, 1 RLE8, 2 RLE4, 3 and 6 bit masks
    qint64 pixelOffset = 0;  // where the rows (or the RLE data) start
    qint64 stride = 0;       // bytes a stored row takes, padding included
    qint64 fileSize = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha (16 and 32 bits)
    std::vector<uint32_t> palette;  // 0xAABBGGRR
};

// The header of the BMP open at fd (read with pread; the offset is not used). False with *why
// set (Japanese, for the summaries) when it is none this reader takes or it lies about its size.
bool ReadLayout(int fd, qint64 fileSize, Layout* layout, QString* why);

// True when the rows come from the last to the first (RLE data is stored that way): a sink that
// needs them from the top takes them staged.
inline bool RowsComeBottomUp(const Layout& l) { return (l.compression == 1 || l.compression == 2) && l.bottomUp; }

// Every row once, pixels as 0xAABBGGRR, from the top unless RowsComeBottomUp. row returns false
// to stop (its sink failed). False with *why set when the data is cut short or damaged, or the
// decode was stopped (DecodeStopped).
bool ReadRows(int fd, const Layout& layout, const std::function<bool(int y, const uint32_t* abgr)>& row, QString* why);

}  // namespace bmprows
