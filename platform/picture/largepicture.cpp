#include "largepicture.h"
#include "bmprows.h"
#include "decodebudget.h"
#include "argtext.h"
#include "picturesource.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include <csetjmp>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <png.h>
#include <jpeglib.h>
#include <tiffio.h>

namespace {

// QImageReader's default allocation limit.
constexpr qint64 kReaderLimit = 128LL * 1024 * 1024;
// The deepest a reader decodes to: 8 bytes a pixel (16-bit colour with alpha).
constexpr qint64 kDeepestPixelBytes = 8;
// Deflate keeps at most 1032 to 1; a 1-bit picture packs 8 pixels a byte: a real file holds at
// most about 8300 pixels a byte. Far more is a header that lies.
constexpr qint64 kMaxPixelsPerByte = 10000;
// The most one band of decoded rows, or one strip libtiff decodes, may take.
constexpr qint64 kBandBytes = 16LL * 1024 * 1024;
constexpr qint64 kStripBytes = 256LL * 1024 * 1024;

// Where decoded rows go, one at a time, top to bottom, pixels as 0xAABBGGRR (libtiff's order).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's size, before the first row; false when the sink cannot take it.
    virtual bool begin(int width, int height) = 0;
    virtual void addRow(int y, const uint32_t* abgr) = 0;
    // False once a row could not be taken (the rest are then dropped).
    virtual bool ok() const { return true; }
    // True when the rows must come from the top (a sink that writes them out as they come).
    virtual bool inOrderOnly() const { return false; }
};

// Averages source rows into the result: every source pixel counts towards the result pixel it
// falls into, so nothing is skipped however much smaller the result is.
class BoxShrinker {
public:
    BoxShrinker(int sourceWidth, int sourceHeight, QSize size)
        : m_sourceHeight(sourceHeight), m_out(size, QImage::Format_ARGB32), m_column(size_t(sourceWidth)),
          m_perColumn(size_t(size.width())), m_sums(size_t(size.width()) * 4)
    {
        for (int x = 0; x < sourceWidth; ++x) {
            m_column[size_t(x)] = int(qint64(x) * size.width() / sourceWidth);
            ++m_perColumn[size_t(m_column[size_t(x)])];
        }
    }
    bool isNull() const { return m_out.isNull(); }
    // Row y of the source, pixels as 0xAABBGGRR (libtiff's order).
    void addRow(int y, const uint32_t* abgr)
    {
        const int outY = int(qint64(y) * m_out.height() / m_sourceHeight);
        if (outY != m_row) flush(outY);
        for (size_t x = 0; x < m_column.size(); ++x) {
            const uint32_t p = abgr[x];
            quint64* s = &m_sums[size_t(m_column[x]) * 4];
            s[0] += p & 0xFF;
            s[1] += (p >> 8) & 0xFF;
            s[2] += (p >> 16) & 0xFF;
            s[3] += p >> 24;
        }
        ++m_rows;
    }
    QImage result()
    {
        flush(-1);
        return m_opaque ? m_out.convertToFormat(QImage::Format_RGB32) : m_out;
    }

private:
    void flush(int next)
    {
        if (m_row >= 0 && m_rows > 0) {
            auto* line = reinterpret_cast<QRgb*>(m_out.scanLine(m_row));
            for (int x = 0; x < m_out.width(); ++x) {
                const quint64 n = quint64(m_perColumn[size_t(x)]) * quint64(m_rows);
                const quint64* s = &m_sums[size_t(x) * 4];
                auto avg = [n](quint64 v) { return int(n ? (v + n / 2) / n : 0); };
                const int a = avg(s[3]);
                if (a != 255) m_opaque = false;
                line[x] = qRgba(avg(s[0]), avg(s[1]), avg(s[2]), a);
            }
        }
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_rows = 0;
        m_row = next;
    }

    int m_sourceHeight;
    QImage m_out;
    std::vector<int> m_column;     // result column of every source column
    std::vector<int> m_perColumn;  // source columns falling into each result column
    std::vector<quint64> m_sums;   // R, G, B, A of the result row being gathered
    int m_row = -1;
    int m_rows = 0;
    bool m_opaque = true;
};

