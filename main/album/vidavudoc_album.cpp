// The album document: opening an album from its information file and folder, the folder lock
// and the album database with its page store, layout cache and page index.
#include "vidavudoc.h"
#include "wholefilewrite.h"

#include "albumchooserdlg.h"
#include "albumdatabasecreator.h"
#include "appcontext.h"
#include "clsquorlan.h"
#include "database.h"
#include "commandids.h"
#include "customtreesetup.h"
#include "daodatabasepool.h"
#include "databasefilecheck.h"
#include "fileutils.h"
#include "folderlisting.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "regularfile.h"
#include "resourcestrings.h"
#include "standardchange.h"
#include "standardchoice.h"
#include "standardlisttable.h"
#include "standardselectdlg.h"
#include "stringtable.h"
#include "waitcursor.h"
#include "worklock.h"
#include "workownfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kMasterSuffix = QStringLiteral("ZAZOREDOZI");
const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
const QString kStandardEdition = QStringLiteral("令和5年3月");

int g_folderChecks = 50;
int g_folderCheckMs = 500;

// The first "*.ZAZOREDOZI" of the folder whose title ends in "00"; its title, or empty. A kept
// copy of the save-aside store is never the album.
QString FindMasterPrefix(const QString& folder)
{
    const QString file = CPhotoSaveAsideStore::MainAlbumFile(folder, kMasterSuffix);
    return file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
}

bool SameFileContent(const QString& a, const QString& b)
{
    const std::unique_ptr<QFile> fa = OpenRegularFile(a), fb = OpenRegularFile(b);
    if (!fa || !fb) return false;
    return fa->size() == fb->size() && fa->readAll() == fb->readAll();
}

}  // namespace

void CVidavuDoc::SetFolderWaitForTesting(int checks, int intervalMs)
{
    g_folderChecks = checks;
    g_folderCheckMs = intervalMs;
}

// ---- joining points --------------------------------------------------------------------------

// The members the settings file keeps, in and out of its value; what the document does not keep
// itself stays in m_settings so a save writes back what the opening read.
void CVidavuDoc::FillAlbumSettings(AlbumSettings& s) const
{
    s.filePickerRect[0] = m_fileDialogRect[0];
    s.filePickerRect[1] = m_fileDialogRect[1];
    s.filePickerRect[2] = m_fileDialogRect[2];
    s.filePickerRect[3] = m_fileDialogRect[3];
    s.standardId = m_standardId;
    s.changeFileDate = m_sortFileUpdate;
    s.albumCreated = m_albumCreated ? 1 : 0;
    s.viewKind = m_albumViewKind;
    s.picJapFileName = m_picJapGetFileName;
    s.lastTreeMode = m_viewState.currentTreeMode;
    s.upperTreeMode = m_viewState.upperTreeMode;
    s.lowerTreeMode = m_viewState.lowerTreeMode;
    s.activePane = m_viewState.activePane;
    s.paneRows = m_viewState.screenMode;
    s.workTypeSetChosen = m_workTypeSetChosen ? 1 : 0;
    s.photoTitleLinked = m_photoTitleLink;
    s.photoTitleItem = m_photoTitleLevel;
    s.drawingTitleLinked = m_drawingTitleLink;
    s.omitCategory = m_omitCategory;
    s.outputPicCompress = m_outputPicCompress;
    s.outputPixelSelect = m_outputPixelSelect;
    s.outputFileSizeSelect = m_outputFileSizeSelect;
    s.importDateSource = m_fileTakeDate;
    s.thumbnailText = m_thumbnailText;
    s.photoMoveMode = m_photoMoveMode;
    s.albumDisplayMode = m_albumModeLayout;
    s.checkHash = m_checkHash;
    s.checkResult = m_checkResult;
    s.autoSaveEnabled = m_autoSave ? 1 : 0;
    s.autoSaveConfirm = m_autoSaveConfirm ? 1 : 0;
    s.autoSaveMinutes = m_autoSaveMinutes;
}

