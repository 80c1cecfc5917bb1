#include "smallimage.h"

#include <QFileInfo>
#include <QHash>

#include "drawingrenderer.h"
#include "largepicture.h"
#include "picturefile.h"

#include <QTransform>
#include "picturesave.h"
#include "picturesource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <unistd.h>

namespace {
// Half away from zero, as the imaging code rounded its sizes.
int roundSide(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

QByteArray encode(const QImage& image, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg") writer.setQuality(JpegQualityFromFactor(2));
    QImage out = image;
    if (format == "jpeg" && out.hasAlphaChannel()) {
        QImage flat(out.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, out);
        out = flat;
    }
    if (!writer.write(out)) return {};
    return bytes;
}
}  // namespace

QSize SmallImageSize(int width, int height, int maxPixels, int maxSide)
{
    const double w = width, h = height;
    if (double(maxPixels) >= w * h) return {width, height};
    double nw = 0, nh = 0;
    if (w < h) {
        nh = maxSide >= 0 ? double(maxSide) : std::sqrt(double(maxPixels) * h / w);
        nw = w * nh / h;
    } else {
        nw = maxSide >= 0 ? double(maxSide) : std::sqrt(double(maxPixels) * w / h);
        nh = h * nw / w;
    }
    return {roundSide(nw), roundSide(nh)};
}

QString DrawingRefusal(const QString& path)
{
    // Its outside references (images, style sheets, entities) go before anything parses it: the
    // SVG reader would open the files they name while it reads the drawing's size.
    CPictureSource source(path);
    if (!source.IsReadable() || !source.IsDrawing()) return source.IsReadable() ? QStringLiteral("画像ではありません") : source.Why();
    const QSize size = source.Reader().size();
    return size.isValid() && !size.isEmpty() ? QString() : QStringLiteral("画像ではありません");
}

QString DrawingIconReason() { return QStringLiteral("図面のためアイコンで表示します"); }

namespace {
// What the file holds when its name says another kind, for the import's finding; empty when they
// agree or the name is of no picture kind.
QString kindNoteOf(const QString& source, const QByteArray& kind)
{
    const QString ext = QFileInfo(source).suffix().toLower();
    static const QHash<QString, QByteArray> named = {{QStringLiteral("jpg"), "jpeg"}, {QStringLiteral("jpeg"), "jpeg"}, {QStringLiteral("png"), "png"},
                                                     {QStringLiteral("bmp"), "bmp"},  {QStringLiteral("tif"), "tiff"},  {QStringLiteral("tiff"), "tiff"},
                                                     {QStringLiteral("gif"), "gif"},  {QStringLiteral("webp"), "webp"}, {QStringLiteral("svg"), "svg"}};
    const auto it = named.constFind(ext);
    if (it == named.constEnd() || it.value() == kind) return {};
    if (kind.startsWith("svg")) return QStringLiteral("内容は図面（SVG）です");
    return QStringLiteral("内容は %1 の画像です").arg(QString::fromLatin1(kind.toUpper()));
}
}  // namespace

PreparedSmallImage PrepareSmallImage(const QString& source, int maxPixels, int maxSide)
{
    PreparedSmallImage out;
    // One reader for the header, the orientation and the scaled decode: the file is opened and
    // its header parsed once. Finding the kind only peeks at the first bytes.
    CPictureSource picture(source);
    out.source = picture.Identity();
    if (!picture.IsReadable()) {
        out.why = picture.Why();
        return out;
    }
    // Drawings are not rendered here (their small image is drawn later, apart), and their size
    // is read only from their own text.
    out.kindNote = kindNoteOf(source, picture.Format());
    if (picture.IsDrawing()) {
        const QSize size = picture.Reader().size();
        out.why = size.isValid() && !size.isEmpty() ? DrawingIconReason() : QStringLiteral("画像ではありません");
        return out;
    }
    QImageReader& reader = picture.Reader();
    reader.setAutoTransform(false);
    const QByteArray kind = picture.Format();
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        out.why = QStringLiteral("画像ではありません");
        return out;
    }
    // A header is believed only within bounds (decompression bombs).
    const qint64 fileBytes = picture.FileSize();
    if (!PictureSizeRefusal(stored, fileBytes).isEmpty()) {
        // Said in the summaries' language.
        const QString size = QStringLiteral("%1 × %2 画素").arg(QString::number(stored.width()), QString::number(stored.height()));
        out.why = PictureBeyondBounds(stored) ? QStringLiteral("ヘッダーの示す大きさ（%1）が読込める上限を超えています").arg(size)
                         : QStringLiteral("ヘッダーの示す大きさ（%1）の画像が %2 バイトのファイルに収まりません").arg(size, QString::number(fileBytes));
        return out;
    }
    bool endless = false;
    if (kind == "jpeg" && IsTruncatedJpeg(*picture.File(), &endless)) {
        out.why = QStringLiteral("画像が途中で切れています");
        return out;
    }
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize upright = (turn & QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    out.pixelCount = qint64(upright.width()) * upright.height();
    const QSize small = SmallImageSize(upright.width(), upright.height(), maxPixels, maxSide).expandedTo(QSize(1, 1));
    if (kind == "jpeg") {
        // The smallest libjpeg scale (1/8, 1/4, 1/2) that still holds the small image's pixels.
        int n = 8;
        while (n > 1 && (upright.width() / n < small.width() || upright.height() / n < small.height())) n /= 2;
        if (n > 1) reader.setScaledSize(QSize((stored.width() + n - 1) / n, (stored.height() + n - 1) / n));
    }
    QImage image;
    if (kind != "jpeg" && IsLargePicture(stored)) {
        // Too large to decode whole: straight to the small image's size, in stored orientation.
        const QSize storedSmall = (turn & QImageIOHandler::TransformationRotate90) ? small.transposed() : small;
        // From the file that was opened and judged, not its name again.
        image = ReadLargePicture(QStringLiteral("/proc/self/fd/") + QString::number(picture.File()->handle()), kind, storedSmall, &out.why);
        if (image.isNull()) {
            out.pixelCount = 0;
            return out;
        }
    } else if (!ReadWholePicture(reader, &image, &out.why, &out.awaitingRoom)) {
        // A JPEG whose scan was cut short or is damaged is told by this decode.
        if (endless && out.why == PictureDamagedText()) out.why = QStringLiteral("画像が途中で切れています");
        out.pixelCount = 0;
        return out;
    }
    // The EXIF orientation as the readers apply it: mirror, flip, then a quarter turn clockwise.
    if (turn & QImageIOHandler::TransformationMirror) image = image.mirrored(true, false);
    if (turn & QImageIOHandler::TransformationFlip) image = image.mirrored(false, true);
    if (turn & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    if (image.size() != small) image = ScaledPicture(image, small);
    const QByteArray format = (kind == "png" || kind == "bmp" || kind == "tiff") ? kind : QByteArray("jpeg");
    out.bytes = encode(image, format);
    if (out.bytes.isEmpty()) {
        out.pixelCount = 0;
        out.why = QStringLiteral("縮小画像を作成できません");
        return out;
    }
    out.picture = true;
    return out;
}

QByteArray IconSmallImage(const QString& fileName)
{
    Q_UNUSED(fileName);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QColor(96, 96, 96));
        p.drawRect(6, 2, 19, 27);
        p.drawLine(19, 2, 25, 8);
        for (int y = 12; y <= 24; y += 4) p.drawLine(10, y, 21, y);
    }
    return encode(image, "jpeg");
}

