#include "photosaveasidestore.h"

#include "databasewritelog.h"

#include "filefindex.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "regularfile.h"
#include "scopedreadings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDatabasePattern = QStringLiteral("*.ZAZOREDOZI");
const QString kKept = QStringLiteral("$SV$");
const QString kKeptWriting = QStringLiteral("$SV_");
const QString kAdded = QStringLiteral("$DE$");
const QString kAddedList = QStringLiteral("$DL$");
const QString kAddedListWriting = QStringLiteral("$DL_");
const QString kPending = QStringLiteral("$CM$");
const QString kPart = QStringLiteral(".part");
// In the backup: the session changed the work's rows since the backup began (its last opening or
// save). It goes with the rest of the backup at a save, a discard and a clean close.
const QString kChangedMark = QStringLiteral("$CH$");
const QString kSmallPrefix = QStringLiteral("S_");
const QString kSmallFolder = QStringLiteral("small");

// The backup's own names: kept copies, markers and lists. Such a name is never one of the album's
// files, though a kept copy of an album database ends like one.
const QString kAsidePrefixes[] = {kKept, kKeptWriting, kAdded, kAddedList, kAddedListWriting, kPending};

bool entryExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// Makes target a byte copy of source by writing only the pages that differ and the length, then
// syncs it: renewing the copy of an album database after a save writes what the save changed,
// not the whole file. false when a file cannot be read or written (the target is then no copy).
bool UpdateCopyInPlace(const QString& source, const QString& target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    constexpr qint64 kChunk = 1 << 16;
    constexpr qint64 kPage = 4096;
    QByteArray from(kChunk, Qt::Uninitialized), to(kChunk, Qt::Uninitialized);
    qint64 pos = 0;
    bool ok = true;
    while (ok) {
        const ssize_t n = ::pread(in, from.data(), kChunk, pos);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        const ssize_t m = ::pread(out, to.data(), size_t(n), pos);
        if (m < 0) {
            ok = false;
            break;
        }
        for (qint64 at = 0; ok && at < n; at += kPage) {
            const qint64 len = qMin<qint64>(kPage, n - at);
            if (at + len <= m && std::memcmp(from.constData() + at, to.constData() + at, size_t(len)) == 0) continue;
            ok = ::pwrite(out, from.constData() + at, size_t(len), pos + at) == len;
        }
        pos += n;
    }
    struct stat st;
    if (ok) ok = ::fstat(out, &st) == 0 && (st.st_size == pos || ::ftruncate(out, pos) == 0);
    if (ok) ok = ::fdatasync(out) == 0;
    ::close(out);
    ::close(in);
    return ok;
}
}  // namespace

CPhotoSaveAsideStore::~CPhotoSaveAsideStore() = default;

bool CPhotoSaveAsideStore::IsAsideName(const QString& fileName)
{
    for (const QString& prefix : kAsidePrefixes)
        if (fileName.startsWith(prefix)) return true;
    return false;
}

QString CPhotoSaveAsideStore::MainAlbumFile(const QString& folder, const QString& suffix)
{
    // The names are looked at before any entry: a folder of thousands of photos costs no status
    // call per photo.
    const QString end = u'.' + suffix;
    QStringList names = FolderFileNames(folder, [&end](const QString& name) { return name.endsWith(end, Qt::CaseInsensitive); });
    names.sort();
    const QDir dir(folder);
    for (const QString& name : std::as_const(names))
        if (QFileInfo(name).completeBaseName().endsWith(QLatin1String("00")) && !IsAsideName(name)) return QFileInfo(dir.filePath(name)).absoluteFilePath();
    return {};
}

void CPhotoSaveAsideStore::SetBackupFolders()
{
    m_baseFolder = m_albumFolder;
    m_backupFolder = CFilePath(m_albumFolder.text() + QStringLiteral("$BA$"));
    m_backupWorkFolder = CFilePath(m_albumFolder.text() + QStringLiteral("$BA_"));
}

int CPhotoSaveAsideStore::CreateBackup(const CFilePath& albumFolder, qint64 committedSave, bool unsavedRows)
{
    // A backup that could not be put back stays for the next try; no new one is made over it.
    if (!RepairLeftover(albumFolder, committedSave, unsavedRows)) return 0;
    SetBackupFolders();
    return makeBackupFolder();
}

