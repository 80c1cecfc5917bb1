/*
 * Brings a copy of an SQLite database file up to date by copying just the blocks written since the
 * last time. A VFS layer, registered as the default during static initialisation, forwards the
 * engine's calls to the layer below and numbers the writes to followed main database files. Follow
 * returns a mark of the current number, Copied ties that mark to a full copy made by the caller,
 * and UpdateCopy then copies the blocks with higher numbers. Files are recognised by device and
 * inode; a size or time the log has not seen itself ends the following.
 */
#include "databasewritelog.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Key = std::pair<quint64, quint64>;  // device, inode

struct FileState {
    qint64 size = -1;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;
    bool operator==(const FileState&) const = default;
};

// stat follows symbolic links, so different spellings of a path lead to the same key. On failure
// key and state are left as they were.
bool statPath(const char* path, Key& key, FileState& state)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) return false;
    key = {quint64(st.st_dev), quint64(st.st_ino)};
    state = {qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    return true;
}

// One followed file: the last write noted for each block, and the file as the log last saw it.
struct Followed {
    // following is a number unique within the process, so a mark from an earlier entry for the
    // same inode no longer matches. sequence counts the changes, and blocks keeps just the latest
    // number per block.
    quint64 following = 0;
    quint64 sequence = 0;
    std::unordered_map<qint64, quint64> blocks;
    FileState seen;
};

// Guards g_followed and g_followings. g_below and g_installed are set during start-up and only
// read after that.
std::mutex g_mutex;
std::map<Key, Followed> g_followed;
quint64 g_followings = 0;
sqlite3_vfs* g_below = nullptr;
bool g_installed = false;

// ---- The file layer ----------------------------------------------------------------------------

struct LogFile {
    // base must stay the first member: the engine knows this object as a sqlite3_file, and asLog
    // casts that pointer back. The engine provides the memory for it, while real and path are
    // allocated in vOpen and freed in xClose.
    sqlite3_file base;
    sqlite3_file* real;
    char* path;  // main database files only; null otherwise
    Key key;
};

LogFile* asLog(sqlite3_file* f) { return reinterpret_cast<LogFile*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return asLog(f)->real; }

// After the engine changed a file: the blocks written and the file as it is now.
void noteWrite(LogFile* f, qint64 offset, qint64 length)
{
    if (!f->path) return;
    std::lock_guard lock(g_mutex);
    const auto it = g_followed.find(f->key);
    if (it == g_followed.end()) return;
    Followed& fl = it->second;
    // With sequence going from 5 to 6, a write of one block's length that starts halfway through
    // block 2 gives blocks 2 and 3 the number 6, so a mark taken at 5 finds both. A length of 0
    // marks no block but still renews the size and time.
    ++fl.sequence;
    if (length > 0)
        for (qint64 b = offset / CDatabaseWriteLog::kBlock; b <= (offset + length - 1) / CDatabaseWriteLog::kBlock; ++b)
            fl.blocks[b] = fl.sequence;
    Key key;
    FileState state;
    if (!statPath(f->path, key, state) || key != f->key) {
        // Not the file any more: nothing noted of it can be vouched for.
        g_followed.erase(it);
        return;
    }
    fl.seen = state;
}

int xClose(sqlite3_file* f)
{
    // pMethods is null if the layer below has set none. The entry in g_followed stays, so a
    // following goes on across connections.
    LogFile* l = asLog(f);
    const int rc = l->real->pMethods ? l->real->pMethods->xClose(l->real) : SQLITE_OK;
    sqlite3_free(l->real);
    sqlite3_free(l->path);
    l->real = nullptr;
    l->path = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return realOf(f)->pMethods->xRead(realOf(f), p, n, off); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    // The write comes first because noteWrite reads the file's new size and time; noted earlier,
    // the old ones would stand as last seen.
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
    // A failed write may have written part of its range: it is noted all the same.
    noteWrite(asLog(f), off, n);
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    const int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    noteWrite(asLog(f), size, 0);
    return rc;
}
int xSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a)
{
    const int rc = realOf(f)->pMethods->xFileControl(realOf(f), op, a);
    // A size hint may grow the file (with zeros) without a write.
    if (op == SQLITE_FCNTL_SIZE_HINT) noteWrite(asLog(f), 0, 0);
    return rc;
}
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), pg, sz, ext, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** pp) { return realOf(f)->pMethods->xFetch(realOf(f), off, n, pp); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), off, p); }

