// Two costs of 画像取込 of very large pictures, each import in a child process of its own:
//  - within a memory limit (a memory group made for the run, 1 GiB by default, where the machine
//    lets one be made): a 64 MP progressive photo in full colour resolution imported (画像取込),
//    read as the detail screen shows it (reduced) and as a turn reads it (whole at its own size),
//    filed by the folder import and delivered; the child's peak resident size (VmHWM) and what
//    it did;
//  - 中断 pressed while a large PNG is being imported: the time from the click to the end of
//    the run (the window thread answering).
//   build/tests/bench_memorylimit [--limit 1024] [--width 9248 --height 6936] [--png 10000] [--workdir dir]
#include "albumdatabasecreator.h"
#include "benchoptions.h"
#include "daodatabasepool.h"
#include "deliverrun.h"
#include "importrun.h"
#include "messagebox.h"
#include "photofileimport.h"
#include "picturefile.h"
#include "picturememory.h"
#include "picturesource.h"
#include "programfolder.h"
#include "progressdlg.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <jpeglib.h>

namespace {
const QString kEdition = QStringLiteral("令和5年3月");
QStringList g_messages;  // what the child's import said

// A progressive JPEG in full colour resolution written a row at a time, dated in its EXIF.
bool writeProgressivePhoto(const QString& path, int width, int height)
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
    jpeg_set_quality(&c, 85, TRUE);
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = uchar(x * 255 / width);
            row[size_t(x) * 3 + 1] = uchar(y * 255 / height);
            row[size_t(x) * 3 + 2] = uchar((x ^ y) & 255);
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

long ownPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The child's own report (its last line), or an empty text when it failed.
QString runChild(const QStringList& args, const QString& groupProcs = QString())
{
    QProcess p;
    if (groupProcs.isEmpty()) {
        p.start(QCoreApplication::applicationFilePath(), args);
    } else {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_BENCH_GROUP_PROCS"), groupProcs);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("echo $$ > \"$RZ_BENCH_GROUP_PROCS\" && exec \"$0\" \"$@\""),
                                                       QCoreApplication::applicationFilePath()} + args);
    }
    if (!p.waitForFinished(900000) || p.exitStatus() != QProcess::NormalExit) return {};
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    return p.exitCode() == 0 ? QString::fromUtf8(lines.last()) : QStringLiteral("failed (%1): %2").arg(p.exitCode()).arg(QString::fromUtf8(lines.last()));
}

// 画像取込 of one file into the album, as the command runs it (its windows offscreen, its
// messages answered as by default); during it, once `during` is set, it is called.
int importFile(const QString& album, const QString& file, const std::function<void()>& during = {})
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
        MessageBoxScript::set([](const ShownMessage& m) {
            g_messages << m.text.simplified();
            return MessageBoxScript::defaultAnswer(m);
        });
        if (during) during();
        CPhotoFileImport import(&doc, &store);
        if (!import.ImportPhotoFiles({file})) return 5;
    }
    SetApplicationDatabasePool(nullptr);
    return 0;
}

// The photo imported, then read reduced (shown) and whole (turned).
int limitedChild(const QString& album, const QString& file)
{
    if (const int failed = importFile(album, file)) return failed;
    QString why;
    const QImage shown = ReadPictureWithin(file, 1024, QString(), &why);
    const bool turned = !ReadLargePictureWhole(file).isNull();
    // Delivered: the album's set written as the delivery writes it.
    QString said;
    QTextStream messages(&said);
    // Delivered from an album the folder import filed it into (a photo filed under its folder).
    const QString filed = QDir::cleanPath(album) + QStringLiteral("-filed/");
    {
        ImportRunOptions io;
        io.albumFolder = filed;
        io.pictureFolder = QFileInfo(file).path();
        io.quiet = true;
        QString log;
        QTextStream logStream(&log);
        if (RunFolderImport(io, logStream).imported != 1) return 12;
    }
    DeliverRunOptions o;
    // The work information the output reads (an album without it is refused).
    const QString standardName = QStringLiteral("デジタル写真管理情報基準");
    if (CAlbumDatabaseCreator::EnsureConstructionDatabase(filed, ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/") + standardName + u'/' + o.edition,
                                                          standardName + o.edition) != 1)
        return 11;
    o.albumFolder = filed;
    o.outputFolder = QDir::cleanPath(album) + QStringLiteral("-delivered");
    const DeliverRunResult delivered = RunDelivery(o, messages);
    std::printf("peak %ld kB, shown %s, turned %s %s, delivered %s (%d photos) %s; the import said: %s\n", ownPeakKb(), shown.isNull() ? "no" : "yes",
                turned ? "yes" : "no", why.toUtf8().constData(), delivered.ok ? "yes" : "no", delivered.photos,
                delivered.ok ? "" : delivered.error.simplified().toUtf8().constData(),
                g_messages.isEmpty() ? "nothing" : g_messages.join(u'|').toUtf8().constData());
    return 0;
}

