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
// The holder's note stands on a lock of its own, taken by the holder that wrote it once the note
// is written whole and held for as long as it is true (an open file description's, never dropped
// by another descriptor of the file closed in the process; a read lock, which a descriptor opened
// for reading takes too). The lock's byte is the note's own, drawn from the note's words: a holder
// that could not write its note (one that may only read the lock file) stands behind no other's
// note, and a killed run's note, whoever holds the work now, names nobody. Far past any note, and
// apart from the whole-file lock that keeps others out, which earlier builds take without a note.
constexpr off_t kNoteBase = off_t(1) << 32;
constexpr quint64 kNoteSpan = quint64(1) << 24;

off_t noteByte(const QByteArray& note)
{
    quint64 hash = 14695981039346656037ull;
    for (const char c : note) hash = (hash ^ quint64(uchar(c))) * 1099511628211ull;
    return kNoteBase + off_t(hash % kNoteSpan);
}

struct flock noteLock(short type, off_t start, off_t length = 1)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    return l;
}

QByteArray holderNote()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    QByteArray user = QByteArray::number(::geteuid());
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) user = found->pw_name;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return user + '\n' + QByteArray(host) + '\n';
}
}  // namespace

void NoteWorkLockHolder(int fd)
{
    const QByteArray text = holderNote();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size())) return;
    struct flock l = noteLock(F_RDLCK, noteByte(text));
    ::fcntl(fd, F_OFD_SETLK, &l);
}

void ForgetWorkLockHolder(int fd)
{
    (void)!::ftruncate(fd, 0);
    struct flock l = noteLock(F_UNLCK, kNoteBase, off_t(kNoteSpan));
    ::fcntl(fd, F_OFD_SETLK, &l);
}

QString WorkLockHolder(const QString& lockPath)
{
    // A note names its holder only while the lock its writer took for it stands.
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(lockPath, &st);
    if (fd < 0) return {};
    QByteArray text;
    if (st.st_size > 0 && st.st_size <= 1024) {
        text.resize(qsizetype(st.st_size));
        const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
        text.resize(n > 0 ? qsizetype(n) : 0);
        struct flock l = noteLock(F_WRLCK, noteByte(text));
        if (text.isEmpty() || ::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) text.clear();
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
