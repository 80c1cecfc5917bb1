#pragma once
// CPhotoDetailDlg: the modal "詳細設定画面" where the user walks the photos of one album page, one
// sorting folder or one single photo and edits everything that belongs to a photo: its picture
// (preview pane), its photo items (item pane, tab 0), its album texts (text pane, tab 1), the
// table rows of its album frame (row settings pane, tab 2) and its reference drawings (drawing
// strip). Every change is recorded in the screen's undo log and taken back by やり直し while the
// screen is open.
//
// Ownership: the opener makes the screen with new, registers it with the document
// (CVidavuDoc::SetDetailDialog), calls one of the Open* functions (modal) and deletes it. The
// panes, both navigators, the undo log and the change sets live inside the screen.
//
// Threads: UI thread only. Requests from the child lists travel as posted messages (UM_*
// below), so none of them runs inside another handler of the screen. While a navigation step,
// an undo or a drawing operation runs the screen is busy and the commands that start one of
// those do nothing.
//
// Slots: 1 is the photo's own picture, n >= 2 reference drawing n-1 (strip row n-2).
#include "photoedithistory.h"
#include "photoeditpaths.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CAsBuiltPaste;
class CAsBuiltPasteSite;
class CPhotoNavigator;
class CThumbStripCtrl;
class CRefDrawingListCtrl;
class CPhotoItemPane;
class CPhotoTextPane;
class CRowSettingPane;
class CPhotoPreviewPane;
class CPhotoTextAlbum;
class CVidavuDoc;
class CWorkPhotoStore;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QGroupBox;
class QTimer;
struct PhotoDateRecord;

// One undo entry: code = kind, photo = number, value = value (mostly the slot), text = "key=value"
// items joined by ",". Codes -2 / -1 open and close a group.
using PhotoUndoEntry = PhotoEditEntry;

// The album frame the album view was double-clicked on: its frame number (0 = none).
using AlbumFrameItem = qint32;

// The structure-template choice of 豆図: returns the chosen picture file, empty when cancelled
// (tests and the main frame set it; without one a file dialog asks).
void SetDetailTemplateChooser(std::function<QString()> chooser);

// Messages the two lists post to the screen and the screen posts to itself.
enum : unsigned {
    UM_DETAILRELOAD = 0x0401,      // WM_USER + 1: the as-built paste changed the photo's items
    UM_STRIPSCROLLED = 0x8002,     // photo column scrolled: render the visible thumbnails
    UM_DRAWINGDRAGSTART = 0x8003,  // drawing strip began a drag
    UM_DELETEDRAWING = 0x8004,     // wParam strip row
    UM_SWAPDRAWINGS = 0x8005,      // wParam from row, lParam to row
    UM_STRIPPREV = 0x8006,         // photo column: up key released
    UM_STRIPNEXT = 0x8007,         // photo column: down key released
    UM_UNDO = 0x8008,              // やり直し
};

class CPhotoDetailDlg : public QDialog {
    Q_OBJECT
public:
    enum SourceKind { kSourceAlbum = 0, kSourceTree = 1, kSourceSingle = 2 };
    enum : qint32 { kNoFolder = qint32(0x80000000) };
    enum : int { kVisibleRowHeight = 152 };

    // doc: the open album's document (not owned; may be null in tests that need no notices).
    // albumFolder: the album's data folder (photos, "small", "_$UNDO$_", "textDraw").
    explicit CPhotoDetailDlg(CVidavuDoc* doc, const QString& albumFolder, QWidget* parent = nullptr);
    ~CPhotoDetailDlg() override;