void CVidavuDoc::TakeAlbumSettings(const AlbumSettings& s)
{
    m_settings = s;
    for (int i = 0; i < 4; ++i) m_fileDialogRect[i] = s.filePickerRect[i];
    m_standardId = s.standardId;
    m_sortFileUpdate = s.changeFileDate;
    m_albumCreated = s.albumCreated != 0;
    m_albumViewKind = s.viewKind;
    m_picJapGetFileName = s.picJapFileName;
    m_viewState.currentTreeMode = s.lastTreeMode;
    m_viewState.upperTreeMode = s.upperTreeMode;
    m_viewState.lowerTreeMode = s.lowerTreeMode;
    m_viewState.activePane = s.activePane;
    m_viewState.screenMode = s.paneRows;
    m_workTypeSetChosen = s.workTypeSetChosen != 0;
    m_photoTitleLink = s.photoTitleLinked;
    m_photoTitleLevel = s.photoTitleItem;
    m_drawingTitleLink = s.drawingTitleLinked;
    m_omitCategory = s.omitCategory;
    m_outputPicCompress = s.outputPicCompress;
    m_outputPixelSelect = s.outputPixelSelect;
    m_outputFileSizeSelect = s.outputFileSizeSelect;
    m_fileTakeDate = s.importDateSource;
    m_thumbnailText = s.thumbnailText;
    m_photoMoveMode = s.photoMoveMode;
    m_albumModeLayout = s.albumDisplayMode;
    m_checkHash = s.checkHash;
    m_checkResult = s.checkResult;
    m_autoSave = s.autoSaveEnabled != 0;
    m_autoSaveConfirm = s.autoSaveConfirm != 0;
    m_autoSaveMinutes = s.autoSaveMinutes;
}

int CVidavuDoc::ReadAlbumSettings(const QString& path)
{
    AlbumSettings s = m_settings;
    FillAlbumSettings(s);
    s.ResetViewValues();
    // ---- album view: the Exif warning's flag is the album's own; a file without it shows it.
    s.imageDrawOption = 0;
    // ---- end of the album view's block
    // A file that fails leaves every value as it was.
    switch (CAlbumSettingsFile::ReadFile(path, &s)) {
    case CAlbumSettingsFile::Ok:
        TakeAlbumSettings(s);
        return 1;
    case CAlbumSettingsFile::CannotOpen:
        return -1;
    default:
        return 0;
    }
}

CVidavuDoc::PictureOptions CVidavuDoc::GetPictureOptions() const
{
    PictureOptions o;
    o.centring = m_settings.photoCentring;
    o.trim = m_settings.autoTrim;
    o.ratioHeight = m_settings.partialZoomRatio[0];
    o.ratioWidth = m_settings.partialZoomRatio[1];
    o.ratioFixed = m_settings.partialZoomRatioFixed;
    return o;
}

// The view's options become the settings' before they are written, so the view takes back what
// it showed when it starts on the album again.
void CVidavuDoc::TakeViewPictureOptions(AlbumSettings& settings) const
{
    if (!m_pictureOptionsSource) return;
    const PictureOptions o = m_pictureOptionsSource();
    settings.photoCentring = o.centring;
    settings.autoTrim = o.trim;
    settings.partialZoomRatio[0] = o.ratioHeight;
    settings.partialZoomRatio[1] = o.ratioWidth;
    settings.partialZoomRatioFixed = o.ratioFixed;
}

int CVidavuDoc::WriteAlbumSettings(const QString& path)
{
    TakeViewPictureOptions(m_settings);
    AlbumSettings s = m_settings;
    FillAlbumSettings(s);
    return CAlbumSettingsFile::WriteFile(path, s) == CAlbumSettingsFile::Ok ? 1 : 0;
}

// The open album of the work's set: its database and text files carry its suffix.
QString CVidavuDoc::CurrentAlbumFileName() const { return m_albumItemPath + m_albumSet.GetCurrentAlbumSuffix(); }

int CVidavuDoc::SaveAlbumSet() { return m_albumFolder.isEmpty() ? 0 : m_albumSet.Save(m_albumFolder); }

qint32 ShippedStandardId()
{
    CStandardListTable table;
    table.SetFolder(ProgramFolder() + QStringLiteral("/XML/Tree/Template/"));
    if (table.OpenOrdered(dbOpenSnapshot, dbReadOnly) != 0) return 0;
    qint32 id = 0;
    for (int i = 0, n = table.GetRecordCount(); i < n && id == 0; ++i, table.MoveNext()) {
        StandardRecord r;
        if (table.ReadStandard(&r) == 0 && r.StandardName.trimmed() == kStandardName && r.IssueYear.trimmed() == kStandardEdition)
            id = r.StandardID;
    }
    table.CloseRecordset(1);
    return id;
}

bool HasChosenStandard(const CVidavuDoc& doc) { return doc.GetStandardId() > 0 && doc.HasStandard(); }