// The same methods at each version, so the layer offers exactly what the layer below offers.
constexpr sqlite3_io_methods methodsOf(int version)
{
    return {version,
            xClose,
            xRead,
            xWrite,
            xTruncate,
            xSync,
            xFileSize,
            xLock,
            xUnlock,
            xCheckReservedLock,
            xFileControl,
            xSectorSize,
            xDeviceCharacteristics,
            version >= 2 ? xShmMap : nullptr,
            version >= 2 ? xShmLock : nullptr,
            version >= 2 ? xShmBarrier : nullptr,
            version >= 2 ? xShmUnmap : nullptr,
            version >= 3 ? xFetch : nullptr,
            version >= 3 ? xUnfetch : nullptr};
}
// Indexed by version - 1. The engine checks iVersion before it uses the shared-memory or fetch
// methods, so the null entries are not called.
const sqlite3_io_methods kMethods[3] = {methodsOf(1), methodsOf(2), methodsOf(3)};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    LogFile* l = asLog(f);
    // The engine may call xClose on a file whose pMethods is set, even after a failed open. It
    // stays null until the end, so the error paths here have to release real themselves.
    l->base.pMethods = nullptr;
    l->path = nullptr;
    l->key = {0, 0};
    l->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_below->szOsFile));
    if (!l->real) return SQLITE_NOMEM;
    std::memset(l->real, 0, size_t(g_below->szOsFile));
    const int rc = g_below->xOpen(g_below, name, l->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (l->real->pMethods) l->real->pMethods->xClose(l->real);
        sqlite3_free(l->real);
        l->real = nullptr;
        return rc;
    }
    // Journals and other files get no path, so their calls are forwarded without being noted. The
    // stat comes after xOpen because the open may just have created the file.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        FileState state;
        if (statPath(name, l->key, state)) l->path = sqlite3_mprintf("%s", name);
    }
    const int version = l->real->pMethods ? l->real->pMethods->iVersion : 1;
    l->base.pMethods = &kMethods[qBound(1, version, 3) - 1];
    return SQLITE_OK;
}
// These calls pass g_below and not the layer's own pointer, because a VFS may read its own fields,
// such as pAppData, through that argument.
int vDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_below->xDelete(g_below, name, syncDir); }
int vAccess(sqlite3_vfs*, const char* n, int f, int* r) { return g_below->xAccess(g_below, n, f, r); }
int vFullPathname(sqlite3_vfs*, const char* n, int k, char* o) { return g_below->xFullPathname(g_below, n, k, o); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return g_below->xDlOpen(g_below, n); }
void vDlError(sqlite3_vfs*, int n, char* m) { g_below->xDlError(g_below, n, m); }
void (*vDlSym(sqlite3_vfs*, void* p, const char* s))(void) { return g_below->xDlSym(g_below, p, s); }
void vDlClose(sqlite3_vfs*, void* p) { g_below->xDlClose(g_below, p); }
int vRandomness(sqlite3_vfs*, int n, char* o) { return g_below->xRandomness(g_below, n, o); }
int vSleep(sqlite3_vfs*, int us) { return g_below->xSleep(g_below, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return g_below->xCurrentTime(g_below, t); }
int vGetLastError(sqlite3_vfs*, int n, char* m) { return g_below->xGetLastError ? g_below->xGetLastError(g_below, n, m) : 0; }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_below->xCurrentTimeInt64(g_below, t); }
int vSetSystemCall(sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) { return g_below->xSetSystemCall(g_below, n, p); }
sqlite3_syscall_ptr vGetSystemCall(sqlite3_vfs*, const char* n) { return g_below->xGetSystemCall(g_below, n); }
const char* vNextSystemCall(sqlite3_vfs*, const char* n) { return g_below->xNextSystemCall(g_below, n); }

// Made the engine's default before main() runs, so no connection of the process opens a file
// past it.
bool install()
{
    if (sqlite3_initialize() != SQLITE_OK) return false;
    // Looked up before the registration below: after it the default is this layer, which would
    // then forward to itself.
    g_below = sqlite3_vfs_find(nullptr);
    if (!g_below) return false;
    // static because the engine keeps the pointer and does not copy the struct.
    static sqlite3_vfs vfs{};
    vfs.iVersion = qMin(g_below->iVersion, 3);
    vfs.szOsFile = int(sizeof(LogFile));
    vfs.mxPathname = g_below->mxPathname;
    vfs.zName = "rz-writelog";
    vfs.xOpen = vOpen;
    vfs.xDelete = vDelete;
    vfs.xAccess = vAccess;
    vfs.xFullPathname = vFullPathname;
    vfs.xDlOpen = vDlOpen;
    vfs.xDlError = vDlError;
    vfs.xDlSym = vDlSym;
    vfs.xDlClose = vDlClose;
    vfs.xRandomness = vRandomness;
    vfs.xSleep = vSleep;
    vfs.xCurrentTime = vCurrentTime;
    vfs.xGetLastError = vGetLastError;
    if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
    if (vfs.iVersion >= 3) {
        vfs.xSetSystemCall = vSetSystemCall;
        vfs.xGetSystemCall = vGetSystemCall;
        vfs.xNextSystemCall = vNextSystemCall;
    }
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}
const bool g_registered = [] {
    g_installed = install();
    return g_installed;
}();

// ---- Copies ------------------------------------------------------------------------------------

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

