#include "otherlocks.h"

#include "workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace db {

namespace {
// The byte range the engine locks on a rollback-journal file (its pending, reserved and shared
// bytes, at one gigabyte).
constexpr qint64 kLockFirst = 0x40000000;
constexpr qint64 kLockLast = kLockFirst + 2 + 510 - 1;
}  // namespace

OtherLock otherProcessLock(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return OtherLock::None;
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return OtherLock::None;
    const long self = long(::getpid());
    OtherLock found = OtherLock::None;
    char line[512];
    while (std::fgets(line, sizeof line, locks)) {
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
        if (pid == self || pid <= 0) continue;
        const long long last = std::strcmp(end, "EOF") == 0 ? kLockLast : std::atoll(end);
        if (last < kLockFirst || start > kLockLast) continue;
        if (std::strcmp(access, "WRITE") == 0) {
            found = OtherLock::Writing;
            break;
        }
        found = OtherLock::Reading;
    }
    std::fclose(locks);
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
