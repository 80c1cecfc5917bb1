// Times the album document on a large album against plain SQLite on the same files, in one run:
//  - opening: the document's open (lock, backup, settings, album database with page store and
//    layout cache, page index paginated) against reading every row of the files it reads;
//  - saving after one changed frame (a text row of a frame in the middle) against one row
//    changed and committed in the album database and the two copies a save keeps in step (the
//    saved state and the save's backup copy) brought in step by the changed pages, one flush each;
//  - the save again on an album three times the size: a save's cost should follow the change;
//  - the memory the open album holds (resident set before and after the open).
// The album is largealbum.h's: the sample album's six-photo page repeated into as many pages as
// asked.
//   build/tests/bench_album [--pages 3000] [--runs 5] [--workdir /tmp/x]
#include "benchruns.h"
#include "largealbum.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "messagebox.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace largealbum;

namespace {

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Every row of the files the document's open reads: the album database and the sorting trees.
qint64 PlainRead(const Album& a)
{
    qint64 values = 0;
    for (const QString& name : {kPrefix + QStringLiteral(".ZAZOREDOZI"), QStringLiteral("TreeFrm.mdb"), QStringLiteral("CustomTree.mdb")}) {
        Sql s(QDir(a.folder).filePath(name));
        s.exec(QStringLiteral("BEGIN"));
        for (const QString& t : s.tables()) {
            const Rows r = readAll(s, t);
            values += qint64(r.rows.size()) * r.columns.size();
        }
        s.exec(QStringLiteral("COMMIT"));
    }
    QFile info(a.info);
    info.open(QIODevice::ReadOnly);
    values += info.readAll().size() > 0;
    return values;
}

// The pages of the album database that the plain update of the run changes: found untimed on a
// scratch copy, so that the floor can bring its copies in step by those pages alone, as the
// program's save brings its kept copies in step by the pages its commit wrote.
QList<qint64> ChangedPages(const QString& file, const QString& scratch, qint32 frame, const QString& text, int* pageSize)
{
    QFile::remove(scratch);
    if (!QFile::copy(file, scratch)) fail(QStringLiteral("cannot copy ") + file);
    {
        Sql s(scratch);
        sqlite3_stmt* st = s.prepare(QStringLiteral("PRAGMA page_size"));
        sqlite3_step(st);
        *pageSize = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        st = s.prepare(QStringLiteral("UPDATE \"アルバム行\" SET \"文字列\" = ? WHERE \"フレーム№\" = ? AND \"インデックス№\" = 1 AND \"行№\" = 1"));
        bind(st, 1, text);
        sqlite3_bind_int(st, 2, frame);
        if (sqlite3_step(st) != SQLITE_DONE) fail(QStringLiteral("the scratch update failed"));
        sqlite3_finalize(st);
    }
    QFile before(file), after(scratch);
    if (!before.open(QIODevice::ReadOnly) || !after.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot compare ") + file);
    QList<qint64> pages;
    for (qint64 page = 0;; ++page) {
        const QByteArray x = before.read(*pageSize), y = after.read(*pageSize);
        if (x.isEmpty() && y.isEmpty()) break;
        if (x != y) pages << page;
    }
    QFile::remove(scratch);
    if (pages.isEmpty()) fail(QStringLiteral("the plain update changed no page"));
    return pages;
}

// One row changed and committed in the album database, and the two copies the save keeps in step
// (the saved state beside the album folder and the save's backup copy) brought in step the plain
// way: each renamed aside, the changed pages written into it, one flush, renamed back.
double PlainCommitMs(const Album& a, qint32 frame, int run)
{
    const QString file = QDir(a.folder).filePath(kPrefix + QStringLiteral(".ZAZOREDOZI"));
    const QString text = QStringLiteral("plain %1").arg(run);
    int pageSize = 0;
    const QList<qint64> pages = ChangedPages(file, a.folder + QStringLiteral(".floor-scratch"), frame, text, &pageSize);
    const QStringList copies = {a.folder + QStringLiteral(".floor-kept"), QDir(a.folder).filePath(QStringLiteral("Backup/.floor-sv"))};
    for (const QString& c : copies) {
        QFile::remove(c);
        if (!QFile::copy(file, c)) fail(QStringLiteral("cannot copy ") + file);
    }
    ::sync();
    Sql s(file);
    sqlite3_stmt* st =
        s.prepare(QStringLiteral("UPDATE \"アルバム行\" SET \"文字列\" = ? WHERE \"フレーム№\" = ? AND \"インデックス№\" = 1 AND \"行№\" = 1"));
    QElapsedTimer t;
    t.start();
    s.exec(QStringLiteral("BEGIN"));
    bind(st, 1, text);
    sqlite3_bind_int(st, 2, frame);
    if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(s.db) != 1) fail(QStringLiteral("the plain update changed no row"));
    s.exec(QStringLiteral("COMMIT"));
    const int from = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    QByteArray page(pageSize, '\0');
    for (const QString& c : copies) {
        const QByteArray name = QFile::encodeName(c), aside = name + ".part";
        if (::rename(name.constData(), aside.constData()) != 0) fail(QStringLiteral("cannot rename ") + c);
        const int to = ::open(aside.constData(), O_RDWR | O_CLOEXEC);
        for (qint64 p : pages)
            if (::pread(from, page.data(), size_t(pageSize), p * pageSize) != pageSize ||
                ::pwrite(to, page.constData(), size_t(pageSize), p * pageSize) != pageSize)
                fail(QStringLiteral("cannot write a page of ") + c);
        if (::fdatasync(to) != 0) fail(QStringLiteral("cannot flush ") + c);
        ::close(to);
        if (::rename(aside.constData(), name.constData()) != 0) fail(QStringLiteral("cannot rename ") + c);
    }
    ::close(from);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(st);
    for (const QString& c : copies) QFile::remove(c);
    return ms;
}

struct Figures {
    std::vector<double> openMs, plainReadMs, saveMs, plainCommitMs;
    double firstOpenMs = 0;  // the album as made, not yet closed by the program: its files read whole
    double rssBefore = 0, rssOpen = 0, rssClosed = 0;
    int pages = 0, frames = 0;
};

void CloseDocument(CVidavuDoc& doc)
{
    if (!doc.SaveModified()) fail(QStringLiteral("the album does not close"));
}

Figures Measure(const Album& a, int runs, bool opening)
{
    Figures f;
    if (opening) {
        // The first opening reads every file of the work whole; the timed ones open it as the
        // program left it at its last close, as a user opens it day by day.
        {
            auto doc = std::make_unique<CVidavuDoc>();
            QElapsedTimer t;
            t.start();
            if (!doc->OnOpenDocument(a.info)) fail(QStringLiteral("the album does not open"));
            f.firstOpenMs = t.nsecsElapsed() / 1e6;
            CloseDocument(*doc);
        }
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            PlainRead(a);
            f.plainReadMs.push_back(t.nsecsElapsed() / 1e6);

            malloc_trim(0);
            const double before = rssMb();
            auto doc = std::make_unique<CVidavuDoc>();
            t.restart();
            if (!doc->OnOpenDocument(a.info)) fail(QStringLiteral("the album does not open"));
            f.openMs.push_back(t.nsecsElapsed() / 1e6);
            if (r == 0) {
                f.rssBefore = before;
                f.rssOpen = rssMb();
                f.pages = doc->GetPageCount();
                f.frames = doc->GetPageStore()->GetItemCount();
            }
            CloseDocument(*doc);
            doc.reset();
            if (r == 0) {
                malloc_trim(0);
                f.rssClosed = rssMb();
            }
        }
    }
    // One frame in the middle changed, then saved; the album stays open between the saves.
    auto doc = std::make_unique<CVidavuDoc>();
    if (!doc->OnOpenDocument(a.info)) fail(QStringLiteral("the album does not open"));
    f.pages = doc->GetPageCount();
    f.frames = doc->GetPageStore()->GetItemCount();
    const qint32 frame = doc->GetPageStore()->GetItem(f.frames / 2);
    for (int r = 0; r < runs; ++r) {
        if (!doc->GetPageStore()->SetTextRow(frame, 1, 1, QStringLiteral("変更 %1").arg(r))) fail(QStringLiteral("the frame's text is not set"));
        ::sync();  // as before each plain commit: no earlier writes in the timed flushes
        QElapsedTimer t;
        t.start();
        if (doc->SaveAlbum(a.info) != 1) fail(QStringLiteral("the album is not saved"));
        f.saveMs.push_back(t.nsecsElapsed() / 1e6);
    }
    CloseDocument(*doc);
    doc.reset();
    for (int r = 0; r < runs; ++r) f.plainCommitMs.push_back(PlainCommitMs(a, frame, r));
    return f;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("Pages of the album."), QStringLiteral("n"), QStringLiteral("3000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each step."), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption workdir(QStringLiteral("workdir"), QStringLiteral("Scratch folder."), QStringLiteral("dir"));
    parser.addOptions({pagesOption, runsOption, workdir});
    parser.process(app);
    const int pages = parser.value(pagesOption).toInt();
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir scratch(parser.isSet(workdir) ? parser.value(workdir) + QStringLiteral("/bench-album-XXXXXX")
                                                : QDir::tempPath() + QStringLiteral("/bench-album-XXXXXX"));
    const QString root = scratch.path();
    QStringList shown;
    PrepareProgram(root, QStringLiteral(RZ_BENCH_PROGRAM_DIR), &shown);

