#pragma once
// The table dialogs' grid with the calls the dialogs make (see CGridControl for the model).
// Most cell calls address the current cell, chosen by SetCol and SetRow, which callers set
// before each access; -1 in either addresses the whole column, row or sheet. Row 0 holds the
// column headers and column 0 the row headers; data cells count from 1.
//
// Value and text of a cell: equal for edit, date and static cells; for a combo cell the text is
// the shown item and the value its index ("" when none); for a check cell both are "1" or "0".
//
// The display properties that callers only set (set-up values whose meaning is the grid's own:
// 0x2E, 0x30, 0x31, 0x61, 0x6C, 0x74, 0x97, 0x9A, 0x9E, 0xB6-0xB9, 0xC0, 0x14A, 0x175, 0x17B) are
// kept and read back but change nothing on screen. UI thread only.
#include "gridcontrol.h"

class CSpreadSheet : public CGridControl {
    Q_OBJECT
public:
    explicit CSpreadSheet(QWidget* parent = nullptr);

    // Current cell (0x16, 0x66) and active cell (0x2, 0x3, method 0x1E0).
    void SetCol(int col) { m_col = col; }
    int GetCol() const { return m_col; }
    void SetRow(int row) { m_row = row; }
    int GetRow() const { return m_row; }
    int GetActiveCol() const { return ActiveCol(); }
    int GetActiveRow() const { return ActiveRow(); }
    void SetActiveCell(int col, int row) { SetActiveGridCell(col, row); }
    // The selected row (0x72): the active row.
    int GetProp72() const { return ActiveRow(); }

    int GetMaxCols() const { return GridCols(); }
    void SetMaxCols(int count) { SetGridCols(count); }
    int GetMaxRows() const { return GridRows(); }
    void SetMaxRows(int count) { SetGridRows(count); }
    // The last row holding data (0x22); 0 when there is none.
    int GetProp22() const { return DataRowCount(); }

    // Cells of the current block.
    int GetCellType() const { return CellTypeAt(m_col, m_row); }
    void SetCellType(int type) { CGridControl::SetCellType(m_col, m_row, type); }
    QString GetText() const;
    void SetText(const QString& text);
    QString GetValue() const;
    void SetValue(const QString& value);
    bool GetLock() const { return IsCellLocked(m_col, m_row); }
    void SetLock(bool locked) { SetCellLocked(m_col, m_row, locked); }
    quint32 GetBackColor() const { return CellBackColor(m_col, m_row); }
    void SetBackColor(quint32 colorRef) { SetCellBackColor(m_col, m_row, colorRef); }
    quint32 GetForeColor() const { return CellForeColor(m_col, m_row); }
    void SetForeColor(quint32 colorRef) { SetCellForeColor(m_col, m_row, colorRef); }
    void SetProp113(int maxChars) { SetCellMaxLength(m_col, m_row, maxChars); }  // edit length
    void SetProp9C(int charSet) { SetCellCharSet(m_col, m_row, charSet); }        // 3 digits only
    void SetProp9B(int charCase) { SetCellCharCase(m_col, m_row, charCase); }
    void SetPropA8(int align) { SetCellAlignment(m_col, m_row, align); }          // 2 centred
    void SetProp118(int valign) { SetCellVAlignment(m_col, m_row, valign); }      // 2 centred
    void SetPropD7(int wrap) { SetCellWordWrap(m_col, m_row, wrap != 0); }
    void SetProp8A(const QString& caption) { SetCellButtonText(m_col, m_row, caption); }
    bool GetProp92() const { return IsCellChecked(m_col, m_row); }
    void SetProp92(bool on) { SetCellChecked(m_col, m_row, on); }
    // Combo cells: list (0x94, tab separated), count (0x90), chosen item (0x93), editable
    // (0x96), and the item addressed by 0x91 read or written through 0x95.
    QString GetProp94() const { return ComboList(m_col, m_row); }
    void SetProp94(const QString& list) { SetComboList(m_col, m_row, list); }
    int GetProp90() const { return ComboCount(m_col, m_row); }
    int GetProp93() const { return ComboIndex(m_col, m_row); }
    void SetProp93(int index) { SetComboIndex(m_col, m_row, index); }
    void SetProp96(bool editable) { SetComboEditable(m_col, m_row, editable); }
    int GetProp91() const { return m_comboItem; }
    void SetProp91(int index) { m_comboItem = index; }
    QString GetProp95() const;
    void SetProp95(const QString& text);
    void RemoveComboItem(int col, int row, int index) { CGridControl::RemoveComboItem(col, row, index); }