    // --- Opening: each sets the source and runs the screen modally; the result of exec(). ---
    // Album page: page is 1-based; part 0 picture (index = the picture slot hit), 1 text area,
    // 2 the frame's table (index = text row or table number).
    int OpenFromAlbum(AlbumFrameItem frameItem, int page, int part, int index);
    // A folder of a sorting tree; -1 without opening when treeMode is outside 0..4. Mode 4
    // (search results) opens as a single photo.
    int OpenFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode);
    int OpenSinglePhoto(quint32 photoId);
    // What an opener does: make the screen over the document's album, run it modally and delete
    // it. The result of the Open* call (-1 for a tree mode outside 0..4).
    static int RunFromTree(CVidavuDoc* doc, QWidget* parent, qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode);
    static int RunFromAlbum(CVidavuDoc* doc, QWidget* parent, AlbumFrameItem frameItem, int page, int part, int index);
    static int RunSinglePhoto(CVidavuDoc* doc, QWidget* parent, quint32 photoId);
    // The same set-up without exec(): the screen is shown modeless (tests, screenshots).
    void PrepareFromAlbum(AlbumFrameItem frameItem, int page, int part, int index);
    int PrepareFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode);
    void PrepareSinglePhoto(quint32 photoId);

    // --- Queries ---
    bool IsMainImageMode();
    bool IsReferenceDrawingMode();
    quint32 GetCurrentPhotoId() const { return m_currentPhoto; }
    int GetCurrentDrawingSlot() const { return m_currentSlot; }
    int GetTextRowNumber() const;
    int GetSourceKind() const { return m_sourceKind; }
    int GetTreeMode() const { return m_treeMode; }
    int GetAlbumPage() const { return m_albumPage; }
    int GetPageCount() const { return m_pageCount; }
    qint32 GetFolderId() const { return m_folderId; }
    QString GetFolderCaption() const { return m_folderCaption; }
    QString GetAlbumFolder() const { return m_albumFolder; }
    CVidavuDoc* GetDocument() const { return m_doc; }
    CWorkPhotoStore* GetWorkPhotoStore() const;
    bool IsBusy() const { return m_busy != 0; }
    int GetViewMode() const { return m_viewMode; }
    int GetCurrentTab() const;
    CPhotoNavigator* GetPhotoNavigator() const { return m_photoNav.get(); }
    CPhotoNavigator* GetDrawingNavigator() const { return m_drawingNav.get(); }
    CThumbStripCtrl* GetPhotoColumn() const { return m_photoColumn; }
    CRefDrawingListCtrl* GetDrawingStrip() const { return m_drawingStrip; }
    CPhotoItemPane* GetItemPane() const { return m_itemPane; }
    CPhotoTextPane* GetTextPane() const { return m_textPane; }
    CRowSettingPane* GetRowSettingPane() const { return m_rowPane; }
    CPhotoPreviewPane* GetPreviewPane() const { return m_previewPane; }
    CPhotoEditHistory& UndoLog() { return m_history; }
    CPhotoEditPaths& UndoPaths() { return m_paths; }

    // --- Services to the panes (UI thread) ---
    // Undo log: each returns the number of entries afterwards.
    int AddUndoEntry(const PhotoUndoEntry& entry);
    int BeginUndoGroup(quint32 photo, int slot, const QString& text);
    int EndUndoGroup(quint32 photo, int slot, const QString& text);
    // Pops the newest entry; with whole set pops until a group's opening entry (-2) went.
    void DiscardUndoEntry(bool whole);
    // Undo folder (names without folder; withSmall also treats the small images). 1 / 0.
    QString MakeUndoCopyName(const QString& albumFileName) const;
    int BackupToUndo(const QString& albumName, const QString& copyName, bool withSmall);
    int RestoreFromUndo(const QString& copyName, const QString& albumName, bool withSmall);
    int DeleteUndoFile(const QString& copyName, bool withSmall);
    int DeleteAlbumFile(const QString& albumName, bool withSmall);
    bool IsFileUnchanged(const QString& copyName, const QString& albumName, bool withSmall) const;
    // Before the screen replaces, creates or deletes a file of the album folder (a name in it or
    // a path): the document's photo file store keeps its saved state (withSmall: its small image
    // too), so that discarding the album's changes brings it back. 1 also when no store is
    // active; 0 when the state could not be kept.
    int PreUpdateFile(const QString& albumFile, bool withSmall = false);

    // Thumbnails and marks.
    bool RefreshPhotoMarks(quint32 photo);
    void RefreshDrawingThumbnail(quint32 photo, int row);
    void RefreshImage(quint32 photo, bool mainImage);
    void RefreshAllDrawingThumbnails(quint32 photo);
    void RefreshAllDrawingRows();
    void SetPhotoText(const QString& text, quint32 photo);
    void SetDrawingText(const QString& text, int slot);
    QString GetPhotoFilePath(quint32 photo) const;
    // Nothing when the photo's submit state already equals flag (1 = submit); with record an
    // undo entry of code 6 is written first.
    void SetSubmitFlag(quint32 photo, int flag, bool record);

    // Small images: "small/S_<title>.jpg" of an album file, with the display adjustments
    // (intensity and contrast -1000..1000, gamma in hundredths, 100 = none). 1 / 0.
    int MakeSmallImage(const QString& albumFile, int intensity, int contrast, int gamma);
    // A file that is no picture the system reads gets a drawn placeholder small image. 1 / 0.
    int RenderToSmallImage(int item, const QString& albumFile);
    // The save-comment table that a re-saved photo keeps.
    void CopyImageComments(const QString& file);
    void ClearImageComments();

    // Filing after an item change. Each is false for a photo in the trash; FileCategory also
    // when the classification folder can be neither found nor made (said in a message).
    bool IsFolderShown(int treeMode, bool keep);
    // levelNames: category names, level 0 first; folderNumbers gets five "%d" texts.
    bool FileCategory(quint32 photo, const QStringList& levelNames, QStringList* folderNumbers, int* flag);
    bool FilePoint(quint32 photo, const QString& locationName, qint32* pointId, int* flag);
    // An all-zero date (an emptied shooting date) adds no day; the photo only goes back into
    // the date tree.
    bool FileDate(quint32 photo, const PhotoDateRecord& date, int* flag);
    // Pass the filing to the document; true when the screen's own source is that tree.
    // newFolder: the filing made the folder, so the trees take it in (not only new counts).
    bool ReportDateFiling(quint32 photo, qint32 dateKey, bool newFolder = false);
    bool ReportPointFiling(quint32 photo, qint32 pointId, bool newFolder = false);
    bool ReportCategoryFiling(quint32 photo, const QStringList& folderNumbers, bool newFolder = false);
    // "FOLDER=%d" and "NEXT_ID=%d" of the photo's category folder and its successor.
    bool GetFolderKey(quint32 photo, QString* text) const;
    bool GetNextIdKey(quint32 photo, QString* text) const;
    // Tree sources and a non-empty text only (code 18); the push result, else 0.
    int AddFolderMoveEntry(const PhotoUndoEntry& entry);

    void NotifyPhotoEdited(quint32 photo);
    void NotifySubmitMark(quint32 photo, int flag);
    void NotifyReferenceFlag(quint32 photo);

    // --- Reference drawings ---
    // Register a new drawing file / replace the file of an existing slot (inside an undo group
    // of the caller). 1 success, 0 failure (reported to the user).
    int AddDrawing(quint32 photo, int slot, const QString& file, const QString& title);
    int ReplaceDrawing(quint32 photo, int slot, const QString& file, const QString& title);
    int ReRegisterDrawing(const QString& file, quint32 photo, int slot);
    int SwapDrawings(quint32 photo, int slotA, int slotB);
    void SetReferenceFlag(quint32 photo, int value);
    void AddNewPhoto(quint32 newPhoto);
    void RecordNecessaryRecheck(quint32 photo);
    bool HasDrawingFile(int row) const;
    bool HasAnyDrawingFile() const;

    // --- Undo entry writers ---
    void RecordDrawingBackup(quint32 photo, int slot, int albumFlag, const QString& extension);
    void RecordFramePicture(quint32 photo, int slot);
    void RecordDrawingRow(quint32 photo, int slot);
    void RecordDrawingAdded(quint32 photo, int slot);
    void RecordDrawingMoved(quint32 photo, int slot, quint32 newPhoto);
    void RecordDrawingSwap(quint32 photo, int slotA, int slotB);
    void RecordSlotEmptied(quint32 photo, int slot);
    void RecordDrawingCopy(quint32 photo, int slotA, int slotB);
    void RecordItemValue(quint32 photo, int itemId);

    // --- Change sets handed to the sorting panes at close ---
    const QHash<quint32, int>& NewPhotoSet() const { return m_newPhotoSet; }
    const QHash<quint32, int>& ReferenceFlagSet() const { return m_referenceFlagSet; }
    const QHash<quint32, int>& NecessaryFlagSet() const { return m_necessaryFlagSet; }

    // --- Lists and navigation ---
    void LoadNavigators();
    void ReloadPhotoColumn(bool redraw = true);
    void ReloadDrawingStrip(bool redraw = true);
    void ReloadLists();
    void RenderVisibleThumbnails();
    void SelectInitialPhoto();
    void SelectPhotoRow(int row);
    void SelectDrawingRow(int row);
    void OnPhotoSelected(int list);  // 0 photo column, 1 drawing strip
    void GoPrevious();
    void GoNext();
    void GoPage(int direction);  // the previous (-1) or next (+1) album page or folder
    void StepRow(int direction);  // the column keys: -1 up, +1 down
    void UpdateStatusText();
    void UpdateNavButtons();
    void SetNavigationMenuTexts();
    void OnIdle();
    int VisibleCount() const;
    void ShowTableTab();
    void HideTableTab();
    void ShowTab(int tab);

    // Undo of the newest step (what UM_UNDO runs).
    void UndoStep();

    // Seam for tests: the work-area height used for the visible count (0 = the screen's).
    static void SetWorkAreaHeightForTesting(int height);

