#include "otherlocks.h"
#include "filelayer.h"

#include "workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace db {

namespace {
// The byte range the engine locks on a rollback-journal file (its pending, reserved and shared
// bytes, at one gigabyte).
constexpr qint64 kLockFirst = 0x40000000;
constexpr qint64 kLockLast = kLockFirst + 2 + 510 - 1;

std::atomic<quint64> g_tableReadings{0};

// Whether the engine could take every lock of the file now (its exclusive lock, taken and let go
// at once, nothing written): then nobody else holds one, and the lock table need not be read.
// A file with a journal beside it is left alone (taking its lock would play the journal back
// before anyone looked at it), as is anything that is no database of ours.
bool everyLockFree(const QString& path)
{
    struct stat journal;
    if (::stat(QFile::encodeName(path + QStringLiteral("-journal")).constData(), &journal) == 0) return false;
    // Nor is one with a "-wal" beside it: the engine would play that into the file.
    if (::lstat(QFile::encodeName(path + QStringLiteral("-wal")).constData(), &journal) == 0) return false;
    sqlite3* h = nullptr;
    bool free = false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, fileLayerName()) == SQLITE_OK) {
        // A connection of this process that holds the file makes this fail too: the table then
        // tells whose the lock is.
        sqlite3_busy_timeout(h, 0);
        free = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (free) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    return free;
}

// The system's lock table. The kernel hands it out a page at a time and finds its place again by
// counting lines, so while other programs take and drop locks a line can slip past between two
// pages: a caller reads it more than once.
std::string lockTable()
{
    ++g_tableReadings;
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string table;
    char chunk[16384];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        table.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return table;
}

OtherLock lockIn(const std::string& table, const struct stat& st)
{
    const long self = long(::getpid());
    OtherLock found = OtherLock::None;
    std::size_t at = 0;
    while (at < table.size()) {
        std::size_t eol = table.find('\n', at);
        if (eol == std::string::npos) eol = table.size();
        const std::string text = table.substr(at, eol - at);
        at = eol + 1;
        const char* line = text.c_str();
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741826 1073742335"; a blocked request
        // is listed as "1: -> POSIX ...": only held locks count.
        if (std::strstr(line, "->")) continue;
        char cls[16], mode[16], access[16], end[32];
        long pid = 0;
        unsigned maj = 0, min = 0;
        unsigned long long ino = 0;
        long long start = 0;
        if (std::sscanf(line, "%*[^:]: %15s %15s %15s %ld %x:%x:%llu %lld %31s", cls, mode, access, &pid, &maj, &min, &ino, &start, end) != 9)
            continue;
        if (ino != static_cast<unsigned long long>(st.st_ino) || makedev(maj, min) != st.st_dev) continue;
        // A whole-file flock does not meet the engine's byte-range locks: it stops nobody.
        if (std::strcmp(cls, "FLOCK") == 0) continue;
        // A lock on an open file description is listed without its process (-1); this program
        // takes none, so it is another's.
        if (pid == self || (pid <= 0 && std::strcmp(cls, "OFDLCK") != 0)) continue;
        const long long last = std::strcmp(end, "EOF") == 0 ? kLockLast : std::atoll(end);
        if (last < kLockFirst || start > kLockLast) continue;
        if (std::strcmp(access, "WRITE") == 0) {
            found = OtherLock::Writing;
            break;
        }
        found = OtherLock::Reading;
    }
    return found;
}
}  // namespace

std::vector<OtherLock> otherProcessLocks(const QStringList& paths)
{
    std::vector<OtherLock> found(std::size_t(paths.size()), OtherLock::None);
    std::vector<struct stat> files(found.size());
    std::vector<std::size_t> asked;  // the files whose locks could not all be taken
    for (std::size_t i = 0; i < found.size(); ++i) {
        struct stat& st = files[i];
        if (::stat(QFile::encodeName(paths[qsizetype(i)]).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The table is long where other programs hold many locks, and read page by page: it is
        // read only for a file whose lock cannot be taken, once for all of them.
        if (!everyLockFree(paths[qsizetype(i)])) asked.push_back(i);
    }
    // Three readings, the strongest lock of any: a line that slipped past one is in another.
    for (int reading = 0; reading < 3 && !asked.empty(); ++reading) {
        const std::string table = lockTable();
        for (std::size_t i : asked) found[i] = std::max(found[i], lockIn(table, files[i]));
        std::erase_if(asked, [&](std::size_t i) { return found[i] == OtherLock::Writing; });
    }
    return found;
}

OtherLock otherProcessLock(const QString& path) { return otherProcessLocks({path}).front(); }

std::vector<OtherLock> heldByOtherProcess(const QStringList& paths)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::vector<OtherLock> locks = otherProcessLocks(paths);
        if (std::all_of(locks.begin(), locks.end(), [](OtherLock l) { return l == OtherLock::None; }) ||
            waited.elapsed() >= defaultBusyTimeout())
            return locks;
        // A reader or writer of a moment lets go within a statement's wait.
        QThread::msleep(20);
    }
}

OtherLock heldByOtherProcess(const QString& path) { return heldByOtherProcess(QStringList{path}).front(); }

quint64 lockTableReadings() { return g_tableReadings; }

}  // namespace db
