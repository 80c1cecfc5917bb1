/*
 * Loads a picture file into either an SVG renderer or an image, and paints it centred and fitted
 * on white. Navigate2 fills one of the two and asks for a repaint; paintEvent then has Render draw
 * whichever is loaded at the widget's current size.
 */
#include "webbrowser2.h"
#include "picturesource.h"

#include <QImageReader>
#include <QPainter>
#include <QUrl>

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

bool CWebBrowser2::Navigate2(const QString& address)
{
    const QUrl url(address);
    const QString path = url.isLocalFile() ? url.toLocalFile() : address;
    m_image = QImage();
    // Loading empty data makes the renderer invalid; otherwise an earlier drawing would win over a
    // new image in Render.
    m_svg.load(QByteArray());
    m_state = 4;
    bool ok = false;
    // The one way in for a user's file: the kind from the content, a drawing from its own text.
    CPictureSource source(path);
    if (source.IsReadable() && source.IsDrawing()) ok = m_svg.load(source.DrawingText());
    else if (source.IsReadable()) {
        source.Reader().setAutoTransform(true);
        m_image = source.Reader().read();
        ok = !m_image.isNull();
    }
    update();
    return ok;
}

QImage CWebBrowser2::Render(const QSize& size) const
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = m_svg.isValid() ? QSizeF(m_svg.defaultSize()) : QSizeF(m_image.size());
    if (natural.isEmpty()) return out;
    QSizeF s = natural;
    // A 200 x 100 picture in a 400 x 400 size becomes 400 x 200, placed at (0, 100).
    s.scale(size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - s.width()) / 2, (size.height() - s.height()) / 2), s);
    if (m_svg.isValid()) const_cast<QSvgRenderer&>(m_svg).render(&p, target);
    else p.drawImage(target, m_image);
    return out;
}

void CWebBrowser2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (hasDrawing()) p.drawImage(0, 0, Render(size()));
}

#include "moc_webbrowser2.cpp"