// Rows into a picture of `size` (at most the source's).
class ShrinkSink : public RowSink {
public:
    explicit ShrinkSink(QSize size) : m_size(size) {}
    bool begin(int width, int height) override
    {
        m_shrink.emplace(width, height, m_size.boundedTo(QSize(width, height)));
        return !m_shrink->isNull();
    }
    void addRow(int y, const uint32_t* abgr) override { m_shrink->addRow(y, abgr); }
    QImage result() { return m_shrink ? m_shrink->result() : QImage(); }

private:
    QSize m_size;
    std::optional<BoxShrinker> m_shrink;
};

// Rows into a baseline JPEG file at the picture's own size, alpha laid on white: memory of one
// row whatever the picture's size.
class JpegSink : public RowSink {
public:
    JpegSink(FILE* file, int quality) : m_file(file), m_quality(quality)
    {
        m_jpeg.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
        m_errors.base.output_message = [](j_common_ptr) {};
        jpeg_create_compress(&m_jpeg);
    }
    ~JpegSink() override { jpeg_destroy_compress(&m_jpeg); }
    bool begin(int width, int height) override
    {
        if (setjmp(m_errors.jump)) {
            m_failed = true;
            return false;
        }
        m_row.resize(size_t(width) * 3);
        jpeg_stdio_dest(&m_jpeg, m_file);
        m_jpeg.image_width = JDIMENSION(width);
        m_jpeg.image_height = JDIMENSION(height);
        m_jpeg.input_components = 3;
        m_jpeg.in_color_space = JCS_RGB;
        jpeg_set_defaults(&m_jpeg);
        jpeg_set_quality(&m_jpeg, m_quality, TRUE);
        jpeg_start_compress(&m_jpeg, TRUE);
        m_started = true;
        return true;
    }
    void addRow(int, const uint32_t* abgr) override
    {
        if (m_failed) return;
        OnWhite(abgr, m_row.data(), m_row.size() / 3);
        addRgbRow(m_row.data());
    }
    // A row of RGB bytes, as wide as the picture.
    void addRgbRow(const JSAMPLE* rgb)
    {
        if (m_failed) return;
        // Nothing with a destructor lives in this frame: an error jumps back here only.
        if (setjmp(m_errors.jump)) {
            m_failed = true;
            return;
        }
        JSAMPROW row = const_cast<JSAMPROW>(rgb);
        jpeg_write_scanlines(&m_jpeg, &row, 1);
    }
    bool ok() const override { return !m_failed; }
    bool inOrderOnly() const override { return true; }
    // Pixels 0xAABBGGRR laid on white, as RGB bytes.
    static void OnWhite(const uint32_t* abgr, JSAMPLE* rgb, size_t pixels)
    {
        for (size_t x = 0; x < pixels; ++x) {
            const uint32_t p = abgr[x];
            const uint32_t a = p >> 24;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (8 * c)) & 0xFF;
                rgb[x * 3 + size_t(c)] = JSAMPLE((v * a + 255 * (255 - a) + 127) / 255);
            }
        }
    }
    bool finish()
    {
        if (m_failed || !m_started) return false;
        if (setjmp(m_errors.jump)) return false;
        jpeg_finish_compress(&m_jpeg);
        return true;
    }

private:
    struct Errors {
        jpeg_error_mgr base;
        std::jmp_buf jump;
    };
    FILE* m_file;
    int m_quality;
    jpeg_compress_struct m_jpeg {};
    Errors m_errors {};
    std::vector<JSAMPLE> m_row;
    bool m_started = false;
    bool m_failed = false;
};

