#include "filelayer.h"

#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {
namespace {
using testing::FileEvent;
using testing::FileHook;
using testing::WriteFault;

FileHook& hook()
{
    static FileHook h;
    return h;
}

struct HookFile {
    sqlite3_file base;
    sqlite3_file* real;
    int flags;
    const char* name;
};

// Under it, the engine's own default layer (taken before this one becomes the default).
sqlite3_vfs* realVfs()
{
    static sqlite3_vfs* const real = sqlite3_vfs_find(nullptr);
    return real;
}

WriteFault& writeFault()
{
    static WriteFault f;
    return f;
}

void fire(FileEvent e, const char* path)
{
    if (hook()) hook()(e, path);
}

#define REAL(f) (reinterpret_cast<HookFile*>(f)->real)

int xClose(sqlite3_file* f)
{
    int rc = REAL(f)->pMethods ? REAL(f)->pMethods->xClose(REAL(f)) : SQLITE_OK;
    sqlite3_free(REAL(f));
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return REAL(f)->pMethods->xRead(REAL(f), p, n, off); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    auto* h = reinterpret_cast<HookFile*>(f);
    const FileEvent e = (h->flags & SQLITE_OPEN_MAIN_DB) ? FileEvent::WriteDatabase : FileEvent::WriteJournal;
    fire(e, h->name);
    if (writeFault() && writeFault()(e, h->name)) return SQLITE_FULL;
    return h->real->pMethods->xWrite(h->real, p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return REAL(f)->pMethods->xTruncate(REAL(f), size); }
int xSync(sqlite3_file* f, int flags)
{
    auto* h = reinterpret_cast<HookFile*>(f);
    fire((h->flags & SQLITE_OPEN_MAIN_DB) ? FileEvent::SyncDatabase : FileEvent::SyncJournal, h->name);
    return h->real->pMethods->xSync(h->real, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return REAL(f)->pMethods->xFileSize(REAL(f), s); }
int xLock(sqlite3_file* f, int l) { return REAL(f)->pMethods->xLock(REAL(f), l); }
int xUnlock(sqlite3_file* f, int l) { return REAL(f)->pMethods->xUnlock(REAL(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return REAL(f)->pMethods->xCheckReservedLock(REAL(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return REAL(f)->pMethods->xFileControl(REAL(f), op, a); }
int xSectorSize(sqlite3_file* f) { return REAL(f)->pMethods->xSectorSize(REAL(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return REAL(f)->pMethods->xDeviceCharacteristics(REAL(f)); }

// Shared memory and mapping passed on as the layer beneath has them: a file someone left in
// write-ahead mode still opens (to be put back to rollback journals).
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) { return REAL(f)->pMethods->xShmMap(REAL(f), pg, sz, extend, p); }
int xShmLock(sqlite3_file* f, int off, int n, int flags) { return REAL(f)->pMethods->xShmLock(REAL(f), off, n, flags); }
void xShmBarrier(sqlite3_file* f) { REAL(f)->pMethods->xShmBarrier(REAL(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return REAL(f)->pMethods->xShmUnmap(REAL(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) { return REAL(f)->pMethods->xFetch(REAL(f), off, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return REAL(f)->pMethods->xUnfetch(REAL(f), off, p); }

const sqlite3_io_methods kMethods[3] = {
    {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl, xSectorSize,
     xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl, xSectorSize,
     xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr},
    {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl, xSectorSize,
     xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch},
};

// What the engine makes beside a database in a shared folder (its journal, a super-journal of a
// commit across files, a write-ahead log, the database itself) is made here first, empty, and
// given the folder's group and mode before the engine opens it: else it bears the maker's own
// group and umask, and a journal a kill left is one the group's next opening cannot play back.
// The engine then gives a journal its database's mode, as it always does. -1 when it could not
// be made (errno says why; EEXIST when something is at the name), else 1 made, 0 left to the
// engine (no name, or a file it removes itself on closing).
int makeInFoldersGroup(const char* name, int flags)
{
    constexpr int kMade = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
    if (!name || !(flags & SQLITE_OPEN_CREATE) || (flags & SQLITE_OPEN_DELETEONCLOSE) || !(flags & kMade)) return 0;
    int fd;
    do {
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    TakeModeAndGroupOf(fd, QFileInfo(QFile::decodeName(name)).absolutePath());
    ::close(fd);
    return 1;
}

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* h = reinterpret_cast<HookFile*>(f);
    h->base.pMethods = nullptr;
    h->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs()->szOsFile));
    if (!h->real) return SQLITE_NOMEM;
    std::memset(h->real, 0, realVfs()->szOsFile);
    const int made = makeInFoldersGroup(name, flags);
    if (made < 0 && errno == EEXIST && (flags & SQLITE_OPEN_EXCLUSIVE)) {
        sqlite3_free(h->real);
        h->real = nullptr;
        return SQLITE_CANTOPEN;
    }
    // Made here with the same exclusion the engine asked for: the engine opens what was made.
    int rc = realVfs()->xOpen(realVfs(), name, h->real, made > 0 ? flags & ~SQLITE_OPEN_EXCLUSIVE : flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(h->real);
        h->real = nullptr;
        return rc;
    }
    h->flags = flags;
    h->name = name;
    const int version = h->real->pMethods ? h->real->pMethods->iVersion : 1;
    h->base.pMethods = &kMethods[std::clamp(version, 1, 3) - 1];
    return SQLITE_OK;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    fire(FileEvent::Delete, name);
    return realVfs()->xDelete(realVfs(), name, syncDir);
}
int vAccess(sqlite3_vfs*, const char* n, int f, int* r) { return realVfs()->xAccess(realVfs(), n, f, r); }
int vFullPathname(sqlite3_vfs*, const char* n, int k, char* o) { return realVfs()->xFullPathname(realVfs(), n, k, o); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return realVfs()->xDlOpen(realVfs(), n); }
void vDlError(sqlite3_vfs*, int n, char* m) { realVfs()->xDlError(realVfs(), n, m); }
void (*vDlSym(sqlite3_vfs*, void* p, const char* s))(void) { return realVfs()->xDlSym(realVfs(), p, s); }
void vDlClose(sqlite3_vfs*, void* p) { realVfs()->xDlClose(realVfs(), p); }
int vRandomness(sqlite3_vfs*, int n, char* o) { return realVfs()->xRandomness(realVfs(), n, o); }
int vSleep(sqlite3_vfs*, int us) { return realVfs()->xSleep(realVfs(), us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return realVfs()->xCurrentTime(realVfs(), t); }
int vGetLastError(sqlite3_vfs*, int n, char* m) { return realVfs()->xGetLastError ? realVfs()->xGetLastError(realVfs(), n, m) : 0; }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return realVfs()->xCurrentTimeInt64(realVfs(), t); }

sqlite3_vfs* layer()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = realVfs()->iVersion >= 2 && realVfs()->xCurrentTimeInt64 ? 2 : 1;
        v.szOsFile = sizeof(HookFile);
        v.mxPathname = realVfs()->mxPathname;
        v.zName = "rz-filelayer";
        v.xOpen = vOpen;
        v.xDelete = vDelete;
        v.xAccess = vAccess;
        v.xFullPathname = vFullPathname;
        v.xDlOpen = vDlOpen;
        v.xDlError = vDlError;
        v.xDlSym = vDlSym;
        v.xDlClose = vDlClose;
        v.xRandomness = vRandomness;
        v.xSleep = vSleep;
        v.xCurrentTime = vCurrentTime;
        v.xGetLastError = vGetLastError;
        v.xCurrentTimeInt64 = vCurrentTimeInt64;
        return v;
    }();
    return &vfs;
}

// The default from the load of the process on, before main and before any open: an open that
// names no layer (an engine's own pragma, a tool) makes its files as the programs' do.
const bool g_registered = sqlite3_vfs_register(layer(), 1) == SQLITE_OK;
}  // namespace

const char* fileLayerName()
{
    (void)g_registered;
    return layer()->zName;
}
}  // namespace db

namespace db::testing {
const char* hookVfsName() { return fileLayerName(); }

void setFileHook(FileHook h) { hook() = std::move(h); }
void setWriteFault(WriteFault f) { writeFault() = std::move(f); }
bool hasFileHook() { return static_cast<bool>(hook()) || static_cast<bool>(writeFault()); }

}  // namespace db::testing
