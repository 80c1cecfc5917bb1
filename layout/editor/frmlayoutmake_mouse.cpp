// Mouse on the paper: a press selects the element under it whatever the button; a left-button
// drag moves it once the pointer has left a dead zone of 10 twips, on the coordinate grid while
// rounding is on (an inside free text follows the pointer freely); the handles resize the
// selected element (the paper handles frame 1 and outside free texts); the footer line follows
// the pointer within the printer margins. The release stores an undo level when something
// changed; a right-button release opens the popup menu. Scene positions are converted to model
// twips here and only here.
#include "frmlayoutmake.h"

#include "elementcreation.h"
#include "elementdrag.h"
#include "elementresize.h"
#include "fixedpicturebackup.h"
#include "framemoves.h"
#include "framereplication.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <utility>

using namespace layoutedit;

namespace {
constexpr float kDeadZone = 10;  // twips

bool inside(const TwipRect& r, QPointF p) { return p.x() >= r.left && p.x() <= r.right() && p.y() >= r.top && p.y() <= r.bottom(); }
bool insideDeadZone(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < kDeadZone && std::abs(a.y() - b.y()) < kDeadZone; }
bool frameKind(int kind) { return kind == KindPicture || kind == KindTextBox || kind == KindFreeIn || kind == KindSheet; }
}  // namespace

QPointF frmLayoutMake::paperPoint(const QPoint& viewPos) const
{
    return m_view->mapToScene(viewPos) - m_scene->paperRect().topLeft();
}

// A point on the grid counted from the paper's corner (the point in paper twips).
QPointF frmLayoutMake::snapped(QPointF p) const
{
    if (!m_snapOn) return p;
    const double s = m_elements.previewScale;
    return {SnapToGrid(float(p.x()), m_snapUnit, s), SnapToGrid(float(p.y()), m_snapUnit, s)};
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
    m_gesture = Gesture::Draw;
    m_rubber = m_scene->addRect(QRectF(p + m_scene->paperRect().topLeft(), QSizeF(10, 10)), QPen(Qt::black, 0, Qt::DashLine));
    m_rubber->setZValue(1000);
    return true;
}

// A press on a handle of the selection changes no selection. The paper handles of a frame, the
// header and the footer line are handled here (only frame 1's resize it); those of the elements
// and of outside free texts resize them step by step.
bool frmLayoutMake::pressOnHandle(QMouseEvent*)
{
    const int kind = m_elements.editKind;
    if (m_elements.selectedIndex == 0 || kind == KindNone) return false;
    const QList<QRectF>& handles = m_scene->handles();
    const QPointF scenePoint = m_press + m_scene->paperRect().topLeft();
    for (int h = 0; h < handles.size() && h < 8; ++h) {
        if (!handles[h].adjusted(-15, -15, 15, 15).contains(scenePoint)) continue;
        m_resizeHandle = h;
        if (kind == KindFrame || kind == KindHeader || kind == KindFooter) {
            m_gesture = Gesture::PaperHandle;
            // Snapped from the handle's own corner, so sides move in whole grid steps.
            m_handleGrab = scenePoint - handles[h].topLeft();
            m_down = m_handleGrab;
            if (m_snapOn) {
                const double s = m_elements.previewScale;
                m_handleGrab = {SnapToGrid(float(m_handleGrab.x()), m_snapUnit, s), SnapToGrid(float(m_handleGrab.y()), m_snapUnit, s)};
            }
            m_interval = Frame2Interval(m_elements);
        } else {
            m_gesture = Gesture::ElementHandle;
        }
        return true;
    }
    return false;
}

// The header line takes no mouse action; a press on the footer line selects it (after the popup
// menu for the right button) for a drag.
bool frmLayoutMake::pressOnLine(QMouseEvent* me)
{
    const double s = m_elements.previewScale;
    auto onLine = [&](const LiteralItem* line) {
        return line && inside({float(line->rect.top * s), float(line->rect.left * s), float(line->rect.height * s), float(line->rect.width * s)},
                              m_press);
    };
    if (onLine(m_edit.literal(1, 10))) return true;
    const LiteralItem* foot = m_edit.literal(11, 99);
    if (!onLine(foot)) return false;
    UpdateEditMenus();
    if (me->button() == Qt::RightButton) m_popup->popup(me->globalPosition().toPoint());
    m_grab = m_press - QPointF(foot->rect.left * s, foot->rect.top * s);
    SelectElement(KindFooter, 1);
    m_gesture = Gesture::Footer;
    return true;
}

