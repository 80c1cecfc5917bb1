#include "thumbnailrenderer.h"
#include "picturesource.h"
#include "smallimage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cstring>
#include <memory>

void CThumbnailRenderer::FitRect(int w0, int h0, int cx, int cy, int* x, int* y, int* w, int* h)
{
    const float rx = float(cx) / float(w0);
    const float ry = float(cy) / float(h0);
    float scale;
    if (ry < rx) {
        scale = ry;
        *x = int((float(cx) - float(w0) * ry) / 2);
        *y = 0;
    } else {
        scale = rx;
        *x = 0;
        *y = int((float(cy) - float(h0) * rx) / 2);
    }
    *w = int(float(w0) * scale);
    *h = int(float(h0) * scale);
}

namespace {
// The cell's frame line: a light grey, three quarters opaque, over the outermost pixels.
void drawFrame(QImage* cell)
{
    const int cx = cell->width(), cy = cell->height();
    auto blend = [](QRgb d) {
        auto c = [](int v) { return (0xC0 * 0xC0 + v * (255 - 0xC0) + 127) / 255; };
        return qRgb(c(qRed(d)), c(qGreen(d)), c(qBlue(d)));
    };
    auto* top = reinterpret_cast<QRgb*>(cell->scanLine(0));
    auto* bottom = reinterpret_cast<QRgb*>(cell->scanLine(cy - 1));
    for (int x = 0; x < cx; ++x) {
        top[x] = blend(top[x]);
        if (cy > 1) bottom[x] = blend(bottom[x]);
    }
    for (int y = 1; y < cy - 1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell->scanLine(y));
        line[0] = blend(line[0]);
        if (cx > 1) line[cx - 1] = blend(line[cx - 1]);
    }
}
}  // namespace

QImage CThumbnailRenderer::RenderImage(const QImage& picture, int cx, int cy)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    const int w0 = picture.width(), h0 = picture.height();
    if (cx <= 0) cx = w0;
    if (cy <= 0) cy = h0;
    int x, y, w, h;
    FitRect(w0, h0, cx, cy, &x, &y, &w, &h);
    QImage cell(cx, cy, QImage::Format_RGB32);
    cell.fill(Qt::white);
    if (w > 2 && h > 2) {
        // A picture already at its place's size is copied line by line, not painted (the frame
        // line covers the outer pixels of one that fills the cell): the worker makes hundreds.
        QPoint at(-1, -1);
        if (picture.size() == QSize(w - 2, h - 2)) at = QPoint(x + 1, y + 1);
        else if (picture.size() == QSize(w, h)) at = QPoint(x, y);
        if (at.x() >= 0 && picture.format() == QImage::Format_RGB32) {
            for (int row = 0; row < h0; ++row)
                std::memcpy(cell.scanLine(at.y() + row) + at.x() * 4, picture.constScanLine(row), size_t(w0) * 4);
        } else {
            QPainter p(&cell);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(x + 1, y + 1, w - 2, h - 2), picture);
        }
    }
    drawFrame(&cell);
    return cell;
}

namespace {
// A small image is judged within its work's folder: a small folder that became a link out of
// the work while it is open shows nothing from where it leads.
std::unique_ptr<CPictureSource> openSmallImage(const QString& path, const CHeldFolder* small)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (small && small->IsOpen() && slash > 0 && QStringView(path).left(slash) == small->Path()) {
        auto source = std::make_unique<CPictureSource>(*small, path.mid(slash + 1));
        // Not in the folder held (made again since): looked for by its name, judged as below.
        if (source->IsOpened()) return source;
    }
    const QDir own = QFileInfo(path).absoluteDir();
    const QString within = own.dirName().compare(QLatin1String("small"), Qt::CaseInsensitive) == 0
                               ? QFileInfo(own.absolutePath()).absolutePath()
                               : own.absolutePath();
    return std::make_unique<CPictureSource>(path, within);
}
}  // namespace

QImage CThumbnailRenderer::RenderThumbnail(const QString& path, int cx, int cy, const CHeldFolder* small)
{
    if (path.isEmpty()) return {};
    const std::unique_ptr<CPictureSource> opened = openSmallImage(path, small);
    CPictureSource& source = *opened;
    if (!source.IsReadable()) return {};
    QImageReader& reader = source.Reader();
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    // Decoding at about the cell's size is much faster for large JPEGs.
    if (full.isValid() && cx > 0 && cy > 0 && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        int x, y, w, h;
        FitRect(full.width(), full.height(), cx, cy, &x, &y, &w, &h);
        // The fitted size itself: a simple fraction of the picture for the usual small images
        // (400 px into 100 or 200), which the decoder makes without resampling.
        if (w > 2 && h > 2 && w < full.width() && h < full.height()) reader.setScaledSize(QSize(w, h));
    }
    // Through the door's read: a two-colour picture keeps its colours when read scaled.
    QImage picture;
    if (!ReadWholePicture(reader, &picture)) return {};
    QImage cell = RenderImage(picture, cx, cy);
    // Told from the file read, not opened again.
    if (!cell.isNull() && source.Format() == "jpeg" && source.File() && IsAwaitingRoomSmallImage(source.File()->handle()))
        cell.setText(AwaitingRoomKey(), QStringLiteral("1"));
    return cell;
}

QImage CThumbnailRenderer::Placeholder(int cx, int cy)
{
    if (cx <= 0 || cy <= 0) return {};
    QImage cell(cx, cy, QImage::Format_RGB32);
    cell.fill(Qt::white);
    // A 59 x 61 picture sign centred with at least 10 pixels around it, shrunk for small cells.
    const int pw = 59, ph = 61;
    const int x = std::max(10, (cx - pw - 10) / 2);
    const int y = std::max(10, (cy - ph - 10) / 2);
    const QRect r(x, y, cx - 2 * x, cy - 2 * y);
    if (r.width() <= 4 || r.height() <= 4) return cell;
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(224, 224, 224));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A mountain and a sun: "a picture goes here".
    const int bx = r.left(), by = r.top(), bw = r.width(), bh = r.height();
    p.setBrush(QColor(160, 160, 160));
    p.setPen(Qt::NoPen);
    QPolygon hill;
    hill << QPoint(bx + 2, by + bh - 2) << QPoint(bx + bw * 2 / 5, by + bh / 3) << QPoint(bx + bw * 3 / 5, by + bh * 3 / 5)
         << QPoint(bx + bw * 3 / 4, by + bh / 2) << QPoint(bx + bw - 2, by + bh - 2);
    p.drawPolygon(hill);
    p.setBrush(QColor(192, 192, 192));
    const int s = std::max(3, std::min(bw, bh) / 6);
    p.drawEllipse(QPoint(bx + bw * 3 / 4, by + bh / 4), s, s);
    return cell;
}

QImage CThumbnailRenderer::CellImage(const QString& path, int cx, int cy)
{
    QImage image = RenderThumbnail(path, cx, cy);
    return image.isNull() ? Placeholder(cx, cy) : image;
}
