#pragma once
// CAPhotoViewEx: the photo list of a sorting row. It shows, as thumbnails, the photos of the
// folder selected in the row's tree: rows are added a few at a time under a short timer, the
// thumbnail worker draws the visible rows, and the marks follow the album and the photo
// information. Its commands (context menu, double click), deleting and its drag and drop act on
// the selected rows; a row's PhotoID is its item data.
//
// The document reaches it through CSortPhotoList (LoadFolder) and the UM_* messages of
// panemessages.h (PostedMessageEvent, posted or sent). UI thread only.
#include "commandtarget.h"
#include "listviewex.h"
#include "photolistrecord.h"
#include "sortphotolist.h"
#include "thumbnailworker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

namespace db { class Database; }
struct PhotoRow;
struct PhotoRowTexts;
class CVidavuDoc;
class CmTreeCtrl;
class CMoveConfirmDlg;
class QDrag;
class CWorkPhotoStore;
class QMenu;
class QMimeData;

class CAPhotoViewEx : public CListViewEx, public CommandTarget, public CSortPhotoList {
    Q_OBJECT
public:
    // Opens the photo detail screen modally (folder value, folder text, PhotoID, tree mode);
    // set by the main window. Unset: opening does nothing.
    using DetailOpener = std::function<int(CAPhotoViewEx* list, qint32 folder, const QString& folderText, quint32 photoId, int treeMode)>;
    static DetailOpener& DetailScreenOpener();
    // Registers photo as a reference drawing of target; set by the main window. Unset: the
    // confirmed photos are not registered.
    using ReferenceRegistrar = std::function<int(qint32 photoId, qint32 target)>;
    static ReferenceRegistrar& ReferenceDrawingRegistrar();
    // The registration the main window sets: the photo's picture (with its small image) becomes
    // the target's new last figure and the photo's rows go. 1 done; 0 nothing changed (no
    // store, or a step failed and the steps before it were taken back).
    static int RegisterReferenceDrawing(CWorkPhotoStore* store, qint32 photoId, qint32 target);
    // Shows and selects the photo's frame in the album view; set by the main window. Unset: the
    // jump does nothing.
    using AlbumJump = std::function<void(qint32 photoId)>;
    static AlbumJump& AlbumJumper();
    // Takes deleted photos out of the open album: each frame that showed one of them becomes an
    // empty frame of its layout, as アルバムから剥がす leaves it; set by the main window.
    using AlbumPeel = std::function<void(const QList<qint32>& photoIds)>;
    static AlbumPeel& AlbumPeeler();
    // Shows the confirmation dialog and gives its answer (exec() unless set; tests answer).
    static std::function<int(CMoveConfirmDlg&)>& ConfirmRunner();
    // Carries out a drag the list started and gives the drop action (QDrag::exec unless set;
    // tests deliver the drag to its target themselves).
    static std::function<Qt::DropAction(QDrag*)>& DragRunner();

    explicit CAPhotoViewEx(QWidget* parent = nullptr);
    ~CAPhotoViewEx() override;

    void SetDocument(CVidavuDoc* doc) { m_doc = doc; }
    CVidavuDoc* Document() const { return m_doc; }
    void SetPaneIndex(int row) { m_nPane = row; }
    int GetPaneIndex() const { return m_nPane; }
    // Thumbnail size in pixels (100, 200 or 400 each way); the worker finishes its row first.
    void SetThumbnailSize(int width, int height);
    QSize thumbnailSize() const { return CellSize(); }
    void SetThumbnailSizeIndex(int index);
    void OnInitialUpdate() {}

    // CSortPhotoList: shows the folder's photos (nothing when it is shown already, unless force).
    void LoadFolder(qint32 folder, const QString& workFolder, int force) override;
    void ReloadFolder();
    // Reads the folder again and edits the rows in place (force: rebuilds them all).
    void RefreshList(int force) override;
    // Runs the fill to its end at once (the timer's steps one after another).
    void FinishFill();
    bool IsFilling() const { return m_nFillPhase != 0; }

    int GetTreeMode() const;
    // [0] folder, [1] trash, [2] some selected row unmarked, [3] some marked, [4] one row in
    // the album (sorting-and-album mode), [5] exactly one row; returns [5].
    int GetSelectionState(int state[6]) const;
    int FindRow(qint32 photoId) const;
    qint32 GetFolder() const { return m_nFolder; }
    QString GetWorkFolder() const { return m_strFolder; }
    // The PhotoIDs of the rows in row order (kept in step with the rows).
    const QList<qint32>& RowIds() const { return m_rowIds; }
    // Photos the last query returned.
    int QueryCount() const { return m_nQueryCount; }
    // The ids of the selected rows in row order, each followed by ",".
    QString SelectedIdText() const;

    // --- Worker ---
    void StartThumbnailThread();
    // Hands the worker the visible rows still without a thumbnail (on) or clears a wake.
    void WakeThumbnailThread(bool on);
    void StopThumbnailThread(int mode);
    CThumbnailWorker* Worker() const { return m_worker; }

    // --- Commands ---
    int GetFolderForDetail(qint32* folder, QString* text, int* mode) const;
    void OpenDetailScreen();
    void SetSubmitFlag(int flag);
    void CountSubmitMarks(int* marked, int* unmarked) const;
    bool CanJumpToAlbum() const;
    // The selected photo's frame in the album view (one selected row that is in the album).
    void JumpToAlbum();
    qint32 GetTreeFolder() const;
    void MoveSelectedToTrash();
    void DeleteSelectedForGood();
    void MakePanorama();
    void SortFolder(int itemId);
    // The context menu for the current selection (its actions carry their command ids).
    void FillContextMenu(QMenu* menu) const;

