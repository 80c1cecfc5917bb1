/*
 * Turns keys, wheel turns and scrolling into messages for m_target, which moves the selection,
 * while CMarkListCtrl still handles the other input.
 */
#include "thumbstripctrl.h"

#include "photodetaildlg.h"
#include "postedmessage.h"

#include <QKeyEvent>
#include <QWheelEvent>

CThumbStripCtrl::CThumbStripCtrl(QObject* target, QWidget* parent) : CMarkListCtrl(parent), m_target(target)
{
    setFlow(QListView::TopToBottom);
    setWrapping(false);
}

void CThumbStripCtrl::keyPressEvent(QKeyEvent* e)
{
    // The screen moves the selection itself, once per key release.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        e->accept();
        return;
    }
    CMarkListCtrl::keyPressEvent(e);
}

void CThumbStripCtrl::keyReleaseEvent(QKeyEvent* e)
{
    // A held key also sends auto-repeat releases; dropping them gives one step per real release.
    // While busy, releases of every key are swallowed.
    if (IsBusy() || e->isAutoRepeat()) {
        e->accept();
        return;
    }
    switch (e->key()) {
    // Up and Down return here, so the base class sees neither their press nor their release.
    case Qt::Key_Up: PostMessageTo(m_target, UM_STRIPPREV); return;
    case Qt::Key_Down: PostMessageTo(m_target, UM_STRIPNEXT); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: PostMessageTo(m_target, UM_STRIPSCROLLED); break;
    default: break;
    }
    CMarkListCtrl::keyReleaseEvent(e);
}

void CThumbStripCtrl::wheelEvent(QWheelEvent* e)
{
    PostMessageTo(m_target, UM_STRIPSCROLLED);
    CMarkListCtrl::wheelEvent(e);
}

void CThumbStripCtrl::scrollContentsBy(int dx, int dy)
{
    CMarkListCtrl::scrollContentsBy(dx, dy);
    // Sideways scrolling sends no notice.
    if (dy) PostMessageTo(m_target, UM_STRIPSCROLLED);
}

#include "moc_thumbstripctrl.cpp"
