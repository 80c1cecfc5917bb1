#pragma once
// The album view: the open album's pages as a grid of rows and columns of pages, at a zoom in
// percent or fitted to the window, scrolled in device pixels; the page navigation, zoom and
// pages-per-screen commands; the hit regions of the visible pages and the selection on them.
//
// Geometry: a layout length in mm becomes trunc(dpi x mm / 25.4) device pixels, then, on a
// screen device, x zoom / 100 (integer division); a printer gets no zoom. Pages sit in cells of
// the grid's paper (the largest paper of the album when more than one page is shown, where a
// smaller page is centred in its cell), 4 pixels apart at least, with an 11-pixel label strip
// below each row in multi-page mode. The largest scroll extent the commands accept is 3072
// pixels each way; at most 50 pages are shown.
//
// The view reads the document's page index and layout cache; it changes the album only where a
// command says so (the next page at the end adds a page). What it needs of the main window comes
// through AlbumViewHost; without one (tests) partial zoom and zoom mode count as off and the
// album as writable. UI thread only.
#include "commandtarget.h"
#include "pagehitregion.h"
#include "postedmessage.h"
#include "ratiorecttracker.h"

#include "tfontinfo.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPoint>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <utility>
#include <memory>
#include <optional>

class CPageOleMap;
class CPictureDecodeQueue;
class QImage;
class CVidavuCntrItem;
class CVidavuDoc;
class CommandRouter;
class QDrag;
class QFile;
class QMenu;
class QFont;
class QPagedPaintDevice;
class QPen;
struct CTableBorderInfo;
class QComboBox;
class QPaintDevice;
class QPainter;
class QSlider;


// What the album view asks of the main window; an empty part counts as "off" or does nothing.
struct AlbumViewHost {
    std::function<bool()> isPartialZoomOn;
    std::function<void(int)> setPartialZoom;
    std::function<bool()> isZoomModeOn;
    std::function<void()> activateAlbumView;
    std::function<bool()> isReadOnly;
    // The album commands' enabled states are taken again (menus, toolbars).
    std::function<void()> updateCommands;
    // Tells every other running copy that this copy pasted data it does not own (UM_REFRESHALBUM).
    std::function<void()> broadcastRefresh;
    // A file placed into a frame's first slot: the work's photo data fills the frame from it
    // (its information and, with date pasting on, its date).
    std::function<void(qint32 frame, const QString& file)> applyPhotoToFrame;
    // The photo's item columns taken again from its drawings' titles (drawing-title link).
    std::function<void(qint32 photo)> setPhotoItemIds;
    std::function<void(int)> setZoomMode;
    // The work photo store keyed to the open album (its folder, standard and album side); when
    // empty the document's store is taken as it stands.
    std::function<class CItemDefinitionTable*()> workPhotoStore;
};

class CTextItemEditDlg;

class CVidavuView : public QAbstractScrollArea, public CommandTarget {
    Q_OBJECT
public:
    enum : unsigned { UM_ALBUMUPDATE = WM_APP + 1 };
    enum : int {
        kMaxExtent = 3072,
        kMaxPagesPerScreen = 50,
        kMinGap = 4,
        kLabelStrip = 11,
        kMinZoom = 10,
        kMaxZoom = 200,
    };
    static const int kZoomSteps[7];

    explicit CVidavuView(QWidget* parent = nullptr);
    ~CVidavuView() override;

    // Also joins the document's selection reset and the page store's selection drops.
    void SetDocument(CVidavuDoc* doc);
    CVidavuDoc* GetDocument() const { return m_doc; }
    void SetHost(AlbumViewHost host) { m_host = std::move(host); }
    // The main window's router: the context menu's items run and update through it (without
    // one, through the view's own handlers).
    void SetCommandRouter(CommandRouter* router) { m_router = router; }
    // Makes the album view the main window's active view (its commands come first).
    void SetFocusToAlbum()
    {
        if (m_host.activateAlbumView) m_host.activateAlbumView();
    }
    // The album frame's page-grid combo (1040) and page slider (1000); either may be null.
    void SetFrameControls(QComboBox* gridCombo, QSlider* pageSlider);

