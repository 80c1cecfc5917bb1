#pragma once
// CPhotoItemPane: the photo detail screen's item editor. A two-column grid (item name, content)
// of the photo information items of the work's standard, for the shown photo (image index 0 or
// 1) or one of its reference drawings (index n >= 2 is drawing n-1), with a help box (the
// selected item's name and its guide text of "PhotoGuide.ini") below it.
//
// Edits stay in the grid; each committed value is checked (CPhotoItemInputCheck) and recorded
// in the screen's undo log. The values are written to "Photo.mdb" and the photo is filed into the
// sorting trees when the photo or image changes, the pane is hidden, the screen asks for a
// reload, or the screen closes (CommitAndClose, then FlushFiling).
//
// Grid columns (one grid row is one value of one item): 1 name, 2 value, 3 button, and hidden
// 4 item id, 5 necessity, 6 multi-value flag, 7 stored keys ("-1" not stored), 8 character
// kinds, 9 limit in code page 932 bytes, 10 last accepted value, 11 default, 12 value as loaded.
//
// The screen (not owned; null in tests that need none) receives undo entries, strip texts and
// the filing calls. UI thread only; messages through the message-box function.
#include "itemdefinitiontable.h"
#include "photoitemrows.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class CItemDefinitionTable;
class CPhotoDetailDlg;
class CPhotoInfoBulkCopyDlg;
class CSpreadSheetEx;
class QGroupBox;
class QLabel;
class QTimer;
struct PhotoEditEntry;

struct PhotoItemCopyRecord {
    qint32 itemId = 0;
    qint32 chosen = 0;
    QString name;
    QString value;  // a multi-value item's values joined by carriage returns
};

class CPhotoItemPane : public QDialog {
    Q_OBJECT
public:
    enum Column {
        kColName = 1, kColValue, kColButton, kColId, kColNecessary, kColMulti, kColPath, kColKind, kColMaxBytes,
        kColCommitted, kColDefault, kColLoaded, kColumnCount = kColLoaded,
    };
    // Undo entry kinds this pane writes.
    enum : int { kUndoPhotoValues = 2, kUndoDrawingValues = 3, kUndoValueRow = 15, kUndoFolderMove = 18 };

    explicit CPhotoItemPane(CPhotoDetailDlg* screen, QWidget* parent = nullptr);
    ~CPhotoItemPane() override;

    // Reads the definitions (the work photo store), the album and standard folders and the
    // document's settings from the screen, then InitialiseWith.
    bool OnInitDialog();
    // The same with the inputs given (tests and callers without a screen document).
    void InitialiseWith(const CItemDefinitionTable* definitions, const QString& albumFolder, const QString& standardFolder);
    // Document settings; the screen's document gives them at OnInitDialog.
    void SetKnownStandard(bool on) { m_knownStandard = on; }
    void SetThumbnailTextItem(qint32 itemId) { m_thumbnailTextItem = itemId; }
    void SetWriteDateToFile(bool on) { m_writeDateToFile = on; }
    void SetDateSeparator(const QString& text) { m_dateSeparator = text.isEmpty() ? QStringLiteral("-") : text; }

    // --- Screen calls ---
    void SetPhoto(qint32 photoId, int imageIndex);
    qint32 GetPhotoId() const { return m_photoId; }
    int GetImageIndex() const { return m_imageIndex; }
    void CommitAndClose();
    void FlushFiling();
    void Reload();

    // --- Commits and checks ---
    int CommitRow(int row);
    bool IsCommitting() const { return m_committing; }
    int ValidateRow(int row, int ask);

    // --- Saving ---
    int HasChanges();
    int SaveValues();
    int LoadInputHistories();
    int StoreInputHistories();

    // --- Change records, bulk copy and undo ---
    void RecordChange(int row);
    int UndoItemValues(const PhotoEditEntry& entry);
    int UndoValueRow(const PhotoEditEntry& entry);
    int IsType8Entry(const PhotoEditEntry& entry) const;
    bool CanCopy() const;
    bool CanPaste() const;
    // Command 33059: the bulk-copy dialog lists every item (the drawing list for a reference
    // drawing); its OK fills the buffer with the ticked items, Cancel leaves the buffer as it was.
    void CopyItems();
    // The copy with the items chosen (what the chooser's OK does); kind -1 = the shown image's.
    void CopyChosenItems(const QList<qint32>& itemIds, int kind = -1);
    void PasteItems();
    void RecordDrawingValues();
    void AddValueRow(int row);
    void RemoveValueRow(bool record);
    // Runs the filled bulk-copy dialog and returns its result (exec() unless a test answers it).
    using CopyDialogRunner = std::function<int(CPhotoInfoBulkCopyDlg& dlg)>;
    static void SetCopyDialogRunnerForTesting(CopyDialogRunner runner);

