#include "picturefile.h"

#include "filepath.h"
#include "jpegdecode.h"
#include "jpegwalk.h"
#include "largepicture.h"
#include "picturesource.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
QImage applyTransformation(QImage image, QImageIOHandler::Transformations t, bool* noRoom = nullptr)
{
    if (t == QImageIOHandler::TransformationNone || image.isNull()) return image;
    // A turned copy is made beside the picture: its share first.
    CDecodeShare turned;
    if ((t & QImageIOHandler::TransformationRotate90) && image.sizeInBytes() >= kUnbudgetedDecodeBytes && !turned.Take(image.sizeInBytes())) {
        if (noRoom) *noRoom = turned.NoRoom();
        return {};
    }
    // The order Qt's own reader uses: mirror and flip first, then a quarter turn clockwise.
    const bool mirror = t & QImageIOHandler::TransformationMirror;
    const bool flip = t & QImageIOHandler::TransformationFlip;
    if (mirror || flip) image = std::move(image).mirrored(mirror, flip);
    if (t & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    return image;
}

bool swapsSides(QImageIOHandler::Transformations t) { return t & QImageIOHandler::TransformationRotate90; }

QSize oriented(QSize s, QImageIOHandler::Transformations t) { return swapsSides(t) ? s.transposed() : s; }

// Offset of the first start-of-scan marker, or -1 when the markers before it are broken.
qint64 firstScanOffset(QFile& f)
{
    const qint64 size = f.size();
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (!f.seek(pos)) return -1;
        uchar head[4];
        if (f.read(reinterpret_cast<char*>(head), 4) != 4) return -1;
        if (head[0] != 0xFF) return -1;
        const uchar marker = head[1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA) return pos;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9) return -1;
        const int length = (head[2] << 8) | head[3];
        if (length < 2) return -1;
        pos += 2 + length;
    }
    return -1;
}

}  // namespace

bool IsTruncatedJpeg(const QString& path)
{
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    return file && IsTruncatedJpeg(*file);
}

namespace {
bool truncatedJpegAt(QFile& f, bool* endless);
}

bool IsTruncatedJpeg(QFile& f, bool* endless)
{
    if (endless) *endless = false;
    // A reader may share the file: it finds its place again.
    const qint64 at = f.pos();
    const bool cut = truncatedJpegAt(f, endless);
    f.seek(at);
    return cut;
}