void CVidavuDoc::ApplyAlbumStandard()
{
    if (m_standardId != 0) {
        CStandardSelectDlg chooser(this);
        if (chooser.ApplyStandard(0) == CStandardSelectDlg::kChanged) return;
    }
    // The shipped edition with its folders and date format; the album's own id stays as read.
    if (const qint32 shipped = ShippedStandardId()) {
        const qint32 own = m_standardId;
        m_standardId = shipped;
        const int applied = CStandardSelectDlg(this).ApplyStandard(0);
        m_standardId = own;
        if (applied == CStandardSelectDlg::kChanged) return;
    }
    if (HasStandard()) return;
    SetStandard(ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/") + kStandardName + QLatin1Char('/') + kStandardEdition,
                kStandardName + kStandardEdition);
}

void CVidavuDoc::SetDateDataFormat(const QString& format)
{
    m_dateDataFormat = format;
    m_pageStore->SetStandardDateFormat(format);
}

void CVidavuDoc::SetWorkPhotoStore(CItemDefinitionTable* store, std::function<void()> keyer)
{
    m_workPhotoStore = store;
    m_workStoreKeyer = std::move(keyer);
    m_pageStore->SetItemDefinitions(store);
}

void CVidavuDoc::OnSelectStandard()
{
    if (m_albumFolder.isEmpty()) return;
    if (m_readOnly || !HasStandard()) {
        CStandardSelectDlg chooser(this);
        if (chooser.DoModal() == CStandardSelectDlg::kChanged && !m_readOnly) SetModifiedFlag(true);
        return;
    }
    // A change of standard converts the work's databases: saved first, converted aside, put in
    // place whole and saved again under the new standard (standardchange.h).
    StandardChangeHost host;
    host.document = this;
    host.dataFolder = m_albumFolder;
    host.save = [this] { return SaveForLauncher(); };
    host.releaseDatabases = [] {
        if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) pool->CloseAll();
    };
    host.recordStandard = [this] { return SaveForLauncher(); };
    // The panes' trees and lists stand on the databases the change closed: built again at once.
    host.rebuildViews = [] {
        if (CAppContext* app = GetAppContext()) app->RebuildPanes();
    };
    RunStandardChange(host);
}

int CVidavuDoc::ChooseAlbum(std::function<qint32()> layoutChooser)
{
    if (m_albumFolder.isEmpty()) return 0;
    const qint32 before = m_albumSet.GetCurrentAlbumId();
    CAlbumChooserDlg chooser;
    chooser.SetAlbumSet(&m_albumSet);
    chooser.SetLayoutChooser(std::move(layoutChooser));
    if (chooser.DoModal() != IDOK) return 0;
    if (!m_readOnly) SetModifiedFlag(true);
    if (ApplyAlbumSetChanges()) return m_albumSet.GetCurrentAlbumId() != before ? 1 : 0;
    // The chosen album cannot be opened: the one that was open comes back.
    if (m_albumSet.GetCurrentAlbumId() == before) return 0;
    m_albumSet.SetCurrentAlbum(before);
    PreUpdateAlbumFile(CAlbumSet::fileName());
    m_albumSet.Save(m_albumFolder);
    m_pageStore->SetTextFileSuffix(m_albumSet.GetCurrentTextSuffix());
    if (OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), IDS_ALBUM_OPEN_FAILED)) m_pageIndex.Paginate(1, 1);
    return 0;
}

// ---- lock --------------------------------------------------------------------------------------

void CVidavuDoc::SayAlbumInUse(const QString& lockPath)
{
    const QString holder = WorkLockHolder(lockPath);
    MessageBoxEx(StringTable::text(IDS_ALBUM_IN_USE) + (holder.isEmpty() ? QString() : QStringLiteral("\n%1が開いています。").arg(holder)),
                 MB_OK | MB_ICONINFORMATION);
}

int CVidavuDoc::LockAlbumFolder(const QString& folder)
{
    UnlockAlbumFolder();
    const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("album.pck")));
    struct stat before {};
    const bool made = ::lstat(name.constData(), &before) != 0;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The others of a group that shares the work take the lock as its maker does.
    if (fd >= 0 && made) TakeModeAndGroupOf(fd, folder);
    // An album on read-only media is locked through a file opened for reading.
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // An advisory lock: another copy (or document) holding it keeps us out; a holder that
    // crashed holds nothing any more.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        SayAlbumInUse(QFile::decodeName(name));
        return 0;
    }
    m_lockFd = fd;
    NoteWorkLockHolder(fd);
    return 1;
}

void CVidavuDoc::UnlockAlbumFolder()
{
    if (m_lockFd < 0) return;
    ForgetWorkLockHolder(m_lockFd);
    ::close(m_lockFd);
    m_lockFd = -1;
}

