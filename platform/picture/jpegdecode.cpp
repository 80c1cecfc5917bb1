#include "jpegdecode.h"
#include "decodebudget.h"
#include "jpegwalk.h"

#include <QFileDevice>

#include <QColorSpace>
#include <QIODevice>
#include <QImageIOHandler>
#include <QtMath>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The warnings that say the picture's data is not whole: the scan ran into a marker or the file
// ended before its last block, a code no table holds, a restart marker missing. Others (bytes
// between segments, an unknown colour transform, a JFIF version) leave the picture as it was taken.
bool isDamageWarning(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_ARITH_BAD_CODE: return true;
    default: return false;
    }
}

struct DecodeErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged;
    bool endedEarly;  // the file ended before an end marker (whole only when its scans are)
};

struct DeviceSource {
    jpeg_source_mgr base;
    QIODevice* device;
    JOCTET buffer[64 * 1024];
};

// Asked at each row read and each row of blocks gathered: a background decode stopped, or whose
// share the window thread asked back, ends there.
struct DecodeProgress {
    jpeg_progress_mgr base;
    DecodeErrors* errors;
    const CDecodeShare* share;
    bool stopped;
    bool askedBack;
};

// Everything one decode holds, on the heap: libjpeg's jumps pass over no destructor.
struct DecodeState {
    jpeg_decompress_struct info;
    DecodeErrors errors;
    DeviceSource source;
    DecodeProgress progress;
};

void decodeErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<DecodeErrors*>(c->err)->jump, 1); }

void decodeProgress(j_common_ptr c)
{
    auto* p = reinterpret_cast<DecodeProgress*>(c->progress);
    p->stopped = DecodeStopped();
    p->askedBack = p->share && p->share->AskedBack();
    if (p->stopped || p->askedBack) std::longjmp(p->errors->jump, 1);
}

void decodeMessage(j_common_ptr c, int level)
{
    // Warnings only (trace messages have a level of 0 and more); nothing is printed. The end of
    // the file alone is not damage: a decoder that needs data past it says so (a marker hit).
    auto* errors = reinterpret_cast<DecodeErrors*>(c->err);
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
    else if (level < 0 && isDamageWarning(c->err->msg_code)) errors->damaged = true;
}

void decodeSilent(j_common_ptr) {}

void sourceInit(j_decompress_ptr) {}