void frmLayoutMake::moveElement(QPointF p)
{
    EditElements& e = m_elements;
    const int kind = e.editKind, n = e.selectedIndex;
    float top = 0, left = 0;
    if (!ElementCorner(e, kind, n, top, left)) return;
    // Frame-1 elements are placed in frame 1, outside free texts on the paper.
    const QPointF base = kind == KindFreeOut ? QPointF() : QPointF(e.frames[1].rect.left, e.frames[1].rect.top);
    const QPointF corner(left, top);
    QPointF own = p - base - corner;  // the pointer in the element's own coordinates
    if (insideDeadZone(own, m_down)) return;
    m_undo.markChanged();
    if (m_snapOn && kind != KindFreeIn) {
        // Frame-1 elements step on the paper's grid; an outside free text from its own corner.
        const QPointF origin = kind == KindFreeOut ? QPointF() : base + corner;
        own = snapped(own + origin) - origin;
    }
    const QPointF to = own - m_grab + corner;
    if (DragElementTo(e, kind, n, float(to.y()), float(to.x()), m_byBody)) applyElements();
}

void frmLayoutMake::movePaperHandle(QPointF p)
{
    EditElements& e = m_elements;
    if (e.selectedIndex == 0 || e.editKind == KindNone) return;
    const QList<QRectF>& handles = m_scene->handles();
    if (m_resizeHandle >= handles.size()) return;
    QPointF own = p + m_scene->paperRect().topLeft() - handles[m_resizeHandle].topLeft();
    // The handle stands on the moved side again after each step.
    if (insideDeadZone(own, m_down)) return;
    // Set whatever the selection: a drag on the header's or frame 2's handles counts as an edit.
    m_undo.markChanged();
    if (m_snapOn) {
        const double s = e.previewScale;
        own = {SnapToGrid(float(own.x()), m_snapUnit, s), SnapToGrid(float(own.y()), m_snapUnit, s)};
    }
    if (e.editKind != KindFrame || e.selectedIndex != 1) return;
    const QPointF d = own - m_handleGrab;
    ResizeFrame1Step(e, m_resizeHandle, float(d.x()), float(d.y()), FrameMinimumFor(e.previewScale));
    applyElements();
}

void frmLayoutMake::moveFrame(QPointF p)
{
    EditElements& e = m_elements;
    const int index = e.selectedIndex;
    if (e.editKind != KindFrame || (index != 1 && index != 2)) return;
    const TwipRect& f = e.frames[size_t(index)].rect;
    const QPointF corner(f.left, f.top);
    QPointF own = p - corner;
    if (insideDeadZone(own, m_down)) return;
    m_undo.markChanged();
    own = snapped(own + corner) - corner;
    const bool joined = action(QStringLiteral("mnuE_FraMarge"))->isChecked();
    if (index == 1) {
        DragFrame1(e, float(own.x()), float(own.y()), float(m_grab.x()), float(m_grab.y()), m_frameDirection, joined);
    } else {
        const LiteralItem* foot = m_edit.literal(11, 99);
        const double s = e.previewScale;
        const float footTop = foot ? float(foot->rect.top * s) : float(e.printBottom);
        const float footRight = foot ? float(foot->rect.right() * s) : float(e.printRight);
        float gx = float(m_grab.x()), gy = float(m_grab.y());
        DragFrame2(e, float(own.x()), float(own.y()), gx, gy, footTop, footRight, m_frameDirection, joined);
        m_grab = QPointF(gx, gy);
    }
    applyElements();
}

void frmLayoutMake::moveFooter(QPointF p)
{
    if (m_elements.editKind != KindFooter) return;
    LiteralItem& foot = headFootLine(false);
    const double s = m_elements.previewScale;
    const TwipRect label{float(foot.rect.top * s), float(foot.rect.left * s), float(foot.rect.height * s), float(foot.rect.width * s)};
    const QPointF own = p - QPointF(label.left, label.top);
    const Paper& paper = m_edit.paper;
    qint32 mt = qint32(paper.marginTop), mb = qint32(paper.marginBottom), ml = qint32(paper.marginLeft), mr = qint32(paper.marginRight);
    GetPrnMargin(mt, mb, ml, mr);
    // No dead zone, no grid and no undo level: the footer is not part of a level.
    const TwipRect r = DragFooterLine(label, float(own.x()), float(own.y()), float(m_grab.x()), float(m_grab.y()), float(paper.heightMm * s),
                                      float(paper.widthMm * s), {mt, mb, ml, mr}, s);
    foot.rect = {r.left / s, r.top / s, r.width / s, r.height / s};
    applyElements();
}

