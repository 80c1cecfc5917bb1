#include "picturesource.h"

#include "svgreferences.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString notRegular() { return QStringLiteral("通常のファイルではありません"); }
QString outsideFolder() { return QStringLiteral("フォルダの外にあるファイルへのリンクです"); }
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
    // A pipe or device says so whether or not a link leads to it out of the folder.
    struct stat look {};
    if (::stat(QFile::encodeName(path).constData(), &look) != 0) return refuse(QStringLiteral("ファイルがありません"));
    if (!S_ISREG(look.st_mode)) return refuse(notRegular());
    // Without a folder given, the file's own: a photo, drawing or small image that is a link out
    // of its folder reads as no picture on every road, as the album view draws it.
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
        if (!IsInsideFolder(path, folder)) return refuse(outsideFolder());
        // The resolved name, its last part not followed again: a link put in its place after the
        // look is not followed out of the folder.
        name = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        // Not even opened when it is none: a writer waiting on a pipe would be let go.
        if (::stat(name.constData(), &look) != 0) return refuse(QStringLiteral("ファイルがありません"));
        if (!S_ISREG(look.st_mode)) return refuse(notRegular());
    }
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer for good. What
    // was opened is then asked, so a name swapped for a pipe or device after a look is refused.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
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

QSize BoundedDrawingSize(QSizeF declared)
{
    if (!declared.isValid() || declared.isEmpty()) return declared.toSize();
    QSizeF size = declared;
    if (size.width() > kMaxDrawingSide || size.height() > kMaxDrawingSide) size.scale(kMaxDrawingSide, kMaxDrawingSide, Qt::KeepAspectRatio);
    const double pixels = size.width() * size.height();
    if (pixels > double(kMaxDrawingPixels)) size *= std::sqrt(double(kMaxDrawingPixels) / pixels);
    return QSize(qMax(1, int(size.width())), qMax(1, int(size.height())));
}

bool CopyPictureBytes(const QString& source, const QString& target, const QString& within, QString* why)
{
    const std::unique_ptr<QFile> in = OpenPictureFile(source, within, why);
    return in && CopyOpenedFile(*in, target, why);
}

bool CopyOpenedFile(QFile& in, const QString& target, QString* why)
{
    const QDateTime time = in.fileTime(QFileDevice::FileModificationTime);
    // Gone first: a link put at the target is replaced, never written through.
    QFile::remove(target);
    // Swapped in whole: a kill leaves no half-written target.
    QSaveFile out(target);
    auto fail = [&] {
        if (why) *why = QStringLiteral("ファイルをコピーできません");
        out.cancelWriting();
        QFile::remove(target);
        return false;
    };
    if (!in.seek(0) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0) return fail();
        if (got == 0) break;
        if (out.write(chunk.constData(), got) != got) return fail();
        copied += got;
    }
    if (!out.flush() || copied != in.size()) return fail();
    if (time.isValid()) out.setFileTime(time, QFileDevice::FileModificationTime);
    if (!out.commit()) return fail();
    return true;
}

bool WriteJudgedPicture(CPictureSource& source, QIODevice& out)
{
    if (!source.IsReadable()) return false;
    if (source.IsDrawing()) {
        const QByteArray own = source.DrawingText();
        return !own.isEmpty() && out.write(own) == own.size();
    }
    QFile* in = source.File();
    if (!in || !in->seek(0)) return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 left = source.FileSize();
    while (left > 0) {
        const qint64 got = in->read(chunk.data(), qMin<qint64>(chunk.size(), left));
        if (got <= 0) return false;
        if (out.write(chunk.constData(), got) != got) return false;
        left -= got;
    }
    return true;
}

CPictureSource::CPictureSource(const QString& path, const QString& within)
{
    m_file = OpenPictureFile(path, within, &m_why);
    if (!m_file) return;
    m_opened = true;
    m_fileSize = m_file->size();
    if (m_fileSize == 0) {
        m_why = QStringLiteral("ファイルが空です（0 バイト）");
        return;
    }
    // The content alone decides: no name, no suffix. SVG text is told by one judgement for
    // every road: the reader's sniff misses it after blanks, a byte order mark or in UTF-16.
    const QByteArray head = m_file->peek(4096);
    // The two common kinds by their signatures; any other is asked of every reader Qt has, which
    // costs more than the rest of the opening.
    if (head.startsWith("\xFF\xD8\xFF")) {
        m_format = "jpeg";
    } else if (head.startsWith("\x89PNG\r\n\x1A\n")) {
        m_format = "png";
    } else {
        m_format = QImageReader::imageFormat(m_file.get());
        m_file->seek(0);
    }
    if ((m_format.isEmpty() || m_format == "svg") && IsDrawingText(head)) m_format = "svg";
    if (m_format == "svgz" || (m_format.isEmpty() && head.startsWith("\x1f\x8b"))) {
        m_why = QStringLiteral("画像ではありません（圧縮された図面 .svgz は読み込めません）");
        m_format = "svgz";
        return;
    }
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
            m_why = QStringLiteral("画像ではありません（図面の XML が正しくありません）");
            return;
        }
        m_format = "svg";
        m_drawing.setData(own);
        m_drawing.open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QImageReader>(&m_drawing, m_format);
        // Drawn within bounds unless the caller asks for less: the renderer fills every pixel
        // the text declares, at any size.
        const QSize declared = m_reader->size();
        if (declared.isValid() && !declared.isEmpty() && BoundedDrawingSize(declared) != declared)
            m_reader->setScaledSize(BoundedDrawingSize(declared));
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

int StripStoredDrawing(const QString& stored)
{
    CPictureSource source(stored);
    if (!source.IsReadable() || !source.IsDrawing()) return 0;
    const int outside = source.OutsideReferences();
    const QByteArray own = source.DrawingText();
    if (own.isEmpty() || outside == 0) return 0;
    QSaveFile out(stored);
    if (!out.open(QIODevice::WriteOnly) || out.write(own) != own.size() || !out.commit()) return -1;
    return outside;
}
