/*
 * Draws a picture for a file through one shared, replaceable renderer, and falls back to a painted
 * placeholder. SetDrawingRenderer swaps the callable that the next RenderDrawing call uses; the
 * fallback makes the result 1 even when that callable reports failure.
 */
#include "drawingrenderer.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
DrawingRenderer& renderer()
{
    static DrawingRenderer r;
    return r;
}
}  // namespace

void SetDrawingRenderer(DrawingRenderer r) { renderer() = std::move(r); }

QImage PlaceholderPicture(const QString& path, QSize target)
{
    // At least 1 x 1, because a QImage of zero size is null and cannot be painted on.
    const QSize size(std::max(1, target.width()), std::max(1, target.height()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner, a third of the smaller side high.
    const int h = std::max(8, std::min(size.width(), size.height()) / 3);
    const int w = h * 3 / 4;
    const int fold = w / 3;
    // The sheet stands on the middle of the picture: for 120 x 90, h is 30, w 22 and fold 7, so
    // the sheet starts at (49, 15) and the name below it at y 49.
    const QRect sheet((size.width() - w) / 2, size.height() / 2 - h, w, h);
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(235, 240, 248));
    p.drawPath(outline);
    p.drawLine(sheet.right() - fold, sheet.top(), sheet.right() - fold, sheet.top() + fold);
    p.drawLine(sheet.right() - fold, sheet.top() + fold, sheet.right(), sheet.top() + fold);
    QFont font = p.font();
    font.setPixelSize(std::clamp(size.height() / 12, 8, 16));
    p.setFont(font);
    p.setPen(Qt::black);
    const QRect text(0, size.height() / 2 + 4, size.width(), size.height() / 2 - 4);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, QFileInfo(path).fileName());
    return image;
}

int RenderDrawing(const QString& path, QImage& image, QSize target)
{
    const QSize size(std::max(1, target.width()), std::max(1, target.height()));
    // An empty std::function throws when called, hence the test first; a null image counts as
    // failure even when the renderer returns true.
    if (renderer() && renderer()(path, size, image) && !image.isNull()) return 1;
    image = PlaceholderPicture(path, size);
    return 1;
}