// ---- album database ----------------------------------------------------------------------------

int CVidavuDoc::OpenAlbumDatabase(const QString& folder, const QString& fileName, int messageId)
{
    const QString program = ProgramFolder();
    m_albumDatabase.SetUserFolder(WritableProgramSubfolder(QStringLiteral("User")));
    m_albumDatabase.SetTemplateFolder(program + QStringLiteral("/Template"));
    LoadCheckPairs();
    bool ok = m_albumDatabase.OpenAlbum(folder, fileName, 0);
    if (ok) ok = m_pageStore->Open(1) == 1;
    // The album's rows count for the session's change mark as the work databases' do.
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool(); ok && pool)
        if (const std::shared_ptr<db::Database> album = m_albumDatabase.component()->database(1)) pool->WatchRowsOf(*album);
    if (ok) ok = m_layoutCache->OpenTables() == 1;
    if (!ok) {
        m_layoutCache->CloseTables();
        m_pageStore->Close(1);
        m_albumDatabase.CloseAlbum(false);
        if (messageId) ShowWorkFailure(messageId);
        return 0;
    }
    return 1;
}

int CVidavuDoc::CloseAlbumDatabase(int commit, int messageId, int keepPool)
{
    m_pageStore->Close(1);
    m_layoutCache->CloseTables();
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool())
        if (const std::shared_ptr<db::Database> album = m_albumDatabase.component()->database(1)) pool->WatchRowsOf(*album, false);
    if (!m_albumDatabase.CloseAlbum(commit != 0)) {
        if (messageId) ShowWorkFailure(messageId);
        return 0;
    }
    if (keepPool) return 1;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (commit) {
        // The rows and the album folder's files of one save: the store is settled with the commit.
        const int r = pool ? pool->CommitAndSettle(m_fileStore) : 1;
        if (r == DAO_FAILED || r == DAO_NOT_WHOLE) {
            if (messageId) ShowWorkFailure(messageId);
            return 0;
        }
        return 1;
    }
    if (pool && pool->IsInTransaction()) pool->RollbackAll();
    return 1;
}

// ---- opening -----------------------------------------------------------------------------------

QString CVidavuDoc::SettingsCopyPath() const
{
    return m_albumFolder.isEmpty() ? QString() : QDir(m_albumFolder).filePath(m_albumFolderTitle + QStringLiteral(".pex"));
}

// The copy inside the album folder is saved and put back with the album's files; after a save
// that a kill cut short it is the one that belongs to the album's rows.
int CVidavuDoc::SettleSettingsCopy(const QString& infoFile)
{
    const QString copy = SettingsCopyPath();
    if (copy.isEmpty() || !QFileInfo(copy).isFile() || SameFileContent(copy, infoFile)) return 1;
    // A damaged copy must not replace a good file: put back only one that reads whole. An empty
    // copy reads as "all defaults", which a save never writes; it is taken only when the file
    // itself does not read.
    AlbumSettings probe;
    if (CAlbumSettingsFile::ReadFile(copy, &probe) != CAlbumSettingsFile::Ok) return 1;
    if (QFileInfo(copy).size() == 0 && CAlbumSettingsFile::ReadFile(infoFile, &probe) == CAlbumSettingsFile::Ok &&
        QFileInfo(infoFile).size() > 0)
        return 1;
    return CopyWholeFile(copy, infoFile) ? 1 : 0;
}

int CVidavuDoc::StartFileStore(const QString& folder) { return CDaoDatabasePool::OpenFileStore(m_fileStore, folder) == 1 ? 1 : 0; }