// Rows staged in a file of their own (unlinked: a kill leaves nothing) as RGB bytes, in any
// order, and written to out turned as turn says once all are in: a quarter turn makes the first
// row of the result out of the first column of the picture, so no row can go out before the last
// is read. The memory is a band of the result, whatever the picture's size.
class StagedSink : public RowSink {
public:
    StagedSink(int stage, JpegSink* out, QImageIOHandler::Transformations turn) : m_stage(stage), m_out(out), m_turn(turn) {}
    bool begin(int width, int height) override
    {
        m_width = width;
        m_height = height;
        m_row.resize(size_t(width) * 3);
        return true;
    }
    void addRow(int y, const uint32_t* abgr) override
    {
        if (m_failed) return;
        JpegSink::OnWhite(abgr, m_row.data(), size_t(m_width));
        m_failed = !writeAt(m_row.data(), qint64(m_row.size()), qint64(y) * m_width * 3);
    }
    bool ok() const override { return !m_failed; }
    bool finish()
    {
        if (m_failed || m_width <= 0) return false;
        const bool mirror = m_turn & QImageIOHandler::TransformationMirror, flip = m_turn & QImageIOHandler::TransformationFlip;
        const qint64 w = m_width, h = m_height;
        if (!(m_turn & QImageIOHandler::TransformationRotate90)) {
            if (!m_out->begin(int(w), int(h))) return false;
            std::vector<JSAMPLE> row(size_t(w) * 3);
            for (qint64 y = 0; y < h && m_out->ok(); ++y) {
                if (DecodeStopped() || !readAt(row.data(), qint64(row.size()), (flip ? h - 1 - y : y) * w * 3)) return false;
                if (mirror)
                    for (qint64 a = 0, b = w - 1; a < b; ++a, --b) std::swap_ranges(row.begin() + a * 3, row.begin() + a * 3 + 3, row.begin() + b * 3);
                m_out->addRgbRow(row.data());
            }
            return m_out->ok();
        }
        // A quarter turn clockwise after the mirror and the flip: the result's row oy is the
        // picture's column (mirror ? w-1-oy : oy) and its column ox the picture's row
        // (flip ? ox : h-1-ox). Whole bands of result rows, each from one read per picture row.
        const qint64 outWidth = h, outHeight = w;
        if (!m_out->begin(int(outWidth), int(outHeight))) return false;
        const qint64 band = std::max<qint64>(1, kBandBytes / (outWidth * 3));
        std::vector<JSAMPLE> rows(size_t(std::min(band, outHeight) * outWidth * 3));
        std::vector<JSAMPLE> piece(size_t(std::min(band, outHeight)) * 3);
        for (qint64 o0 = 0; o0 < outHeight && m_out->ok(); o0 += band) {
            const qint64 n = std::min(band, outHeight - o0);
            const qint64 c0 = mirror ? w - o0 - n : o0;
            for (qint64 sy = 0; sy < h; ++sy) {
                if ((sy & 1023) == 0 && DecodeStopped()) return false;
                if (!readAt(piece.data(), n * 3, (sy * w + c0) * 3)) return false;
                const qint64 ox = flip ? sy : h - 1 - sy;
                for (qint64 k = 0; k < n; ++k) {
                    const qint64 sx = c0 + k;
                    const qint64 r = (mirror ? w - 1 - sx : sx) - o0;
                    std::copy_n(piece.data() + k * 3, 3, rows.data() + (r * outWidth + ox) * 3);
                }
            }
            for (qint64 r = 0; r < n && m_out->ok(); ++r) m_out->addRgbRow(rows.data() + r * outWidth * 3);
        }
        return m_out->ok();
    }

private:
    bool writeAt(const JSAMPLE* from, qint64 n, qint64 at)
    {
        for (qint64 done = 0; done < n;) {
            const ssize_t r = ::pwrite(m_stage, from + done, size_t(n - done), off_t(at + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            done += r;
        }
        return true;
    }
    bool readAt(JSAMPLE* to, qint64 n, qint64 at)
    {
        for (qint64 done = 0; done < n;) {
            const ssize_t r = ::pread(m_stage, to + done, size_t(n - done), off_t(at + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            done += r;
        }
        return true;
    }

    int m_stage;
    JpegSink* m_out;
    QImageIOHandler::Transformations m_turn;
    int m_width = 0, m_height = 0;
    std::vector<JSAMPLE> m_row;
    bool m_failed = false;
};

// A file for StagedSink in folder: unlinked from the start where the file system allows it,
// else made and unlinked at once. -1 when none can be made.
int openStage(const QString& folder)
{
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    QByteArray name = dir + "/.rz-stage-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.constData());
    return fd;
}

QString kNoMemoryText() { return QStringLiteral("画像を読み込むためのメモリが足りません"); }
QString kStoppedText() { return QStringLiteral("読込みを中断しました"); }
QString kNotWrittenText() { return QStringLiteral("変換した画像を書き込めません"); }

// A BMP read a row at a time (bmprows.h) into sink. *bottomUp, when given: its rows come from
// the last (RLE data), which a sink taking them from the top only cannot take.
bool readBmpInto(const QString& path, RowSink* sink, QString* why, bool* bottomUp = nullptr)
{
    if (bottomUp) *bottomUp = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("画像を読み込めません");
        return false;
    }
    struct stat st {};
    bmprows::Layout layout;
    bool ok = ::fstat(fd, &st) == 0 && bmprows::ReadLayout(fd, qint64(st.st_size), &layout, why);
    if (ok && bmprows::RowsComeBottomUp(layout) && sink->inOrderOnly()) {
        if (bottomUp) *bottomUp = true;
        ok = false;
    } else if (ok && !sink->begin(layout.width, layout.height)) {
        *why = kNoMemoryText();
        ok = false;
    } else if (ok) {
        ok = bmprows::ReadRows(fd, layout, [sink](int y, const uint32_t* abgr) {
            sink->addRow(y, abgr);
            return sink->ok();
        }, why);
        if (!sink->ok()) {
            *why = kNotWrittenText();
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

QImage readBmp(const QString& path, QSize size, QString* why)
{
    ShrinkSink shrink(size);
    return readBmpInto(path, &shrink, why) ? shrink.result() : QImage();
}

struct TiffMessages {
    QString last;
};

int keepTiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* m = static_cast<TiffMessages*>(user);
    m->last = module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") + QString::fromLocal8Bit(text) : QString::fromLocal8Bit(text);
    return 1;  // handled: nothing on stderr
}

int dropTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool readTiffInto(const QString& path, RowSink* sink, QString* why)
{
    TiffMessages messages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Per handle, not the process-wide handlers: decodes run on several threads.
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepTiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropTiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kStripBytes);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options), TIFFClose);
    TIFFOpenOptionsFree(options);
    // Said in the summaries' words: the library's own text is for no user.
    auto fail = [&](const QString& text) {
        *why = text;
        return false;
    };
    if (!tif) return fail(PictureDamagedText());
    char message[1024] = {};
    TIFFRGBAImage img;
    if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&img, tif.get(), 0, message))
        return fail(QStringLiteral("画像を読み込めません（この種類の TIFF は読み込めません）"));
    // Rows in stored order: the caller turns the picture by its orientation tag.
    img.orientation = ORIENTATION_TOPLEFT;
    img.req_orientation = ORIENTATION_TOPLEFT;
    const qint64 width = img.width, height = img.height;
    if (width <= 0 || height <= 0) {
        TIFFRGBAImageEnd(&img);
        return fail(QStringLiteral("画像ではありません"));
    }
    // Whole strips (or rows of tiles) a band, as many as fit the band's memory.
    uint32_t unit = 0;
    if (TIFFIsTiled(tif.get())) TIFFGetFieldDefaulted(tif.get(), TIFFTAG_TILELENGTH, &unit);
    else TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &unit);
    const qint64 fit = qMax<qint64>(1, kBandBytes / (width * 4));
    qint64 band = qBound<qint64>(1, unit, height);
    band = band > fit ? fit : band * qMax<qint64>(1, fit / band);
    band = qMin(band, height);
    if (!sink->begin(int(width), int(height))) {
        TIFFRGBAImageEnd(&img);
        return fail(kNoMemoryText());
    }
    std::vector<uint32_t> raster(size_t(width * band));
    for (qint64 row = 0; row < height; row += band) {
        // A background read stopped (its import stopped, the program ending) ends at its band.
        if (DecodeStopped()) {
            TIFFRGBAImageEnd(&img);
            return fail(kStoppedText());
        }
        const qint64 rows = qMin(band, height - row);
        img.row_offset = int(row);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), uint32_t(width), uint32_t(rows))) {
            TIFFRGBAImageEnd(&img);
            return fail(PictureDamagedText());
        }
        for (qint64 r = 0; r < rows; ++r) sink->addRow(int(row + r), raster.data() + r * width);
        if (!sink->ok()) {
            TIFFRGBAImageEnd(&img);
            return fail(kNotWrittenText());
        }
    }
    TIFFRGBAImageEnd(&img);
    return true;
}

