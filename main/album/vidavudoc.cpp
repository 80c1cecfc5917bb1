/*
 * Sets up and closes down the album document, moves the preferences between the registry and its
 * members, and passes notices to the windows of the sorting rows. The constructor ties the stores
 * together and binds the commands; OnNewDocument then loads the preferences. Notices go through
 * ForShownRows, which skips a row that is not shown or has no window. A posted notice is read
 * after the call has returned, so one with a record carries its own copy, while a sent one can
 * point at a member of the document.
 */
#include "vidavudoc.h"

#include "daodatabasepool.h"
#include "sortphotolist.h"

#include "cmdui.h"
#include "commandids.h"
#include "editmodeselectdlg.h"
#include "layoutprogram.h"
#include "csvfile.h"
#include "itemdefinitiontable.h"
#include "profileini.h"
#include "programfolder.h"
#include "registrysettings.h"
#include "waitcursor.h"
#include "appcontext.h"

#include <QDir>

// Both stores are given the address of m_albumDatabase. The class declares the database before
// them, so it is built first and destroyed after them; that order of declaration has to stay.
CVidavuDoc::CVidavuDoc(QObject* parent)
    : QObject(parent),
      m_pageStore(std::make_unique<CAlbumPageStore>(&m_albumDatabase)),
      m_layoutCache(std::make_unique<CLayoutCache>(&m_albumDatabase))
{
    // The index, the page store and the cache hold plain pointers to each other, so they are
    // joined here, once all of them exist and before a command can reach them.
    m_pageIndex.Attach(m_layoutCache.get(), m_pageStore.get());
    m_pageStore->SetLayoutCache(m_layoutCache.get());
    m_pageStore->SetPageIndex(&m_pageIndex);
    m_pageStore->SetDocument(this);
    m_layoutCache->SetDocument(this);
    // A frame's photo counts as gone only when the work photo store of this album answers and
    // holds no file for it; a store that cannot be read drops no page.
    m_pageIndex.SetPhotoGoneCheck([this](qint32, const QString& xmlId) {
        // The store is set from outside and may still be keyed to another album's folder, where a
        // missing photo says nothing about this one. The paths are compared cleaned, so "work/a/"
        // and "work/a" count as the same folder.
        if (!m_workPhotoStore || m_albumFolder.isEmpty() ||
            QDir::cleanPath(m_workPhotoStore->GetDataFolder()) != QDir::cleanPath(m_albumFolder))
            return false;
        // Asked before the name: after a failed read, an empty name would pass for a photo without
        // a file. A count of 0 is a valid answer and goes on to the name test.
        if (m_workPhotoStore->CountPhotosWithFile() < 0) return false;
        return m_workPhotoStore->GetPhotoFileName(xmlId).isEmpty();
    });
    onCommand(ID_NEW_ALBUM, [this] { OnNewAlbum(); });
    onCommand(ID_CHANGE_STANDARD, [this] { OnSelectStandard(); });
    onCommand(ID_ALBUM_SWITCH, [this] { OnAlbumSwitch(); });
    // The file commands.
    onCommand(ID_FILE_OPEN, [this] { OnImportAlbum(); });
    onUpdate(ID_FILE_OPEN, [](CCmdUI& ui) { ui.Enable(true); });
    onCommand(ID_CONVERT_LEGACY_DATA, [this] { OnConvertLegacyData(); });
    onCommand(ID_FILE_CLOSE, [this] { OnCloseAlbum(); });
    onUpdate(ID_FILE_CLOSE, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0); });
    onCommand(ID_FILE_SAVE, [this] { OnSaveAlbum(); });
    onUpdate(ID_FILE_SAVE, [this](CCmdUI& ui) { ui.Enable(!m_readOnly && !m_albumFolder.isEmpty() && GetPageCount() > 0 && m_modified); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnSaveAlbumAs(); });
    onUpdate(ID_FILE_SAVE_AS, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0); });
    // The id is captured by value, so each command keeps its own index: ID_FILE_MRU_FIRST + 2
    // opens entry 2.
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) onCommand(id, [this, id] { OnOpenRecentAlbum(id - ID_FILE_MRU_FIRST); });
    const QString exif = CRegistrySettings().GetPreferenceString(QStringLiteral("ExifData"));
    m_deleteExif = exif == QLatin1String("deleteexif");
    m_editExifDate = exif == QLatin1String("editexifdate");
}

