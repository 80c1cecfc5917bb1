#pragma once
// The one grid of the main program's dialogs, over QTableWidget. Both grid wrappers derive from
// it: CSpreadSheet (the table dialogs' grid) and CMSFlexGrid (the header table). It keeps, per
// cell, a cell type, a lock, colours, an edit length limit and character kind, combo lists and
// button captions, and raises the events the dialogs handle (leave-cell, which the handler can
// cancel; edit mode; key down and up with Windows key codes; button clicks; changes).
//
// Coordinates are the grid's own: with header cells on (the spreadsheet) row 0 is the column
// header row and column 0 the row header column, shown as the table's fixed headers, and data
// cells count from 1; with header cells off (the flex grid) every cell, fixed or not, counts
// from 0. Cell attributes travel with the cell through row insertions, deletions and moves.
//
// Widths are in character units: one unit is the average character width of the grid's font;
// heights in points. Client sizes are handed out in twips (1/1440 inch) at the screen's
// logical resolution.
//
// UI thread only. The grid never shows a message; its callers decide.
#include <QMap>
#include <QTableWidget>
#include <QVariant>

class CGridControl : public QTableWidget {
    Q_OBJECT
public:
    enum CellType {
        CellDate = 0,
        CellEdit = 1,
        CellFloat = 2,
        CellInteger = 3,
        CellStatic = 5,
        CellButton = 7,
        CellCombo = 8,
        CellCheck = 10,
    };
    // Character kinds an edit cell accepts: any, letters, letters and digits, digits only.
    enum CharSet { CharAny = 0, CharAlpha = 1, CharAlphanumeric = 2, CharNumeric = 3 };
    enum CharCase { CaseLower = 0, CaseAsTyped = 1, CaseUpper = 2 };
    enum Align { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    enum VAlign { VAlignTop = 0, VAlignBottom = 1, VAlignCenter = 2 };
    enum ScrollBars { ScrollNone = 0, ScrollHorizontal = 1, ScrollVertical = 2, ScrollBoth = 3 };
    // Search flags of SearchColumn.
    enum SearchFlags { SearchExact = 0, SearchIgnoreCase = 1, SearchPrefix = 2 };

    explicit CGridControl(bool headerCells, QWidget* parent = nullptr);
    ~CGridControl() override;

    // --- size -----------------------------------------------------------------------------
    int GridCols() const;  // data columns (header column not counted)
    int GridRows() const;
    void SetGridCols(int count);
    void SetGridRows(int count);
    // The first data row and column (1 with header cells, else 0).
    int FirstCell() const { return m_headerCells ? 1 : 0; }

    // --- attributes of a block of cells --------------------------------------------------
    // col or row -1 addresses the whole row, the whole column or (both -1) every cell; such a
    // setting is also kept as the default of cells made later in that column (or sheet).
    void SetCellText(int col, int row, const QString& text);
    QString CellText(int col, int row) const;
    void SetCellType(int col, int row, int type);
    int CellTypeAt(int col, int row) const;
    void SetCellLocked(int col, int row, bool locked);
    bool IsCellLocked(int col, int row) const;
    void SetCellBackColor(int col, int row, quint32 colorRef);  // COLORREF 0x00BBGGRR
    quint32 CellBackColor(int col, int row) const;
    void SetCellForeColor(int col, int row, quint32 colorRef);
    quint32 CellForeColor(int col, int row) const;
    void SetCellMaxLength(int col, int row, int chars);  // 0 = no limit
    int CellMaxLength(int col, int row) const;
    void SetCellCharSet(int col, int row, int charSet);
    int CellCharSet(int col, int row) const;
    // What a cell takes of an input method's full-width commit (rz::HalfWidthForm): a number, a
    // date or a code arrives as the ASCII it is stored as. Date, number and digit cells always do.
    void SetCellHalfWidthForm(int col, int row, int form);
    int HalfWidthFormAt(int col, int row) const;
    void SetCellCharCase(int col, int row, int charCase);
    void SetCellAlignment(int col, int row, int align);
    void SetCellVAlignment(int col, int row, int valign);
    void SetCellWordWrap(int col, int row, bool on);
    void SetCellButtonText(int col, int row, const QString& caption);
    QString CellButtonText(int col, int row) const;
    void SetCellChecked(int col, int row, bool on);
    bool IsCellChecked(int col, int row) const;
    // Combo cells: the list is tab separated; index -1 = none chosen.
    void SetComboList(int col, int row, const QString& tabSeparated);
    QString ComboList(int col, int row) const;
    int ComboCount(int col, int row) const;
    void SetComboIndex(int col, int row, int index);
    int ComboIndex(int col, int row) const;
    void SetComboEditable(int col, int row, bool on);
    void RemoveComboItem(int col, int row, int index);
    // True when the text of the cell is accepted by the cell's length limit and character kind
    // (what the editor lets through).
    bool AcceptsText(int col, int row, const QString& text) const;

