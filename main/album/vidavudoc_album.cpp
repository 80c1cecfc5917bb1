// The album document: opening an album from its information file and folder, the folder lock
// and the album database with its page store, layout cache and page index.
#include "vidavudoc.h"

#include "appcontext.h"
#include "commandids.h"
#include "customtreesetup.h"
#include "daodatabasepool.h"
#include "fileutils.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "waitcursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kMasterSuffix = QStringLiteral("ZAZOREDOZI");
const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
const QString kStandardEdition = QStringLiteral("令和5年3月");

int g_folderChecks = 50;
int g_folderCheckMs = 500;

// The first "*.ZAZOREDOZI" of the folder whose title ends in "00"; its title, or empty.
QString FindMasterPrefix(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.") + kMasterSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files)
        if (fi.completeBaseName().endsWith(QLatin1String("00"))) return fi.completeBaseName();
    return {};
}

bool SameFileContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Replaces target by a copy of source as one rename, so a kill leaves the old or the new file.
bool CopyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(in.readAll());
    return out.commit();
}
}  // namespace

void CVidavuDoc::SetFolderWaitForTesting(int checks, int intervalMs)
{
    g_folderChecks = checks;
    g_folderCheckMs = intervalMs;
}

// ---- joining points --------------------------------------------------------------------------

// Joins the album settings file class when it comes. Until then the file is what that class
// reads as "all defaults" (an empty file); a file that does not begin with the first section's
// tag, or ends inside it, is damaged.
int CVidavuDoc::ReadAlbumSettings(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = f.read(4);
    if (head.isEmpty()) return 1;
    if (head.size() < 4) return 0;
    return head.endsWith('1') ? 1 : 0;
}

int CVidavuDoc::WriteAlbumSettings(const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    return f.commit() ? 1 : 0;
}

// Joins the albums of a work ("Changer.dat") when they come: the master album is current.
QString CVidavuDoc::CurrentAlbumFileName() const { return m_albumItemPath + QLatin1Char('.') + kMasterSuffix; }

int CVidavuDoc::SaveAlbumSet() { return 1; }

// Joins the standard chooser when it comes: an album whose settings name no standard works
// with the shipped edition of the photo standard.
void CVidavuDoc::ApplyAlbumStandard()
{
    if (IsKnownStandard()) return;
    SetStandard(ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/") + kStandardName + QLatin1Char('/') + kStandardEdition,
                kStandardName + kStandardEdition);
}

// ---- lock --------------------------------------------------------------------------------------

int CVidavuDoc::LockAlbumFolder(const QString& folder)
{
    UnlockAlbumFolder();
    const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("album.pck")));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // An advisory lock: another copy (or document) holding it keeps us out; a holder that
    // crashed holds nothing any more.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        MessageBoxId(IDS_ALBUM_IN_USE, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    m_lockFd = fd;
    return 1;
}

void CVidavuDoc::UnlockAlbumFolder()
{
    if (m_lockFd < 0) return;
    ::close(m_lockFd);
    m_lockFd = -1;
}

// ---- album database ----------------------------------------------------------------------------

