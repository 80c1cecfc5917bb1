// Times the check that every database file of a work reads whole, which the opening of a work
// runs before anything reads or copies them, on a large work (largealbum.h: as many photos as
// asked, each on an album page): each file's check and the sum of them, and the whole opening of
// the album document, with the page cache warm and cold. Cold: the cached pages of every file of
// the work are dropped before the run (posix_fadvise, the work's own files only).
//   taskset -c 0 build/tests/bench_workcheck [--photos 20000] [--runs 5] [--workdir /tmp/x]
#include "benchoptions.h"
#include "benchruns.h"
#include "daodatabasepool.h"
#include "databasefilecheck.h"
#include "largealbum.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "zave.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <map>
#include <vector>

using namespace largealbum;

namespace {

// The file written out and its cached pages dropped.
void DropCachedFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// So for every file below the folder.
void DropCachedPages(const QString& folder)
{
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) DropCachedFile(it.next());
}

// The share of the file's pages in the page cache (what a cold run starts from).
double CachedShare(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    ::fstat(fd, &st);
    double share = -1;
    if (st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in((size_t(st.st_size) + size_t(page) - 1) / size_t(page));
            if (::mincore(map, size_t(st.st_size), in.data()) == 0)
                share = double(std::count_if(in.begin(), in.end(), [](unsigned char b) { return b & 1; })) / double(in.size());
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return share;
}

// The files the opening checks: every *.mdb of the album folder and the album file.
QStringList CheckedFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    names << kPrefix + QStringLiteral(".ZAZOREDOZI");
    return names;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Options cl(app, {{"photos", "Photos of the work (six a page).", "n", "20000"},
                                  {"runs", "Runs of each step.", "n", "5"},
                                  {"workdir", "Scratch folder.", "dir"}});
    const int pages = (cl.number("photos") + kFramesPerPage - 1) / kFramesPerPage;
    const int runs = qMax(1, cl.number("runs"));
    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("workcheck")));
    const QString root = scratch.path();
    QStringList shown;
    PrepareProgram(root, QStringLiteral(RZ_BENCH_PROGRAM_DIR), &shown);

    QTextStream out(stdout);
    QElapsedTimer made;
    made.start();
    const Album work = MakeAlbum(root, QStringLiteral("工事A"), pages);
    out << "work of " << pages * kFramesPerPage << " photos on " << pages << " pages made in " << made.elapsed() / 1000.0 << " s\n";
    const QStringList files = CheckedFiles(work.folder);
    {
        Sql photo(QDir(work.folder).filePath(QStringLiteral("Photo.mdb")));
        auto count = [&](const char* sql) {
            sqlite3_stmt* st = photo.prepare(QString::fromUtf8(sql));
            const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
            sqlite3_finalize(st);
            return n;
        };
        out << "Photo.mdb: " << count("SELECT COUNT(*) FROM TBL_PHOTO_MAIN") << " photo rows, "
            << count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TBL_PHOTO_MAIN'") << " indexes on them\n";
        const QString photoFile = QDir(work.folder).filePath(QStringLiteral("Photo.mdb"));
        DropCachedPages(work.folder);
        out << "cached share of Photo.mdb after the drop: " << CachedShare(photoFile) << '\n';
        out.flush();
    }

    // Each file's check, warm (read once before) and cold.
    std::map<QString, std::vector<double>> warm, cold;
    std::vector<double> warmSum, coldSum;
    for (const bool isCold : {false, true}) {
        for (int r = 0; r < runs; ++r) {
            double sum = 0;
            for (const QString& name : files) {
                const QString path = QDir(work.folder).filePath(name);
                if (isCold) DropCachedFile(path);
                else CheckDatabaseFile(path);
                QElapsedTimer t;
                t.start();
                QString detail;
                if (CheckDatabaseFile(path, &detail) != DatabaseFileState::Readable) fail(name + QStringLiteral(" does not read whole: ") + detail);
                const double ms = t.nsecsElapsed() / 1e6;
                (isCold ? cold : warm)[name].push_back(ms);
                sum += ms;
            }
            (isCold ? coldSum : warmSum).push_back(sum);
        }
    }

    // The whole opening of the work, warm and cold.
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    BenchApp context;
    SetAppContext(&context);
    ZaVESetMenuRegPath(work.launchPath);
    std::vector<double> openWarm, openCold;
    for (const bool isCold : {false, true}) {
        for (int r = 0; r < runs + (isCold ? 0 : 1); ++r) {
            if (isCold) DropCachedPages(root);
            auto doc = std::make_unique<CVidavuDoc>();
            QElapsedTimer t;
            t.start();
            if (!doc->OnOpenDocument(work.info)) fail(QStringLiteral("the work does not open"));
            const double ms = t.nsecsElapsed() / 1e6;
            // The first warm run only fills the cache.
            if (isCold) openCold.push_back(ms);
            else if (r > 0) openWarm.push_back(ms);
            if (!doc->SaveModified()) fail(QStringLiteral("the work does not close"));
        }
    }
    pool.CloseAll();
    ZaVEEnd();
    SetAppContext(nullptr);
    SetApplicationDatabasePool(nullptr);

    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("file"), -24).arg(QStringLiteral("size MB"), 9).arg(QStringLiteral("warm ms"), 9).arg(QStringLiteral("cold ms"), 9);
    for (const QString& name : files)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(name, -24)
                   .arg(QFileInfo(QDir(work.folder).filePath(name)).size() / 1048576.0, 9, 'f', 2)
                   .arg(bench::median(warm[name]), 9, 'f', 1)
                   .arg(bench::median(cold[name]), 9, 'f', 1);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("all checked files"), -24).arg(QString(), 9).arg(bench::median(warmSum), 9, 'f', 1).arg(bench::median(coldSum), 9, 'f', 1);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("whole opening"), -24).arg(QString(), 9).arg(bench::median(openWarm), 9, 'f', 1).arg(bench::median(openCold), 9, 'f', 1);
    out << "medians of " << runs << " runs; load " << bench::loadAverage() << '\n';
    if (!shown.isEmpty()) out << "messages shown: " << shown.join(QStringLiteral(" | ")) << '\n';
    return 0;
}
