/*
 * Builds the main window of the photo album program and wires its menus, toolbar, panes and
 * commands to the open document. The constructor registers command handlers and gives the document
 * its work photo store. Create then makes the menus, the bars and the splitter with a photo list
 * and the album frame. Handlers look up panes through GetAlbumView, treeView and photoList when
 * they run, because the panes do not exist at registration and the view mode decides which are on
 * screen. Several callbacks are static members of other classes, so the destructor must empty
 * them. The rest covers zoom states, auto-save, the photo-count pane, closing and requests to
 * other running copies.
 */
#include "mainframe.h"

#include "asbuiltocxdlg.h"
#include "blackboardlink.h"
#include "cameramemolibrary.h"
#include "makercontrols.h"

#include "aphotoviewex.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "photodeleter.h"
#include "photodetaildlg.h"
#include "asplittercustom.h"
#include "atreeview.h"
#include "cmdui.h"
#include "commandids.h"
#include "commandrouter.h"
#include "explorerlauncher.h"
#include "instanceprotocol.h"
#include "processwaitdlg.h"
#include "registry.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "treeorderphotocache.h"
#include "toolbarimages.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "vidavuframe.h"
#include "vidavuview.h"
#include "workphotostore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include "layoutprogram.h"

#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>

// The zoz link program's installation check comes with the zoz link itself; until then the link
// counts as not installed and its menu item and button are removed.
bool CMainFrame::IsZozLinkInstalled() { return IsBlackboardLinkAvailable() != 0; }

// The window keeps plain pointers to the application, document and router and does not delete
// them. The document may be null, so the code tests it before use.
CMainFrame::CMainFrame(CVidavuApp* app, CVidavuDoc* doc, CommandRouter* router)
    : m_app(app), m_doc(doc), m_router(router)
{
    setObjectName(QStringLiteral("CMainFrame"));
    // The caption stays the program title; no document name is added.
    setWindowTitle(MainProgramTitle());
    setWindowIcon(ProgramIcon());
    m_readOnly = app ? app->IsReadOnlyMode() : 0;
    // Made without a parent, so Qt does not delete it with the window; the destructor does.
    m_processWait = new CProcessWaitDlg(nullptr);
    m_processWait->SetCloseOnDestroy(true);
    // Only the stored text TRUE, in upper or lower case, switches the option on. A missing entry
    // reads as "False" and leaves it off.
    m_pasteDate = GetProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Vidavu"), QStringLiteral("日付貼り付け"),
                                    QStringLiteral("False"))
                          .compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    // Runs before Create, so no menu, toolbar or pane exists yet; the handlers may capture this
    // window but must fetch panes at the time of the call.
    registerCommands();
    // The layout program is asked through this window: the other copies, the launch path and
    // the album view to come back to.
    SetLayoutProgramHost({
        [this] { return IsAnotherInstanceBusy(); },
        [this] { return m_app ? m_app->GetLaunchPath() : QString(); },
        [this] { ActivateAlbumView(); },
        [this]() -> QWidget* { return this; },
    });
    // The album's frames find their photos in the work photo store. The document keys it to
    // every album it opens, makes or switches to, before its views and commands read a photo
    // (unkeyed, every photo read through it comes back empty); an album already open is keyed now.
    if (!m_workPhotoStore) m_workPhotoStore = std::make_unique<CWorkPhotoStore>();
    // The callback runs for each album the document moves to: GetWorkPhotoStore keys the store
    // first, then the index name is settled from the work that is now open.
    if (m_doc) {
        m_doc->SetWorkPhotoStore(m_workPhotoStore.get(), [this] {
            GetWorkPhotoStore();
            SettleIndexNameOnOpen();
        });
        if (!m_doc->GetAlbumFolder().isEmpty()) {
            GetWorkPhotoStore();
            SettleIndexNameOnOpen();
        }
    }
}

// The ids of the work's photos, or of those in ゴミ箱 alone.
QList<qint32> CMainFrame::WorkPhotoIds(bool trashOnly) const
{
    // No album, no database pool or an unopened database gives an empty list. An exception while
    // reading ends the loop and returns the ids collected so far, so callers cannot tell an empty
    // work from a failed read.
    QList<qint32> ids;
    if (!m_doc || m_doc->GetAlbumFolder().isEmpty()) return ids;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* db = pool ? pool->GetDatabase(QDir(m_doc->GetAlbumFolder()).filePath(QStringLiteral("Photo.mdb"))) : nullptr;
    if (!db) return ids;
    try {
        // A photo counts as trash when it has a file name and all four of its folder ids are -2.
        // One that still has a real folder in any of the four sortings is not listed.
        auto rs = db->openRecordset(!trashOnly ? QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN")
                                           : QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoFileName <> '' AND FolderIDAssort = -2 AND "
                                                            "FolderIDCustom = -2 AND FolderIDDate = -2 AND FolderIDPosition = -2"));
        for (; !rs->isEOF(); rs->moveNext()) ids << rs->value(0).toInt();
    } catch (const std::exception&) {
    }
    return ids;
}