    QTextStream out(stdout);
    QElapsedTimer made;
    made.start();
    const Album small = MakeAlbum(root, QStringLiteral("工事A"), pages);
    const Album large = MakeAlbum(root, QStringLiteral("工事B"), pages * 3);
    out << "albums of " << pages << " and " << pages * 3 << " pages made in " << made.elapsed() / 1000.0 << " s\n";

    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    BenchApp context;
    SetAppContext(&context);

    ZaVESetMenuRegPath(small.launchPath);
    const Figures f = Measure(small, runs, true);
    pool.CloseAll();
    ZaVEEnd();
    ZaVESetMenuRegPath(large.launchPath);
    const Figures g = Measure(large, runs, false);
    pool.CloseAll();
    ZaVEEnd();
    SetAppContext(nullptr);
    SetApplicationDatabasePool(nullptr);

    const double open = bench::median(f.openMs), read = bench::median(f.plainReadMs), save = bench::median(f.saveMs), commit = bench::median(f.plainCommitMs);
    const double save3 = bench::median(g.saveMs), commit3 = bench::median(g.plainCommitMs);
    out << "album: " << f.pages << " pages, " << f.frames << " frames; three times: " << g.pages << " pages, " << g.frames << " frames\n";
    out << QStringLiteral("open (document, paginated)      %1 ms   plain read of the same rows %2 ms   ratio %3 (target 1.5)\n")
               .arg(open, 0, 'f', 1).arg(read, 0, 'f', 1).arg(open / read, 0, 'f', 2);
    out << QStringLiteral("first open of the album as made (every file read whole) %1 ms, ratio %2\n").arg(f.firstOpenMs, 0, 'f', 1).arg(f.firstOpenMs / read, 0, 'f', 2);
    out << QStringLiteral("save after one changed frame    %1 ms   plain commit + 2 copies      %2 ms   ratio %3 (target 1.5)\n")
               .arg(save, 0, 'f', 1).arg(commit, 0, 'f', 1).arg(save / commit, 0, 'f', 2);
    out << QStringLiteral("save at three times the album   %1 ms   plain commit + 2 copies      %2 ms   ratio %3; to the smaller album's save %4\n")
               .arg(save3, 0, 'f', 1).arg(commit3, 0, 'f', 1).arg(save3 / commit3, 0, 'f', 2).arg(save3 / save, 0, 'f', 2);
    out << QStringLiteral("memory: %1 MB before the open, %2 MB open (+%3 MB), %4 MB after closing\n")
               .arg(f.rssBefore, 0, 'f', 1).arg(f.rssOpen, 0, 'f', 1).arg(f.rssOpen - f.rssBefore, 0, 'f', 1).arg(f.rssClosed, 0, 'f', 1);
    if (!shown.isEmpty()) out << "messages shown: " << shown.join(QStringLiteral(" | ")) << '\n';
    return 0;
}
