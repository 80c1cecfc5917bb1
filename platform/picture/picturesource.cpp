#include "picturesource.h"

#include "svgreferences.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString notRegular() { return QStringLiteral("通常のファイルではありません"); }
QString outsideFolder() { return QStringLiteral("取込むフォルダの外にあるファイルへのリンクです"); }
QString notPicture() { return QStringLiteral("画像ではありません"); }
}  // namespace

bool IsRegularPictureFile(const QString& path)
{
    // A pipe waits for a writer for good and a device never ends: neither is opened.
    return QFileInfo(path).isFile();
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    QString root = QDir(folder).canonicalPath();
    if (real.isEmpty() || root.isEmpty()) return false;
    if (real == root) return true;
    if (!root.endsWith(u'/')) root += u'/';
    return real.startsWith(root);
}

std::unique_ptr<QFile> OpenPictureFile(const QString& path, const QString& within, QString* why)
{
    auto refuse = [&](const QString& text) {
        if (why) *why = text;
        return std::unique_ptr<QFile>();
    };
    if (path.isEmpty()) return refuse(QStringLiteral("ファイルがありません"));
    QString real = path;
    if (!within.isEmpty()) {
        if (!QFileInfo::exists(path)) return refuse(QStringLiteral("ファイルがありません"));
        if (!IsInsideFolder(path, within)) return refuse(outsideFolder());
        // The resolved name, its last part not followed again: a link put in its place after the
        // look is not followed out of the folder.
        real = QFileInfo(path).canonicalFilePath();
    }
    // Not even opened when it is none: a writer waiting on a pipe would be let go.
    struct stat look {};
    const QByteArray name = QFile::encodeName(real);
    if (::stat(name.constData(), &look) != 0) return refuse(QStringLiteral("ファイルがありません"));
    if (!S_ISREG(look.st_mode)) return refuse(notRegular());
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer for good. What
    // was opened is then asked, so a name swapped for a pipe or device after a look is refused.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (within.isEmpty() ? 0 : O_NOFOLLOW);
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return refuse(QStringLiteral("ファイルがありません"));
        if (errno == ELOOP) return refuse(outsideFolder());
        return refuse(QStringLiteral("ファイルを開けません"));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(notRegular());
    }
    // Reads of a regular file never block; the flag goes so that nothing downstream sees EAGAIN.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Nameless, so that no reader guesses the kind from a suffix.
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(QStringLiteral("ファイルを開けません"));
    }
    return file;
}

CPictureSource::CPictureSource(const QString& path, const QString& within)
{
    m_file = OpenPictureFile(path, within, &m_why);
    if (!m_file) return;
    m_fileSize = m_file->size();
    if (m_fileSize == 0) {
        m_why = QStringLiteral("ファイルが空です（0 バイト）");
        return;
    }
    // The content alone decides: no name, no suffix.
    m_format = QImageReader::imageFormat(m_file.get());
    m_file->seek(0);
    if (m_format.isEmpty()) {
        m_why = notPicture();
        return;
    }
    if (IsDrawing()) {
        if (m_fileSize > kMaxDrawingTextBytes) {
            m_why = QStringLiteral("図面が大きすぎます");
            return;
        }
        // As much as the file holds: a read of the bound would take the bound's memory for any file.
        const QByteArray own = StripSvgExternalReferences(m_file->read(m_fileSize), &m_outside);
        m_file.reset();
        if (own.isEmpty()) {
            m_why = notPicture();
            return;
        }
        m_format = "svg";
        m_drawing.setData(own);
        m_drawing.open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QImageReader>(&m_drawing, m_format);
    } else {
        m_reader = std::make_unique<QImageReader>(m_file.get(), m_format);
    }
    if (!m_reader->canRead()) {
        m_reader.reset();
        m_why = notPicture();
    }
}

QImage ReadPicture(const QString& path, const QString& within, QString* why)
{
    CPictureSource source(path, within);
    QImage image;
    if (!source.IsReadable()) {
        if (why) *why = source.Why();
        return image;
    }
    source.Reader().setAutoTransform(true);
    if (!source.Reader().read(&image)) {
        if (why) *why = QStringLiteral("画像を読み込めません");
        return {};
    }
    return image;
}