public slots:
    void reject() override;  // 閉じる: flush everything and end the dialog

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    void buildMenu();
    void initScreen();
    void layoutControls();
    void createTabs();
    void flushChangeSets();
    void finishClose();
    void setBusy(bool busy);
    void fillList(int list, int first, int count);
    void renderThumbnails(int list, int first, int count);
    QString markCode(CPhotoNavigator* nav, int index, bool photoColumn) const;
    void setRowMarks(int list, int row);
    int firstVisibleRow() const;
    void updateRadioButtons();
    void bringPhoto(quint32 photo);
    void selectViewFor(const PhotoUndoEntry& e);
    bool undoEntry(const PhotoUndoEntry& e, bool* drawingRowsChanged);
    void undoFolderMove(const PhotoUndoEntry& e);
    void deleteDrawing(int row);
    void swapRequest(int from, int to);
    void createFromTemplate();
    void showDrawing(int slot);
    int moveDrawingOut(quint32 photo, int slot);
    bool restoreDrawingFromPhoto(quint32 photo, int slot, quint32 newPhoto);
    void undoDrawingMoved(const PhotoUndoEntry& e);
    void refreshDrawingTitles();
    void onColumnSelectionChanged();
    void onStripSelectionChanged();
    void onListFocus(int list);
    void onRadioClicked(int mode);
    void onCommand(int id);
    bool eventFilter(QObject* watched, QEvent* e) override;
    class CCategoryPhotoNavigator* treeNav() const;
    void setNavEnabled(bool enabled);
    // The panes (photodetaildlg_panes.cpp): made, shown, told and flushed by the screen.
    void createPanes();
    void showOnPanes(quint32 photo, int slot, const QString& path, bool submit, bool placed);
    void clearPanes();
    void closePanes();
    void idlePanes();
    void forwardCommand(int id);
    bool undoPaneEntry(const PhotoUndoEntry& e);
    bool isItemPaneEditing() const;
    void reloadTextPane();
    void showInitialPart();
    QStringList m_textDrawAtOpen;
    std::unique_ptr<CPhotoTextAlbum> m_textAlbum;
    std::unique_ptr<CAsBuiltPasteSite> m_asBuiltSite;
    std::unique_ptr<CAsBuiltPaste> m_asBuiltPaste;
    QTimer* m_idleTimer = nullptr;

    CVidavuDoc* m_doc = nullptr;
    QString m_albumFolder;

    QPushButton* m_asBuiltButton = nullptr;   // 出来形 1159
    QMenu* m_asBuiltMenu = nullptr;           // menu 156, made at the first click of 出来形
    void showAsBuiltMenu();
    // 32857 as the main program's update handlers decide it.
    bool asBuiltLinkEnabled() const;
    QPushButton* m_templateButton = nullptr;  // 豆図 1163
    QPushButton* m_undoButton = nullptr;      // やり直し 1164
    QPushButton* m_prevButton = nullptr;      // |<< 1152
    QPushButton* m_nextButton = nullptr;      // >>| 1161
    QPushButton* m_closeButton = nullptr;     // 閉じる 1280
    QRadioButton* m_mainRadio = nullptr;      // 主画像 1137
    QRadioButton* m_drawingRadio = nullptr;   // 参考図 1138
    QGroupBox* m_buttonBox = nullptr;         // 1278
    CRefDrawingListCtrl* m_drawingStrip = nullptr;
    CThumbStripCtrl* m_photoColumn = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_tabPages[3] = {};
    QMenuBar* m_menuBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QWidget* m_previewHolder = nullptr;
    QHash<int, QAction*> m_actions;  // menu items by command id

    int m_viewMode = 0;
    int m_sourceKind = kSourceSingle;
    int m_treeMode = -1;
    int m_albumPage = 0;
    int m_pageCount = 0;
    AlbumFrameItem m_frameItem = 0;
    int m_partIndex = 0;
    qint32 m_folderId = kNoFolder;
    quint32 m_currentPhoto = 0;
    int m_currentSlot = 0;
    int m_initialPart = 0;
    QString m_folderCaption;
    bool m_tableTabShown = false;

    CPhotoTextPane* m_textPane = nullptr;
    CPhotoItemPane* m_itemPane = nullptr;
    CRowSettingPane* m_rowPane = nullptr;
    CPhotoPreviewPane* m_previewPane = nullptr;

    CPhotoEditHistory m_history;
    CPhotoEditPaths m_paths;
    std::unique_ptr<CPhotoNavigator> m_photoNav;
    std::unique_ptr<CPhotoNavigator> m_drawingNav;

    QHash<quint32, int> m_newPhotoSet;
    QHash<quint32, int> m_referenceFlagSet;
    QHash<quint32, int> m_necessaryFlagSet;

    int m_firstVisible = -1;
    int m_busy = 0;
    bool m_initialised = false;
    bool m_closed = false;
};
