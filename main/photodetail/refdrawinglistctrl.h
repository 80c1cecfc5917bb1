#pragma once
// CRefDrawingListCtrl: the reference drawing strip of the photo detail screen. Delete and the
// context menu ask the screen to delete (or move out) a drawing (UM_DELETEDRAWING); dragging a
// drawing onto another asks it to exchange them (UM_SWAPDRAWINGS). Rows without a file offer
// neither. The mark of position 2 (reference drawings) is not drawn. UI thread.
#include "marklistctrl.h"

#include <functional>

class QMenu;

class CRefDrawingListCtrl : public CMarkListCtrl {
    Q_OBJECT
public:
    explicit CRefDrawingListCtrl(QObject* target, QWidget* parent = nullptr);

    void SetAlbumInfo(int placed, int placedCount)
    {
        m_placed = placed;
        m_placedCount = placedCount;
    }
    void SetSource(int sourceKind, int treeMode)
    {
        m_sourceKind = sourceKind;
        m_treeMode = treeMode;
    }
    int PlacedFlag() const { return m_placed; }
    int PlacedCount() const { return m_placedCount; }
    // What the strip asks the screen: whether a row has a drawing file.
    void SetHasFileQuery(std::function<bool(int)> query) { m_hasFile = std::move(query); }

    // The context menu of the selected row (null when there is none); the caller owns it.
    QMenu* MakeContextMenu();
    // The drag of one row onto another, as the mouse does it: false when the source row may not
    // be dragged. Dropping on the row itself or outside a row posts nothing.
    bool BeginDrag(int row);
    void Drop(int row);
    bool IsDragging() const { return m_dragging != 0; }

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool hasFile(int row) const { return row >= 0 && m_hasFile && m_hasFile(row); }
    void postDelete();

    QObject* m_target;
    std::function<bool(int)> m_hasFile;
    int m_placed = 0;
    int m_placedCount = 0;
    int m_sourceKind = 0;
    int m_treeMode = -1;
    int m_dragSource = -1;
    int m_dropRow = -1;
    int m_dragging = 0;
    int m_pressRow = -1;
    QPoint m_pressPos;
};
