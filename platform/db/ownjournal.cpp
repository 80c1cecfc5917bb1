#include "ownjournal.h"
#include "regularfile.h"
#include "database.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sqlite3.h>

#include <cerrno>
#include <string>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail {
namespace {

constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr char kRecordName[] = ".rzjournals";
// A record: "RZJ1", the file name's key (8 bytes), the header's nonce, original size, sector
// and page size (16 bytes as the engine wrote them), the rest zero.
constexpr int kSlot = 64;
constexpr int kHeadAt = 12;   // where the recorded part of a journal header begins
constexpr int kHeadSize = 16;
constexpr int kReadLimit = 1 << 16;

quint64 nameKey(const char* name, std::size_t size)
{
    quint64 h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
    return h;
}

// The folder and the database's file name of a journal's path.
void splitJournalName(const char* journal, std::string* folder, std::string* file)
{
    const std::string path(journal);
    const std::size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static const std::string kEnd = "-journal";
    if (name.size() > kEnd.size() && name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) == 0) name.resize(name.size() - kEnd.size());
    *file = name;
}

std::string recordPath(const std::string& folder) { return folder + '/' + kRecordName; }

// The slot of file in the record's bytes; -1 when none.
qint64 slotOf(const unsigned char* bytes, qint64 size, quint64 key)
{
    for (qint64 at = 0; at + kSlot <= size; at += kSlot)
        if (std::memcmp(bytes + at, "RZJ1", 4) == 0 && std::memcmp(bytes + at + 4, &key, 8) == 0) return at;
    return -1;
}

qint64 readAll(int fd, unsigned char* into, qint64 limit)
{
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::pread(fd, into + got, std::size_t(limit - got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    return got;
}

// Why the last record could not be written; empty after one was.
QMutex g_failureLock;
QString g_failure;

void noteFailure(const std::string& path, int error)
{
    const QMutexLocker hold(&g_failureLock);
    g_failure = error ? QFile::decodeName(QByteArray::fromStdString(path)) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) : QString();
}

// A record written anew beside path with what the one there holds (which this user may read but
// not write: another user of the folder's group made it, or an earlier version), to take its
// name once written; -1 when it cannot be made.
int renewedRecord(const std::string& path, const std::string& renewed)
{
    const int old = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old < 0) return -1;
    struct stat st;
    std::vector<unsigned char> bytes;
    if (::fstat(old, &st) == 0 && S_ISREG(st.st_mode)) bytes.resize(std::size_t(qMin<qint64>(st.st_size, kReadLimit)));
    const qint64 size = readAll(old, bytes.data(), qint64(bytes.size()));
    ::close(old);
    ::unlink(renewed.c_str());
    const int fd = ::open(renewed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (size > 0 && ::pwrite(fd, bytes.data(), std::size_t(size), 0) != size) {
        ::close(fd);
        ::unlink(renewed.c_str());
        return -1;
    }
    return fd;
}

// Records head as the valid journal header of file in folder, on disk before it returns.
bool record(const std::string& folder, const std::string& file, const unsigned char* head)
{
    const std::string path = recordPath(folder);
    const std::string renewed = path + ".new";
    bool made = false, renewing = false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        made = fd >= 0;
    } else if (fd < 0 && errno == EACCES) {
        // The work's files are writable where the save gets here: the record never stops it.
        fd = renewedRecord(path, renewed);
        made = renewing = fd >= 0;
    }
    if (fd < 0) {
        noteFailure(path, errno);
        return false;
    }
    // Whoever makes it, the others of the work's group write it as they write the work's files.
    if (made) TakeModeAndGroupOf(fd, QFile::decodeName(QByteArray::fromStdString(folder + '/' + file)));
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        const quint64 key = nameKey(file.data(), file.size());
        std::vector<unsigned char> bytes(std::size_t(qMin<qint64>(st.st_size, kReadLimit)));
        const qint64 size = readAll(fd, bytes.data(), qint64(bytes.size()));
        qint64 at = slotOf(bytes.data(), size, key);
        if (at < 0) at = st.st_size / kSlot * kSlot;
        unsigned char slot[kSlot] = {};
        std::memcpy(slot, "RZJ1", 4);
        std::memcpy(slot + 4, &key, 8);
        std::memcpy(slot + 12, head, kHeadSize);
        ok = ::pwrite(fd, slot, kSlot, at) == kSlot && ::fdatasync(fd) == 0;
    }
    const int error = ok ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (renewing && ok && ::rename(renewed.c_str(), path.c_str()) != 0) {
        noteFailure(path, errno);
        ::unlink(renewed.c_str());
        return false;
    }
    if (renewing && !ok) ::unlink(renewed.c_str());
    noteFailure(path, error);
    if (ok && made) {
        // The record's name reaches the disk with it.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return ok;
}

