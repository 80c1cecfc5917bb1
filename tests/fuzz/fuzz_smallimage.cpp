// Small-image step: the input as a picture or drawing file under one of the names the import
// takes (its first byte picks the name). "@PIPE@" in the input becomes the path of a pipe with no
// writer, so drawings can name it. The step ends (a pipe or a device is never opened, a drawing's
// outside references never followed), and says either what it made or why it made nothing. The
// mark of the icon made for want of room is read from the same input.
#include "fuzzsupport.h"
#include "smallimage.h"

#include <QGuiApplication>
#include <QImage>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_smallimage";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static const QString pipe = [] {
        const QString p = fuzz::folder() + QStringLiteral("/pipe.png");
        ::mkfifo(QFile::encodeName(p).constData(), 0600);
        return p;
    }();
    if (size < 1) return 0;
    static const char* const kNames[] = {"in.jpg", "in.JPG", "in.png", "in.svg", "in.tif", "in.bmp", "in.gif", "in.dat"};
    const QString fileName = QLatin1String(kNames[data[0] % 8]);
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    bytes.replace("@PIPE@", QFile::encodeName(pipe));
    const QString path = fuzz::writeFile(fileName, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));

    const PreparedSmallImage p = PrepareSmallImage(path, 160000, 400);
    if (p.picture) {
        FUZZ_CHECK(!p.bytes.isEmpty());
        FUZZ_CHECK(p.pixelCount > 0);
        const QImage small = QImage::fromData(p.bytes);
        FUZZ_CHECK(!small.isNull());
        FUZZ_CHECK(qint64(small.width()) * small.height() <= 160000 || qMax(small.width(), small.height()) <= 400);
    } else {
        FUZZ_CHECK(p.bytes.isEmpty());
        FUZZ_CHECK(p.pixelCount == 0);
        FUZZ_CHECK(!p.why.isEmpty());
    }
    DrawingRefusal(path);
    // The mark of the icon made for want of room, read from the bytes and from the file: the two
    // agree within the window the file's read takes, and a mark told is one the input holds.
    const bool awaiting = IsAwaitingRoomSmallImage(bytes);
    FUZZ_CHECK(!awaiting || (bytes.startsWith("\xFF\xD8") && bytes.contains(AwaitingRoomMark())));
    {
        QFile written(path);
        if (written.open(QIODevice::ReadOnly) && bytes.size() <= 4096) FUZZ_CHECK(IsAwaitingRoomSmallImage(written.handle()) == awaiting);
    }
    // The pipe itself is never opened.
    FUZZ_CHECK(!PrepareSmallImage(pipe, 160000, 400).picture);
    FUZZ_CHECK(!DrawingRefusal(pipe).isEmpty());
    return 0;
}