bool frmLayoutMake::eventFilter(QObject* watched, QEvent* event)
{
    if (m_txtFreeEdit && watched == m_txtFreeEdit) return freeTextEditorEvent(event);
    if (watched == m_cmdEnd && event->type() == QEvent::FocusIn) {
        cmdEnd_GotFocus();
        return false;
    }
    // The focus coming back from a list's own popup is no new visit: rebuilding the list then
    // would drop the entry just clicked in it.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (const QVariant item = watched->property("xmlItem"); item.isValid()) cmbText_GotFocus(item.toInt());
        else if (const QVariant row = watched->property("xmlRow"); row.isValid()) cmbRow_GotFocus(row.toInt());
    }
    if (!m_view || watched != m_view->viewport()) return panelEvent(watched, event) || QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        m_press = paperPoint(me->position().toPoint());
        m_gesture = Gesture::None;
        m_moved = false;
        m_drawKind = 0;
        m_resizeHandle = -1;
        m_popupOnRelease = false;
        if (pressOnHandle(me)) return true;
        if (me->button() == Qt::LeftButton && startDrawing(m_press)) return true;
        if (pressOnLine(me)) return true;
        const auto [kind, index] = HitTest(m_press);
        if (kind == KindNone) {
            // A press on the empty paper clears the selection (and disarms a tool); the right
            // button never does, nor any but the left while an outside free text is selected.
            const QRectF paper(QPointF(), m_scene->paperRect().size());
            const bool freeOutSelected = m_elements.editKind == KindFreeOut && m_elements.selectedIndex != 0;
            if (me->button() != Qt::RightButton && !(freeOutSelected && me->button() != Qt::LeftButton) && paper.contains(m_press))
                SelectElement(KindNone, 0);
            m_popupOnRelease = me->button() == Qt::RightButton && paper.contains(m_press);
            return true;
        }
        // Frames 3-60 are copies: a press on them keeps the selection.
        if (kind == KindFrame && index != 1 && index != 2) {
            m_popupOnRelease = me->button() == Qt::RightButton;
            return true;
        }
        SelectElement(kind, index);
        if (kind == KindFrame) {
            const TwipRect& f = m_elements.frames[size_t(index)].rect;
            const QPointF corner(f.left, f.top);
            m_down = m_press - corner;
            m_grab = snapped(m_press) - corner;
            m_gesture = Gesture::Frame;
            return true;
        }
        float top = 0, left = 0;
        ElementCorner(m_elements, kind, index, top, left);
        const QPointF base = kind == KindFreeOut ? QPointF() : QPointF(m_elements.frames[1].rect.left, m_elements.frames[1].rect.top);
        m_grab = m_press - base - QPointF(left, top);
        m_down = m_grab;
        if (m_snapOn && kind != KindFreeIn) {
            const QPointF origin = kind == KindFreeOut ? QPointF() : base + QPointF(left, top);
            m_grab = snapped(m_grab + origin) - origin;
        }
        m_byBody = kind == KindSheet && m_press.x() - base.x() >= m_elements.sheets[size_t(index)].titleX;
        m_gesture = Gesture::Element;
        // A free text is typed in where it is pressed, whatever the button.
        if (kind == KindFreeIn || kind == KindFreeOut) BeginFreeTextEdit();
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only the left button alone drags.
        if (me->buttons() != Qt::LeftButton) return true;
        const QPointF p = paperPoint(me->position().toPoint());
        switch (m_gesture) {
        case Gesture::ElementHandle: {
            if (!m_moved && insideDeadZone(p, m_press)) return true;
            const QList<QRectF>& handles = m_scene->handles();
            if (m_resizeHandle >= handles.size()) return true;
            if (!m_moved) m_undo.markChanged();
            m_moved = true;
            const QPointF d = p + m_scene->paperRect().topLeft() - handles[m_resizeHandle].center();
            if (ResizeStep(m_elements, m_resizeHandle, float(d.x()), float(d.y()), MinimumSizesFor(m_elements.previewScale))) applyElements();
            return true;
        }
        case Gesture::Draw: {
            const QPointF q = p - m_drawOrigin;
            if (!m_moved && insideDeadZone(q, m_press)) return true;
            if (!m_moved) m_undo.markChanged();
            m_moved = true;
            float x = float(q.x()), y = float(q.y());
            LimitDrawPoint(m_elements, m_drawKind, x, y);
            m_grab = QPointF(x, y);
            m_rubber->setRect(QRectF(m_press, m_grab).normalized().translated(m_drawOrigin + m_scene->paperRect().topLeft()));
            return true;
        }
        case Gesture::PaperHandle: movePaperHandle(p); return true;
        case Gesture::Element: moveElement(p); return true;
        case Gesture::Frame: moveFrame(p); return true;
        case Gesture::Footer: moveFooter(p); return true;
        case Gesture::None: return true;
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool right = me->button() == Qt::RightButton;
        const Gesture gesture = std::exchange(m_gesture, Gesture::None);
        m_resizeHandle = -1;
        switch (gesture) {
        case Gesture::ElementHandle:
            UpdateEditMenus();
            if (!right) m_undo.push(m_elements);
            return true;
        case Gesture::PaperHandle:
            if (m_elements.editKind == KindFrame && m_elements.selectedIndex == 1) {
                EndFrame1Resize(m_elements, m_interval, m_frameDirection, action(QStringLiteral("mnuE_FraMarge"))->isChecked());
                applyElements();
            }
            UpdateEditMenus();
            if (!right) m_undo.push(m_elements);
            UpdateEditMenus();
            return true;
        case Gesture::Draw: {
            const int kind = std::exchange(m_drawKind, 0);
            delete std::exchange(m_rubber, nullptr);
            if (right) {
                m_popup->popup(me->globalPosition().toPoint());
                return true;
            }
            const double s = m_elements.previewScale;
            if (!CreateDrawnElement(m_elements, kind, float(m_press.x()), float(m_press.y()), float(m_grab.x()), float(m_grab.y()),
                                    MinimumSizesFor(s), float(180 * s / 56.7)))
                return true;
            if (kind == KindPicture) {
                // A new slot's ratio is the one drawn, so fixing it keeps the slot's shape. The
                // second slot drawn becomes slot 1: the options follow their rectangles.
                const double w = std::abs(m_grab.x() - m_press.x()), h = std::abs(m_grab.y() - m_press.y());
                const int n = m_elements.pictureCount;
                m_edit.picOptions[size_t(n)] = {false, h == 0 ? 1.0f : float(w / h), false};
                if (n == 2) std::swap(m_edit.picOptions[1], m_edit.picOptions[2]);
            }
            applyElements();
            // A new inside free text stays selected, ready to be typed over; after an outside one
            // the tool stays armed and the focus goes to 終了.
            if (kind == KindFreeIn && m_elements.editKind == KindFreeIn) BeginFreeTextEdit();
            if (kind == KindFreeOut) m_cmdEnd->setFocus(Qt::OtherFocusReason);
            // A new text box asks for its row count at once (its drawn rows are offered).
            if (kind == KindTextBox) mnuE_TextEdit_Click();
            UpdateEditMenus();
            m_undo.push(m_elements);
            return true;
        }
        case Gesture::Frame:
            // The copies are laid out again on every release over frame 1, also without a move.
            if (m_elements.selectedIndex == 1) {
                ReplicateFrames();
                ReplicateFrames();
            }
            UpdateEditMenus();
            if (right) m_popup->popup(me->globalPosition().toPoint());
            else if (paperPoint(me->position().toPoint()) != m_press) m_undo.push(m_elements);
            UpdateEditMenus();
            return true;
        case Gesture::Element: {
            UpdateEditMenus();
            const int kind = m_elements.editKind;
            // Free texts open no popup menu.
            if (right) {
                if (kind != KindFreeIn && kind != KindFreeOut) m_popup->popup(me->globalPosition().toPoint());
            } else {
                m_undo.push(m_elements);
            }
            UpdateEditMenus();
            return true;
        }
        case Gesture::Footer:  // the footer label has no release step
            return true;
        case Gesture::None:
            // A right click on the empty paper or a frame copy opens the popup menu.
            if (right && std::exchange(m_popupOnRelease, false)) {
                UpdateEditMenus();
                m_popup->popup(me->globalPosition().toPoint());
            }
            return true;
        }
        return true;
    }
    default: return QDialog::eventFilter(watched, event);
    }
}