// 画像取込 of the picture: the longest the window thread leaves a click (a 中断) waiting during
// the whole run (asked every 10 ms through its events), then the same import with its 中断
// clicked half a second after the run has begun, and the time from that click to the run's end.
int stoppedChild(const QString& album, const QString& file, const QString& secondAlbum)
{
    std::atomic<bool> started{false}, done{false};
    std::atomic<qint64> longest{0};
    std::unique_ptr<QThread> asker(QThread::create([&] {
        while (!started) QThread::msleep(1);
        while (!done) {
            QElapsedTimer asked;
            asked.start();
            auto answered = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
            while (!*answered && !done) QThread::msleep(1);
            if (*answered) longest = std::max<qint64>(longest, asked.elapsed());
            QThread::msleep(10);
        }
    }));
    asker->start();
    int failed = importFile(album, file, [&] { started = true; });
    done = true;
    asker->wait();
    if (failed) return failed;

    QElapsedTimer clicked;
    started = false;
    std::unique_ptr<QThread> clicker(QThread::create([&] {
        while (!started) QThread::msleep(5);
        QThread::msleep(500);
        // Through the window thread's events, as a click comes.
        QMetaObject::invokeMethod(qApp, [&clicked] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
                    if (auto* button = progress->findChild<QPushButton*>()) {
                        clicked.start();
                        button->click();
                    }
        }, Qt::QueuedConnection);
    }));
    clicker->start();
    failed = importFile(secondAlbum, file, [&] { started = true; });
    clicker->wait();
    if (failed) return failed;
    std::printf("a click waited %lld ms at the most during the import; 中断 answered %lld ms after its click; peak %ld kB\n", qint64(longest),
                clicked.isValid() ? clicked.elapsed() : -1LL, ownPeakKb());
    return 0;
}
}  // namespace

int main(int argc, char* argv[])
{
    TunePictureMemory();  // as the programs do
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        Exiv2::XmpParser::initialize();
        if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
        const QString kind = QString::fromUtf8(argv[2]), a = QString::fromUtf8(argv[3]), b = QString::fromUtf8(argv[4]);
        if (kind == QLatin1String("album")) {
            ImportRunOptions o;
            o.albumFolder = a;
            o.pictureFolder = b;
            o.quiet = true;
            QString log;
            QTextStream s(&log);
            return RunFolderImport(o, s).ok ? 0 : 6;
        }
        return kind == QLatin1String("limited") ? limitedChild(a, b) : stoppedChild(a, b, QString::fromUtf8(argv[argc - 1]));
    }
    QApplication app(argc, argv);
    const bench::Options cl(app, {{"limit", "The memory group's limit.", "MiB", "1024"},
                                  {"width", "Width of the progressive photo.", "px", "9248"},
                                  {"height", "Height of the progressive photo.", "px", "6936"},
                                  {"png", "Side of the large PNG.", "px", "10000"},
                                  {"workdir", "Scratch folder.", "dir"}});
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("memorylimit")));
    const QString root = scratch.path();
    QDir().mkpath(root + QStringLiteral("/pictures/現場"));
    int albums = 0;
    auto freshAlbum = [&] {
        const QString album = root + QStringLiteral("/album%1/").arg(++albums);
        const QString none = root + QStringLiteral("/none");
        QDir().mkpath(none);
        if (runChild({QStringLiteral("--child"), QStringLiteral("album"), album, none}).startsWith(QLatin1String("failed"))) qFatal("cannot make an album");
        return album;
    };

    // Within a memory group.
    const QString photo = root + QStringLiteral("/pictures/現場/P.JPG");
    if (!writeProgressivePhoto(photo, cl.number("width"), cl.number("height"))) qFatal("cannot write the photo");
    QString own;
    {
        QFile f(QStringLiteral("/proc/self/cgroup"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.split(':').value(1).split(',').contains("memory")) own = QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(line.split(':').value(2));
    }
    const QString group = own + QStringLiteral("/bench-limit-%1").arg(QCoreApplication::applicationPid());
    QFile limit(group + QStringLiteral("/memory.limit_in_bytes"));
    if (own.isEmpty() || !QDir().mkdir(group) || !limit.open(QIODevice::WriteOnly) || limit.write(QByteArray::number(qint64(cl.number("limit")) << 20)) <= 0) {
        out << "no memory group (v1) can be made here: the limited import is not measured\n";
    } else {
        limit.close();
        const QString report = runChild({QStringLiteral("--child"), QStringLiteral("limited"), freshAlbum(), photo}, group + QStringLiteral("/cgroup.procs"));
        out << QStringLiteral("%1 x %2 progressive 4:4:4 (%3 MB) within %4 MiB: %5\n")
                   .arg(cl.number("width"))
                   .arg(cl.number("height"))
                   .arg(QFileInfo(photo).size() / 1048576.0, 0, 'f', 1)
                   .arg(cl.number("limit"))
                   .arg(report.isEmpty() ? QStringLiteral("killed") : report);
        QDir().rmdir(group);
    }
    out.flush();

    // 中断 of a large PNG's import.
    const QString png = root + QStringLiteral("/pictures/LARGE.png");
    {
        const int side = cl.number("png");
        QImage noise(side, side, QImage::Format_RGB888);
        quint32 seed = 1;
        for (int y = 0; y < side; ++y) {
            uchar* row = noise.scanLine(y);
            for (int x = 0; x < side * 3; ++x) row[x] = uchar((seed = seed * 1664525u + 1013904223u) >> 24);
        }
        QImageWriter w(png, "png");
        w.setCompression(0);
        if (!w.write(noise)) qFatal("cannot write the PNG");
    }
    out << QStringLiteral("%1 x %1 PNG (%2 MB): %3\n")
               .arg(cl.number("png"))
               .arg(QFileInfo(png).size() / 1048576.0, 0, 'f', 1)
               .arg(runChild({QStringLiteral("--child"), QStringLiteral("stopped"), freshAlbum(), png, freshAlbum()}));
    return 0;
}
