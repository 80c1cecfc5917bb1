#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <dirent.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    QString root = QDir(folder).canonicalPath();
    if (real.isEmpty() || root.isEmpty()) return false;
    if (real == root) return true;
    if (!root.endsWith(u'/')) root += u'/';
    return real.startsWith(root);
}

QString FileRefusalText(FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::None:
        return {};
    case FileRefusal::Missing:
        return QStringLiteral("ファイルがありません");
    case FileRefusal::NotAFile:
        return QStringLiteral("通常のファイルではありません");
    case FileRefusal::Outside:
        return QStringLiteral("フォルダの外にあるファイルへのリンクです");
    case FileRefusal::Unopenable:
        break;
    }
    return QStringLiteral("ファイルを開けません");
}

namespace regularfile::testing {
namespace {
std::function<void(const QString&)>& betweenLookAndOpen()
{
    static std::function<void(const QString&)> action;
    return action;
}
}  // namespace

void SetBetweenLookAndOpen(std::function<void(const QString& name)> action) { betweenLookAndOpen() = std::move(action); }
}  // namespace regularfile::testing

namespace {
std::unique_ptr<QFile> refused(FileRefusal* refusal, FileRefusal why)
{
    if (refusal) *refusal = why;
    return {};
}

int openAt(int dir, const char* name, int flags)
{
    int fd = -1;
    do {
        fd = ::openat(dir, name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Non-blocking: opening a pipe for reading would otherwise wait for a writer for good. The last
// part is never followed.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

FileRefusal refusalOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileRefusal::Missing;
    case ENXIO:
    case EISDIR:
        return FileRefusal::NotAFile;
    case ELOOP:
    case EXDEV:
        return FileRefusal::Outside;
    default:
        return FileRefusal::Unopenable;
    }
}

bool isLink(int dir, const char* name)
{
    struct stat st {};
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// How a name beneath a folder came out: opened, refused, or a link stands on its way.
enum class Reach { Opened, Refused, Link };

// A relative name of plain parts: none empty, none "." or "..".
bool isPlain(const QByteArray& rel)
{
    if (rel.isEmpty() || rel.startsWith('/')) return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rel.size(); ++i) {
        if (i < rel.size() && rel[i] != '/') continue;
        const qsizetype n = i - start;
        if (n == 0 || (n == 1 && rel[start] == '.') || (n == 2 && rel[start] == '.' && rel[start + 1] == '.')) return false;
        start = i + 1;
    }
    return true;
}

// The folder rel (plain parts) names beneath dir, reached without following any link; -1 with
// errno ELOOP when a link stands on the way.
int openFolderWithoutLinks(int dir, const QByteArray& rel)
{
#ifdef SYS_openat2
    static std::atomic<bool> unavailable{false};
    if (!unavailable.load(std::memory_order_relaxed)) {
        open_how how {};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        int fd = -1;
        do {
            fd = int(::syscall(SYS_openat2, dir, rel.constData(), &how, sizeof how));
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
        // An older kernel, or a filter that refuses the call: part by part.
        unavailable = true;
    }
#endif
    int at = dir;
    for (const QByteArray& part : rel.split('/')) {
        const int next = openAt(at, part.constData(), kFolderFlags);
        int error = errno;
        if (next < 0 && error == ENOTDIR && isLink(at, part.constData())) error = ELOOP;
        if (at != dir) ::close(at);
        if (next < 0) {
            errno = error;
            return -1;
        }
        at = next;
    }
    return at;
}

// The last part name in dir (a held folder, or AT_FDCWD with a whole path whose folders are the
// caller's own root): a regular file (a folder when folder) looked at and opened without
// following it. A file is looked at before it is opened, so a pipe is refused unopened (opening
// it would let a writer waiting on it go); what was opened is asked again, so a name swapped for
// a pipe or device after the look is refused too.
Reach openLast(int dir, const QByteArray& name, bool folder, int* fd, FileRefusal* why)
{
    *fd = -1;
    struct stat st {};
    if (!folder) {
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            *why = refusalOf(errno);
            return Reach::Refused;
        }
        if (S_ISLNK(st.st_mode)) return Reach::Link;
        if (!S_ISREG(st.st_mode)) {
            *why = FileRefusal::NotAFile;
            return Reach::Refused;
        }
        if (const auto& action = regularfile::testing::betweenLookAndOpen()) action(QFile::decodeName(name));
    }
    const int opened = openAt(dir, name.constData(), folder ? kFolderFlags : kReadFlags);
    if (opened < 0) {
        const int error = errno;
        // A link put at the name since the look (a folder's open tells it as no folder).
        if (error == ELOOP || (error == ENOTDIR && isLink(dir, name.constData()))) return Reach::Link;
        *why = folder && error == ENOTDIR && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? FileRefusal::NotAFile
                                                                                                           : refusalOf(error);
        return Reach::Refused;
    }
    if (!folder) {
        if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(opened);
            *why = FileRefusal::NotAFile;
            return Reach::Refused;
        }
        // Reads of a regular file never wait: the flag goes, so that nothing downstream sees EAGAIN.
        ::fcntl(opened, F_SETFL, 0);
    }
    *fd = opened;
    return Reach::Opened;
}

// rel beneath dir, reached without following any link.
Reach openWithoutLinks(int dir, const QByteArray& rel, bool folder, int* fd, FileRefusal* why)
{
    *fd = -1;
    if (!isPlain(rel)) return Reach::Link;
    const qsizetype slash = rel.lastIndexOf('/');
    if (slash < 0) return openLast(dir, rel, folder, fd, why);
    const int parent = openFolderWithoutLinks(dir, rel.left(slash));
    if (parent < 0) {
        if (errno == ELOOP || errno == EXDEV) return Reach::Link;
        *why = refusalOf(errno);
        return Reach::Refused;
    }
    const Reach reach = openLast(parent, rel.mid(slash + 1), folder, fd, why);
    ::close(parent);
    return reach;
}

QByteArray realPath(const QByteArray& name)
{
    char* real = ::realpath(name.constData(), nullptr);
    if (!real) return {};
    QByteArray path(real);
    ::free(real);
    return path;
}

// named (beneath the folder held as dir and named root) after its links: the place they lead
// to, when it lies inside the folder, opened beneath dir without following any link, so that a
// link put on the way after the look is refused, never followed.
int openResolved(int dir, const QString& root, const QString& named, bool folder, FileRefusal* why)
{
    const QByteArray name = QFile::encodeName(named);
    struct stat st {};
    // A pipe or device says so whether or not a link leads to it out of the folder.
    if (::stat(name.constData(), &st) != 0) {
        *why = FileRefusal::Missing;
        return -1;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        *why = FileRefusal::NotAFile;
        return -1;
    }
    const QByteArray real = realPath(name);
    QByteArray realRoot = realPath(QFile::encodeName(root));
    if (real.isEmpty() || realRoot.isEmpty()) {
        *why = FileRefusal::Missing;
        return -1;
    }
    if (!realRoot.endsWith('/')) realRoot += '/';
    if (!real.startsWith(realRoot)) {
        *why = FileRefusal::Outside;
        return -1;
    }
    int fd = -1;
    switch (openWithoutLinks(dir, real.mid(realRoot.size()), folder, &fd, why)) {
    case Reach::Opened:
        return fd;
    case Reach::Refused:
        return -1;
    case Reach::Link:
        break;
    }
    *why = FileRefusal::Outside;
    return -1;
}

// relative beneath the folder held as dir (named root); named is the whole name, to resolve its
// links when one stands on the way.
int openBeneath(int dir, const QString& root, const QByteArray& relative, const QString& named, bool folder, FileRefusal* why)
{
    int fd = -1;
    switch (openWithoutLinks(dir, relative, folder, &fd, why)) {
    case Reach::Opened:
        return fd;
    case Reach::Refused:
        return -1;
    case Reach::Link:
        break;
    }
    return openResolved(dir, root, named, folder, why);
}

std::unique_ptr<QFile> adopt(int fd, FileRefusal* refusal)
{
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(refusal, FileRefusal::Unopenable);
    }
    return file;
}

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Opens name to write with flags (O_NONBLOCK among them, so that a pipe never holds the open)
// and keeps it only when what was opened is a regular file.
std::unique_ptr<QFile> openToWrite(const QByteArray& name, int flags, bool truncate, FileRefusal* refusal)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A pipe opened to write without a reader, a socket, a folder opened to write.
        return refused(refusal, refusalOf(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(refusal, FileRefusal::NotAFile);
    }
    ::fcntl(fd, F_SETFL, 0);
    if (truncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return refused(refusal, FileRefusal::Unopenable);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(refusal, FileRefusal::Unopenable);
    }
    return file;
}
}  // namespace

