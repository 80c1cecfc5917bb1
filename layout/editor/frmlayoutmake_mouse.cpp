// Mouse on the paper: a press selects the element under it whatever the button; a left-button
// drag moves frame 1 (with its copies) or frame 2 once the pointer has left a dead zone of 10
// twips; the release stores an undo level when something moved, a right-button release opens the
// popup menu. Scene positions are converted to model twips here and only here.
#include "frmlayoutmake.h"

#include "elementcreation.h"
#include "elementresize.h"
#include "framemoves.h"
#include "framereplication.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <utility>

using namespace layoutedit;

namespace {
constexpr float kDeadZone = 10;  // twips

bool inside(const TwipRect& r, QPointF p) { return p.x() >= r.left && p.x() <= r.right() && p.y() >= r.top && p.y() <= r.bottom(); }
}  // namespace

QPointF frmLayoutMake::paperPoint(const QPoint& viewPos) const
{
    return m_view->mapToScene(viewPos) - m_scene->paperRect().topLeft();
}

std::pair<int, int> frmLayoutMake::HitTest(QPointF p) const
{
    const EditElements& e = m_elements;
    if (e.frameCount >= 1 && inside(e.frames[1].rect, p)) {
        const QPointF q = p - QPointF(e.frames[1].rect.left, e.frames[1].rect.top);
        for (int n = e.freeInCount; n >= 1; --n)
            if (inside(e.freeIn[size_t(n)].rect, q)) return {KindFreeIn, n};
        for (int n = e.textBoxCount; n >= 1; --n)
            if (inside(e.textBoxes[size_t(n)].rect, q)) return {KindTextBox, n};
        for (int n = e.pictureCount; n >= 1; --n)
            if (inside(e.pictures[size_t(n)].rect, q)) return {KindPicture, n};
        for (int n = e.sheetCount(); n >= 1; --n) {
            const SheetElement& s = e.sheets[size_t(n)];
            if (inside({s.top, s.left, s.height, s.width}, q)) return {KindSheet, n};
        }
    }
    for (int n = e.freeOutCount; n >= 1; --n)
        if (inside(e.freeOut[size_t(n)].rect, p)) return {KindFreeOut, n};
    for (int n = 1; n <= e.frameCount; ++n)
        if (inside(e.frames[size_t(n)].rect, p)) return {KindFrame, n};
    return {KindNone, 0};
}

// A left press with a creating tool armed: frame-1 kinds start inside frame 1, an outside free
// text wherever it has room in the printable area, also when pressed on a frame. Elsewhere the
// tool is disarmed, except that frame 2 is selected by the ordinary press.
bool frmLayoutMake::startDrawing(QPointF p)
{
    EditElements& e = m_elements;
    const int kind = e.editKind;
    if (e.selectedIndex != 0 || (kind != KindFreeOut && kind != KindPicture && kind != KindTextBox && kind != KindFreeIn && kind != KindSheet))
        return false;
    // A press on an element selects it as without a tool.
    if (const int hit = HitTest(p).first; hit != KindNone && hit != KindFrame) return false;
    QPointF origin;
    if (kind == KindFreeOut) {
        if (!FreeOutStartAllowed(e, float(p.x()), float(p.y()), MinimumSizesFor(e.previewScale))) {
            SelectElement(KindNone, 0);
            return true;
        }
    } else {
        const TwipRect& f1 = e.frames[1].rect;
        if (e.frameCount < 1 || !inside(f1, p)) {
            if (HitTest(p) == std::pair<int, int>(KindFrame, 2)) return false;
            SelectElement(KindNone, 0);
            return true;
        }
        origin = QPointF(f1.left, f1.top);
    }
    m_drawKind = kind;
    m_drawOrigin = origin;
    m_press = p - origin;
    m_grab = m_press;
    m_moved = false;
    m_rubber = m_scene->addRect(QRectF(p + m_scene->paperRect().topLeft(), QSizeF(10, 10)), QPen(Qt::black, 0, Qt::DashLine));
    m_rubber->setZValue(1000);
    return true;
}