int CPhotoSaveAsideStore::RepairLeftover(const CFilePath& albumFolder, qint64 committedSave, bool unsavedRows)
{
    m_leftoverRestored = false;
    CFilePath folder;
    folder = albumFolder;  // assignment from a path value trims
    // A separator at the end would put the "$BA$" folder inside the album; the root has no
    // sibling to hold it.
    folder.RemoveBackslash();
    m_albumFolder = folder;
    if (folder.isEmpty()) return 0;
    SetBackupFolders();
    if (BackupPathExists(m_backupWorkFolder) && !QuietDelete(m_backupWorkFolder)) {
        m_backupFolder = CFilePath();
        return 0;
    }
    if (committedSave >= 0 && BackupPathExists(m_backupFolder)) {
        const qint64 pending = PendingSave();
        if (pending >= 0 && committedSave >= pending) {
            // The run ended after its save had committed and before the backup was renewed: the
            // album folder's files are those of the committed rows.
            RemovePartFiles();
            if (!DestroyBackup()) {
                m_backupFolder = CFilePath();
                return 0;
            }
        }
    }
    // What that run changed since its last save, and only that, is lost: a backup of a run that
    // changed nothing since (killed after a save, or while a question was up) puts back what is
    // there already.
    const bool leftover = BackupPathExists(m_backupFolder);
    const bool changed = leftover && (unsavedRows || LeftoverHoldsChanges());
    const int restored = RestoreBackup();
    m_leftoverRestored = changed && restored == 1;
    m_albumFolder = folder;
    SetBackupFolders();
    m_saveNumber = committedSave;
    // No backup is active afterwards: one that could not be put back stays on disk for the next
    // try, and nothing here may delete it or keep files into it.
    m_backupFolder = CFilePath();
    if (restored != 1) return 0;
    return SettleStrayAsideFiles();
}

bool CPhotoSaveAsideStore::LeftoverHoldsChanges()
{
    // Kept copies, markers of new files, their lists and a save that did not commit; and an album
    // database whose transaction was left unfinished.
    const QStringList entries =
        QDir(m_backupFolder.text()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        if (IsAsideName(name) || name == kChangedMark) return true;
        if (CFileFindEx::MatchesPattern(name, kDatabasePattern) && HoldsUnsavedRows(CombinePath(m_albumFolder, name).text())) return true;
    }
    return false;
}

