#pragma once
// The album document: one per process, re-initialised for every album. This is the least the
// shell needs until the album document is built: the state of the sorting panes and view
// modes, the auto-save preferences, the busy flags, the path of the open album and the
// new-album command (32812), which chooses the start mode and posts the view-mode command.
#include "albumdatabase.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumset.h"
#include "albumsettingsfile.h"
#include "commandtarget.h"
#include "documentfilehost.h"
#include "frameplacement.h"
#include "layoutcache.h"
#include "olddatahost.h"
#include "panemessages.h"
#include "postedmessage.h"
#include "photosaveasidestore.h"
#include "sorttreedocument.h"
#include "standarddocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QMimeData;
class QTextDocument;

struct ViewState {
    int activePane = 0;       // 0 upper, 1 lower
    int upperTreeMode = 0;
    int lowerTreeMode = 0;
    int currentTreeMode = 0;
    int screenMode = 1;       // number of sorting rows
};

// A text of the detail screen whose file could not be written (a folder made read-only, a full
// disk), as the user left it.
struct UnwrittenText {
    QByteArray rtf;
    // The row's line flags as ticked then (-1: the stored ones stand).
    int ul = -1, rl = -1, fl = -1;
    // The rows that go with the text once its file is written: the frame's lines and flags, the
    // photo's text records. Reaches only the document's own objects.
    std::function<void()> writeRows;
};

struct FolderStatus {
    QString folder;
    long inFolder = 0;
    long inFolderWithoutInput = 0;
    long inTree = 0;
    long inTreeWithoutInput = 0;
};

class CVidavuDoc : public QObject, public CommandTarget, public CSortTreeDocument, public CStandardDocument {
    Q_OBJECT
public:
    explicit CVidavuDoc(QObject* parent = nullptr);
    ~CVidavuDoc() override;