sqlite3_vfs* g_real = nullptr;

struct JournalFile {
    sqlite3_file base;
    const char* name;
};
constexpr int kRealAt = (sizeof(JournalFile) + 15) / 16 * 16;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealAt); }
#define JREAL(f) realOf(f)
#define JCALL(f, m, ...) JREAL(f)->pMethods->m(JREAL(f), __VA_ARGS__)

int jClose(sqlite3_file* f) { return JREAL(f)->pMethods ? JREAL(f)->pMethods->xClose(JREAL(f)) : SQLITE_OK; }
int jRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return JCALL(f, xRead, p, n, off); }
int jWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    // The header made valid: from now on the engine plays the journal into the file, so it is
    // recorded first. Without the record nothing is written (the commit fails and rolls back).
    if (off == 0 && n >= 8 && std::memcmp(p, kMagic, 8) == 0) {
        unsigned char head[kHeadSize];
        if (n >= kHeadAt + kHeadSize) {
            std::memcpy(head, static_cast<const char*>(p) + kHeadAt, kHeadSize);
        } else if (JCALL(f, xRead, head, kHeadSize, kHeadAt) != SQLITE_OK) {
            return SQLITE_IOERR_WRITE;
        }
        std::string folder, file;
        splitJournalName(reinterpret_cast<JournalFile*>(f)->name, &folder, &file);
        if (!record(folder, file, head)) return SQLITE_IOERR_WRITE;
    }
    return JCALL(f, xWrite, p, n, off);
}
int jTruncate(sqlite3_file* f, sqlite3_int64 size) { return JCALL(f, xTruncate, size); }
int jSync(sqlite3_file* f, int flags) { return JCALL(f, xSync, flags); }
int jFileSize(sqlite3_file* f, sqlite3_int64* s) { return JCALL(f, xFileSize, s); }
int jLock(sqlite3_file* f, int l) { return JCALL(f, xLock, l); }
int jUnlock(sqlite3_file* f, int l) { return JCALL(f, xUnlock, l); }
int jCheckReservedLock(sqlite3_file* f, int* r) { return JCALL(f, xCheckReservedLock, r); }
int jFileControl(sqlite3_file* f, int op, void* a) { return JCALL(f, xFileControl, op, a); }
int jSectorSize(sqlite3_file* f) { return JREAL(f)->pMethods->xSectorSize(JREAL(f)); }
int jDeviceCharacteristics(sqlite3_file* f) { return JREAL(f)->pMethods->xDeviceCharacteristics(JREAL(f)); }

// Version 1: a journal has no shared memory and is never mapped.
const sqlite3_io_methods kJournalMethods = {1,           jClose,       jRead,       jWrite,      jTruncate,
                                            jSync,       jFileSize,    jLock,       jUnlock,     jCheckReservedLock,
                                            jFileControl, jSectorSize, jDeviceCharacteristics, nullptr, nullptr,
                                            nullptr,     nullptr,      nullptr,     nullptr};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    // Every other file is the default layer's own, opened in place (the space is large enough).
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL) || !name) return g_real->xOpen(g_real, name, f, flags, outFlags);
    auto* j = reinterpret_cast<JournalFile*>(f);
    j->base.pMethods = nullptr;
    std::memset(JREAL(f), 0, std::size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, JREAL(f), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    j->name = name;
    j->base.pMethods = &kJournalMethods;
    return SQLITE_OK;
}
int vDelete(sqlite3_vfs*, const char* n, int syncDir) { return g_real->xDelete(g_real, n, syncDir); }
int vAccess(sqlite3_vfs*, const char* n, int f, int* r) { return g_real->xAccess(g_real, n, f, r); }
int vFullPathname(sqlite3_vfs*, const char* n, int k, char* o) { return g_real->xFullPathname(g_real, n, k, o); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return g_real->xDlOpen(g_real, n); }
void vDlError(sqlite3_vfs*, int n, char* m) { g_real->xDlError(g_real, n, m); }
void (*vDlSym(sqlite3_vfs*, void* p, const char* s))(void) { return g_real->xDlSym(g_real, p, s); }
void vDlClose(sqlite3_vfs*, void* p) { g_real->xDlClose(g_real, p); }
int vRandomness(sqlite3_vfs*, int n, char* o) { return g_real->xRandomness(g_real, n, o); }
int vSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int vGetLastError(sqlite3_vfs*, int n, char* m) { return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, m) : 0; }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }
int vSetSystemCall(sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) { return g_real->xSetSystemCall(g_real, n, p); }
sqlite3_syscall_ptr vGetSystemCall(sqlite3_vfs*, const char* n) { return g_real->xGetSystemCall(g_real, n); }
const char* vNextSystemCall(sqlite3_vfs*, const char* n) { return g_real->xNextSystemCall(g_real, n); }

