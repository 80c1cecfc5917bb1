// JPEG structure walk: the input as a picture file's bytes. The walk never reads past the bytes it
// is given; a whole picture stays whole with bytes after its end, and is no longer whole once cut
// before its end marker (at most it ends inside a last scan); the file check and the walk that copies agree with the walk on the same
// bytes, and the copy of a whole picture is the picture; the header read agrees with the walk.
#include "fuzzsupport.h"
#include "jpegdecode.h"
#include "picturewhole.h"

#include <QFile>
#include <QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_jpegwalk";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    // An exact copy, so that a read past the end is caught.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QSize frame;
    const JpegWalk walk = WalkJpegStructure(bytes.constData(), bytes.size(), &frame);
    if (walk == JpegWalk::Whole) {
        FUZZ_CHECK(frame.width() > 0 && frame.height() > 0);
        FUZZ_CHECK(WalkJpegStructure((bytes + QByteArray("\0\xFF\x12", 3)).constData(), bytes.size() + 3) == JpegWalk::Whole);
        const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
        FUZZ_CHECK(end >= 4);
        // Cut at its last end marker: the walk that ended there can no longer end.
        const QByteArray cut = bytes.left(end);
        if (!cut.contains("\xFF\xD9")) {
            const JpegWalk endless = WalkJpegStructure(cut.constData(), cut.size());
            FUZZ_CHECK(endless == JpegWalk::Cut || endless == JpegWalk::EndsInLastScan);
        }
    }
    const QString path = fuzz::writeFile(QStringLiteral("picture.jpg"), data, size);
    const bool whole = IsPictureWhole(path);
    if (walk == JpegWalk::Cut || walk == JpegWalk::Broken) FUZZ_CHECK(!whole);
    // The walk that copies as it reads judges the same, and copies a whole picture byte for byte.
    {
        const QString copy = fuzz::writeFile(QStringLiteral("copy.jpg"), nullptr, 0);
        const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        FUZZ_CHECK(in >= 0 && out >= 0);
        bool copied = false;
        FUZZ_CHECK(WalkJpegFileCopying(in, out, &copied) == walk);
        ::close(in);
        ::close(out);
        FUZZ_CHECK(copied == (walk == JpegWalk::Whole || walk == JpegWalk::EndsInLastScan));
        if (copied) {
            QFile f(copy);
            FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == bytes);
        }
    }
    // The header read stops at the first scan header the walk reads: a walk past a scan had one,
    // with the frame the walk read.
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::ReadOnly));
        JpegHeader header;
        const bool read = ReadJpegHeader(f.handle(), &header);
        if (walk == JpegWalk::Whole || walk == JpegWalk::EndsInLastScan) FUZZ_CHECK(read && header.size == frame);
        if (read) FUZZ_CHECK(header.components >= 1 && header.components <= 4 && header.firstScanComponents >= 1);
        JpegDecodeRefusal(f);
    }
    return 0;
}