    // The framework's new-document step: loads "LastTakePath"; 1 (nothing can fail yet).
    bool OnNewDocument();
    QString GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }

    // ---- The open album (vidavudoc_album.cpp) ------------------------------------------------
    // Opens the album of an information file ("<folder>.pex" beside "<folder>"): locks the
    // folder ("album.pck", an advisory lock that a crashed holder no longer holds), puts back a
    // folder left unsaved by an earlier run, reads the settings, finds the master album
    // database ("*.ZAZOREDOZI" whose title ends in "00"), starts the photo file store, opens the
    // album database with its page store, layout cache and page index. false after its message
    // (nothing stays open or locked); true with the album open (modified when writable) and the
    // command of the saved view mode posted.
    bool OnOpenDocument(const QString& path);
    // How often and how far apart the opening looks for a folder still being made (50, 500 ms).
    static void SetFolderWaitForTesting(int checks, int intervalMs);
    // 1, or 0 after messageId (when not 0): album database, page store, layout cache.
    int OpenAlbumDatabase(const QString& folder, const QString& fileName, int messageId);
    // Page store, layout cache and album database closed (commit keeps the album database's
    // changes); then, unless keepPool, the pooled work databases are committed with the photo
    // file store settled, or rolled back with the album folder's files put back. 1, or 0 after
    // messageId (when not 0); a failed commit leaves the changes unsaved and the backup as it was.
    int CloseAlbumDatabase(int commit, int messageId, int keepPool);
    // The folder's "album.pck" locked for this document; 0 after 62572 when another holds it.
    int LockAlbumFolder(const QString& folder);
    void UnlockAlbumFolder();
    bool IsAlbumLocked() const { return m_lockFd >= 0; }
    // "In use elsewhere", naming who holds the lock file where its holder noted itself.
    static void SayAlbumInUse(const QString& lockPath);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool on) { m_modified = on; }
    // Whether the session changed the work since it was opened or last saved: its rows written
    // for a change, a file of the album kept aside to be written, a text that waits to be written,
    // a setting of the album other than how it is shown. The view's state and input histories are
    // no change.
    bool SessionChanged() const;
    // After a command: a setting of the album it changed (other than how the album is shown) marks
    // the session changed as a row written for a change does.
    void NoteSettingsChange();
    int IsReadOnly() const { return m_readOnly; }
    // The small images of the open work that a photo list looked at for damage in this session:
    // each is looked at and named once, whichever list met it.
    QSet<QString>& SmallImagesLookedAt() { return m_smallImagesLookedAt; }
    // The detail screen's texts whose file could not be written (a folder made read-only, a full
    // disk), by the file's path: kept for the open work until a save of their row or the work's
    // next save writes them, and dropped when the work closes. UI thread.
    QHash<QString, UnwrittenText>& UnwrittenTexts() { return m_unwrittenTexts; }
    QString GetAlbumFolderTitle() const { return m_albumFolderTitle; }
    // The classification folders the custom tree's first fill passed over at the last opening.
    QStringList GetSkippedCustomFolders() const { return m_skippedCustomFolders; }
    void SetNewAlbumFlags() { m_notYetIndexed = 1; m_createdThisRun = 1; }
    int IsNotYetIndexed() const { return m_notYetIndexed; }

    // ---- Saving and closing (vidavudoc_save.cpp) --------------------------------------------
    // The framework's save step (toolbar disabled meanwhile); SaveAlbum's result.
    bool OnSaveDocument(const QString& path);
    // Saves the album to the information file path: in place, or elsewhere (the album folder is
    // copied there and the document moves to it). One save is atomic across the album
    // database, the work databases, the photo files and the settings file: a kill at any point
    // leaves the album at its last save or at this one. 1, or 0 after its message.
    int SaveAlbum(const QString& path);
    // The close question (the launcher's index control): true to go on closing (the album was
    // saved, discarded, or nothing was open), false to keep the album open.
    bool SaveModified();
    // Whether SaveModified would ask its question now (a change since the last save, or an
    // album whose changes cannot be told apart or whose files are no longer those it opened).
    bool CloseAsks();
    // The launcher values of the album ("DisplayDataName", "CADPageCnt", "IndexStatus",
    // "NewIndexAttr").
    void UpdateLauncherIndex();
    // The final close: the album database committed, the backup copy removed.
    void OnCloseDocument();
    // Finishes what a save elsewhere that was stopped left of the old album folder: an image of
    // its last save put in place, or left over; and, at a new place whose folder was put in
    // place, the information file staged beside it.
    static void RecoverOldSave(const QString& folder);
    // The folder of the last photo import: read at every new document, written back when the
    // main window closes (preference "LastTakePath").
    void SaveLastTakePath();
    QString GetLastTakePath() const { return m_lastTakePath; }
    void SetLastTakePath(const QString& path) { m_lastTakePath = path; }
    // (vidavudoc_autosave.cpp) The main frame's auto-save step: a new album first says that its
    // index name is asked for, then the save command runs. 1 saved; 0 nothing open, read-only,
    // the close question open, cancelled or failed.
    int AutoSave();
    // Names the album's launcher entry (mode 5 for a new album; mode 6 when reRegister is 0),
    // writes its launch value and picture, saves the album and has the trees rename their
    // roots. 0 done; -90 cancelled or no application; -16 no room (nothing saved).
    int RegisterAlbumIndex(int reRegister);
    bool IsAutoSaving() const { return m_autoSaving; }
    int autoSaveCount() const { return m_autoSaves; }
    // The old album data of the book's shared folder converted in place (the application's
    // old-album conversion) and opened. 1 opened; 0 after the message saying why (never the
    // album this document has open).
    int ConvertBookData();

    // ---- Old photo data taken over (olddata_convert.cpp) -------------------------------------
    static void SetOldDataHost(OldDataHost host);
    // The older product's data of the kind (1, 2, 3) in the shared folder moved aside into
    // "OldPhotoData", the work's album created and opened in its place, the old photos and input
    // data imported and, once imported and registered, the old data deleted. A move that is not
    // seen to have happened stops everything after its message with the data where it was (0).
    // When the album cannot be made or opened, it is removed and the old data moved back. 1
    // otherwise; the view-mode command of the kind is posted.
    int ConvertOldPhotoData(int kind);
    // The same taken up again at a start after a run that ended before the old data was
    // imported and saved (OldData::PendingOldDataKind): the old data is aside already, and the
    // album that run made is opened instead of being made anew.
    int ResumeOldPhotoData(int kind);
    // True while ConvertOldPhotoData runs (the album creation takes the old data's standard).
    static bool IsConvertingOldData();

    // ---- File commands, album creation and switching (vidavudoc_files.cpp) -------------------
    static void SetFileCommandHost(DocumentFileHost host);
    // 32812: with an album that has pages another copy of the program is started for the new
    // album ("/new" and the next album's path as separate arguments); otherwise the start mode
    // is asked and the work's album "Velmora" is created in the shared folder and opened (the
    // question comes back after a failed creation; a cancel ends the program).
    void OnNewAlbum();
    // The start mode of "編集モードの選択" (3 sorting, 1 album).
    void SetChosenScreenMode(int buttonId) { m_chosenScreenMode = buttonId; }
    // The album of an information file made on disk with its first page of the chosen layout
    // (album modes: the layout program; sorting mode: the standard chooser, layout 1). During
    // the old-data conversion the launcher's "AppLaunchParam" names the files, and is taken only
    // as a plain name inside the album folder. 1 made (and closed again), 0 after its message.
    int CreateAlbumAt(const QString& infoFile);
    // The launcher's cover information of the work into the work's items; always 1.
    int LinkCoverInfo();
    // 57601: an album file (".zaz" with its folder) chosen and copied into the shared folder as
    // the work's album, then opened.
    void OnImportAlbum();
    // 1 when the file can be imported, else 0 after its message.
    int CheckAlbumToImport(const QString& path);
    // The space the file and its folder take; the target folder is the shared folder.
    qint64 GetImportSize(const QString& path, QString& targetFolder);
    // 1 when copied into place and added to "RecentAlbumList"; 0 after its message with nothing
    // left of the copy.
    int ImportAlbum(const QString& path, const QString& targetFolder, qint64 size);
    static QString GetDocumentsFolder();
    // 32815: the old-album conversion dialog converts an album of the older version. With the
    // work's album open the converted album stays where the user put it (and the user is told
    // so); otherwise it is taken into the shared folder as the work's album and opened.
    void OnConvertLegacyData();
    // The conversion dialog (preset with the next album's folder when one is set); its result
    // (IDOK with path the converted album's ".zaz").
    int ConvertWithPreset(QString& path);
    // 57602, 57603, 57604 and the recent albums 57616 to 57631 (index 0 to 15).
    void OnCloseAlbum();
    // 1 saved. An auto-save without confirmation asks the launcher nothing.
    int OnSaveAlbum();
    void OnSaveAlbumAs();
    void OnOpenRecentAlbum(int index);
    // The album the next "/new" or "/conv" copy is started for (emptied when it was used).
    void SetNextAlbumPath(const QString& path) { m_nextAlbumPath = path; }
    // The recent-album list "RecentAlbumList" (10 entries, "ZazPath%d", newest first).
    static QStringList GetRecentAlbumList();
    static void AddToRecentAlbumList(const QString& path);
    // The album view's current page rendered for the launcher; the save command's launcher
    // values ("AppLaunchParam", the page image in "TagFolderPath").
    void WriteLauncherSaveValues();
    // Batch creation's new album: a name asked, an album of layout 1 added and opened. 1 on OK.
    int CreateAlbumForBatch();
    // Which photos of the work the open album uses, written into their rows; each used photo's
    // values of items 1136 and 1137 go into the picture slots 2 and up of its frame.
    void RefreshAlbumUseMarks();
    // Command 33026: the album chooser, its changes carried out; when another album became the
    // open one, the use marks are recomputed and the view shows page 1.
    void OnAlbumSwitch();
    // Empties the clipboard when it holds the album's own formats.
    static void ClearOwnClipboard();
    CAlbumSetEntry GetCurrentAlbumEntry() const
    {
        CAlbumSetEntry e;
        m_albumSet.GetCurrentEntry(&e);
        return e;
    }
    QString GetAlbumFileSuffix() const { return m_albumSet.GetCurrentAlbumSuffix(); }
    QString GetTextFileSuffix() const { return m_albumSet.GetCurrentTextSuffix(); }
    // -------------------------------------------------------------------------------------------

    void GetViewState(ViewState& state) const { state = m_viewState; }
    void SetPaneTreeMode(int pane, int mode);
    void SetScreenMode(int rows) { m_viewState.screenMode = rows; }
    void SetAlbumViewKind(int kind) { m_albumViewKind = kind; }
    int GetAlbumViewKind() const { return m_albumViewKind; }
    bool IsAlbumViewActive() const { return m_albumViewActive; }
    void SetAlbumViewActive(bool on) { m_albumViewActive = on; }
    int GetThumbnailSizeIndex() const { return m_thumbnailSizeIndex; }
    void SetThumbnailSizeIndex(int index) { m_thumbnailSizeIndex = index; }
    bool IsWorkTypeSetChosen() const { return m_workTypeSetChosen; }
    void SetWorkTypeSetChosen(bool on) { m_workTypeSetChosen = on; }
    // True once a delivery standard is set (its item database folder and name are known).
    bool HasStandard() const { return !m_standardDbName.isEmpty() && !m_standardFolder.isEmpty(); }
    // True when the work's standard id is one of the building-works standards of
    // "SpecialStandardID.ini" (GetBuildingTypeStandards).
    bool IsKnownStandard() const override { return m_buildingTypeStandards.contains(m_standardId); }
    // The chosen standard: the folder of its item database and that database's name without
    // ".MDB" (empty while none is chosen).
    QString GetStandardDbName() const override { return m_standardDbName; }
    QString GetStandardFolder() const override { return m_standardFolder; }
    void SetStandard(const QString& folder, const QString& dbName)
    {
        m_standardFolder = folder;
        m_standardDbName = dbName;
    }
    // The standard choice (the work's standard id, kept in the album settings file).
    qint32 GetStandardId() const override { return m_standardId; }
    void SetStandardId(qint32 id) override { m_standardId = id; }
    void SetStandardXmlFolder(const QString& folder) override { m_standardXmlFolder = folder; }
    QString GetStandardXmlFolder() const { return m_standardXmlFolder; }
    void SetStandardDbFolder(const QString& folder) override { m_standardFolder = folder; }
    QString GetStandardDbFolder() const override { return m_standardFolder; }
    // Also put between the parts of the album's date cells.
    void SetDateDataFormat(const QString& format) override;
    QString GetDateDataFormat() const { return m_dateDataFormat; }
    void SetStandardDbName(const QString& name) override { m_standardDbName = name; }
    // The standard chooser (command ID_CHANGE_STANDARD): the chosen standard applied and kept.
    void OnSelectStandard();
    // The album chooser (command ID_ALBUM_SWITCH); layoutChooser gives a new album's first
    // layout. 1 when another album was chosen.
    int ChooseAlbum(std::function<qint32()> layoutChooser);
    // Carries out the album set's queued work on the album folder (new albums with the first
    // page of their layout, copies with their frames emptied of the work's photos, deletions),
    // writes "Changer.dat" and opens the current album. 1 with it open; 0 after its message.
    int ApplyAlbumSetChanges();
    // The frames of the work's other albums that show one of the photos (deleted for good) get an
    // empty frame of the same layout; their files are kept aside first, so 保存しない brings them
    // back with the photos. The open album is closed and opened again. The frames emptied.
    int EmptyPhotoFramesOfOtherAlbums(const QList<qint32>& photoIds);
    // The 12-character file prefix of a new album's files, made from the local time.
    static QString MakeAlbumFilePrefix(const QDateTime& when);
    // The albums of the work; read from "Changer.dat" at the opening.
    CAlbumSet* GetAlbumSet() { return &m_albumSet; }
    // The work photo store (the main frame's) whose photos the album's frames show, and what
    // keys it to the album (its data folder and standard): run whenever an album is opened,
    // made or switched, before anything reads a photo through the store.
    void SetWorkPhotoStore(CItemDefinitionTable* store, std::function<void()> keyer = {});
    // The open album's data folder ("Photo.mdb", "Construction.mdb", the tree databases, the
    // pictures); empty while no album is open.
    QString GetAlbumFolder() const override { return m_albumFolder; }
    void SetAlbumFolder(const QString& folder) { m_albumFolder = folder; }
    // Preference "SubPhotoTitleConnected": a changed photo title is handed on to the titles of
    // the photo's reference drawings.
    int GetDrawingTitleLink() const { return m_drawingTitleLink; }
    void SetDrawingTitleLink(int on) { m_drawingTitleLink = on; }
    bool IsAlbumCreated() const { return m_albumCreated; }
    void SetAlbumCreated(bool on) { m_albumCreated = on; }
    int GetAlbumModeLayout() const { return m_albumModeLayout; }
    void SetAlbumModeLayout(int layout) { m_albumModeLayout = layout; }
    // Returns the current tree mode.
    int GetFolderStatus(FolderStatus& status) const;

    // Preference: a changed shooting date also sets the photo files' times.
    void SetSortFileUpdateFlag(int on) { m_sortFileUpdate = on; }

    // The sorting panes' state.
    int GetPaneTreeModeOf(int pane) const override { return pane == 1 ? m_viewState.lowerTreeMode : m_viewState.upperTreeMode; }
    void SetPaneTreeModeOf(int pane, int mode) override { SetPaneTreeMode(pane, mode); }
    int GetActivePaneIndex() const override { return m_viewState.activePane; }
    void SetActivePane(int pane) override { m_viewState.activePane = pane; }
    int GetScreenModeRows() const override { return m_viewState.screenMode; }
    qint32 GetPaneFolder(int pane) const override { return m_paneFolder[pane == 1 ? 1 : 0]; }
    void SetPaneFolder(int pane, qint32 folder) override { m_paneFolder[pane == 1 ? 1 : 0] = folder; }
    qint32 GetPaneFirstVisible(int pane) const override { return m_paneFirstVisible[pane == 1 ? 1 : 0]; }
    void SetPaneFirstVisible(int pane, qint32 folder) override { m_paneFirstVisible[pane == 1 ? 1 : 0] = folder; }
    void SetSelectedCategoryPath(const CategoryFolderValues& path) override { m_categoryPath = path; }
    CategoryFolderValues GetSelectedCategoryPath() const { return m_categoryPath; }
    void SetSelectedDateText(const QString& date) override { m_selectedDate = date; }
    void SetSelectedPointFolder(qint32 id, const QString& name) override
    {
        m_selectedPointId = id;
        m_selectedPointName = name;
    }
    // The selected shooting location (-1 and empty: none).
    qint32 GetSelectedPointFolder(QString* name = nullptr) const
    {
        if (name) *name = m_selectedPointName;
        return m_selectedPointId;
    }
    QString GetSelectedDateText() const { return m_selectedDate; }
    void SetSelectedFolderInfo(const SortFolderInfo& info) override
    {
        m_folderInfo = info;
        emit folderStatusChanged();
    }
    SortFolderInfo GetSelectedFolderInfo() const { return m_folderInfo; }
    qint32 GetDragSourceFolder() const override { return m_dragSource; }
    void SetDragSourceFolder(qint32 folder) { m_dragSource = folder; }
    const QList<ItemDefinition>* GetShownPhotoItems() const override { return m_shownItems; }
    void SetShownPhotoItems(const QList<ItemDefinition>* items) { m_shownItems = items; }
    int GetPageCount() const { return m_pageIndex.GetPageCount(); }

    // The windows of the sorting rows, registered by the main window whenever it builds its
    // sorting panes; rows = number of sorting rows shown, 0 in the album-only view. Before the
    // first registration every notice below does nothing.
    void SetSortPaneWindows(int pane, QObject* treeView, QObject* photoList);
    void SetShownSortRows(int rows) { m_shownSortRows = rows; }
    int GetShownSortRows() const { return m_sortPanesBuilt ? m_shownSortRows : 0; }
    QObject* GetPhotoListWindow(int pane) const;
    QObject* GetTreeViewWindow(int pane) const override;
    // The tree view of a row selected a folder: the path is kept and the row's photo list loads
    // the folder (through CSortPhotoList).
    void ShowFolderPhotos(int pane, qint32 folder, const QString& workFolder, int force) override;
    void RefreshPhotoLists() override;
    QString GetShownFolderPath() const { return m_shownFolderPath; }
    // While 0 (the detail screen is open), the notices to the photo lists do nothing.
    void SetPaneUpdatesEnabled(int flag) { m_paneUpdates = flag; }
    int GetPaneUpdatesEnabled() const { return m_paneUpdates; }

    // Notices to the photo list of each shown sorting row.
    void NotifyPhotoEdited(qint32 photoId);   // posted
    void SendPhotoEdited(qint32 photoId);     // sent
    void NotifySubmitMark(qint32 photoId, int flag);
    void SendToPhotoLists(qint32 photoId);    // photo information (flags) changed
    void NotifyPhotoLists(qintptr wParam, qintptr lParam) override;
    // Kind 2 with the comma-joined ids of new photos.
    void PostTextToPhotoLists(int kind, const QString& text);
    // Kind 1-5 and ids each followed by ","; the upper row's list only.
    void NotifyPhotosChanged(int kind, const QString& ids);

    // Notices to the tree view of each shown sorting row: a photo's new filing (the tree
    // recounts, or rebuilds when countsOnly is 0), a recount, a custom-tree refresh.
    void NotifyDateFiling(qint32 code, qint32 dateKey, int countsOnly = 1);
    void NotifyCategoryFiling(qint32 code, const QList<qint32>& folderPath, int countsOnly = 1);
    void NotifyPointFiling(qint32 code, qint32 pointId, int countsOnly = 1);
    void RefreshTreePanes() override;
    void RefreshCustomTreePanes(int rebuild);

    // The open photo detail screen (set by its openers before it is shown, cleared at close).
    void SetDetailDialog(QObject* screen) { m_detailDialog = screen; }
    QObject* GetDetailDialog() const { return m_detailDialog; }

    bool IsAutoSaveEnabled() const { return m_autoSave; }
    void SetAutoSaveEnabled(bool on) { m_autoSave = on; }
    int GetAutoSaveInterval() const { return m_autoSaveMinutes; }
    void SetAutoSaveInterval(int minutes) { m_autoSaveMinutes = minutes; }
    bool IsAutoSaveConfirm() const { return m_autoSaveConfirm; }
    void SetAutoSaveConfirm(bool on) { m_autoSaveConfirm = on; }

    // The EXIF option of the import, from the text value "ExifData" of the Preference key, read
    // once when the document is made: exactly "deleteexif" removes the EXIF data of imported
    // photos, exactly "editexifdate" edits their EXIF date; any other text (a different letter
    // case too) sets neither. Nothing writes the value.
    bool IsExifDeleteSet() const { return m_deleteExif; }
    bool IsExifDateEditSet() const { return m_editExifDate; }
    // The pairs of "EMCheck.csv" in the program's "Template" folder (fields 0 and 1 of each
    // record, no header line), read anew each time the album database is opened; empty when the
    // file is missing.
    using TextPair = std::pair<QString, QString>;
    const QList<TextPair>& GetCheckPairs() const { return m_checkPairs; }
    // The standards of building works, listed in the program folder's "SpecialStandardID.ini"
    // ([Process_BuildingType] DataCount, [Process_BuildingTypeData] Count1..n), read by
    // OnNewDocument; the set is never emptied.
    const QSet<qint32>& GetBuildingTypeStandards() const { return m_buildingTypeStandards; }
    // The search text of the upper (0) and lower (1) sorting pane; another pane number clears
    // both (setter) or gives an empty text (getter).
    void SetPaneSearchText(int pane, const QString& text);
    QString GetPaneSearchText(int pane) const { return pane == 0 || pane == 1 ? m_paneSearchText[pane] : QString(); }

    // The preferences of the preference sheet, with the registry value each one keeps; loaded
    // by OnNewDocument, stored group by group by the Save* calls (absent values keep these
    // defaults).
    // The photo title follows classification level 1-3 while on.
    int GetPhotoTitleLink(int* level = nullptr) const override  // "PhotoTitleConnected", "PTitleConnectedItemID"
    {
        if (level) *level = m_photoTitleLevel;
        return m_photoTitleLink;
    }
    void SetPhotoTitleLink(int on, int level)
    {
        m_photoTitleLink = on;
        m_photoTitleLevel = level;
    }
    int GetThumbnailTextMode() const { return m_thumbnailText; }  // "ThumbnailText"
    void SetThumbnailTextMode(int code) { m_thumbnailText = code; }
    int GetSortFileUpdateFlag() const override { return m_sortFileUpdate; }  // "ChangeFileDate"
    int GetShowAllPhotos() const { return m_showAllPhotos; }
    void SetShowAllPhotos(int on) { m_showAllPhotos = on; }
    int GetJapaneseNameSuppression() const { return m_picJapGetFileName; }  // "PicJapGetFileName"
    void SetJapaneseNameSuppression(int on) { m_picJapGetFileName = on; }
    int GetImportDateSource() const { return m_fileTakeDate; }  // "FileTakeDate"
    void SetImportDateSource(int source) { m_fileTakeDate = source; }
    int GetBlackboardImport() const { return m_checkHash; }  // "JACIC_CheckHash"
    void SetBlackboardImport(int on) { m_checkHash = on; }
    int GetAuthenticityResultScreen() const { return m_checkResult; }  // "JACIC_CheckResult"
    void SetAuthenticityResultScreen(int on) { m_checkResult = on; }
    int GetOmitCategoryByPhotoKind() const { return m_omitCategory; }  // "EnableOutputKousyuData"
    void SetOmitCategoryByPhotoKind(int on) { m_omitCategory = on; }
    int GetOutputPicCompress() const { return m_outputPicCompress; }
    QString GetOutputPixelSelect() const { return m_outputPixelSelect; }
    QString GetOutputFileSizeSelect() const { return m_outputFileSizeSelect; }
    int GetPhotoMoveMode() const { return m_photoMoveMode; }  // "CustomTreePhotoMoveType"
    void SetPhotoMoveMode(int mode) { m_photoMoveMode = mode; }
    int GetCustomPhotoMoveMode() const override { return m_photoMoveMode; }
    void SaveCustomPhotoMoveMode(int mode) override
    {
        SetPhotoMoveMode(mode);
        SavePhotoMoveMode();
    }
    void SavePreferences();
    void SaveImportPreferences();
    void SaveOutputPreferences();
    void SavePhotoMoveMode();
    void SaveAutoSavePreferences();
    // The photo file dialog's window rectangle (left, top, right, bottom), kept in memory only.
    void GetFileDialogRect(int* left, int* top, int* right, int* bottom) const;
    void SetFileDialogRect(int left, int top, int right, int bottom);

    // Busy while the layout program runs; the second flag while the album is being changed.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool on) { m_busy = on; }
    bool IsAlbumBusy() const { return m_albumBusy; }
    void SetAlbumBusy(bool on) { m_albumBusy = on; }

    // The album's stores, owned for the document's life: the database connection, the frame
    // items, the layouts and the pagination (attached to each other by the constructor).
    CAlbumDatabase* GetAlbumDatabase() { return &m_albumDatabase; }
    CAlbumPageStore* GetPageStore() const { return m_pageStore.get(); }
    CLayoutCache* GetLayoutCache() const { return m_layoutCache.get(); }
    CAlbumPageIndex* GetPageIndex() { return &m_pageIndex; }
    // The file-name prefix of the album's item files (prefix + PhotoID + "_" + n).
    QString GetAlbumItemPath() const { return m_albumItemPath; }
    // Whether the open album's file can be shown now; when another program holds it, that is
    // said (the album view is not shown) and false.
    bool CanShowAlbum() const;
    void SetAlbumItemPath(const QString& prefix) { m_albumItemPath = prefix; }

    // The album's photo file store: keeps the saved state of the album folder's files while the
    // databases are in their work-long transaction, so a discard brings deleted or replaced
    // files back. Null while no backup is active (files are then changed directly).
    CPhotoSaveAsideStore* GetPhotoFileStore() { return m_fileStore.IsBackupActive() ? &m_fileStore : nullptr; }
    // Starts the backup of the album folder (after a leftover one was restored); 1 on success.
    int BeginPhotoFileStore() { return m_albumFolder.isEmpty() ? 0 : m_fileStore.CreateBackup(CFilePath(m_albumFolder)); }
    // After the databases were saved: the backup holds the saved state again.
    int SavePhotoFileStore() { return m_fileStore.IsBackupActive() ? m_fileStore.InitializeBackup() : 1; }
    // With the databases' roll-back: the album folder's files as at the last save; ends the backup.
    int DiscardPhotoFileStore() { return m_fileStore.RestoreBackup(); }

    // The photo files the panorama tool starts from (index 0 and 1); any other index clears
    // both names.
    void SetPanoramaPath(int index, const QString& fileName)
    {
        if (index == 0 || index == 1) {
            m_panoramaPaths[index] = fileName;
        } else {
            m_panoramaPaths[0].clear();
            m_panoramaPaths[1].clear();
        }
    }
    QString GetPanoramaPath(int index) const { return index == 0 || index == 1 ? m_panoramaPaths[index] : QString(); }


    // ---- The album clipboard commands (vidavudoc_clip.cpp) -----------------------------------
    // The album view's cut, copy and paste of pages (numbers from 1), frames (frame numbers),
    // one text slot and one table, in the view's selection order. Copy and cut: 1, or 0 after
    // 62578 (a holder that could not be filled); 0 without a message for an empty selection,
    // and for a cut in a read-only album. A cut only marks its source: the source is emptied (contents, photo and
    // header texts; the frames and pages stay) when this album pastes it, except where the
    // paste landed on the source itself. A paste in another album, or by another copy of the
    // program, leaves the source as it was. Paste: the page store's result (1 pasted, 2 the user
    // cancelled, 0 failed after its message); the change notices are handed to the photo lists.
    // data: a drop's data object; none for the clipboard.
    int CopyAlbumPages(const QList<int>& pages);
    int CutAlbumPages(const QList<int>& pages);
    int PasteAlbumPages(int page, int insert, const QMimeData* data = nullptr);
    int CopyAlbumFrames(const QList<qint32>& frames);
    int CutAlbumFrames(const QList<qint32>& frames);
    int PasteAlbumFrames(qint32 frameNo, int insert, const QMimeData* data = nullptr);
    int CopyFrameText(qint32 frameNo, int textIndex);
    int CutFrameText(qint32 frameNo, int textIndex);
    int PasteFrameText(qint32 frameNo, int textIndex, const QMimeData* data = nullptr);
    int CopyFrameTable(qint32 frameNo, int tableNo);
    int CutFrameTable(qint32 frameNo, int tableNo);
    int PasteFrameTable(qint32 frameNo, int tableNo, const QMimeData* data = nullptr);
    // The frames a cut marked (empty when none is pending); forgotten by ClearCutMarks.
    QList<qint32> GetCutMarks() const { return m_clipCut.frames; }
    void ClearCutMarks() { m_clipCut = ClipCut(); }

    // ---- Album view: frame texts and the photo-drawing warning (vidavudoc_frametext.cpp) -----
    // The text of a frame's text slot written as its rich-text file (the old file kept for a
    // discard), the slot's rows rebuilt from it and the photo's management text recorded. 1, or
    // 0 with the slot as it was (unknown frame, file not written).
    int StoreFrameText(qint32 frameNo, int textIndex, const QTextDocument& text);
    // Two text slots exchange their texts: files (through a "$" name), rows, rule flags and the
    // photos' management texts. 1; 0 with both as they were: the same slot, an unknown frame,
    // neither holding a text file, or a file that could not be moved.
    int SwapFrameTexts(qint32 frameA, int textA, qint32 frameB, int textB);
    // "今後このメッセージを表示しない" of the photo-drawing Exif warning: kept with the album's
    // settings (the last field of ZAZ7), so it holds for this album from one opening to the next;
    // an album whose settings do not carry it shows the warning (ReadAlbumSettings).
    int GetExifWarningOff() const { return m_settings.imageDrawOption != 0 ? 1 : 0; }
    void SetExifWarningOff(int on)
    {
        if (GetExifWarningOff() == (on ? 1 : 0)) return;
        m_settings.imageDrawOption = on ? 1 : 0;
        m_modified = true;
    }
    // ---- end of the album view's block ----