namespace {
using Place = CWorkOwnFiles::Place;

// Whether an entry lacks what the start gives the programs' own: the owner's read and write bits
// (a folder's search bit), and where the folder is shared by a group, its group and the group's
// rights as the folder gives them.
bool LacksRights(const struct stat& st, const struct stat& folder)
{
    const mode_t old = st.st_mode & 07777;
    const mode_t owner = S_IWUSR | S_IRUSR | (S_ISDIR(st.st_mode) ? S_IXUSR : 0);
    if ((old | owner) != old) return true;
    const bool shared = (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_ISVTX);
    const mode_t given = folder.st_mode & (S_ISDIR(st.st_mode) ? (S_IRGRP | S_IWGRP | S_IXGRP | S_ISGID) : (S_IRGRP | S_IWGRP));
    return shared && !(st.st_gid == folder.st_gid && (old | given) == old);
}

// Gives an entry the programs made those rights; nothing is written when it has them already.
// The group of a folder shared by a group gets back its rights on what an earlier build left
// without them, also files written in place (the databases) that no whole-file save replaces.
bool GiveEntryItsRights(int folderFd, const char* name, const struct stat& st, const struct stat& folder)
{
    const mode_t old = st.st_mode & 07777;
    const mode_t mode = old | S_IWUSR | S_IRUSR | (S_ISDIR(st.st_mode) ? S_IXUSR : 0);
    if (mode != old && ::fchmodat(folderFd, name, mode, 0) != 0) return false;
    struct stat now = st;
    now.st_mode = (st.st_mode & ~07777) | mode;
    GiveFolderGroupItsRights(folderFd, name, now, folder);
    return true;
}

// The records read before the databases, read only once a file lacks its rights (a work that
// needs nothing given back lists its folder no second time).
class OwnFilesOnDemand {
public:
    explicit OwnFilesOnDemand(const QString& folder) : m_folder(folder) {}
    const CWorkOwnFiles& get()
    {
        if (!m_own) m_own.emplace(m_folder, FindMasterPrefix(m_folder), QFileInfo(QDir::cleanPath(m_folder)).fileName() + QStringLiteral(".pex"));
        return *m_own;
    }

private:
    QString m_folder;
    std::optional<CWorkOwnFiles> m_own;
};

// Everything below an open folder (the descriptor is taken over), one status call per entry and
// no path built: an album folder holds a photo and a small image per photo. What the records
// read so far name gets its rights; the other files of this user's that lack them are kept in
// *lacking (relative to the album folder, under below) for the records read later; a folder
// the programs did not make is not entered. Links are left as they are; a folder that cannot be
// listed has nothing to change.
bool MakeWritableBelow(int folderFd, Place place, OwnFilesOnDemand& own, const QString& below, QStringList* lacking)
{
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return true;
    }
    bool ok = true;
    struct stat folder {};
    if (::fstat(::dirfd(dir), &folder) != 0) folder.st_mode = 0;
    while (ok) {
        const dirent* e = ::readdir(dir);
        if (!e) break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        const bool isDir = S_ISDIR(st.st_mode);
        if (!isDir && !S_ISREG(st.st_mode)) continue;
        // A file that has its rights pays no judgement (a work that needs nothing given back
        // pays nothing per photo).
        if (!isDir && !LacksRights(st, folder)) continue;
        const QString name = QFile::decodeName(e->d_name);
        if (isDir ? !CWorkOwnFiles::IsOwnFolder(place, name) : !own.get().Holds(place, name, false)) {
            if (!isDir && st.st_uid == ::geteuid()) *lacking << below + name;
            continue;
        }
        ok = GiveEntryItsRights(::dirfd(dir), e->d_name, st, folder);
        if (ok && isDir) {
            const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) ok = MakeWritableBelow(sub, CWorkOwnFiles::Below(place, name), own, below + name + u'/', lacking);
        }
    }
    ::closedir(dir);
    return ok;
}
}  // namespace

int CVidavuDoc::MakeAlbumWritable(const QString& folder, const QString& infoFile)
{
    m_filesLackingRights.clear();
    const QByteArray native = QFile::encodeName(folder);
    // A medium that takes no writes (a write-protected card or stick, a share mounted read-only)
    // while its files keep their write bits: the work opens read-only, as one whose files are
    // marked so does.
    for (const QByteArray& place : {native, QFile::encodeName(infoFile)}) {
        struct statvfs medium;
        if (::statvfs(place.constData(), &medium) == 0 && (medium.f_flag & ST_RDONLY)) return 0;
    }
    struct stat st;
    struct stat holder {};
    if (::stat(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), &holder) != 0) holder.st_mode = 0;
    // Beside the album folder: its settings and its contents' note.
    for (const QString& beside : {infoFile, folder + QStringLiteral(".zaz")}) {
        const QByteArray name = QFile::encodeName(beside);
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) GiveFolderGroupItsRights(AT_FDCWD, name.constData(), st, holder);
    }
    if (::lstat(native.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (!GiveEntryItsRights(AT_FDCWD, native.constData(), st, holder)) return 0;
        if (S_ISDIR(st.st_mode)) {
            OwnFilesOnDemand own(folder);
            const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0 && !MakeWritableBelow(fd, Place::Album, own, QString(), &m_filesLackingRights)) return 0;
        }
    } else if (!SetAttributesTree(CFilePath(folder), FILE_ATTRIBUTE_NORMAL)) {
        return 0;
    }
    return SetAttributesTree(CFilePath(infoFile), FILE_ATTRIBUTE_NORMAL);
}

