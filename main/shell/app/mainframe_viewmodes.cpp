// The four view modes: album only, two-tier sorting, one-tier sorting, sorting beside album.
#include "mainframe.h"

#include "aphotoviewex.h"
#include "asplittercustom.h"
#include "atreeview.h"
#include "batchcreatesettingdlg.h"
#include "commandids.h"
#include "commandrouter.h"
#include "customtreesetup.h"
#include "daodatabasepool.h"
#include "explorerlauncher.h"
#include "messagebox.h"
#include "vidavudoc.h"
#include "vidavuview.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

namespace {
struct ModeLayout {
    int columnIdeal;  // column 0 of the main splitter (ideal and minimum)
    int columnMinimum;
    int rows;         // sorting rows
    int listWidth;    // initial width of the photo list
};

ModeLayout LayoutOf(int mode)
{
    switch (mode) {
    case 1: return {0, 0, 1, 800};
    case 2: return {1920, 1920, 2, 300};
    case 3: return {1920, 1920, 1, 800};
    default: return {800, 0, 1, 600};
    }
}
}  // namespace

void CMainFrame::SaveTreeStates()
{
    if (!m_sortSplitter || m_viewMode <= 1 || !m_doc) return;
    ViewState state;
    m_doc->GetViewState(state);
    for (int row = 0; row < state.screenMode && row < m_sortSplitter->rowCount(); ++row)
        if (CATreeView* tree = treeView(row)) tree->StoreModeState();
}

