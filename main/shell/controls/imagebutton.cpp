/*
 * Paints a push button by hand: the style draws the bevel, then the picture and caption go on top.
 * LoadBitmaps prepares masked pixmaps of one common size, and paintEvent derives a single state
 * from the widget and asks the ...For methods for the index, rectangles and colour of that state.
 * Those methods hold the layout rules and paint nothing, so a layout change belongs there.
 */
#include "imagebutton.h"

#include <QBitmap>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent) {}
CImageButton::CImageButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

namespace {
QPixmap transparentMagenta(const QImage& image)
{
    QPixmap pm = QPixmap::fromImage(image);
    pm.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor)));
    return pm;
}
}  // namespace

void CImageButton::LoadBitmaps(const QImage& normal, const QImage& pushed, const QImage& disabled)
{
    m_pictures.clear();
    // A null normal picture leaves the list empty, and the button then shows its caption alone.
    if (normal.isNull()) return;
    m_pictureSize = normal.size();
    m_pictures.append(transparentMagenta(normal));
    // Scaling comes before masking. The default scaling picks existing pixels and blends none, so
    // magenta stays exact for the mask.
    if (!pushed.isNull()) m_pictures.append(transparentMagenta(pushed.scaled(m_pictureSize)));
    if (!disabled.isNull()) m_pictures.append(transparentMagenta(disabled.scaled(m_pictureSize)));
    update();
}

int CImageButton::pictureIndexFor(State s) const
{
    if (m_pictures.isEmpty()) return -1;
    // Index 2 exists only when all three pictures were loaded; otherwise a disabled button shows
    // the normal one.
    if (s == Disabled) return m_pictures.size() == 3 ? 2 : 0;
    if (s == Pushed) return m_pictures.size() > 1 ? 1 : 0;
    return 0;
}

// For a 100 by 80 button and a 32 by 32 picture, centring gives x = (100 - 32) / 2 = 34 and y =
// (80 - 32 - 15) / 2 = 16, or 35 and 17 when pushed. The extra 15 lifts the picture to leave room
// for the caption.
QRect CImageButton::pictureRectFor(State s) const
{
    if (m_pictures.isEmpty()) return {};
    const int w = width(), h = height(), pw = m_pictureSize.width(), ph = m_pictureSize.height();
    QPoint at = m_imagePos;
    if (at.x() == -1 || at.y() == -1) {
        int x = (m_imageAlign & AlignRightEdge) ? w - pw : 15;
        int y = (m_imageAlign & AlignBottomEdge) ? h - ph : 15;
        // Centring replaces both edge positions, so the edge flags have an effect only without it.
        if (m_imageAlign & AlignCentre) {
            x = (w - pw) / 2;
            y = (h - ph - 15) / 2;
        }
        // Each coordinate falls back on its own: a position of (10, -1) keeps x = 10 and computes
        // y.
        at = {m_imagePos.x() == -1 ? x : m_imagePos.x(), m_imagePos.y() == -1 ? y : m_imagePos.y()};
    }
    return QRect(at + offsetFor(s), m_pictureSize);
}

QRect CImageButton::captionRectFor(State s) const
{
    // A fixed caption position needs both coordinates, unlike the picture's.
    if (m_textPos.x() != -1 && m_textPos.y() != -1) return QRect(m_textPos + offsetFor(s), QSize(width(), height()));
    return QRect(0, 15, width(), height() - 30).translated(offsetFor(s));
}

QColor CImageButton::captionColorFor(State s) const { return s == Disabled ? m_disabledTextColor : m_textColor; }

void CImageButton::paintEvent(QPaintEvent*)
{
    // Disabled is tested first, so it wins over a button that is down.
    const State s = !isEnabled() ? Disabled : isDown() ? Pushed : Normal;
    QStylePainter p(this);
    QStyleOptionButton frame;
    initStyleOption(&frame);
    frame.text.clear();
    frame.icon = QIcon();
    if (s == Pushed) frame.state |= QStyle::State_Sunken;
    p.drawControl(QStyle::CE_PushButtonBevel, frame);
    if (const int i = pictureIndexFor(s); i >= 0) p.drawPixmap(pictureRectFor(s).topLeft(), m_pictures[i]);
    if (!text().isEmpty()) {
        p.setPen(captionColorFor(s));
        if (m_hasFont) p.setFont(m_font);
        const QRect r = captionRectFor(s);
        // This must be the same test as in captionRectFor, or the alignment would not fit the
        // rectangle.
        if (m_textPos.x() != -1 && m_textPos.y() != -1)
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
        else
            p.drawText(r, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame moves with a pushed button; on a 100 by 80 button it measures 93 by 73.
        focus.rect = QRect(offsetFor(s), size()).adjusted(3, 3, -4, -4);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

#include "moc_imagebutton.cpp"