CHeldFolder::CHeldFolder(const QString& path)
{
    if (path.isEmpty()) return;
    do {
        m_fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd >= 0) m_path = cleanAbsolute(path);
    noteIdentity();
}

void CHeldFolder::noteIdentity()
{
    struct stat st {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_device = quint64(st.st_dev);
        m_inode = quint64(st.st_ino);
    }
}

bool CHeldFolder::IsStillAtItsName() const
{
    struct stat st {};
    return m_fd >= 0 && ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && quint64(st.st_dev) == m_device &&
           quint64(st.st_ino) == m_inode;
}

CHeldFolder::CHeldFolder(const CHeldFolder& parent, const QString& relative, FileRefusal* refusal)
{
    FileRefusal why = FileRefusal::Missing;
    if (parent.IsOpen() && !relative.isEmpty()) {
        const QString named = parent.m_path + u'/' + relative;
        m_fd = openBeneath(parent.m_fd, parent.m_path, QFile::encodeName(relative), named, true, &why);
        if (m_fd >= 0) m_path = QDir::cleanPath(named);
        noteIdentity();
    }
    if (refusal) *refusal = m_fd >= 0 ? FileRefusal::None : why;
}

CHeldFolder::CHeldFolder(CHeldFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_device(other.m_device), m_inode(other.m_inode)
{
}

CHeldFolder& CHeldFolder::operator=(CHeldFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

CHeldFolder::~CHeldFolder()
{
    if (m_fd >= 0) ::close(m_fd);
}

std::unique_ptr<QFile> OpenRegularFileIn(const CHeldFolder& folder, const QString& relative, FileRefusal* refusal)
{
    if (refusal) *refusal = FileRefusal::None;
    if (!folder.IsOpen() || relative.isEmpty()) return refused(refusal, FileRefusal::Missing);
    FileRefusal why = FileRefusal::None;
    const int fd = openBeneath(folder.Handle(), folder.Path(), QFile::encodeName(relative), folder.Path() + u'/' + relative, false, &why);
    return fd < 0 ? refused(refusal, why) : adopt(fd, refusal);
}

QString PickedFilePath(const QString& path)
{
    if (path.isEmpty()) return path;
    const QByteArray real = realPath(QFile::encodeName(path));
    // Only a regular file is taken where it lies: anything else keeps the name the user knows,
    // whose open then says what it is.
    struct stat st {};
    if (real.isEmpty() || ::stat(real.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return cleanAbsolute(path);
    return QFile::decodeName(real);
}

std::unique_ptr<QFile> OpenRegularFile(const QString& path, const QString& within, FileRefusal* refusal)
{
    if (refusal) *refusal = FileRefusal::None;
    if (path.isEmpty()) return refused(refusal, FileRefusal::Missing);
    const QString absolute = cleanAbsolute(path);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    const QString own = slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
    const QString root = within.isEmpty() ? own : cleanAbsolute(within);
    // Dots in the name are resolved by the system, not by the text.
    const bool plain = isPlain(QFile::encodeName(path).mid(path.startsWith(u'/') ? 1 : 0));
    FileRefusal why = FileRefusal::None;
    int fd = -1;
    if (root == own && plain) {
        // Named in the folder itself: the folder's own path is the caller's to choose (links in
        // it followed), the file is looked at and opened without following it, with no walk of
        // the path's parts (the photo list and the data check open thousands).
        switch (openLast(AT_FDCWD, QFile::encodeName(absolute), false, &fd, &why)) {
        case Reach::Opened:
            return adopt(fd, refusal);
        case Reach::Refused:
            return refused(refusal, why);
        case Reach::Link:
            break;
        }
    }
    const CHeldFolder held(root);
    if (!held.IsOpen()) {
        struct stat st {};
        return refused(refusal, ::stat(QFile::encodeName(path).constData(), &st) != 0 ? FileRefusal::Missing
                                : !S_ISREG(st.st_mode)                                  ? FileRefusal::NotAFile
                                                                                         : FileRefusal::Outside);
    }
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (plain && absolute.startsWith(prefix))
        fd = openBeneath(held.Handle(), held.Path(), QFile::encodeName(absolute.mid(prefix.size())), path, false, &why);
    else
        fd = openResolved(held.Handle(), held.Path(), path, false, &why);
    return fd < 0 ? refused(refusal, why) : adopt(fd, refusal);
}

std::unique_ptr<QFile> CreateRegularFile(const QString& path, bool truncate, FileRefusal* refusal)
{
    if (refusal) *refusal = FileRefusal::None;
    if (path.isEmpty()) return refused(refusal, FileRefusal::Missing);
    struct stat st {};
    const bool made = ::lstat(QFile::encodeName(path).constData(), &st) != 0;
    // A pipe opened to write without a reader fails at once instead of waiting for one.
    std::unique_ptr<QFile> file = openToWrite(QFile::encodeName(path), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, truncate, refusal);
    if (file && made) TakeModeAndGroupOf(file->handle(), QFileInfo(path).absolutePath());
    return file;
}

bool ReadRegularFile(const QString& path, QByteArray* content, const QString& within, FileRefusal* refusal)
{
    content->clear();
    const std::unique_ptr<QFile> file = OpenRegularFile(path, within, refusal);
    if (!file) return false;
    *content = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        content->clear();
        if (refusal) *refusal = FileRefusal::Unopenable;
        return false;
    }
    return true;
}

namespace {
// The mark on what a whole-file writer writes beside its name (an extended attribute of the
// file itself, so it goes with no name). An earlier version's mark (user.rz.wholefilewriter)
// stayed on the files it committed: copies a user made of them bear it too, so it tells nothing.
constexpr const char* kWriterMark = "user.rz.writing";
}  // namespace

namespace {
thread_local QString t_lastWriteFailure;

void noteWriteFailure(const QString& path, int error) { NoteWriteFailure(path, WriteErrorText(error)); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
}  // namespace

QString WriteErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません");
    case ENOSPC: return QStringLiteral("ディスクの空き容量が足りません");
    case EDQUOT: return QStringLiteral("使える容量の上限に達しました");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case ENOENT: return QStringLiteral("フォルダがありません");
    case EIO: return QStringLiteral("ディスクの読み書きに失敗しました");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString LastWriteFailure() { return t_lastWriteFailure; }
void NoteWriteFailure(const QString& path, const QString& why)
{
    t_lastWriteFailure = QStringLiteral("「%1」に書き込めません（%2）。").arg(QDir::toNativeSeparators(path), why);
}
void ClearLastWriteFailure() { t_lastWriteFailure.clear(); }

bool CWholeFileSave::open(OpenMode mode)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(fileName());
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(name.constData()) != 0) {
        noteWriteFailure(fileName(), errno);
        return false;
    }
    const bool replacing = ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
    // QSaveFile refuses a file it cannot write without saying why.
    if (replacing && ::access(name.constData(), W_OK) != 0) {
        noteWriteFailure(fileName(), errno);
        return false;
    }
    if (!QSaveFile::open(mode)) {
        // Something other than a file at the name, else what the folder refused: probe to learn why.
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            NoteWriteFailure(fileName(), S_ISDIR(st.st_mode) ? QStringLiteral("同じ名前のフォルダがあります")
                                                             : QStringLiteral("同じ名前でファイルではないものがあります"));
            return false;
        }
        const QByteArray folder = QFile::encodeName(folderOf(fileName()));
        noteWriteFailure(fileName(), ::access(folder.constData(), W_OK | X_OK) != 0 ? errno : EIO);
        return false;
    }
    if (replacing) {
        // Others of the shared folder's group keep writing the file it replaces (the mode is kept
        // by QSaveFile, the group is not), also one made under a narrower umask before.
        (void)::fchown(handle(), uid_t(-1), st.st_gid);
        struct stat folder {};
        if (::stat(QFile::encodeName(folderOf(fileName())).constData(), &folder) == 0 && (folder.st_mode & S_IWGRP) && folder.st_gid == st.st_gid) {
            const mode_t mode = (st.st_mode & 0777) | (folder.st_mode & (S_IRGRP | S_IWGRP));
            if (mode != (st.st_mode & 0777)) ::fchmod(handle(), mode);
        }
    } else {
        TakeModeAndGroupOf(handle(), m_like.isEmpty() ? folderOf(fileName()) : m_like);
    }
    // A file system without such marks leaves what a kill stopped here for the user to remove.
    ::fsetxattr(handle(), kWriterMark, "1", 1, 0);
    return true;
}

bool CWholeFileSave::commit()
{
    DropWholeFileWriterMark(*this);
    errno = 0;
    if (QSaveFile::commit()) return true;
    noteWriteFailure(fileName(), errno ? errno : EIO);
    return false;
}

void TakeWorkFolderModeAndGroup(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) TakeModeAndGroupOf(fd, folderOf(path));
    ::close(fd);
}