CMainFrame::~CMainFrame()
{
    // These callbacks are static and outlive the window, while most of them capture it. Emptying
    // them here keeps a later call from reaching a destroyed object.
    CAPhotoViewEx::DetailScreenOpener() = {};
    CAPhotoViewEx::ReferenceDrawingRegistrar() = {};
    CAPhotoViewEx::AlbumJumper() = {};
    CAPhotoViewEx::AlbumPeeler() = {};
    CVidavuView::DetailScreenRunner() = {};
    CPhotoDeleter::FileStoreProvider() = {};
    SetLayoutProgramHost({});
    // The document lets go of the store here, because the store is a member that is destroyed only
    // after this body has finished.
    if (m_doc) m_doc->SetWorkPhotoStore(nullptr);
    if (m_doc) m_doc->SetPictureOptionsSource({});
    StopAutoSaveTimer();
    if (m_instances) m_instances->Stop();
    delete m_processWait;
}

// The order of the steps matters: the window parts come before the stored placements, and the
// commands' menu items and buttons come before RemoveCommand can take any away. False stops the
// start when there is no toolbar or the client area fails.
bool CMainFrame::Create()
{
    // The state goes from -1 to 0 as soon as creation begins, so a value of -1 means Create was
    // never called.
    m_creationState = 0;
    m_instances = new CInstanceProtocol(this);
    // The callbacks answer the other running copies: whether the document is busy, whether a given
    // album is the one open here, and requests to finish a pending cut or come to the front. Album
    // paths are compared byte for byte as UTF-8, so another spelling of the same path does not
    // match.
    m_instances->Start({
        [this] { return m_doc && m_doc->IsBusy(); },
        [this](const QByteArray& path) { return m_doc && m_doc->GetPathName().toUtf8() == path; },
        [this] {
            if (CVidavuView* view = GetAlbumView()) view->CompletePendingCut();
        },
        [this] {
            if (isMinimized()) showNormal();
            raise();
            activateWindow();
        },
    });

    buildMenus();
    buildToolBar();
    if (!m_toolBar) return false;

    m_photoCountPane = new QLabel(this);
    m_photoCountPane->setObjectName(QStringLiteral("PhotoCountPane"));
    statusBar()->addWidget(m_photoCountPane, 1);
    // The counts are refreshed whenever the router is idle, so commands need not update the pane
    // themselves.
    m_router->addIdleHook([this] { updatePhotoCountPane(); });
    // A save makes the current work name the saved one, which is kept in m_savedWorkName as the
    // name last known to be on disk.
    if (m_doc) connect(m_doc, &CVidavuDoc::albumSaved, this, [this] { m_savedWorkName = CurrentWorkName(); });
    // Queued, so the pane reads the folder status from the event loop, after the code that sent
    // the signal has returned.
    if (m_doc) connect(m_doc, &CVidavuDoc::folderStatusChanged, this, &CMainFrame::updatePhotoCountPane, Qt::QueuedConnection);

    setMinimumSize(415, 480);
    restorePlacement();
    restoreToolBarPlacement();

    // Hidden hosts: the album text editor and the as-built controls.
    m_textEditor = new QDialog(this);
    m_textEditor->setObjectName(QStringLiteral("TextItemEditor"));
    m_textEditor->hide();
    // The Get...Control accessors below take their controls from this host and return null until
    // it exists.
    m_asBuiltHost = new CAsBuiltOcxDlg(this);

    if (!createClient()) return false;
    if (!IsZozLinkInstalled()) RemoveCommand(ID_ZOZ_LINK);
    return true;
}

