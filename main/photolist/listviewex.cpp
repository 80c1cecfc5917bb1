/*
 * Shows a list of rows as a grid of picture cells with a line of text beneath, and keeps account
 * of which rows hold a picture. A row's state is 1 with a picture loaded, -1 when loading failed
 * and 0 when there is none; the delegate paints a placeholder whenever no pixmap is stored. State
 * changes pass through StoreRowBitmap, which keeps the loaded and failed counts, while
 * SetRowBitmap also widens the row range that UnloadFarThumbnails later trims from its ends.
 * Changing the cell size discards the pictures, lays the rows out again and then recomputes how
 * many pictures may stay loaded. Hit testing, drop marks and the drag picture work from the same
 * cell geometry.
 */
#include "listviewex.h"

#include "programfolder.h"
#include "thumbnailrenderer.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int kMarginX = 8;  // cell margin left and right of the picture
constexpr int kMarginTop = 4;
constexpr int kTextGap = 4;

// The marks drawn when the program folder has no "alb_markN.png": delivery, input missing,
// reference drawings, pasted in the album.
QImage drawnMark(int k)
{
    // Both tables have four entries, so k must be 0 to 3.
    static const QColor colours[4] = {QColor(0, 120, 215), QColor(220, 40, 40), QColor(0, 150, 70), QColor(230, 140, 0)};
    static const char* letters[4] = {"D", "!", "R", "A"};
    QImage mark(16, 16, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colours[k]);
    // The half-pixel offset centres the one-pixel outline on whole pixels, which keeps it sharp
    // with antialiasing on.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters[k]));
    return mark;
}
}  // namespace

