#include "picturewhole.h"

#include "jpegdecode.h"
#include "largepicture.h"
#include "picturefile.h"
#include "picturesource.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What the walk leaves to a decode: a scan cut with an end marker written after the cut walks
// whole, and a file ending inside its last scan may be whole. A decode is made unless the road
// that brought the photo in decoded it whole already (it recorded the frame's pixel count then).
bool decodesWhole(QFile& in, JpegWalk walk, QSize frame, qint64 judgedPixels)
{
    if (judgedPixels > 0 && judgedPixels == qint64(frame.width()) * frame.height()) return true;
    const JpegDecode judged = JudgeJpegDecode(in);
    // One too large to decode at all, or for the room the memory limit leaves now, is left to its
    // markers: whole when they end as they should.
    return judged == JpegDecode::Decoded || ((judged == JpegDecode::TooLarge || judged == JpegDecode::NoRoom) && walk == JpegWalk::Whole);
}
}  // namespace

bool IsPictureWhole(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QSize frame;
    const JpegWalk walk = WalkJpegFile(fd, &frame);
    if (walk == JpegWalk::Whole || walk == JpegWalk::EndsInLastScan) {
        QFile in;
        const bool whole = PictureSizeRefusal(frame, qint64(st.st_size)).isEmpty() && in.open(fd, QIODevice::ReadOnly) && decodesWhole(in, walk, frame, -1);
        in.close();
        ::close(fd);
        return whole;
    }
    ::close(fd);
    switch (walk) {
    case JpegWalk::Whole:
    case JpegWalk::EndsInLastScan:
    case JpegWalk::Cut:
    case JpegWalk::Broken:
        return false;
    case JpegWalk::NotJpeg:
        break;
    }
    return !ReadPictureFile(path, QSize(1, 1)).isNull();
}

bool IsPictureWhole(CPictureSource& source, const QString& path, const QString& copyTo, bool* copied, qint64 judgedPixels)
{
    if (copied) *copied = false;
    QFile* in = source.File();
    if (!in || source.Format() != "jpeg") return IsPictureWhole(path);
    QSize frame;
    JpegWalk walk = JpegWalk::NotJpeg;
    bool wentOut = false;
    std::optional<QFile> out;
    if (!copyTo.isEmpty()) {
        QFile::remove(copyTo);
        out.emplace(copyTo);
        if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate)) out.reset();
    }
    walk = out ? WalkJpegFileCopying(in->handle(), out->handle(), &wentOut, &frame) : WalkJpegFile(in->handle(), &frame);
    bool whole = false;
    switch (walk) {
    case JpegWalk::Whole:
    case JpegWalk::EndsInLastScan:
        whole = PictureSizeRefusal(frame, source.FileSize()).isEmpty() && decodesWhole(*in, walk, frame, judgedPixels);
        break;
    case JpegWalk::Cut:
    case JpegWalk::Broken:
        break;
    case JpegWalk::NotJpeg:
        if (out) out->remove();
        return IsPictureWhole(path);
    }
    if (out && whole && wentOut) {
        const QDateTime time = in->fileTime(QFileDevice::FileModificationTime);
        if (time.isValid()) out->setFileTime(time, QFileDevice::FileModificationTime);
        out->close();
        if (copied) *copied = true;
    } else if (out) {
        out->remove();
    }
    return whole;
}