private:
    int TakeOverOldPhotoData(int kind, bool resume);
    struct ClipCut {
        int kind = 0;  // 1 pages, 2 frames, 3 text, 4 table
        QList<qint32> frames;
        int slot = 0;  // the text index or table number
        QString folder, suffix;  // the album that cut
    };
    int finishCopy(int result, int kind, const QList<qint32>& frames, int slot, bool cut);
    bool cutBelongsHere() const;
    void completeCut(const QList<qint32>& pastedOnto);
    ClipCut m_clipCut;

public:
    // ---- Photos and pictures placed into frames (vidavudoc_place.cpp) ------------------------
    // The album view's drop (mode 0) and the batch creation (mode 1) go through PlacePhotoIds:
    // the photos fill consecutive frames from the target on. Mode 1 places every photo as it is
    // and appends frames of the last frame's layout past the end. Mode 0 places a photo that is
    // in no frame yet into the target when the target's photo is empty, else into a new frame
    // before it; a photo already placed is moved only after the move question ("すべてはい" /
    // "すべていいえ" answer for the rest of the call; Cancel and then Yes ends the call with
    // nothing placed). The photo lists hear of the placed photos (kind 1) and the album view is
    // asked to reset its selection when a photo moved. Shows a progress window whose cancel button
    // stops after the photo being placed. 1 when at least one photo moved, else 0.
    int PlacePhotoIds(const QList<qint32>& photoIds, qint32 targetFrame, int mode);
    // The same with the list set beforehand (SetPhotosToPlace); the list is emptied.
    void SetPhotosToPlace(const QList<qint32>& photoIds) { m_photosToPlace = photoIds; }
    int PlacePhotosInFrames(qint32 targetFrame, int mode);
    // Links every picture slot of the frame to the photo and names the slots after the photo's
    // pictures (a slot the photo has no picture for is emptied); reloads the text rows of the
    // photo's own text files. formerXmlId is the frame's link before (kept for the caller). 1;
    // 0 with the frame untouched when the store cannot give the photo's files.
    int PlacePhotoInFrame(qint32 frame, qint32 photoId, const QString& formerXmlId = QString());
    // A picture file placed into a slot: the slot's new item file path (the source's extension)
    // is returned in sourcePath for the caller to copy onto; the slot's previous file is deleted
    // (kept for a discard) when deletePrevious is set and its name differs; the picture is
    // registered. 0 after its message: a folder (62555), a file that could not be deleted
    // (62516), or a failed registration.
    int PlaceFramePicture(qint32 frame, int slot, QString& sourcePath, int deletePrevious, const QString& givenName);
    // The photo row of the slot's XML link takes the slot's file (slot 1 the photo itself, else
    // reference figure slot - 1). 0 after 62541 (no link) or 62580 (the row was not written).
    int UpdateSlotPhotoRecord(qint32 frame, int slot);
    // The slot's picture registered again as the photo's picture (after a replace or a clear).
    int RefreshSlotPicture(qint32 frame, int slot, const QString& source, const QString& givenName, int flag);
    // Names of the files registered by the picture steps, for the next notice to the panes.
    QStringList TakePendingNames() { return std::exchange(m_pendingNames, {}); }
    // The move question for a photo already placed: CMoveConfirmDlg's answer (0 cancel, 1 yes,
    // 2 no) and its answer-for-all flag. Replaceable for the batch tools; shows dialog 169 by
    // default.
    using MoveQuestion = std::function<int(qint32 photoId, const QString& smallImage, bool* forAll)>;
    void SetMoveQuestion(MoveQuestion question) { m_moveQuestion = std::move(question); }

