#include "fileutils.h"
#include "folderlisting.h"

#include "filefindex.h"
#include "regularfile.h"
#include "scopedreadings.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

DiskSpaceQuery& diskQuery()
{
    static DiskSpaceQuery q;
    return q;
}

std::function<QString()>& sharedFolderLookup()
{
    static std::function<QString()> f;
    return f;
}

std::function<void(const CFilePath&)>& albumInfoWriter()
{
    static std::function<void(const CFilePath&)> f;
    return f;
}

// The owner's bit alone comes from the file's status; all permissions would ask access() three
// times more for the user's, which an album folder of many thousand files feels.
bool isOwnerWritable(const QFileInfo& fi) { return fi.permission(QFileDevice::WriteOwner); }

qint64 roundToClusters(qint64 length, qint64 cluster)
{
    if (cluster <= 1 || length % cluster == 0) return length;
    return length + cluster - length % cluster;
}

qint64 allocatedBelow(const QString& folder, qint64 cluster)
{
    qint64 sum = 0;
    CFileFindEx ff;
    bool more = ff.FindFile(folder + QStringLiteral("/*.*"));
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) continue;
        if (ff.IsDirectory()) {
            if (!ff.IsSymLink()) sum += allocatedBelow(ff.GetFilePath(), cluster);
        } else {
            sum += roundToClusters(ff.GetLength(), cluster);
        }
    }
    return sum;
}

// A temporary file named with the prefix "pachk" made and removed again in the folder.
bool canCreateTempFile(const CFilePath& folder)
{
    CFilePath pattern(folder);
    pattern.Append(QStringLiteral("pachkXXXXXX.tmp"));
    QTemporaryFile probe(pattern.text());
    probe.setAutoRemove(true);
    return probe.open();
}

// 1 when the probe succeeds, 2 when not; with walkUp the parents are tried up to the root.
int probeWrite(CFilePath path, bool walkUp)
{
    for (;;) {
        CFilePath work(filepath::trimBlanks(path.text()));
        work.AddBackslash();
        if (work.IsDirectory() && canCreateTempFile(work)) return 1;
        if (path.IsExistingRoot() || !walkUp) return 2;
        const QString before = path.text();
        path.RemoveFileSpec();
        if (path.text() == before || path.isEmpty()) return 2;
    }
}

int readOnlyTest(CFilePath path)
{
    path.RemoveBackslash();
    CFileFindEx ff;
    if (!ff.FindFile(path.text(), CFileFindEx::Case::Sensitive)) return -1;
    ff.FindNextFile();
    return ff.IsReadOnly() ? 2 : 1;
}

// The read-only attribute as the owner's, group's and others' write bits; a writable entry is
// also readable (and a folder enterable) by its owner. Nothing is written when the mode stays.
bool applyAttributes(const QByteArray& native, const struct stat& st, quint32 attributes)
{
    const mode_t old = st.st_mode & 07777;
    mode_t mode = old;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR | S_IRUSR;
        if (S_ISDIR(st.st_mode)) mode |= S_IXUSR;
    }
    return mode == old || ::chmod(native.constData(), mode) == 0;
}

// One status call per entry, in the order of a file search (names without regard to case):
// an album folder holds a photo and a small image per photo.
int setAttributesBelow(const QString& folder, quint32 bits)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) return 1;  // nothing to list, as a search that finds nothing
    QStringList names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names << QFile::decodeName(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        const QString p = folder + QLatin1Char('/') + name;
        const QByteArray path = QFile::encodeName(p);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) return 0;
        if (S_ISLNK(st.st_mode)) continue;
        if (!applyAttributes(path, st, bits)) return 0;
        if (S_ISDIR(st.st_mode) && !setAttributesBelow(p, bits)) return 0;
    }
    return 1;
}

}  // namespace

quint32 GetFileAttributesOf(const QString& path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) return INVALID_FILE_ATTRIBUTES;
    quint32 a = 0;
    if (fi.isDir()) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!isOwnerWritable(fi)) a |= FILE_ATTRIBUTE_READONLY;
    if (fi.fileName().startsWith(QLatin1Char('.'))) a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

