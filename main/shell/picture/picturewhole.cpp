#include "picturewhole.h"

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
    ::close(fd);
    switch (walk) {
    case JpegWalk::Whole:
        return PictureSizeRefusal(frame, qint64(st.st_size)).isEmpty();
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
    if (copyTo.isEmpty()) {
        walk = WalkJpegFile(in->handle(), &frame);
    } else {
        QFile::remove(copyTo);
        QFile out(copyTo);
        bool whole = false;
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) walk = WalkJpegFileCopying(in->handle(), out.handle(), &whole, &frame);
        else walk = WalkJpegFile(in->handle(), &frame);
        whole = whole && walk == JpegWalk::Whole && PictureSizeRefusal(frame, source.FileSize()).isEmpty();
        if (whole) {
            const QDateTime time = in->fileTime(QFileDevice::FileModificationTime);
            if (time.isValid()) out.setFileTime(time, QFileDevice::FileModificationTime);
            out.close();
            if (copied) *copied = true;
        } else if (out.isOpen()) {
            out.remove();
        }
    }
    switch (walk) {
    case JpegWalk::Whole:
        return PictureSizeRefusal(frame, source.FileSize()).isEmpty();
    case JpegWalk::Cut:
    case JpegWalk::Broken:
        return false;
    case JpegWalk::NotJpeg:
        break;
    }
    return IsPictureWhole(path);
}