void CMainFrame::SwitchViewMode(int mode)
{
    StartAutoSaveTimer();
    // Panes built before the work's databases were closed are built again whatever the mode.
    if (mode == m_viewMode && !m_modeRebuild && m_panesBuiltAtClosing == DatabasePoolClosings()) return;
    // An album file another program holds cannot be read: said at once, the mode stays.
    if ((mode == 1 || mode == 4) && mode != m_viewMode && m_doc && !m_doc->CanShowAlbum()) return;
    if (mode != 1) {
        // A building-works work files by its own work-type tree: both panes show it.
        if (m_doc && m_doc->IsKnownStandard() && !m_doc->IsWorkTypeSetChosen()) {
            m_doc->SetPaneTreeMode(0, 3);
            m_doc->SetPaneTreeMode(1, 3);
            PresetPhotoItemColumns();
        }
    }
    SaveTreeStates();
    // Both modes that show the album offer the batch creation for an album not created yet.
    if ((mode == 1 || mode == 4) && m_doc && !m_doc->IsAlbumCreated()) {
        const int previous = m_viewMode;
        m_viewMode = mode;
        // The placement finds the photos through the work photo store, keyed to the album now
        // open; unkeyed, it has no file to give for any photo.
        GetWorkPhotoStore();
        if (MessageBoxEx(QStringLiteral("アルバムの一括作成を行いますか？"), MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES) {
            for (;;) {
                CBatchCreateSettingDlg dlg(m_doc, this);
                if (dlg.exec() != QDialog::Accepted) {
                    m_viewMode = previous;
                    return;
                }
                if (RunBatchAlbumCreation(m_doc, dlg.settings()) == 1) break;
            }
        } else {
            BatchCreateSettings defaults;
            defaults.creationOrder = 3;
            if (RunBatchAlbumCreation(m_doc, defaults) != 1) {
                m_viewMode = previous;
                return;
            }
        }
        rebuildPanes(mode);
        // The view still holds the pages of the album it showed before the creation.
        if (CVidavuView* view = GetAlbumView()) view->ShowPage(1, true, true);
        return;
    }
    rebuildPanes(mode);
}

void CMainFrame::RebuildCurrentMode()
{
    const int command = ViewModeCommand(m_viewMode);
    if (!command) return;
    SetModeRebuild(1);
    m_router->execute(command);
    SetModeRebuild(0);
}

void CMainFrame::rebuildPanes(int mode)
{
    const ModeLayout layout = LayoutOf(mode);
    m_viewMode = mode;
    m_panesBuiltAtClosing = DatabasePoolClosings();
    if (m_doc) {
        m_doc->SetScreenMode(mode == 2 ? 2 : 1);
        m_doc->SetAlbumViewActive(false);
    }
    ActivateAlbumView();
    m_mainSplitter->SetColumnInfo(0, layout.columnIdeal, layout.columnMinimum);

    // The old panes go: the first time the photo list made with the window, later the sorting
    // splitter with its trees and lists.
    delete m_mainSplitter->TakePane(0, 0);
    m_sortSplitter = new CASplitterCustom(layout.rows, 2);
    m_sortSplitter->setObjectName(QStringLiteral("SortingSplitter"));
    m_mainSplitter->AttachPane(0, 0, m_sortSplitter);
    // In its pane's place before it lays out its views: the shares it measures then are those
    // of the window (at its first size a new splitter would leave no room for the photo list,
    // and keep it so whatever the window manager makes of the frame).
    m_mainSplitter->RecalcLayout();
    // The trees keep the width the user gave them in the sorting views, while the list keeps room.
    int treeWidth = 300;
    if ((mode == 2 || mode == 3) && m_sortTreeWidth > 0) treeWidth = qBound(50, m_sortTreeWidth, qMax(50, m_sortSplitter->width() - 200));
    m_sortSplitter->setBarDraggedHook([this] {
        if ((m_viewMode == 2 || m_viewMode == 3) && m_sortSplitter) m_sortTreeWidth = m_sortSplitter->columnWidth(0);
    });

    // h: the client height of the main window as the static splitter took it.
    const int h = (2 * m_mainSplitter->height() - height()) / 2;
    for (int row = 0; row < layout.rows; ++row) {
        const int paneHeight = mode == 2 || mode == 3 ? h : 100;
        auto* tree = new CATreeView;
        auto* list = new CAPhotoViewEx;
        m_sortSplitter->CreateView(row, 0, tree, QSize(treeWidth, paneHeight));
        m_sortSplitter->CreateView(row, 1, list, QSize(layout.listWidth, paneHeight));
        tree->SetPaneIndex(row);
        tree->SetDocument(m_doc);
        list->SetPaneIndex(row);
        list->SetDocument(m_doc);
        // The row's windows are known to the document before the tree builds: the tree's first
        // selection loads this row's list, not the list of the view it replaces.
        if (m_doc) {
            list->SetThumbnailSizeIndex(m_doc->GetThumbnailSizeIndex());
            m_doc->SetSortPaneWindows(row, tree, list);
        }
        tree->OnInitialUpdate();
        list->OnInitialUpdate();
    }
    // The album-only view shows no sorting row to notify.
    if (m_doc) m_doc->SetShownSortRows(mode == 1 ? 0 : layout.rows);

    m_sortSplitter->RecalcLayout();
    if (m_doc) m_doc->SetAlbumViewKind(mode);
    m_mainSplitter->RecalcLayout();

    switch (mode) {
    case 1:
        m_sortSplitter->SetColumnWeight(0, 0.1);
        m_sortSplitter->SetColumnWeight(1, 2.0);
        break;
    case 2:
        m_sortSplitter->SetRowWeight(0, 1.0);
        m_sortSplitter->SetRowWeight(1, 1.0);
        break;
    case 4:
        m_mainSplitter->setUpdatesEnabled(false);
        m_sortSplitter->SetColumnWeight(0, 0.5);
        m_sortSplitter->SetColumnWeight(1, 1.0);
        m_mainSplitter->SetColumnWeight(0, 1.3);
        m_mainSplitter->SetColumnWeight(1, 1.0);
        m_mainSplitter->setUpdatesEnabled(true);
        m_mainSplitter->update();
        break;
    default:
        break;
    }

    if (mode != 1)
        if (CATreeView* tree = treeView(0)) SetActiveView(tree);

    setTopMenuEnabled(MENU_SORTING, mode != 1);
    setTopMenuEnabled(MENU_ALBUM, mode == 1 || mode == 4);
    if (mode == 4) m_mainSplitter->Unlock();
    else m_mainSplitter->Lock();
    menuBar()->update();

    if (mode == 1 || mode == 4)
        if (CVidavuView* view = GetAlbumView()) view->UpdateFrameControls();
    if (mode == 1 && m_doc && m_doc->GetAlbumModeLayout() == 1) ShowExplorerBeside();
    if (mode != 1 && m_doc) {
        if (!m_doc->IsWorkTypeSetChosen()) {
            if (m_doc->IsKnownStandard()) m_doc->SetWorkTypeSetChosen(true);
            else m_router->execute(ID_WORKTYPE_SELECT);
        }
        if (m_doc->GetAlbumModeLayout() == 1) EndExplorerBeside();
    }
    m_router->scheduleIdleUpdate();
}

int CMainFrame::PresetPhotoItemColumns()
{
    if (!m_doc || m_doc->GetAlbumFolder().isEmpty()) return 0;
    // The five classification levels and the shooting location; the other levels none.
    return CCustomTreeSetup::SetCustomFolderProperties(m_doc->GetAlbumFolder(), {19, 18, 1, 2, 3, 5, -1, -1, -1});
}

void CMainFrame::ShowExplorerBeside()
{
    if (!m_doc) return;
    const QRect work = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int half = work.width() / 2;
    showNormal();
    placeFrame(QRect(work.left() + half, work.top(), work.width() - half, work.height()));
    const QRect left(work.left(), work.top(), half, work.height());
    if (!m_explorer) m_explorer = std::make_unique<CExplorerLauncher>();
    const int result = m_explorer->Open(m_doc->GetLastTakePath(), &left);
    m_besideExplorer = result == CExplorerLauncher::kOpened;
    if (result == CExplorerLauncher::kOpened) return;
    if (result == CExplorerLauncher::kCancelled)
        MessageBoxEx(QStringLiteral("エクスプローラの起動を中止しました。"), MB_OK | MB_ICONINFORMATION, {}, this);
    else
        MessageBoxEx(QStringLiteral("エクスプローラの起動に失敗しました。"), MB_OK, {}, this);
    showMaximized();
}

void CMainFrame::EndExplorerBeside()
{
    if (!m_explorer) m_explorer = std::make_unique<CExplorerLauncher>();
    const int result = m_explorer->Close();
    // The file manager's window cannot be closed from here (no window is recorded); the frame
    // that stood beside it takes the whole work area again all the same.
    const bool wasBeside = m_besideExplorer;
    m_besideExplorer = false;
    if (result == CExplorerLauncher::kClosed || result == CExplorerLauncher::kWindowGone
        || (result == CExplorerLauncher::kNoWindowRecorded && wasBeside))
        showMaximized();
}