bool SetFileAttributesOf(const QString& path, quint32 attributes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0) return false;
    return applyAttributes(native, st, attributes);
}

bool CopyFileReplacing(const QString& source, const QString& target)
{
    const QFileInfo src(source), dst(target);
    if (!src.exists() || src.isDir()) return false;
    if (dst.exists() && (dst.isDir() || !isOwnerWritable(dst))) return false;
    // Never waits on a pipe or reads a device; where the file lies is the caller's judgement.
    const std::unique_ptr<QFile> opened = OpenRegularFile(source, QStringLiteral("/"));
    if (!opened) return false;
    QFile& in = *opened;
    CWholeFileSave out(target);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray buffer;
    buffer.resize(1 << 20);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    out.setPermissions(src.permissions());
    // Data still buffered would be written after the time is set and move it to now.
    if (!out.flush()) {
        out.cancelWriting();
        return false;
    }
    out.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    return out.commit();
}

bool DeleteFileEntry(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink()) return QFile::remove(path);
    if (!fi.exists() || fi.isDir() || !isOwnerWritable(fi)) return false;
    return QFile::remove(path);
}

bool MoveFileEntry(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(oldPath), to = QFile::encodeName(newPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: test first.
    const QFileInfo target(newPath);
    if (target.exists() || target.isSymLink()) return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

int RenameInSameFolder(const QString& oldName, const QString& newName)
{
    CWaitCursor wait;
    CFilePath oldFolder(oldName), newFolder(newName);
    oldFolder.MakeFullPath();
    oldFolder.RemoveFileSpec();
    newFolder.MakeFullPath();
    newFolder.RemoveFileSpec();
    if (!IsSamePath(oldFolder, newFolder)) return 0;
    return MoveFileEntry(oldName, newName) ? 1 : 0;
}

int SetAttributesTree(const CFilePath& path, quint32 attributes)
{
    const quint32 bits = attributes & 0x31A7u;
    const QFileInfo fi(path.text());
    if (path.isEmpty() || !fi.exists()) return 1;
    const quint32 old = GetFileAttributesOf(path.text());
    if (old == INVALID_FILE_ATTRIBUTES) return 0;
    if (!SetFileAttributesOf(path.text(), (old & ~0x31A7u) | bits)) return 0;
    if (!fi.isDir() || fi.isSymLink()) return 1;
    CFilePath folder(path);
    folder.RemoveBackslash();
    return setAttributesBelow(folder.text(), bits);
}

int CreateFolderPath(const CFilePath& path)
{
    if (path.IsDirectory()) return 1;
    CFilePath p(path);
    p.AddBackslash();
    return MakeWorkFolder(p.text()) ? 1 : 0;
}

qint64 GetAllocatedSize(const CFilePath& path)
{
    CFilePath full(path);
    full.MakeFullPath();
    if (full.isEmpty()) return 0;
    const DiskSpaceInfo disk = QueryDiskSpace(full.text());
    const qint64 cluster = disk.valid && disk.clusterSize > 0 ? disk.clusterSize : 1;
    CFilePath p(full);
    p.RemoveBackslash();
    if (p.isEmpty()) return allocatedBelow(QString(), cluster);  // the root itself
    CFileFindEx ff;
    if (!ff.FindFile(p.text(), CFileFindEx::Case::Sensitive)) return 0;
    ff.FindNextFile();
    if (ff.IsDirectory()) return ff.IsSymLink() ? 0 : allocatedBelow(ff.GetFilePath(), cluster);
    return roundToClusters(ff.GetLength(), cluster);
}

qint64 GetDriveUsedSpace(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    const DiskSpaceInfo d = QueryDiskSpace(folder);
    if (!d.valid) return 0;
    return d.bytesTotal - d.bytesAvailable;
}

qint64 GetUsableFreeSpace(const CFilePath& path, qint64 needed, bool showMessage)
{
    CFilePath full(path);
    full.MakeFullPath();
    const DiskSpaceInfo disk = full.isEmpty() ? DiskSpaceInfo{} : QueryDiskSpace(full.text());
    qint64 result;
    qint64 neededThere = needed;
    if (!disk.valid) {
        // Unknown free space must not pass for plenty.
        result = qMin<qint64>(0, -needed);
    } else {
        // What the user may write, not the blocks kept for root.
        qint64 freeBytes = disk.bytesAvailable;
        const DiskSpaceInfo sys = QueryDiskSpace(SystemFolder());
        bool reserve = sys.valid && sys.volume == disk.volume;
        if (!reserve && sharedFolderLookup()) {
            const QString shared = sharedFolderLookup()();
            if (!shared.isEmpty()) {
                const DiskSpaceInfo sh = QueryDiskSpace(shared);
                reserve = sh.valid && sh.volume == disk.volume;
            }
        }
        if (reserve) freeBytes -= kFreeSpaceReserve;
        result = freeBytes - needed;
        neededThere = needed + (reserve ? kFreeSpaceReserve : 0);
    }
    if (result <= 0 && showMessage) {
        // Named with the folder and the figures, as every other road that finds the disk full.
        QString text = StringTable::text(IDS_DISK_SPACE_SHORT);
        if (!full.isEmpty()) {
            const QString where = QDir::toNativeSeparators(QDir::cleanPath(full.text()));
            // More than the room left is needed, also where the two would read the same.
            const qint64 shownNeed = qMax(neededThere, disk.bytesAvailable + 1);
            text += disk.valid ? QStringLiteral("（%1：空き %2 バイト、必要 %3 バイト）").arg(where, QString::number(disk.bytesAvailable), QString::number(shownNeed))
                               : QStringLiteral("（%1：空き容量を調べられません）").arg(where);
        }
        MessageBoxEx(text, MB_OK);
    }
    return result;
}

FolderPlace ResolveInFolder(const QString& folder, const QString& relative, QString* path)
{
    path->clear();
    if (folder.isEmpty() || relative.isEmpty()) return FolderPlace::Missing;
    QString rel = relative;
    rel.replace(u'\\', u'/');
    if (QDir::isAbsolutePath(rel) || rel.startsWith(u'/') || rel.contains(u':')) return FolderPlace::Outside;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString base = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    const QString joined = QDir::cleanPath(base + u'/' + rel);
    if (!joined.startsWith(base + u'/')) return FolderPlace::Outside;
    const QFileInfo info(joined);
    if (!info.exists() && !info.isSymLink()) {
        *path = joined;
        return FolderPlace::Missing;
    }
    // Links are followed: what the name reaches must lie inside the folder itself.
    const QString real = info.canonicalFilePath();
    if (canonical.isEmpty() || real.isEmpty() || !real.startsWith(canonical + u'/')) return FolderPlace::Outside;
    *path = joined;
    return info.isFile() ? FolderPlace::Inside : FolderPlace::NotAFile;
}

QString DiskFullNote(const QString& folder, qint64 needed)
{
    if (folder.isEmpty()) return {};
    // The nearest existing folder: the one that failed may not have been made.
    QFileInfo place(folder);
    while (!place.exists() && !place.isRoot() && place.absoluteFilePath() != place.absolutePath()) place.setFile(place.absolutePath());
    const DiskSpaceInfo disk = QueryDiskSpace(place.absoluteFilePath());
    if (!disk.valid || disk.bytesAvailable >= qMax<qint64>(0, needed) + (qint64(1) << 20)) return {};
    const QString where = QDir::toNativeSeparators(folder);
    if (needed <= 0) return StringTable::text(IDS_DISK_SPACE_SHORT) + QStringLiteral("（%1：空き %2 バイト）").arg(where, QString::number(disk.bytesAvailable));
    // Room left that covers the step's own bytes: what it lacked is the megabyte the file system
    // and the engine's journal take beside them, which the need named then counts.
    const qint64 shownNeed = disk.bytesAvailable >= needed ? needed + (qint64(1) << 20) : needed;
    return StringTable::text(IDS_DISK_SPACE_SHORT) +
           QStringLiteral("（%1：空き %2 バイト、必要 %3 バイト）").arg(where, QString::number(disk.bytesAvailable), QString::number(shownNeed));
}

int CheckWriteAccess(const CFilePath& path)
{
    if (path.IsRelative() || !path.IsValid()) return -1;
    if (path.IsExistingRoot()) return probeWrite(path, false);
    if (path.IsDirectory()) {
        CFilePath folder(path);
        folder.AddBackslash();
        const int r = probeWrite(folder, false);
        return r == 1 ? readOnlyTest(folder) : r;
    }
    if (path.IsFile()) return readOnlyTest(path);
    return probeWrite(path, true);
}

int TestWriteProbe(const CFilePath& folder) { return canCreateTempFile(folder) ? 3 : 4; }

bool CanOpenExclusively(const CFilePath& path)
{
    const QFileInfo fi(path.text());
    if (!path.isEmpty() && fi.exists()) {
        if (fi.isDir()) return false;
        const QByteArray native = QFile::encodeName(path.text());
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);  // also drops the lock just taken
        return free;
    }
    if (albumInfoWriter()) albumInfoWriter()(path.GetFolder(true));
    return true;
}

QString DialogStartFolder(const QString& wanted)
{
    QString start = wanted.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : wanted;
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).absolutePath();
        start = up == QFileInfo(start).absoluteFilePath() ? QString() : up;
    }
    return start.isEmpty() ? QDir::homePath() : start;
}

