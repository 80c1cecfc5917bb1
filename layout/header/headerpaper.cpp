#include "headerpaper.h"
#include "layoututil.h"

#include "fonttext.h"
#include "headerpictures.h"
#include "notfoundpicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Twips of the painter's device for a length in pixels.
double twips(const QPainter& p, double px) { return px * 1440.0 / p.device()->logicalDpiX(); }

template <class Font>
TextStyle styleOf(const Font& f, double pxPerMm, const QPainter& p)
{
    TextStyle s;
    s.color = f.fontColor;
    s.alignment = f.align;
    s.fontName = f.fontName;
    // points to millimetres (1 pt = 0.3528 mm) at the paper's scale, as twips of the device
    s.height = float(twips(p, f.fontSize * 0.3528 * pxPerMm));
    s.bold = f.bold;
    s.italic = f.italic;
    return s;
}

}  // namespace

HeaderPaper::HeaderPaper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picPaper"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(false);
}

QRectF HeaderPaper::toPx(const headermodel::MmRect& r) const
{
    return {r.left * m_scale, r.top * m_scale, r.width * m_scale, r.height * m_scale};
}

void HeaderPaper::setBeingRead(const QString& path, bool reading)
{
    if (reading) m_beingRead.insert(path);
    else m_beingRead.remove(path);
    m_pictures.erase(path);
    update();
}

QImage HeaderPaper::picture(const QString& storedName)
{
    const QString path = headermodel::PicturePath(m_userFolder, storedName);
    if (m_beingRead.contains(path)) return QImage();
    auto it = m_pictures.find(path);
    if (it == m_pictures.end()) {
        // a picture whose file is missing shows the stand-in
        const QImage image = ScreenPicture(path, m_userFolder);
        it = m_pictures.emplace(path, image).first;
    }
    return it->second;
}

void HeaderPaper::paintEvent(QPaintEvent*)
{
    if (!m_doc) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const headermodel::HeaderDocument& d = *m_doc;
    p.setPen(QPen(StoredColor(0xFF0000), 1));
    p.drawRect(toPx(d.frame));
    for (const headermodel::HeaderTable& t : d.tables) {
        const QRectF r = toPx(t.rect);
        // the table's own line width, style and colour, or a grey dotted line when its frame is off
        QPen pen = t.frameShown ? QPen(StoredColor(t.frameColor), std::max<int>(1, t.frameWidth), StoredLineStyle(t.frameStyle))
                                : QPen(StoredColor(0xC0C0C0), 1, Qt::DotLine);
        const TextStyle style = styleOf(t, m_scale, p);
        double y = r.top();
        // The title column's line goes with the rows: a table without rows has none. Every line
        // after the first display title is one pixel wide, the outline too, as the header has
        // always looked.
        for (const headermodel::HeaderRow& row : t.rows) {
            const double h = row.height * m_scale;
            y += h;
            p.setPen(pen);
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            p.drawLine(QPointF(t.titleEdge * m_scale, r.top()), QPointF(t.titleEdge * m_scale, r.bottom()));
            if (!row.dspTitle.trimmed().isEmpty()) {
                DrawFontText(p, twips(p, r.left()), twips(p, y - h), style, row.dspTitle);
                pen.setWidth(1);
            }
        }
        QPen outline = pen;
        outline.setColor(StoredColor(0x00FF00));
        p.setPen(outline);
        p.drawRect(r);
    }
    for (const headermodel::HeaderPicture& pic : d.pictures) {
        const QImage img = picture(pic.fileName);
        if (!img.isNull()) p.drawImage(toPx(pic.rect), img);
        else p.fillRect(toPx(pic.rect), QColor(0xE0, 0xE0, 0xE0));
    }
    for (const headermodel::HeaderText& t : d.texts) {
        const QRectF r = toPx(t.rect);
        p.setPen(QPen(StoredColor(0x0000FF), 1, Qt::DashDotLine));
        p.drawRect(r);
        // the text is cut to the box's width, one character at least
        const TextStyle style = styleOf(t, m_scale, p);
        QString text = t.text;
        while (text.size() > 1 && MeasureFontText(p.device(), style, text).width() > twips(p, r.width())) text.chop(1);
        if (!text.isEmpty()) DrawFontText(p, twips(p, r.left()), twips(p, r.top()), style, text);
    }
    if (m_sel.kind != 0) {
        const QRectF r = toPx(headermodel::SelectionRect(d, m_sel));
        // The outline by kind: green round a table, red dash-dot round a free text (a little
        // outside its input box), blue round the frame and a picture.
        constexpr double handle = 5;
        if (m_sel.kind == 1) {
            p.setPen(QPen(StoredColor(0x00FF00), 1));
            p.drawRect(r.adjusted(-2, -2, 2, 2));
        } else if (m_sel.kind == 4) {
            p.setPen(QPen(StoredColor(0x0000FF), 1, Qt::DashDotLine));
            p.drawRect(QRectF(r.left() - 0.2 * handle, r.top() - 0.2 * handle, r.width() + 0.5 * handle, r.height() + 0.5 * handle));
        } else {
            p.setPen(QPen(StoredColor(0xFF0000), 1));
            p.drawRect(r.adjusted(-2, -2, 2, 2));
        }
        const QPointF handles[] = {r.topLeft(), QPointF(r.left(), r.center().y()), r.bottomLeft(), QPointF(r.center().x(), r.bottom()),
                                   r.bottomRight(), QPointF(r.right(), r.center().y()), r.topRight(), QPointF(r.center().x(), r.top())};
        p.setPen(Qt::black);
        for (const QPointF& h : handles) p.fillRect(QRectF(h.x() - 2.5, h.y() - 2.5, 5, 5), QColor(0x80, 0x80, 0x80));
    }
    // Punch-hole marks: circles, shown only away from the paper's top and left edges.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    for (const headermodel::MmRect& m : m_punch)
        if (m.top != 0 && m.left != 0 && m.width > 0) p.drawEllipse(toPx(m));
    if (m_band.width > 0 || m_band.height > 0) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(toPx(m_band));
    }
}

// The middle button presses and releases as the left one does; only the left button alone drags
// (a band or a preview follows it).
void HeaderPaper::mousePressEvent(QMouseEvent* e)
{
    if ((e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton) && pressed) pressed(toMm(e->position()));
}
void HeaderPaper::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() == Qt::LeftButton && dragged) dragged(toMm(e->position()));
}
void HeaderPaper::mouseReleaseEvent(QMouseEvent* e)
{
    if ((e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton) && released) released(toMm(e->position()));
}

#include "moc_headerpaper.cpp"