signals:
    // The album view drops its selection: frames moved under it.
    void albumSelectionReset();
    // The chosen folder's photo counts changed (a recount after an edit, an import, a filing):
    // the status bar follows at once, not at the next click.
    void folderStatusChanged();
    // The album was saved (SaveAlbum succeeded): what it holds now is what the next opening finds.
    void albumSaved();

private:
    int AskMove(qint32 photoId, bool* forAll);
    IFramePictureServices* PictureServices() const;

    QList<qint32> m_photosToPlace;
    QStringList m_pendingNames;
    MoveQuestion m_moveQuestion;

public:
    // ---- Joining: the album view's values kept with the album settings (ZAZ1, ZAZ2) --------
    void GetSavedPageGrid(int& columns, int& rows) const
    {
        columns = m_settings.pageColumns;
        rows = m_settings.pageRows;
    }
    int GetSavedTopPage() const { return m_settings.currentPage; }
    // Printed page number = album page + offset.
    int GetPageNumberOffset() const { return m_settings.printFirstPageOffset; }
    // The view's values written with the next save.
    void SetSavedViewValues(int topPage, int zoom, int columns, int rows)
    {
        m_settings.currentPage = topPage;
        m_settings.zoomPercent = zoom;
        m_settings.pageColumns = columns;
        m_settings.pageRows = rows;
    }
    // ---- end of joining block --------------------------------------------------------------
    // ---- Joining: the data check result list's window rectangle (left, top, right, bottom; all 0
    // until one is kept), kept with the album settings (ZAZ4) and written with the next save ----
    void GetCheckListRect(int* left, int* top, int* right, int* bottom) const
    {
        if (left) *left = m_settings.checkListRect[0];
        if (top) *top = m_settings.checkListRect[1];
        if (right) *right = m_settings.checkListRect[2];
        if (bottom) *bottom = m_settings.checkListRect[3];
    }
    void SetCheckListRect(int left, int top, int right, int bottom)
    {
        m_settings.checkListRect[0] = left;
        m_settings.checkListRect[1] = top;
        m_settings.checkListRect[2] = right;
        m_settings.checkListRect[3] = bottom;
    }
    // ---- end of joining block --------------------------------------------------------------
    // ---- Joining: the folder the delivered-set import's file dialog opens in; the import
    // object's text of the album settings (ZAZ4), written with the next save ----
    QString GetDeliveredSetFolder() const { return m_settings.importFolderText; }
    void SetDeliveredSetFolder(const QString& folder) { m_settings.importFolderText = folder; }
    // ---- end of joining block --------------------------------------------------------------
    // ---- Joining: the delivery output dialogs' values (D1-D12, T1 and T2 of the album settings
    // file, named by DeliveryOutputValues); kept only there and written with the next save ----
    AlbumSettings& DeliveryOutputSettings() { return m_settings; }
    QString GetDeliveryOutputPath() const { return m_settings.outputT1; }
    void SetDeliveryOutputPath(const QString& path) { m_settings.outputT1 = path; }
    QString GetDeliveryMediaCapacity() const { return m_settings.outputT2; }
    void SetDeliveryMediaCapacity(const QString& capacity) { m_settings.outputT2 = capacity; }

    // ---- Joining: the album view's picture options kept with the album settings (ZAZ1, ZAZ2),
    // and the folder pictures were last placed from -------------------------------------------
    struct PictureOptions {
        int centring = 0;     // command 32840
        int trim = 0;         // command 32853
        int ratioHeight = 0;  // the partial zoom ratio's first term (command 32855)
        int ratioWidth = 0;   // its second term
        int ratioFixed = 0;   // command 32848
        bool operator==(const PictureOptions&) const = default;
    };
    // The options the album's settings hold: the album view takes them when it starts on the album.
    PictureOptions GetPictureOptions() const;
    // Where the settings take the options from when they are written (the album view, through
    // the main frame); without one they keep what was read.
    void SetPictureOptionsSource(std::function<PictureOptions()> source) { m_pictureOptionsSource = std::move(source); }
    // The folder of the file last placed into a frame; it is the preference "LastTakePath".
    void SetLastPictureFolder(const QString& folder) { SetLastTakePath(folder); }
    QString GetLastPictureFolder() const { return m_lastTakePath; }