    // --- Buttons of column 3 ---
    void OnButton(int row);
    // Date chosen for the active row (the calendar's OK).
    void SetDateOfRow(int row, int year, int month, int day);
    // A date as the row shows it: parted by the standard's separator in a date cell or an item of the
    // date kind, eight digits elsewhere.
    QString dateTextOfRow(int row, int year, int month, int day) const;
    // Construction values chosen for the row (dialog 220's OK).
    void SetConstructionValues(int row, const QString& text);
    // Code selection chosen for items 1, 2, 3 (each value checked like a typed one).
    void SetWorkTypes(const QStringList& names);
    // The work-type code selection that item 1's button opens: preselected values of items 1, 2,
    // 3 in, the chosen ones out; false when cancelled. The default is the code selection dialog
    // over the estimation system tree; tests put their own.
    using CodeSelector = std::function<bool(const QStringList& preselected, QStringList* chosen, QWidget* parent)>;
    static void SetCodeSelector(CodeSelector selector);

    // --- State for the screen and tests ---
    CSpreadSheetEx* grid() const { return m_grid; }
    QString HelpTitle() const;
    QString HelpText() const;
    QList<PhotoItemRow> Rows() const;
    int RowOfItem(qint32 itemId) const;
    const QStringList& RemovedRows() const { return m_removedRows; }
    QString InputHistory(qint32 itemId) const { return itemId == PhotoItemRows::kTitle ? m_titleHistory : m_locationHistory; }
    const QList<PhotoItemCopyRecord>& CopyBuffer() const { return m_copyBuffer; }
    const QSet<qint32>& ChangedPhotos() const { return m_changedPhotos; }
    bool IsCustomRefiled() const { return m_customRefiled; }
    qint32 DrawingTitleItemId() const { return m_drawingTitleItem; }
    // Enter on a row, as the grid's key event does.
    void PressEnter();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override {}
    void reject() override {}

private:
    int kind() const { return m_imageIndex >= 2 ? PhotoItemRows::kDrawing : PhotoItemRows::kPhoto; }
    void setUpGrid();
    void fillRows(const QList<PhotoItemRow>& rows);
    void setValueCells(int row);
    void rebuild();
    void loadValues();
    void showHelp(int row);
    void showNotEditable();
    void recolour();
    void resizeValueColumn();
    void layoutControls();
    void pushHistory(int row);
    void takeHistoriesFromGrid();
    void onLeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    void onKeyDown(int* key, int shift);
    void onKeyUp(int key, int shift);
    void onTimer();
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void setValue(int row, const QString& text);
    QString shownValue(int row) const;
    qint32 itemIdAt(int row) const;
    int firstRowOf(qint32 itemId) const;
    int lastRowOf(int row) const;
    QString rowKey(int row) const;
    QString typedDateText(int row) const;
    void joinItemRows(int first);
    void writeRowsForUndo(const QStringList& keys);
    void addUndo(int kind, const QString& text);
    bool isPhoto() const { return m_imageIndex < 2; }
    void markChanged();
    QStringList classificationNames();  // the classification rows' values down to the first empty one
    bool classificationChanged();
    void fileCategory();
    void fileCustom();
    void fileDate(int row);
    void fileLocation(int row);

    CPhotoDetailDlg* m_screen;
    QGroupBox* m_helpBox;
    CSpreadSheetEx* m_grid;
    QLabel* m_guide;
    QTimer* m_timer;

    QList<PhotoItemCopyRecord> m_copyBuffer;
    int m_copyKind = -1;  // 0 photo, 1 drawing
    QString m_locationHistory;
    QString m_titleHistory;
    QList<PhotoItemEntry> m_photoItems;
    QList<PhotoItemEntry> m_drawingItems;
    QStringList m_removedRows;
    QStringList m_addedRows;
    QHash<qint32, QString> m_choices;
    QString m_dateSeparator = QStringLiteral("-");

    // Filing since the screen opened.
    QHash<qint32, qint32> m_dateMap;
    QHash<qint32, QStringList> m_categoryMap;
    QHash<qint32, qint32> m_locationMap;
    QSet<QString> m_newCategoryKeys;
    QSet<qint32> m_newDateKeys;
    QSet<qint32> m_newLocationIds;
    QSet<qint32> m_changedPhotos;

    qint32 m_photoId = 0;
    int m_imageIndex = 0;
    const CItemDefinitionTable* m_definitions = nullptr;
    QString m_albumFolder;
    QString m_standardFolder;
    bool m_closing = false;
    bool m_writeDateToFile = false;
    bool m_knownStandard = false;
    qint32 m_thumbnailTextItem = 1017;
    qint32 m_drawingTitleItem = CItemDefinitionTable::kDrawingTitleItem;
    int m_editRow = -1;
    bool m_committing = false;
    bool m_timerArmed = false;
    // The row whose typed value the grid's commit just refused: the Enter that ended the edit
    // then stays on the row (cleared once the event loop runs again).
    int m_refusedRow = -1;
    int m_timerTicks = 0;
    bool m_customRefiled = false;
    bool m_newCustomFolder = false;
    bool m_titleChanged = false;
    bool m_frequentOn = false;
};
