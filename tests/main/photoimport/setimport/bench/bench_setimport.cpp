// Times the delivered-set import (tools/importset's code) of a set written by the delivery output
// from an album of camera-sized JPEGs, read into an empty work, against the floor measured in the
// same run: copying the same picture files into a folder, parsing the set's PHOTO.XML with
// libxml2 and writing one row per photo with its values into a plain SQLite file. The two sides run
// interleaved, each on a clean disk; the medians, their ratio and the machine's load are printed.
//   build/tests/bench_setimport [--count 1000] [--runs 3] [--width 4000 --height 3000] [--workdir /tmp/x]
//   [--keep: leave the scratch folder and its set] [--set <folder>: time an existing set (to profile a run)]
#include "albumdatabasecreator.h"
#include "benchoptions.h"
#include "benchruns.h"
#include "camerapicture.h"
#include "deliverrun.h"
#include "importrun.h"
#include "importsetrun.h"
#include "picturememory.h"
#include "programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <exiv2/exiv2.hpp>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

namespace {

void tagDate(const QString& path, int i)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] =
        QStringLiteral("2024:06:%1 10:%2:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).toStdString();
    image->writeMetadata();
}

// The text of every element below node, by element name (the leaves of one photo element).
void leaves(xmlNodePtr node, QList<QPair<QByteArray, QByteArray>>* out)
{
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        bool leaf = true;
        for (xmlNodePtr g = c->children; g; g = g->next)
            if (g->type == XML_ELEMENT_NODE) leaf = false;
        if (leaf) {
            xmlChar* text = xmlNodeGetContent(c);
            out->append({QByteArray(reinterpret_cast<const char*>(c->name)), QByteArray(reinterpret_cast<const char*>(text))});
            xmlFree(text);
        } else {
            leaves(c, out);
        }
    }
}

