#pragma once
// The main window: menus, main toolbar, status bar with the photo-count pane, the two levels of
// splitters whose layout the view modes set, the hidden host dialogs, the auto-save timer, the
// stored window placement and the answering side of the protocol between running copies.
// Commands come through the application's command router; this frame is one target of its
// route (after the active view and the document). UI thread only.
#include "workalbumside.h"
#include "commandtarget.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class CASplitterCustom;
class CAPhotoViewEx;
class CAsBuiltOcxDlg;
class C_Drevkin;
class C_Korbeth;
class C_Pictrel;
class C_QZMenuIndex;
class C_QzSelectModel;
class CATreeView;
class CInstanceProtocol;
class CProcessWaitDlg;
class CVidavuApp;
class CVidavuDoc;
class CVidavuFrame;
class CVidavuView;
class CWorkPhotoStore;
class CExplorerLauncher;
class CommandRouter;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    enum : int { ID_INDICATOR_PHOTOCOUNT = 10006, kAutoSaveRetryMs = 60000 };
    enum Position : int { MENU_FILE = 0, MENU_SORTING = 1, MENU_ALBUM = 2, MENU_VIEW = 3, MENU_TOOLS = 4 };

    CMainFrame(CVidavuApp* app, CVidavuDoc* doc, CommandRouter* router);
    ~CMainFrame() override;

    // The creation steps: toolbar, status bar, placement, hidden dialogs, splitters, the
    // instance marker. False when the toolbar or the status bar cannot be made.
    bool Create();
    int creationState() const { return m_creationState; }

    // Accessors used throughout the program.
    CVidavuDoc* GetActiveDocument() const { return m_doc; }
    // A work's album is open (a start refused for a damaged file leaves the window without one).
    bool HasOpenWork() const;
    CVidavuFrame* GetAlbumFrame() const;
    CVidavuView* GetAlbumView() const;
    int GetViewMode() const { return m_viewMode; }
    int GetPasteDate() const { return m_pasteDate; }
    int GetXmlInfoCopyFlag() const { return 1; }
    int GetBatchFlag() const { return m_batchFlag; }
    void SetBatchFlag(int flag) { m_batchFlag = flag; }
    int WasAsBuiltLinkUsed() const { return m_asBuiltLinkUsed; }
    CAsBuiltOcxDlg* GetAsBuiltOcxHost() const { return m_asBuiltHost; }
    // Places the window so that its frame (title bar and borders) covers the rectangle.
    void placeFrame(const QRect& frame);
    // The title bar and borders around the window's client area, as the platform tells them.
    QMargins windowFrameMargins() const;
    C_QzSelectModel* GetSelectModelControl() const;
    C_Drevkin* GetDrevkinControl() const;
    C_QZMenuIndex* GetMenuIndexControl() const;
    C_Pictrel* GetPictrelControl() const;
    C_Korbeth* GetKorbethControl() const;
    QDialog* GetTextEditorDlg() const { return m_textEditor; }
    CProcessWaitDlg* GetProcessWaitDlg() const { return m_processWait; }
    // The work photo store keyed to the open document: its standard (folder and database name),
    // definitions and "Check.ini" settings loaded again, its data folder the album's. Never null.
    CWorkPhotoStore* GetWorkPhotoStore();
    // The launcher's index name follows the work's name (item 1009) unless the launcher named the
    // entry itself: after 工事情報 OK and a delivered set's import. SettleIndexNameOnOpen, when a
    // work is opened, takes back a name a session wrote and did not save (mainframe_indexname.cpp).
    void FollowWorkNameInIndex();
    void SettleIndexNameOnOpen();
    // The album's question answered 保存しない: a name the session wrote goes back to the saved one.
    void TakeBackUnsavedIndexName();

    // The photo's title handed on to its reference drawings' titles (the callers decide whether
    // the document's drawing-title link is on). 1 done, 0 when the album's photo database cannot
    // be had, the title cannot be read or the database refused the change.
    int SetPhotoItemIds(qint32 photoId);
    int SetPhotoItemIdByNo(qint32 photoId, qint32 n);
    int ClearPhotoItemIdByNo(qint32 photoId, qint32 n);
    int SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds);
    void EnableToolBar();
    void DisableToolBar();
    void ActivateAlbumView();
    // ---- The album view's joins: its start on an album with the album's picture options, and
    // command 32856 (a structure template into the selected picture) --------------------------
    void InitialUpdateAlbumView();
    void OnPlaceStructureTemplate();
    // ---- end of the album view's joins
    void SetActiveView(QWidget* view);
    // After a command's dialogs have ended: this window takes the keyboard when none of ours has it.
    void TakeKeyboardBack();
    QWidget* GetActiveView() const { return m_activeView; }
    void SetReadOnlyMode(int flag);
    int IsReadOnlyMode() const { return m_readOnly; }
    void EnableMainWindowParts(int flag);
    // A picture file pasted into an album frame (the album view's paste): its date goes into
    // the frame's date row when the paste-date option is on, and into the photo's item 6.
    void ApplyPhotoToFrame(qint32 frame, const QString& photoFile);
    // The pictures of the open album registered as photos of the work (a new album made from
    // existing pictures); 0 when one could not be registered.
    int LoadWorkPhotoIds();
    // Photo information into the linked text rows of the frames (the album view's command 33002
    // over its selected frames); 1 when it ran.
    int CopyPhotoInfoToAlbum(const QList<qint32>& frames);
    // Files dropped on a photo list go to the photo import; 0 until the import engine is there.
    int ImportDroppedFiles(const QStringList& paths);
    // The photo file import of the chosen or dropped files; command 32925 and the folder import.
    bool ImportPhotoFiles(const QStringList& paths);
    void OnImportPhotoFiles();
    void OnImportFolder();
    // Command 33021: the list file of the classification tree's names, then the list editor.
    bool SendCameraMemoWorkTypes();
    const QList<qint32>& GetImportedPhotoIds() const { return m_importedPhotoIds; }
    bool IsMainWindowEnabled() const { return m_mainEnabled; }
    // Whether the close of the window asks its question now.
    bool IsCloseAsking() const { return m_closeAsking; }
    bool IsZoomModeOn() const;
    bool IsPartialZoomOn() const;
    void SetZoomMode(int flag);
    void SetPartialZoom(int flag);
    void ClearZoomStates();
    void SetMenuCheck(int command, int flag);
    void StartAutoSaveTimer();
    void StopAutoSaveTimer();
    // Command 32935: the preference sheet, with the auto-save timer stopped while it is open; after
    // OK the photo lists on screen reload their folders.
    void OnPreferences();
    bool isAutoSaveTimerRunning() const { return m_autoSaveTimer != 0; }
    // One tick of the auto-save timer: saves when nothing blocks it, then re-arms.
    void OnAutoSaveTick();
    int autoSaveTimerInterval() const { return m_autoSaveInterval; }
    static bool IsZozLinkInstalled();
    // Removes a command's menu items and toolbar buttons (the zoz link when not installed).
    void RemoveCommand(int command);

    // Commands 32804 and 32805: the layout exchange program (mode 0 import, 1 export) started
    // and waited for. False when it could not be started (nothing is shown) or the free space
    // for an import is missing (the guard has said so).
    bool RunLayoutExchange(int mode);
    // The panorama editor: one operation taking the two source photos and the output path as
    // one comma-separated text; non-zero when the user made a panorama.
    class IPanoramaEditor {
    public:
        virtual ~IPanoramaEditor() = default;
        virtual int Run(const QString& text) = 0;
    };
    // Makes the editor for one run; unset or null: no editor is installed, and command 32882
    // says so.
    using PanoramaEditorFactory = std::function<std::unique_ptr<IPanoramaEditor>()>;
    static PanoramaEditorFactory& PanoramaEditorMaker();
    // Command 32882 over the document's two panorama sources.
    void OnPanorama();
    // Command 32997: dialog 246 over the open work.
    void OnDataLink();

    // View modes (1 album, 2 two-tier sorting, 3 one-tier sorting, 4 sorting and album).
    void SwitchViewMode(int mode);
    void SaveTreeStates();
    void SetModeRebuild(int flag) { m_modeRebuild = flag; }
    // The current view mode's command run with the rebuild flag set: every tree and list is
    // made anew on the work's databases as they are now (after they were closed or replaced).
    // Nothing before the first mode command.
    void RebuildCurrentMode();
    CASplitterCustom* mainSplitter() const { return m_mainSplitter; }
    CASplitterCustom* sortingSplitter() const { return m_sortSplitter; }
    CATreeView* treeView(int row) const;
    CAPhotoViewEx* photoList(int row) const;
    // The custom sorting tree's folder properties: the item ids of the five classification
    // levels and the shooting location. The custom tree's code, or 0 without an album.
    int PresetPhotoItemColumns();
    // Album mode with the layout "Explorer beside the album": the frame takes the right half of
    // the work area and the file manager is started on the last take folder for the left half.
    void ShowExplorerBeside();
    void EndExplorerBeside();
    CExplorerLauncher* explorerLauncher() const { return m_explorer.get(); }

    // Running copies.
    bool IsAnotherInstanceRunning() const;
    bool IsAnotherInstanceBusy() const;
    // The socket of the copy that has the album open (empty when none); that copy's window is
    // brought to the front (restored when minimised).
    QString FindInstanceWithAlbum(const QString& albumPath) const;
    void BroadcastRefreshAlbum() const;
    CInstanceProtocol* instanceProtocol() const { return m_instances; }

    // Window placement: the stored rectangle fitted into the work area per axis.
    static QRect FitToWorkArea(QRect stored, const QRect& workArea);
    // The stored toolbar style ("ToolStyle") names the docking side by one of these bits;
    // without one the toolbar docks at the top.
    enum : quint32 { TOOLBAR_ALIGN_LEFT = 0x1000, TOOLBAR_ALIGN_TOP = 0x2000, TOOLBAR_ALIGN_RIGHT = 0x4000, TOOLBAR_ALIGN_BOTTOM = 0x8000 };
    static Qt::ToolBarArea ToolBarAreaOfStyle(quint32 style);
    static quint32 ToolBarStyleOfArea(Qt::ToolBarArea area);

    QMenu* topMenu(int position) const;
    QToolBar* mainToolBar() const { return m_toolBar; }
    QString photoCountText() const;
    void updatePhotoCountPane();