private:
    // The view's options into settings (the album's own, or a copy to be written).
    void TakeViewPictureOptions(AlbumSettings& settings) const;
    std::function<PictureOptions()> m_pictureOptionsSource;

public:
    // ---- end of joining block --------------------------------------------------------------
    // ---- Joining: the album view's reach of the work photo store (pictures swapped, a cut
    // picture's file name asked, a frame's photo tested for emptiness); null while none is set.
    CItemDefinitionTable* GetWorkPhotoStore() const { return m_workPhotoStore; }
    // ---- end of joining block --------------------------------------------------------------

private:
    // Joining points with the classes other parts of the program provide.
    // The album settings file: 1 read (the members it holds set), 0 damaged or cut short, -1
    // missing or unreadable.
    int ReadAlbumSettings(const QString& path);
    // 1 written whole (a temporary file renamed over the old one), 0 failed.
    int WriteAlbumSettings(const QString& path);
    void FillAlbumSettings(AlbumSettings& settings) const;
    void TakeAlbumSettings(const AlbumSettings& settings);
    // The database file name of the album of the work that is current (the master album).
    QString CurrentAlbumFileName() const;
    // Keeps "Changer.dat" (the albums of a work) with the save; 1 done.
    int SaveAlbumSet();
    // The standard the album's settings name, through the standard chooser; when they name none
    // (or it is not listed), the shipped edition of the photo standard.
    void ApplyAlbumStandard();

    // A posted notice's record, freed by a call queued behind the notice for the same receiver:
    // the receiver has had the notice by then (or is gone, and the call with it), and a later
    // notice never overwrites what an earlier one carries.
    template <typename T>
    static void PostOwnedTo(QObject* receiver, unsigned message, qintptr wParam, const std::shared_ptr<const T>& record)
    {
        PostMessageTo(receiver, message, wParam, reinterpret_cast<qintptr>(record.get()));
        QMetaObject::invokeMethod(receiver, [record] {}, Qt::QueuedConnection);
    }

    // The settings file's copy inside the album folder, saved with the album's files.
    QString SettingsCopyPath() const;
    int SettleSettingsCopy(const QString& infoFile);
    int StartFileStore(const QString& folder);
    // A failure of the album folder's backup (message id: the repair, the backup) shown with the
    // full disk named when that was the cause: the folder, the room left and needed, and what
    // follows once room is made (opening: the work opens; else: the next opening puts it back).
    void ShowAlbumRoomShort(int messageId, const QString& folder, bool opening);
    // Room for a save in folder: when it is short, 62574 with the folder, the room left and
    // needed and what to do (error icon), as the import and the close say it; nothing is written.
    static bool HasRoomToSave(const QString& folder, qint64 needed);
    // A folder that takes no new file (made read-only, or a read-only disk): the line naming it;
    // empty when it can be written.
    static QString UnwritableFolderNote(const QString& folder);
    // For a save into folder: when it takes no new file, the message naming it and saying that
    // the changes stay open (error icon); nothing is written.
    static bool CanWriteToSave(const QString& folder);
    // The detail screen's texts that could not be written, written now with their rows (a save
    // does it before it commits); false, said with the cause, when one cannot be written still
    // (the texts are kept).
    bool WriteUnwrittenTexts();
    // After a save: the "SV_" copies of these files (full paths) were not taken, the full disk
    // named when that was the cause.
    void ShowSafetyCopiesNotTaken(const QString& folder, const QStringList& files);
    // The work's databases and the album file read whole (vidavudoc_damaged.cpp): 1 yes, 2 after
    // a damaged one was replaced by its safety copy, 0 refused (the user was told).
    int CheckWorkFiles(const QString& folder);
    // One of them: named with its reason when it cannot be used, its readable safety copy
    // offered; what: what does not open when the user refuses ("この工事"). Results as above.
    // readOnlyOpening: a file whose index fault cannot be mended where it lies opens read as it is
    // (the opening then opens the work read-only); else it is refused.
    int CheckWorkFile(const QString& path, const QString& what, bool readOnlyOpening = true);
    // Drops the note a new album's making keeps in its folder until its information file is
    // written (vidavudoc_files.cpp): an album that opens through that file is whole.
    static void ForgetAlbumMaking(const QString& folder);
    // The work's files whose journal this opening set aside unplayed (CheckWorkFiles): each is
    // read whole by CheckWorkFile.
    QSet<QString> m_journalsSetAside;
    // Files of the work whose indexes this opening made again from their tables, each a line
    // for the user; said in one note (TellIndexesMended) and emptied.
    QStringList m_indexesMended;
    void TellIndexesMended();
    // Files whose only fault is an index that this opening could not mend where they lie (this
    // user may only read them, a read-only medium, a full disk): read as they are, the work
    // opened read-only (CheckWorkFiles sets it; the opening reads it after).
    QStringList m_unmendedIndexes;
    // A database of the work that is gone or is no file (a folder, a pipe, a link whose file is
    // gone; reason says which): named, and its safety copy offered in its place. 0 refused or
    // no copy (the work is not opened); 2 the copy is in place.
    // head: a line before the file's name ("アルバムが見つかりません。" for the album file).
    int PutBackMissingWorkFile(const QString& path, const QString& reason, const QString& what, const QString& head = {});
    // The work's main album file that is gone or is no file, named as the databases are, its
    // safety copy offered: the master album's name (prefix) once it is in place again; empty when
    // the user was told it does not open (62518 when the work never had one).
    QString PutBackMissingAlbumFile(const QString& folder);
    // Another program working on the work's files (its databases and album files held): named,
    // true then. Asked before the opening repairs or replaces anything of the folder.
    bool ShowOtherProgramOnWork(const QString& folder) const;
    // Offers the readable backup `copy` in place of path after `text` (what is wrong with it);
    // `kept` names what stands there now, kept as ".damaged". 2 put back, 0 not (said why).
    // openByDefault: はい is the default answer (the copy holds the work's last save, as the
    // start has said it opens), else いいえ. keepOnNo: いいえ opens with what stands there (1), for
    // a whole file that may have been put there on purpose.
    int OfferBackupCopy(const QString& path, const QString& copy, QString text, const QString& kept, const QString& what,
                        bool openByDefault = false, bool keepOnNo = false);
    // The open album's file when it was removed or replaced (another file moved or linked to its
    // name) since the album database was opened on it; empty while it is the same file.
    QString AlbumFileGone() const;
    // From now on, the first row the work's databases write marks the session as changed in the
    // album folder's backup (after an opening and after each save).
    void ArmChangeMark();
    // The album's settings as a save writes them, without those of how the album is shown (view
    // mode, panes, paging, window places, last folders) and the delivery dialogs' options.
    QByteArray WorkSettings() const;
    // At a close without a change of the work: how the album was shown (view mode, panes, paging,
    // window places) and the delivery's options written into its settings files, unasked;
    // nothing said when they cannot be.
    void KeepViewSettings();
    // When another program holds one of the work's files: the message (error icon) naming it,
    // with what to do; true then (the caller stops before anything is written or read).
    bool ShowWorkFileHeld(int messageId) const;
    // The message (error icon) with WorkFailureCause below it.
    void ShowWorkFailure(int messageId) const;
    // The work's databases that have no safety copy yet (a database the work has not opened
    // through the pool so far, as the work information's) get their opening copy ("OP_"), so
    // that a damaged one has a copy to be put back from at the next start.
    // prefix: "OP_" at the opening, "SV_" after a save (the saved state of a file no save wrote).
    void TakeFirstSafetyCopies(const QString& folder, const QString& prefix = QStringLiteral("OP_"));
    // The files CheckWorkFiles reads: the work's databases and the album file.
    QStringList WorkFileNames(const QString& folder) const;