// Paints a row from its item data and from the view's cell size, placeholder and marks. It holds
// no row state of its own, so changing the item data or the view's fields is enough to change what
// the next paint shows.
class CListViewEx::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CListViewEx* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Has to agree with the grid size set in updateGrid, which adds up the same margins, gap
        // and text height.
        return QSize(m_view->m_cxCell + 2 * kMarginX, m_view->m_cyCell + kMarginTop + kTextGap + option.fontMetrics.height() + 4);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        const QRect cell(r.left() + kMarginX, r.top() + kMarginTop, m_view->m_cxCell, m_view->m_cyCell);
        const QPixmap pixmap = index.data(RolePixmap).value<QPixmap>();
        // The pixmap is drawn unscaled from the cell's corner, so pictures have to be made for the
        // current cell size; SetIconSize drops the old ones for this reason.
        p->drawPixmap(cell.topLeft(), pixmap.isNull() ? m_view->m_placeholder : pixmap);
        const QString code = index.data(RoleCode).toString();
        // Character k of the code switches mark k on when it is '1'. The code "0101" draws marks 1
        // and 3, at 20 and 52 pixels from the cell's left edge; a place that is off stays empty,
        // so a mark never changes position. Characters past the fourth are ignored.
        for (int k = 0; k < 4 && k < code.size(); ++k)
            if (code[k] == u'1' && !m_view->m_marks[k].isNull())
                p->drawImage(QRect(cell.left() + 4 + 16 * k, cell.top() + 3, 16, 16), m_view->m_marks[k]);
        const QRect text(r.left() + 2, cell.bottom() + kTextGap, r.width() - 4, r.bottom() - cell.bottom() - kTextGap);
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        // The drop target gets two nested one-pixel frames, drawn last so that they lie over the
        // picture and text.
        if (row == m_view->m_nTargetRow) {
            p->setPen(QPen(pal.highlight().color(), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

private:
    CListViewEx* m_view;
};

CListViewEx::CListViewEx(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::StyledPanel);
    // The view does not take ownership of a delegate set on it; passing the view as its parent is
    // what gets it deleted.
    setItemDelegate(new Delegate(this));
    loadMarks();
    SetIconSize(100, 100);
}

CListViewEx::~CListViewEx() = default;

void CListViewEx::loadMarks()
{
    for (int k = 0; k < 4; ++k) {
        // File numbers start at 1 while the array starts at 0, so mark 0 comes from alb_mark1.png.
        QImage file(QDir(ProgramFolder()).filePath(QStringLiteral("alb_mark%1.png").arg(k + 1)));
        m_marks[k] = file.isNull() ? drawnMark(k) : file.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

void CListViewEx::updateGrid()
{
    const int textHeight = fontMetrics().height();
    setGridSize(QSize(m_cxCell + 2 * kMarginX, m_cyCell + kMarginTop + kTextGap + textHeight + 4));
    setIconSize(QSize(m_cxCell, m_cyCell));
    // Scrolls a quarter of the cell height per step but at least 20 pixels: 25 for a 100-pixel
    // cell, 100 for a 400-pixel one.
    verticalScrollBar()->setSingleStep(std::max(20, m_cyCell / 4));
}

// A zero or negative measure keeps the present one. The pictures are discarded even when the size
// stays the same, so SetIconSize(0, 0) serves to reset them.
void CListViewEx::SetIconSize(int cx, int cy)
{
    const int newCx = cx > 0 ? cx : m_cxCell;
    const int newCy = cy > 0 ? cy : m_cyCell;
    setUpdatesEnabled(false);
    if (newCx != m_cxCell || newCy != m_cyCell) {
        // Read before the layout changes, because afterwards the scroll position no longer points
        // at the same row.
        const int top = count() ? GetTopRow() : 0;
        m_cxCell = newCx;
        m_cyCell = newCy;
        ClearThumbnails();
        m_placeholder = QPixmap::fromImage(CThumbnailRenderer::Placeholder(m_cxCell, m_cyCell));
        updateGrid();
        Relayout();
        if (top > 0 && top < count()) scrollToItem(item(top), QAbstractItemView::PositionAtTop);
    } else {
        ClearThumbnails();
        ArrangeRows();
    }
    // Comes after updateGrid, since the slot count is worked out from the new grid size.
    ResizeSlots(-1);
    setUpdatesEnabled(true);
}

// Indexes 0, 1 and 2 give square cells of 100, 200 and 400 pixels. Another index keeps the size
// but still clears the pictures.
void CListViewEx::SetThumbnailSizeIndex(int index)
{
    static const int sizes[] = {100, 200, 400};
    if (index >= 0 && index <= 2) SetIconSize(sizes[index], sizes[index]);
    else SetIconSize(0, 0);
}

void CListViewEx::GetCellSize(int* cx, int* cy) const
{
    if (cx) *cx = m_cxCell;
    if (cy) *cy = m_cyCell;
}

// An out-of-range row is clamped, so the returned row is where the item really went. Empty text is
// stored as one space and reads back that way from GetRowText.
int CListViewEx::InsertRow(int row, const QString& text)
{
    row = std::clamp(row, 0, count());
    auto* it = new QListWidgetItem(text.isEmpty() ? QStringLiteral(" ") : text);
    it->setData(RoleValue, 0);
    it->setTextAlignment(Qt::AlignHCenter);
    insertItem(row, it);
    return row;
}

// Returns false just for a row whose picture had failed; a row that does not exist gives true.
bool CListViewEx::DeleteRow(int row, bool release)
{
    QListWidgetItem* it = item(row);
    if (!it) return true;
    // Read before the release below, which resets the state to 0.
    const int value = it->data(RoleValue).toInt();
    if (release) StoreRowBitmap(row, 0);
    // Rows after it move up: the loaded range keeps covering them.
    if (m_nLoadedHigh > row) --m_nLoadedHigh;
    if (m_nInsertRow == row) m_nInsertRow = -1;
    if (m_nTargetRow == row) m_nTargetRow = -1;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete takeItem(row);
    return value != -1;
}

void CListViewEx::DeleteAllRows()
{
    clear();
    m_nLoaded = m_nFailed = 0;
    m_nLoadedLow = INT_MAX;
    m_nLoadedHigh = 0;
    m_nInsertRow = m_nTargetRow = -1;
}

// Failure marks are wiped along with the pictures, so failed rows count as not yet tried. The
// range goes back to its empty form, low at INT_MAX and high at 0, from which min and max can grow
// it again.
void CListViewEx::ClearThumbnails()
{
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem* it = item(r);
        it->setData(RoleValue, 0);
        it->setData(RolePixmap, QVariant());
    }
    m_nLoaded = m_nFailed = 0;
    m_nLoadedLow = INT_MAX;
    m_nLoadedHigh = 0;
}

// Takes the row's old state out of the counts before adding the new one, so storing the same state
// twice does not count it twice. Returns the previous state, or 0 for a missing row. The loaded
// range is left alone, which lets UnloadFarThumbnails call this while it moves the range's ends
// itself.
int CListViewEx::StoreRowBitmap(int row, int value, const QPixmap& pixmap)
{
    QListWidgetItem* it = item(row);
    if (!it) return 0;
    const int previous = it->data(RoleValue).toInt();
    if (previous == 1) --m_nLoaded;
    else if (previous == -1) --m_nFailed;
    // A null pixmap offered as loaded is recorded as a failure, so state 1 implies that there is a
    // picture to draw.
    if (value == 1 && pixmap.isNull()) value = -1;
    if (value == 1) ++m_nLoaded;
    else if (value == -1) ++m_nFailed;
    it->setData(RoleValue, value);
    it->setData(RolePixmap, value == 1 ? QVariant::fromValue(pixmap) : QVariant());
    return previous;
}

void CListViewEx::SetRowBitmap(int row, int value, const QPixmap& pixmap)
{
    if (!item(row)) return;
    StoreRowBitmap(row, value, pixmap);
    // Clearing a row does not shrink the range, so the range may include rows without a picture.
    if (value != 0) {
        m_nLoadedLow = std::min(m_nLoadedLow, row);
        m_nLoadedHigh = std::max(m_nLoadedHigh, row);
    }
}

int CListViewEx::GetRowBitmap(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(RoleValue).toInt() : 0;
}

// The rectangle is in viewport coordinates and moves with scrolling; a top below zero means the
// row starts above the visible area.
QRect CListViewEx::rowRect(int row) const { return visualRect(model()->index(row, 0)); }

bool CListViewEx::IsRowVisible(int row, int rowCount) const
{
    if (row < 0 || row >= rowCount || row >= count()) return false;
    const QRect r = rowRect(row);
    const int h = viewport()->height();
    // The third test catches a cell taller than the viewport, with both its edges outside.
    return (r.top() >= 0 && r.top() <= h) || (r.bottom() >= 0 && r.bottom() <= h) || (r.top() <= 0 && r.bottom() >= h);
}

int CListViewEx::GetTopRow() const
{
    // Tries the corner and points half a cell in, as the corner itself may fall on a gap between
    // items.
    const QPoint points[] = {{0, 0}, {m_cxCell / 2, 0}, {0, m_cyCell / 2}, {m_cxCell / 2, m_cyCell / 2}};
    for (const QPoint& pt : points) {
        const QModelIndex index = indexAt(pt);
        if (index.isValid()) return index.row();
    }
    // Rows run in order down the view: the first whose cell reaches into it.
    int lo = 0, hi = count() - 1, found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // Bottom edges do not decrease with the row number, so a binary search finds the first one
        // at or below the top of the view. An empty list gives 0.
        if (rowRect(mid).bottom() >= 0) {
            found = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return found;
}

// A negative n means that the slot count is worked out from the viewport.
void CListViewEx::ResizeSlots(int n)
{
    // The cap on loaded pictures falls as the cell area grows: 1600 at 100 by 100, 400 at 200 by
    // 200 and 100 at 400 by 400. The inner max avoids a division by zero for tiny cells.
    m_nMaxLoaded = std::max(1, 2 * (80000 / std::max(1, m_cxCell * m_cyCell / 100)));
    if (n < 0) {
        const QSize client = viewport()->size();
        // One column and one row are added for partly visible cells, and one slot more. An 800 by
        // 600 viewport with a 116 by 128 grid gives 7 * 5 + 1 = 36.
        n = (client.width() / std::max(1, gridSize().width()) + 1) * (client.height() / std::max(1, gridSize().height()) + 1) + 1;
    }
    m_nSlots = n;
}

// Once the loaded count reaches one below the cap, frees up to about three tenths of the cap in
// one go, so that it need not run again for each new picture. With a cap of 1600 it starts at 1599
// and frees up to 480.
void CListViewEx::UnloadFarThumbnails(int centre)
{
    if (centre < 0 || centre >= count()) return;
    const int limit = m_nMaxLoaded == 1 ? 1 : m_nMaxLoaded - 1;
    if (m_nLoaded < limit) return;
    const int passes = std::max(1, int(m_nMaxLoaded * 3 / 10));
    // Distances of the two ends of the loaded range from the centre.
    int left = centre - m_nLoadedLow;
    int right = m_nLoadedHigh - centre;
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass gives up one loaded picture from the end farther from the centre, stepping
        // over rows without one. With a range of 10 to 50 and centre 20, the distances are 10 and
        // 30, so the high end shrinks first. A tie also takes the high end.
        while (m_nLoadedLow < m_nLoadedHigh) {
            int row;
            if (left > right) {
                row = m_nLoadedLow++;
                --left;
            } else {
                row = m_nLoadedHigh--;
                --right;
            }
            // A failed row keeps its mark, so its picture is not tried again.
            if (GetRowBitmap(row) == 1) {
                StoreRowBitmap(row, 0);
                break;
            }
        }
    }
}

// Rebuilds the counts and the range from the row states alone, giving the tightest range around
// the loaded and failed rows.
void CListViewEx::RecountLoaded()
{
    m_nLoaded = m_nFailed = 0;
    m_nLoadedLow = INT_MAX;
    m_nLoadedHigh = 0;
    for (int r = 0; r < count(); ++r) {
        const int value = GetRowBitmap(r);
        if (value == 0) continue;
        if (value == 1) ++m_nLoaded;
        else ++m_nFailed;
        m_nLoadedLow = std::min(m_nLoadedLow, r);
        m_nLoadedHigh = std::max(m_nLoadedHigh, r);
    }
}

void CListViewEx::ArrangeRows()
{
    // Stops a nested call made while the layout is still running.
    if (m_bArranging) return;
    m_bArranging = true;
    doItemsLayout();
    m_bArranging = false;
}

void CListViewEx::Relayout()
{
    ArrangeRows();
    viewport()->update();
}

void CListViewEx::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // An empty size is passed over, so the last usable slot count stays.
    if (event->size().width() > 0 && event->size().height() > 0) ResizeSlots(-1);
}

void CListViewEx::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (m_nInsertRow < 0 || m_nInsertRow >= count()) return;
    // The insertion bar: a black bar with a tick at each end, in the gap before (after) the row.
    const QRect r = rowRect(m_nInsertRow);
    int x = m_bInsertAfter ? r.right() - 1 : r.left() - 2;
    // The ticks begin two pixels left of the bar, so a smaller x would cut them off at the view's
    // edge.
    if (x < 2) x = 2;
    QPainter p(viewport());
    p.fillRect(QRect(x, r.top(), 3, r.height()), Qt::black);
    p.fillRect(QRect(x - 2, r.top(), 7, 3), Qt::black);
    p.fillRect(QRect(x - 2, r.bottom() - 2, 7, 3), Qt::black);
}