// The floor: the set's pictures copied, its PHOTO.XML parsed, one row a value written.
double floorSeconds(const QString& set, const QString& target)
{
    QElapsedTimer t;
    t.start();
    QDir().mkpath(target);
    for (QDirIterator it(set + QStringLiteral("/PHOTO/PIC"), QDir::Files); it.hasNext();) {
        const QString f = it.next();
        QFile::copy(f, target + u'/' + QFileInfo(f).fileName());
    }
    // Read from memory: libxml2 takes no path with brackets ("写真納品物_[1]") as a file name.
    QFile xml(set + QStringLiteral("/PHOTO/PHOTO.XML"));
    xml.open(QIODevice::ReadOnly);
    const QByteArray bytes = xml.readAll();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "PHOTO.XML", nullptr, XML_PARSE_NONET);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(target + QStringLiteral("/rows.db")).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE photo(id INTEGER, item TEXT, value TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO photo VALUES(?, ?, ?)", -1, &insert, nullptr);
    int id = 0;
    for (xmlNodePtr c = doc ? xmlDocGetRootElement(doc)->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>("写真情報")) != 0) continue;
        ++id;
        QList<QPair<QByteArray, QByteArray>> values;
        leaves(c, &values);
        for (const auto& v : values) {
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, v.first.constData(), int(v.first.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, v.second.constData(), int(v.second.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (doc) xmlFreeDoc(doc);
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char* argv[])
{
    TunePictureMemory();
    QGuiApplication app(argc, argv);
    const bench::Options cl(app, {{"count", "Pictures.", "n", "1000"},
                                  {"runs", "Runs of each side.", "n", "3"},
                                  {"width", "Width.", "px", "4000"},
                                  {"height", "Height.", "px", "3000"},
                                  {"workdir", "Scratch folder.", "dir"},
                                  {"set", "An existing set to time.", "dir"},
                                  {"keep", "Keep the scratch folder (and its set).", nullptr}});
    QTextStream out(stdout);
    Exiv2::XmpParser::initialize();
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));

    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("setimport")));
    scratch.setAutoRemove(!cl.isSet("keep"));
    const QString root = scratch.path();
    if (cl.isSet("keep")) out << "scratch folder " << root << '\n';
    int n = cl.number("count");
    QString set = cl.text("set");
    if (set.isEmpty()) {
        const QSize size = cl.size("width", "height");
        const QString pictures = root + QStringLiteral("/pictures/現場");
        qint64 bytesEach = 0;
        writeCameraPictures(pictures, n, size, tagDate, &bytesEach);
        // The set: the pictures imported into an album and delivered (not timed).
        ImportRunOptions io;
        io.albumFolder = root + QStringLiteral("/source");
        io.pictureFolder = pictures;
        io.quiet = true;
        io.saveEveryFolder = false;
        io.prefetch = 1;
        QString log;
        QTextStream logStream(&log);
        const ImportRunResult imported = RunFolderImport(io, logStream);
        // The delivery output writes the work's construction information too.
        const QString edition = QStringLiteral("令和5年3月");
        CAlbumDatabaseCreator::EnsureConstructionDatabase(io.albumFolder + u'/',
                                                          ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + edition,
                                                          QStringLiteral("デジタル写真管理情報基準") + edition);
        DeliverRunOptions deliverOptions;
        deliverOptions.albumFolder = io.albumFolder;
        deliverOptions.outputFolder = root + QStringLiteral("/set");
        const DeliverRunResult delivered = RunDelivery(deliverOptions, logStream);
        set = deliverOptions.outputFolder + QStringLiteral("/写真納品物_[1]");
        out << QStringLiteral("%1 pictures of %2 x %3, %4 MB each, %5 imported, %6 delivered\n")
                   .arg(n).arg(size.width()).arg(size.height()).arg(bytesEach / 1048576.0, 0, 'f', 1).arg(imported.imported).arg(delivered.photos);
        if (!QFileInfo(set + QStringLiteral("/PHOTO/PHOTO.XML")).isFile()) {
            out << "no set written: " << log << '\n';
            return 1;
        }
    } else {
        n = int(QDir(set + QStringLiteral("/PHOTO/PIC")).entryList(QDir::Files).size());
        out << QStringLiteral("the set %1: %2 pictures\n").arg(set).arg(n);
    }
    out.flush();

    const int runs = qMax(1, cl.number("runs"));
    const QString floorFolder = root + QStringLiteral("/floor"), work = root + QStringLiteral("/work");
    QList<double> floors, ours;
    ImportSetRunResult r;
    for (int k = 0; k < runs; ++k) {
        // Each side starts on a clean disk: what the other wrote is deleted and that synced, untimed.
        auto settle = [&] {
            QDir(floorFolder).removeRecursively();
            QDir(work).removeRecursively();
            ::sync();
        };
        auto runFloor = [&] { floors << floorSeconds(set, floorFolder); };
        auto runOurs = [&] {
            ImportSetRunOptions o;
            o.albumFolder = work;
            o.setFolders = {set};
            QString messages;
            QTextStream messageStream(&messages);
            QElapsedTimer t;
            t.start();
            r = RunSetImport(o, messageStream);
            ours << t.nsecsElapsed() / 1e9;
        };
        // The side that runs first alternates: the set read by one is in the cache for the next.
        bench::runInTurn(k, settle, runOurs, runFloor);
        out << QStringLiteral("run %1: floor %2 s, set import %3 s (%4 photos%5); load %6\n")
                   .arg(k + 1).arg(floors.last(), 0, 'f', 2).arg(ours.last(), 0, 'f', 2).arg(r.photos)
                   .arg(r.ok ? QString() : QStringLiteral(", ") + r.error, QString::fromLatin1(bench::loadAverage()));
        out.flush();
    }
    QDir(floorFolder).removeRecursively();
    QDir(work).removeRecursively();
    const double floor = bench::median(floors), s = bench::median(ours);
    out << QStringLiteral("floor (copy + libxml2 parse + SQLite rows): %1 s, %2 ms per picture\n").arg(floor, 0, 'f', 2).arg(floor * 1000 / n, 0, 'f', 2);
    out << QStringLiteral("delivered-set import: %1 s, %2 ms per picture, %3 x the floor (medians of %4; target 2)\n")
               .arg(s, 0, 'f', 2).arg(s * 1000 / n, 0, 'f', 2).arg(s / floor, 0, 'f', 2).arg(runs);
    return r.ok ? 0 : 1;
}
