#include "worklock.h"

#include "albumdatabasecreator.h"
#include "databasefilecheck.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The byte the holder's note stands on: a lock on it held for as long as the note is true (an open
// file description's, never dropped by another descriptor of the file closed in the process; a
// read lock, so a holder on a medium it may only read holds it too). Far past any note, and apart
// from the whole-file lock that keeps others out, which earlier builds take without a note.
constexpr off_t kNoteByte = off_t(1) << 30;

struct flock noteLock(short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kNoteByte;
    l.l_len = 1;
    return l;
}
}  // namespace

void NoteWorkLockHolder(int fd)
{
    struct flock l = noteLock(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0) return;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    QByteArray user = QByteArray::number(::geteuid());
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) user = found->pw_name;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const QByteArray text = user + '\n' + QByteArray(host) + '\n';
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.constData(), size_t(text.size()), 0);
}

void ForgetWorkLockHolder(int fd)
{
    (void)!::ftruncate(fd, 0);
    struct flock l = noteLock(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &l);
}

QString WorkLockHolder(const QString& lockPath)
{
    // A note is the holder's only while its lock stands behind it: a killed run's note, read while
    // another holds the work (an earlier build notes nothing), names nobody.
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(lockPath, &st);
    if (fd < 0) return {};
    struct flock l = noteLock(F_WRLCK);
    QByteArray text;
    if (st.st_size > 0 && st.st_size <= 1024 && ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK) {
        text.resize(qsizetype(st.st_size));
        const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
        text.resize(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    const QStringList lines = QString::fromLocal8Bit(text).split(u'\n');
    const QString user = lines.value(0).trimmed(), host = lines.value(1).trimmed();
    if (user.isEmpty()) return {};
    return host.isEmpty() ? QStringLiteral("「%1」").arg(user) : QStringLiteral("「%1」（%2）").arg(user, host);
}

QString CWorkFolderLock::Take(const QString& folder)
{
    if (m_fd >= 0) return {};
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(dir).isDir()) return {};
    const QString lockPath = dir + QStringLiteral("/album.pck");
    const QByteArray name = QFile::encodeName(lockPath);
    struct stat st;
    const bool existed = ::lstat(name.constData(), &st) == 0;
    // Never waits on something else at that name (a pipe); a link is not followed.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return QStringLiteral("cannot take the lock %1 of the work %2 (%3); nothing was changed").arg(lockPath, dir, QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("cannot take the lock %1 of the work %2: it is no regular file; nothing was changed").arg(lockPath, dir);
    }
    if (!existed) TakeModeAndGroupOf(fd, dir);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        const QString holder = WorkLockHolder(lockPath);
        return QStringLiteral("the work %1 is open in another program%3 (it holds %2); close the work there first; nothing was changed")
            .arg(dir, lockPath, holder.isEmpty() ? QString() : QStringLiteral(" by ") + holder);
    }
    // A program that has the work open although its lock file was removed under it still holds
    // the work's files.
    QStringList paths;
    const QDir d(dir);
    for (const QString& n : d.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.ZAZOREDOZI"), QStringLiteral("*.PA[0-9][0-9][0-9]")}, QDir::Files, QDir::Name))
        if (!n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) || IsWorkDatabaseName(n)) paths << d.filePath(n);
    if (const QString held = OtherProgramHoldNote(paths); !held.isEmpty()) {
        ::close(fd);
        if (!existed) ::unlink(name.constData());
        return QStringLiteral("the work %1 is open in another program (%2); close the work there first; nothing was changed").arg(dir, QString(held).replace(u'\n', u' '));
    }
    m_fd = fd;
    NoteWorkLockHolder(fd);
    return {};
}

void CWorkFolderLock::Release()
{
    if (m_fd < 0) return;
    ForgetWorkLockHolder(m_fd);
    ::close(m_fd);
    m_fd = -1;
}
