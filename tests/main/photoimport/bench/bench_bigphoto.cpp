// Memory of 画像取込 and of the folder import (tools/importfolder's code) bringing in one very
// large camera JPEG, against the same import of a small one (the memory at rest) and against the
// floor: the same work done the plain way (the file copied, decoded at 1/8, its EXIF read by
// exiv2 from the file). Each import runs in a child process of its own, which reports its own
// peak resident size (VmHWM).
//   build/tests/bench_bigphoto [--width 16000 --height 12000] [--workdir /tmp/x]
#include "benchoptions.h"
#include "daodatabasepool.h"
#include "importrun.h"
#include "messagebox.h"
#include "photofileimport.h"
#include "picturememory.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <jpeglib.h>

namespace {
const QString kEdition = QStringLiteral("令和5年3月");

// A noisy camera-like JPEG written a row at a time (never held whole), then dated in its EXIF.
bool writeBigJpeg(const QString& path, int width, int height)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    QRandomGenerator noise(7);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            const quint32 n = noise.generate();
            row[size_t(x) * 3] = uchar((x * 255 / width + (n & 63)) & 255);
            row[size_t(x) * 3 + 1] = uchar((y * 255 / height + ((n >> 8) & 63)) & 255);
            row[size_t(x) * 3 + 2] = uchar((n >> 16) & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2024:06:01 10:00:00");
    image->writeMetadata();
    return true;
}

// Runs this program again with args; the peak resident size it reports, in MB, or -1. (The
// child's own count: the rusage of a child started from this process would carry this
// process's peak across the exec.)
double childPeakMb(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    const QList<QByteArray> words = p.readAllStandardOutput().trimmed().split(' ');
    return words.size() == 2 && words[0] == "peak" ? words[1].toDouble() / 1024.0 : -1;
}

// The peak resident size of this process so far, in kB.
long ownPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// 画像取込 of one file into the album, as the command runs it (its windows offscreen, its
// messages answered as by default).
int fileImportChild(const QString& album, const QString& file)
{
    CDaoDatabasePool pool;
    if (pool.OpenWorkspace() != 0) return 3;
    SetApplicationDatabasePool(&pool);
    {
        CHeadlessAlbumSide side;
        CWorkPhotoStore store;
        const QString standard = QStringLiteral("デジタル写真管理情報基準") + kEdition;
        store.SetStandardFolder(ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + kEdition);
        store.SetStandardKey(standard);
        if (store.LoadDefinitions() != 0) return 4;
        store.SetDataFolder(album);
        store.SetAlbumSide(&side);
        CVidavuDoc doc;
        doc.SetAlbumFolder(album);
        QObject tree0, list0, tree1, list1;
        doc.SetSortPaneWindows(0, &tree0, &list0);
        doc.SetSortPaneWindows(1, &tree1, &list1);
        doc.SetShownSortRows(2);
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        CPhotoFileImport import(&doc, &store);
        if (!import.ImportPhotoFiles({file})) return 5;
    }
    SetApplicationDatabasePool(nullptr);
    return 0;
}

int folderImportChild(const QString& album, const QString& folder)
{
    ImportRunOptions o;
    o.albumFolder = album;
    o.pictureFolder = folder;
    o.quiet = true;
    QString log;
    QTextStream s(&log);
    return RunFolderImport(o, s).ok ? 0 : 6;
}

// The floor: the file copied, decoded at 1/8 and its EXIF read from the file.
int floorChild(const QString& file, const QString& to)
{
    if (!QFile::copy(file, to)) return 7;
    QImageReader r(to);
    r.setScaledSize(r.size() / 8);
    if (r.read().isNull()) return 8;
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(to).toStdString());
    image->readMetadata();
    return image->exifData().empty() ? 9 : 0;
}
}  // namespace

int main(int argc, char* argv[])
{
    TunePictureMemory();  // as the programs do
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        Exiv2::XmpParser::initialize();
        if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
        const QString kind = QString::fromUtf8(argv[2]), a = QString::fromUtf8(argv[3]), b = QString::fromUtf8(argv[4]);
        const int code = kind == QLatin1String("file") ? fileImportChild(a, b) : kind == QLatin1String("folder") ? folderImportChild(a, b) : floorChild(a, b);
        std::printf("peak %ld\n", ownPeakKb());
        return code;
    }
    QApplication app(argc, argv);
    const bench::Options cl(app, {{"width", "Width of the large photo.", "px", "16000"},
                                  {"height", "Height of the large photo.", "px", "12000"},
                                  {"workdir", "Scratch folder.", "dir"}});
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("bigphoto")));
    const QString root = scratch.path();
    for (const char* name : {"small", "big"}) QDir().mkpath(root + QStringLiteral("/pictures/") + QLatin1String(name));
    const QString small = root + QStringLiteral("/pictures/small/IMG_0001.JPG");
    const QString big = root + QStringLiteral("/pictures/big/IMG_0002.JPG");
    QElapsedTimer t;
    t.start();
    if (!writeBigJpeg(small, 4000, 3000) || !writeBigJpeg(big, cl.number("width"), cl.number("height"))) qFatal("cannot write the photos");
    out << QStringLiteral("photos: %1 MB (4000 x 3000) and %2 MB (%3 x %4), written in %5 s\n")
               .arg(QFileInfo(small).size() / 1048576.0, 0, 'f', 1)
               .arg(QFileInfo(big).size() / 1048576.0, 0, 'f', 1)
               .arg(cl.number("width"))
               .arg(cl.number("height"))
               .arg(t.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
    int albums = 0;
    // An album made by an import of no picture, for 画像取込 to bring its file into.
    auto freshAlbum = [&] {
        const QString album = root + QStringLiteral("/album%1/").arg(++albums);
        const QString none = root + QStringLiteral("/none");
        QDir().mkpath(none);
        if (childPeakMb({QStringLiteral("--child"), QStringLiteral("folder"), album, none}) < 0) qFatal("cannot make an album");
        return album;
    };
    struct Row {
        const char* name;
        QString kind;
        bool folder;
    } rows[] = {{"画像取込", QStringLiteral("file"), false}, {"importfolder", QStringLiteral("folder"), true}};
    for (const Row& r : rows) {
        const double rest = childPeakMb({QStringLiteral("--child"), r.kind, freshAlbum(), r.folder ? QFileInfo(small).path() : small});
        const double large = childPeakMb({QStringLiteral("--child"), r.kind, freshAlbum(), r.folder ? QFileInfo(big).path() : big});
        out << QStringLiteral("%1: peak %2 MB with the small photo, %3 MB with the large one (+%4 MB)\n")
                   .arg(QString::fromUtf8(r.name))
                   .arg(rest, 0, 'f', 1)
                   .arg(large, 0, 'f', 1)
                   .arg(large - rest, 0, 'f', 1);
        out.flush();
    }
    const double floorRest = childPeakMb({QStringLiteral("--child"), QStringLiteral("floor"), small, root + QStringLiteral("/floor-small.JPG")});
    const double floorLarge = childPeakMb({QStringLiteral("--child"), QStringLiteral("floor"), big, root + QStringLiteral("/floor-big.JPG")});
    out << QStringLiteral("floor (copy, 1/8 decode, EXIF read by exiv2): peak %1 MB small, %2 MB large (+%3 MB)\n")
               .arg(floorRest, 0, 'f', 1)
               .arg(floorLarge, 0, 'f', 1)
               .arg(floorLarge - floorRest, 0, 'f', 1);
    return 0;
}