// Lays out one row with two columns: a photo list on the left and the album frame on the right.
// The sorting splitter is not made here, so treeView and photoList return null until it is.
bool CMainFrame::createClient()
{
    m_mainSplitter = new CASplitterCustom(1, 2, this);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    auto* list = new CAPhotoViewEx;
    auto* albumFrame = new CVidavuFrame;
    m_mainSplitter->CreateView(0, 0, list, QSize(0, 150));
    m_mainSplitter->CreateView(0, 1, albumFrame, QSize(175, 500));
    // The frame reaches back into this window only through these callbacks. They are matched by
    // position, so adding or moving one must be done in the receiving structure too.
    albumFrame->Attach(m_doc,
                       {[this] { return IsPartialZoomOn(); }, [this](int flag) { SetPartialZoom(flag); },
                        [this] { return IsZoomModeOn(); }, [this] { ActivateAlbumView(); },
                        [this] { return m_readOnly != 0 || (m_app && m_app->IsReadOnlyMode()); },
                        [this] { m_router->scheduleIdleUpdate(); }, [this] { BroadcastRefreshAlbum(); },
                        [this](qint32 frame, const QString& file) { ApplyPhotoToFrame(frame, file); },
                        [this](qint32 photo) { SetPhotoItemIds(photo); }, [this](int flag) { SetZoomMode(flag); },
                        [this]() -> CItemDefinitionTable* { return GetWorkPhotoStore(); }},
                       m_router);
    // The album settings take the view's picture options when they are written.
    if (m_doc)
        m_doc->SetPictureOptionsSource([this] {
            CVidavuDoc::PictureOptions o;
            // The view holds the live options while it exists. Without one, the document's own
            // values are handed back, so writing the settings does not replace them with defaults.
            if (CVidavuView* view = GetAlbumView()) {
                o.centring = view->GetPictureCentring();
                o.trim = view->GetPictureTrim();
                view->GetPartialZoomRatio(o.ratioHeight, o.ratioWidth);
                o.ratioFixed = view->IsRatioFixed() ? 1 : 0;
            } else if (m_doc) {
                o = m_doc->GetPictureOptions();
            }
            return o;
        });
    // The page texts' company ("1040") and work name ("1009") from the work information.
    albumFrame->GetAlbumView()->SetWorkItemLookup([this](const QString& itemId, QString& value) {
        CWorkPhotoStore* store = GetWorkPhotoStore();
        // Without a store or its item values the lookup returns 1 and leaves the value text as it
        // was.
        return store && store->ItemValues() ? store->ItemValues()->GetWorkItemValue(itemId, &value, 0, 0) : 1;
    });
    // The album view's double click and detail command open the photo detail screen.
    CVidavuView::DetailScreenRunner() = [](CVidavuDoc* doc, QWidget* parent, qint32 frame, int page, int kind, int slot) {
        CPhotoDetailDlg::RunFromAlbum(doc, parent, frame, page, kind, slot);
    };
    // The album frame computes its own inner layout, so it must be told each time the splitter has
    // placed its panes.
    m_mainSplitter->setAfterLayoutHook([this] {
        if (CVidavuFrame* f = GetAlbumFrame()) f->RecalcLayout();
    });
    setCentralWidget(m_mainSplitter);
    return true;
}

