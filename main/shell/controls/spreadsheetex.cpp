/*
 * Adds row, cell and selection helpers on top of the base grid's calls. The lock and text methods
 * first set the current column and row and then act on that cell, so the caller's current cell has
 * changed afterwards.
 */
#include "spreadsheetex.h"

void CSpreadSheetEx::InsertRow(int row)
{
    SetMaxRows(GetMaxRows() + 1);
    InsertRows(row, 1);
}

void CSpreadSheetEx::DeleteRow(int row)
{
    SetCol(1);
    SetRow(1);
    DeleteRows(row, 1);
    if (GetMaxRows() > 3) SetMaxRows(GetMaxRows() - 1);
}

bool CSpreadSheetEx::SelectRange(int col, int col2, int row, int row2)
{
    // Both ends count, so columns 2 to 4 give a span of 4 - 2 + 1 = 3, starting at col and row.
    return AddCellSpan(col, row, qAbs(col2 - col) + 1, qAbs(row2 - row) + 1);
}

void CSpreadSheetEx::ClearCell(int col, int row) { ClearRange(col, row, col, row, true); }

void CSpreadSheetEx::SetCellLock(int col, int row, bool locked)
{
    SetCol(col);
    SetRow(row);
    SetLock(locked);
    SetBackColor(locked ? 0xC0C0C0 : 0xFFFFFF);
}

bool CSpreadSheetEx::GetCellLock(int col, int row)
{
    SetCol(col);
    SetRow(row);
    return GetLock();
}

void CSpreadSheetEx::ClearCellText(int col, int row)
{
    SetCol(col);
    SetRow(row);
    SetProp94(QString());
    SetText(QString());
}

bool CSpreadSheetEx::GetSelection(int index, int* col, int* row, int* col2, int* row2) const
{
    return SelectionBlock(index, col, row, col2, row2);
}

bool CSpreadSheetEx::IsRowSelection() const
{
    int col = 0;
    // A column of -1 marks a block of whole rows.
    return SelectionBlock(0, &col, nullptr, nullptr, nullptr) && col == -1;
}

#include "moc_spreadsheetex.cpp"
