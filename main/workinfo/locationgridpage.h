#pragma once
// CLocationGridPage: the work-information page "場所情報" with the geodetic system, the stations
// and the distance marks of the work's start and end as two grids (several of each: one row per
// stored row of the items), the four boundary coordinates and the no-target-area box (the
// coordinate rules of the location and facility page).
//
// Each grid has the four items' values in columns 1 to 4 and, in the hidden column 5, the key
// text of the stored row behind the grid row ("1028,2"; "1028,-1" for a row not stored yet).
// The items of a row are saved in column order, so a new row's number reaches the next column
// through the key text. A multi-input grid shows at least three rows; Enter in column 4 of a
// complete last row adds one; empty rows at the end beyond three are dropped when the page
// saves, and their stored rows deleted after the values were written.
//
// A grid of which the standard defines only some items is hidden; its values are still loaded
// and saved, but its check refuses and says why (its rules are not all known).
#include "locationfacilitypage.h"

#include <QStringList>

class CSpreadSheetEx;

class CLocationGridPage : public CLocationFacilityPage {
    Q_OBJECT
public:
    explicit CLocationGridPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    CSpreadSheetEx* stationGrid() const { return m_stations; }
    CSpreadSheetEx* distanceMarkGrid() const { return m_marks; }
    // Enter in a grid (public for the tests, as a user's key reaches it): a row is added only
    // from column 4 of a complete last row. 0 added; 1 not.
    int AddGridRow(CSpreadSheetEx* grid);
    // Removes the active row of a grid with more than three rows; a stored row is remembered.
    void DeleteGridRow(CSpreadSheetEx* grid);

protected:
    void OnInitDialog() override;
    QString labelFieldText(int labelId) override;
    // The grids' columns follow the grids' own sizes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool loadGridEntry(int key) override;
    int checkGridEntry(int key) override;
    int saveGridEntry(int key) override;
    void beforeSave() override;
    int afterSave() override;

private:
    CSpreadSheetEx* gridOf(int key) const;
    qint32 firstItem(CSpreadSheetEx* grid) const;
    void setUpGrid(CSpreadSheetEx* grid);
    void fitGridColumns(CSpreadSheetEx* grid);
    void loadGrid(CSpreadSheetEx* grid);
    int checkGrid(CSpreadSheetEx* grid);
    void queueRowDeletion(const QString& keyText);

    CSpreadSheetEx* m_stations;
    CSpreadSheetEx* m_marks;
    QStringList m_rowDeletions;
};