    // ---- Geometry -------------------------------------------------------------------------
    // One length: trunc(dpi x mm / 25.4), then x zoom / 100 unless printer.
    static int MmToDevice(double mm, int dpi, int zoom, bool printer);
    // With the device's logical dpi and the view's zoom (none on a printer device).
    QSize MmToDeviceSize(const QPaintDevice* dc, double width, double height) const;
    // Each edge converted by itself; the rectangle's right() and bottom() are the converted
    // right and bottom minus 1 (the layout's right and bottom edges are exclusive).
    QRect MmToDeviceRect(const QPaintDevice* dc, double left, double top, double right, double bottom) const;
    QRect MmToDeviceRect(QPainter& painter, double left, double top, double right, double bottom) const;
    // The zoom at which a grid of paper fits the client area (1 at least), and the scroll
    // extent of the grid at a zoom: the pure arithmetic of ComputeFitZoom and
    // ComputeScrollExtent, for pages present.
    static int FitZoomFor(int paperWidth, int paperHeight, int columns, int rows, const QSize& client, int dpiX, int dpiY);
    static QSize ScrollExtentFor(int paperWidth, int paperHeight, int columns, int rows, int zoom, int dpiX, int dpiY);
    // The grid's paper in whole mm: the album's largest paper in multi-page mode, else the
    // top page's (0 x 0 without pages).
    QSize GridPaperSize(int columns, int rows) const;
    int ComputeFitZoom() const;
    QSize ComputeScrollExtent(int zoom, int columns, int rows) const;
    void RecalcPageLayout();
    void BuildPageRegions();

    // ---- Navigation, zoom and grid ---------------------------------------------------------
    void ShowPage(int page, bool rebuildCaches, bool relayout);
    int GetCurrentPage(bool preferSelection) const;
    int GetTopPage() const { return m_topPage; }
    int GetPageCount() const;
    int GetZoom() const { return m_zoom; }
    bool IsFitMode() const { return m_fit; }
    int PagesPerScreen() const { return m_columns * m_rows; }
    void SetPageGrid(int columns, int rows);
    QSize GetPageGrid() const { return QSize(m_columns, m_rows); }  // width columns, height rows
    QSize CellSize() const { return m_cell; }
    QSize Gap() const { return m_gap; }
    // One zoom step; with a point (scrolled device coordinates at the old zoom) the view
    // scrolls it to the middle.
    void ZoomIn(QPoint point = QPoint(-1, -1));
    void ZoomOut(QPoint point = QPoint(-1, -1));
    void ShowWholePages();       // 32797
    void ShowMorePages();        // 32791
    void ShowFewerPages();       // 32792
    void NextPage();             // 32799
    void OnZoomPagesDialog();    // 32796, 32793
    void OnPageGridCombo(int index);
    void UpdatePageSlider();
    void SyncPageGridCombo(int columns, int rows);
    // The combo entry that shows a grid (6 "指定..." for any grid without its own entry).
    static int PageGridComboIndex(int columns, int rows);
    int GetPageNumberOffset() const { return m_pageNumberOffset; }
    void SetPageNumberOffset(int offset) { m_pageNumberOffset = offset; }
    int GetTotalPages() const { return m_totalPages; }
    void SetTotalPages(int total) { m_totalPages = total; }
    // Each time the document is set up for an album: fit mode, the saved grid and top page.
    void OnInitialUpdate();
    const QList<CPageRegion>& pageRegions() const { return m_pageRegions; }
    QPoint scrollPosition() const;

    // ---- Hit regions and selection ------------------------------------------------------------
    const CPageHitRegion* HitTest(const QPoint& documentPoint) const;
    const CPageRegion* FindPageRegion(int page) const;
    const CPageHitRegion* FindVisibleRegion(const AlbumSelEntry& entry) const;
    // The record of whatever lies under the point (type 0 for nothing).
    AlbumSelEntry EntryAt(const QPoint& documentPoint) const;
    void InvalidateRegion(int type, qint32 item, int slot, int page, bool erase);
    void InvalidateEntryRegion(const AlbumSelEntry& entry, bool erase);
    void InvalidateFrameRegion(qint32 item, bool erase);
    void InvalidateEntryBorder(const AlbumSelEntry& entry, bool erase);
    int GetSelectionType() const { return m_selection.isEmpty() ? 0 : m_selection.first().type; }
    QList<int> GetSelectedPages() const;
    QList<int> GetSelectionPages() const;
    QList<qint32> GetSelectedFrames() const;
    int GetSelectedPictureSlot() const;
    qint32 GetSelectedPictureFrame() const;
    int GetSelectedTextSlot() const;
    int GetSelectedCellSlot() const;
    bool IsEntrySelected(const AlbumSelEntry& entry) const;
    bool IsInsideSelection(const AlbumSelEntry& entry) const;
    void SelectEntry(const AlbumSelEntry& entry);
    void ExtendSelection(const AlbumSelEntry& entry);
    void DeselectEntry(const AlbumSelEntry& entry);
    bool KeepOnlyEntry(const AlbumSelEntry& entry);
    void ClearSelection(bool partialZoomOff);
    void ResetSelection(bool relayout);
    void SelectAllPages();
    void SelectFrameOfSelection();  // 32783
    void SelectPagesOfSelection();  // 32784
    void SelectFrameOfPhoto(qint32 xmlId);
    const QList<AlbumSelEntry>& selection() const { return m_selection; }
    const AlbumSelEntry& anchor() const { return m_anchor; }
    void SetAnchor(const AlbumSelEntry& entry) { m_anchor = entry; }
    // Clipboard marks: the records of a cut or copy.
    void MarkClipboardItems(bool cut);
    void ClearClipboardMarks();
    void RemovePageMark(int page);
    void RemoveFrameMark(qint32 item);
    const QList<AlbumSelEntry>& clipboardMarks() const { return m_marks; }
    bool IsCutMarked() const { return m_cutMarks; }
    // The idle step: marks are dropped once another program owns the clipboard.
    void OnIdleCheckClipboard();
    // A frame's picture changed (UM_ALBUMUPDATE with lParam > 0).
    void RefreshSlotPicture(qint32 item, int slot);
    // The number of repaints of whole view or parts asked for (a test's handle on "repainted").
    int repaintRequests() const { return m_repaints; }

