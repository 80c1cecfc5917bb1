#include "oleobjectfile.h"
#include "picturesource.h"

#include "drawingrenderer.h"
#include "messagebox.h"
#include "picturefile.h"
#include "picturestrings.h"
#include "pictureviewoptions.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The object's picture at about the size of target; null when the file cannot be read at all.
QImage objectPicture(const QString& file, QSize target)
{
    // The one way in: a drawing from its own text only, never a pipe, the kind from the content.
    CPictureSource source(file);
    if (!source.IsReadable() && !QFileInfo(file).isFile()) return {};
    if (source.IsReadable() && source.IsDrawing()) {
        QSvgRenderer svg(source.DrawingText());
        if (!svg.isValid()) return {};
        const QSize natural = BoundedDrawingSize(svg.defaultSize().isEmpty() ? target : svg.defaultSize().scaled(target, Qt::KeepAspectRatio));
        QImage image(natural.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        svg.render(&p);
        return image;
    }
    QImage image = ReadPictureFile(file, target);
    if (!image.isNull()) return image;
    return PlaceholderPicture(file, target);
}

}  // namespace

QPoint PrintingOffset(const QPaintDevice* device)
{
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device);
    if (!paged) return {};
    const QPageLayout layout = paged->pageLayout();
    if (layout.mode() == QPageLayout::FullPageMode) return {};
    return layout.paintRectPixels(device->logicalDpiX()).topLeft();
}

int DrawOleObjectFile(QPainter* painter, const QString& file, const QRect& target, const QRect& /*position*/)
{
    const QImage picture = objectPicture(file, target.size());
    if (picture.isNull()) {
        RegisterPictureStrings();
        MessageBoxId(IDS_OLE_OBJECT_LOAD_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!painter) return 1;
    const PictureViewOptions options = GetPictureViewOptions();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The page's coordinates start at the paper's corner, the printer's at its printable area.
    const QPoint offset = PrintingOffset(painter->device());
    if (!offset.isNull()) painter->setWorldTransform(painter->worldTransform() * QTransform::fromTranslate(-offset.x(), -offset.y()));
    if (options.trim) {
        painter->drawImage(target, picture, TrimRectForTarget(picture.size(), target.size()));
    } else {
        QSize fitted = picture.size().scaled(target.size(), Qt::KeepAspectRatio);
        QPoint at = target.topLeft();
        if (options.centre) at += QPoint((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2);
        painter->drawImage(QRect(at, fitted), picture);
    }
    painter->restore();
    return 1;
}