void CMainFrame::registerCommands()
{
    // The mode numbers are used throughout: 1 album, 2 two-tier sorting, 3 one-tier sorting, 4
    // sorting with album. Mode 0 means none has been chosen yet.
    onCommand(ID_VIEW_ALBUM_MODE, [this] { SwitchViewMode(1); });
    onCommand(ID_VIEW_SORT_TWO_TIER, [this] { SwitchViewMode(2); });
    onCommand(ID_VIEW_SORT_ONE_TIER, [this] { SwitchViewMode(3); });
    onCommand(ID_VIEW_SORT_AND_ALBUM, [this] { SwitchViewMode(4); });
    // Makes one update handler per mode. Only menu items get the check mark; toolbar buttons for
    // the same command are enabled but not shown as pressed.
    const auto modeCheck = [this](int mode) {
        return [this, mode](CCmdUI& ui) {
            ui.Enable(true);
            if (ui.isMenuItem()) ui.SetCheck(m_viewMode == mode);
        };
    };
    onUpdate(ID_VIEW_ALBUM_MODE, modeCheck(1));
    onUpdate(ID_VIEW_SORT_TWO_TIER, modeCheck(2));
    onUpdate(ID_VIEW_SORT_ONE_TIER, modeCheck(3));
    onUpdate(ID_VIEW_SORT_AND_ALBUM, modeCheck(4));

    onCommandRange(ID_THUMB_SMALL, ID_THUMB_LARGE, [this](int id) {
        // The id's distance from ID_THUMB_SMALL picks the size: 0 gives 100, 1 gives 200 and 2
        // gives 400. The three ids must therefore stay consecutive and in this order.
        const int index = id - ID_THUMB_SMALL;
        static const int sizes[] = {100, 200, 400};
        if (m_doc) m_doc->SetThumbnailSizeIndex(index);
        if (m_sortSplitter)
            for (int r = 0; r < m_sortSplitter->rowCount(); ++r)
                if (CAPhotoViewEx* list = photoList(r)) list->SetThumbnailSize(sizes[index], sizes[index]);
    });
    onUpdateRange(ID_THUMB_SMALL, ID_THUMB_LARGE, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_doc && m_doc->GetThumbnailSizeIndex() == ui.id() - ID_THUMB_SMALL);
    });

    onCommand(ID_PASTE_DATE, [this] {
        m_pasteDate = !m_pasteDate;
        // Written at once rather than at close, in the same spelling that the constructor compares
        // against.
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Vidavu"), QStringLiteral("日付貼り付け"),
                           m_pasteDate ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    });
    onUpdate(ID_PASTE_DATE, [this](CCmdUI& ui) {
        ui.Enable(!m_readOnly);
        ui.SetCheck(m_pasteDate);
    });

    onCommand(ID_PREFERENCES, [this] { OnPreferences(); });
    onCommand(ID_IMPORT_PHOTOS, [this] { OnImportPhotoFiles(); });
    onCommand(ID_IMPORT_FOLDER, [this] { OnImportFolder(); });
    // A photo list opens the detail screen on its folder; the list sits below the screen's
    // library, so the frame hands it the opener.
    CAPhotoViewEx::DetailScreenOpener() = [this](CAPhotoViewEx*, qint32 folder, const QString& folderText, quint32 photoId, int treeMode) {
        return CPhotoDetailDlg::RunFromTree(m_doc, this, folder, folderText, photoId, treeMode);
    };
    // Photos a list registers as reference drawings, its jump to the album, and the file store
    // that keeps what deleting removes until the album is saved or discarded.
    CAPhotoViewEx::ReferenceDrawingRegistrar() = [this](qint32 photoId, qint32 target) {
        return CAPhotoViewEx::RegisterReferenceDrawing(GetWorkPhotoStore(), photoId, target);
    };
    // Another album of the work was chosen: the album view starts over on it.
    connect(m_router, &CommandRouter::commandExecuted, this, [this](int id) {
        if (id == ID_ALBUM_SWITCH)
            InitialUpdateAlbumView();
        // Runs after every command the router reports, not just the album switch, so the document
        // can notice settings that any of them changed.
        if (m_doc) m_doc->NoteSettingsChange();
    });
    CAPhotoViewEx::AlbumJumper() = [this](qint32 photoId) {
        if (CVidavuView* view = GetAlbumView()) view->JumpToPhoto(photoId);
    };
    CAPhotoViewEx::AlbumPeeler() = [this](const QList<qint32>& photoIds) {
        if (CVidavuView* view = GetAlbumView()) view->PeelPhotoFrames(photoIds);
    };
    CPhotoDeleter::FileStoreProvider() = [this] { return m_doc ? m_doc->GetPhotoFileStore() : nullptr; };
    onCommand(ID_EMPTY_TRASH, [this] {
        if (!m_doc) return;
        CPhotoDeleter deleter({m_doc->GetAlbumFolder(), m_doc->GetStandardFolder(), m_doc->GetStandardDbName(), m_doc->GetPhotoFileStore(), this});
        // A photo kept only for the open album goes although another album of the work shows it:
        // those frames are left empty.
        const QList<qint32> trash = WorkPhotoIds(true);
        // The trash ids were read before this call because deleted photos can no longer be found
        // by the query afterwards.
        const int result = deleter.EmptyTrash();
        // When the user did not confirm, nothing was deleted, so frames, trees and lists stay
        // untouched.
        if (!trash.isEmpty() && result != CPhotoDeleter::NotConfirmed) {
            const QList<qint32> left = WorkPhotoIds(false);
            // Only photos that really left the database are peeled from their frames. With trash 5
            // and 8 and remaining ids 3 and 8, photo 5 is gone, while 8 was kept and its frames
            // stay filled.
            const QSet<qint32> stored(left.begin(), left.end());
            QList<qint32> gone;
            for (const qint32 id : trash)
                if (!stored.contains(id)) gone << id;
            if (CVidavuView* view = GetAlbumView(); view && !gone.isEmpty()) view->PeelPhotoFrames(gone);
        }
        // The trees' counts and the lists (ゴミ箱 may be the one shown) without the deleted photos.
        if (result != CPhotoDeleter::NotConfirmed) {
            m_doc->RefreshTreePanes();
            for (int row = 0; row < 2; ++row)
                if (CAPhotoViewEx* list = photoList(row)) list->ReloadFolder();
        }
        // Shown last, so the trees and lists behind the message already reflect the result.
        CPhotoDeleter::ShowResult(result, this);
    });
    onUpdate(ID_EMPTY_TRASH, [this](CCmdUI& ui) {
        int trash = 0;
        // The count needs a database query at each update of the command, so it is skipped in
        // read-only mode or without an album. The count then stays 0 and the command is greyed.
        if (!m_readOnly && m_doc && !m_doc->GetAlbumFolder().isEmpty())
            if (CDaoDatabasePool* pool = GetApplicationDatabasePool())
                if (CDaoDatabase* db = pool->GetDatabase(QDir(m_doc->GetAlbumFolder()).filePath(QStringLiteral("Photo.mdb"))))
                    trash = CItemDefinitionTable::CountTrashPhotos(db);
        ui.Enable(trash > 0);
    });
    onUpdate(ID_IMPORT_PHOTOS, [this](CCmdUI& ui) { ui.Enable(!m_readOnly && m_viewMode != 1 && m_doc && !m_doc->GetAlbumFolder().isEmpty()); });
    // The folder import builds classification folders: only from the classification tree, and
    // not below its last level.
    onUpdate(ID_IMPORT_FOLDER, [this](CCmdUI& ui) {
        ViewState state;
        if (m_doc) m_doc->GetViewState(state);
        // Each of the two panes has its own tree mode; the one of the active pane decides, and 0
        // is the classification tree.
        const int mode = state.activePane == 0 ? state.upperTreeMode : state.lowerTreeMode;
        // Index 4 is the fifth and last classification level. An empty value there means the
        // selection lies above it, so there is still room for a folder below.
        ui.Enable(!m_readOnly && m_viewMode != 1 && m_doc && !m_doc->GetAlbumFolder().isEmpty() && mode == 0 &&
                  m_doc->GetSelectedCategoryPath().levelValues[4].isEmpty());
    });
    onCommand(ID_ZOZ_LINK, [this] {
        CBlackboardLink link(m_doc ? m_doc->GetAlbumFolder() : QString(), m_app ? m_app->GetWorkFolder() : QString());
        link.Run();
    });
    onUpdate(ID_PREFERENCES, [](CCmdUI& ui) { ui.Enable(true); });
    // "カメラメモ連動": the camera maker's list editor, empty or with the work's classification
    // names; both only where the editor is installed.
    onCommand(ID_CAMERA_MEMO_NEW, [] { LaunchCameraMemoEditor(false, nullptr, {}); });
    onCommand(ID_CAMERA_MEMO_SEND, [this] { SendCameraMemoWorkTypes(); });
    for (const int id : {ID_CAMERA_MEMO_NEW, ID_CAMERA_MEMO_SEND})
        onUpdate(id, [](CCmdUI& ui) { ui.Enable(FindCameraMemoEditor(nullptr)); });

    // Goes through closeEvent, so leaving by the menu asks the same save question as the title
    // bar's close button.
    onCommand(ID_APP_EXIT, [this] { close(); });
    registerSortingCommands();
    registerAlbumCommands();
    registerToolCommands();
    registerDeliveryCommands();
    registerCheckCommands();

    // Without a work (a start whose work did not open) every command that works on one is
    // greyed: it would run on nothing and could only report success or blame something else.
    static const QSet<int> workCommands{ID_BATCH_ALBUM, ID_PANORAMA, ID_DATA_LINK, ID_EXIF_BULK, ID_REPRESENTATIVE_BULK, ID_DISC_DESIGNER,
        ID_ZOZ_LINK, ID_VIEW_ALBUM_MODE, ID_VIEW_SORT_TWO_TIER, ID_VIEW_SORT_ONE_TIER, ID_VIEW_SORT_AND_ALBUM, ID_THUMB_SMALL,
        ID_THUMB_MEDIUM, ID_THUMB_LARGE, ID_ALBUM_SWITCH, ID_CHANGE_STANDARD, ID_WORKTYPE_SET_CREATE, ID_WORKTYPE_SELECT,
        ID_CUSTOM_SORT_SAVE, ID_CUSTOM_SORT_LOAD, ID_WORKTYPE_EXPORT, ID_PASTE_DATE, ID_PHOTO_CENTERING, ID_TRIM_ON_DISPLAY,
        ID_ALBUM_SORT, ID_EMPTY_TRASH};
    // A command passes when a work is open or when it is not in the set. Without a work, for
    // example, the preferences stay available while ID_EMPTY_TRASH is greyed. A new command that
    // needs a work must be added to the set.
    m_router->setUpdateGate([this](int id) { return HasOpenWork() || !workCommands.contains(id); });
}

