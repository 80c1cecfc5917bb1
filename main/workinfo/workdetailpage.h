#pragma once
// CWorkDetailPage: the work-information page "工事件名等Ⅱ": the work's field and industry (lists
// of "ConstBranch.mdb" and "ConstType.mdb", text may be typed), the work types with their
// methods and the addresses (two grids, one row per stored row of the items' tables), and the
// start and end of the work period (dates with a calendar button each), on the item-bound page
// pattern.
//
// Grid rows: columns 1 and 2 hold the two items, the hidden column 3 the row's key text, the
// item id and the row's keys ("1047,3"; "1047,-1" for a row not stored yet). A grid whose last
// item is multi-input shows at least three rows. Rows removed from the grid are remembered and
// their stored rows deleted when the page saves; empty rows at the end beyond three are dropped
// first. Codes typed into the work-type grid (when the standard converts them) and into the
// address grid become names when the cell is left.
//
// Dates are shown as year, separator, two-digit month, separator, two-digit day (the standard's
// DateDataFormat; eight digits without one).
#include "workinfopage.h"

#include <QStringList>

class CSpreadSheetEx;

class CWorkDetailPage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit CWorkDetailPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    int SetStandardFormat(qint16 kind, const QString& dateFormat) override;
    int CheckInput() override;
    int SaveValues() override;
    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

    CSpreadSheetEx* workTypeGrid() const { return m_workTypes; }
    CSpreadSheetEx* addressGrid() const { return m_addresses; }
    // 0 when the standard is not listed under NotConv_CategoryID of "SpecialStandardID.ini".
    static int IsCategoryConvertible(qint32 standardId);

    // The handlers (public for the tests, as a user's actions reach them).
    // Enter in a grid: a row is added when the active cell is column 2 of a complete last row.
    int AddGridRow(qint32 itemId, CSpreadSheetEx* grid, bool lastRowTest);
    void DeleteGridRow(CSpreadSheetEx* grid);
    void OnCellLeft(CSpreadSheetEx* grid, int col, int row);
    void OnWorkTypeReference();
    void OnAddressReference();
    void OnDateButton(int edit);

protected:
    void OnInitDialog() override;
    int LoadValues() override;
    QString labelFieldText(int labelId) override;
    // The grids' columns follow the page's size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupGrid(CSpreadSheetEx* grid, qint32 first, qint32 second);
    void loadGrid(CSpreadSheetEx* grid, qint32 first, qint32 second, bool address);
    int checkGrid(CSpreadSheetEx* grid, qint32 first, qint32 second);
    void removeEmptyTrailingRows();
    // Stores the grid's filled rows (items first and first + 1); 0 done, 2 a value not stored.
    int saveGridRows(CSpreadSheetEx* grid, qint32 first);
    void fillCombos();
    void setColumnWidths(CSpreadSheetEx* grid, int share);
    int nextFreeRow(CSpreadSheetEx* grid, int col) const;
    void putMediaValue(CSpreadSheetEx* grid, qint32 firstItem, int col, const QString& value);

    CSpreadSheetEx* m_workTypes;
    CSpreadSheetEx* m_addresses;
    int m_convertCodes = 1;
    QStringList m_deletedRows;
    bool m_mediaClearedWorkTypes = false;
    bool m_mediaClearedAddresses = false;
};
