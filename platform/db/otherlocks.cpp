#include "otherlocks.h"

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
#include <string>

namespace db {

namespace {
// The byte range the engine locks on a rollback-journal file (its pending, reserved and shared
// bytes, at one gigabyte).
constexpr qint64 kLockFirst = 0x40000000;
constexpr qint64 kLockLast = kLockFirst + 2 + 510 - 1;

// The system's lock table. The kernel hands it out a page at a time and finds its place again by
// counting lines, so while other programs take and drop locks a line can slip past between two
// pages: a caller reads it more than once.
std::string lockTable()
{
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

OtherLock otherProcessLock(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return OtherLock::None;
    // Three readings, the strongest lock of any: a line that slipped past one is in another.
    OtherLock found = OtherLock::None;
    for (int reading = 0; reading < 3 && found != OtherLock::Writing; ++reading)
        found = std::max(found, lockIn(lockTable(), st));
    return found;
}

OtherLock heldByOtherProcess(const QString& path)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const OtherLock lock = otherProcessLock(path);
        if (lock == OtherLock::None || waited.elapsed() >= defaultBusyTimeout()) return lock;
        // A reader or writer of a moment lets go within a statement's wait.
        QThread::msleep(20);
    }
}

}  // namespace db