void CVidavuDoc::SetPaneSearchText(int pane, const QString& text)
{
    if (pane == 0 || pane == 1) {
        m_paneSearchText[pane] = text;
    } else {
        m_paneSearchText[0].clear();
        m_paneSearchText[1].clear();
    }
}

void CVidavuDoc::LoadCheckPairs()
{
    // Emptied before the file is opened, so a missing file does not leave the pairs of an earlier
    // reading.
    m_checkPairs.clear();
    CCsvFile file;
    if (!file.Open(ProgramFolder() + QStringLiteral("/Template/EMCheck.csv"), CCsvFile::modeRead | CCsvFile::typeText)) return;
    while (file.ReadRecord()) m_checkPairs.append({file.GetField(0), file.GetField(1)});
    file.Close();
}

void CVidavuDoc::LoadBuildingTypeStandards()
{
    const QString ini = ProgramFolder() + QStringLiteral("/SpecialStandardID.ini");
    const int count = GetPrivateProfileInt(QStringLiteral("Process_BuildingType"), QStringLiteral("DataCount"), 0, ini);
    // The entries are numbered from 1: a DataCount of 3 reads Count1, Count2 and Count3. The text
    // is cut before it is trimmed, so leading blanks use up part of the 19 characters.
    for (int i = 1; i <= count; ++i) {
        // The stored text is read into 20 bytes: at most 19 characters count.
        const QString text = GetPrivateProfileString(QStringLiteral("Process_BuildingTypeData"), QStringLiteral("Count%1").arg(i), QString(), ini)
                                 .left(19)
                                 .trimmed();
        m_buildingTypeStandards.insert(text.toInt());
    }
}

CVidavuDoc::~CVidavuDoc()
{
    // An album still open was not saved: its databases roll back with the pool, and the next
    // opening puts its folder back from the backup copy.
    m_layoutCache->CloseTables();
    // The tables and the page store are closed before the database connection they work on.
    m_pageStore->Close(1);
    m_albumDatabase.CloseAlbum(false);
    // The pool outlives the document: its change note must not call into it.
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) pool->ArmChangeNote({});
    // The lock is released last, so nobody else can take the folder while this document still has
    // its databases open.
    UnlockAlbumFolder();
}