boolean sourceFill(j_decompress_ptr info)
{
    auto* s = reinterpret_cast<DeviceSource*>(info->src);
    const qint64 got = s->device->read(reinterpret_cast<char*>(s->buffer), qint64(sizeof s->buffer));
    s->base.next_input_byte = s->buffer;
    if (got <= 0) {
        // The file ended inside the picture: an end marker stands in, as libjpeg's own sources do.
        WARNMS(info, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        s->base.bytes_in_buffer = 2;
    } else {
        s->base.bytes_in_buffer = size_t(got);
    }
    return TRUE;
}

void sourceSkip(j_decompress_ptr info, long count)
{
    auto* s = reinterpret_cast<DeviceSource*>(info->src);
    if (count <= 0) return;
    while (count > long(s->base.bytes_in_buffer)) {
        count -= long(s->base.bytes_in_buffer);
        sourceFill(info);
    }
    s->base.next_input_byte += count;
    s->base.bytes_in_buffer -= size_t(count);
}

void sourceTerm(j_decompress_ptr) {}

// The memory a decode of the header just read holds for the whole picture at once: a progressive
// picture, or one whose components come in scans of their own, is gathered in coefficient blocks
// of its full size (at any output scale) before a row comes out; 0 for one decoded a band at a
// time.
qint64 bufferedBytes(j_decompress_ptr info)
{
    if (!info->progressive_mode && info->comps_in_scan >= info->num_components) return 0;
    qint64 blocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& comp = info->comp_info[c];
        const qint64 wide = (qint64(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const qint64 high = (qint64(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        blocks += wide * high;
    }
    return blocks * qint64(sizeof(JBLOCK));
}

// The same told from the headers as the walk reads them, without a decoder, for a Huffman-coded
// frame libjpeg takes (-1 for any other: libjpeg is asked). Each component's share of the picture
// in 8 x 8 blocks, as libjpeg counts it.
qint64 bufferedBytes(const JpegHeader& header)
{
    if (header.frameMarker < 0xC0 || header.frameMarker > 0xC2 || header.components < 1) return -1;
    if (header.size.width() > JPEG_MAX_DIMENSION || header.size.height() > JPEG_MAX_DIMENSION) return -1;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < header.components; ++c) {
        const int h = header.sampling[c] >> 4, v = header.sampling[c] & 15;
        if (h < 1 || h > MAX_SAMP_FACTOR || v < 1 || v > MAX_SAMP_FACTOR) return -1;
        maxH = qMax(maxH, h);
        maxV = qMax(maxV, v);
    }
    if (header.frameMarker != 0xC2 && header.firstScanComponents >= header.components) return 0;
    qint64 blocks = 0;
    for (int c = 0; c < header.components; ++c) {
        const qint64 h = header.sampling[c] >> 4, v = header.sampling[c] & 15;
        const qint64 wide = (qint64(header.size.width()) * h + maxH * DCTSIZE - 1) / (maxH * DCTSIZE);
        const qint64 high = (qint64(header.size.height()) * v + maxV * DCTSIZE - 1) / (maxV * DCTSIZE);
        blocks += (wide + h - 1) / h * h * ((high + v - 1) / v * v);
    }
    return blocks * qint64(sizeof(JBLOCK));
}

// The readers' allocation limit (QImageReader's default), which a picture decoded whole keeps within.
constexpr qint64 kJpegReaderLimit = 128LL * 1024 * 1024;

// decodeRows' road for a picture past the readers' limit at its scale, shrunk to size: every
// output row of libjpeg is added into the result row it falls into (a box average, so nothing
// is skipped). Called after jpeg_calc_output_dimensions, between the same jumps as decodeRows:
// what it keeps besides the result comes from libjpeg's pool, freed with the decompressor.
bool decodeAveraged(DecodeState* s, QSize size, QImage::Format format, bool cmyk, qint64 buffered, QImage* image, bool* tooLarge,
                    qint64 maxImageBytes, CDecodeShare* share)
{
    j_decompress_ptr info = &s->info;
    auto* pool = reinterpret_cast<j_common_ptr>(info);
    const int grey = format == QImage::Format_Grayscale8;
    const int channels = grey ? 1 : 3;
    const qint64 sourceWidth = info->output_width, sourceHeight = info->output_height;
    const qint64 resultBytes = qint64(size.width()) * size.height() * (grey ? 1 : 4);
    const qint64 rowBytes = sourceWidth * (grey ? 1 : 4);
    const qint64 keptBytes = sourceWidth * qint64(sizeof(int)) + size.width() * qint64(sizeof(int) + channels * sizeof(quint64));
    if (resultBytes > maxImageBytes) {
        *tooLarge = true;
        return false;
    }
    if (!share->Take(buffered + resultBytes + rowBytes + keptBytes)) {
        *tooLarge = share->TooLarge();
        s->progress.stopped = !*tooLarge;
        return false;
    }
    s->progress.share = share;
    if ((*image = QImage(size, format)).isNull()) {
        *tooLarge = true;
        return false;
    }
    auto* column = static_cast<int*>((info->mem->alloc_large)(pool, JPOOL_IMAGE, size_t(sourceWidth) * sizeof(int)));
    auto* perColumn = static_cast<int*>((info->mem->alloc_large)(pool, JPOOL_IMAGE, size_t(size.width()) * sizeof(int)));
    auto* sums = static_cast<quint64*>((info->mem->alloc_large)(pool, JPOOL_IMAGE, size_t(size.width()) * channels * sizeof(quint64)));
    std::memset(perColumn, 0, size_t(size.width()) * sizeof(int));
    std::memset(sums, 0, size_t(size.width()) * channels * sizeof(quint64));
    for (qint64 x = 0; x < sourceWidth; ++x) {
        column[x] = int(x * size.width() / sourceWidth);
        ++perColumn[column[x]];
    }
    JSAMPARRAY row = (info->mem->alloc_sarray)(pool, JPOOL_IMAGE, JDIMENSION(cmyk ? sourceWidth * 4 : rowBytes), 1);
    int outY = 0, rows = 0;
    const auto flush = [&] {
        uchar* line = image->scanLine(outY);
        for (int x = 0; x < size.width(); ++x) {
            const quint64 n = quint64(perColumn[x]) * quint64(rows);
            const quint64* sum = sums + size_t(x) * channels;
            const auto avg = [n](quint64 v) { return int(n ? (v + n / 2) / n : 0); };
            if (grey) line[x] = uchar(avg(sum[0]));
            else reinterpret_cast<QRgb*>(line)[x] = qRgb(avg(sum[0]), avg(sum[1]), avg(sum[2]));
        }
        std::memset(sums, 0, size_t(size.width()) * channels * sizeof(quint64));
        rows = 0;
    };
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        const int y = int(info->output_scanline);
        jpeg_read_scanlines(info, row, 1);
        const int target = int(qint64(y) * size.height() / sourceHeight);
        if (target != outY) {
            flush();
            outY = target;
        }
        const uchar* in = row[0];
        for (qint64 x = 0; x < sourceWidth; ++x) {
            quint64* sum = sums + size_t(column[x]) * channels;
            if (grey) {
                sum[0] += in[x];
            } else if (cmyk) {
                // Qt's reader takes CMYK as Adobe writes it, inverted.
                const uchar* p = in + x * 4;
                const int k = p[3];
                sum[0] += uint(k * p[0] / 255);
                sum[1] += uint(k * p[1] / 255);
                sum[2] += uint(k * p[2] / 255);
            } else {
                const QRgb p = reinterpret_cast<const QRgb*>(in)[x];
                sum[0] += uint(qRed(p));
                sum[1] += uint(qGreen(p));
                sum[2] += uint(qBlue(p));
            }
        }
        ++rows;
    }
    flush();
    jpeg_finish_decompress(info);
    return true;
}

// The decode proper, between libjpeg's jumps: only plain data here and in what it calls back.
// share: taken here for what the decode holds, given back by the caller (after any jump).
bool decodeRows(DecodeState* s, QSize scaledSize, QImage* image, bool* tooLarge, qint64 maxImageBytes, CDecodeShare* share)
{
    j_decompress_ptr info = &s->info;
    if (setjmp(s->errors.jump)) return false;
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);  // an ICC profile
    jpeg_read_header(info, TRUE);
    // Refused by its declared size before anything of that size is taken.
    const qint64 buffered = bufferedBytes(info);
    if (buffered > kMaxJpegBufferedBytes) {
        *tooLarge = true;
        return false;
    }
    // Qt's reader: libjpeg's M/8 scale nearest above the size asked for.
    if (!scaledSize.isEmpty() && info->image_width && info->image_height) {
        const double f = qMin(double(info->image_width) / scaledSize.width(), double(info->image_height) / scaledSize.height());
        info->scale_num = qBound(1, qCeil(8 / f), 8);
        info->scale_denom = 8;
    }
    // Colour rows straight into the image's 0xffRRGGBB words: the same conversion as RGB.
    if (info->out_color_space == JCS_RGB) info->out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(info);
    const bool cmyk = info->out_color_space == JCS_CMYK;
    QImage::Format format = QImage::Format_Invalid;
    if (info->output_components == 1) format = QImage::Format_Grayscale8;
    else if (info->out_color_space == JCS_EXT_BGRX || (cmyk && info->output_components == 4)) format = QImage::Format_RGB32;
    if (format == QImage::Format_Invalid) return false;
    // Within the readers' allocation limit, as Qt's reader allocates.
    const QSize outSize(int(info->output_width), int(info->output_height));
    const int pixelBytes = format == QImage::Format_Grayscale8 ? 1 : 4;
    const qint64 imageBytes = qint64(outSize.width()) * outSize.height() * pixelBytes;
    // A caller that holds pictures within the budget (maxImageBytes) and asks for less than the
    // scale gives, of a picture past the readers' limit at that scale or one that holds its
    // coefficients besides (progressive): rows averaged into the size asked for as they come, so
    // the decode holds the result and a row, not the picture.
    if (maxImageBytes > 0 && scaledSize.isValid() && !scaledSize.isEmpty() && (buffered > 0 || imageBytes > kJpegReaderLimit) &&
        (scaledSize.width() < outSize.width() || scaledSize.height() < outSize.height()))
        return decodeAveraged(s, scaledSize.boundedTo(outSize), format, cmyk, buffered, image, tooLarge, maxImageBytes, share);
    // The image and the coefficients together within the process's budget, waiting for other
    // large decodes to give theirs back.
    if (maxImageBytes > 0 && imageBytes > maxImageBytes) {
        *tooLarge = true;
        return false;
    }
    if (!share->Take(buffered + imageBytes)) {
        *tooLarge = share->TooLarge();
        s->progress.stopped = !*tooLarge;
        return false;
    }
    s->progress.share = share;
    const bool allocated = maxImageBytes > 0 ? !(*image = QImage(outSize, format)).isNull() : QImageIOHandler::allocateImage(outSize, format, image);
    if (!allocated) {
        *tooLarge = true;
        return false;
    }
    JSAMPARRAY cmykRow = cmyk ? (info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 4, 1) : nullptr;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        const int y = int(info->output_scanline);
        if (!cmyk) {
            JSAMPROW row = image->scanLine(y);
            jpeg_read_scanlines(info, &row, 1);
            continue;
        }
        jpeg_read_scanlines(info, cmykRow, 1);
        // Qt's reader takes CMYK as Adobe writes it, inverted.
        const uchar* in = cmykRow[0];
        auto* out = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (JDIMENSION x = 0; x < info->output_width; ++x, in += 4) {
            const int k = in[3];
            out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
    jpeg_finish_decompress(info);
    if (info->density_unit == 1) {
        image->setDotsPerMeterX(int(100. * info->X_density / 2.54));
        image->setDotsPerMeterY(int(100. * info->Y_density / 2.54));
    } else if (info->density_unit == 2) {
        image->setDotsPerMeterX(int(100. * info->X_density));
        image->setDotsPerMeterY(int(100. * info->Y_density));
    }
    return true;
}

QByteArray iccProfileOf(j_decompress_ptr info)
{
    QByteArray icc;
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 2 && m->data_length > 128 + 4 + 14 && std::memcmp(m->data, "ICC_PROFILE", 12) == 0)
            icc.append(reinterpret_cast<const char*>(m->data) + 14, qsizetype(m->data_length) - 14);
    return icc;
}

// A decompressor reading from device, its errors caught (not printed) and noted.
std::unique_ptr<DecodeState> newDecodeState(QIODevice& device)
{
    auto s = std::make_unique<DecodeState>();
    s->info.err = jpeg_std_error(&s->errors.base);
    s->errors.base.error_exit = decodeErrorExit;
    s->errors.base.emit_message = decodeMessage;
    s->errors.base.output_message = decodeSilent;
    s->errors.damaged = false;
    s->errors.endedEarly = false;
    jpeg_create_decompress(&s->info);
    s->source.device = &device;
    s->source.base.init_source = sourceInit;
    s->source.base.fill_input_buffer = sourceFill;
    s->source.base.skip_input_data = sourceSkip;
    s->source.base.resync_to_restart = jpeg_resync_to_restart;
    s->source.base.term_source = sourceTerm;
    s->source.base.next_input_byte = s->source.buffer;
    s->source.base.bytes_in_buffer = 0;
    s->info.src = &s->source.base;
    s->progress.base.progress_monitor = decodeProgress;
    s->progress.errors = &s->errors;
    s->progress.share = nullptr;
    s->progress.stopped = s->progress.askedBack = false;
    s->info.progress = &s->progress.base;
    return s;
}

bool endsInLastScan(QIODevice& device)
{
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->handle() >= 0) return WalkJpegFile(file->handle()) == JpegWalk::EndsInLastScan;
    if (!device.seek(0)) return false;
    const QByteArray bytes = device.readAll();
    return WalkJpegStructure(bytes.constData(), bytes.size()) == JpegWalk::EndsInLastScan;
}

}  // namespace