// Returns the row, with part 0 for on the cell, 1 for before it, 2 for after it, and -1 together
// with row -1 when nothing is near.
int CListViewEx::HitTestCell(int x, int y, int* part) const
{
    auto hit = [&](int px, int py) {
        const QModelIndex index = indexAt(QPoint(px, py));
        return index.isValid() ? index.row() : -1;
    };
    const QSize grid = gridSize();
    const int gx = grid.width() / 2, gy = grid.height() / 2;
    int row = hit(x, y);
    int p = 0;
    if (row >= 0) {
        // Near the left or right edge of a cell counts as between two cells.
        const QRect r = rowRect(row);
        if (x < r.left() + kMarginX) p = 1;
        else if (x > r.right() - kMarginX) p = 2;
    } else {
        p = 1;
        // In a gap, looks half a grid step right, down and diagonally for a row to insert before;
        // failing that, half a step left for one to insert after.
        for (const QPoint pt : {QPoint(x + gx, y), QPoint(x, y + gy), QPoint(x + gx, y + gy)})
            if ((row = hit(pt.x(), pt.y())) >= 0) break;
        if (row < 0) {
            p = 2;
            row = hit(x - gx, y);
        }
        if (row < 0) {
            // Behind the last row.
            if (count() > 0 && y >= rowRect(count() - 1).top()) {
                row = count() - 1;
                p = 2;
            } else {
                p = -1;
            }
        }
    }
    if (part) *part = p;
    return row;
}