public:
    // Why writing the open work failed, as message lines, the first cause found: its folder
    // gone, a database of it removed or replaced under it, another program holding one of its
    // files, a full disk (with the folder and the room), a folder that takes no new file. Each
    // ends with what to do; empty when none of these is the cause.
    QString WorkFailureCause() const;
    // The name of the work's main album file ("ALBUM00.ZAZOREDOZI") when the folder shows that
    // the work had one that is gone or is no file now: its safety copies in "Backup" name it, or
    // something else stands under its name. Empty when the folder holds no trace of one.
    static QString AlbumFileTheWorkHad(const QString& folder);
    // Whether the album folder holds a work of this program (its album file, or a trace of one
    // that is gone) and no main file of the older program: such a folder is never data to
    // convert.
    static bool HoldsWorkOfThisProgram(const QString& folder);
    // Why a save committed nothing: a side file of the engine (path, a "-wal") that another
    // program put beside a file of the open work.
    static QString StraySideFileNote(const QString& path);
    // The work's album information file gone or no file (a folder, a pipe, a link to nothing)
    // while its album folder holds the work: named, and its copy in the album folder offered in its
    // place (what stands there kept beside it). 1 when the file is in place again, 0 when the user
    // was told the work does not open. The file is never opened before it is a regular one.
    int PutBackMissingInfoFile(const QString& infoFile);
    // A link standing at the name of one of the work's own folders or files (to another work's,
    // or anywhere): named, and set aside as "<name>.link" (numbered when taken), so that nothing is
    // read from it or written through it; the work makes its own anew. False when it could not
    // be set aside (named so).
    static bool SetAsideLink(const QString& path, bool folder);
