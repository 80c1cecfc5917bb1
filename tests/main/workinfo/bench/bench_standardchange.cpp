// A standard change of a work of 10,000 photos (the shipped March 2016 edition to the March 2023
// edition: every value carried) against copying the same rows between two SQLite files with
// plain prepared statements (the floor any conversion has to read and write).
//
// The work: 10,000 photos with their file names, titles, dates, notes and flags, an explanation
// row for every tenth photo, a reference drawing for every fifth, side-table rows, and the work
// information. Each benchmark runs once untimed, then 5 timed repetitions; the median is the
// figure. BM_ChangeAgainstPlainCopy alternates both 5 times and reports the median ratio.
//
// Run: build/tests/bench_standardchange --benchmark_filter=...
#include "constructiontable.h"
#include "database.h"
#include "phototable.h"
#include "standardconverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <vector>

namespace {

// Sets the size of the work: 10,000 photo rows, and from the divisors in the loop below 1,000
// explanation, 2,000 reference and 500 text rows. Changing it makes earlier figures incomparable.
constexpr int kPhotos = 10000;
// Used in two ways: joined directly to the year as the name of a standard, and as a folder level
// above the year in editionFolder.
const QString kName = QStringLiteral("デジタル写真管理情報基準");

QString editionFolder(const QString& year)
{
    return QStringLiteral(RZ_PROGRAM_DIR "/XML/MakerDB/国/国土交通省/") + kName + u'/' + year;
}

const QString kFrom = QStringLiteral("平成28年3月");
const QString kTo = QStringLiteral("令和5年3月");

// The work, made once; each run copies it.
const QString& templateWork()
{
    // Declared before folder because the lambda writes into it. Being static, it keeps the
    // template on disk until the process ends.
    static QTemporaryDir dir;
    // The lambda runs on the first call and later calls return the stored path. The path ends in a
    // slash, since callers append file names directly.
    static const QString folder = [] {
        const QString f = dir.path() + QStringLiteral("/template/");
        QDir().mkpath(f);
        CPhotoTable p;
        p.SetFolder(f);
        p.SetStandardFolder(editionFolder(kFrom));
        // The file, its tables and the item columns have to exist before the inserts below can
        // name them; the construction file is prepared the same way.
        p.CreatePhotoDatabaseFile();
        p.CreatePhotoTables();
        p.AddItemColumns(kName + kFrom);
        CConstructionTable c;
        c.SetFolder(f);
        c.SetStandardFolder(editionFolder(kFrom));
        c.CreateConstructionDatabaseFile();
        c.CreateNotConvertTable();
        c.AddItemTables(kName + kFrom);
        db::Database d;
        d.open(f + QStringLiteral("Photo.mdb"));
        // One transaction around all inserts; otherwise SQLite would commit each statement by
        // itself and building the template would take far longer.
        d.beginTransaction();
        for (int i = 1; i <= kPhotos; ++i) {
            // The values follow from i and are the same in each run. For i = 42 the file is
            // P0000042.JPG and the date 2024-07-15 (1 + 42 % 12 = 7, 1 + 42 % 28 = 15). Days stay
            // within 1 to 28, so the date is valid in any month.
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ID_4, ID_6, ID_1042, ID_1085, ID_19, ID_18) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {i, QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("写真タイトル%1").arg(i),
                       QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(0, 0)), QStringLiteral("請負者説明%1").arg(i),
                       QStringLiteral("0"), QStringLiteral("工事"), QStringLiteral("施工状況写真")});
            if (i % 10 == 0)
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (?, 1, ?)"),
                          {i, QStringLiteral("説明文%1").arg(i)});
            if (i % 5 == 0)
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (?, 1, ?, ?)"),
                          {i, QStringLiteral("D%1.JPG").arg(i), QStringLiteral("参考図%1").arg(i)});
            if (i % 20 == 0)
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TEXT (PhotoID, SubIndex, TextFileName) VALUES (?, 1, ?)"),
                          {i, QStringLiteral("T%1.txt").arg(i)});
        }
        d.commitTransaction();
        d.close();
        // The same object is reused for the second file, so the photo database is committed and
        // closed first.
        d.open(f + QStringLiteral("Construction.mdb"));
        d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1009) VALUES ('橋梁補修工事')"));
        return f;
    }();
    return folder;
}

// Gives a run its own untouched work under the given name. The callers do this before they start
// their clock, so neither building the template nor copying it is measured.
QString freshCopy(const QString& name)
{
    static QTemporaryDir dir;
    const QString f = dir.path() + u'/' + name + u'/';
    // QFile::copy does not overwrite, so files left from the previous run would stay in place,
    // already converted. Removing the folder also drops the earlier output of the plain copy.
    QDir(f).removeRecursively();
    QDir().mkpath(f);
    for (const char* file : {"Photo.mdb", "Construction.mdb"})
        QFile::copy(templateWork() + QLatin1String(file), f + QLatin1String(file));
    return f;
}