bool CVidavuDoc::OnNewDocument()
{
    m_pathName.clear();
    LoadBuildingTypeStandards();
    CRegistrySettings settings;
    int dispMode = m_albumModeLayout;
    settings.LoadDisplayPreferences(&m_sortFileUpdate, &m_photoTitleLink, &m_photoTitleLevel, &m_drawingTitleLink,
                                    &m_thumbnailText, &dispMode);
    m_albumModeLayout = dispMode;
    settings.LoadImportPreferences(&m_picJapGetFileName, &m_fileTakeDate, &m_checkHash, &m_checkResult);
    settings.LoadOutputPreferences(&m_omitCategory, &m_outputPicCompress, &m_outputPixelSelect, &m_outputFileSizeSelect);
    settings.LoadPhotoMoveMode(&m_photoMoveMode);
    // The loader fills ints while the members are bool, so the values pass through locals that
    // start from the current settings.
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
    // The group is stored whole, m_sortFileUpdate included. OnNewDocument leaves that flag at 0
    // until the album's settings or a setter give it a value.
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
    // Each pointer may be null, for a caller that wants only some of the edges.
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

void CVidavuDoc::SetPaneTreeMode(int pane, int mode)
{
    // The photo count text follows the tree mode set last, whatever the pane.
    m_viewState.currentTreeMode = mode;
    // Setting the upper pane to 2 and then the lower one to 3 leaves the current mode at 3,
    // whichever pane is active. Another pane number changes the current mode alone.
    if (pane == 0) m_viewState.upperTreeMode = mode;
    else if (pane == 1) m_viewState.lowerTreeMode = mode;
}

int CVidavuDoc::GetFolderStatus(FolderStatus& status) const
{
    status = FolderStatus();
    // Nothing is counted here: the figures are those the last SetSelectedFolderInfo brought, so
    // they are as old as that call.
    status.folder = m_folderInfo.label;
    status.inFolder = m_folderInfo.photoCount;
    status.inFolderWithoutInput = m_folderInfo.incompleteCount;
    status.inTree = m_folderInfo.subtreePhotoCount;
    status.inTreeWithoutInput = m_folderInfo.subtreeIncompleteCount;
    return m_viewState.currentTreeMode;
}

// --- notices to the sorting rows ---

void CVidavuDoc::SetSortPaneWindows(int pane, QObject* treeView, QObject* photoList)
{
    if (pane != 0 && pane != 1) return;
    // The members are QPointers: a window destroyed when the panes are rebuilt turns null by
    // itself, and the getters then return null.
    m_treeViews[pane] = treeView;
    m_photoLists[pane] = photoList;
    m_sortPanesBuilt = true;
}

QObject* CVidavuDoc::GetPhotoListWindow(int pane) const
{
    // The range test protects the array index. With one row shown, pane 1 gives null even though
    // its window may be registered.
    return (pane == 0 || pane == 1) && pane < GetShownSortRows() ? m_photoLists[pane].data() : nullptr;
}

QObject* CVidavuDoc::GetTreeViewWindow(int pane) const
{
    return (pane == 0 || pane == 1) && pane < GetShownSortRows() ? m_treeViews[pane].data() : nullptr;
}

namespace {
template <typename Deliver>
void ForShownRows(const CVidavuDoc& doc, bool lists, Deliver deliver)
{
    // The upper row comes first. Each window is looked up just before its delivery, so one that
    // the first delivery destroyed is skipped.
    for (int pane = 0; pane < 2; ++pane) {
        QObject* target = lists ? doc.GetPhotoListWindow(pane) : doc.GetTreeViewWindow(pane);
        if (target) deliver(target);
    }
}
}  // namespace

void CVidavuDoc::ShowFolderPhotos(int pane, qint32 folder, const QString& workFolder, int force)
{
    // Kept before the pane is checked, so a call with another pane number still changes the shown
    // path.
    m_shownFolderPath = workFolder;
    if (pane != 0 && pane != 1) return;
    // The row's list, also while the panes are being built (the tree selects before the frame
    // has registered the shown rows).
    if (auto* list = dynamic_cast<CSortPhotoList*>(m_photoLists[pane].data()))
        list->LoadFolder(folder, workFolder, force);
}

void CVidavuDoc::RefreshPhotoLists()
{
    // Unlike the photo notices below, this also runs while m_paneUpdates is 0.
    CWaitCursor wait;
    ForShownRows(*this, true, [](QObject* w) {
        if (auto* list = dynamic_cast<CSortPhotoList*>(w)) list->RefreshList(0);
    });
}

void CVidavuDoc::NotifyPhotoEdited(qint32 photoId)
{
    if (!m_paneUpdates) return;
    ForShownRows(*this, true, [&](QObject* w) { PostMessageTo(w, UM_PHOTOEDITED, photoId, 0); });
}

void CVidavuDoc::SendPhotoEdited(qint32 photoId)
{
    if (!m_paneUpdates) return;
    // Sent, so the lists have dealt with the change when this returns; NotifyPhotoEdited only
    // queues the same message.
    ForShownRows(*this, true, [&](QObject* w) { SendMessageTo(w, UM_PHOTOEDITED, photoId, 0); });
}

void CVidavuDoc::NotifySubmitMark(qint32 photoId, int flag)
{
    if (!m_paneUpdates) return;
    ForShownRows(*this, true, [&](QObject* w) { PostMessageTo(w, UM_SETSUBMITMARK, photoId, flag); });
}

void CVidavuDoc::SendToPhotoLists(qint32 photoId)
{
    if (!m_paneUpdates) return;
    ForShownRows(*this, true, [&](QObject* w) { SendMessageTo(w, UM_PHOTOFLAGSCHANGED, photoId, 0); });
}

void CVidavuDoc::NotifyPhotoLists(qintptr wParam, qintptr lParam)
{
    if (!m_paneUpdates) return;
    ForShownRows(*this, true, [&](QObject* w) { SendMessageTo(w, UM_SETINCOMPLETEMARK, wParam, lParam); });
}

void CVidavuDoc::PostTextToPhotoLists(int kind, const QString& text)
{
    if (!m_paneUpdates) return;
    // The lists read the text when the message arrives: each notice keeps its own copy.
    m_photoListText = text;
    // The message carries just the address of the text. PostOwnedTo queues a second call that
    // holds a share of this copy, so with two rows shown it lives until both lists have had their
    // notice.
    const auto own = std::make_shared<const QString>(text);
    ForShownRows(*this, true, [&](QObject* w) { PostOwnedTo(w, UM_ALBUMPHOTOSCHANGED, kind, own); });
}

void CVidavuDoc::NotifyPhotosChanged(int kind, const QString& ids)
{
    // With the notices switched off, the marking in the photo store below is skipped as well.
    if (!m_paneUpdates) return;
    // A photo whose picture left the album goes out of the sorting folders; one placed again
    // comes back.
    if (m_workPhotoStore && (kind == 2 || kind == 3)) m_workPhotoStore->MarkPhotos(ids, kind == 3 ? 1 : 0);
    // The message points at this member. It is sent, not posted, so the list reads the ids before
    // a later call can overwrite them.
    m_changedPhotoIds = ids;
    if (QObject* upper = GetPhotoListWindow(0))
        SendMessageTo(upper, UM_ALBUMPHOTOSCHANGED, kind, reinterpret_cast<qintptr>(&m_changedPhotoIds));
}

void CVidavuDoc::NotifyDateFiling(qint32 code, qint32 dateKey, int countsOnly)
{
    m_dateNotice = SortPaneNotice{code, countsOnly, dateKey, {}};
    // Two filings posted in quick succession each arrive with their own date, although
    // m_dateNotice holds only the later one. The tree notices do not look at m_paneUpdates, so the
    // trees follow while the photo lists are held back.
    const auto own = std::make_shared<const SortPaneNotice>(m_dateNotice);
    ForShownRows(*this, false, [&](QObject* w) { PostOwnedTo(w, UM_TREEDATEFILING, code, own); });
}

void CVidavuDoc::NotifyCategoryFiling(qint32 code, const QList<qint32>& folderPath, int countsOnly)
{
    // value(0) gives 0 for an empty path instead of reading past its end. The notice is sent, so
    // the member's address is enough and no copy is made.
    m_categoryNotice = SortPaneNotice{code, countsOnly, folderPath.value(0), folderPath};
    ForShownRows(*this, false, [&](QObject* w) {
        SendMessageTo(w, UM_TREECATEGORYFILING, code, reinterpret_cast<qintptr>(&m_categoryNotice));
    });
}

void CVidavuDoc::NotifyPointFiling(qint32 code, qint32 pointId, int countsOnly)
{
    m_pointNotice = SortPaneNotice{code, countsOnly, pointId, {}};
    // Posted like the date notice, and so with its own copy.
    const auto own = std::make_shared<const SortPaneNotice>(m_pointNotice);
    ForShownRows(*this, false, [&](QObject* w) { PostOwnedTo(w, UM_TREEPOINTFILING, code, own); });
}

void CVidavuDoc::RefreshTreePanes()
{
    // Posted, so a caller inside a tree's own handler finishes before the recount begins.
    ForShownRows(*this, false, [&](QObject* w) { PostMessageTo(w, UM_TREERECOUNT, 0, 0); });
}

void CVidavuDoc::RefreshCustomTreePanes(int rebuild)
{
    // The rebuild flag travels by value in the message, so no record has to be kept alive for it.
    ForShownRows(*this, false, [&](QObject* w) { PostMessageTo(w, UM_TREECUSTOMREFRESH, rebuild, 0); });
}

#include "moc_vidavudoc.cpp"
