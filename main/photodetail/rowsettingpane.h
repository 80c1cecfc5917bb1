#pragma once
// CRowSettingPane: the detail screen's pane for the table rows ("フレーム表") of the album frame
// that holds the shown photo. A combo box lists the frame's tables; the grid shows the chosen
// table's rows (No / 表示タイトル / 設定値). Edits are checked for forbidden strings, recorded in
// the screen's undo log (kind 5: "row=old value", commas as carriage returns) and written back
// to the album when the table is switched, the pane is hidden, or SaveChanges is called.
//
// Grid columns: 1 title (locked), 2 the value, hidden 3 the last accepted value (trimmed) and
// 4 the value as read from the album; a row changed when column 2 differs from column 4.
//
// The album is reached through a CRowSettingSource (the document's page store and layout cache
// by default). The screen is not owned and may be null. UI thread only.
#include "tablecelldata.h"

#include <QDialog>
#include <QString>
#include <memory>

class CAlbumPageStore;
class CLayoutCache;
class CPhotoDetailDlg;
class CSpreadSheetEx;
class QComboBox;
class QLabel;
struct PhotoEditEntry;

// What the pane needs of the album's frames and their tables.
class CRowSettingSource {
public:
    virtual ~CRowSettingSource() = default;
    // The frame that holds the photo; 0 when none.
    virtual qint32 FindFrame(qint32 photoId) = 0;
    virtual int TableCount(qint32 frame) = 0;
    virtual int RowCount(qint32 frame, int table) = 0;
    // Title, shown title and row height of a row; false when the layout has no such cell.
    virtual bool CellData(qint32 frame, int table, int row, CTableCellData* cell) = 0;
    // Opens the frame's linked photo data for reading and writing cells; false when it cannot.
    virtual bool OpenCells(qint32 frame, int table) = 0;
    virtual bool CellText(qint32 frame, int table, int row, QString* text, bool* shared) = 0;
    virtual bool SetCellText(qint32 frame, int table, int row, const QString& text) = 0;
    virtual void CloseCells() = 0;
};

// The source over the document's page store and layout cache (both borrowed).
class CAlbumRowSettingSource : public CRowSettingSource {
public:
    CAlbumRowSettingSource(CAlbumPageStore* store, CLayoutCache* cache) : m_store(store), m_cache(cache) {}
    qint32 FindFrame(qint32 photoId) override;
    int TableCount(qint32 frame) override;
    int RowCount(qint32 frame, int table) override;
    bool CellData(qint32 frame, int table, int row, CTableCellData* cell) override;
    bool OpenCells(qint32 frame, int table) override;
    bool CellText(qint32 frame, int table, int row, QString* text, bool* shared) override;
    bool SetCellText(qint32 frame, int table, int row, const QString& text) override;
    void CloseCells() override;

private:
    CAlbumPageStore* m_store;
    CLayoutCache* m_cache;
};

class CRowSettingPane : public QDialog {
    Q_OBJECT
public:
    enum : int { kUndoTableRow = 5 };

    // source: null takes the screen document's page store and layout cache.
    explicit CRowSettingPane(CPhotoDetailDlg* screen, QWidget* parent = nullptr, std::unique_ptr<CRowSettingSource> source = {});
    ~CRowSettingPane() override;

    void SetFrame(qint32 photoId);
    void SelectTable(int n);
    int GetCurrentTable() const;
    void SetComboIndex(int n);
    void SaveChanges();
    // Shows the frame of the entry's photo and the entry's table (number = photo, value =
    // table), writing back the changes of the table shown before.
    void ShowTableOf(const PhotoEditEntry& entry);
    // Kind 5 entries: the entry's table is shown first (ShowTableOf), then each "row=value"
    // goes back into its row; 1, or 0 for another kind.
    int UndoEntry(const PhotoEditEntry& entry);
    // The grid's change of a row: 1 accepted, 0 refused (the last accepted value is shown again).
    int CommitRow(int row);

    CSpreadSheetEx* grid() const { return m_grid; }
    QComboBox* tableCombo() const { return m_combo; }
    QString RowCountText() const;
    bool HasChangedRows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void accept() override {}
    void reject() override {}

private:
    void setUpGrid();
    void showTable(int n);
    void writeBack(int n);
    void onSelChange(int index);
    void resizeValueColumn();

    CPhotoDetailDlg* m_screen;
    std::unique_ptr<CRowSettingSource> m_source;
    QLabel* m_rowCount;
    QComboBox* m_combo;
    CSpreadSheetEx* m_grid;
    int m_comboIndex = -1;
    qint32 m_photoId = 0;
    qint32 m_frame = 0;
    bool m_filling = false;
};