QImage readTiff(const QString& path, QSize size, QString* why)
{
    ShrinkSink shrink(size);
    return readTiffInto(path, &shrink, why) ? shrink.result() : QImage();
}

// libpng reports errors by a long jump: the two steps below hold no object with a destructor
// between their setjmp and the calls that may jump, and all they fill belongs to the caller.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    char message[256] = {};
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    size_t rowBytes = 0;

    ~PngRead()
    {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

void pngError(png_structp png, png_const_charp text)
{
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", text ? text : "damaged");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// The header, and the reading set up to give 8-bit RGBA rows whatever the file stores.
bool pngBegin(PngRead* r)
{
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_init_io(r->png, r->file);
    png_set_user_limits(r->png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(r->png, r->info);
    int depth = 0, colour = 0;
    png_get_IHDR(r->png, r->info, &r->width, &r->height, &depth, &colour, &r->interlace, nullptr, nullptr);
    if (r->interlace != PNG_INTERLACE_NONE) return true;  // the caller reads those whole
    png_set_strip_16(r->png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
    if (png_get_valid(r->png, r->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r->png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r->png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r->png, r->info, PNG_INFO_tRNS)) png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r->png, r->info);
    r->rowBytes = png_get_rowbytes(r->png, r->info);
    return true;
}

// Every row, one at a time, into row (rowBytes long) and on into the shrinker.
bool pngRows(PngRead* r, png_bytep row, RowSink* sink)
{
    if (setjmp(png_jmpbuf(r->png))) return false;
    for (png_uint_32 y = 0; y < r->height && sink->ok(); ++y) {
        if (DecodeStopped()) return false;
        png_read_row(r->png, row, nullptr);
        sink->addRow(int(y), reinterpret_cast<const uint32_t*>(row));  // R, G, B, A bytes: 0xAABBGGRR
    }
    return sink->ok();
}

// A PNG decoded a row at a time: the memory is a row and the result, whatever the picture's
// depth (Qt's reader holds the whole picture, 8 bytes a pixel at 16 bits a sample). Interlaced
// files set *interlaced and are left to the caller.
bool readPngInto(const QString& path, RowSink* sink, QString* why, bool* interlaced)
{
    *interlaced = false;
    PngRead r;
    auto fail = [&](const QString& text) {
        *why = text;
        return false;
    };
    r.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!r.file) return fail(QStringLiteral("画像を読み込めません"));
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) return fail(kNoMemoryText());
    if (!pngBegin(&r)) return fail(PictureDamagedText());
    if (r.interlace != PNG_INTERLACE_NONE) {
        *interlaced = true;
        return false;
    }
    if (r.width == 0 || r.height == 0 || r.rowBytes != size_t(r.width) * 4) return fail(QStringLiteral("画像ではありません"));
    if (!sink->begin(int(r.width), int(r.height))) return fail(kNoMemoryText());
    std::vector<png_byte> row(r.rowBytes);
    if (!pngRows(&r, row.data(), sink)) return fail(!sink->ok() ? kNotWrittenText() : DecodeStopped() ? kStoppedText() : PictureDamagedText());
    return true;
}

// A PNG decoded a row at a time: the memory is a row and the result, whatever the picture's
// depth (Qt's reader holds the whole picture, 8 bytes a pixel at 16 bits a sample). Interlaced
// files set *interlaced and are left to the caller.
QImage readPng(const QString& path, QSize size, QString* why, bool* interlaced)
{
    ShrinkSink shrink(size);
    return readPngInto(path, &shrink, why, interlaced) ? shrink.result() : QImage();
}

}  // namespace