bool CMainFrame::HasOpenWork() const { return m_doc && !m_doc->GetAlbumFolder().isEmpty(); }

CVidavuFrame* CMainFrame::GetAlbumFrame() const
{
    if (!m_mainSplitter) return nullptr;
    // The frame is found by its type, not by a fixed cell. The search starts at the last pane,
    // which is where createClient puts the frame.
    for (int r = m_mainSplitter->rowCount() - 1; r >= 0; --r)
        for (int c = m_mainSplitter->columnCount() - 1; c >= 0; --c)
            if (auto* f = qobject_cast<CVidavuFrame*>(m_mainSplitter->GetPane(r, c))) return f;
    return nullptr;
}

CVidavuView* CMainFrame::GetAlbumView() const
{
    CVidavuFrame* f = GetAlbumFrame();
    return f ? f->GetAlbumView() : nullptr;
}

CATreeView* CMainFrame::treeView(int row) const
{
    // In the sorting splitter, column 0 holds the trees and column 1 the photo lists, with one
    // pair per row. A pane of another type gives null through the cast.
    return m_sortSplitter ? qobject_cast<CATreeView*>(m_sortSplitter->GetPane(row, 0)) : nullptr;
}

CAPhotoViewEx* CMainFrame::photoList(int row) const
{
    return m_sortSplitter ? qobject_cast<CAPhotoViewEx*>(m_sortSplitter->GetPane(row, 1)) : nullptr;
}