void DropWholeFileWriterMark(QFileDevice& file)
{
    if (file.handle() >= 0) ::fremovexattr(file.handle(), kWriterMark);
}

bool IsWholeFileWritersTemporary(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char value[4];
    return ::lgetxattr(name.constData(), kWriterMark, value, sizeof value) == 1 && value[0] == '1';
}

int OpenRegularFileDescriptor(const QString& path, struct stat* status)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (status) *status = st;
    return fd;
}

void TakeModeAndGroupOf(int fd, const QString& like)
{
    struct stat st {};
    if (fd < 0 || ::lstat(QFile::encodeName(like).constData(), &st) != 0) return;
    if (S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
    // A folder everyone adds to (a temporary folder, sticky) shares nothing: the file stays as made.
    else if (S_ISDIR(st.st_mode) && !(st.st_mode & S_ISVTX)) ::fchmod(fd, st.st_mode & 0666);
    else return;
    (void)::fchown(fd, uid_t(-1), st.st_gid);
}

bool MakeWorkFolder(const QString& path)
{
    if (path.isEmpty()) return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString at = target; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at) break;
        at = up;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;  // made meanwhile by another
            return false;
        }
        // Judged on the folder just made, opened without following a link.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat parent {};
        if (::stat(QFile::encodeName(QFileInfo(folder).path()).constData(), &parent) == 0) {
            (void)::fchown(fd, uid_t(-1), parent.st_gid);
            ::fchmod(fd, parent.st_mode & 02777);
        }
        ::close(fd);
    }
    return QFileInfo(target).isDir();
}