qint64 CPhotoSaveAsideStore::RoomForBackup()
{
    qint64 bytes = 0;
    if (m_albumFolder.isEmpty()) return 0;
    for (const QFileInfo& f : QDir(m_albumFolder.text() + QStringLiteral("$BA$")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) bytes += f.size();
    for (const QString& name : databaseNames()) bytes += QFileInfo(CombinePath(m_albumFolder, name).text()).size();
    return bytes;
}

int CPhotoSaveAsideStore::SettleStrayAsideFiles()
{
    // A backup's name in the album folder itself (an earlier restore copied kept album databases
    // back under their kept names): a kept copy whose file is missing is put back, everything
    // else of the kind goes, so that nothing lists it as a file of the album.
    // Only the backup's own names are looked at: the folder holds every photo.
    const QDir dir(m_albumFolder.text());
    for (const QString& name : FolderFileNames(dir.path(), &CPhotoSaveAsideStore::IsAsideName, true, true)) {
        const QString path = dir.filePath(name);
        if (name.startsWith(kKept)) {
            const QString own = dir.filePath(name.mid(kKept.size()));
            if (!entryExists(own) && !IsAsideName(name.mid(kKept.size()))) {
                if (!QuietRename(CFilePath(path), CFilePath(own))) return 0;
                continue;
            }
        }
        if (!QFile::remove(path)) return 0;
    }
    return 1;
}

int CPhotoSaveAsideStore::makeBackupFolder()
{
    m_changedSinceSave = false;
    m_listedNew.clear();
    m_marked.clear();
    m_markerSource.clear();
    m_markerLinksRefused = false;  // perhaps another album, on another file system
    m_runFiles.clear();
    m_runMissing.clear();
    m_databaseCopies.clear();
    if (m_backupWorkFolder.isEmpty() || QFileInfo::exists(m_backupWorkFolder.text()) || !MakeWorkFolder(m_backupWorkFolder.text())) return 0;
    // Each database's state is marked before it is copied, so that a later save writes into the
    // copy only what the engine wrote to the file since.
    QHash<QString, CDatabaseWriteLog::Mark> marks;
    for (const QString& name : databaseNames()) marks.insert(name, CDatabaseWriteLog::Follow(CombinePath(m_albumFolder, name).text()));
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (!QuietCopy(CombinePath(m_albumFolder, it.key()), CombinePath(m_backupWorkFolder, it.key()))) return 0;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        m_databaseCopies.insert(it.key(), CDatabaseWriteLog::Copied(CombinePath(m_backupWorkFolder, it.key()).text(), it.value()));
    return QuietRename(m_backupWorkFolder, m_backupFolder);
}

QStringList CPhotoSaveAsideStore::databaseNames()
{
    // The album's database is the one the work names: its main album file, found as the document
    // finds its album. Another file of the kind there (a user's own, private to its owner, or a
    // copy) is no part of the album: never copied, never put back over what its owner wrote. A
    // folder without an album (one the tools fill) keeps its photo files' states only.
    const QString main = MainAlbumFile(m_albumFolder.text(), kDatabasePattern.mid(2));
    if (main.isEmpty()) return {};
    return {QFileInfo(main).fileName()};
}

int CPhotoSaveAsideStore::MarkChanged()
{
    if (m_backupFolder.isEmpty() || !BackupPathExists(m_backupFolder)) return 0;
    return CreateRegularFile(CombinePath(m_backupFolder, kChangedMark).text(), false) ? 1 : 0;
}

int CPhotoSaveAsideStore::InitializeBackup() { return InitializeBackup(m_saveNumber); }

int CPhotoSaveAsideStore::InitializeBackup(qint64 savedNumber)
{
    m_saveNumber = savedNumber;
    if (!BackupPathExists(m_backupFolder)) return 1;
    // The lists go with the rest of the backup's contents.
    const QSet<QString> listedNew = std::exchange(m_listedNew, {});
    m_marked.clear();  // the markers go with the backup's contents
    if (!QuietRename(m_backupFolder, m_backupWorkFolder)) return 0;
    const QDir work(m_backupWorkFolder.text());
    const QStringList entries = work.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The album's databases are those the backup knows: its copies (the album folder's databases
    // when it began) and the databases kept or added since, each still a file of the album
    // folder. The album folder itself is not listed: it holds a photo and more per frame, and
    // a save's cost is to follow what the save changed.
    QStringList databases;
    auto known = [&](const QString& name) {
        if (!name.isEmpty() && !IsAsideName(name) && !databases.contains(name) && CFileFindEx::MatchesPattern(name, kDatabasePattern) &&
            QFileInfo(CombinePath(m_albumFolder, name).text()).isFile())
            databases << name;
    };
    for (const QString& name : entries) {
        for (const QString& prefix : {kKept, kKeptWriting, kAdded})
            if (name.startsWith(prefix)) known(name.mid(prefix.size()));
        known(name);
    }
    for (const QString& name : listedNew) known(name);
    // The album's databases as saved: a copy the backup holds already is brought up to its file
    // in place, by what the engine wrote since or else page by page; a database without a copy
    // is copied whole.
    // Everything else goes, the pending marker with it: the renewed backup holds the committed save.
    for (const QString& name : entries) {
        const CFilePath entry = CombinePath(m_backupWorkFolder, name);
        const QFileInfo info(entry.text());
        if (databases.contains(name) && info.isFile()) continue;
        // A marker or copy is a plain file: removed at once (an import leaves thousands); a
        // folder or anything else goes through the tree deletion.
        if (info.isFile() && !info.isSymLink() && QFile::remove(entry.text())) continue;
        if (!QuietDelete(entry)) return 0;
    }
    for (auto it = m_databaseCopies.begin(); it != m_databaseCopies.end();)
        it = databases.contains(it.key()) ? std::next(it) : m_databaseCopies.erase(it);
    for (const QString& name : std::as_const(databases)) {
        const CFilePath copy = CombinePath(m_backupWorkFolder, name);
        const CFilePath file = CombinePath(m_albumFolder, name);
        CDatabaseWriteLog::Copy& kept = m_databaseCopies[name];
        if (QFileInfo(copy.text()).isFile() && CDatabaseWriteLog::UpdateCopy(file.text(), copy.text(), kept)) continue;
        const CDatabaseWriteLog::Mark mark = CDatabaseWriteLog::Follow(file.text());
        if (!(QFileInfo(copy.text()).isFile() && UpdateCopyInPlace(file.text(), copy.text())) && !QuietCopy(file, copy)) return 0;
        kept = CDatabaseWriteLog::Copied(copy.text(), mark);
    }
    if (!QuietRename(m_backupWorkFolder, m_backupFolder)) return 0;
    m_changedSinceSave = false;
    return 1;
}

int CPhotoSaveAsideStore::MarkSavePending(qint64 number)
{
    if (m_backupFolder.isEmpty()) return 1;
    if (!BackupPathExists(m_backupFolder)) return 0;
    ClearSavePending();
    return CreateRegularFile(CombinePath(m_backupFolder, kPending + QString::number(number)).text()) ? 1 : 0;
}

void CPhotoSaveAsideStore::ClearSavePending()
{
    if (m_backupFolder.isEmpty()) return;
    if (ListBackupFiles(CombinePath(m_backupFolder, kPending + QStringLiteral("*.*")).text(), kPending) > 0) {
        const QStringList numbers = m_fileList;
        for (const QString& n : numbers) QFile::remove(CombinePath(m_backupFolder, kPending + n).text());
    }
}

qint64 CPhotoSaveAsideStore::PendingSave()
{
    qint64 pending = -1;
    if (ListBackupFiles(CombinePath(m_backupFolder, kPending + QStringLiteral("*.*")).text(), kPending) > 0) {
        for (const QString& n : std::as_const(m_fileList)) {
            bool ok = false;
            const qint64 v = n.toLongLong(&ok);
            if (ok) pending = qMax(pending, v);
        }
    }
    return pending;
}

void CPhotoSaveAsideStore::RemovePartFiles()
{
    // A kept or added file may have been half written beside its name when the run ended.
    for (const QString& prefix : {kKept, kAdded}) {
        if (ListBackupFiles(CombinePath(m_backupFolder, prefix + QStringLiteral("*.*")).text(), prefix) <= 0) continue;
        const QStringList names = m_fileList;
        for (const QString& name : names) {
            const QString part = AlbumFileFor(name).text() + kPart;
            if (QFileInfo(part).isFile()) QFile::remove(part);
        }
    }
    QStringList listed;
    ListedNewFiles(listed);
    for (const QString& name : std::as_const(listed)) {
        const QString part = AlbumFileFor(name).text() + kPart;
        if (QFileInfo(part).isFile()) QFile::remove(part);
    }
}

int CPhotoSaveAsideStore::ListedNewFiles(QStringList& names)
{
    if (ListBackupFiles(CombinePath(m_backupFolder, kAddedList + QStringLiteral("*.*")).text(), kAddedList) <= 0) return 0;
    const QStringList lists = m_fileList;
    for (const QString& n : lists) {
        QByteArray text;
        if (!ReadRegularFile(CombinePath(m_backupFolder, kAddedList + n).text(), &text)) continue;
        for (const QByteArray& line : text.split('\n')) {
            const QString name = QString::fromUtf8(line);
            // Only plain names of the album folder: a list never reaches outside it.
            if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')))
                names << name;
        }
    }
    return int(lists.size());
}

int CPhotoSaveAsideStore::RestoreBackup()
{
    if (m_backupFolder.isEmpty() || !BackupPathExists(m_backupFolder)) return 1;
    const CFilePath small = CombinePath(m_baseFolder, kSmallFolder);
    RemovePartFiles();
    struct Kept {
        QString prefix;
        CFilePath folder;
        QString namePrefix;
    };

    // Files added since the save go first: they are what filled the disk when a save failed
    // for want of room, and the copies back need that room. The files go before their markers,
    // so an interrupted restore still knows what is left to delete.
    {
        QStringList listed;
        if (ListedNewFiles(listed) > 0) {
            const QStringList lists = m_fileList;
            for (const QString& name : std::as_const(listed)) {
                const CFilePath added = AlbumFileFor(name);
                if (added.IsFile() && !QuietDelete(added)) return 0;
            }
            for (const QString& n : lists)
                if (!QuietDelete(CombinePath(m_backupFolder, kAddedList + n))) return 0;
        }
    }
    for (const Kept& k : {Kept{kAdded + kSmallPrefix, small, kSmallPrefix}, Kept{kAdded, m_baseFolder, QString()}}) {
        if (ListBackupFiles(CombinePath(m_backupFolder, k.prefix + QStringLiteral("*.*")).text(), k.prefix) > 0) {
            const QStringList names = m_fileList;
            for (const QString& rest : names) {
                const CFilePath added = CombinePath(k.folder, k.namePrefix + rest);
                if (added.IsFile() && !QuietDelete(added)) return 0;
            }
            for (const QString& rest : names)
                if (!QuietDelete(CombinePath(m_backupFolder, k.prefix + rest))) return 0;
        }
    }

    // The album's database copy only (a kept copy of a database ends like one and goes back under
    // its own name below). A copy an earlier version took of a user's own file of the kind is
    // never put back over it: the user may have changed it since, or it may be another user's.
    QStringList own = databaseNames();
    if (own.isEmpty())
        if (const QString kept = MainAlbumFile(m_backupFolder.text(), kDatabasePattern.mid(2)); !kept.isEmpty()) own << QFileInfo(kept).fileName();
    for (const QString& name : QDir(m_backupFolder.text()).entryList({kDatabasePattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsAsideName(name) || !own.contains(name)) continue;
        if (!QuietCopy(CombinePath(m_backupFolder, name), CombinePath(m_baseFolder, name))) return 0;
        // The work's own file is back under its name, whatever had replaced it.
        ForgetFileReplaced(CombinePath(m_baseFolder, name).text());
    }

    // Kept small images, then kept files: copy all back before any copy is dropped.
    for (const Kept& k : {Kept{kKept + kSmallPrefix, small, kSmallPrefix}, Kept{kKept, m_baseFolder, QString()}}) {
        if (ListBackupFiles(CombinePath(m_backupFolder, k.prefix + QStringLiteral("*.*")).text(), k.prefix) > 0) {
            const QStringList names = m_fileList;
            for (const QString& rest : names)
                if (!QuietCopy(CombinePath(m_backupFolder, k.prefix + rest), CombinePath(k.folder, k.namePrefix + rest))) return 0;
            for (const QString& rest : names)
                if (!QuietDelete(CombinePath(m_backupFolder, k.prefix + rest))) return 0;
        }
    }

    ReleaseBackup();
    return 1;
}

int CPhotoSaveAsideStore::ReleaseBackup()
{
    m_changedSinceSave = false;
    m_listedNew.clear();
    m_marked.clear();
    m_databaseCopies.clear();
    if (!m_backupFolder.isEmpty()) {
        DestroyBackup();
        m_backupFolder = QString();
    }
    return 1;
}

int CPhotoSaveAsideStore::DestroyBackup()
{
    if (!BackupPathExists(m_backupFolder)) return 1;
    // A leftover "$BA_" folder would block the rename and leave a stale backup behind, which
    // the next opening would restore over saved work.
    if (BackupPathExists(m_backupWorkFolder) && !QuietDelete(m_backupWorkFolder)) return 0;
    if (!QuietRename(m_backupFolder, m_backupWorkFolder)) return 0;
    return QuietDelete(m_backupWorkFolder);
}

CFilePath CPhotoSaveAsideStore::AlbumFileFor(const QString& name) const
{
    if (name.startsWith(kSmallPrefix)) return CombinePath(CombinePath(m_albumFolder, kSmallFolder), name);
    return CombinePath(m_albumFolder, name);
}

bool CPhotoSaveAsideStore::HasKeptState(const QString& name) const
{
    if (m_listedNew.contains(name)) return true;
    // Exact names: a kept "11.jpg" must not pass for "1.jpg".
    return entryExists(CombinePath(m_backupFolder, kKept + name).text())
        || entryExists(CombinePath(m_backupFolder, kAdded + name).text());
}

QString CPhotoSaveAsideStore::nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

int CPhotoSaveAsideStore::PreUpdateFiles(const QStringList& paths)
{
    if (m_fileRuns > 0) m_runFiles << paths;
    if (m_backupFolder.isEmpty()) return 1;
    if (!paths.isEmpty()) m_changedSinceSave = true;
    if (!BackupPathExists(m_backupFolder)) return 0;
    int result = 1;
    QStringList added;
    QSet<QString> seen;
    // The backup folder's kept and added names in one listing, not two look-ups per new name.
    std::optional<QSet<QString>> backupEntries;
    auto keptOrAdded = [&](const QString& name) {
        if (m_listedNew.contains(name)) return true;
        if (!backupEntries) {
            backupEntries.emplace();
            const QDir backup(m_backupFolder.text());
            for (const QString& entry : backup.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
                if (entry.startsWith(kKept) || entry.startsWith(kAdded)) backupEntries->insert(entry);
        }
        return backupEntries->contains(kKept + name) || backupEntries->contains(kAdded + name);
    };
    // A long list: the album folder's names in one listing answer for the files that are not
    // there (nothing is made here before the last look-up), so only the ones there are checked.
    std::optional<QSet<QString>> albumEntries;
    if (paths.size() > 32) {
        albumEntries.emplace();
        for (const QString& entry : QDir(m_albumFolder.text()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
            albumEntries->insert(entry);
    }
    auto isAlbumFile = [&](const QString& name) {
        if (albumEntries && !name.startsWith(kSmallPrefix) && !albumEntries->contains(name)) return false;
        return AlbumFileFor(name).IsFile();
    };
    for (const QString& path : paths) {
        const QString name = nameOf(path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            result = 0;
        } else if (isAlbumFile(name)) {
            if (!PreUpdateFile(path)) result = 0;
        } else {
            if (m_fileRuns > 0) m_runMissing.insert(name);
            if (!seen.contains(name) && !keptOrAdded(name)) {
                seen.insert(name);
                added << name;
            }
        }
    }
    if (added.isEmpty()) return result;
    // Written beside its name and renamed: a list is there whole or not at all.
    int number = 1;
    while (entryExists(CombinePath(m_backupFolder, kAddedList + QString::number(number)).text())) ++number;
    const CFilePath writing = CombinePath(m_backupFolder, kAddedListWriting + QString::number(number));
    QFile list(writing.text());
    if (!list.open(QIODevice::WriteOnly)) return 0;
    const QByteArray bytes = added.join(u'\n').toUtf8();
    const bool written = list.write(bytes) == bytes.size();
    list.close();
    if (!written || !QuietRename(writing, CombinePath(m_backupFolder, kAddedList + QString::number(number)))) {
        QFile::remove(writing.text());
        return 0;
    }
    for (const QString& name : std::as_const(added)) m_listedNew.insert(name);
    return result;
}

bool CPhotoSaveAsideStore::IsMissingInRun(const QString& path) const
{
    if (m_fileRuns <= 0 || m_runMissing.isEmpty()) return false;
    const QString name = nameOf(path);
    return m_runMissing.contains(name) && AlbumFileFor(name).text() == path;
}

int CPhotoSaveAsideStore::EndFileRun()
{
    if (m_fileRuns <= 0) return 1;
    if (--m_fileRuns > 0) return 1;
    m_runMissing.clear();
    QStringList files = std::exchange(m_runFiles, {});
    files.removeDuplicates();
    // One flush of the file system that holds the run's files, instead of one per file: the
    // files' data and their folder entries reach the disk together.
    QSet<QString> folders;
    for (const QString& path : std::as_const(files)) folders.insert(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    bool synced = true;
    QSet<dev_t> devices;
    for (const QString& folder : std::as_const(folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !devices.contains(st.st_dev)) {
            devices.insert(st.st_dev);
            if (::syncfs(fd) != 0) synced = false;
        }
        ::close(fd);
    }
    return synced ? 1 : 0;
}

int CPhotoSaveAsideStore::PreUpdateFile(const QString& path)
{
    if (m_fileRuns > 0) m_runFiles << path;
    const QString name = nameOf(path);
    m_runMissing.remove(name);  // about to be written
    if (m_backupFolder.isEmpty()) return 1;
    m_changedSinceSave = true;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return 0;
    // Listed as new since the last save (a run's list): a discard deletes it, nothing to keep.
    if (m_listedNew.contains(name)) return 1;
    const CFilePath file = AlbumFileFor(name);
    if (!file.IsFile()) return MarkNewFile(name);
    if (!BackupPathExists(m_backupFolder)) return 0;
    if (HasKeptState(name)) return 1;
    const CFilePath writing = CombinePath(m_backupFolder, kKeptWriting + name);
    if (!QuietCopy(file, writing)) return 0;
    return QuietRename(writing, CombinePath(m_backupFolder, kKept + name));
}

int CPhotoSaveAsideStore::MarkNewFile(const QString& name)
{
    if (m_marked.contains(name)) return 1;
    if (!BackupPathExists(m_backupFolder)) return 0;
    if (HasKeptState(name)) return 1;
    const QString path = CombinePath(m_backupFolder, kAdded + name).text();
    if (!m_markerSource.isEmpty() && !m_markerLinksRefused) {
        if (::link(QFile::encodeName(m_markerSource).constData(), QFile::encodeName(path).constData()) == 0) {
            m_marked.insert(name);
            return 1;
        }
        // ENOENT: the source went with a save or discard; EMLINK: it has as many names as the file
        // system allows. Either way this marker is written and serves as the next source. Any
        // other refusal: no links here.
        if (errno != ENOENT && errno != EMLINK && errno != EEXIST) m_markerLinksRefused = true;
        m_markerSource.clear();
    }
    // A marker that could not be written must not pass: the file would survive a discard.
    if (!CreateRegularFile(path)) return 0;
    m_marked.insert(name);
    if (!m_markerLinksRefused) m_markerSource = path;
    return 1;
}

int CPhotoSaveAsideStore::ListBackupFiles(const QString& pattern, const QString& prefix)
{
    m_fileList.clear();
    CFileFindEx ff;
    bool more = ff.FindFile(pattern, CFileFindEx::Case::Sensitive);
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots() || ff.IsDirectory()) continue;
        m_fileList.append(ff.GetFileName().mid(prefix.size()));
    }
    return int(m_fileList.size());
}

bool CPhotoSaveAsideStore::BackupPathExists(const CFilePath& path)
{
    if (path.isEmpty()) return false;
    // A plain path is there when its entry is (a link too); only a pattern needs the search. Every
    // new file of an import asks this of the backup folder.
    if (!filepath::hasWildcard(path.text())) return entryExists(path.text());
    CFileFindEx ff;
    return ff.FindFile(path.text(), CFileFindEx::Case::Sensitive);
}

int CPhotoSaveAsideStore::QuietCopy(const CFilePath& source, const CFilePath& destination)
{
    CFileOperation op;
    return op.CopyTree(source, destination) ? 1 : 0;
}

int CPhotoSaveAsideStore::QuietDelete(const CFilePath& path)
{
    CFileOperation op;
    return op.DeleteTree(path) ? 1 : 0;
}

int CPhotoSaveAsideStore::QuietRename(const CFilePath& oldName, const CFilePath& newName)
{
    return RenameInSameFolder(oldName.text(), newName.text()) ? 1 : 0;
}

bool HoldsUnsavedRows(const QString& databasePath)
{
    // The rollback journal's header begins with these bytes once the engine synced it, before it
    // writes the file; a commit deletes the journal. A change not yet committing keeps a zero
    // header: the backup's change mark tells that one.
    static const char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
    const std::unique_ptr<QFile> journal = OpenRegularFile(databasePath + QStringLiteral("-journal"));
    if (!journal) return false;
    const QByteArray head = journal->read(8);
    return head.size() == 8 && std::memcmp(head.constData(), kJournalMagic, 8) == 0;
}

void DropStaleJournal(const QString& databasePath)
{
    // A journal whose header was never synced holds nothing the file needs (the file was not
    // written before it): the engine passes over it, and it would be taken for a new loss.
    const QString path = databasePath + QStringLiteral("-journal");
    std::unique_ptr<QFile> journal = OpenRegularFile(path);
    if (!journal) return;
    const QByteArray head = journal->read(8);
    journal.reset();
    if (head.size() < 8 || head == QByteArray(8, '\0')) QFile::remove(path);
}

int BackupDatabaseFile(const QString& filePath, const QString& prefix, const QString& subfolder)
{
    const CFilePath file(filePath);
    if (!file.IsFile()) return 0;
    // A file put there by someone else (a link to another work's file, one that replaced the
    // work's own while it was open) is never taken as the work's safety copy.
    if (QFileInfo(filePath).isSymLink() || IsFileNotedReplaced(filePath)) return 0;
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    const CFilePath folder(filePath.left(slash + 1) + subfolder);
    if (folder.IsFile()) return 0;
    // A Backup that is a link (to another work's) is never written through.
    if (QFileInfo(folder.text()).isSymLink() || !CreateFolderPath(folder) || !IsOwnSubfolder(folder.text())) return 0;
    const QString target = folder.text() + QLatin1Char('/') + prefix + file.GetFileTitle().text() + file.GetExtension().text();
    // The copies this process keeps in step, by the copy's path.
    static QHash<QString, CDatabaseWriteLog::Copy> copies;
    CDatabaseWriteLog::Copy kept = copies.take(target);
    const QString updating = target + kPart;
    // A copy left half-updated (also by an earlier run) is no copy.
    QFile::remove(updating);
    // A copy that is also another copy's name (a file unchanged between two copies is copied
    // once) is replaced whole: written in place it would change the other copy too.
    struct stat named;
    const bool shared = ::stat(QFile::encodeName(target).constData(), &named) == 0 && named.st_nlink > 1;
    if (!shared && QFileInfo(target).isFile() && RenameInSameFolder(target, updating)) {
        if (kept.isValid() && CDatabaseWriteLog::UpdateCopy(filePath, updating, kept) && RenameInSameFolder(updating, target)) {
            copies.insert(target, kept);
            return 1;
        }
        // A copy the log cannot vouch for (one an earlier run left) is brought up to the file
        // page by page: read, but written only where it differs, and kept in step from then on.
        const CDatabaseWriteLog::Mark mark = CDatabaseWriteLog::Follow(filePath);
        if (UpdateCopyInPlace(filePath, updating) && RenameInSameFolder(updating, target)) {
            copies.insert(target, CDatabaseWriteLog::Copied(target, mark));
            return 1;
        }
        QFile::remove(updating);
    }
    const CDatabaseWriteLog::Mark mark = CDatabaseWriteLog::Follow(filePath);
    if (!CopyFileReplacing(filePath, target)) return 0;
    copies.insert(target, CDatabaseWriteLog::Copied(target, mark));
    return 1;
}

namespace {
const QString kReplacedNote = QStringLiteral("Backup/REPLACED.TXT");

// The notes read while a ReplacedNoteReading lives, by folder.
ScopedReadings<QStringList>& readings()
{
    static ScopedReadings<QStringList> r;
    return r;
}

QStringList replacedNames(const QString& folder)
{
    if (auto kept = readings().find(folder)) return *std::move(kept);
    QStringList names;
    QByteArray text;
    if (IsOwnSubfolder(QDir(folder).filePath(QStringLiteral("Backup"))) && ReadRegularFile(QDir(folder).filePath(kReplacedNote), &text, folder))
        names = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    readings().keep(folder, names);
    return names;
}

void writeReplacedNames(const QString& folder, const QStringList& names)
{
    // Read again next time: the write may not go through.
    readings().forget(folder);
    const QString note = QDir(folder).filePath(kReplacedNote);
    const QString backup = QFileInfo(note).absolutePath();
    // Nothing is written or removed in another folder at the work's name, or through a Backup
    // that is a link (to another work's).
    if (!IsWorkFolderAsOpened(folder) || QFileInfo(backup).isSymLink()) return;
    if (names.isEmpty()) {
        QFile::remove(note);
        return;
    }
    if (!MakeWorkFolder(backup) || !IsOwnSubfolder(backup)) return;
    CWholeFileSave out(note);
    const QByteArray text = names.join(u'\n').toUtf8() + '\n';
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size()) out.commit();
}
}  // namespace

void NoteFilesReplaced(const QStringList& paths)
{
    QMap<QString, QStringList> byFolder;
    for (const QString& path : paths) byFolder[QFileInfo(path).absolutePath()] << QFileInfo(path).fileName();
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        QStringList names = replacedNames(it.key());
        for (const QString& name : it.value())
            if (!names.contains(name)) names << name;
        writeReplacedNames(it.key(), names);
    }
}

ReplacedNoteReading::ReplacedNoteReading() { readings().enter(); }

ReplacedNoteReading::~ReplacedNoteReading() { readings().leave(); }

bool IsFileNotedReplaced(const QString& path)
{
    const QFileInfo fi(path);
    return replacedNames(fi.absolutePath()).contains(fi.fileName());
}

void ForgetFileReplaced(const QString& path)
{
    const QFileInfo fi(path);
    QStringList names = replacedNames(fi.absolutePath());
    if (names.removeAll(fi.fileName()) > 0) writeReplacedNames(fi.absolutePath(), names);
}