    // ---- What the shell calls -----------------------------------------------------------------
    // Before the album closes: an edited text is stored and the current object's changes are
    // taken back.
    void PrepareClose()
    {
        EndTextEdit(true);
        ReleaseCurrentItem();
    }
    // Another copy of the program pasted (UM_REFRESHALBUM): the items cut here are emptied, but
    // only while the clipboard still holds this copy's data (the data pasted was this copy's).
    void CompletePendingCut()
    {
        ++m_completePendingCutCalls;
        CompleteCut();
    }
    int completePendingCutCalls() const { return m_completePendingCutCalls; }
    void IdleRefresh() { OnIdleCheckClipboard(); }
    // The album frame's combo, slider and buttons follow the view (after a view-mode switch).
    void UpdateFrameControls();
    // True while the current embedded object is open in its program (handed out and not yet
    // closed with Esc or taken back by a selection change); the album commands wait for it.
    bool IsItemOpen() const;
    // Esc (command 32768): the open object closed, its changes taken back.
    void CloseCurrentItem();
    // 57856: a new embedded object in the selected picture slot, made new or from a file
    // through the insert-object dialog (vidavuview_object.cpp).
    void OnInsertObject();
    bool CanInsertObject() const;
    void EndZoomTracking(int) {}
    // The photo list's jump to the album: the frame of the photo shown and selected.
    void JumpToPhoto(qint32 photoId);
    qint32 lastJumpPhoto() const { return m_jumpPhoto; }
    // The album's structure changed under the view (a deletion, a drop of photos): the
    // selection goes and the pages are shown again.
    void OnAlbumStructureChanged() { ResetSelection(true); }
    // The album command refresh: the menu's items (the context menu) and the album toolbar
    // take their enabled states from the update handlers.
    void UpdateAlbumCommands(QMenu* menu = nullptr);

    // ---- Clipboard commands (vidavuview_clip.cpp) ----------------------------------------------
    // 57635 cut, 57634 copy, 57637 paste of the selection's pages, frames, picture, text or
    // table. Cut and paste do nothing in read-only mode; all refuse in partial zoom and zoom mode
    // with their messages.
    void OnEditCut() { cutOrCopy(true); }
    void OnEditCopy() { cutOrCopy(false); }
    void OnEditPaste();
    bool CanCutOrCopy() const;
    bool CanPaste() const;
    // True while the clipboard holds data this view or the album's page store put there.
    bool OwnsClipboard() const;
    // When the clipboard holds this program's data: emptied, and the marks cleared.
    void ClearOwnClipboard();
    // The items of this view's cut emptied (pages and frames stay, empty); nothing unless a cut
    // is marked and the clipboard still holds this program's data.
    void CompleteCut();
    // The first selected picture as a file list on the clipboard; a cut also takes it out of
    // its slot (the file stays until the pending cut is committed). 1, or 0 for an empty slot.
    int PutPictureOnClipboard(bool cut);
    // A data object listing the first selected picture's file (its ".ole" twin when it has one)
    // with the drop effect "copy"; null for an empty slot. The caller owns it.
    QMimeData* MakePictureDropFiles() const;
    void SetPendingCutPicture(qint32 xmlId, int slot, const QString& path);
    // The pending cut picture's file is deleted (with its twin and small image) unless its photo
    // names it again (it was pasted back).
    void CommitPendingCutPicture();
    QString pendingCutPicture() const { return m_pendingCutPath; }

