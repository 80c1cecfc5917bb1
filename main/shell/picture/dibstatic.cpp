/*
 * Keeps a picture, a caption and two colours, and draws them in one place. The setters and
 * LoadPicture only update that state and ask for a repaint, so paintEvent alone decides what
 * appears: background first, then the picture, then the caption. Each colour has a follow flag
 * that starts out true; changeEvent refreshes a colour from the palette only while its flag still
 * stands.
 */
#include "dibstatic.h"

#include <QEvent>
#include <QPainter>

CDibStatic::CDibStatic(QWidget* parent) : QFrame(parent)
{
    m_backColour = palette().color(QPalette::Button);
    m_textColour = palette().color(QPalette::WindowText);
}

CDibStatic::~CDibStatic() = default;

int CDibStatic::LoadPicture(const QString& path, int keepAspect, int force)
{
    // This return comes before m_keepAspect is stored, so a new keepAspect for the same path needs
    // force.
    if (!force && m_picture.IsLoaded() && m_picture.GetPath().compare(path, Qt::CaseInsensitive) == 0) return 1;
    m_keepAspect = keepAspect;
    const int result = m_picture.Load(path, QSize(width() - 2, height() - 2), keepAspect);
    update();
    return result;
}

void CDibStatic::ClearPicture()
{
    if (!m_picture.IsLoaded()) return;
    m_picture.Free();
    update();
}

void CDibStatic::SetTextColor(const QColor& colour)
{
    // Cleared before the comparison, so that setting the colour already in use still pins it
    // against later palette changes.
    m_textFollowsSystem = false;
    if (colour == m_textColour) return;
    m_textColour = colour;
    update();
}

void CDibStatic::SetBackgroundColor(const QColor& colour)
{
    m_backFollowsSystem = false;
    if (colour == m_backColour) return;
    m_backColour = colour;
    update();
}

void CDibStatic::SetCaptionMode(int flags)
{
    // Only bits 1 and 2 count: 7 becomes 3, which causes no repaint while the default mode is in
    // force.
    flags &= 3;
    if (flags == m_captionMode) return;
    m_captionMode = flags;
    update();
}

void CDibStatic::SetCaption(const QString& caption)
{
    if (caption == m_caption) return;
    m_caption = caption;
    update();
}

void CDibStatic::SetCaptionAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CDibStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    p.fillRect(item, m_backColour);
    const bool shown = m_picture.IsLoaded();
    if (shown) m_picture.Draw(&p, item.adjusted(1, 1, -2, -2), 1, SRCCOPY, m_keepAspect);
    const bool caption = shown ? (m_captionMode & 2) : (m_captionMode & 1);
    if (!caption || m_caption.isEmpty()) return;
    const int flags = int(m_alignment) | Qt::TextSingleLine;
    // A disabled control without a picture ignores m_textColour and takes both emboss colours from
    // the palette; over a picture the caption keeps its normal colour.
    if (!isEnabled() && !shown) {
        // Embossed: highlight one pixel right and down, then the shadow in place.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(item.translated(1, 1), flags, m_caption);
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(item, flags, m_caption);
        return;
    }
    p.setPen(m_textColour);
    p.drawText(item, flags, m_caption);
}

void CDibStatic::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() != QEvent::PaletteChange) return;
    bool changed = false;
    if (m_backFollowsSystem && palette().color(QPalette::Button) != m_backColour) {
        m_backColour = palette().color(QPalette::Button);
        changed = true;
    }
    if (m_textFollowsSystem && palette().color(QPalette::WindowText) != m_textColour) {
        m_textColour = palette().color(QPalette::WindowText);
        changed = true;
    }
    if (changed) update();
}

#include "moc_dibstatic.cpp"
