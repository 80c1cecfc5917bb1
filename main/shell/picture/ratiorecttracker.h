#pragma once
// CRatioRectTracker: the rubber-band rectangle dragged over a picture. It never leaves the
// picture's displayed bounds and, when asked, keeps a fixed width-to-height ratio (the target
// frame's). Rectangles are left, top, right, bottom in the view's pixels. UI thread.
#include <QPoint>
#include <QRect>

class QPainter;

struct TrackRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QRect toQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    friend bool operator==(const TrackRect&, const TrackRect&) = default;
};

class CRatioRectTracker {
public:
    CRatioRectTracker() = default;
    virtual ~CRatioRectTracker() = default;

    void SetBounds(const TrackRect& bounds) { m_bounds = bounds; }
    const TrackRect& Bounds() const { return m_bounds; }
    void SetFixedRatio(bool on) { m_fixedRatio = on; }
    bool IsFixedRatio() const { return m_fixedRatio; }
    // ratio = width / height, inverse = height / width.
    void SetRatio(double width, double height);

    // The adjustment while the user drags (handle is the dragged handle; every handle is
    // treated alike): an inverted side becomes 1 pixel, every edge is clamped into the bounds,
    // and with the fixed ratio the width follows the height, or the height the width where the
    // width would pass the right bound. The result is stored as the current rectangle.
    void AdjustRect(int handle, TrackRect& rect);
    const TrackRect& Current() const { return m_current; }

    // A drag from an anchor: each move adjusts the rectangle from the anchor to the point.
    void Begin(QPoint anchor);
    void MoveTo(QPoint point);
    bool IsTracking() const { return m_tracking; }
    void End() { m_tracking = false; }
    // The dashed rectangle of the current drag.
    void Draw(QPainter* painter) const;

private:
    TrackRect m_bounds;
    bool m_fixedRatio = false;
    double m_ratio = 1.0;
    double m_inverse = 1.0;
    TrackRect m_current;
    QPoint m_anchor;
    bool m_tracking = false;
};
