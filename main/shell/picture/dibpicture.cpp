/*
 * Keeps one picture in memory and draws or saves it. Load fills the image in one of two ways,
 * rendering a drawing or reading a picture file; Draw and the save methods then work on that image
 * without reading the file again. DrawRect does the placement arithmetic for Draw and needs no
 * loaded picture.
 */
#include "dibpicture.h"

#include "drawingrenderer.h"
#include "picturefile.h"
#include "picturesave.h"
#include "pictureviewoptions.h"

#include <QPainter>
#include <algorithm>

CDibPicture::~CDibPicture() = default;

int CDibPicture::Load(const QString& path, QSize target, int keepAspect)
{
    Free();
    m_path = path;
    if (path.endsWith(QStringLiteral(".fkz"), Qt::CaseInsensitive)) {
        m_drawing = true;
        RenderDrawing(path, m_image, target);
        return 1;
    }
    if (!LoadPictureForScreen(path, m_image, target, GetPictureViewOptions().trim != 0, true, keepAspect != 0)) {
        // The path was set before loading, so a failure must clear it again.
        Free();
        return 0;
    }
    return 1;
}

void CDibPicture::Free()
{
    m_image = QImage();
    m_path.clear();
    m_drawing = false;
}

int CDibPicture::BitCount() const { return StoredBitDepth(m_image); }

QRect CDibPicture::DrawRect(QSize picture, const QRect& rect, int centre, int keepAspect)
{
    int w = rect.width();
    int h = rect.height();
    if (keepAspect && picture.width() > 0 && picture.height() > 0) {
        const double sx = double(w) / picture.width();
        const double sy = double(h) / picture.height();
        // A 400 x 300 picture in a 200 x 200 rectangle gets factors 0.5 and 0.667; the smaller
        // gives 200 x 150, so both sides fit.
        const double f = std::min(sx, sy);
        w = int(picture.width() * f);
        h = int(picture.height() * f);
    }
    int x = rect.left();
    int y = rect.top();
    if (centre) {
        // QRect's right is left + width - 1, so the difference is one less than the width: for
        // that 200 x 150 result, x moves by (199 - 200) / 2 = 0 and y by (199 - 150) / 2 = 24.
        x += ((rect.right() - rect.left()) - w) / 2;
        y += ((rect.bottom() - rect.top()) - h) / 2;
    }
    return QRect(x, y, w, h);
}

int CDibPicture::Draw(QPainter* painter, const QRect& rect, int centre, quint32 rop, int keepAspect) const
{
    if (m_image.isNull() || !painter) return 1;
    const QRect target = DrawRect(m_image.size(), rect, centre, keepAspect);
    if (target.width() <= 0 || target.height() <= 0) return 0;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (rop) {
    case SRCPAINT: painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCAND: painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCINVERT: painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
    }
    painter->drawImage(target, m_image, m_image.rect());
    painter->restore();
    return 1;
}

int CDibPicture::SaveJpeg(const QString& path) const
{
    if (m_image.isNull()) return kPictureNothingToSave;
    return SavePictureJpeg(m_image, path, 2);
}

int CDibPicture::SaveBmp(const QString& path, int bitsPerPixel) const
{
    if (m_image.isNull()) return kPictureNothingToSave;
    return SavePictureBmp(m_image, path, bitsPerPixel);
}