    // ---- Drawing (vidavuview_draw.cpp, vidavuview_pictures.cpp) --------------------------------
    // Every Draw member draws in page coordinates (the painter's origin at the page's top-left
    // corner); screens get the view's zoom, printers and PDF writers none. UI thread.
    //
    // Draws page (from 1) of the document: header area, header line, frame items, extra texts,
    // footer line, and on a screen the page label. Nothing without a document or for a page
    // out of range. The picture cache of the page is used when the view holds one; otherwise
    // one is built for this drawing (a printed page).
    void DrawPageContents(QPainter& painter, int page);
    void SetZoom(int zoom) { m_zoom = zoom; }
    // The grid and cell a drawing without a laid-out window uses (the page label's place).
    void SetPageGridForDrawing(int columns, int rows, QSize cell) { m_columns = columns, m_rows = rows, m_cell = cell; }
    void SetPageNumbering(int offset, int total) { m_pageNumberOffset = offset, m_totalPages = total; }
    void SetPictureOptions(int centre, int trim) { m_centrePhotos = centre, m_trimPhotos = trim; }
    int GetPictureTrim() const { return m_trimPhotos; }
    // Where the work information's values "1040" (company) and "1009" (work name) come from:
    // 0 with the text when read. Without one the launcher's values are used.
    void SetWorkItemLookup(std::function<int(const QString& itemId, QString& value)> lookup) { m_workItemLookup = std::move(lookup); }
    QSize MmToDeviceSize(const QPainter& painter, double width, double height) const;
    static bool IsPrinterDevice(const QPaintDevice* device);
    // The text item engine of all page drawing (screen and print); UI thread.
    static CTextItemEditDlg& TextDrawingEngine();

    // The picture caches of the shown pages (built in a worker pool, see pageolemap.h).
    // UpdatePictureCaches returns with every picture of the range decoded (the page image,
    // printing); the screen asks through the decode queue instead and never waits.
    void UpdatePictureCaches(QPainter& painter, int firstPage, int lastPage, bool rebuild);
    void ClearPictureCaches();
    const CPageOleMap* FindPictureCache(int page) const;
    // ---- Pictures decoded for the screen (vidavuview_pictures.cpp) ----
    // The shown pages' caches made (pending where the shared cache has nothing) and every
    // waiting decode ranked by its page's distance from the middle of the window;
    // decodes of pages no longer shown are dropped. Each picture that arrives repaints its slot.
    void RequestShownPictures();
    // Pictures of shown pages still being decoded (picturesArrived follows when none is).
    int PicturesPending() const;
    // A shown page's rank in the decode queue: its distance in pixels from the window's middle
    // (0 under it; -1 for a page not shown). The page nearest to the middle.
    int DecodeDistance(int page) const;
    int DecodeFocusPage() const;
    CPictureDecodeQueue& DecodeQueue();

    void DrawHeaderArea(qint32 layout, int page, QPainter& painter);
    void DrawHeaderLine(qint32 layout, int page, QPainter& painter);
    void DrawFrameItems(qint32 layout, int page, QPainter& painter);
    void DrawExtraTexts(qint32 layout, QPainter& painter);
    void DrawFooterLine(qint32 layout, int page, QPainter& painter);
    void DrawPageLabel(int page, QPainter& painter);
    void DrawPageFieldText(int page, const TFontInfo& font, const QRect& rect, QPainter& painter, const QString& keyword,
                           int alignment);
    void DrawTextLine(const TFontInfo& font, const QRect& rect, QPainter& painter, const QString& text, bool multiLine);
    bool CreateScaledFont(QFont& font, const TFontInfo& info, const QPainter& painter) const;
    bool AlignTextRect(const QRect& rect, QRect& out, const TFontInfo& font, QPainter& painter, const QString& text,
                       int alignment);
    // One row of a header or frame table; origin moves frame tables (0, 0 for header tables).
    void DrawTableRow(QPainter& painter, const QRectF& tableMm, double rowTop, double rowHeight, const QString& title,
                      bool hasTitle, const QString& value, const CTableBorderInfo& border, const TFontInfo& font,
                      QPoint origin, bool lastRow);
    void DrawTableLines(QPainter& painter, const QRect& titleRect, const QRect& valueRect, const QRect& tableRect,
                        const CTableBorderInfo& border, bool hasTitle, bool lastRow);
    // The view's clipboard marks and selection around their regions on a page.
    void DrawClipboardMarks(QPainter& painter, int page);
    void DrawSelectionMarks(QPainter& painter, int page);
    // The text the page field keyword gives on a page; empty for none (also when page numbers
    // are switched off).
    QString PageFieldText(int page, const QString& keyword) const;

