// Times the delivery output (tools/deliver's code) of an album of camera-sized JPEGs against the
// floor measured in the same run: copying the same picture files into a hidden folder, writing a
// photo XML of the same elements with libxml2, one sync of the file system and the folder renamed
// into place, as the set must be written. Program and floor alternate, --runs times each; the
// medians, their ratio and the machine's load are printed.
//   build/tests/bench_deliver [--count 1000] [--runs 3] [--width 4000 --height 3000] [--workdir /tmp/x]
#include "albumdatabasecreator.h"
#include "benchoptions.h"
#include "benchruns.h"
#include "camerapicture.h"
#include "deliverrun.h"
#include "importrun.h"
#include "picturememory.h"
#include "programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <exiv2/exiv2.hpp>
#include <libxml/tree.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

void tagDate(const QString& path, int i)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] =
        QStringLiteral("2024:06:%1 10:%2:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).toStdString();
    image->writeMetadata();
}

xmlNodePtr child(xmlNodePtr parent, const char* name, const QString& text = {})
{
    return xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name),
                           text.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(text.toUtf8().constData()));
}

// The floor: the album's pictures copied under their delivery names and a photo XML of the same
// elements built and saved with libxml2 in a hidden folder beside the target, the file system
// synced once, and the folder renamed to the target.
double floorSeconds(const QStringList& pictures, const QString& finalTarget)
{
    QElapsedTimer t;
    t.start();
    const QString target = QFileInfo(finalTarget).absolutePath() + QStringLiteral("/.floor-stage");
    QDir().mkpath(target + QStringLiteral("/PHOTO/PIC"));
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("photodata"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr basic = child(root, "基礎情報");
    child(basic, "写真フォルダ名", QStringLiteral("PHOTO/PIC"));
    child(basic, "参考図フォルダ名", QStringLiteral("PHOTO/DRA"));
    child(basic, "適用要領基準", QStringLiteral("土木202303-01"));
    int serial = 0;
    for (const QString& f : pictures) {
        ++serial;
        const QString name = QStringLiteral("P%1.JPG").arg(serial, 7, 10, QLatin1Char('0'));
        QFile::copy(f, target + QStringLiteral("/PHOTO/PIC/") + name);
        xmlNodePtr photo = child(root, "写真情報");
        xmlNodePtr file = child(photo, "写真ファイル情報");
        child(file, "シリアル番号", QString::number(serial));
        child(file, "写真ファイル名", name);
        child(file, "写真ファイル日本語名", QFileInfo(f).completeBaseName());
        child(file, "メディア番号", QStringLiteral("1"));
        xmlNodePtr kind = child(photo, "撮影工種区分");
        child(kind, "写真-大分類", QStringLiteral("現場"));
        for (const char* e : {"写真区分", "工種", "種別", "細別", "写真タイトル"}) child(kind, e);
        child(child(photo, "撮影情報"), "撮影年月日", QStringLiteral("2024-06-01"));
        child(photo, "代表写真");
        child(photo, "提出頻度写真");
    }
    xmlSaveFormatFileEnc(QFile::encodeName(target + QStringLiteral("/PHOTO/PHOTO.XML")).constData(), doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) qFatal("the floor's sync failed");
    ::close(fd);
    if (!QDir().rename(target, finalTarget)) qFatal("the floor's folder is not renamed");
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char* argv[])
{
    TunePictureMemory();
    // Run by hand, often from a terminal without a display: the pictures need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::Options cl(app, {{"count", "Pictures.", "n", "1000"},
                                  {"runs", "Runs of each side.", "n", "3"},
                                  {"width", "Width.", "px", "4000"},
                                  {"height", "Height.", "px", "3000"},
                                  {"workdir", "Scratch folder.", "dir"}});
    QTextStream out(stdout);
    Exiv2::XmpParser::initialize();
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));

    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("deliver")));
    const QString root = scratch.path();
    const int n = cl.number("count");
    const QSize size = cl.size("width", "height");
    const QString pictures = root + QStringLiteral("/pictures/現場");
    qint64 bytesEach = 0;
    writeCameraPictures(pictures, n, size, tagDate, &bytesEach);
    ImportRunOptions io;
    io.albumFolder = root + QStringLiteral("/album");
    io.pictureFolder = pictures;
    io.quiet = true;
    io.saveEveryFolder = false;
    io.prefetch = 1;  // not timed; one core beside this one
    QString log;
    QTextStream logStream(&log);
    const ImportRunResult imported = RunFolderImport(io, logStream);
    // The work information the output reads (an album without it is refused).
    const QString standardName = QStringLiteral("デジタル写真管理情報基準");
    const QString edition = DeliverRunOptions().edition;
    if (CAlbumDatabaseCreator::EnsureConstructionDatabase(io.albumFolder, ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/") + standardName + u'/' + edition,
                                                          standardName + edition) != 1)
        qFatal("the album's work information is not made");
    out << QStringLiteral("%1 pictures of %2 x %3, %4 MB each, %5 imported\n")
               .arg(n).arg(size.width()).arg(size.height()).arg(bytesEach / 1048576.0, 0, 'f', 1).arg(imported.imported);
    out.flush();
    QStringList albumPictures;
    for (QDirIterator it(io.albumFolder, {QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files); it.hasNext();) albumPictures << it.next();
    albumPictures.sort();

    const int runs = qMax(1, cl.number("runs"));
    QList<double> floors, ours;
    DeliverRunResult r;
    for (int k = 0; k < runs; ++k) {
        // The side that runs first alternates: the pictures read by one are in the cache for the next.
        const QString floorFolder = root + QStringLiteral("/floor"), outFolder = root + QStringLiteral("/out");
        auto runFloor = [&] { floors << floorSeconds(albumPictures, floorFolder); };
        auto runOurs = [&] {
            DeliverRunOptions o;
            o.albumFolder = io.albumFolder;
            o.outputFolder = outFolder;
            QString messages;
            QTextStream messageStream(&messages);
            QElapsedTimer t;
            t.start();
            r = RunDelivery(o, messageStream);
            ours << t.nsecsElapsed() / 1e9;
            if (!r.ok) out << messages << '\n';
        };
        // Each side starts on a clean disk: what the other wrote is deleted and that synced, untimed.
        auto settle = [&] {
            QDir(floorFolder).removeRecursively();
            QDir(outFolder).removeRecursively();
            ::sync();
        };
        bench::runInTurn(k, settle, runOurs, runFloor);
        out << QStringLiteral("run %1: floor %2 s, delivery output %3 s (%4 photos%5); load %6\n")
                   .arg(k + 1).arg(floors.last(), 0, 'f', 2).arg(ours.last(), 0, 'f', 2).arg(r.photos)
                   .arg(r.ok ? QString() : QStringLiteral(", ") + r.error, QString::fromLatin1(bench::loadAverage()));
        out.flush();
    }
    QDir(root + QStringLiteral("/floor")).removeRecursively();
    QDir(root + QStringLiteral("/out")).removeRecursively();
    const double floor = bench::median(floors), s = bench::median(ours);
    out << QStringLiteral("floor (copy + libxml2 XML + one sync + rename): %1 s, %2 ms per picture\n").arg(floor, 0, 'f', 2).arg(floor * 1000 / n, 0, 'f', 2);
    out << QStringLiteral("delivery output: %1 s, %2 ms per picture, %3 x the floor (medians of %4; target 1.2)\n")
               .arg(s, 0, 'f', 2).arg(s * 1000 / n, 0, 'f', 2).arg(s / floor, 0, 'f', 2).arg(runs);
    return 0;
}