protected:
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // The ids of the work's photos (trashOnly: of those in ゴミ箱), from the album's Photo.mdb.
    QList<qint32> WorkPhotoIds(bool trashOnly) const;
    friend class CVidavuApp;
    void buildMenus();
    void buildToolBar();
    void setToolBarTexts();
    void restorePlacement();
    // The as-built link (command 32857): prepares the control's data once, then its window.
    void OnAsBuiltLink();
    // The window a command's dialog belongs to: the modal window open (the detail screen that
    // offered the command), else this one.
    QWidget* CommandDialogParent();

    void storePlacement();
    bool createClient();
    void registerCommands();
    void registerSortingCommands();
    void registerAlbumCommands();  // mainframe_album.cpp
    void registerToolCommands();   // mainframe_tools.cpp
    void registerDeliveryCommands();  // mainframe_delivery.cpp
    void registerCheckCommands();  // mainframe_checks.cpp
    QString CurrentWorkName();
    void WriteIndexName(const QString& name);
    void rebuildPanes(int mode);
    bool isCoveredByOwnWindow() const;
    void setTopMenuEnabled(int position, bool on);

    // The toolbar placement at close and at the next start (through CRegistrySettings).
    void restoreToolBarPlacement();
    void storeToolBarPlacement();

    CVidavuApp* m_app;
    CVidavuDoc* m_doc;
    CommandRouter* m_router;
    QDialog* m_textEditor = nullptr;
    int m_creationState = -1;
    QLabel* m_photoCountPane = nullptr;
    QToolBar* m_toolBar = nullptr;
    int m_mainEnabled = 1;
    bool m_closeAsking = false;
    int m_pasteDate = 0;
    CProcessWaitDlg* m_processWait = nullptr;
    CAsBuiltOcxDlg* m_asBuiltHost = nullptr;
    int m_readOnly = 0;
    int m_asBuiltLinkUsed = 0;
    int m_asBuiltFirstUse = 1;
    int m_autoSaveTimer = 0;
    int m_autoSaveInterval = 0;
    CASplitterCustom* m_mainSplitter = nullptr;
    CASplitterCustom* m_sortSplitter = nullptr;
    int m_viewMode = 0;
    QList<qint32> m_importedPhotoIds{-9999};
    bool m_panoramaRunning = false;
    int m_batchFlag = 0;
    int m_modeRebuild = 0;
    // DatabasePoolClosings when the panes were last built: panes built before a closing hold
    // tables of closed databases, and the next mode command builds them again.
    quint64 m_panesBuiltAtClosing = 0;
    QPointer<QWidget> m_activeView;
    CInstanceProtocol* m_instances = nullptr;
    // The store's album side over the document; made before the store, so it outlives it.
    std::unique_ptr<IWorkAlbumSide> m_albumSide;
    std::unique_ptr<CWorkPhotoStore> m_workPhotoStore;
    QString m_savedWorkName;  // the work's name as last opened or saved
    QString m_workInfoItem;   // the item 工事情報 opens on (a data check's finding); empty: none
    std::unique_ptr<CExplorerLauncher> m_explorer;
    bool m_besideExplorer = false;  // the frame was put beside the file manager
    // The sorting trees' width the user gave them with the bar beside them (0: none yet), kept
    // with the window's place across starts.
    int m_sortTreeWidth = 0;
    QList<QMenu*> m_topMenus;
    int m_treeStates[22] = {};  // shared by the upper and the lower tree submenu
};