bool IsBandedFormat(const QByteArray& format) { return format == "png" || format == "tiff" || format == "bmp"; }

bool IsLargePicture(QSize stored)
{
    return qint64(stored.width()) * stored.height() * kDeepestPixelBytes > kReaderLimit;
}

bool PictureBeyondBounds(QSize stored)
{
    return stored.width() > kMaxPictureSide || stored.height() > kMaxPictureSide ||
           qint64(stored.width()) * stored.height() > kMaxPicturePixels;
}

QString PictureSizeRefusal(QSize stored, qint64 fileBytes)
{
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (PictureBeyondBounds(stored))
        return QStringLiteral("画像が大きすぎるため、読み込めません（ヘッダーの示す大きさ %1 × %2 画素は、画像として扱える大きさを超えています）")
            .arg(rz::argText(stored.width()), rz::argText(stored.height()));
    if (IsLargePicture(stored) && fileBytes >= 0 && pixels > qMax<qint64>(fileBytes, 1) * kMaxPixelsPerByte)
        return QStringLiteral("画像が壊れているため、読み込めません（%1 バイトのファイルには、ヘッダーの示す大きさ %2 × %3 画素の画像は入りません）")
            .arg(rz::argText(fileBytes), rz::argText(stored.width()), rz::argText(stored.height()));
    return {};
}

