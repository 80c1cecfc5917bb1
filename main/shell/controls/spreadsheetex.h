#pragma once
// The grid class the table dialogs bind: the spreadsheet grid plus the row and cell operations
// they share. Row and column numbers as in CSpreadSheet (data from 1). UI thread only.
#include "spreadsheet.h"

class CSpreadSheetEx : public CSpreadSheet {
    Q_OBJECT
public:
    explicit CSpreadSheetEx(QWidget* parent = nullptr) : CSpreadSheet(parent) {}

    // One row more, then an empty row inserted at row.
    void InsertRow(int row);
    // Deletes the row (the rows below move up); the row count then shrinks by one only while
    // more than 3 rows remain, so the grid never shrinks below 3 rows this way.
    void DeleteRow(int row);
    // Joins the block into one cell; callers pass the smaller column and row first.
    bool SelectRange(int col, int col2, int row, int row2);
    void ClearCell(int col, int row);
    // Locks the cell and paints it grey (0xC0C0C0); unlocking paints it white.
    void SetCellLock(int col, int row, bool locked);
    bool GetCellLock(int col, int row);
    void ClearCellText(int col, int row);
    // The index-th selected block; false when there is none.
    bool GetSelection(int index, int* col, int* row, int* col2, int* row2) const;
    bool GetSelectionBlock(int index, int* col, int* row, int* col2, int* row2) const
    {
        return GetSelection(index, col, row, col2, row2);
    }
    // True when the first selected block is made of whole rows.
    bool IsRowSelection() const;
};