    // ---- Printing (vidavuview_print.cpp) -----------------------------------------------------
    // A job prints printed page numbers (album page + page number offset) from..to onto a paged
    // device (a QPrinter or a PDF writer), each page at its layout's paper, shifted and clipped
    // by the margins of "PrintSetting"; with the mirror mode on every second page of the job is
    // drawn mirrored with the left and right margins swapped. UI thread.
    struct PrintSettings {
        bool centreMark = false;           // "写真印刷中心"
        QString mirror = QStringLiteral("FALSE");  // "写真印刷反転": "TRUE", "FALSE" or "AUTO"
        int top = 0, bottom = 0, left = 0, right = 0;  // mm
    };
    // The settings as printing reads them (the centre mark off unless set).
    static PrintSettings ReadPrintSettings();
    // Asked before each page of a job with the pages printed so far and the job's page count;
    // false stops the job there (a printer's job is aborted).
    using PrintProgress = std::function<bool(int done, int total)>;
    // Runs one job; duplex stands for the printer's double-sided mode ("AUTO"). False when
    // the range is empty, the device cannot be painted on or progress stopped the job. Kill
    // point "print-page" after each page.
    bool PrintPages(QPagedPaintDevice& device, int fromPage, int toPage, bool duplex, const PrintProgress& progress = {});
    // The same for the printed page numbers given, in the job's order (a page may come again,
    // for copies); numbers outside the album are left out. Each page takes its layout's paper
    // in that paper's own direction, whatever direction the device was set to.
    bool PrintPages(QPagedPaintDevice& device, const QList<int>& printedPages, bool duplex, const PrintProgress& progress = {});
    // The pictures the last job did not print as themselves (their frames name why): the printed
    // page number, the file and why, in the order printed. Such a page is not counted as printed.
    struct UnprintedPicture {
        int page = 0;
        QString file;
        QString why;
        bool noRoom = false;  // for the room the memory limit left: printed again once there is room
    };
    const QList<UnprintedPicture>& UnprintedPictures() const { return m_unprinted; }
    // The words that tell them, one line a picture ("3ページ: P0003.JPG（why）").
    static QString UnprintedText(const QList<UnprintedPicture>& pictures);
    // What a print dialog was asked about the pages, read from the dialog itself: the toolkit
    // keeps no page list for a text it cannot read ("10-") and counts 奇数/偶数 on the job's
    // sheets rather than on the album's pages.
    struct PageChoice {
        std::optional<QString> pagesText;  // ページ指定's text; none for all pages or a from-to range
        enum PageSet { AllPages, OddPages, EvenPages };
        std::optional<PageSet> pageSet;  // none: as the print system's options say
    };
    static PageChoice ReadPageChoice(const class QPrintDialog& dialog);
    // The printed page numbers a print dialog's choice stands for (its page ranges, once each,
    // in order or last first as asked, of the odd or even numbers when asked), repeated for
    // copies the device cannot make itself; the choice is then taken from the printer, so that
    // the print system does not pick pages or turn their order again out of the job. Empty when
    // the text names no page of the album or cannot be read.
    static QList<int> TakeChosenPages(class QPrinter& printer, int first, int last, const PageChoice& choice = {});
    // Puts a PDF that a job printed beside its name in its place, when the file ends whole (a
    // full disk cuts it short without a word from the PDF writer). False leaves the earlier file.
    static bool PlacePrintedPdf(class CFileBeside& beside);
    // The print command: the print dialog on a system printer, then the job with its progress
    // window and 中断; a PDF file is written beside its name and put in place when whole.
    void OnFilePrint();
    bool IsReversedPage(int page) const;
    bool IsMirrorDrawing(const QPainter& painter) const;
    void DrawCenterMark(qint32 layout, QPainter& painter);
    void WritePrintLog(const char* text, const QPaintDevice* device = nullptr);
    // Where "PrintLog.txt" goes: the program folder when it can be written, else the user's
    // data folder.
    static QString PrintLogPath();
    bool IsPrinting() const { return m_printing; }
    // ".fkz" drawings printed as images (dialog 135's 1073).
    bool GetPrintDrawingsAsImages() const { return m_printDrawingsAsImages; }
    void SetPrintDrawingsAsImages(bool on) { m_printDrawingsAsImages = on; }
    // Command 57605: dialog 135, then the view repainted.
    void OnPrintSettings();
    void registerPrintCommands();

    // ---- Mouse editing (vidavuview_mouse.cpp) ---------------------------------------------------
    // Menu 131's items, in order (0 a separator).
    static const int kContextMenuIds[21];
    // Builds menu 131 with its enabled states (the context menu shows it at the cursor).
    QMenu* CreateContextMenu(QWidget* parent);
    // Shows the context menu; replaceable so that tests see the menu instead of a modal loop.
    static std::function<void(QMenu*, const QPoint& globalPos)>& ContextMenuRunner();
    // The photo detail screen opened from the album (kind 0 picture or frame, 1 text, 2 table);
    // replaceable for tests.
    static std::function<void(CVidavuDoc*, QWidget*, qint32 frame, int page, int kind, int slot)>& DetailScreenRunner();
    int pendingAction() const { return m_pendingAction; }
    bool isDragArmed() const { return m_dragArmed; }
    bool isDragStarted() const { return m_dragStarted; }