void CVidavuDoc::GiveRecordedFilesTheirRights()
{
    QStringList lacking;
    lacking.swap(m_filesLackingRights);
    if (lacking.isEmpty() || m_albumFolder.isEmpty() || m_readOnly) return;
    CWorkOwnFiles own(m_albumFolder, m_albumItemPath, m_albumFolderTitle + QStringLiteral(".pex"));
    QList<qint64> numbers;
    QStringList names;
    if (CDaoDatabase* photo = GetPooledFolderDatabase(m_albumFolder, QStringLiteral("Photo.mdb"))) {
        try {
            auto rs = photo->openRecordset(QStringLiteral("SELECT PhotoID, PhotoFileName, ThumbnailFileName FROM TBL_PHOTO_MAIN"));
            for (; !rs->isEOF(); rs->moveNext()) {
                numbers << rs->value(0).toLongLong();
                names << rs->value(1).toString() << rs->value(2).toString();
            }
            auto texts = photo->openRecordset(QStringLiteral("SELECT TextFileName FROM TBL_PHOTO_MNG_TEXT"));
            for (; !texts->isEOF(); texts->moveNext()) names << texts->value(0).toString();
        } catch (const std::exception&) {
            // A table that does not read names nothing: its files keep their rights.
        }
    }
    // A frame without a photo of its own keeps its files under its number negated.
    for (int i = 0; i < m_pageStore->GetItemCount(); ++i) numbers << -qint64(m_pageStore->GetItem(i));
    own.AddRecordedNames(names);
    own.AddRecordedNumbers(numbers);
    const QByteArray root = QFile::encodeName(m_albumFolder);
    for (const QString& relative : std::as_const(lacking)) {
        const qsizetype slash = relative.indexOf(u'/');
        const QString below = slash < 0 ? QString() : relative.left(slash);
        const QString name = relative.mid(slash + 1);
        const Place place = below.isEmpty() ? Place::Album : CWorkOwnFiles::Below(Place::Album, below);
        if (!own.Holds(place, name, false)) continue;
        const QByteArray folderName = below.isEmpty() ? root : root + '/' + QFile::encodeName(below);
        const int fd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat folder {}, st {};
        const QByteArray entry = QFile::encodeName(name);
        if (::fstat(fd, &folder) == 0 && ::fstatat(fd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            GiveEntryItsRights(fd, entry.constData(), st, folder);
        ::close(fd);
    }
}

void CVidavuDoc::ResetAlbumState()
{
    m_smallImagesLookedAt.clear();
    m_filesLackingRights.clear();
    m_unwrittenTexts.clear();
    m_albumFolder.clear();
    m_albumFolderTitle.clear();
    m_albumItemPath.clear();
    m_pathName.clear();
    m_modified = false;
}

bool CVidavuDoc::OnOpenDocument(const QString& path)
{
    CWaitCursor wait;
    if (!StringTable::contains(IDS_ALBUM_IN_USE)) RegisterMainProgramStrings();
    const QFileInfo given(path);
    if (given.suffix().compare(QLatin1String("pex"), Qt::CaseInsensitive) != 0) {
        MessageBoxId(IDS_NOT_ALBUM_INFO_FILE, MB_OK);
        return false;
    }
    const QString infoFile = given.absoluteFilePath();
    const QString folder = infoFile.left(infoFile.size() - 4);
    const QString backupFolder = folder + QStringLiteral("$BA$");
    RecoverOldSave(folder);

    // A copy started for a new album may still be making its folder.
    const QStringList args = QCoreApplication::arguments();
    const bool startedForNew = args.size() > 2 && args.value(1).compare(QLatin1String("/new"), Qt::CaseInsensitive) == 0;
    if (!startedForNew) {
        bool found = false;
        for (int check = 0; check < g_folderChecks && !found; ++check) {
            // The backup copy beside it holds only what changed since a save: without the folder
            // it would open as an empty work.
            found = QFileInfo(folder).isDir();
            if (!found && check + 1 < g_folderChecks) QThread::msleep(g_folderCheckMs);
        }
        if (!found) {
            MessageBoxEx(StringTable::text(IDS_ALBUM_FOLDER_NOT_FOUND) + QStringLiteral("\n「%1」\n").arg(QDir::toNativeSeparators(folder)) +
                             QStringLiteral("この工事のフォルダが移動または削除されました。元の場所に戻してから、もう一度開いてください。"),
                         MB_OK | MB_ICONERROR);
            return false;
        }
    }

    // Another copy that has it open comes to the front; this one does not open it a second time.
    if (CAppContext* app = GetAppContext())
        if (app->HandOverAlbumToOtherInstance(infoFile)) return false;

    if (!LockAlbumFolder(folder)) return false;
    // The note of replaced files is asked for every file and every copy of the opening.
    const ReplacedNoteReading replacedNote;
    const FolderListingReading listing;
    // Another program that got past the lock (its lock file was removed) still has the work's
    // files: nothing of the folder is repaired or replaced under it.
    if (ShowOtherProgramOnWork(folder)) {
        UnlockAlbumFolder();
        return false;
    }
    // A compaction of the program's own that a kill stopped between its renames: finished or
    // undone before any file of the work is looked for.
    RecoverStoppedCompactions(folder);
    RemoveLeftWriterTemporaries(folder);
    ForgetAlbumMaking(folder);

    // Put back a folder an earlier run left unsaved before anything of it is read. The new backup
    // is made once the work's files are known to read: nothing is made on disk while the
    // damaged-file question is up.
    const bool leftover = QFileInfo(backupFolder).isDir();
    int writable = MakeAlbumWritable(folder, infoFile);
    // The work's databases (written in place) and its folder this user cannot write (another's,
    // without the group's write right): named now, with their owner, and the work opens for
    // reading, rather than refusing the first change typed.
    if (writable) {
        QStringList unwritable;
        if (const QString note = UnwritableNote(folder); !note.isEmpty()) unwritable << note;
        // The work's databases by their names: the folder (a photo and a small image a photo) is
        // not listed again for them.
        for (const QString& name : WorkDatabaseNames())
            if (const QString note = UnwritableNote(QDir(folder).filePath(name)); !note.isEmpty()) unwritable << note;
        if (!unwritable.isEmpty()) {
            MessageBoxEx(unwritable.join(u'\n') + QStringLiteral("\nこの工事は読み取り専用で開きます。書き込めるようにしてから、もう一度開いてください。"),
                         MB_OK | MB_ICONEXCLAMATION);
            writable = 0;
        }
    }
    // A repair or backup that failed names what this user could not write (only its owner may
    // give it back: the owner's start does), else the room it lacked. A few lines, whatever the
    // folders hold: the box fits the screen.
    const auto showFailure = [&](int messageId) {
        QStringList owners;
        if (const QStringList unwritable = UnwritableNotes({folder, backupFolder, folder + QStringLiteral("$BA_")}, &owners); !unwritable.isEmpty())
            MessageBoxEx(StringTable::text(messageId) + u'\n' + unwritable.join(u'\n') + u'\n' +
                             QStringLiteral("「%1」がこのプログラムを一度起動してこの工事を開くと、書き込めるようになります。その後、もう一度開いてください。")
                                 .arg(owners.join(QStringLiteral("」「"))),
                         MB_OK | MB_ICONERROR);
        else
            ShowAlbumRoomShort(messageId, folder, true);
    };
    if (leftover) {
        if (CDaoDatabasePool::RepairFileStore(m_fileStore, folder) != 1) {
            showFailure(IDS_ALBUM_REPAIR_FAILED);
            UnlockAlbumFolder();
            return false;
        }
        // A run that ended without a save or a discard after changes: those are gone, and the
        // user hears so before working on the album again.
        if (m_fileStore.RestoredLeftover())
            MessageBoxEx(QStringLiteral("前回の作業は保存されずに終了しました。\n"
                                        "最後に保存した後の変更は反映されていません。最後に保存した状態で開きます。"),
                         MB_OK | MB_ICONEXCLAMATION);
    }
    auto fail = [&](int messageId) {
        if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
        // Nothing was changed: the backup goes again and the folder stays as it is.
        if (m_fileStore.IsBackupActive()) m_fileStore.ReleaseBackup();
        UnlockAlbumFolder();
        ResetAlbumState();
        return false;
    };

    m_albumFolder = QDir::cleanPath(folder);
    HoldWorkFolder(m_albumFolder);
    m_albumFolderTitle = QFileInfo(m_albumFolder).fileName();
    // The settings copy is one of the work's files: a link at its name is never read (a save that
    // changes nothing would not write over it either).
    if (const QString copy = SettingsCopyPath(); QFileInfo(copy).isSymLink() && !SetAsideLink(copy, false)) return fail(0);
    if (!SettleSettingsCopy(infoFile)) return fail(IDS_ALBUM_REPAIR_FAILED);
    // A new album's information file is still empty: the view mode chosen for its start stays.
    if (ReadAlbumSettings(infoFile) != 1) return fail(IDS_ALBUM_OPEN_FAILED);
    // ---- standard change: one stopped by a kill is finished or dropped before the databases
    // are read; a finished one's standard is kept in the settings at once.
    if (writable) {
        StandardChangeHost host;
        host.document = this;
        host.dataFolder = m_albumFolder;
        host.recordStandard = [this, infoFile] {
            return WriteAlbumSettings(SettingsCopyPath()) && WriteAlbumSettings(infoFile) ? 0 : 1;
        };
        RecoverStandardChange(host);
    }
    // ---- end of standard change

    QString prefix = FindMasterPrefix(folder);
    if (prefix.isEmpty()) prefix = PutBackMissingAlbumFile(folder);
    if (prefix.isEmpty()) return fail(0);
    m_albumItemPath = prefix;
    // The albums of the work; a set that cannot be read leaves the master album current.
    m_albumSet = CAlbumSet();
    m_albumSet.Load(m_albumFolder);
    // The album last open whose database is gone: the master album opens instead, and the user
    // learns which album is missing (its entry stays, its files may come back).
    if (m_albumSet.GetCurrentAlbumId() != 0 && !QFileInfo(QDir(m_albumFolder).filePath(CurrentAlbumFileName())).isFile()) {
        CAlbumSetEntry missing;
        m_albumSet.GetCurrentEntry(&missing);
        m_albumSet.SetCurrentAlbum(0);
        MessageBoxEx(QStringLiteral("アルバム「") + missing.name + QStringLiteral("」のファイルが見つかりません。") + CAlbumSet::masterAlbumName() +
                         QStringLiteral("を開きます。"),
                     MB_OK | MB_ICONEXCLAMATION);
    }
    m_pageStore->SetTextFileSuffix(m_albumSet.GetCurrentTextSuffix());
    // Nothing reads or copies a database of the work before it is known to read whole.
    if (CheckWorkFiles(folder) == 0) return fail(0);
    // An index fault that could not be mended where it lies: the work is read as it is.
    if (!m_unmendedIndexes.isEmpty()) writable = 0;
    // The backup of the album folder, of the files as they read now (a damaged one replaced by its
    // copy included).
    if (writable && !StartFileStore(folder)) {
        showFailure(IDS_ALBUM_BACKUP_FAILED);
        return fail(0);
    }
    m_readOnly = writable ? 0 : 1;
    if (CAppContext* app = GetAppContext()) app->SetReadOnlyMode(m_readOnly);
    if (writable) TakeFirstSafetyCopies(folder);
    // The work opens and saves, but no safety copy of it is taken: the user hears so at once.
    if (const QString backup = writable ? UnwritableBackupNote(folder) : QString(); !backup.isEmpty())
        MessageBoxEx(backup + QStringLiteral("\nこの工事は開いて保存できますが、バックアップ（Backup フォルダのコピー）は作れません。"
                                             "フォルダに書き込めるようにしてから、もう一度開いてください。"),
                     MB_OK | MB_ICONEXCLAMATION);

    if (!OpenAlbumDatabase(folder, CurrentAlbumFileName(), IDS_ALBUM_OPEN_FAILED)) return fail(0);
    // The opening copy of a database that did open.
    BackupDatabaseFile(QDir(folder).filePath(CurrentAlbumFileName()), QStringLiteral("OP_"), QStringLiteral("Backup"));
    m_pathName = infoFile;
    ApplyAlbumStandard();
    KeyWorkPhotoStore();
    m_pageIndex.Paginate(1, 1);
    GiveRecordedFilesTheirRights();

    // The custom sorting tree's first fill; the folders it could not copy are named once.
    QList<CategoryNodeRecord> skipped;
    m_skippedCustomFolders.clear();
    if (GetApplicationDatabasePool() && QFileInfo(QDir(folder).filePath(QStringLiteral("TreeFrm.mdb"))).isFile())
        CCustomTreeSetup::EnsureCustomTree(m_albumFolder, &skipped);
    for (const CategoryNodeRecord& r : skipped) m_skippedCustomFolders.append(r.Name);
    if (!m_skippedCustomFolders.isEmpty())
        MessageBoxEx(QStringLiteral("次の工種フォルダを仕分けフォルダに写せませんでした。\n") + m_skippedCustomFolders.join(QLatin1Char('\n')),
                     MB_OK | MB_ICONINFORMATION);

    SetModifiedFlag(!m_readOnly);
    ArmChangeMark();
    if (const int command = ViewModeCommand(m_albumViewKind))
        if (CAppContext* app = GetAppContext()) app->PostCommand(command);
    return true;
}