void CMainFrame::EnableToolBar()
{
    if (m_toolBar) m_toolBar->setEnabled(true);
}

void CMainFrame::DisableToolBar()
{
    if (m_toolBar) m_toolBar->setEnabled(false);
}

void CMainFrame::ActivateAlbumView()
{
    // The sorting views do not show the album: a view out of sight takes no commands (printing,
    // the album's edits), whichever command or dialog asked for it.
    if (m_viewMode == 2 || m_viewMode == 3) return;
    if (CVidavuView* view = GetAlbumView()) SetActiveView(view);
}

void CMainFrame::SetActiveView(QWidget* view)
{
    // Held in a QPointer, so it becomes null by itself when the view is destroyed. The view is
    // recorded even while hidden, but only a visible one takes the keyboard focus.
    m_activeView = view;
    if (view && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
}

// An index outside the list gives null, so asking before the menus are built is harmless.
QMenu* CMainFrame::topMenu(int position) const { return m_topMenus.value(position); }

void CMainFrame::setTopMenuEnabled(int position, bool on)
{
    if (QMenu* m = topMenu(position)) m->menuAction()->setEnabled(on);
}

void CMainFrame::SetReadOnlyMode(int flag)
{
    m_readOnly = flag;
    // The toolbar is built anew after the flag is set, so the build can take the new mode into
    // account.
    buildToolBar();
    setTopMenuEnabled(MENU_SORTING, !flag);
    m_toolBar->update();
    update();
}

void CMainFrame::EnableMainWindowParts(int flag)
{
    if (m_sortSplitter) {
        m_sortSplitter->setEnabled(flag);
        // The panes are set one by one as well, because in Qt enabling a parent does not bring
        // back a child that was itself disabled.
        for (int r = 0; r < m_sortSplitter->rowCount(); ++r)
            for (int c = 0; c < m_sortSplitter->columnCount(); ++c)
                if (QWidget* p = m_sortSplitter->GetPane(r, c)) p->setEnabled(flag);
    }
    if (CVidavuFrame* f = GetAlbumFrame()) f->setEnabled(flag);
    if (m_toolBar) m_toolBar->setEnabled(flag);
    if (flag) {
        setTopMenuEnabled(MENU_FILE, true);
        // The menus follow the view mode when they come back: mode 1 leaves sorting greyed, modes
        // 2 and 3 leave the album menu greyed, and mode 4 has both.
        setTopMenuEnabled(MENU_SORTING, m_viewMode != 1);
        setTopMenuEnabled(MENU_ALBUM, m_viewMode != 2 && m_viewMode != 3);
        setTopMenuEnabled(MENU_VIEW, true);
        setTopMenuEnabled(MENU_TOOLS, true);
    } else {
        for (int i = MENU_FILE; i <= MENU_TOOLS; ++i) setTopMenuEnabled(i, false);
    }
    menuBar()->update();
    // closeEvent reads this flag and refuses to close the window while the parts are disabled.
    m_mainEnabled = flag;
}

bool CMainFrame::IsZoomModeOn() const
{
    // The check mark on the command's actions is the only record of the mode; there is no separate
    // field to keep in step.
    for (QAction* a : m_router->actionsOf(ID_ZOOM_MODE))
        if (a->isChecked()) return true;
    return false;
}

bool CMainFrame::IsPartialZoomOn() const
{
    // Read-only mode reports partial zoom as off even if an action is still checked.
    if (m_readOnly) return false;
    for (QAction* a : m_router->actionsOf(ID_PARTIAL_ZOOM))
        if (a->isChecked()) return true;
    return false;
}

void CMainFrame::SetZoomMode(int flag)
{
    // Both states are cleared first, so zoom and partial zoom are never on together. A flag of 0
    // therefore switches off both, whichever setter is called.
    ClearZoomStates();
    SetMenuCheck(ID_ZOOM_MODE, flag);
}

void CMainFrame::SetPartialZoom(int flag)
{
    ClearZoomStates();
    SetMenuCheck(ID_PARTIAL_ZOOM, flag);
}

void CMainFrame::ClearZoomStates()
{
    SetMenuCheck(ID_PARTIAL_ZOOM, 0);
    SetMenuCheck(ID_ZOOM_MODE, 0);
    // A zoom drag still in progress in the view is ended together with the modes.
    if (CVidavuView* view = GetAlbumView()) view->EndZoomTracking(1);
}

void CMainFrame::SetMenuCheck(int command, int flag)
{
    for (QAction* a : m_router->actionsOf(command)) {
        // A QAction reports itself as checked only while it is checkable, and the zoom queries
        // above depend on that.
        a->setCheckable(true);
        a->setChecked(flag != 0);
    }
}

void CMainFrame::RemoveCommand(int command)
{
    for (QAction* a : m_router->actionsOf(command)) {
        // The owners are taken as a list of their own, because removeAction changes the action's
        // associations during the loop. The action itself is not deleted; it only leaves its menus
        // and toolbars.
        const QList<QObject*> owners = a->associatedObjects();
        for (QObject* o : owners)
            if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(a);
    }
}

// Auto-save ------------------------------------------------------------------------------------

void CMainFrame::StartAutoSaveTimer()
{
    // A timer already running is left alone, so repeated calls neither restart the wait nor start
    // a second timer.
    if (m_autoSaveTimer || !m_doc || !m_doc->IsAutoSaveEnabled()) return;
    // The setting is in minutes and the timer in milliseconds: 5 minutes become 300000.
    m_autoSaveInterval = m_doc->GetAutoSaveInterval() * 60000;
    m_autoSaveTimer = startTimer(m_autoSaveInterval);
}

void CMainFrame::StopAutoSaveTimer()
{
    if (!m_autoSaveTimer) return;
    killTimer(m_autoSaveTimer);
    // 0 marks the timer as stopped, which is what the start, the tick and isAutoSaveTimerRunning
    // test.
    m_autoSaveTimer = 0;
}

bool CMainFrame::isCoveredByOwnWindow() const
{
    // A visible top-level window whose parent is this one counts as covering it, even if it is not
    // modal. The hidden text editor made in Create does not count until it is shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->parentWidget() == this) return true;
    return QApplication::activeModalWidget() != nullptr;
}

void CMainFrame::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_autoSaveTimer || !m_autoSaveTimer) {
        QMainWindow::timerEvent(e);
        return;
    }
    OnAutoSaveTick();
}