DiskSpaceInfo QueryDiskSpace(const QString& path)
{
    if (diskQuery()) return diskQuery()(path);
    DiskSpaceInfo d;
    CFilePath p(path);
    p.MakeFullPath();
    // The volume of a place that does not exist yet is the one of its nearest existing parent.
    while (!p.isEmpty() && !QFileInfo::exists(p.text())) {
        const QString before = p.text();
        p.RemoveFileSpec();
        if (p.text() == before) break;
    }
    if (p.isEmpty()) return d;
    // statvfs and the device number, not QStorageInfo: that reads the whole mount table each
    // time, and an import asks before every photo it copies.
    const QByteArray native = QFile::encodeName(p.text());
    struct statvfs v {};
    struct stat st {};
    if (::statvfs(native.constData(), &v) != 0 || ::stat(native.constData(), &st) != 0) return d;
    d.valid = true;
    d.volume = QString::number(quint64(st.st_dev));
    d.bytesTotal = qint64(v.f_blocks) * qint64(v.f_frsize);
    d.bytesFree = qint64(v.f_bfree) * qint64(v.f_frsize);
    d.bytesAvailable = qint64(v.f_bavail) * qint64(v.f_frsize);
    d.clusterSize = v.f_bsize > 0 ? qint64(v.f_bsize) : 0;
    return d;
}