    // --- blocks and rows -------------------------------------------------------------------
    // Empties the texts (and, unless dataOnly, the attributes) of a block; -1 as for attributes.
    void ClearBlock(int col, int row, int col2, int row2, bool dataOnly);
    // Inserts count empty rows before row; the row count stays (rows pushed past the end go).
    void InsertGridRows(int row, int count);
    // Deletes count rows from row; the rows below move up, empty rows fill the end.
    void DeleteGridRows(int row, int count);
    // Copies or moves rows first..last to dest (the target rows are overwritten; moving leaves
    // the source rows empty where they are not overwritten).
    void CopyGridRows(int first, int last, int dest);
    void MoveGridRows(int first, int last, int dest);
    void MoveBlock(int col, int row, int col2, int row2, int destCol, int destRow);
    // Joins a block into one cell that shows the first cell; false when it does not fit.
    bool AddSpan(int col, int row, int cols, int rows);
    // The row in col from first + 1 to last (-1 = the last row) whose text matches, or -1.
    int SearchColumn(int col, int first, int last, const QString& text, int flags) const;
    // The highest row that holds a text, 0 when none does.
    int DataRowCount() const;

    // --- active cell and selection ---------------------------------------------------------
    int ActiveCol() const;
    int ActiveRow() const;
    // Makes a cell active without raising the leave-cell event.
    void SetActiveGridCell(int col, int row);
    // Selection blocks; a block of whole rows has col -1 and col2 -1. False past the last.
    bool SelectionBlock(int index, int* col, int* row, int* col2, int* row2) const;
    int SelectionBlockCount() const;
    void SelectGridRows(int first, int last);
    // Editing of the active cell: true while an editor is open. Switching off commits.
    bool IsEditing() const;
    void SetEditing(bool on);

    // --- widths and heights ----------------------------------------------------------------
    void SetColumnWidthUnits(int col, double units);  // 0 hides the column
    double ColumnWidthUnits(int col) const;
    void SetRowHeightPoints(int row, double points);
    double RowHeightPoints(int row) const;
    // Client area of the grid (the cells and headers inside the frame) in twips.
    void ClientSizeTwips(int* width, int* height) const;
    double TwipsToColumnUnits(int twips) const;
    int ColumnUnitsToTwips(double units) const;
    double TwipsToRowPoints(int twips) const;
    int RowPointsToTwips(double points) const;
    void SetScrollBars(int mode);
    int ScrollBarMode() const { return m_scrollBars; }
    // Redraw off while a batch of changes runs.
    void SetRedraw(bool on);

    // Windows key code of a Qt key (13 Enter, 46 Delete, 37-40 arrows, ...); 0 when none.
    static int VirtualKeyOf(int qtKey);

signals:
    // Raised before the active cell moves by mouse or keyboard; set *cancel to keep it.
    void leaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    // mode 1 editing starts, 0 it ends (changed when the text was changed).
    void editMode(int col, int row, int mode, bool changed);
    // *key may be set to 0 to swallow the key. shift: 1 Shift, 2 Ctrl, 4 Alt.
    void keyDown(int* key, int shift);
    void keyUp(int key, int shift);
    void buttonClicked(int col, int row);
    void cellChanged(int col, int row);  // a text changed by the user
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void comboSelChanged(int col, int row);

protected:
    enum Role {
        RoleType = Qt::UserRole + 1,
        RoleLocked,
        RoleMaxLen,
        RoleCharSet,
        RoleCharCase,
        RoleCombo,
        RoleComboIndex,
        RoleComboEditable,
        RoleButton,
        RoleAlign,
        RoleVAlign,
        RoleWrap,
        RoleBack,
        RoleFore,
        RoleHalfWidthForm,
    };
    // The table item of a grid cell (a header item for row 0 or column 0 with header cells),
    // made on demand; null outside the grid.
    QTableWidgetItem* cellItem(int col, int row) const;
    QTableWidgetItem* ensureCellItem(int col, int row);
    QVariant cellData(int col, int row, int role) const;
    void setBlockData(int col, int row, int role, const QVariant& value);
    void applyLook(QTableWidgetItem* item) const;
    bool isFixedCell(int col, int row) const;
    virtual bool fixedCell(int col, int row) const;
    int toGridCol(int qtCol) const { return qtCol + FirstCell(); }
    int toGridRow(int qtRow) const { return qtRow + FirstCell(); }
    void refreshAllLooks();
    // Gives up the editor a click on the current cell is about to open: a key opens it now.
    void dropDelayedEdit(const QModelIndex& index);

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CGridDelegate;
    bool askLeave(int newCol, int newRow);
    // A cell the user can type into (shown, editable, not locked or fixed).
    bool takesText(int col, int row) const;
    void moveOnFrom(int col, int row);
    void makeItems(int firstQtRow, int lastQtRow);
    void copyCell(int fromCol, int fromRow, int toCol, int toRow);
    void takeRowsOut(int first, int last, QList<QList<QTableWidgetItem*>>* rows);

    bool m_headerCells;
    int m_scrollBars = ScrollBoth;
    bool m_rowSelection = false;
    bool m_editChanged = false;
    QMap<int, QVariant> m_sheetDefaults;
    QHash<int, QMap<int, QVariant>> m_columnDefaults;
};