QString JpegDecodeRefusal(QIODevice& device)
{
    // Told from the headers as the walk reads them: no decoder is made for it.
    JpegHeader header;
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->handle() >= 0 && ReadJpegHeader(file->handle(), &header))
        if (const qint64 held = bufferedBytes(header); held >= 0) return held > kMaxJpegBufferedBytes ? JpegTooLargeText(header.size) : QString();
    const qint64 at = device.pos();
    if (!device.seek(0)) return {};
    auto s = newDecodeState(device);
    QString why;
    if (!setjmp(s->errors.jump)) {
        jpeg_read_header(&s->info, TRUE);
        if (bufferedBytes(&s->info) > kMaxJpegBufferedBytes) why = JpegTooLargeText(QSize(int(s->info.image_width), int(s->info.image_height)));
    }
    jpeg_destroy_decompress(&s->info);
    device.seek(at);
    return why;
}

QString JpegTooLargeText(QSize declared)
{
    return QStringLiteral("ヘッダーの示す大きさ（%1 × %2 画素）の JPEG は、読込むための作業領域が上限を超えます")
        .arg(QString::number(declared.width()), QString::number(declared.height()));
}

JpegDecode JudgeJpegDecode(QIODevice& device)
{
    const qint64 at = device.pos();
    QImage smallest;
    const JpegDecode judged = DecodeJpeg(device, QSize(1, 1), &smallest);
    device.seek(at);
    return judged;
}