void SetDiskSpaceQuery(DiskSpaceQuery query) { diskQuery() = std::move(query); }

QString SystemFolder() { return QStringLiteral("/"); }

void SetSharedFolderLookup(std::function<QString()> lookup) { sharedFolderLookup() = std::move(lookup); }

void SetAlbumInfoFilesWriter(std::function<void(const CFilePath& folder)> writer)
{
    albumInfoWriter() = std::move(writer);
}

namespace {
struct HeldFolder {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};
HeldFolder& heldWorkFolder()
{
    static HeldFolder held;
    return held;
}
}  // namespace

void HoldWorkFolder(const QString& folder)
{
    HeldFolder& held = heldWorkFolder();
    held = HeldFolder();
    struct stat st;
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    held.path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    held.device = st.st_dev;
    held.inode = st.st_ino;
}

bool IsWorkFolderAsOpened(const QString& folder)
{
    struct stat st;
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const HeldFolder& held = heldWorkFolder();
    if (held.path.isEmpty() || QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) != held.path) return true;
    return st.st_dev == held.device && st.st_ino == held.inode;
}

QString WorkFolderChangeNote(const QString& folder)
{
    if (folder.isEmpty() || IsWorkFolderAsOpened(folder)) return {};
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("この工事のフォルダ「%1」が見つかりません。開いている間に移動または削除されました。").arg(where);
    return QStringLiteral("この工事のフォルダ「%1」は、開いたときのフォルダではありません。開いている間に移動され、ほかのフォルダに置き換えられました。")
        .arg(where);
}