QImage ReadLargePicture(const QString& path, const QByteArray& format, QSize size, QString* why, bool* noRoom)
{
    QString ignored;
    if (!why) why = &ignored;
    if (noRoom) *noRoom = false;
    if (size.isEmpty()) {
        *why = QStringLiteral("画像を読み込めません");
        return {};
    }
    if (format == "tiff") return readTiff(path, size, why);
    if (format == "png") {
        bool interlaced = false;
        QImage image = readPng(path, size, why, &interlaced);
        if (!interlaced) return image;
        // An interlaced picture is complete only after its last pass: Qt's reader takes it whole
        // (8 bytes a pixel at 16 bits a sample) beside the result, within a share of the one
        // budget; that share, not the reader's own limit, says whether it fits.
        QImageReader reader(path, format);
        reader.setAutoTransform(false);
        const QSize stored = reader.size();
        const bool deep = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() > 32;
        const qint64 whole = qint64(stored.width()) * stored.height() * (deep ? 8 : 4);
        const qint64 result = size == stored ? 0 : qint64(size.width()) * size.height() * 4;
        CDecodeShare share;
        if (!stored.isValid() || !share.Take(whole + result)) {
            if (noRoom) *noRoom = share.NoRoom();
            *why = share.NoRoom() ? CDecodeBudget::RefusalText() : stored.isValid() ? QStringLiteral("画像が大きすぎるため、読み込めません") : PictureDamagedText();
            return {};
        }
        reader.setAllocationLimit(int((whole + result) / (1024 * 1024) + 1));
        reader.setScaledSize(size);
        if (!reader.read(&image) || image.size() != size) {
            *why = PictureDamagedText();
            return {};
        }
        return image;
    }
    if (format == "bmp") return readBmp(path, size, why);
    *why = LargeKindRefusal(format);
    return {};
}

QString LargeKindRefusal(const QByteArray& format)
{
    return QStringLiteral("画像が大きすぎるため、読み込めません（%1 の画像は大きなものを読み込めません）").arg(QString::fromLatin1(format.toUpper()));
}

bool ConvertLargePictureToJpeg(const QString& path, const QByteArray& format, const QString& target, int quality, QString* why,
                               QImageIOHandler::Transformations turn)
{
    QString ignored;
    if (!why) why = &ignored;
    if (format != "png" && format != "tiff" && format != "bmp") {
        *why = LargeKindRefusal(format);
        return false;
    }
    FILE* file = std::fopen(QFile::encodeName(target).constData(), "wb");
    if (!file) {
        *why = QStringLiteral("変換した画像を書き込めません（%1）").arg(target);
        return false;
    }
    bool ok = false;
    bool interlaced = false;
    bool staged = false;
    int stage = -1;
    {
        JpegSink sink(file, quality);
        // Turned, or given from the last row: the rows are staged beside the target and go out
        // in the result's order.
        std::optional<StagedSink> turning;
        auto into = [&](RowSink* s) {
            if (format == "tiff") return readTiffInto(path, s, why);
            if (format == "bmp") return readBmpInto(path, s, why, &staged);
            return readPngInto(path, s, why, &interlaced);
        };
        auto stagedRun = [&]() {
            stage = openStage(QFileInfo(target).absolutePath());
            if (stage < 0) {
                *why = QStringLiteral("変換のための一時ファイルを作れません");
                return false;
            }
            turning.emplace(stage, &sink, turn);
            if (!into(&*turning)) return false;
            if (turning->finish() && sink.finish()) return true;
            if (why->isEmpty()) *why = DecodeStopped() ? kStoppedText() : kNotWrittenText();
            return false;
        };
        if (turn != QImageIOHandler::TransformationNone) {
            ok = stagedRun();
        } else {
            ok = into(&sink) && sink.finish();
            if (!ok && staged) ok = stagedRun();
        }
    }
    if (stage >= 0) ::close(stage);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        QFile::remove(target);
        if (interlaced) *why = QStringLiteral("画像が大きすぎるため、変換できません（インターレースの PNG の大きな画像は変換できません）");
    }
    return ok;
}

