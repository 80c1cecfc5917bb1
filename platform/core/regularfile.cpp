#include "regularfile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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

namespace {
std::unique_ptr<QFile> refused(FileRefusal* refusal, FileRefusal why)
{
    if (refusal) *refusal = why;
    return {};
}

// Opens name with flags (O_NONBLOCK among them, so that a pipe never holds the open) and keeps it
// only when what was opened is a regular file; the flag goes again so that nothing downstream
// sees EAGAIN (reads and writes of a regular file never block).
std::unique_ptr<QFile> openJudged(const QByteArray& name, int flags, QIODevice::OpenMode mode, bool truncate,
                                  FileRefusal* refusal)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP) return refused(refusal, FileRefusal::Outside);
        // A pipe opened to write without a reader, a socket, a folder opened to write.
        if (errno == ENXIO || errno == EISDIR) return refused(refusal, FileRefusal::NotAFile);
        if (errno == ENOENT || errno == ENOTDIR) return refused(refusal, FileRefusal::Missing);
        return refused(refusal, FileRefusal::Unopenable);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(refusal, FileRefusal::NotAFile);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (truncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return refused(refusal, FileRefusal::Unopenable);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(refusal, FileRefusal::Unopenable);
    }
    return file;
}
}  // namespace

std::unique_ptr<QFile> OpenRegularFile(const QString& path, const QString& within, FileRefusal* refusal)
{
    if (refusal) *refusal = FileRefusal::None;
    if (path.isEmpty()) return refused(refusal, FileRefusal::Missing);
    // A pipe or device says so whether or not a link leads to it out of the folder.
    struct stat look {};
    if (::stat(QFile::encodeName(path).constData(), &look) != 0) return refused(refusal, FileRefusal::Missing);
    if (!S_ISREG(look.st_mode)) return refused(refusal, FileRefusal::NotAFile);
    const QString ownFolder = QFileInfo(path).absolutePath();
    const QString folder = within.isEmpty() ? ownFolder : within;
    QByteArray name = QFile::encodeName(path);
    // A file that is no link, named in the folder itself, lies in it wherever the folder's path
    // leads: it is opened by that name, with no walk of every part of the path (the photo list
    // opens thousands). Its last part is not followed, so a link put there after the look fails.
    struct stat own {};
    const bool plainInOwnFolder = ::lstat(name.constData(), &own) == 0 && S_ISREG(own.st_mode) &&
                                  (within.isEmpty() || QDir::cleanPath(QDir(within).absolutePath()) == QDir::cleanPath(ownFolder));
    if (!plainInOwnFolder) {
        if (!IsInsideFolder(path, folder)) return refused(refusal, FileRefusal::Outside);
        // The resolved name, its last part not followed again: a link put in its place after the
        // look is not followed out of the folder.
        name = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        // Not even opened when it is none: a writer waiting on a pipe would be let go.
        if (::stat(name.constData(), &look) != 0) return refused(refusal, FileRefusal::Missing);
        if (!S_ISREG(look.st_mode)) return refused(refusal, FileRefusal::NotAFile);
    }
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer for good. What
    // was opened is then asked, so a name swapped for a pipe or device after a look is refused.
    return openJudged(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, QIODevice::ReadOnly, false, refusal);
}

std::unique_ptr<QFile> CreateRegularFile(const QString& path, bool truncate, FileRefusal* refusal)
{
    if (refusal) *refusal = FileRefusal::None;
    if (path.isEmpty()) return refused(refusal, FileRefusal::Missing);
    // A pipe opened to write without a reader fails at once instead of waiting for one.
    return openJudged(QFile::encodeName(path), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                      QIODevice::WriteOnly, truncate, refusal);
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
// file itself, so it goes with no name).
constexpr const char* kWriterMark = "user.rz.wholefilewriter";
}  // namespace

bool CWholeFileSave::open(OpenMode mode)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(fileName());
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(name.constData()) != 0) return false;
    const bool replacing = ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (!QSaveFile::open(mode)) return false;
    // Others of the shared folder's group keep writing the file it replaces (the mode is kept by
    // QSaveFile, the group is not).
    if (replacing) (void)::fchown(handle(), uid_t(-1), st.st_gid);
    // A file system without such marks leaves what a kill stopped here for the user to remove.
    ::fsetxattr(handle(), kWriterMark, "1", 1, 0);
    return true;
}

bool CWholeFileSave::commit()
{
    const bool committed = QSaveFile::commit();
    if (committed) DropWholeFileWriterMark(fileName());
    return committed;
}

void DropWholeFileWriterMark(const QString& path) { ::lremovexattr(QFile::encodeName(path).constData(), kWriterMark); }

bool IsWholeFileWritersTemporary(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char value[4];
    return ::lgetxattr(name.constData(), kWriterMark, value, sizeof value) == 1 && value[0] == '1';
}