void CMainFrame::OnAutoSaveTick()
{
    // The timer is stopped before saving, so no second tick can arrive if the save lets events run
    // or takes longer than the interval.
    StopAutoSaveTimer();
    if (m_doc && m_doc->IsAutoSaveEnabled() && !isCoveredByOwnWindow() && !m_doc->IsBusy() && !m_doc->IsAlbumBusy()) {
        m_doc->AutoSave();
        m_autoSaveInterval = m_doc->GetAutoSaveInterval() * 60000;
    } else {
        // A blocked tick tries again after one minute instead of a whole interval: with a setting
        // of 10 minutes it waits 60000 ms, not 600000. The timer also keeps running this way while
        // auto-save is switched off, so switching it on takes effect within a minute.
        m_autoSaveInterval = kAutoSaveRetryMs;
    }
    m_autoSaveTimer = startTimer(m_autoSaveInterval);
}

// Photo-count pane -----------------------------------------------------------------------------

QString CMainFrame::photoCountText() const
{
    // Before the first mode is chosen and in album mode no sorting tree is shown, so the pane
    // stays empty.
    if (m_viewMode == 0 || m_viewMode == 1 || !m_doc) return {};
    FolderStatus status;
    const int treeMode = m_doc->GetFolderStatus(status);
    // In tree mode 4 the folder text stands alone, without counts.
    if (treeMode == 4) return status.folder;
    // The format comes from the string table and must take one string followed by four integers in
    // this order. asprintf reads string arguments as UTF-8, hence the conversions.
    return QString::asprintf(StringTable::text(IDS_PHOTO_COUNT_PANE).toUtf8().constData(), status.folder.toUtf8().constData(),
                             status.inFolder, status.inFolderWithoutInput, status.inTree, status.inTreeWithoutInput);
}

