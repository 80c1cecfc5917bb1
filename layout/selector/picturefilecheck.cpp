#include "picturefilecheck.h"
#include "jpegdecode.h"
#include "jpegwalk.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAt(QFile& f, qint64 at, qint64 count)
{
    return f.seek(std::max<qint64>(0, at)) ? f.read(count) : QByteArray();
}

// The main program's judgement: the markers walked to the end marker after a scan (a video
// appended after it is no part of the picture; an end marker added to a cut file does not make
// it whole); one ending inside a last scan that completes it, without the end marker, is whole
// when it decodes whole.
bool jpegIsWhole(QFile& f)
{
    const JpegWalk walk = WalkJpegFile(f.handle());
    return walk == JpegWalk::Whole || (walk == JpegWalk::EndsInLastScan && JudgeJpegDecode(f) == JpegDecode::Decoded);
}

bool pngIsWhole(QFile& f)
{
    // The IEND chunk: zero length, its type and its CRC; a little data after it is tolerated.
    return readAt(f, f.size() - 4096, 4096).contains(QByteArrayLiteral("\0\0\0\0IEND\xAE\x42\x60\x82"));
}

bool bmpIsWhole(QFile& f)
{
    const QByteArray head = readAt(f, 0, 14);
    if (head.size() < 14) return false;
    const auto le32 = [&](int at) {
        return quint32(quint8(head[at])) | quint32(quint8(head[at + 1])) << 8 | quint32(quint8(head[at + 2])) << 16 |
               quint32(quint8(head[at + 3])) << 24;
    };
    const quint32 stated = le32(2), pixels = le32(10);
    return qint64(pixels) < f.size() && (stated == 0 || qint64(stated) <= f.size());
}
}  // namespace

PictureFileState CheckPictureFile(const QString& path)
{
    if (path.isEmpty()) return PictureFileState::Missing;
    // A pipe or a device is told from its kind before any open: even a non-blocking open of a
    // pipe is seen by its writer.
    struct stat named{};
    if (::stat(QFile::encodeName(path).constData(), &named) == 0 && !S_ISREG(named.st_mode)) return PictureFileState::NotAFile;
    // Asked of the system by opening it, not from the permission bits: whoever runs the program
    // decides (a non-blocking open, so that a pipe standing at the name does not hold it).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR: return PictureFileState::Missing;
        case EACCES:
        case EPERM: return PictureFileState::NoPermission;
        case EISDIR: return PictureFileState::NotAFile;
        default: return PictureFileState::NotAPicture;
        }
    }
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return PictureFileState::NotAFile;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return PictureFileState::NotAPicture;
    const QByteArray format = QImageReader::imageFormat(&f);
    if (format.isEmpty()) return PictureFileState::NotAPicture;
    bool whole = true;
    if (format == "jpeg") whole = jpegIsWhole(f);
    else if (format == "png") whole = pngIsWhole(f);
    else if (format == "bmp") whole = bmpIsWhole(f);
    return whole ? PictureFileState::Whole : PictureFileState::CutShort;
}

QString FixedPictureProblem(const QString& fileName, PictureFileState state)
{
    const QString named = QStringLiteral("固定画像「") + fileName + QStringLiteral("」");
    switch (state) {
    case PictureFileState::Missing: return named + QStringLiteral("が見つかりません。");
    case PictureFileState::NoPermission: return named + QStringLiteral("は読み取りの権限がないため、読み込めません。");
    default: return named + QStringLiteral("は画像として読み込めません。");
    }
}

QString PictureFileStateLine(PictureFileState state)
{
    switch (state) {
    case PictureFileState::Missing: return QStringLiteral("ファイルが見つかりません。");
    case PictureFileState::NotAFile: return QStringLiteral("ファイルではありません。");
    case PictureFileState::NoPermission: return QStringLiteral("読み取りの権限がありません。");
    case PictureFileState::CutShort: return QStringLiteral("ファイルが途中で切れています。");
    default: return QString();
    }
}
