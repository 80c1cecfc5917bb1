#include "picturewhole.h"

#include "largepicture.h"
#include "picturefile.h"

#include <QByteArray>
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