void CMainFrame::updatePhotoCountPane()
{
    if (!m_photoCountPane) return;
    const QString text = photoCountText();
    // This runs at every idle update, so the label is touched only when the text differs, which
    // avoids needless repainting.
    if (m_photoCountPane->text() != text) m_photoCountPane->setText(text);
}

// Closing --------------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // Ignored while the parts are disabled (the photo detail screen) or a modal window is open.
    if (!m_mainEnabled || !isEnabled() || QApplication::activeModalWidget()) {
        e->ignore();
        return;
    }
    // The placements and the settings of the close go to the settings file once, at the end.
    RegistryWriteBatch settingsWrites;
    // The window's place is stored before the save question, so it is kept even if the user then
    // cancels the close. The toolbar's placement is stored only once the close is certain.
    storePlacement();
    if (CVidavuView* view = GetAlbumView()) view->PrepareClose();
    // Set only while SaveModified runs, so code called during the question can ask IsCloseAsking
    // whether it comes from closing the window.
    m_closeAsking = true;
    // False from the document means the close was called off, and the window stays open with its
    // auto-save timer running. Without a document there is nothing to ask.
    const bool closing = !m_doc || m_doc->SaveModified();
    m_closeAsking = false;
    if (!closing) {
        e->ignore();
        return;
    }
    // When the album view is not the active one, the upper photo list is made active before the
    // window goes, if there is one.
    if (m_doc && !m_doc->IsAlbumViewActive())
        if (CAPhotoViewEx* list = photoList(0)) SetActiveView(list);
    storeToolBarPlacement();
    if (m_doc) m_doc->SaveLastTakePath();
    StopAutoSaveTimer();
    e->accept();
}

// Running copies -------------------------------------------------------------------------------

bool CMainFrame::IsAnotherInstanceRunning() const { return m_instances && m_instances->IsAnotherInstanceRunning(); }
bool CMainFrame::IsAnotherInstanceBusy() const { return m_instances && m_instances->IsAnotherInstanceBusy(); }
QString CMainFrame::FindInstanceWithAlbum(const QString& albumPath) const
{
    const QString other = m_instances ? m_instances->FindInstanceWithAlbum(albumPath) : QString();
    // The lookup has a side effect: a copy that has the album open is brought to the front before
    // its name is returned. An empty result means that no copy has it, or that the protocol was
    // never started.
    if (!other.isEmpty()) CInstanceProtocol::ActivateInstance(other);
    return other;
}
void CMainFrame::BroadcastRefreshAlbum() const
{
    if (m_instances) m_instances->BroadcastRefreshAlbum();
}

C_QzSelectModel* CMainFrame::GetSelectModelControl() const { return m_asBuiltHost ? m_asBuiltHost->selectModel() : nullptr; }
C_Drevkin* CMainFrame::GetDrevkinControl() const { return m_asBuiltHost ? m_asBuiltHost->drevkin() : nullptr; }
C_QZMenuIndex* CMainFrame::GetMenuIndexControl() const { return m_asBuiltHost ? m_asBuiltHost->menuIndex() : nullptr; }
C_Pictrel* CMainFrame::GetPictrelControl() const { return m_asBuiltHost ? m_asBuiltHost->pictrel() : nullptr; }
C_Korbeth* CMainFrame::GetKorbethControl() const { return m_asBuiltHost ? m_asBuiltHost->korbeth() : nullptr; }

bool CMainFrame::SendCameraMemoWorkTypes()
{
    // The titles are read even without an album, since they do not depend on the work.
    QStringList titles;
    GetCameraMemoCategoryTitles(titles);
    // Without an album (or with an unreadable tree) the editor still starts, with empty lists.
    std::array<QStringList, 5> names;
    if (m_doc && !m_doc->GetAlbumFolder().isEmpty()) {
        CTreeOrderPhotoCache tree;
        tree.SetDataFolder(m_doc->GetAlbumFolder());
        tree.ReadCategoryTreeNames(&names);
    }
    // The five lists, one per classification level, are passed as pointers to local objects, so
    // they are valid only until this call returns.
    return LaunchCameraMemoEditor(true, &titles, {&names[0], &names[1], &names[2], &names[3], &names[4]});
}

#include "moc_mainframe.cpp"