namespace {
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8) & 0777);
    return 022;
}

void takeBeneath(int dir, const struct stat& like, bool shared, mode_t umask)
{
    struct stat st {};
    if (::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (shared) (void)::fchown(dir, uid_t(-1), like.st_gid);
    ::fchmod(dir, shared ? like.st_mode & 02777 : 0777 & ~umask);
    const int listing = ::dup(dir);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(entries)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat entry {};
        if (::fstat(fd, &entry) == 0) {
            if (S_ISDIR(entry.st_mode)) {
                takeBeneath(fd, like, shared, umask);
            } else if (S_ISREG(entry.st_mode)) {
                if (shared) (void)::fchown(fd, uid_t(-1), like.st_gid);
                ::fchmod(fd, shared ? like.st_mode & 0666 : 0666 & ~umask);
            }
        }
        ::close(fd);
    }
    ::closedir(entries);
}
}  // namespace

void TakeFolderModeAndGroupBeneath(const QString& tree, const QString& folder)
{
    struct stat like {};
    if (::stat(QFile::encodeName(folder).constData(), &like) != 0 || !S_ISDIR(like.st_mode)) return;
    const int fd = ::open(QFile::encodeName(tree).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    takeBeneath(fd, like, !(like.st_mode & S_ISVTX), processUmask());
    ::close(fd);
}

void GiveFolderGroupItsRights(int folderFd, const char* name, const struct stat& entry, const struct stat& folder)
{
    if (S_ISLNK(entry.st_mode) || !(S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode))) return;
    if (!(folder.st_mode & S_IWGRP) || (folder.st_mode & S_ISVTX)) return;
    const mode_t given = folder.st_mode & (S_ISDIR(entry.st_mode) ? (S_IRGRP | S_IWGRP | S_IXGRP | S_ISGID) : (S_IRGRP | S_IWGRP));
    const mode_t old = entry.st_mode & 07777;
    // What has its rights already costs no call at all (a work's start passes every photo here).
    if (entry.st_gid == folder.st_gid && (old | given) == old) return;
    if (entry.st_uid != ::geteuid()) return;
    gid_t group = entry.st_gid;
    if (group != folder.st_gid && ::fchownat(folderFd, name, uid_t(-1), folder.st_gid, AT_SYMLINK_NOFOLLOW) == 0) group = folder.st_gid;
    if (group != folder.st_gid) return;
    // A change of group takes the set-group bit off: put back what it had.
    if ((old | given) != old || group != entry.st_gid) ::fchmodat(folderFd, name, old | given, 0);
}