JpegDecode DecodeJpeg(QIODevice& device, QSize scaledSize, QImage* image, qint64 maxImageBytes)
{
    *image = QImage();
    if (!device.isOpen() || DecodeStopped() || !device.seek(0)) return JpegDecode::Failed;
    std::unique_ptr<DecodeState> s;
    bool tooLarge = false, decoded = false;
    QByteArray icc;
    CDecodeShare share;
    for (;;) {
        s = newDecodeState(device);
        // libjpeg's own count of what it holds, behind the bound above.
        s->info.mem->max_memory_to_use = long(kMaxJpegBufferedBytes + 64 * 1024 * 1024);
        decoded = decodeRows(s.get(), scaledSize, image, &tooLarge, maxImageBytes, &share);
        icc = decoded ? iccProfileOf(&s->info) : QByteArray();
        jpeg_destroy_decompress(&s->info);
        // Its share asked back for what the user opened: started again once there is room.
        if (decoded || !s->progress.askedBack || s->progress.stopped || DecodeStopped() || !device.seek(0)) break;
        share.Release();
        *image = QImage();
    }
    if (!decoded || image->isNull()) {
        *image = QImage();
        return share.NoRoom() ? JpegDecode::NoRoom : tooLarge ? JpegDecode::TooLarge : JpegDecode::Failed;
    }
    // A file ending without its end marker is whole only when every scan of the picture is in it
    // and the last one's data ran to its last block (no marker was hit inside a block).
    if (s->errors.endedEarly && !s->errors.damaged && !endsInLastScan(device)) s->errors.damaged = true;
    if (s->errors.damaged) {
        *image = QImage();
        return JpegDecode::Damaged;
    }
    if (scaledSize.isValid() && scaledSize != image->size()) *image = image->scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!icc.isEmpty()) image->setColorSpace(QColorSpace::fromIccProfile(icc));
    return image->isNull() ? JpegDecode::Failed : JpegDecode::Decoded;
}
