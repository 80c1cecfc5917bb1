#pragma once
// CListViewEx: the icon list of photo thumbnails. Every row is one cell of a fixed size with its
// thumbnail, its text below and up to four album marks drawn over it; only a bounded number of
// thumbnails is kept as pixmaps (the rows nearest the one last drawn), the others show the
// placeholder until they are drawn again. It also draws the insertion bar and the drop target of
// a drag, and makes the drag image of its own drags. Base of the photo list view.
//
// A row: text (shown), photo id, four-character attribute code ('1' at position k draws mark
// k + 1), small-image path, and its thumbnail value: 0 none yet, -1 the picture could not be
// made, 1 a pixmap is held. UI thread only.
#include <QListWidget>
#include <QPixmap>

#include <climits>

class CListViewEx : public QListWidget {
    Q_OBJECT
public:
    enum Role {
        RolePhotoId = Qt::UserRole,
        RoleValue,
        RolePixmap,
        RoleCode,
        RolePath,
    };

    explicit CListViewEx(QWidget* parent = nullptr);
    ~CListViewEx() override;

    // Cell size; a value <= 0 keeps the current one. A new size drops every thumbnail.
    void SetIconSize(int cx, int cy);
    // 0, 1, 2: 100, 200, 400 pixels; any other index keeps the size (only the thumbnails are
    // dropped).
    void SetThumbnailSizeIndex(int index);
    void GetCellSize(int* cx, int* cy) const;
    QSize CellSize() const { return QSize(m_cxCell, m_cyCell); }

    // Inserts a row (a single blank for an empty text) without thumbnail; its index.
    int InsertRow(int row, const QString& text);
    // release: the row's thumbnail is dropped and counted out; else it is left to the caller.
    // false for a row whose value is -1.
    bool DeleteRow(int row, bool release);
    void DeleteAllRows();
    // Drops every row's thumbnail and resets the counters and the loaded range.
    void ClearThumbnails();
    // Stores a row's thumbnail (value 1 with a pixmap, -1 failed, 0 none); the previous value.
    // The counters follow the change.
    int StoreRowBitmap(int row, int value, const QPixmap& pixmap = QPixmap());
    // StoreRowBitmap, redraws the row and widens the loaded range.
    void SetRowBitmap(int row, int value, const QPixmap& pixmap = QPixmap());
    int GetRowBitmap(int row) const;
    bool IsRowVisible(int row, int count) const;
    int GetTopRow() const;
    int GetRowCount() const { return count(); }
    int GetLoadedCount() const { return m_nLoaded; }
    int GetFailedCount() const { return m_nFailed; }
    int GetMaxLoaded() const { return m_nMaxLoaded; }
    int GetSlotCount() const { return m_nSlots; }
    // Recomputes the load limit and the number of cells on screen (n < 0: from the window).
    void ResizeSlots(int n);
    // After a new thumbnail near row centre: at the limit, drops 30% of the loaded thumbnails,
    // those farthest from centre first.
    void UnloadFarThumbnails(int centre);
    void Relayout();
    // The counters and the loaded range read again from the rows (after rows moved).
    void RecountLoaded();
    // The row at a point of the viewport; part 0 on the row, 1 before the row found near it, 2
    // after it; -1 (part -1) for none.
    int HitTestCell(int x, int y, int* part) const;
    // The insertion bar before (after) row ins and the framed drop target; -1 for none.
    void SetDropMarks(int ins, int target, bool after);
    int InsertRowMark() const { return m_nInsertRow; }
    int TargetRowMark() const { return m_nTargetRow; }
    bool InsertAfterMark() const { return m_bInsertAfter; }

    // Row columns: 0 the text, 2 the attribute code, 3 the small-image path.
    QString GetRowText(int row, int column) const;
    void SetRowText(int row, int column, const QString& text);
    qint32 GetRowPhotoId(int row) const;
    void SetRowPhotoId(int row, qint32 photoId);
    QPixmap RowPixmap(int row) const;
    const QPixmap& PlaceholderPixmap() const { return m_placeholder; }
    // Mark k (0-3): "alb_markN.png" of the program folder, else the drawn one.
    const QImage& MarkImage(int k) const { return m_marks[k]; }
    // The picture shown while dragging the selected rows (the dragged row's thumbnail on top).
    QPixmap MakeDragImage(int draggedRow) const;
    // The cursor's place in that picture for a drag begun at viewport point at.
    QPoint DragHotSpot(int draggedRow, const QPoint& at) const;
    QList<int> SelectedRows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void ArrangeRows();

private:
    void loadMarks();
    void updateGrid();
    QRect rowRect(int row) const;

    class Delegate;
    friend class Delegate;

    int m_cxCell = 0;
    int m_cyCell = 0;
    int m_nLoaded = 0;
    int m_nFailed = 0;
    int m_nSlots = -1;
    int m_nMaxLoaded = 1;
    int m_nLoadedLow = INT_MAX;
    int m_nLoadedHigh = 0;
    int m_nInsertRow = -1;
    int m_nTargetRow = -1;
    bool m_bInsertAfter = false;
    bool m_bArranging = false;
    QPixmap m_placeholder;
    QImage m_marks[4];
};