namespace {
QString ownerName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// The note of path and its owner's name; empty when this user can write it.
QString unwritableNote(const QString& path, QString* owner)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return {};
    if (::access(name.constData(), W_OK | (S_ISDIR(st.st_mode) ? X_OK : 0)) == 0) return {};
    const int error = errno;
    *owner = ownerName(st.st_uid);
    return QStringLiteral("「%1」に書き込めません（%2。所有者: %3）。").arg(QDir::toNativeSeparators(path), WriteErrorText(error), *owner);
}
}  // namespace

QString UnwritableNote(const QString& path)
{
    QString owner;
    return unwritableNote(path, &owner);
}

QStringList UnwritableNotes(const QStringList& folders, QStringList* owners)
{
    QStringList notes;
    QString owner;
    const auto noteOwner = [&] {
        if (owners && !owners->contains(owner)) *owners << owner;
    };
    for (const QString& folder : folders) {
        if (const QString note = unwritableNote(folder, &owner); !note.isEmpty()) {
            notes << note;
            noteOwner();
        }
        // A folder of many entries is one line more: the first, and how many besides.
        const QDir dir(folder);
        QString first;
        int more = 0;
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
            const QString note = unwritableNote(dir.filePath(entry), &owner);
            if (note.isEmpty()) continue;
            noteOwner();
            if (first.isEmpty()) first = note;
            else ++more;
        }
        if (more > 0) first += QStringLiteral("ほか%1件も同じです。").arg(more);
        if (!first.isEmpty()) notes << first;
    }
    return notes;
}
