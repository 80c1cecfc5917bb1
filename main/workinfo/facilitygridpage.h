#pragma once
// CFacilityGridPage: the work-information page "施設情報" whose facilities are rows of one grid:
// the facility name (item 1052) in column 1, the facility code (item 1119) in column 2 and, in
// the hidden column 3, the key text of the stored row behind the grid row ("1052,2"; "1052,-1"
// for a row not stored yet). Both items share one stored row: column 1 is saved first, so a new
// row's number reaches column 2 through the key text.
//
// A multi-input grid shows at least three rows; Enter in column 2 of a complete last row adds
// one. Empty rows at the end beyond three are dropped when the page saves, and the stored rows
// of dropped rows are deleted after the values were written.
//
// A stored number is shown as it is, 0 included (an empty cell would be saved back as no value).
#include "workinfopage.h"

#include <QStringList>

class CSpreadSheetEx;

// Column 1 takes percent of the grid's visible width, column 2 the rest, column 3 (the keys) is
// hidden. 0; 2 for a null grid or a percentage outside 0..100. Shared by the pages with grids.
int SetGridColumnWidths(CSpreadSheetEx* grid, int percent);

class CFacilityGridPage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit CFacilityGridPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    int CheckInput() override;
    int SaveValues() override;
    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

    CSpreadSheetEx* grid() const { return m_grid; }
    // Enter in the grid (public for the tests, as a user's key reaches it): with check on a row
    // is added only from column 2 of a complete last row. 0 added; 1 not.
    int AppendGridRow(qint32 itemId, bool check);
    // Removes the active row (beyond three rows) or empties it; a stored row is remembered.
    void DeleteActiveGridRow();

protected:
    void OnInitDialog() override;
    int LoadValues() override;
    QString labelFieldText(int labelId) override;
    // The grid's columns follow the grid's own size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupGrid();
    void loadGridValues();
    void removeTrailingEmptyRows();

    CSpreadSheetEx* m_grid;
    QStringList m_pendingDeletions;
};