int CVidavuDoc::OpenAlbumDatabase(const QString& folder, const QString& fileName, int messageId)
{
    const QString program = ProgramFolder();
    m_albumDatabase.SetUserFolder(program + QStringLiteral("/User"));
    m_albumDatabase.SetTemplateFolder(program + QStringLiteral("/Template"));
    bool ok = m_albumDatabase.OpenAlbum(folder, fileName, 0);
    if (ok) ok = m_pageStore->Open(1) == 1;
    if (ok) ok = m_layoutCache->OpenTables() == 1;
    if (!ok) {
        m_layoutCache->CloseTables();
        m_pageStore->Close(1);
        m_albumDatabase.CloseAlbum(false);
        if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CVidavuDoc::CloseAlbumDatabase(int commit, int messageId, int keepPool)
{
    m_pageStore->Close(1);
    m_layoutCache->CloseTables();
    if (!m_albumDatabase.CloseAlbum(commit != 0)) {
        if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (keepPool) return 1;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (commit) {
        // The rows and the album folder's files of one save: the store is settled with the commit.
        const int r = pool ? pool->CommitAndSettle(m_fileStore) : 1;
        if (r == 1) {
            if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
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
    return CopyWhole(copy, infoFile) ? 1 : 0;
}

int CVidavuDoc::StartFileStore(const QString& folder) { return CDaoDatabasePool::OpenFileStore(m_fileStore, folder) == 1 ? 1 : 0; }

int CVidavuDoc::MakeAlbumWritable(const QString& folder, const QString& infoFile)
{
    return SetAttributesTree(CFilePath(folder), FILE_ATTRIBUTE_NORMAL) && SetAttributesTree(CFilePath(infoFile), FILE_ATTRIBUTE_NORMAL);
}

void CVidavuDoc::ResetAlbumState()
{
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

    // A copy started for a new album may still be making its folder.
    const QStringList args = QCoreApplication::arguments();
    const bool startedForNew = args.size() > 2 && args.value(1).compare(QLatin1String("/new"), Qt::CaseInsensitive) == 0;
    if (!startedForNew) {
        bool found = false;
        for (int check = 0; check < g_folderChecks && !found; ++check) {
            found = QFileInfo(folder).isDir() || QFileInfo(backupFolder).isDir();
            if (!found && check + 1 < g_folderChecks) QThread::msleep(g_folderCheckMs);
        }
        if (!found) {
            MessageBoxId(IDS_ALBUM_FOLDER_NOT_FOUND, MB_OK);
            return false;
        }
    }

    // Another copy that has it open comes to the front; this one does not open it a second time.
    if (CAppContext* app = GetAppContext())
        if (app->HandOverAlbumToOtherInstance(infoFile)) return false;

    if (!LockAlbumFolder(folder)) return false;

    // Put back a folder an earlier run left unsaved before anything of it is read.
    const bool leftover = QFileInfo(backupFolder).isDir();
    const int writable = MakeAlbumWritable(folder, infoFile);
    if (leftover || writable) {
        if (!StartFileStore(folder)) {
            MessageBoxId(leftover ? IDS_ALBUM_REPAIR_FAILED : IDS_ALBUM_BACKUP_FAILED, MB_OK | MB_ICONERROR);
            UnlockAlbumFolder();
            return false;
        }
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
    m_albumFolderTitle = QFileInfo(m_albumFolder).fileName();
    if (!SettleSettingsCopy(infoFile)) return fail(IDS_ALBUM_REPAIR_FAILED);
    m_albumViewKind = 3;
    if (ReadAlbumSettings(infoFile) != 1) return fail(IDS_ALBUM_OPEN_FAILED);

    const QString prefix = FindMasterPrefix(folder);
    if (prefix.isEmpty()) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK);
        return fail(0);
    }
    m_albumItemPath = prefix;
    m_readOnly = writable ? 0 : 1;
    if (CAppContext* app = GetAppContext()) app->SetReadOnlyMode(m_readOnly);

    if (!OpenAlbumDatabase(folder, CurrentAlbumFileName(), IDS_ALBUM_OPEN_FAILED)) return fail(0);
    // The opening copy of a database that did open.
    BackupDatabaseFile(QDir(folder).filePath(CurrentAlbumFileName()), QStringLiteral("OP_"), QStringLiteral("Backup"));
    m_pathName = infoFile;
    ApplyAlbumStandard();
    m_pageIndex.Paginate(1, 1);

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
    static const int commands[] = {ID_VIEW_ALBUM_MODE, ID_VIEW_SORT_TWO_TIER, ID_VIEW_SORT_ONE_TIER, ID_VIEW_SORT_AND_ALBUM};
    if (m_albumViewKind >= 1 && m_albumViewKind <= 4)
        if (CAppContext* app = GetAppContext()) app->PostCommand(commands[m_albumViewKind - 1]);
    return true;
}