QByteArray AwaitingRoomMark() { return QByteArrayLiteral("small image awaiting room: made again from its photo"); }

QByteArray AwaitingRoomSmallImage()
{
    // A comment segment (FF FE, its length, the text) after the start marker and the JFIF one.
    const QByteArray icon = IconSmallImage(QString());
    const QByteArray mark = AwaitingRoomMark();
    if (icon.size() < 6 || !icon.startsWith("\xFF\xD8")) return icon;
    qsizetype at = 2;
    if (uchar(icon[2]) == 0xFF && uchar(icon[3]) == 0xE0) at += 2 + ((qsizetype(uchar(icon[4])) << 8) | uchar(icon[5]));
    if (at > icon.size()) return icon;
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char((mark.size() + 2) >> 8)).append(char((mark.size() + 2) & 0xFF)).append(mark);
    return icon.left(at) + segment + icon.mid(at);
}

bool IsAwaitingRoomSmallImage(const QByteArray& head)
{
    const QByteArray mark = AwaitingRoomMark();
    const auto byte = [&head](qsizetype i) { return uchar(head[i]); };
    if (head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
    // The segments by their lengths, up to the first scan or the end of what was read.
    for (qsizetype at = 2; at + 4 <= head.size();) {
        if (byte(at) != 0xFF) return false;
        const uchar marker = byte(at + 1);
        if (marker == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) return false;
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2) return false;
        if (marker == 0xFE && length - 2 == mark.size() && at + 4 + mark.size() <= head.size() &&
            QByteArrayView(head).sliced(at + 4, mark.size()) == QByteArrayView(mark))
            return true;
        at += 2 + length;
    }
    return false;
}

bool IsAwaitingRoomSmallImage(int fd)
{
    // The icon's header is a few hundred bytes: the mark, where there is one, is among them.
    QByteArray head(4096, Qt::Uninitialized);
    const ssize_t n = fd >= 0 ? ::pread(fd, head.data(), size_t(head.size()), 0) : -1;
    if (n <= 0) return false;
    head.truncate(qsizetype(n));
    return IsAwaitingRoomSmallImage(head);
}

QByteArray DrawingSmallImage(const QString& path)
{
    QImage image;
    RenderDrawing(path, image, QSize(150, 150));
    if (image.isNull()) return {};
    if (image.size() != QSize(150, 150)) image = image.scaled(QSize(150, 150), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return encode(image, "jpeg");
}