    // --- Drag and drop ---
    QMimeData* MakeDragData(const QString& ids) const;
    void MoveRowsTo(int insertRow);
    bool AddReferenceDrawings(const QString& ids, qint32 target);
    void MoveToRowFolder(const QString& ids);
    void RefreshRowTrees();
    // The drop of data on the list at a viewport point; true when it was taken.
    bool DropData(const QMimeData* data, const QPoint& pos);
    // While dragging over the list: once the cursor has rested more than 300 ms, the list
    // scrolls towards a 50-pixel band at the top or bottom by the cursor's depth in it, until
    // it reaches that end. The pixels scrolled (negative: up).
    int DragAutoScroll(const QPoint& pos, qint64 restedMs);

    // Set by the splitter while it recomputes its layout.
    bool isInSplitterLayout() const { return m_inSplitterLayout; }
    Q_INVOKABLE void beginSplitterLayout() { m_inSplitterLayout = true; }
    Q_INVOKABLE void endSplitterLayout();

    // The refusal for files dropped from the desktop that are no pictures.
    static QString NotPictureMessage();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void registerCommands();
    // One step of the timed fill; a step run by the timer gives way to thumbnails the screen
    // waits for, one run to finish the fill does not.
    void fillStep(bool timed);
    bool nextRecord(PhotoListRecord* record);
    bool moreRecords() const { return m_nNextRecord < m_records.size() || m_chainNext < m_chainIds.size(); }
    // A row on screen still lacks its picture while the worker runs.
    bool screenAwaitsThumbnails() const;
    int startChainFill();
    int FillPhotoItem(int index, const PhotoListRecord& record);
    QString rowText(const PhotoListRecord& record) const;
    static QString rowCode(const PhotoListRecord& record);
    int loadRecords(QList<PhotoListRecord>* records);
    void onThumbnail(quint64 generation, int row, qint32 photoId, const QImage& image);
    // Small images that did not read (cut, empty, no picture) are made again from their photo
    // by the import's own small-image step once the worker's rows are done, and named in one
    // message; a photo that does not read either is named as such (aphotoviewex_smallimages.cpp).
    void noteUnreadSmallImage(qint32 photoId);
    void remakeUnreadSmallImages();
    // The look at the small images that did not read, once the list holds all its rows and the
    // worker has drawn every row on screen: one look and one message however the rows came.
    void lookAtUnreadSmallImagesWhenDrawn();
    // A small image made as an icon for want of room (the photo refused by the memory limit's
    // room at its import) is made again from its photo once there is room: looked at again now
    // and then while the list shows it, quietly.
    void noteAwaitingRoom(qint32 photoId);
    void remakeAwaitingRoom();
    void handleMessage(unsigned message, qintptr wParam, qintptr lParam, qintptr* result);
    void onAlbumPhotosChanged(int kind, const QString& ids);
    int readShownPhoto(qint32 photoId, PhotoRow* photo, PhotoRowTexts* texts);
    void onPhotoFlagsChanged(qint32 photoId);
    void onPhotoEdited(qint32 photoId);
    void setCodeChar(int row, int position, QChar value);
    void reportBrokenChain();
    void holdSmallFolder();
    CmTreeCtrl* treeCtrl(int pane) const;
    CAPhotoViewEx* otherList() const;
    db::Database* photoDatabase() const;  // CDaoDatabase: the folder's Photo.mdb from the pool; null when it cannot open
    int otherPane() const { return m_nPane == 0 ? 1 : 0; }
    bool twoTier() const;
    void selectTreeFolder(int pane, int mode, qint32 folder);

    CVidavuDoc* m_doc = nullptr;
    CThumbnailWorker* m_worker;
    QList<qint32> m_unreadSmall;     // photos whose small image did not read, not yet looked at
    QList<qint32> m_awaitingRoom;    // photos whose small image is the icon made for want of room
    QTimer m_roomTimer;
    int m_roomRetryMs = 0;           // the wait before the next look, longer while the room stays short
    QString m_strFolder;
    // The work's small folder, held once per listing: each small image is opened beneath it.
    std::shared_ptr<const CHeldFolder> m_smallFolder;
    QList<qint32> m_rowIds;
    QList<PhotoListRecord> m_records;
    int m_nNextRecord = 0;
    // A chain folder's PhotoIDs in order; their records are read batch by batch as the fill
    // reaches them (m_chainNext: the first id not read yet).
    QList<qint32> m_chainIds;
    qsizetype m_chainNext = 0;
    bool m_chainFailed = false;
    int m_nQueryCount = 0;
    QTimer m_fillTimer;
    int m_nFillPhase = 0;
    int m_nPane = 0;
    QList<qint32> m_reselect;
    qint32 m_nFolder = -1;
    QHash<qint32, QString> m_fileNames;
    bool m_brokenChain = false;
    bool m_brokenReported = false;
    bool m_inSplitterLayout = false;
    // Drag-over state: where the cursor rests since when, and whether the list scrolls.
    QPoint m_hoverPoint{-1, -1};
    QElapsedTimer m_hoverTime;
    bool m_autoScroll = false;
    QTimer m_dragScroll;  // scrolls while the cursor rests in a band during a drag
    int m_dragSourcePane = -1;
};