namespace {
bool truncatedJpegAt(QFile& f, bool* endless)
{
    if (!f.seek(0)) return false;
    uchar soi[2];
    if (f.read(reinterpret_cast<char*>(soi), 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return false;
    const qint64 scan = firstScanOffset(f);
    if (scan < 0) return true;
    // Inside entropy-coded data 0xFF is always followed by 0x00 or a restart marker, so an FF D9
    // after the first scan can only be the end-of-image marker. It is normally in the last bytes;
    // the search walks back in blocks and stops at the scan.
    const qint64 size = f.size();
    constexpr qint64 kBlock = 64 * 1024;
    qint64 end = size;
    while (end > scan + 2) {
        const qint64 begin = std::max(scan + 2, end - kBlock);
        if (!f.seek(begin)) return true;
        // One byte past the block, so a marker split across two blocks is seen.
        const QByteArray block = f.read(std::min(end + 1, size) - begin);
        if (block.lastIndexOf("\xFF\xD9") >= 0) return false;
        end = begin;
    }
    // No end marker: a whole picture whose last two bytes went missing still has all its scans.
    if (endless) *endless = true;
    return WalkJpegFile(f.handle()) != JpegWalk::EndsInLastScan;
}
}  // namespace

QRect TrimRectForTarget(QSize picture, QSize target)
{
    const int w = picture.width();
    const int h = picture.height();
    if (target.width() <= 0 || target.height() <= 0 || w <= 0 || h <= 0) return QRect(0, 0, std::max(w, 0), std::max(h, 0));
    const double r = double(target.width()) / double(target.height());
    if (double(w) / double(h) > r) {
        const int nw = std::max(1, int(h * r));
        return QRect((w - nw) / 2, 0, nw, h);
    }
    const int nh = std::max(1, int(w / r));
    return QRect(0, (h - nh) / 2, w, nh);
}

QSize ShrinkSizeForTarget(QSize picture, QSize target, bool keepAspect)
{
    if (target.width() <= 0 || target.height() <= 0 || picture.isEmpty()) return picture;
    if (!(target.width() < picture.width() || target.height() < picture.height())) return picture;
    if (!keepAspect) return target;
    const double f = std::min(double(target.width()) / picture.width(), double(target.height()) / picture.height());
    return QSize(std::max(1, int(picture.width() * f)), std::max(1, int(picture.height() * f)));
}

QString SmallImagePathOf(const QString& picturePath)
{
    CFilePath p(picturePath);
    CFilePath small = p.GetFolder(true);
    small.Append(QStringLiteral("small"));
    small.Append(QStringLiteral("S_") + p.GetFileTitle().text() + QStringLiteral(".jpg"));
    return small.text();
}

int StoredBitDepth(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid: return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_Grayscale16: return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888: return 24;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444: return 16;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: return 64;
    default: return image.hasAlphaChannel() ? 32 : 24;
    }
}

namespace {
// ReadPictureFile; *noRoom (when given): a large picture refused for the room the memory limit
// leaves now.
QImage readPictureFile(const QString& path, QSize minimumSize, bool* noRoom)
{
    if (noRoom) *noRoom = false;
    // Within its own folder: a link out of the album (or of the folder it was chosen in) is read
    // as no picture.
    CPictureSource source(path, QFileInfo(path).absolutePath());
    if (!source.IsReadable()) return {};
    QImageReader& reader = source.Reader();
    reader.setAutoTransform(false);
    const QByteArray format = source.Format();
    if (format == "jpeg" && IsTruncatedJpeg(*source.File())) return {};
    const QImageIOHandler::Transformations t = reader.transformation();
    const QSize fileSize = reader.size();
    if (source.IsDrawing()) {
        // Drawn at the size asked for (at least its own), from its own text only.
        if (fileSize.isEmpty()) return {};
        if (minimumSize.isValid() && !minimumSize.isEmpty())
            reader.setScaledSize(BoundedDrawingSize(fileSize.scaled(minimumSize, Qt::KeepAspectRatioByExpanding)));
        else
            reader.setScaledSize(BoundedDrawingSize(fileSize));
        QImage image;
        if (!reader.read(&image)) return {};
        return image;
    }
    if (!fileSize.isEmpty() && !PictureSizeRefusal(fileSize, source.FileSize()).isEmpty()) return {};
    if (format != "jpeg" && minimumSize.isValid() && !minimumSize.isEmpty() && IsLargePicture(fileSize)) {
        // Too large to decode whole: straight to the smallest size that keeps minimumSize.
        const QSize shown = oriented(fileSize, t);
        const double f = std::min(1.0, std::max(double(minimumSize.width()) / shown.width(), double(minimumSize.height()) / shown.height()));
        const QSize want(std::max(1, int(std::ceil(fileSize.width() * f))), std::max(1, int(std::ceil(fileSize.height() * f))));
        return applyTransformation(ReadLargePicture(path, format, want, nullptr, noRoom), t, noRoom);
    }
    if (format == "jpeg" && minimumSize.isValid() && !fileSize.isEmpty()) {
        const QSize shown = oriented(fileSize, t);
        int n = 8;
        while (n > 1 && (shown.width() / n < minimumSize.width() || shown.height() / n < minimumSize.height())) n /= 2;
        // libjpeg's scaled sizes: the side divided by n, rounded up.
        if (n > 1) reader.setScaledSize(QSize((fileSize.width() + n - 1) / n, (fileSize.height() + n - 1) / n));
    }
    QImage image;
    // A JPEG cut short or damaged inside its scan is told by this decode too.
    if (!ReadWholePicture(reader, &image, nullptr, noRoom)) return {};
    return applyTransformation(std::move(image), t, noRoom);
}
}  // namespace

QImage ReadPictureFile(const QString& path, QSize minimumSize) { return readPictureFile(path, minimumSize, nullptr); }

QString PictureFailureText(const QString& path)
{
    const QString unreadable = QStringLiteral("画像を読み込めません");
    CPictureSource source(path, QFileInfo(path).absolutePath());
    if (!source.IsReadable()) return source.Why().isEmpty() ? unreadable : source.Why();
    if (source.IsDrawing() || !source.File()) return unreadable;
    const QSize stored = source.Reader().size();
    if (stored.isValid() && !stored.isEmpty())
        if (const QString refusal = PictureSizeRefusal(stored, source.FileSize()); !refusal.isEmpty()) return refusal;
    if (source.Format() != "jpeg") return unreadable;
    if (IsTruncatedJpeg(*source.File())) return PictureDamagedText();
    switch (JudgeJpegDecode(*source.File())) {
    case JpegDecode::Damaged: return PictureDamagedText();
    case JpegDecode::TooLarge: return JpegTooLargeText(stored);
    case JpegDecode::NoRoom: return CDecodeBudget::RefusalText();
    case JpegDecode::Decoded:
    case JpegDecode::Failed: break;
    }
    return unreadable;
}

namespace {
// The steps of both loaders: the header tells the full size, from which trim and shrink are
// worked out exactly; read(file, need) then decodes, maybe at a reduced scale (need: at least
// these pixels in viewing orientation; invalid for the whole picture).
// The size file is read at for target before trimming, from its header (invalid when it tells
// none): a picture's own in viewing orientation; a drawing's fitted to target (covering it when
// trimmed), so that its lines are drawn at the resolution of the screen or the paper.
QSize sizeForTarget(const QString& file, QSize target, bool trim, bool* drawing)
{
    QSize full;
    CPictureSource probe(file, QFileInfo(file).absolutePath());
    // A header may claim a side of 0 (WBMP, TGA): such a size is no size.
    if (probe.IsReadable()) full = oriented(probe.Reader().size(), probe.Reader().transformation());
    *drawing = probe.IsReadable() && probe.IsDrawing();
    if (full.isEmpty()) return {};
    if (*drawing && target.width() > 0 && target.height() > 0)
        full = BoundedDrawingSize(QSizeF(full).scaled(QSizeF(target), trim ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio));
    return full;
}

QImage loadForTarget(const QString& file, QSize target, bool trim, bool shrink, bool keepAspect,
                     const std::function<QImage(const QString&, QSize)>& read)
{
    bool drawing = false;
    QSize full = sizeForTarget(file, target, trim, &drawing);
    QSize need;
    QRect keep;
    QSize finalSize;
    if (full.isValid()) {
        keep = trim ? TrimRectForTarget(full, target) : QRect(QPoint(0, 0), full);
        finalSize = shrink ? ShrinkSizeForTarget(keep.size(), target, keepAspect) : keep.size();
        // Scaled decoding only pays when the picture is shrunk; it must keep at least the
        // final pixels across the trimmed part.
        if (finalSize != keep.size()) {
            const double fx = double(finalSize.width()) / keep.width();
            const double fy = double(finalSize.height()) / keep.height();
            const double f = std::max(fx, fy);
            need = QSize(int(std::ceil(full.width() * f)), int(std::ceil(full.height() * f)));
        } else if (drawing) {
            need = full;
        }
    }
    QImage image = read(file, need);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    if (!full.isValid() || image.size() == full) {
        // Full decode (or a reader that gave no size up front): the steps on real pixels.
        full = image.size();
        keep = trim ? TrimRectForTarget(full, target) : QRect(QPoint(0, 0), full);
        finalSize = shrink ? ShrinkSizeForTarget(keep.size(), target, keepAspect) : keep.size();
        if (keep != image.rect()) image = image.copy(keep);
    } else {
        const double sx = double(image.width()) / full.width();
        const double sy = double(image.height()) / full.height();
        QRect scaled(int(keep.x() * sx), int(keep.y() * sy), std::max(1, int(std::lround(keep.width() * sx))),
                     std::max(1, int(std::lround(keep.height() * sy))));
        scaled = scaled.intersected(image.rect());
        if (scaled != image.rect()) image = image.copy(scaled);
    }
    if (image.isNull()) return {};
    if (image.size() != finalSize) image = image.scaled(finalSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
}  // namespace

int LoadPictureForScreen(const QString& path, QImage& image, QSize target, bool trim, bool shrink, bool keepAspect, bool* standIn)
{
    if (standIn) *standIn = false;
    const auto read = [](const QString& file, QSize need) { return ReadPictureFile(file, need); };
    image = loadForTarget(path, target, trim, shrink, keepAspect, read);
    if (!image.isNull()) return 1;
    const QString small = SmallImagePathOf(path);
    if (!QFileInfo(small).isFile()) return 0;
    image = loadForTarget(small, target, trim, shrink, keepAspect, read);
    if (image.isNull()) return 0;
    if (standIn) *standIn = true;
    return 1;
}

OutputPicture ReadPictureForOutput(const QString& path, QSize minimumSize)
{
    OutputPicture out;
    const auto unread = [&](const QString& why) {
        out.image = QImage();
        out.why = why.isEmpty() ? QStringLiteral("画像を読み込めません") : why;
        return out;
    };
    CPictureSource source(path, QFileInfo(path).absolutePath());
    if (!source.IsReadable()) return unread(source.Why());
    if (source.Format() != "jpeg" || !source.File()) {
        // Other kinds through their own readers (a PNG, TIFF or BMP past the readers' limit in bands).
        out.image = readPictureFile(path, minimumSize, &out.noRoom);
        if (out.image.isNull() && !out.noRoom) out.image = ReadLargePictureWhole(path, &out.noRoom);
        if (!out.image.isNull()) return out;
        return unread(out.noRoom ? CDecodeBudget::RefusalText() : PictureFailureText(path));
    }
    QImageReader& reader = source.Reader();
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations t = reader.transformation();
    const QSize stored = reader.size();
    if (IsTruncatedJpeg(*source.File())) return unread(PictureDamagedText());
    if (stored.isValid() && !stored.isEmpty())
        if (const QString refusal = PictureSizeRefusal(stored, source.FileSize()); !refusal.isEmpty()) return unread(refusal);
    // The decode's size: libjpeg's 1/2, 1/4 or 1/8 where that keeps minimumSize and the readers'
    // limit holds it (the same pixels as every other road); past that limit straight to the
    // pixels needed; the whole picture when nothing smaller keeps them.
    QSize want;
    if (minimumSize.isValid() && !minimumSize.isEmpty() && stored.isValid() && !stored.isEmpty()) {
        const QSize shown = oriented(stored, t);
        int n = 8;
        while (n > 1 && (shown.width() / n < minimumSize.width() || shown.height() / n < minimumSize.height())) n /= 2;
        const QSize scaled((stored.width() + n - 1) / n, (stored.height() + n - 1) / n);
        const double f = std::max(double(minimumSize.width()) / shown.width(), double(minimumSize.height()) / shown.height());
        if (!IsLargePicture(scaled)) want = n > 1 ? scaled : QSize();
        else if (f < 1) want = QSize(std::max(1, int(std::ceil(stored.width() * f))), std::max(1, int(std::ceil(stored.height() * f))));
    }
    QImage image;
    switch (DecodeJpeg(*source.File(), want, &image, CDecodeBudget::Process().Total())) {
    case JpegDecode::Decoded: break;
    case JpegDecode::Damaged: return unread(PictureDamagedText());
    case JpegDecode::TooLarge: return unread(JpegTooLargeText(stored));
    case JpegDecode::NoRoom: out.noRoom = true; return unread(CDecodeBudget::RefusalText());
    case JpegDecode::Failed: return unread(PictureFailureText(path));
    }
    out.image = applyTransformation(std::move(image), t, &out.noRoom);
    if (out.image.isNull()) return unread(out.noRoom ? CDecodeBudget::RefusalText() : QString());
    return out;
}

QSize OutputPictureSize(const QString& path, QSize target, bool trim)
{
    bool drawing = false;
    const QSize full = sizeForTarget(path, target, trim, &drawing);
    if (!full.isValid()) return {};
    return trim ? TrimRectForTarget(full, target).size() : full;
}

OutputPicture LoadPictureForOutput(const QString& path, QSize target, bool trim, bool shrink, bool keepAspect)
{
    OutputPicture out;
    out.image = loadForTarget(path, target, trim, shrink, keepAspect, [&out](const QString& file, QSize need) {
        OutputPicture read = ReadPictureForOutput(file, need);
        out.why = read.why;
        out.noRoom = read.noRoom;
        return read.image;
    });
    if (out.image.isNull() && out.why.isEmpty()) out.why = QStringLiteral("画像を読み込めません");
    if (!out.image.isNull()) out.why.clear();
    return out;
}

QImage ReadLargePictureWhole(const QString& path, bool* noRoom)
{
    if (noRoom) *noRoom = false;
    CPictureSource source(path, QFileInfo(path).absolutePath());
    if (!source.IsReadable() || source.IsDrawing() || !source.File()) return {};
    QImageReader& reader = source.Reader();
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations t = reader.transformation();
    if (!IsLargePicture(stored) || qint64(stored.width()) * stored.height() > kMaxEditablePixels) return {};
    if (!PictureSizeRefusal(stored, source.FileSize()).isEmpty()) return {};
    const QByteArray format = source.Format();
    QImage image;
    CDecodeShare share;  // a banded picture's, held while it is turned too
    if (format == "jpeg") {
        if (IsTruncatedJpeg(*source.File())) return {};
        const JpegDecode decoded = DecodeJpeg(*source.File(), {}, &image, kMaxEditablePixels * 4);
        if (decoded != JpegDecode::Decoded) {
            if (noRoom) *noRoom = decoded == JpegDecode::NoRoom;
            return {};
        }
    } else if (IsBandedFormat(format)) {
        // A band at a time into the picture at its own size: that picture takes its share first.
        if (!share.Take(qint64(stored.width()) * stored.height() * 4)) {
            if (noRoom) *noRoom = share.NoRoom();
            return {};
        }
        // From the file that was opened and judged, not its name again.
        image = ReadLargePicture(QStringLiteral("/proc/self/fd/") + QString::number(source.File()->handle()), format, stored, nullptr);
    }
    return applyTransformation(std::move(image), t, noRoom);
}
