#include "vidavudoc.h"

#include "commandids.h"
#include "editmodeselectdlg.h"
#include "registrysettings.h"
#include "appcontext.h"

CVidavuDoc::CVidavuDoc(QObject* parent) : QObject(parent)
{
    onCommand(ID_NEW_ALBUM, [this] { OnNewAlbum(); });
}

bool CVidavuDoc::OnNewDocument()
{
    m_pathName.clear();
    m_lastTakePath = CRegistrySettings().LoadLastTakePath();
    return true;
}

void CVidavuDoc::SaveLastTakePath() { CRegistrySettings().SaveLastTakePath(m_lastTakePath); }

bool CVidavuDoc::OnOpenDocument(const QString& path)
{
    m_pathName = path;
    return true;
}

void CVidavuDoc::OnNewAlbum()
{
    CAppContext* app = GetAppContext();
    if (!app) return;
    app->ChooseEditMode();
    if (!app->IsEditModeChosen()) return;
    app->SetEditModeChosen(false);
    app->PostCommand(m_chosenScreenMode == CEditModeSelectDlg::IDC_START_SORTING ? ID_VIEW_SORT_ONE_TIER : ID_VIEW_ALBUM_MODE);
}

void CVidavuDoc::SetPaneTreeMode(int pane, int mode)
{
    if (pane == 0) m_viewState.upperTreeMode = mode;
    else if (pane == 1) m_viewState.lowerTreeMode = mode;
}

int CVidavuDoc::GetFolderStatus(FolderStatus& status) const
{
    status = FolderStatus();
    status.folder = m_folderInfo.label;
    status.inFolder = m_folderInfo.photoCount;
    status.inFolderWithoutInput = m_folderInfo.incompleteCount;
    status.inTree = m_folderInfo.subtreePhotoCount;
    status.inTreeWithoutInput = m_folderInfo.subtreeIncompleteCount;
    return m_viewState.currentTreeMode;
}
