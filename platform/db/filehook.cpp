#include "filehook.h"

#include <sqlite3.h>

#include <cstring>

namespace db::testing {
namespace {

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

// Under it, the engine's default layer.
sqlite3_vfs* realVfs() { return sqlite3_vfs_find(nullptr); }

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

// Version 1 methods only: no shared memory, so the hooked layer serves rollback journals alone.
const sqlite3_io_methods kMethods = {1,         xClose,     xRead,       xWrite,       xTruncate,
                                     xSync,     xFileSize,  xLock,       xUnlock,      xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, nullptr, nullptr,
                                     nullptr,   nullptr,    nullptr,     nullptr};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* h = reinterpret_cast<HookFile*>(f);
    h->base.pMethods = nullptr;
    h->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs()->szOsFile));
    if (!h->real) return SQLITE_NOMEM;
    std::memset(h->real, 0, realVfs()->szOsFile);
    int rc = realVfs()->xOpen(realVfs(), name, h->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(h->real);
        h->real = nullptr;
        return rc;
    }
    h->flags = flags;
    h->name = name;
    h->base.pMethods = &kMethods;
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

}  // namespace

const char* hookVfsName()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 1;
        v.szOsFile = sizeof(HookFile);
        v.mxPathname = realVfs()->mxPathname;
        v.zName = "rz-filehook";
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
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    (void)registered;
    return vfs.zName;
}

void setFileHook(FileHook h) { hook() = std::move(h); }
void setWriteFault(WriteFault f) { writeFault() = std::move(f); }
bool hasFileHook() { return static_cast<bool>(hook()) || static_cast<bool>(writeFault()); }

}  // namespace db::testing
