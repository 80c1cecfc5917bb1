/*
 * Puts a twips-based grid interface over CGridControl, with a current cell, an opposite selection
 * corner and tab-separated block text. The current cell anchors the rest: the selection ends, cell
 * rectangle and clip text are worked out from it and Qt's first selected range. The base calls
 * take column before row, while the text matrix calls take row first.
 */
#include "msflexgrid.h"

#include <QMouseEvent>

CMSFlexGrid::CMSFlexGrid(QWidget* parent) : CGridControl(false, parent)
{
    // Without tracking, Qt reports moves only while a button is held, and the cell under the mouse
    // would not follow.
    setMouseTracking(true);
    SetScrollBars(ScrollBoth);
}

void CMSFlexGrid::SetFixedRows(int n)
{
    m_fixedRows = qMax(0, n);
    // fixedCell depends on this count, so existing cells need their looks refreshed when it
    // changes.
    refreshAllLooks();
}

void CMSFlexGrid::SetFixedCols(int n)
{
    m_fixedCols = qMax(0, n);
    refreshAllLooks();
}

void CMSFlexGrid::SetRow(int row) { SetActiveGridCell(GetCol(), row); }
void CMSFlexGrid::SetCol(int col) { SetActiveGridCell(col, GetRow()); }

// Returns the edge of the first range opposite the current cell: with rows 2 to 5 selected it
// gives 5 when row 2 is current and 2 when row 5 is.
int CMSFlexGrid::GetRowSel() const
{
    const auto ranges = selectedRanges();
    return ranges.isEmpty() ? GetRow() : (ranges.first().topRow() == currentRow() ? ranges.first().bottomRow() : ranges.first().topRow());
}

int CMSFlexGrid::GetColSel() const
{
    const auto ranges = selectedRanges();
    return ranges.isEmpty() ? GetCol() : (ranges.first().leftColumn() == currentColumn() ? ranges.first().rightColumn() : ranges.first().leftColumn());
}

void CMSFlexGrid::SetRowSel(int row)
{
    clearSelection();
    setRangeSelected(QTableWidgetSelectionRange(qMin(GetRow(), row), qMin(GetCol(), GetColSel()), qMax(GetRow(), row),
                                                qMax(GetCol(), GetColSel())), true);
}

void CMSFlexGrid::SetColSel(int col)
{
    // Read before clearing, because GetRowSel derives it from the selected range and would
    // afterwards give just the current row.
    const int rowSel = GetRowSel();
    clearSelection();
    setRangeSelected(QTableWidgetSelectionRange(qMin(GetRow(), rowSel), qMin(GetCol(), col), qMax(GetRow(), rowSel),
                                                qMax(GetCol(), col)), true);
}

// At 96 dpi, 300 twips become 20 pixels. Rounding can change a value on the way back: 100 twips
// become 7 pixels, which read as 105.
int CMSFlexGrid::qtPixelsFromTwips(int twips, bool horizontal) const
{
    return qRound(twips * (horizontal ? logicalDpiX() : logicalDpiY()) / 1440.0);
}

int CMSFlexGrid::twipsFromPixels(int px, bool horizontal) const
{
    return qRound(px * 1440.0 / (horizontal ? logicalDpiX() : logicalDpiY()));
}

// These four use the first row or column when no cell is current. Positions are relative to the
// viewport, so a cell scrolled off to the left or top gives a negative value.
int CMSFlexGrid::GetCellLeft() const { return twipsFromPixels(columnViewportPosition(currentColumn() < 0 ? 0 : currentColumn()), true); }
int CMSFlexGrid::GetCellTop() const { return twipsFromPixels(rowViewportPosition(currentRow() < 0 ? 0 : currentRow()), false); }
int CMSFlexGrid::GetCellWidth() const { return twipsFromPixels(columnWidth(currentColumn() < 0 ? 0 : currentColumn()), true); }
int CMSFlexGrid::GetCellHeight() const { return twipsFromPixels(rowHeight(currentRow() < 0 ? 0 : currentRow()), false); }

QString CMSFlexGrid::GetClip() const
{
    // The ends are sorted because a selection can extend up or left of the current cell.
    const int r1 = qMin(GetRow(), GetRowSel()), r2 = qMax(GetRow(), GetRowSel());
    const int c1 = qMin(GetCol(), GetColSel()), c2 = qMax(GetCol(), GetColSel());
    QStringList rows;
    for (int r = r1; r <= r2; ++r) {
        QStringList cells;
        for (int c = c1; c <= c2; ++c) cells.append(CellText(c, r));
        rows.append(cells.join(QLatin1Char('\t')));
    }
    return rows.join(QLatin1Char('\r'));
}

// Starts at the current cell and ignores the selection's size. Cells falling outside the grid are
// dropped; the grid does not grow. A trailing carriage return counts as one more row with a single
// empty cell.
void CMSFlexGrid::SetClip(const QString& text)
{
    const QStringList rows = text.split(QLatin1Char('\r'));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j)
            if (GetRow() + i < GridRows() && GetCol() + j < GridCols()) SetCellText(GetCol() + j, GetRow() + i, cells[j]);
    }
}

void CMSFlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= GridCols()) return;
    setColumnWidth(col, qtPixelsFromTwips(twips, true));
}

void CMSFlexGrid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= GridRows()) return;
    setRowHeight(row, qtPixelsFromTwips(twips, false));
}

// Only the horizontal part of the code is applied: 4 centres, 9 goes left. The cells are sorted by
// the fixed counts at the time of the call, so set those first.
void CMSFlexGrid::alignColumn(int col, int code, bool fixedPart)
{
    // 0-2 left, 3-5 centre, 6-8 right (each top, centre, bottom); 9 general.
    const int h = code >= 6 && code <= 8 ? AlignRight : code >= 3 && code <= 5 ? AlignCenter : AlignLeft;
    for (int r = 0; r < GridRows(); ++r)
        if (fixedCell(col, r) == fixedPart) SetCellAlignment(col, r, h);
}

void CMSFlexGrid::SetColAlignment(int col, int code) { alignColumn(col, code, false); }
void CMSFlexGrid::SetFixedAlignment(int col, int code) { alignColumn(col, code, true); }

void CMSFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    // Passed on so that the base grid still handles the move, such as selecting by dragging.
    CGridControl::mouseMoveEvent(event);
}

#include "moc_msflexgrid.cpp"
