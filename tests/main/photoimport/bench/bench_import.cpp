// Times the folder import (tools/importfolder's code) of camera-sized JPEGs with EXIF into a new
// album against the floor measured in the same run: copying the same files plus decoding each at
// 1/8 scale with QImageReader. Runs the import with no prefetch (one core) and with the small
// images decoded ahead on the other cores.
//   build/tests/bench_import [--count 1000] [--width 4000 --height 3000] [--workdir /tmp/x]
#include "benchoptions.h"
#include "camerapicture.h"
#include "picturememory.h"
#include "importrun.h"
#include "programfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <exiv2/exiv2.hpp>

namespace {

void tag(const QString& path, int i)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = std::string("BENCHCAM");
    exif["Exif.Photo.DateTimeOriginal"] =
        QStringLiteral("2024:06:%1 %2:%3:%4").arg(1 + i / 3600 % 28, 2, 10, QLatin1Char('0')).arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(i % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).toStdString();
    image->writeMetadata();
}

double floorSeconds(const QStringList& files, const QString& target)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString& f : files) {
        const QString to = target + u'/' + QFileInfo(f).fileName();
        QFile::copy(f, to);
        QImageReader r(to);
        r.setScaledSize(r.size() / 8);
        QImage small = r.read();
        if (small.isNull()) qFatal("floor decode failed");
    }
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char* argv[])
{
    TunePictureMemory();  // as importfolder does
    QGuiApplication app(argc, argv);
    const bench::Options cl(app, {{"count", "Pictures.", "n", "1000"},
                                  {"width", "Width.", "px", "4000"},
                                  {"height", "Height.", "px", "3000"},
                                  {"workdir", "Scratch folder.", "dir"}});
    QTextStream out(stdout);
    Exiv2::XmpParser::initialize();
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));

    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("import")));
    const QString root = scratch.path();
    const int n = cl.number("count");
    const QSize size = cl.size("width", "height");

    // The pictures: a few different ones, each file with its own EXIF date.
    qint64 bytesEach = 0;
    const QStringList files = writeCameraPictures(root + QStringLiteral("/pictures/現場"), n, size, tag, &bytesEach);
    out << QStringLiteral("%1 pictures of %2 x %3, %4 MB each, %5 cores\n")
               .arg(n).arg(size.width()).arg(size.height()).arg(bytesEach / 1048576.0, 0, 'f', 1).arg(QThread::idealThreadCount());
    out.flush();

    const double floor = floorSeconds(files, root + QStringLiteral("/floor"));
    out << QStringLiteral("floor (copy + 1/8 decode, one core): %1 s, %2 ms per picture\n").arg(floor, 0, 'f', 2).arg(floor * 1000 / n, 0, 'f', 1);
    out.flush();

    auto run = [&](const QString& name, int prefetch) {
        ImportRunOptions o;
        o.albumFolder = root + QStringLiteral("/album-") + name;
        o.pictureFolder = root + QStringLiteral("/pictures/現場");
        o.prefetch = prefetch;
        o.quiet = true;
        QString log;
        QTextStream logStream(&log);
        QElapsedTimer t;
        t.start();
        const ImportRunResult r = RunFolderImport(o, logStream);
        const double s = t.elapsed() / 1000.0;
        out << QStringLiteral("import %1: %2 s, %3 ms per picture, %4 x the floor (%5 imported%6)\n")
                   .arg(name).arg(s, 0, 'f', 2).arg(s * 1000 / n, 0, 'f', 1).arg(s / floor, 0, 'f', 2).arg(r.imported)
                   .arg(r.ok ? QString() : QStringLiteral(", ") + r.error);
        out.flush();
    };
    run(QStringLiteral("one core"), 0);
    run(QStringLiteral("small images ahead on the other cores"), -1);
    return 0;
}