private:
    // At a clean close: the work's files noted as left whole (databasefilecheck.h).
    void NoteWorkFilesLeftWhole();
    // The owner's start gives the owner and the folder's group their rights on what the programs
    // made in the work (CWorkOwnFiles): the files the records name before the databases are read
    // at once; the others that lack them are kept for GiveRecordedFilesTheirRights.
    int MakeAlbumWritable(const QString& folder, const QString& infoFile);
    // Once the photo table and the album read: those of the kept files their rows name.
    void GiveRecordedFilesTheirRights();
    void ResetAlbumState();
    // Album creation (vidavudoc_create.cpp).
    int PreUpdateAlbumFile(const QString& name);
    void CreatePendingAlbums();
    void CopyPendingAlbums();
    void DeletePendingAlbums();
    bool FrameShowsWorkPhoto(qint32 xmlId) const;

    CAlbumDatabase m_albumDatabase;
    // The settings file's values the document keeps no member of.
    AlbumSettings m_settings;
    qint32 m_standardId = 0;
    CAlbumPageIndex m_pageIndex;
    std::unique_ptr<CAlbumPageStore> m_pageStore;
    std::unique_ptr<CLayoutCache> m_layoutCache;
    QString m_albumItemPath;
    CPhotoSaveAsideStore m_fileStore;
    QString m_pathName;
    QString m_lastTakePath;
    ViewState m_viewState;
    int m_chosenScreenMode = 0;
    int m_albumViewKind = 3;  // the view mode an album opens in, one-tier sorting until one is chosen
    bool m_albumViewActive = false;
    int m_thumbnailSizeIndex = 0;
    bool m_workTypeSetChosen = false;
    bool m_albumCreated = false;
    int m_albumModeLayout = 0;
    bool m_autoSave = false;
    int m_autoSaveMinutes = 10;
    bool m_autoSaveConfirm = false;
    int m_photoTitleLink = 0;
    int m_photoTitleLevel = 1;
    int m_thumbnailText = 1017;
    int m_sortFileUpdate = 0;
    int m_showAllPhotos = 0;
    int m_picJapGetFileName = 0;
    int m_fileTakeDate = 1;
    int m_checkHash = 0;
    int m_checkResult = 0;
    int m_omitCategory = 0;
    int m_outputPicCompress = 0;
    QString m_outputPixelSelect;
    QString m_outputFileSizeSelect;
    int m_photoMoveMode = 2;
    int m_fileDialogRect[4] = {0, 0, 0, 0};
    bool m_busy = false;
    bool m_albumBusy = false;
    QString m_standardFolder;
    QString m_standardDbName;
    QString m_standardXmlFolder;
    QString m_dateDataFormat;
    CAlbumSet m_albumSet;
    CItemDefinitionTable* m_workPhotoStore = nullptr;
    std::function<void()> m_workStoreKeyer;
    void KeyWorkPhotoStore()
    {
        if (m_workStoreKeyer) m_workStoreKeyer();
    }
    QString m_albumFolder;
    int m_drawingTitleLink = 0;
    int m_autoSaves = 0;
    qint32 m_paneFolder[2] = {0, 0};
    qint32 m_paneFirstVisible[2] = {-3, -3};
    CategoryFolderValues m_categoryPath;
    QString m_selectedDate;
    qint32 m_selectedPointId = -1;
    QString m_selectedPointName;
    SortFolderInfo m_folderInfo;
    qint32 m_dragSource = 0;
    const QList<ItemDefinition>* m_shownItems = nullptr;
    QPointer<QObject> m_treeViews[2];
    QPointer<QObject> m_photoLists[2];
    bool m_sortPanesBuilt = false;
    int m_shownSortRows = 0;
    int m_paneUpdates = 1;
    QPointer<QObject> m_detailDialog;
    // The notices the tree views read through lParam; held here as the messages may be queued.
    SortPaneNotice m_dateNotice, m_categoryNotice, m_pointNotice;
    QString m_photoListText;
    bool m_deleteExif = false;
    bool m_editExifDate = false;
    QList<TextPair> m_checkPairs;
    QSet<qint32> m_buildingTypeStandards;
    QString m_paneSearchText[2];
    void LoadCheckPairs();
    void LoadBuildingTypeStandards();
    QString m_changedPhotoIds;
    QString m_shownFolderPath;
    QString m_panoramaPaths[2];
    QString m_albumFolderTitle;
    QStringList m_skippedCustomFolders;
    int m_lockFd = -1;
    // Files of the album folder (relative: "name", "small/name", "textDraw/name") that lack the
    // rights the owner's start gives, not named by the records read before the databases.
    QStringList m_filesLackingRights;
    QSet<QString> m_smallImagesLookedAt;
    QHash<QString, UnwrittenText> m_unwrittenTexts;
    bool m_modified = false;
    // The change note of the pool took a change since the opening or the last save (set on the
    // thread that wrote the row).
    std::atomic<bool> m_changeNoted{false};
    // WorkSettings at the opening or the last save.
    QByteArray m_workSettingsAsSaved;
    int m_readOnly = 0;
    int m_notYetIndexed = 0;
    int m_createdThisRun = 0;
    bool m_launcherDialogOpen = false;
    // File commands.
    QString m_nextAlbumPath;
    bool m_autoSaving = false;
    class CWaitProgressDlg* m_applyWait = nullptr;  // the wait dialog of ApplyAlbumSetChanges
    void StepApplyWait();
    int CreateFirstPage(qint32 libraryCode, int messageId);
    // The save's steps after the launcher's question: -16 without room (only the launcher's
    // index values written), 0 saved, -1 the save failed (vidavudoc_autosave.cpp).
    int SaveForLauncher();
};
