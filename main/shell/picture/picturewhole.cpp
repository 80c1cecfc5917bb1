#include "picturewhole.h"

#include "jpegdecode.h"
#include "largepicture.h"
#include "picturefile.h"
#include "picturesource.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A scan cut short walks whole when an end marker was written after the cut: only its decode
// tells it. Decoded at an eighth, which still reads every code of the scan.
bool scanDecodesWhole(QIODevice& in, QSize frame)
{
    QImage reduced;
    return DecodeJpeg(in, QSize((frame.width() + 7) / 8, (frame.height() + 7) / 8), &reduced) == JpegDecode::Decoded;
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
    QFile opened;
    const bool decodes = walk == JpegWalk::Whole && PictureSizeRefusal(frame, qint64(st.st_size)).isEmpty() &&
                         opened.open(fd, QIODevice::ReadOnly) && scanDecodesWhole(opened, frame);
    opened.close();
    ::close(fd);
    switch (walk) {
    case JpegWalk::Whole:
        return decodes;
    case JpegWalk::Cut:
    case JpegWalk::Broken:
        return false;
    case JpegWalk::NotJpeg:
        break;
    }
    return !ReadPictureFile(path, QSize(1, 1)).isNull();
}

bool IsPictureWhole(CPictureSource& source, const QString& path, const QString& copyTo, bool* copied)
{
    if (copied) *copied = false;
    QFile* in = source.File();
    if (!in || source.Format() != "jpeg") return IsPictureWhole(path);
    QSize frame;
    JpegWalk walk = JpegWalk::NotJpeg;
    QFile out(copyTo);
    bool wentOut = false;
    if (copyTo.isEmpty()) {
        walk = WalkJpegFile(in->handle(), &frame);
    } else {
        QFile::remove(copyTo);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) walk = WalkJpegFileCopying(in->handle(), out.handle(), &wentOut, &frame);
        else walk = WalkJpegFile(in->handle(), &frame);
    }
    const bool whole = walk == JpegWalk::Whole && PictureSizeRefusal(frame, source.FileSize()).isEmpty() && scanDecodesWhole(*in, frame);
    if (whole && wentOut) {
        const QDateTime time = in->fileTime(QFileDevice::FileModificationTime);
        if (time.isValid()) out.setFileTime(time, QFileDevice::FileModificationTime);
        out.close();
        if (copied) *copied = true;
    } else if (out.isOpen()) {
        out.remove();
    }
    switch (walk) {
    case JpegWalk::Whole:
        return whole;
    case JpegWalk::Cut:
    case JpegWalk::Broken:
        return false;
    case JpegWalk::NotJpeg:
        break;
    }
    return IsPictureWhole(path);
}
