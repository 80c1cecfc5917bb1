// The album document: saving in place or elsewhere, the close question and the final close.
#include "vidavudoc.h"
#include "worklock.h"
#include "regularfile.h"
#include "wholefilewrite.h"

#include "albumset.h"
#include "albumsettingsfile.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "database.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "waitcursor.h"
#include "zave.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <QSaveFile>

namespace {
constexpr qint64 kSaveReserve = 1048576;


// Removes an album: its information file, its folder and the folder's backup copy.
int DeleteAlbumFiles(const QString& folder, int messageId)
{
    const QString info = folder + QStringLiteral(".pex");
    if (QFileInfo(info).isFile() && !QFile::remove(info)) {
        if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
        return 0;
    }
    for (const QString& f : {folder, folder + QStringLiteral("$BA$")}) {
        if (!QFileInfo(f).isDir()) continue;
        SetAttributesTree(CFilePath(f), FILE_ATTRIBUTE_NORMAL);
        if (!CFileOperation().DeleteTree(CFilePath(f))) {
            if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
            return 0;
        }
    }
    return 1;
}

// Where the old place's last save is held while a save goes elsewhere, the name the old folder
// takes for the moment it is put back, and the journal entry that says a complete image waits
// to be put back: from the moment it exists until the put-back has ended, a stop of the program
// leaves the put-back to the next opening of the old album (RecoverOldSave).
QString OldSaveImage(const QString& folder) { return folder + QStringLiteral("$OS$"); }
QString OldFolderOut(const QString& folder) { return folder + QStringLiteral("$DL$"); }
QString PutBackPending(const QString& folder) { return folder + QStringLiteral("$PB$"); }

// The journal entry written and synced with its folder, so that it outlives a stop of the
// machine as well as of the program.
bool MarkPutBackPending(const QString& folder)
{
    CWholeFileSave marker(PutBackPending(folder));
    return marker.open(QIODevice::WriteOnly) && marker.write("put back", 8) == 8 && marker.commit();
}

// The old album folder as a stop of the program right now would leave it: its files, the
// journals of the work databases' open transaction and the backup copy. The opening's repair
// brings such a folder back to its last save; so does PutBackOldSave. The album database must be
// closed (its last save is in the backup copy). 1 done.
int TakeOldSave(const QString& folder)
{
    const QString image = OldSaveImage(folder);
    DeleteAlbumFiles(image, 0);
    if (!CFileOperation().CopyTree(CFilePath(folder), CFilePath(image))) return 0;
    const QString backup = folder + QStringLiteral("$BA$");
    if (QFileInfo(backup).isDir() && !CFileOperation().CopyTree(CFilePath(backup), CFilePath(image + QStringLiteral("$BA$")))) return 0;
    // The workspace's anchor files belong to this run's connection, not to the album.
    for (const QString& anchor : QDir(image).entryList({QStringLiteral(".rzws-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(QDir(image).filePath(anchor));
    return 1;
}

// The old folder (closed, unlocked, its backup copy released) replaced by the image TakeOldSave
// made, which is then repaired to its last save at once. Each step is a rename in the same
// parent folder; the opening finishes one that a stop cut short (RecoverOldSave).
int PutBackOldSave(const QString& folder)
{
    const QString image = OldSaveImage(folder);
    const QString out = OldFolderOut(folder);
    const QString imageBackup = image + QStringLiteral("$BA$");
    const QString backup = folder + QStringLiteral("$BA$");
    // Each step finds where an earlier, stopped run of it left off.
    if (QFileInfo(image).isDir()) {
        if (QFileInfo(folder).isDir()) {
            DeleteAlbumFiles(out, 0);
            if (!QDir().rename(folder, out)) return 0;
        }
        db::testing::killPoint(QStringLiteral("album-saveas-put-back"));
        if (!QDir().rename(image, folder)) {
            QDir().rename(out, folder);
            return 0;
        }
    }
    // The backup copy of the save that went elsewhere (renewed by its commit) gives way to the
    // image's, which holds the old place's last save.
    if (QFileInfo(imageBackup).isDir()) {
        if (QFileInfo(backup).isDir() && !CFileOperation().DeleteTree(CFilePath(backup))) return 0;
        if (!QDir().rename(imageBackup, backup)) return 0;
    }
    if (QFileInfo(out).isDir() && !DeleteAlbumFiles(out, 0)) return 0;
    // The journals roll the work databases back; the backup copy puts the album database and
    // the photo files back.
    CPhotoSaveAsideStore repair;
    if (CDaoDatabasePool::OpenFileStore(repair, folder) != 1) return 0;
    repair.DestroyBackup();
    db::testing::killPoint(QStringLiteral("album-saveas-put-back-done"));
    QFile::remove(PutBackPending(folder));
    return 1;
}
// The hidden folder beside an album's new place that a save elsewhere copies into.
const QString kStagedMark = QStringLiteral("$SE$");
QString StagedCopyPath(const QString& folder)
{
    const QFileInfo fi(folder);
    return QDir(fi.absolutePath()).filePath(QLatin1Char('.') + fi.fileName() + kStagedMark);
}

// The information file staged beside an album folder that is in place without its own: a save
// elsewhere stopped between its two renames. It is put in place; 1 when there is nothing to do.
int PlaceStagedInfo(const QString& folder)
{
    const QString info = folder + QStringLiteral(".pex");
    const QString staged = StagedCopyPath(info);
    if (!QFileInfo(staged).isFile() || !QFileInfo(folder).isDir() || QFileInfo::exists(info)) return 1;
    return QDir().rename(staged, info) ? 1 : 0;
}

// Hidden copies that stopped saves elsewhere left beside the place (of any album there): a
// staged information file whose album is in place without its own goes in place, everything
// else goes.
void RemoveStagedCopies(const QString& folder)
{
    const QDir parent(QFileInfo(folder).absolutePath());
    const QStringList left = parent.entryList({QStringLiteral(".*") + kStagedMark}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : left) {
        const QString path = parent.filePath(name);
        if (QFileInfo(path).isDir()) {
            DeleteAlbumFiles(path, 0);
            continue;
        }
        const QString info = parent.filePath(name.mid(1, name.size() - 1 - kStagedMark.size()));
        if (info.endsWith(QLatin1String(".pex"), Qt::CaseInsensitive)) PlaceStagedInfo(info.chopped(4));
        QFile::remove(path);
    }
}

// Whether the folder's "Changer.dat" holds the list of albums as it is: the list seldom changes
// between saves, and writing it would sync a file for nothing.
bool AlbumSetFileHolds(const QString& folder, const CAlbumSet& set)
{
    if (!QFileInfo(QDir(folder).filePath(CAlbumSet::fileName())).isFile()) return false;
    CAlbumSet stored;
    return stored.Load(folder) == 1 && stored.entries() == set.entries() && stored.GetCurrentAlbumId() == set.GetCurrentAlbumId();
}

// The album folder's entries copied one by one into target (made first); 1 when all were.
bool CopyAlbumEntries(const QString& folder, const QString& target)
{
    if (!MakeWorkFolder(target)) return false;
    const QDir from(folder);
    for (const QString& name : from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!CFileOperation().CopyTree(CFilePath(from.filePath(name)), CFilePath(QDir(target).filePath(name)))) return false;
        db::testing::killPoint(QStringLiteral("album-saveas-copying"));
    }
    return true;
}
}  // namespace

bool CVidavuDoc::HasRoomToSave(const QString& folder, qint64 needed)
{
    const qint64 usable = GetUsableFreeSpace(CFilePath(folder), needed, false);
    if (usable > 0) return true;
    // The need named is the one just tested: with the room the system's volume keeps free.
    const DiskSpaceInfo disk = QueryDiskSpace(folder);
    QString text = disk.valid ? DiskFullNote(folder, disk.bytesAvailable - usable) : QString();
    if (text.isEmpty()) text = StringTable::text(IDS_DISK_SPACE_SHORT);
    text += QStringLiteral("\n保存していません。変更は開いたままの工事に残っています。空き容量を確保してから、もう一度保存してください。");
    MessageBoxEx(text, MB_OK | MB_ICONERROR);
    return false;
}

QString CVidavuDoc::UnwritableFolderNote(const QString& folder)
{
    CFilePath probe(folder);
    probe.AddBackslash();
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || TestWriteProbe(probe) != 4) return {};
    return QStringLiteral("この工事のフォルダ「%1」に書き込めません。").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

bool CVidavuDoc::CanWriteToSave(const QString& folder)
{
    const QString note = UnwritableFolderNote(folder);
    if (note.isEmpty()) return true;
    // Checked before anything is committed: a commit there could not finish its journal, and the
    // engine would give the changes up.
    MessageBoxEx(note + QStringLiteral("\n保存していません。変更は開いたままの工事に残っています。フォルダに書き込めるようにしてから、もう一度保存してください。"),
                 MB_OK | MB_ICONERROR);
    return false;
}

void CVidavuDoc::ShowSafetyCopiesNotTaken(const QString& folder, const QStringList& files)
{
    qint64 needed = 0;
    QStringList names;
    for (const QString& f : files) {
        needed += QFileInfo(f).size();
        names << QFileInfo(f).fileName();
    }
    QString text = QStringLiteral("保存しました。ただし、次のファイルのバックアップ（Backup フォルダの SV_ のコピー）を更新できませんでした。\n") +
                   names.join(u'\n');
    // A Backup linked out while the work was open takes no copy: named as the start names it.
    const QString linked = LinkedSubfolderWhileOpenNote(QDir(folder).filePath(QStringLiteral("Backup")));
    const QString full = linked.isEmpty() ? DiskFullNote(QDir(folder).filePath(QStringLiteral("Backup")), needed) : QString();
    if (!linked.isEmpty()) text += u'\n' + linked;
    else if (!full.isEmpty())
        text += u'\n' + full + QStringLiteral("\n空き容量を確保してから、もう一度保存してください。");
    MessageBoxEx(text, MB_OK | MB_ICONEXCLAMATION);
}

void CVidavuDoc::ShowAlbumRoomShort(int messageId, const QString& folder, bool opening)
{
    QString text = StringTable::text(messageId);
    // The work's folder gone while it was open: nothing of it can be put back or kept.
    if (!m_albumFolder.isEmpty() && !IsWorkFolderAsOpened(m_albumFolder)) {
        MessageBoxEx(text + u'\n' + WorkFailureCause(), MB_OK | MB_ICONERROR);
        return;
    }
    const QString full = DiskFullNote(folder, m_fileStore.RoomForBackup() + kSaveReserve);
    if (!full.isEmpty()) {
        text += u'\n' + full + u'\n';
        text += opening ? QStringLiteral("空き容量を確保してから、もう一度開いてください。この工事は最後に保存した状態で開きます。")
                        : QStringLiteral("最後に保存した状態には、次にこの工事を開くときに戻します。空き容量を確保してから開いてください。");
    }
    MessageBoxEx(text, MB_OK | MB_ICONERROR);
}

void CVidavuDoc::RecoverOldSave(const QString& folder)
{
    // A save elsewhere to this place that stopped once its folder was in place.
    PlaceStagedInfo(folder);
    const QString image = OldSaveImage(folder);
    const QString out = OldFolderOut(folder);
    // A save elsewhere stopped after its image of this album was complete: the put-back is
    // finished now, whatever the save had committed here.
    if (QFileInfo::exists(PutBackPending(folder))) {
        // Never under a copy of the program that has the album open.
        if (!CanOpenExclusively(CFilePath(QDir(folder).filePath(QStringLiteral("album.pck"))))) return;
        if (PutBackOldSave(folder)) return;
        // The image cannot be put in place: what there is stays for the opening's repair.
        if (!QFileInfo(folder).isDir() && QFileInfo(out).isDir()) QDir().rename(out, folder);
        return;
    }
    // Stopped between the two renames of an earlier put-back: the image is the old album.
    if (!QFileInfo(folder).isDir() && QFileInfo(image).isDir()) {
        QDir().rename(image, folder);
        if (QFileInfo(image + QStringLiteral("$BA$")).isDir()) QDir().rename(image + QStringLiteral("$BA$"), folder + QStringLiteral("$BA$"));
    }
    // Stopped before the image was complete: nothing of the save was committed here, and the
    // opening's repair puts the album back to its last save.
    if (QFileInfo(image).isDir()) DeleteAlbumFiles(image, 0);
    if (QFileInfo(out).isDir()) DeleteAlbumFiles(out, 0);
}

bool CVidavuDoc::WriteUnwrittenTexts()
{
    for (auto it = m_unwrittenTexts.begin(); it != m_unwrittenTexts.end();) {
        CWholeFileSave file(it.key());
        const bool written = (!m_fileStore.IsBackupActive() || m_fileStore.PreUpdateFile(it.key())) && file.open(QIODevice::WriteOnly) &&
                             file.write(it->rtf) == it->rtf.size() && CommitWholeFile(file, it->rtf.size());
        if (!written) {
            QString text = QStringLiteral("説明文のファイルを保存できませんでした。");
            if (const QString cause = WorkFailureCause(); !cause.isEmpty()) text += u'\n' + cause;
            MessageBoxEx(text + QStringLiteral("\n保存していません。変更は開いたままの工事に残っています。"), MB_OK | MB_ICONERROR);
            return false;
        }
        if (it->writeRows) it->writeRows();
        it = m_unwrittenTexts.erase(it);
    }
    return true;
}

bool CVidavuDoc::OnSaveDocument(const QString& path)
{
    CWaitCursor wait;
    CAppContext* app = GetAppContext();
    if (app) app->EnableMainWindow(0);
    const int result = SaveAlbum(path);
    if (app) app->EnableMainWindow(1);
    return result == 1;
}

int CVidavuDoc::SaveAlbum(const QString& path)
{
    CWaitCursor wait;
    if (m_albumFolder.isEmpty() || m_readOnly) return 0;
    ClearLastWriteFailure();
    QFileInfo target(path);
    QString newInfo = QDir::cleanPath(target.absolutePath() + QLatin1Char('/') + target.completeBaseName() + QStringLiteral(".pex"));
    const QString newFolder = newInfo.left(newInfo.size() - 4);
    const QString oldFolder = m_albumFolder;
    const QString oldInfo = oldFolder + QStringLiteral(".pex");
    const bool elsewhere = newInfo.compare(oldInfo, Qt::CaseInsensitive) != 0;
    // The opening's copies still on their way are in place before a save elsewhere copies or
    // renames the work's files. Saved where it is, the album commits meanwhile: the copies hold
    // what they were written with, and a copy of a file taken again waits for that file's own.
    if (elsewhere) WaitForSafetyCopies();

    if (elsewhere && !CanOpenExclusively(CFilePath(QDir(newFolder).filePath(QStringLiteral("album.pck"))))) {
        SayAlbumInUse(QDir(newFolder).filePath(QStringLiteral("album.pck")));
        return 0;
    }
    // Room where the album is written: elsewhere the whole album goes there.
    qint64 needed = kSaveReserve;
    if (elsewhere) needed += GetAllocatedSize(CFilePath(oldFolder)) + GetAllocatedSize(CFilePath(oldInfo));
    if (!elsewhere && !IsWorkFolderAsOpened(oldFolder)) {
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        return 0;
    }
    if (!HasRoomToSave(elsewhere ? newFolder : oldFolder, needed)) return 0;
    // The work's own folder is written by every save (elsewhere too, before its copy).
    if (!CanWriteToSave(oldFolder)) return 0;
    // The album's changes are in the file it was opened on: one removed or replaced since is no
    // file of the work to commit into, and the next opening names what stands there.
    if (const QString gone = AlbumFileGone(); !gone.isEmpty()) {
        NoteFilesReplaced({gone});
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        return 0;
    }
    // A "-wal" another program put beside the open album file: the engine would take it up after
    // the commit, and the saved rows would read as what it holds. Nothing is committed.
    {
        struct stat st;
        const QString wal = QDir(oldFolder).filePath(CurrentAlbumFileName()) + QStringLiteral("-wal");
        if (::lstat(QFile::encodeName(wal).constData(), &st) == 0) {
            MessageBoxEx(StringTable::text(IDS_ALBUM_SAVE_FAILED) + u'\n' + StraySideFileNote(wal), MB_OK | MB_ICONERROR);
            return 0;
        }
    }
    // What the detail screen could not write while the folder took no file goes with this save.
    if (!WriteUnwrittenTexts()) return 0;

    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    // Saved where it is, the album database commits and stays open: the page store and the
    // layout cache keep the rows they hold, which are the file's. Elsewhere it is closed before
    // the folder is copied and opened again at its new place.
    bool keptOpen = !elsewhere;
    // After the databases were closed for the copy, the panes' trees and lists are built on the
    // ones of the album's place now (theirs were closed, and named the old place).
    auto rebuildPanes = [] {
        if (CAppContext* app = GetAppContext()) app->RebuildPanes();
    };
    auto reopen = [&] {
        if (keptOpen) return;
        if (OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), 0)) m_pageIndex.Paginate(1, 1);
    };

    // The settings go into the album folder first, kept aside like the photo files, so they
    // are saved and put back with the album's rows.
    // A file that holds them already (settings seldom change between saves) is not written again.
    const QString settingsCopy = SettingsCopyPath();
    QBuffer rendered;
    TakeViewPictureOptions(m_settings);
    {
        AlbumSettings s = m_settings;
        FillAlbumSettings(s);
        rendered.open(QIODevice::WriteOnly);
        if (CAlbumSettingsFile::Write(&rendered, s) != CAlbumSettingsFile::Ok) rendered.buffer().clear();
    }
    // Only a regular file of its own folder holds them: a link at its name (out of the work) is
    // never read and is replaced by the work's own.
    auto holdsSettings = [&](const QString& file) {
        const std::unique_ptr<QFile> f = rendered.data().isEmpty() ? nullptr : OpenRegularFile(file);
        return f && f->size() == rendered.data().size() && f->readAll() == rendered.data();
    };
    if (!holdsSettings(settingsCopy) &&
        ((m_fileStore.IsBackupActive() && !m_fileStore.PreUpdateFile(settingsCopy)) || !WriteAlbumSettings(settingsCopy))) {
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        return 0;
    }
    db::testing::killPoint(QStringLiteral("album-save-settings"));
    if (keptOpen && !m_albumDatabase.CommitAlbum()) {
        // The engine may have dropped the changes: the tables are read again from the file.
        keptOpen = false;
        m_pageStore->Close(1);
        m_layoutCache->CloseTables();
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        reopen();
        return 0;
    }
    if (!keptOpen && !CloseAlbumDatabase(1, IDS_ALBUM_SAVE_FAILED, 1)) {
        reopen();
        return 0;
    }
    db::testing::killPoint(QStringLiteral("album-save-album-committed"));
    // Elsewhere the old place keeps its last save: it is taken aside before this save commits
    // there and put back once the save has been copied to the new place.
    if (elsewhere && (!TakeOldSave(oldFolder) || !MarkPutBackPending(oldFolder))) {
        QFile::remove(PutBackPending(oldFolder));
        DeleteAlbumFiles(OldSaveImage(oldFolder), 0);
        MessageBoxId(IDS_FILE_COPY_FAILED, MB_OK | MB_ICONERROR);
        reopen();
        return 0;
    }
    if (elsewhere) db::testing::killPoint(QStringLiteral("album-saveas-image-taken"));
    // The work databases and the photo files of this save, settled as one.
    int settled = 0;
    const bool poolCommits = pool && pool->IsInTransaction();
    if (poolCommits) settled = pool->CommitAndSettle(m_fileStore);
    else if (m_fileStore.IsBackupActive() && !m_fileStore.InitializeBackup()) settled = 3;  // no work database changed
    if (settled == 1) {
        if (elsewhere) {
            // Nothing was committed: the old place is as it was, the image not needed.
            QFile::remove(PutBackPending(oldFolder));
            DeleteAlbumFiles(OldSaveImage(oldFolder), 0);
        }
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        reopen();
        return 0;
    }
    // Committed, but what was written does not read whole (or another program put a side file
    // beside it meanwhile): no saved state, and no copy of it was taken.
    if (settled == DAO_NOT_WHOLE) {
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        reopen();
        return 0;
    }
    db::testing::killPoint(QStringLiteral("album-save-committed"));
    // Saved; but a file's journal that another program removed while the work was open left the
    // file unguarded against a stop until this save: named, so the user finds that program.
    if (QStringList lost = db::takeJournalsRemovedUnderCommit(); !lost.isEmpty()) {
        for (QString& j : lost) j = QStringLiteral("「%1」").arg(QFileInfo(j).fileName());
        MessageBoxEx(QStringLiteral("保存しました。ただし、この工事を開いている間に、ほかのプログラムが変更の記録 %1 を削除しました。\n"
                                    "この工事のフォルダを、ほかのプログラムで扱わないでください。")
                         .arg(lost.join(QStringLiteral("、"))),
                     MB_OK | MB_ICONEXCLAMATION);
    }
    if (!elsewhere && !holdsSettings(oldInfo) && !CopyWholeFile(settingsCopy, oldInfo)) {
        // The copy inside the folder is the saved one: the next opening puts it in place.
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
    }
    // The saved state's copies in "Backup": one that could not be taken is named (the save stands).
    QStringList uncopied = poolCommits ? pool->FailedSafetyCopies() : QStringList();
    if (!BackupDatabaseFile(QDir(oldFolder).filePath(CurrentAlbumFileName()), QStringLiteral("SV_"), QStringLiteral("Backup")))
        uncopied << QDir(oldFolder).filePath(CurrentAlbumFileName());
    if (!AlbumSetFileHolds(oldFolder, m_albumSet)) SaveAlbumSet();
    // The databases no save wrote so far (the pool copies only what it wrote) get their saved
    // copy once.
    TakeFirstSafetyCopies(oldFolder, QStringLiteral("SV_"));
    // The album list as saved, beside the album's copy: the two belong together.
    const QString albumList = QDir(oldFolder).filePath(CAlbumSet::fileName());
    // It is no database: copied whole, not through the database copies' page log, and never
    // through a Backup that is a link.
    const QString albumListCopy = QDir(oldFolder).filePath(QStringLiteral("Backup/SV_") + CAlbumSet::fileName());
    const QString backupFolder = QFileInfo(albumListCopy).absolutePath();
    if (QFileInfo(albumList).isFile() && !(!QFileInfo(backupFolder).isSymLink() && MakeWorkFolder(backupFolder) && IsOwnSubfolder(backupFolder) &&
                                           CopyWholeFileUnlessSame(albumList, albumListCopy)))
        uncopied << albumList;
    if (!uncopied.isEmpty()) ShowSafetyCopiesNotTaken(oldFolder, uncopied);

    if (elsewhere) {
        // Every database of the old place is closed before its folder is copied.
        if (pool) pool->CloseAll();
        m_fileStore.ReleaseBackup();
        UnlockAlbumFolder();
        // The album is copied beside the new place under a hidden name and takes the place's
        // name only when it is complete: a stop leaves the new place whole or without an album
        // (the hidden copy goes at the next save elsewhere). The settings copy inside takes the
        // folder's name; the information file beside it is written from it last (an opening
        // puts it back from the folder's copy when a stop came first).
        const QString staging = StagedCopyPath(newFolder);
        const QString stagedInfo = StagedCopyPath(newInfo);
        RemoveStagedCopies(newFolder);
        bool copied = CopyAlbumEntries(oldFolder, staging);
        if (copied) {
            const QString moved = QDir(staging).filePath(QFileInfo(oldFolder).fileName() + QStringLiteral(".pex"));
            const QString movedTo = QDir(staging).filePath(QFileInfo(newFolder).fileName() + QStringLiteral(".pex"));
            if (moved != movedTo) {
                QFile::remove(movedTo);
                copied = QFile::rename(moved, movedTo);
            }
            copied = copied && CopyWholeFile(movedTo, stagedInfo);
        }
        db::testing::killPoint(QStringLiteral("album-saveas-staged"));
        // What stood at the new place goes only now; the folder's rename is the moment the new
        // place holds the album (the opening puts a staged information file in place after it).
        bool placed = copied && DeleteAlbumFiles(newFolder, 0) && QDir().rename(staging, newFolder);
        if (placed) db::testing::killPoint(QStringLiteral("album-saveas-in-place"));
        copied = placed && QDir().rename(stagedInfo, newInfo);
        if (!copied) {
            // Nothing of the save is lost: the old place keeps it, with its settings.
            DeleteAlbumFiles(staging, 0);
            QFile::remove(stagedInfo);
            if (placed) DeleteAlbumFiles(newFolder, 0);
            QFile::remove(PutBackPending(oldFolder));
            DeleteAlbumFiles(OldSaveImage(oldFolder), 0);
            CopyWholeFile(settingsCopy, oldInfo);
            MessageBoxId(IDS_FILE_COPY_FAILED, MB_OK | MB_ICONERROR);
            LockAlbumFolder(oldFolder);
            if (StartFileStore(oldFolder)) reopen();
            rebuildPanes();
            return 0;
        }
        db::testing::killPoint(QStringLiteral("album-saveas-copied"));
        if (m_notYetIndexed) {
            // A new album never saved: its first save is the one at the new place.
            QFile::remove(PutBackPending(oldFolder));
            DeleteAlbumFiles(OldSaveImage(oldFolder), 0);
            DeleteAlbumFiles(oldFolder, IDS_DELETE_FAILED);
        } else if (!PutBackOldSave(oldFolder)) {
            // The next opening of the old album repairs what is left to its last save.
            MessageBoxId(IDS_ALBUM_REPAIR_FAILED, MB_OK | MB_ICONERROR);
        }
        LockAlbumFolder(newFolder);
        m_albumFolder = QDir::cleanPath(newFolder);
        HoldWorkFolder(m_albumFolder);
        m_albumFolderTitle = QFileInfo(m_albumFolder).fileName();
        KeyWorkPhotoStore();
        m_pathName = newInfo;
        m_readOnly = MakeAlbumWritable(newFolder, newInfo) ? 0 : 1;
        if (CAppContext* app = GetAppContext()) app->SetReadOnlyMode(m_readOnly);
        if (!m_readOnly && !StartFileStore(newFolder)) MessageBoxId(IDS_ALBUM_BACKUP_FAILED, MB_OK | MB_ICONERROR);
    } else if (settled == 3) {
        MessageBoxId(IDS_ALBUM_INIT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    m_notYetIndexed = 0;
    if (!keptOpen) {
        if (!OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), IDS_ALBUM_SAVE_FAILED)) return 0;
        m_pageIndex.Paginate(1, 1);
        rebuildPanes();
    }
    GiveRecordedFilesTheirRights();
    SetModifiedFlag(!m_readOnly);
    ArmChangeMark();
    emit albumSaved();
    return 1;
}

void CVidavuDoc::UpdateLauncherIndex()
{
    ZaVESetRegData(QStringLiteral("DisplayDataName"), m_albumItemPath + QStringLiteral(".JPG"));
    ZaVESetRegData(QStringLiteral("CADPageCnt"), QStringLiteral("1"));
    const QString status = m_notYetIndexed ? QStringLiteral("0") : m_createdThisRun ? QStringLiteral("1") : QStringLiteral("2");
    ZaVESetRegData(QStringLiteral("IndexStatus"), status);
    ZaVESetRegData(QStringLiteral("NewIndexAttr"), status);
}

void CVidavuDoc::KeepViewSettings()
{
    TakeViewPictureOptions(m_settings);
    AlbumSettings s = m_settings;
    FillAlbumSettings(s);
    QBuffer rendered;
    rendered.open(QIODevice::WriteOnly);
    if (CAlbumSettingsFile::Write(&rendered, s) != CAlbumSettingsFile::Ok) return;
    QByteArray onDisk;
    if (ReadRegularFile(m_pathName, &onDisk) && onDisk == rendered.data()) return;
    // Best effort, the copy in the folder first as a save writes them (the opening takes the
    // copy where the two differ); a full disk keeps the last ones.
    if (WriteAlbumSettings(SettingsCopyPath())) WriteAlbumSettings(m_pathName);
}

bool CVidavuDoc::CloseAsks()
{
    // Nothing to ask where the session changed nothing since the album was opened or saved; a
    // new album never saved, one whose changes cannot be told apart, or one whose folder or files
    // are no longer those it opened (the answers name that), is asked for.
    if (!m_modified) return false;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    const bool untouched = !m_notYetIndexed && m_fileStore.IsBackupActive() && !SessionChanged() && IsWorkFolderAsOpened(m_albumFolder) &&
                           AlbumFileGone().isEmpty() && (!pool || pool->FilesNotAsOpened().isEmpty());
    return !untouched;
}

bool CVidavuDoc::SaveModified()
{
    CWaitCursor wait;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    auto closeAlbum = [&] {
        UnlockAlbumFolder();
        ResetAlbumState();
    };
    const bool untouched = m_modified && !CloseAsks();
    if (!m_modified || untouched) {
        if (!m_albumFolder.isEmpty()) {
            CloseAlbumDatabase(0, 0, 0);
            if (pool) pool->CloseAll();
            // Another folder at the work's name: nothing of it is deleted.
            if (m_fileStore.IsBackupActive() && IsWorkFolderAsOpened(m_albumFolder)) m_fileStore.DestroyBackup();
            if (untouched) KeepViewSettings();
            NoteWorkFilesLeftWhole();
            closeAlbum();
        }
        return true;
    }
    CAppContext* app = GetAppContext();
    m_launcherDialogOpen = true;
    const int answer = app ? app->AskIndexClose(m_albumItemPath, m_notYetIndexed ? 1 : 2) : 0;
    m_launcherDialogOpen = false;
    if (answer == -90) return false;

    if (answer == -16) {
        UpdateLauncherIndex();
        CloseAlbumDatabase(0, 0, 0);
        // Every database closed before the album folder's files go back.
        if (pool) pool->CloseAll();
        // Another folder at the work's name: nothing of this work is put back or deleted there.
        if (!m_albumFolder.isEmpty() && QFileInfo(m_albumFolder).isDir() && !IsWorkFolderAsOpened(m_albumFolder)) {
            ShowWorkFailure(IDS_ALBUM_REPAIR_FAILED);
            closeAlbum();
            return true;
        }
        if (m_notYetIndexed) {
            UnlockAlbumFolder();
            m_fileStore.ReleaseBackup();
            DeleteAlbumFiles(m_albumFolder, IDS_DELETE_FAILED);
            m_notYetIndexed = 0;
        } else {
            const QString zaz = m_albumFolder + QStringLiteral(".zaz");
            if (!QFileInfo(zaz).isFile() && !WriteAlbumSettings(zaz)) {
                MessageBoxId(IDS_ALBUM_INFO_CREATE_FAILED, MB_OK | MB_ICONERROR);
                return false;
            }
            if (m_fileStore.RestoreBackup() == 1) NoteWorkFilesLeftWhole();
            // A session that changed nothing left the folder as saved: a put-back the disk has no
            // room for is no loss to tell of, and the next opening drops the backup without a word.
            // A folder gone is told whatever the session did.
            else if (SessionChanged() || !QFileInfo(m_albumFolder).isDir()) ShowAlbumRoomShort(IDS_ALBUM_REPAIR_FAILED, m_albumFolder, false);
        }
        closeAlbum();
        return true;
    }

    if (!IsWorkFolderAsOpened(m_albumFolder)) {
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        UpdateLauncherIndex();
        return false;
    }
    // A file another program holds: nothing is saved under it, the album stays open.
    if (ShowWorkFileHeld(IDS_ALBUM_SAVE_FAILED)) {
        UpdateLauncherIndex();
        return false;
    }
    if (!HasRoomToSave(m_albumFolder, kSaveReserve)) {
        UpdateLauncherIndex();
        return false;
    }
    m_notYetIndexed = 0;
    ZaVESetRegData(QStringLiteral("AppLaunchParam"), m_albumItemPath);
    QString tagFolder;
    if (ZaVEGetRegData(QStringLiteral("TagFolderPath"), tagFolder) && !tagFolder.isEmpty() && app)
        app->RenderCurrentPageImage(QDir(tagFolder).filePath(m_albumItemPath + QStringLiteral(".JPG")));
    UpdateLauncherIndex();
    if (!OnSaveDocument(m_pathName)) return false;
    // The album's last commit too: a failed one keeps the album open, and its backup.
    if (!CloseAlbumDatabase(1, IDS_ALBUM_SAVE_FAILED, 1)) {
        if (OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), 0)) m_pageIndex.Paginate(1, 1);
        return false;
    }
    if (pool) pool->CloseAll();  // nothing is left unsaved
    if (m_fileStore.IsBackupActive()) m_fileStore.DestroyBackup();
    NoteWorkFilesLeftWhole();
    closeAlbum();
    return true;
}

void CVidavuDoc::OnCloseDocument()
{
    CWaitCursor wait;
    if (m_albumFolder.isEmpty()) return;
    const bool closed = CloseAlbumDatabase(1, IDS_ALBUM_CLOSE_FAILED, 0);
    if (closed && m_fileStore.IsBackupActive()) m_fileStore.DestroyBackup();
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) pool->CloseAll();
    if (closed) NoteWorkFilesLeftWhole();
    UnlockAlbumFolder();
    ResetAlbumState();
}