    // ---- Drag and drop (vidavuview_dragdrop.cpp) -----------------------------------------------
    // Runs a drag the view started and gives its result (QDrag::exec unless set; tests deliver
    // the drag to its target themselves).
    static std::function<Qt::DropAction(QDrag*)>& DragRunner();
    // The MIME type of the photo list's photo numbers.
    static QString PhotoIdMimeType() { return QStringLiteral("application/x-rovezeru-photo-ids"); }
    // The drags of the selection: 1 when the drag ran (whatever its end), 0 when its data could
    // not be prepared.
    int DragPages();
    int DragFrames();
    int DragPicture();
    int DragText();
    int DragSheet();
    // What a data object over the view holds: 0 nothing usable, 1 pages, 2 frames, 3 picture
    // files, 5 text, 6 table, 7 photos of the photo list.
    int DropKindOf(const QMimeData* data) const;
    // The drop effect at a point (client coordinates) for the drop kind.
    Qt::DropAction DropEffectAt(int kind, const QPoint& clientPoint, Qt::KeyboardModifiers keys) const;
    // The drop; false when nothing was taken from the data (also a move inside the view).
    bool DropAt(const QMimeData* data, Qt::DropAction effect, const QPoint& clientPoint);
    // The moves inside the view onto the region under the drop.
    bool MoveSelectedPages(int targetPage);
    bool MoveSelectedFrames(qint32 targetItem);
    bool SwapPictures(const CPageHitRegion& target);
    bool TakePictureDragFlag() { return std::exchange(m_draggingPicture, false); }
    // The page store's drops of a pasted page or frame that overlapped its own source.
    void DropSelectedPage(int page);
    void DropSelectedFrame(qint32 item);

    // ---- Placing files (vidavuview_place.cpp) --------------------------------------------------
    // Copies the file into the slot under the slot's item name (cropped to the slot when the
    // trimming option is on) and records it. True when the picture is in the slot.
    bool PlaceFileInFrame(qint32 item, int slot, const QString& source, const QString& sourceName);
    // Places the files a data object lists: one file into the slot (a frame appended when it is
    // the album's last), several into new frames before it. True when something was placed.
    bool PlaceDroppedFiles(const QMimeData* data, qint32 layout, qint32 item, int slot);
    // The source cropped, centred, to the slot's proportions and saved as the target.
    bool FitPictureToSlot(qint32 item, int slot, const QString& source, const QString& target);
    void RedrawFramePicture(qint32 item, int slot);
    // The drawings placed since the last list of dropped or pasted files: their small images are
    // rendered behind the preview dialog (CSvgPreviewDlg, modal, closing itself), then the list
    // is emptied. The number rendered.
    int RunVectorPreviews();
    const QStringList& vectorPictures() const { return m_vectorPictures; }

    // ---- Texts edited in place (vidavuview_textedit.cpp) ---------------------------------------
    // The editor over the selected text item (F2 or Enter on a selected text): the item's text at
    // the view's zoom, wrapped at the text area's width. Leaving the editor (focus elsewhere, a click on
    // the pages, a scroll) stores a changed text through the document; Escape drops the edit.
    // False when no text is selected, in read-only mode, while an object is open, or without 1 MiB
    // of room.
    bool BeginTextEdit();
    // Closes the editor; with store a changed text is written. True when a text was stored.
    bool EndTextEdit(bool store);
    QTextEdit* textEditor() const { return m_textEditor; }
    // A text dragged onto another text of the album: the two exchange places (the document's
    // SwapFrameTexts). False for its own slot or when the document refused.
    bool SwapTexts(const CPageHitRegion& target);
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- Drawing on photos (vidavuview_drawonphoto.cpp) ----------------------------------------
    // 32781 lines (mode 0) and 32782 texts (mode 1): the outside drawing program is started on
    // the selected slot's photo file and waited for; then the picture, its small image and the
    // photo lists follow the changed file. The Exif warning comes first (unless switched off for
    // the album), then 1 MiB of room. False when nothing ran: cancelled, no room, nothing to
    // draw on, or the program could not be started (62571).
    bool DrawOnPhoto(int mode);
    // Both commands' enabled state: no object open, a picture slot selected whose file is a
    // photo (".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".png", any case) and holds no object.
    bool CanDrawOnPhoto() const;
    // "Lintrop.exe" in the program folder.
    static QString DrawingProgramPath();

