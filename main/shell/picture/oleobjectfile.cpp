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

#include <algorithm>

namespace {

// The object's picture at about the size of target; null when the file cannot be read at all.
// An object that is a picture is that picture itself on paper or nothing, with *why set: only an
// object of another kind (a document) is shown by its icon and name.
QImage objectPicture(const QString& file, QSize target, QString* why)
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
    // A picture by its content (also one refused before its decode, or of a kind not read).
    if (source.IsReadable() || source.IsUnreadKind() || !source.Format().isEmpty()) {
        if (!source.IsReadable()) {
            *why = source.Why().isEmpty() ? QStringLiteral("画像を読み込めません") : source.Why();
            return {};
        }
        OutputPicture picture = ReadPictureForOutput(file, target);
        if (!picture.IsRead()) *why = picture.why;
        return picture.image;
    }
    return PlaceholderPicture(file, target);
}

}  // namespace

void DrawUnreadPicture(QPainter& painter, const QRect& rect, const QString& text)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    painter.save();
    painter.fillRect(rect, QColor(224, 224, 224));
    painter.setPen(QPen(QColor(160, 160, 160), 0));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
    if (!text.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, rect.height() / 12));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRect inside = rect.adjusted(rect.width() / 16, rect.height() / 16, -rect.width() / 16, -rect.height() / 16);
        painter.drawText(inside, Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    painter.restore();
}

QPoint PrintingOffset(const QPaintDevice* device)
{
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device);
    if (!paged) return {};
    const QPageLayout layout = paged->pageLayout();
    if (layout.mode() == QPageLayout::FullPageMode) return {};
    return layout.paintRectPixels(device->logicalDpiX()).topLeft();
}

int DrawOleObjectFile(QPainter* painter, const QString& file, const QRect& target, const QRect& /*position*/, QString* unread)
{
    QString why;
    const QImage picture = objectPicture(file, target.size(), &why);
    if (picture.isNull() && !why.isEmpty()) {
        // A picture not read is named in its frame, never drawn as a stand-in.
        if (unread) *unread = why;
        if (!painter) return 1;
        painter->save();
        const QPoint offset = PrintingOffset(painter->device());
        if (!offset.isNull()) painter->setWorldTransform(painter->worldTransform() * QTransform::fromTranslate(-offset.x(), -offset.y()));
        DrawUnreadPicture(*painter, target, QStringLiteral("埋め込みオブジェクトの画像を読み込めません: ") + why);
        painter->restore();
        return 1;
    }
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