bool frmLayoutMake::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view || watched != m_view->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        m_press = paperPoint(me->position().toPoint());
        m_dragging = false;
        m_moved = false;
        m_drawKind = 0;
        m_resizeHandle = -1;
        // A handle of a selected element of frame 1 or of an outside free text resizes it.
        const int kindNow = m_elements.editKind;
        if (m_elements.selectedIndex != 0 && kindNow != KindFrame && kindNow != KindHeader && kindNow != KindFooter) {
            const QList<QRectF>& handles = m_scene->handles();
            const QPointF scenePoint = m_press + m_scene->paperRect().topLeft();
            for (int h = 0; h < handles.size() && h < 8; ++h)
                if (handles[h].adjusted(-15, -15, 15, 15).contains(scenePoint)) {
                    m_resizeHandle = h;
                    m_moved = false;
                    return true;
                }
        }
        if (me->button() == Qt::LeftButton && startDrawing(m_press)) return true;
        const auto [kind, index] = HitTest(m_press);
        if (kind != KindNone) SelectElement(kind, index);
        if (kind == KindFrame && (index == 1 || index == 2)) {
            const TwipRect& f = m_elements.frames[size_t(index)].rect;
            m_grab = m_press - QPointF(f.left, f.top);
            m_dragging = true;
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_resizeHandle >= 0 && me->buttons() == Qt::LeftButton) {
            const QPointF p = paperPoint(me->position().toPoint());
            if (!m_moved && std::abs(p.x() - m_press.x()) < kDeadZone && std::abs(p.y() - m_press.y()) < kDeadZone) return true;
            const QList<QRectF>& handles = m_scene->handles();
            if (m_resizeHandle >= handles.size()) return true;
            if (!m_moved) m_undo.markChanged();
            m_moved = true;
            const QPointF d = p + m_scene->paperRect().topLeft() - handles[m_resizeHandle].center();
            if (ResizeStep(m_elements, m_resizeHandle, float(d.x()), float(d.y()), MinimumSizesFor(m_elements.previewScale))) applyElements();
            return true;
        }
        if (m_drawKind != 0 && me->buttons() == Qt::LeftButton) {
            const QPointF p = paperPoint(me->position().toPoint()) - m_drawOrigin;
            if (!m_moved && std::abs(p.x() - m_press.x()) < kDeadZone && std::abs(p.y() - m_press.y()) < kDeadZone) return true;
            if (!m_moved) m_undo.markChanged();
            m_moved = true;
            float x = float(p.x()), y = float(p.y());
            LimitDrawPoint(m_elements, m_drawKind, x, y);
            m_grab = QPointF(x, y);
            m_rubber->setRect(QRectF(m_press, m_grab).normalized().translated(m_drawOrigin + m_scene->paperRect().topLeft()));
            return true;
        }
        if (!m_dragging || me->buttons() != Qt::LeftButton) return true;
        const QPointF p = paperPoint(me->position().toPoint());
        if (!m_moved && std::abs(p.x() - m_press.x()) <= kDeadZone && std::abs(p.y() - m_press.y()) <= kDeadZone) return true;
        if (!m_moved) m_undo.markChanged();
        m_moved = true;
        const int index = m_elements.selectedIndex;
        const TwipRect& f = m_elements.frames[size_t(index)].rect;
        const QPointF own = p - QPointF(f.left, f.top);
        const bool joined = action(QStringLiteral("mnuE_FraMarge"))->isChecked();
        if (index == 1) {
            DragFrame1(m_elements, float(own.x()), float(own.y()), float(m_grab.x()), float(m_grab.y()), m_frameDirection, joined);
        } else {
            const LiteralItem* foot = m_edit.literal(11, 99);
            const double s = m_elements.previewScale;
            const float footTop = foot ? float(foot->rect.top * s) : float(m_elements.printBottom);
            const float footRight = foot ? float(foot->rect.right() * s) : float(m_elements.printRight);
            float gx = float(m_grab.x()), gy = float(m_grab.y());
            DragFrame2(m_elements, float(own.x()), float(own.y()), gx, gy, footTop, footRight, m_frameDirection, joined);
            m_grab = QPointF(gx, gy);
        }
        applyElements();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        m_dragging = false;
        if (std::exchange(m_resizeHandle, -1) >= 0) {
            UpdateEditMenus();
            if (me->button() != Qt::RightButton) m_undo.push(m_elements);
            return true;
        }
        if (m_drawKind != 0) {
            const int kind = std::exchange(m_drawKind, 0);
            delete std::exchange(m_rubber, nullptr);
            if (me->button() == Qt::RightButton) {
                m_popup->popup(me->globalPosition().toPoint());
                return true;
            }
            const double s = m_elements.previewScale;
            if (!CreateDrawnElement(m_elements, kind, float(m_press.x()), float(m_press.y()), float(m_grab.x()), float(m_grab.y()),
                                    MinimumSizesFor(s), float(180 * s / 56.7)))
                return true;
            applyElements();
            UpdateEditMenus();
            m_undo.push(m_elements);
            return true;
        }
        if (me->button() == Qt::RightButton) {
            m_popup->popup(me->globalPosition().toPoint());
            return true;
        }
        m_undo.push(m_elements);
        UpdateEditMenus();
        return true;
    }
    default: return QDialog::eventFilter(watched, event);
    }
}