    // ---- Partial zoom and trimming (vidavuview_zoom.cpp) -----------------------------------------
    // The mode is the host's partial-zoom flag: a rectangle marked on a photo is dropped onto
    // another picture slot and becomes that slot's picture, cut from the photo at its full size.
    // The cursors the mode shows (0: none set).
    enum : int { kCursorDragHome = 136, kCursorDragOver = 132, kCursorOnPicture = 151, kCursorOnRectangle = 152 };
    void OnPartialZoom();           // 32780
    bool CanPartialZoom() const;    // its enabled state
    void OnPartialZoomFixRatio();   // 32848
    void OnPartialZoomSetRatio();   // 32855
    void OnPhotoCentring();         // 32840
    void OnTrimOnDisplay();         // 32853
    void GetPartialZoomRatio(int& height, int& width) const
    {
        height = m_ratioHeight;
        width = m_ratioWidth;
    }
    void SetPartialZoomRatio(int width, int height);
    bool IsRatioFixed() const { return m_ratioFixed; }
    void SetRatioFixed(bool on) { m_ratioFixed = on; }
    int GetPictureCentring() const { return m_centrePhotos; }
    // The cursor for the mouse position; 1 when one was set.
    int SetPartialZoomCursor();
    int partialZoomCursor() const { return m_zoomCursor; }
    // The picture's size fitted into width x height (proportions kept; trimmed to the box first
    // with the trimming option) and the picture pixels per screen pixel. 1 on success.
    int FitPictureInBox(const QString& path, int& width, int& height, double& scale) const;
    // Escape while the rectangle is being drawn: the band ends and no rectangle stays. False
    // when no band was being drawn.
    bool CancelPartialZoomBand();
    bool isPartialZoomBanding() const { return m_banding; }
    // The marked rectangle in client coordinates (empty when none).
    QRect partialZoomRectangle() const { return m_zoomRect; }
    const CRatioRectTracker& partialZoomTracker() const { return m_tracker; }

    // 32906: the detail screen of the first selected item, or, for a picture slot holding an
    // embedded object, that object made the current one (vidavuview_clip.cpp).
    void OnDetailSettings();
    // The embedded object the detail command made current (null when none); it goes with the
    // selection it belonged to.
    CVidavuCntrItem* GetCurrentItem() const { return m_currentItem.get(); }
    // The current object let go: a changed object (its desktop program saved it) is written back
    // to its ".ole" file and picture first (vidavuview_object.cpp).
    void ReleaseCurrentItem();
    // The changes of the current object taken back now (the view used again); true when it changed.
    bool TakeBackCurrentItem();
    // The current object handed to the desktop's program for its kind; a message when none took it.
    bool OpenCurrentItem();
    // The object of a picture slot made current and opened. False when the slot holds no object
    // (true after 62593 for one that cannot be read).
    bool OpenSlotObject(qint32 item, int slot);

    // ---- Frame commands and the page image (vidavuview_frames.cpp) -----------------------------
    void OnInsertFrame();   // 32786: an empty frame before the selected one
    void OnDeleteFrame();   // 32787: the selected frames, or the frame of the selected item
    void OnPeelFrames();    // 33047: the frames' photos leave the album, empty frames stay
    // The same without a question for every frame that shows one of the photos (they were
    // deleted), in the open album and in the work's other albums. The number of frames emptied.
    int PeelPhotoFrames(const QList<qint32>& photoIds);
    // The page alone at 100 % into a JPEG file (a white 100 x 100 one while the album is not
    // created); the view's page, grid and zoom are left as they were. True when written.
    bool RenderPageImage(int page, const QString& path);
    bool RenderBlankImage(const QString& path);

signals:
    // The top page, zoom or grid changed (the album frame's status panes follow).
    void viewChanged();
    // The decode queue ran empty: every shown page has its pictures.
    void picturesArrived();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyGridStep(int columns, int rows);
    void registerZoomCommands();
    void registerObjectCommands();
    void registerFrameCommands();
    // Each frame left as an empty frame of its layout in its place; the own clipboard and the
    // selection, which may name them, are dropped. Inside the store's pending changes.
    void emptyFrames(const QList<qint32>& frames);
    void registerDrawOnPhotoCommands();
    void adoptCurrentItem(std::unique_ptr<CVidavuCntrItem> item, qint32 frame, int slot);
    // The page's header area, header line, frame items, extra texts and footer line.
    void drawPageParts(QPainter& painter, qint32 layout, int page);
    // 1 MiB usable on the album folder's drive (else the shortage message).
    bool frameEditRoom() const;
    void partialZoomPress(const CPageHitRegion& region, const QPoint& documentPoint);
    void partialZoomBand(const QPoint& documentPoint);
    void endPartialZoomBand(const QPoint& documentPoint);
    // False when the release ended on the picture where it began (nothing more happens then).
    bool partialZoomRelease(const QPoint& documentPoint);
    void drawPartialZoomRectangle(QPainter& painter);
    void registerCommands();
    void registerClipCommands();
    void cutOrCopy(bool cut);
    bool pictureSlotUsable(bool forCopy) const;
    void leftPress(const QPoint& documentPoint, Qt::KeyboardModifiers keys);
    void rightPress(const QPoint& documentPoint);
    void startDragOfSelection();
    // A frame of a cut or moved-away drag emptied; its photo replaced by an empty one.
    void emptyFrameOfCut(qint32 frame);
    void openDetailScreen(int kind, const AlbumSelEntry& entry);
    int runDrag(QMimeData* data, bool picture);
    bool zoomModeOn() const { return m_host.isZoomModeOn && m_host.isZoomModeOn(); }
    // Refused in partial zoom and zoom mode with their messages.
    bool refusedByZoomModes();
    class CItemDefinitionTable* workPhotoStore() const;
    bool partialZoomOn() const { return m_host.isPartialZoomOn && m_host.isPartialZoomOn(); }
    void partialZoomOff();
    bool readOnly() const { return m_host.isReadOnly && m_host.isReadOnly(); }
    void repaintAll();
    void repaintDocumentRect(const QRect& documentRect);
    void rebuildAllCaches()
    {
        ClearPictureCaches();
        RequestShownPictures();
    }
    void updateCachesForShownPages() { RequestShownPictures(); }
    void pictureDecoded(quint64 owner, int page, int entry, const QString& path, QSize target, bool trim, const QImage& image,
                        qint64 modified, qint64 size);
    void drawSlotPicture(QPainter& painter, const CPageOleMap* cache, int entry, const QRect& rect);
    QList<QRect> markRectsOnPage(const QList<AlbumSelEntry>& entries, int page) const;
    void applyZoom(int zoom, QPoint point);
    bool extentTooLarge(int zoom, int columns, int rows) const;
    void refuseExtent();
    void clampTopPageToGrid();
    void setSliderToPages();
    void setScrollSizes(const QSize& extent);
    void storeViewValues();
    int itemIndexOf(qint32 item) const;
    qint32 pageLayout(int page) const;
    bool objectOpen() const { return IsItemOpen(); }
    int screenDpiX() const;
    int screenDpiY() const;