void CListViewEx::SetDropMarks(int ins, int target, bool after)
{
    // Unchanged marks cause no repaint, which matters when this is called repeatedly during a
    // drag.
    if (ins == m_nInsertRow && target == m_nTargetRow && after == m_bInsertAfter) return;
    m_nInsertRow = ins;
    m_nTargetRow = target;
    m_bInsertAfter = after;
    viewport()->update();
}

// Column 1 is the picture state as a number. SetRowText ignores that column, because writing it
// there would bypass the counts.
QString CListViewEx::GetRowText(int row, int column) const
{
    const QListWidgetItem* it = item(row);
    if (!it) return {};
    switch (column) {
    case 0: return it->text();
    case 1: return QString::number(it->data(RoleValue).toInt());
    case 2: return it->data(RoleCode).toString();
    case 3: return it->data(RolePath).toString();
    default: return {};
    }
}

void CListViewEx::SetRowText(int row, int column, const QString& text)
{
    QListWidgetItem* it = item(row);
    if (!it) return;
    switch (column) {
    case 0: it->setText(text.isEmpty() ? QStringLiteral(" ") : text); break;
    case 2: it->setData(RoleCode, text); break;
    case 3: it->setData(RolePath, text); break;
    default: break;
    }
}

qint32 CListViewEx::GetRowPhotoId(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(RolePhotoId).toInt() : 0;
}