int ConvertIfLargeToJpeg(const QString& path, const QString& target, int quality, QString* why)
{
    CPictureSource probe(path);
    if (!probe.IsReadable() || probe.IsDrawing() || !probe.File()) return -1;
    const QSize stored = probe.Reader().size();
    if (!stored.isValid() || !IsLargePicture(stored)) return -1;
    if (const QString refusal = PictureSizeRefusal(stored, probe.FileSize()); !refusal.isEmpty()) {
        if (why) *why = refusal;
        return 0;
    }
    // Turned as every other road turns it: the written JPEG carries no orientation of its own.
    // From the very file that was judged, through its descriptor.
    return ConvertLargePictureToJpeg(QStringLiteral("/proc/self/fd/") + QString::number(probe.File()->handle()), probe.Format(), target, quality, why,
                                     probe.Reader().transformation())
               ? 1
               : 0;
}

QImage ReadInBands(QImageReader& reader, QSize size, bool* large)
{
    *large = false;
    const auto* file = qobject_cast<QFile*>(reader.device());
    const QSize stored = reader.size();
    if (!file || file->handle() < 0 || !IsBandedFormat(reader.format()) || !stored.isValid() || !IsLargePicture(stored))
        return {};
    *large = true;
    if (!PictureSizeRefusal(stored, file->size()).isEmpty()) return {};
    // Opened again through its descriptor: the file that was judged, whatever its name is now.
    return ReadLargePicture(QStringLiteral("/proc/self/fd/") + QString::number(file->handle()), reader.format(), size, nullptr);
}

namespace {
// A picture read in stored orientation turned as its reader says (mirror, flip, then a quarter
// turn, as the transformations combine).
QImage orientedAs(QImage image, QImageIOHandler::Transformations t)
{
    if (t & QImageIOHandler::TransformationMirror) image = image.mirrored(true, false);
    if (t & QImageIOHandler::TransformationFlip) image = image.mirrored(false, true);
    if (t & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    return image;
}
}  // namespace

QImage ReadPictureWithin(const QString& path, int maxSide, const QString& within, QString* why)
{
    auto fail = [&](const QString& text) {
        if (why) *why = text;
        return QImage();
    };
    CPictureSource source(path, within);
    if (!source.IsReadable()) return fail(source.Why());
    QImageReader& reader = source.Reader();
    const QSize bound(qMax(1, maxSide), qMax(1, maxSide));
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize want = stored.width() > bound.width() || stored.height() > bound.height()
                               ? stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                               : stored;
        if (source.IsDrawing()) {
            reader.setScaledSize(BoundedDrawingSize(want));
        } else {
            if (!PictureSizeRefusal(stored, source.FileSize()).isEmpty()) return fail(QStringLiteral("画像が大きすぎます"));
            if (want != stored) {
                const QByteArray format = source.Format();
                if (IsBandedFormat(format) && source.File()) {
                    const QImageIOHandler::Transformations t = reader.transformation();
                    // From the very file that was judged, through its descriptor.
                    const QImage banded = ReadLargePicture(QStringLiteral("/proc/self/fd/") + QString::number(source.File()->handle()), format, want, nullptr);
                    if (banded.isNull()) return fail(QStringLiteral("画像を読み込めません"));
                    return orientedAs(banded, t);
                }
                reader.setScaledSize(want);
            }
        }
    }
    reader.setAutoTransform(true);
    QImage image;
    QString unread;
    if (!ReadWholePicture(reader, &image, &unread)) return fail(unread);
    return image;
}