bool copyBlocks(int in, int out, const std::vector<qint64>& blocks, qint64 size)
{
    QByteArray buffer(int(CDatabaseWriteLog::kBlock), Qt::Uninitialized);
    for (const qint64 b : blocks) {
        const qint64 at = b * CDatabaseWriteLog::kBlock;
        // The file may have shrunk since the block was noted. With a size of two and a half
        // blocks, half of block 2 is copied and block 3 is skipped. A short read or write counts
        // as a failure.
        if (at >= size) continue;
        const qint64 length = qMin(CDatabaseWriteLog::kBlock, size - at);
        if (::pread(in, buffer.data(), size_t(length), at) != length) return false;
        if (::pwrite(out, buffer.constData(), size_t(length), at) != length) return false;
    }
    return true;
}

}  // namespace

bool CDatabaseWriteLog::IsInstalled() { return g_installed; }

CDatabaseWriteLog::Mark CDatabaseWriteLog::Follow(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    Key key;
    FileState state;
    if (!g_installed || !statPath(name.constData(), key, state)) return {};
    std::lock_guard lock(g_mutex);
    auto it = g_followed.find(key);
    // Written outside the engine since the log last saw it: a new following, and the marks of the
    // old one no longer count.
    if (it != g_followed.end() && !(it->second.seen == state)) {
        g_followed.erase(it);
        it = g_followed.end();
    }
    if (it == g_followed.end()) {
        Followed fl;
        fl.following = ++g_followings;
        fl.seen = state;
        it = g_followed.emplace(key, std::move(fl)).first;
    }
    return {key.first, key.second, it->second.following, it->second.sequence, state.size};
}

// The mark has to be taken before the full copy is made. Blocks written during the copying then
// carry a higher number than the mark and are copied again by the next UpdateCopy; a later mark
// would miss them. A target whose size differs from the source's at the mark gives a default Copy.
CDatabaseWriteLog::Copy CDatabaseWriteLog::Copied(const QString& target, const Mark& from)
{
    Copy copy;
    Key key;
    FileState state;
    if (!from.isValid() || !statPath(QFile::encodeName(target).constData(), key, state) || state.size != from.size) return copy;
    copy.source = from;
    copy.device = key.first;
    copy.inode = key.second;
    copy.size = state.size;
    copy.mtimeSec = state.mtimeSec;
    copy.mtimeNsec = state.mtimeNsec;
    return copy;
}

bool CDatabaseWriteLog::UpdateCopy(const QString& source, const QString& target, Copy& copy)
{
    // copy is emptied first and filled again only at the very end, so after any failure it holds a
    // default Copy. The target may by then be partly updated.
    const Copy was = std::exchange(copy, Copy());
    if (!was.isValid()) return false;
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    Key key, targetKey;
    FileState state, targetState;
    if (!statPath(sourceName.constData(), key, state) || key != Key{was.source.device, was.source.inode}) return false;
    // The copy as this log left it: same file, same size and time.
    if (!statPath(targetName.constData(), targetKey, targetState) || targetKey != Key{was.device, was.inode} ||
        !(targetState == FileState{was.size, was.mtimeSec, was.mtimeNsec}))
        return false;
    std::vector<qint64> blocks;
    quint64 sequence = 0;
    {
        // The block list and the sequence are taken under one lock, so a write noted later has a
        // higher number and falls to the next update. The lock is released before the copying, so
        // that database writes do not wait for it.
        std::lock_guard lock(g_mutex);
        const auto it = g_followed.find(key);
        if (it == g_followed.end() || it->second.following != was.source.following || !(it->second.seen == state)) return false;
        for (const auto& [block, written] : it->second.blocks)
            if (written > was.source.sequence) blocks.push_back(block);
        sequence = it->second.sequence;
    }
    Fd in, out;
    in.fd = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC);
    out.fd = ::open(targetName.constData(), O_RDWR | O_CLOEXEC);
    if (in.fd < 0 || out.fd < 0) return false;
    if (!copyBlocks(in.fd, out.fd, blocks, state.size)) return false;
    // Works in both directions: a truncation of the source leaves the copy too long, and growth by
    // a size hint notes no block, so the copy is extended with zeros here.
    if (targetState.size != state.size && ::ftruncate(out.fd, state.size) != 0) return false;
    // The blocks and the length reach the disk; the copy's times need not (no journal commit for them).
    if (::fdatasync(out.fd) != 0) return false;
    // Read after the last write to the copy, because the next UpdateCopy compares the target with
    // this size and time and refuses if they differ.
    struct stat st {};
    if (::fstat(out.fd, &st) != 0) return false;
    copy.source = {key.first, key.second, was.source.following, sequence, state.size};
    copy.device = quint64(st.st_dev);
    copy.inode = quint64(st.st_ino);
    copy.size = qint64(st.st_size);
    copy.mtimeSec = qint64(st.st_mtim.tv_sec);
    copy.mtimeNsec = qint64(st.st_mtim.tv_nsec);
    return true;
}