void CListViewEx::SetRowPhotoId(int row, qint32 photoId)
{
    if (QListWidgetItem* it = item(row)) it->setData(RolePhotoId, photoId);
}

QPixmap CListViewEx::RowPixmap(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(RolePixmap).value<QPixmap>() : QPixmap();
}

QList<int> CListViewEx::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows << index.row();
    // The selection model does not promise row order, so the rows are sorted ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QPixmap CListViewEx::MakeDragImage(int draggedRow) const
{
    QList<int> others;
    for (int r : SelectedRows())
        if (r != draggedRow) others << r;
    // At most ten other rows are shown. With three, the image is 112 pixels wide, they sit at
    // offsets 12, 8 and 4, and the dragged row is drawn last, on top at 0.
    const int n = std::min<int>(int(others.size()), 10);
    const int side = 100 + 4 * n;
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto draw = [&](int row, int offset) {
        const QPixmap pm = RowPixmap(row);
        p.drawPixmap(QRect(offset, offset, 100, 100), pm.isNull() ? m_placeholder : pm);
    };
    // The other rows in selection order from the back, each 4 pixels further to the front.
    for (int i = 0; i < n; ++i) draw(others[i], 4 * (n - i));
    draw(draggedRow, 0);
    p.end();
    return image;
}

QPoint CListViewEx::DragHotSpot(int draggedRow, const QPoint& at) const
{
    // Where the cursor holds the row's picture, in the drag picture's 100-pixel cell.
    const QRect r = rowRect(draggedRow);
    const QPoint inCell = at - QPoint(r.left() + kMarginX, r.top() + kMarginTop);
    // Scales from cell to drag picture: 200 pixels into a 400-pixel cell becomes 50. Holding the
    // row by its margin or text is clamped to the picture's edge.
    const int x = std::clamp(inCell.x() * 100 / std::max(1, m_cxCell), 0, 99);
    const int y = std::clamp(inCell.y() * 100 / std::max(1, m_cyCell), 0, 99);
    return QPoint(x, y);
}

#include "moc_listviewex.cpp"