    // Edit mode (0x2F): true while a cell is being edited; false ends editing.
    bool GetProp2F() const { return IsEditing(); }
    void SetProp2F(bool on) { SetEditing(on); }
    void SetProp62(bool redraw) { SetRedraw(redraw); }
    int GetProp6E() const { return ScrollBarMode(); }
    void SetProp6E(int scrollBars) { SetScrollBars(scrollBars); }

    double GetColWidth(int col) const { return ColumnWidthUnits(col); }
    void SetColWidth(int col, double units) { SetColumnWidthUnits(col, units); }
    double GetRowHeight(int row) const { return RowHeightPoints(row); }
    void SetRowHeight(int row, double points) { SetRowHeightPoints(row, points); }
    // Client size in twips (0xF0); twips to column units (0x10E) and back (0x102 kind 0) and to
    // row units (0x10F).
    void InvokeF0(int* width, int* height) const { ClientSizeTwips(width, height); }
    void Invoke10E(int twips, float* units) const;
    void Invoke102(int kind, float value, int* twips) const;
    void Invoke10F(int row, int twips, float* points) const;

    bool GetTextAt(int col, int row, QVariant* text) const;
    void SetTextAt(int col, int row, const QVariant& text);
    void ClearRange(int col, int row, int col2, int row2, bool dataOnly) { ClearBlock(col, row, col2, row2, dataOnly); }
    void MoveRange(int col, int row, int col2, int row2, int destCol, int destRow) { MoveBlock(col, row, col2, row2, destCol, destRow); }
    void DeleteRows(int row, int count) { DeleteGridRows(row, count); }
    void InsertRows(int row, int count) { InsertGridRows(row, count); }
    void Invoke1EF(int first, int last, int dest) { CopyGridRows(first, last, dest); }
    void MoveRows(int first, int last, int dest) { MoveGridRows(first, last, dest); }
    bool AddCellSpan(int col, int row, int cols, int rows) { return AddSpan(col, row, cols, rows); }
    // The index-th selected block (0x1DA); a block of whole rows has column -1.
    bool GetSelection(int index, QVariant* col, QVariant* row, QVariant* col2, QVariant* row2) const;
    int SearchCol(int col, int first, int last, const QString& text, int flags) const
    {
        return SearchColumn(col, first, last, text, flags);
    }

    // Properties kept without an effect of their own.
    QVariant GetProperty(int dispId) const { return m_props.value(dispId); }
    void SetProperty(int dispId, const QVariant& value) { m_props[dispId] = value; }
    void SetProp2E(int v) { SetProperty(0x2E, v); }
    void SetProp30(bool v) { SetProperty(0x30, v); }
    void SetProp31(bool v) { SetProperty(0x31, v); }
    void SetProp6C(bool v) { SetProperty(0x6C, v); }
    void SetProp74(int v) { SetProperty(0x74, v); }
    void SetProp9A(int v) { SetProperty(0x9A, v); }
    void SetPropC0(int v) { SetProperty(0xC0, v); }
    void SetProp14A(bool v) { SetProperty(0x14A, v); }
    void SetProp175(int v) { SetProperty(0x175, v); }
    void SetPropB6(bool v) { SetProperty(0xB6, v); }
    void SetPropB7(bool v) { SetProperty(0xB7, v); }
    void SetPropB8(bool v) { SetProperty(0xB8, v); }
    void SetPropB9(bool v) { SetProperty(0xB9, v); }
    // Rows the dialog supplies on request (0xC6) and its companion (0xC9).
    int GetPropC6() const { return m_props.value(0xC6).toInt(); }
    void SetPropC6(int v) { SetProperty(0xC6, v); }
    int GetPropC9() const { return m_props.value(0xC9).toInt(); }

private:
    int m_col = 1;
    int m_row = 1;
    int m_comboItem = 0;
    QMap<int, QVariant> m_props;
};
