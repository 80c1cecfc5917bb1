#pragma once
// The header table's grid with the calls its dialog makes, over the same grid as the
// spreadsheet (CGridControl). Every cell counts from 0; the first FixedRows rows and FixedCols
// columns are fixed cells (button-face, not editable) that stay part of the cell area. Sizes and
// positions are in twips. UI thread only.
#include "gridcontrol.h"

class CMSFlexGrid : public CGridControl {
    Q_OBJECT
public:
    explicit CMSFlexGrid(QWidget* parent = nullptr);

    int GetRows() const { return GridRows(); }       // 0x4
    void SetRows(int n) { SetGridRows(n); }
    int GetCols() const { return GridCols(); }       // 0x5
    void SetCols(int n) { SetGridCols(n); }
    int GetFixedRows() const { return m_fixedRows; }  // 0x6
    void SetFixedRows(int n);
    int GetFixedCols() const { return m_fixedCols; }  // 0x7
    void SetFixedCols(int n);

    // Current cell (0xA, 0xB) and the end of the selection (0xC, 0xD).
    int GetRow() const { return ActiveRow(); }
    void SetRow(int row);
    int GetCol() const { return ActiveCol(); }
    void SetCol(int col);
    int GetRowSel() const;
    void SetRowSel(int row);
    int GetColSel() const;
    void SetColSel(int col);

    QString GetText() const { return CellText(GetCol(), GetRow()); }  // 0x0
    void SetText(const QString& text) { SetCellText(GetCol(), GetRow(), text); }
    QString GetTextMatrix(int row, int col) const { return CellText(col, row); }  // 0x41
    void SetTextMatrix(int row, int col, const QString& text) { SetCellText(col, row, text); }
    void SetProp13(bool redraw) { SetRedraw(redraw); }

    // Cell under the mouse (0x1B, 0x1C): the last position the mouse was over, -1 outside.
    int GetMouseRow() const { return m_mouseRow; }
    int GetMouseCol() const { return m_mouseCol; }
    // Rectangle of the current cell in twips from the grid's top-left (0x1D-0x20).
    int GetCellLeft() const;
    int GetCellTop() const;
    int GetCellWidth() const;
    int GetCellHeight() const;
    // Text of the selected block (0x2D): cells joined by tabs, rows by carriage returns. Setting
    // it fills the block from the current cell.
    QString GetClip() const;
    void SetClip(const QString& text);

    // Column width and row height in twips (0x39, 0x3A); column alignment (0x38) and fixed
    // alignment (0x5A) take the grid's codes (1 left centred, 4 centre centred).
    void SetColWidth(int col, int twips);
    void SetRowHeight(int row, int twips);
    void SetColAlignment(int col, int code);
    void SetFixedAlignment(int col, int code);

    QVariant GetProperty(int dispId) const { return m_props.value(dispId); }
    void SetProperty(int dispId, const QVariant& value) { m_props[dispId] = value; }

protected:
    bool fixedCell(int col, int row) const override { return row < m_fixedRows || col < m_fixedCols; }
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int qtPixelsFromTwips(int twips, bool horizontal) const;
    int twipsFromPixels(int px, bool horizontal) const;
    void alignColumn(int col, int code, bool fixedPart);

    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    QMap<int, QVariant> m_props;
};
