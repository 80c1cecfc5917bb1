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
    CRegistrySettings settings;
    int dispMode = m_albumModeLayout;
    settings.LoadDisplayPreferences(&m_sortFileUpdate, &m_photoTitleLink, &m_photoTitleLevel, &m_drawingTitleLink,
                                    &m_thumbnailText, &dispMode);
    m_albumModeLayout = dispMode;
    settings.LoadImportPreferences(&m_picJapGetFileName, &m_fileTakeDate, &m_checkHash, &m_checkResult);
    settings.LoadOutputPreferences(&m_omitCategory, &m_outputPicCompress, &m_outputPixelSelect, &m_outputFileSizeSelect);
    settings.LoadPhotoMoveMode(&m_photoMoveMode);
    int autoSave = m_autoSave, confirm = m_autoSaveConfirm;
    settings.LoadAutoSavePreferences(&autoSave, &confirm, &m_autoSaveMinutes);
    m_autoSave = autoSave != 0;
    m_autoSaveConfirm = confirm != 0;
    m_lastTakePath = settings.LoadLastTakePath();
    // Its real value comes with the album's settings file.
    m_sortFileUpdate = 0;
    return true;
}

void CVidavuDoc::SavePreferences()
{
    CRegistrySettings().SaveDisplayPreferences(m_sortFileUpdate, m_photoTitleLink, m_photoTitleLevel, m_drawingTitleLink,
                                               m_thumbnailText, m_albumModeLayout);
}

void CVidavuDoc::SaveImportPreferences()
{
    CRegistrySettings().SaveImportPreferences(m_picJapGetFileName, m_fileTakeDate, m_checkHash, m_checkResult);
}

void CVidavuDoc::SaveOutputPreferences()
{
    CRegistrySettings().SaveOutputPreferences(m_omitCategory, m_outputPicCompress, m_outputPixelSelect, m_outputFileSizeSelect);
}

void CVidavuDoc::SavePhotoMoveMode() { CRegistrySettings().SavePhotoMoveMode(m_photoMoveMode); }

void CVidavuDoc::SaveAutoSavePreferences()
{
    CRegistrySettings().SaveAutoSavePreferences(m_autoSave ? 1 : 0, m_autoSaveConfirm ? 1 : 0, m_autoSaveMinutes);
}

void CVidavuDoc::GetFileDialogRect(int* left, int* top, int* right, int* bottom) const
{
    if (left) *left = m_fileDialogRect[0];
    if (top) *top = m_fileDialogRect[1];
    if (right) *right = m_fileDialogRect[2];
    if (bottom) *bottom = m_fileDialogRect[3];
}

void CVidavuDoc::SetFileDialogRect(int left, int top, int right, int bottom)
{
    m_fileDialogRect[0] = left;
    m_fileDialogRect[1] = top;
    m_fileDialogRect[2] = right;
    m_fileDialogRect[3] = bottom;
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
    app->PostCommand(m_chosenScreenMode == CEditModeSelectDlg::ResultSorting ? ID_VIEW_SORT_ONE_TIER : ID_VIEW_ALBUM_MODE);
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