double changeOnce()
{
    const QString work = freshCopy(QStringLiteral("change"));
    const auto start = std::chrono::steady_clock::now();
    CStandardConverter c;
    c.SetShowProgress(false);
    c.SetDataFolder(work);
    c.SetOldStandard(kName + kFrom, editionFolder(kFrom));
    c.SetNewStandard(kName + kTo, editionFolder(kTo));
    // The commit is attempted only when Run returned 0. A failure throws, because a time for a
    // half-done change would be a meaningless figure.
    if (c.Run() != 0 || c.CommitChange(2) != 0) throw std::runtime_error(c.LastError().toStdString());
    // Cleanup lies inside the measured span, so the figure covers the whole change and not just
    // the conversion.
    c.Cleanup();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every row of every table of the file into a new file of the same schema.
void plainCopyFile(const QString& from, const QString& to)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    // A leftover target would already contain the tables, and the CREATE TABLE statements would
    // fail on it.
    QFile::remove(to);
    sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Schema and rows go into a single transaction, so the floor is not inflated by a commit per
    // row.
    sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // Leaves out SQLite's internal tables, whose reserved names cannot be created by hand. Indexes
    // are not selected either, so the copy carries tables and rows alone.
    sqlite3_prepare_v2(src, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The text pointer is valid only until the next step, so the name is copied into a string
        // for the second loop.
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_exec(dst, reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(s);
    for (const std::string& t : tables) {
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(src, ("SELECT * FROM \"" + t + "\"").c_str(), -1, &read, nullptr);
        const int n = sqlite3_column_count(read);
        std::string marks;
        // Builds one placeholder per column: three columns give "?,?,?".
        for (int i = 0; i < n; ++i) marks += i ? ",?" : "?";
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(dst, ("INSERT INTO \"" + t + "\" VALUES (" + marks + ")").c_str(), -1, &write, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            // Parameters count from 1 and columns from 0. Binding the value itself keeps its
            // stored type, with no conversion through text.
            for (int i = 0; i < n; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            sqlite3_step(write);
            // A statement must be reset before it can run again. The old bindings survive the
            // reset, but the next row overwrites all of them.
            sqlite3_reset(write);
        }
        // Both statements are finalized here because sqlite3_close refuses a connection that still
        // has open ones.
        sqlite3_finalize(write);
        sqlite3_finalize(read);
    }
    sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(dst);
    sqlite3_close(src);
}

// The counterpart of changeOnce: the same two files from a fresh copy, with the clock started
// after that copy.
double plainCopyOnce()
{
    const QString work = freshCopy(QStringLiteral("plain"));
    const auto start = std::chrono::steady_clock::now();
    QDir().mkpath(work + QStringLiteral("out"));
    for (const char* file : {"Photo.mdb", "Construction.mdb"})
        plainCopyFile(work + QLatin1String(file), work + QStringLiteral("out/") + QLatin1String(file));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StandardChange(benchmark::State& state)
{
    templateWork();
    // The reported time is the value passed in, so the work done by freshCopy inside the call does
    // not count.
    for (auto _ : state) state.SetIterationTime(changeOnce());
}

void BM_PlainCopy(benchmark::State& state)
{
    templateWork();
    for (auto _ : state) state.SetIterationTime(plainCopyOnce());
}

void BM_ChangeAgainstPlainCopy(benchmark::State& state)
{
    templateWork();
    // One run of each outside the loop, with the results dropped, so that the first ratio is not
    // burdened with cold caches.
    changeOnce();
    plainCopyOnce();
    for (auto _ : state) {
        std::vector<double> ratios;
        for (int i = 0; i < 5; ++i) {
            // The two runs follow each other directly, so a slow phase of the machine tends to hit
            // both. A ratio of 3 means the change took three times as long as the plain copy.
            const double plain = plainCopyOnce();
            ratios.push_back(changeOnce() / plain);
        }
        std::sort(ratios.begin(), ratios.end());
        // Index 2 is the middle of the five sorted ratios; it has to move if the number of pairs
        // changes.
        state.counters["median_ratio"] = ratios[2];
        state.counters["worst_ratio"] = ratios.back();
    }
}

void runs(benchmark::internal::Benchmark* b)
{
    // Manual time belongs with the SetIterationTime calls above. One iteration in each of 5
    // repetitions gives five samples, of which only the aggregates are printed.
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_StandardChange)->Apply(runs);
BENCHMARK(BM_PlainCopy)->Apply(runs);
// Registered without runs because the loop inside already makes five pairs. The counters are the
// result here; the printed time spans all the pairs together.
BENCHMARK(BM_ChangeAgainstPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