bool registerLayer()
{
    g_real = sqlite3_vfs_find("unix");
    if (!g_real) g_real = sqlite3_vfs_find(nullptr);
    if (!g_real || g_real->iVersion < 3) return false;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 3;
    vfs.szOsFile = kRealAt + g_real->szOsFile;
    vfs.mxPathname = g_real->mxPathname;
    vfs.zName = "rz-ownjournal";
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
    vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
    vfs.xSetSystemCall = vSetSystemCall;
    vfs.xGetSystemCall = vGetSystemCall;
    vfs.xNextSystemCall = vNextSystemCall;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

}  // namespace

const char* ownJournalLayer()
{
    static const bool registered = registerLayer();
    return registered ? "rz-ownjournal" : nullptr;
}

}  // namespace db::detail

namespace db {
QString journalRecordFailure()
{
    const QMutexLocker hold(&detail::g_failureLock);
    return detail::g_failure;
}

QString journalRecordRefusal(const QString& folder)
{
    const std::string dir = QFile::encodeName(folder).toStdString();
    const std::string path = detail::recordPath(dir);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    int error = errno;
    if (fd >= 0) {
        struct stat st;
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (regular) return {};
        error = EISDIR;
    } else if (error == ENOENT || (error == EACCES && ::access(dir.c_str(), W_OK) == 0)) {
        // Made, or made anew beside the one there, at the commit.
        return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(path)) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace db

namespace db::detail {

JournalLook lookAtJournal(const QString& databasePath)
{
    const QByteArray journal = QFile::encodeName(databasePath + QStringLiteral("-journal"));
    struct stat st;
    if (::lstat(journal.constData(), &st) != 0) return JournalLook::None;
    if (!S_ISREG(st.st_mode)) return JournalLook::NotAFile;
    const int fd = ::open(journal.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return JournalLook::NotAFile;
    unsigned char header[kHeadAt + kHeadSize] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const qint64 got = regular ? readAll(fd, header, sizeof header) : 0;
    ::close(fd);
    if (!regular) return JournalLook::NotAFile;
    // The engine takes a journal whose first byte is zero for none.
    if (got == 0 || header[0] == 0) return JournalLook::Idle;
    if (got < qint64(sizeof header) || std::memcmp(header, kMagic, 8) != 0) return JournalLook::Foreign;
    std::string folder, file;
    splitJournalName(journal.constData(), &folder, &file);
    const int rfd = ::open(recordPath(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (rfd < 0) return JournalLook::Foreign;
    std::vector<unsigned char> bytes;
    if (::fstat(rfd, &st) == 0 && S_ISREG(st.st_mode)) bytes.resize(std::size_t(qMin<qint64>(st.st_size, kReadLimit)));
    const qint64 size = readAll(rfd, bytes.data(), qint64(bytes.size()));
    ::close(rfd);
    const qint64 at = slotOf(bytes.data(), size, nameKey(file.data(), file.size()));
    return at >= 0 && std::memcmp(bytes.data() + at + 12, header + kHeadAt, kHeadSize) == 0 ? JournalLook::Own : JournalLook::Foreign;
}

}  // namespace db::detail
