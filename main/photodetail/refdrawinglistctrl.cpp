/*
 * Turns the Delete key, the context menu and mouse drags on the strip into messages posted to the
 * target; the strip does not reorder or remove rows itself. A drag runs from the press, which
 * notes row and point, through the moves, which start it and scroll, to the release, which drops.
 */
#include "refdrawinglistctrl.h"

#include "photodetaildlg.h"
#include "postedmessage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {
constexpr int kDeleteCommand = 32948;
}

CRefDrawingListCtrl::CRefDrawingListCtrl(QObject* target, QWidget* parent) : CMarkListCtrl(parent), m_target(target)
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    SetDrawnMarks({0, 1, 3});
}

// Checks only that a row is selected; that the row has a file is checked by the key handler and by
// the menu, which disables its action.
void CRefDrawingListCtrl::postDelete()
{
    const int r = SelectedRow();
    if (r >= 0) PostMessageTo(m_target, UM_DELETEDRAWING, r);
}

void CRefDrawingListCtrl::keyReleaseEvent(QKeyEvent* e)
{
    // A held key also sends auto-repeat releases; skipping them gives one request per key press.
    if (e->key() == Qt::Key_Delete && !e->isAutoRepeat() && hasFile(SelectedRow())) postDelete();
    CMarkListCtrl::keyReleaseEvent(e);
}

QMenu* CRefDrawingListCtrl::MakeContextMenu()
{
    const int r = SelectedRow();
    if (count() == 0 || r < 0) return nullptr;
    auto* menu = new QMenu(this);
    // With m_placedCount 2, rows 0 and 1 keep this text and rows from 2 on get the other; both
    // post the same message.
    QString text = QStringLiteral("参考図削除(&D)");
    // Drawings outside the album frame leave as photos of their own.
    if (r >= m_placedCount) text = m_treeMode == 1 || m_treeMode == 2 ? QStringLiteral("未仕分けへ移動(&D)") : QStringLiteral("未仕分けへ移動(&D）");
    QAction* a = menu->addAction(text, this, [this] { postDelete(); });
    a->setData(kDeleteCommand);
    a->setEnabled(hasFile(r));
    return menu;
}

void CRefDrawingListCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = MakeContextMenu();
    if (!menu) return;
    QPoint at = e->globalPos();
    // A menu opened by key has no useful mouse position, so it appears at the selected row's
    // corner.
    if (e->reason() == QContextMenuEvent::Keyboard)
        if (QListWidgetItem* it = item(SelectedRow())) at = viewport()->mapToGlobal(visualItemRect(it).topLeft());
    menu->exec(at);
    delete menu;
}

bool CRefDrawingListCtrl::BeginDrag(int r)
{
    if (r < 0 || !hasFile(r)) return false;
    PostMessageTo(m_target, UM_DRAWINGDRAGSTART);
    m_dragSource = r;
    m_dragging = 1;
    viewport()->setCursor(Qt::DragMoveCursor);
    return true;
}

void CRefDrawingListCtrl::Drop(int d)
{
    if (!m_dragging) return;
    // A drop outside the rows arrives as -1 and just ends the drag. Dragging row 1 onto row 3
    // posts the pair 1, 3.
    if (d >= 0) {
        m_dropRow = d;
        if (d != m_dragSource) PostMessageTo(m_target, UM_SWAPDRAWINGS, m_dragSource, d);
    }
    m_dragging = 0;
    viewport()->unsetCursor();
}

void CRefDrawingListCtrl::mousePressEvent(QMouseEvent* e)
{
    CMarkListCtrl::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        m_pressRow = indexAt(e->position().toPoint()).row();
        m_pressPos = e->position().toPoint();
    }
}

void CRefDrawingListCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // m_pressRow is -1 after a press on empty space, so no drag starts there. The distance is the
    // sum of both axes: 6 across and 4 down reach a threshold of 10.
    if (!m_dragging && (e->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
        (p - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(m_pressRow);
    if (m_dragging) {
        const QModelIndex h = indexAt(p);
        viewport()->setCursor(viewport()->rect().contains(p) && h.isValid() ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        if (h.isValid()) {
            const QRect r = visualRect(h);
            const int half = r.width() / 2;
            // The scroll zone is half an item wide at each end: with a viewport of 400 and items
            // of 100, x from 350 brings the next row into view and x up to 50 the previous one.
            if (p.x() >= viewport()->width() - half && h.row() + 1 < count()) scrollToItem(item(h.row() + 1));
            else if (p.x() <= half && h.row() > 0) scrollToItem(item(h.row() - 1));
        }
        return;
    }
    CMarkListCtrl::mouseMoveEvent(e);
}

void CRefDrawingListCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dragging) Drop(indexAt(e->position().toPoint()).row());
    m_pressRow = -1;
    CMarkListCtrl::mouseReleaseEvent(e);
}

#include "moc_refdrawinglistctrl.cpp"