    CVidavuDoc* m_doc = nullptr;
    QPointer<CVidavuDoc> m_docGuard;
    AlbumViewHost m_host;
    QComboBox* m_gridCombo = nullptr;
    QSlider* m_pageSlider = nullptr;
    int m_topPage = 0;
    int m_columns = 1;
    int m_rows = 1;
    int m_zoom = 100;
    bool m_fit = true;
    QSize m_cell{0, 0};
    QSize m_gap{kMinGap, kMinGap};
    QSize m_extent{1, 1};
    QList<CPageRegion> m_pageRegions;
    int m_pageNumberOffset = 0;
    int m_totalPages = -1;
    QList<AlbumSelEntry> m_selection;
    AlbumSelEntry m_anchor;
    QList<AlbumSelEntry> m_marks;
    bool m_cutMarks = false;
    bool m_ownsClipboard = false;
    bool m_inRelayout = false;
    int m_repaints = 0;
    int m_completePendingCutCalls = 0;
    CommandRouter* m_router = nullptr;
    // The file list this view put on the clipboard (the clipboard owns it).
    QPointer<QMimeData> m_pictureClip;
    QString m_pendingCutPath;
    qint32 m_pendingCutXmlId = 0;
    int m_pendingCutSlot = 0;
    // Mouse state.
    QPoint m_pressPoint;
    int m_pendingAction = 0;
    AlbumSelEntry m_pendingEntry;
    bool m_dragArmed = false;
    bool m_dragStarted = false;
    // Drag and drop.
    bool m_draggingFromView = false;
    bool m_draggingPicture = false;
    int m_dropKind = 0;
    qint32 m_jumpPhoto = 0;
    int m_centrePhotos = 0;
    int m_trimPhotos = 0;
    std::function<int(const QString&, QString&)> m_workItemLookup;
    QList<std::shared_ptr<CPageOleMap>> m_pictureCaches;
    std::unique_ptr<CPictureDecodeQueue> m_decodeQueue;
    bool m_printing = false;
    bool m_printDrawingsAsImages = false;
    bool m_mirrorMode = false;
    int m_printFirstPage = 1;
    int m_printPage = 0;  // album page being printed
    int m_printSheet = -1;  // its place in the job, from 0
    QList<UnprintedPicture> m_unprinted;  // of the job running or the last one
    void noteUnprinted(const QString& file, const QString& why, bool noRoom);
    PrintSettings m_printSettings;
    std::unique_ptr<QFile> m_printLog;
    QPixmap m_printSnapshot;  // the view as it stood when a job began, shown while it runs
    // Partial zoom.
    CRatioRectTracker m_tracker;
    QRect m_zoomRect;
    bool m_banding = false;
    bool m_bandMoved = false;
    bool m_ratioFixed = false;
    int m_ratioWidth = 0;
    int m_ratioHeight = 0;
    int m_zoomCursor = 0;
    QPoint m_mouseClient;  // the last mouse position the view was told of
    std::unique_ptr<CVidavuCntrItem> m_currentItem;
    std::pair<qint32, int> m_currentSlot{0, 0};  // its frame and slot
    QStringList m_vectorPictures;  // drawings placed that still need their small images
    // The text edited in place.
    QPointer<QTextEdit> m_textEditor;
    std::unique_ptr<CTextItemEditDlg> m_textEditEngine;  // holds the text the editor shows
    AlbumSelEntry m_textEditEntry;
    double m_textEditScale = 1.0;  // the zoom the editor shows the text at
};