bool IsOwnSubfolder(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString LinkedSubfolderNote(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    return QStringLiteral("フォルダ「%1」は、この工事のフォルダではなく、ほかの場所へのリンクです。").arg(QFileInfo(QDir::cleanPath(path)).fileName());
}

QString LinkedSubfolderWhileOpenNote(const QString& path)
{
    const QString note = LinkedSubfolderNote(path);
    if (note.isEmpty()) return {};
    return note + QStringLiteral("\nリンク先からは何も読み込まず、書き込みもしません。次にこの工事を開くときに、リンクを別の名前にして、フォルダを新しく作ります。");
}

bool FileStatusExists(const CFilePath& path)
{
    if (path.isEmpty()) return false;
    if (filepath::hasWildcard(path.text())) {
        CFileFindEx ff;
        return ff.FindFile(path.text());
    }
    const QFileInfo fi(path.text());
    return fi.exists() || fi.isSymLink();
}

namespace {
// The names read while a FolderListingReading lives, by folder.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    QStringList names;
};
ScopedReadings<Listing>& listings()
{
    static ScopedReadings<Listing> r;
    return r;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A change of the entries stamps both times with the clock's step: it shows in them only when the
// listing came later than one of them by more than that step (whole seconds where the times have
// no fraction).
bool listingOutlastsChange(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const qint64 stepNs = wholeSeconds ? 2'000'000'000LL : 50'000'000LL;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
    return ns(now) - std::min(ns(st.st_mtim), ns(st.st_ctim)) > stepNs;
}

// Every name in the folder but "." and "..", unsorted; empty when the folder cannot be read.
QStringList folderNames(const QString& given)
{
    const QString folder = QDir::cleanPath(given);
    const QByteArray path = QFile::encodeName(folder);
    struct stat before {};
    bool keep = false;
    if (listings().active()) {
        keep = ::stat(path.constData(), &before) == 0;
        if (const auto kept = keep ? listings().find(folder) : std::nullopt) {
            if (kept->device == before.st_dev && kept->inode == before.st_ino && sameTime(kept->modified, before.st_mtim) &&
                sameTime(kept->changed, before.st_ctim))
                return kept->names;
            listings().forget(folder);
        }
        keep = keep && listingOutlastsChange(before);
    }
    QStringList names;
    DIR* dir = ::opendir(path.constData());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names << QFile::decodeName(e->d_name);
    }
    ::closedir(dir);
    if (keep) listings().keep(folder, {before.st_dev, before.st_ino, before.st_mtim, before.st_ctim, names});
    return names;
}
}  // namespace

FolderListingReading::FolderListingReading() { listings().enter(); }

FolderListingReading::~FolderListingReading() { listings().leave(); }

QStringList FolderEntryNames(const QString& folder, const std::function<bool(const QString&)>& keep)
{
    QStringList names;
    for (const QString& name : folderNames(folder))
        if (keep(name)) names << name;
    return names;
}

QStringList FolderFileNames(const QString& folder, const std::function<bool(const QString&)>& keep, bool hidden, bool special)
{
    QStringList names;
    const QDir base(folder);
    for (const QString& name : folderNames(folder)) {
        if ((!hidden && name.startsWith(QLatin1Char('.'))) || !keep(name)) continue;
        const QFileInfo fi(base.filePath(name));
        if (fi.isDir()) continue;
        if (fi.isFile() || (special && (fi.exists() || fi.isSymLink()))) names << name;
    }
    return names;
}

