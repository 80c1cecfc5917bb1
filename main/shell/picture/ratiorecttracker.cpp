/*
 * Keeps a dragged rectangle inside its bounds and, if asked, at a fixed ratio. Begin stores the
 * anchor, MoveTo spans anchor and pointer, and both pass through AdjustRect, which sets the
 * current rectangle that Draw paints.
 */
#include "ratiorecttracker.h"

#include <QPainter>
#include <algorithm>

// Neither side may be 0, as each divides the other.
void CRatioRectTracker::SetRatio(double width, double height)
{
    m_ratio = width / height;
    m_inverse = height / width;
}

void CRatioRectTracker::AdjustRect(int /*handle*/, TrackRect& r)
{
    if (r.right < r.left) r.right = r.left + 1;
    if (r.bottom < r.top) r.bottom = r.top + 1;
    auto clampTo = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    r.left = clampTo(r.left, m_bounds.left, m_bounds.right);
    r.right = clampTo(r.right, m_bounds.left, m_bounds.right);
    r.top = clampTo(r.top, m_bounds.top, m_bounds.bottom);
    r.bottom = clampTo(r.bottom, m_bounds.top, m_bounds.bottom);
    // The ratio comes after the clamping because it relies on edges already in bounds. With ratio
    // 2, right bound 100 and a rectangle 40,10 to 80,50, the width wanted is 80; 40 + 80 passes
    // 100, so the height becomes 40 * 0.5 = 20 and bottom 30.
    if (m_fixedRatio) {
        const double width = (r.bottom - r.top) * m_ratio;
        if (r.left + width > m_bounds.right) r.bottom = r.top + int((r.right - r.left) * m_inverse);
        else r.right = r.left + int(width);
    }
    m_current = r;
}

void CRatioRectTracker::Begin(QPoint anchor)
{
    m_anchor = anchor;
    m_tracking = true;
    TrackRect r{anchor.x(), anchor.y(), anchor.x() + 1, anchor.y() + 1};
    AdjustRect(0, r);
}

void CRatioRectTracker::MoveTo(QPoint point)
{
    if (!m_tracking) return;
    TrackRect r{std::min(m_anchor.x(), point.x()), std::min(m_anchor.y(), point.y()), std::max(m_anchor.x(), point.x()),
                std::max(m_anchor.y(), point.y())};
    AdjustRect(0, r);
}

void CRatioRectTracker::Draw(QPainter* painter) const
{
    if (!painter) return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // Solid white under black dashes shows on dark and light pictures alike.
    painter->setPen(QPen(Qt::white, 1));
    painter->drawRect(m_current.toQRect());
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->drawRect(m_current.toQRect());
    painter->restore();
}
