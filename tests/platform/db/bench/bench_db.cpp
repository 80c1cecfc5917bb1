// The engine against plain SQLite statements on the same file layout: 50,000 rows of a
// 40-column photo table inserted in one transaction, every row then changed (all fields but the
// key) and every other row deleted, each in one transaction, and a grouped count by folder.
//
// What makes the figures comparable:
// - Every insert and every edit writes the same rows (rows()); the file an edit or delete starts
//   from holds other values in every field but the key (staleRows()).
// - Plain SQLite runs on a connection set up as the engine's (the same page cache), and every
//   variant is timed from BEGIN to COMMIT: opening files and statements, and closing, are not.
// - Each benchmark runs once untimed first, then 5 timed repetitions of one run each; the median
//   is the figure (wall and CPU time both shown).
// - BM_EditAgainstPlainUpdate alternates a plain UPDATE and a recordset edit of the same rows 5
//   times and reports the median ratio of the edit to the UPDATE of each round, so that a change
//   of machine load hits both sides.
//
// Run: build/tests/bench_db --benchmark_filter=... (see --help).
#include "database.h"
#include "workspace.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <sqlite3.h>

namespace {

constexpr int kRows = 50000;
constexpr int kCols = 40;

db::TableDef photoTable()
{
    db::TableDef t(QStringLiteral("TBL_PHOTO_MAIN"));
    t.appendField({QStringLiteral("PhotoID"), db::FieldType::Long});
    t.appendField({QStringLiteral("FolderNo"), db::FieldType::Long});
    t.appendField({QStringLiteral("FileName"), db::FieldType::Text, 127});
    t.appendField({QStringLiteral("ShotDate"), db::FieldType::Date});
    t.appendField({QStringLiteral("Checked"), db::FieldType::Boolean});
    for (int i = 5; i < kCols; ++i) {
        if (i % 3 == 0) t.appendField({QStringLiteral("ID_%1").arg(i), db::FieldType::Long});
        else t.appendField({QStringLiteral("ID_%1").arg(i), db::FieldType::Text, 100});
    }
    t.appendIndex({QStringLiteral("PhotoID"), {QStringLiteral("PhotoID")}, true, true});
    t.appendIndex({QStringLiteral("FolderNo"), {QStringLiteral("FolderNo")}, false, false});
    return t;
}

QString insertSql()
{
    const db::TableDef t = photoTable();
    QStringList names, marks;
    for (const auto& f : t.fields()) {
        names << f.name;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The rows every insert and every edit writes.
const std::vector<QVariantList>& rows()
{
    static const std::vector<QVariantList> r = [] {
        std::vector<QVariantList> out;
        out.reserve(kRows);
        const QDateTime base(QDate(2024, 4, 1), QTime(9, 0));
        for (int i = 0; i < kRows; ++i) {
            QVariantList row;
            row.reserve(kCols);
            row << (i + 1) << (i % 200) << QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0')) << base.addSecs(i * 60) << (i % 2 == 0);
            for (int c = 5; c < kCols; ++c) {
                if (c % 3 == 0) row << (i * c);
                else row << QStringLiteral("工種%1-%2").arg(c).arg(i % 50);
            }
            out.push_back(row);
        }
        return out;
    }();
    return r;
}

// What the file holds before an edit: every field of row i but PhotoID differs from rows().
QVariant staleValue(const QVariantList& row, int c, int i)
{
    const QVariant& v = row[c];
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString() + QStringLiteral("改");
    case QMetaType::QDateTime: return v.toDateTime().addDays(1);
    case QMetaType::Bool: return !v.toBool();
    default: return v.toInt() + i + 7;
    }
}

const std::vector<QVariantList>& staleRows()
{
    static const std::vector<QVariantList> r = [] {
        std::vector<QVariantList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            QVariantList row;
            for (int c = 0; c < kCols; ++c) row << (c == 0 ? rows()[size_t(i)][0] : staleValue(rows()[size_t(i)], c, i));
            out.push_back(row);
        }
        return out;
    }();
    return r;
}

// rows() in the form SQLite stores (texts as UTF-8, dates as their storage text, true as -1),
// for the plain statements: they bind bytes they already have.
struct PlainRow {
    std::vector<long long> ints;
    std::vector<std::string> texts;
};

const std::vector<PlainRow>& plainRows()
{
    static const std::vector<PlainRow> r = [] {
        std::vector<PlainRow> out;
        out.reserve(kRows);
        for (const QVariantList& row : rows()) {
            PlainRow p;
            for (int c = 0; c < kCols; ++c) {
                const QVariant& v = row[c];
                if (v.typeId() == QMetaType::QString) p.texts.push_back(v.toString().toStdString());
                else if (v.typeId() == QMetaType::QDateTime) p.texts.push_back(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
                else if (v.typeId() == QMetaType::Bool) p.ints.push_back(v.toBool() ? -1 : 0);
                else p.ints.push_back(v.toLongLong());
            }
            out.push_back(std::move(p));
        }
        return out;
    }();
    return r;
}

bool isTextColumn(int c)
{
    const int t = rows().front()[c].typeId();
    return t == QMetaType::QString || t == QMetaType::QDateTime;
}

// Binds columns from..kCols-1 of a plain row to ?1.. of the statement.
void bindPlain(sqlite3_stmt* st, const PlainRow& p, int from)
{
    size_t ti = 0, ii = 0;
    for (int c = 0; c < kCols; ++c) {
        const bool text = isTextColumn(c);
        if (c < from) {
            ++(text ? ti : ii);
            continue;
        }
        if (text) {
            const std::string& s = p.texts[ti++];
            sqlite3_bind_text(st, c - from + 1, s.data(), int(s.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(st, c - from + 1, p.ints[ii++]);
        }
    }
}

// A plain connection set up as the engine sets up its own (Connection::checkOpened): the same
// page cache, the rollback journal the file was made with.
sqlite3* openPlain(const QString& f)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(h, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    return h;
}

QString freshFile(QTemporaryDir& dir)
{
    static int n = 0;
    const QString f = dir.filePath(QStringLiteral("Photo%1.mdb").arg(++n));
    db::Database::create(f);
    db::Database d;
    d.open(f);
    d.createTable(photoTable());
    return f;
}

void fill(db::Database& d, const std::vector<QVariantList>& content)
{
    const QString sql = insertSql();
    for (const QVariantList& row : content) d.execute(sql, row);
}

// Pauses the benchmark's timer while it lives.
struct Untimed {
    benchmark::State& state;
    explicit Untimed(benchmark::State& s) : state(s) { state.PauseTiming(); }
    ~Untimed() { state.ResumeTiming(); }
};

// Each piece of work is run three ways: prepare (untimed), run (timed: BEGIN to COMMIT), finish
// (untimed). A Job holds what prepare opened.
struct Job {
    virtual ~Job() = default;
    virtual void run() = 0;
};

// Times job(file) on a fresh file per run, after one untimed run.
template <typename MakeJob>
void timeOnFreshFiles(benchmark::State& state, MakeJob makeJob)
{
    rows();
    plainRows();
    QTemporaryDir dir;
    makeJob(freshFile(dir))->run();
    for (auto _ : state) {
        std::unique_ptr<Job> job;
        {
            Untimed u(state);
            job = makeJob(freshFile(dir));
        }
        job->run();
        Untimed u(state);
        job.reset();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

const QString& filledFile()
{
    static QTemporaryDir dir;
    static const QString f = [] {
        const QString file = freshFile(dir);
        db::Database d;
        d.open(file);
        db::Transaction tx(d);
        fill(d, staleRows());
        tx.commit();
        return file;
    }();
    return f;
}

QString filledCopy(QTemporaryDir& dir)
{
    static int n = 0;
    const QString f = dir.filePath(QStringLiteral("Filled%1.mdb").arg(++n));
    QFile::copy(filledFile(), f);
    return f;
}

// Times job(file) on a copy of the filled file per run, after one untimed run.
template <typename MakeJob>
void timeOnFilledCopies(benchmark::State& state, MakeJob makeJob, int itemsPerRun)
{
    rows();
    plainRows();
    filledFile();
    QTemporaryDir dir;
    makeJob(filledCopy(dir))->run();
    for (auto _ : state) {
        std::unique_ptr<Job> job;
        {
            Untimed u(state);
            job = makeJob(filledCopy(dir));
        }
        job->run();
        Untimed u(state);
        job.reset();
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

// Plain SQLite: a connection and a prepared statement; run() binds and steps every row.
struct PlainJob : Job {
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    PlainJob(const QString& f, const QByteArray& sql)
    {
        h = openPlain(f);
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    }
    ~PlainJob() override
    {
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    void step()
    {
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
};

struct PlainInsertJob : PlainJob {
    explicit PlainInsertJob(const QString& f) : PlainJob(f, insertSql().toUtf8()) {}
    void run() override
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (const PlainRow& p : plainRows()) {
            bindPlain(st, p, 0);
            step();
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Plain SQLite fed from the program's own values: the texts are converted to UTF-8 as they are
// bound, as any caller holding QStrings must.
struct PlainInsertFromQtJob : PlainJob {
    explicit PlainInsertFromQtJob(const QString& f) : PlainJob(f, insertSql().toUtf8()) {}
    void run() override
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (const QVariantList& row : rows()) {
            for (int c = 0; c < kCols; ++c) {
                const QVariant& v = row[c];
                switch (v.typeId()) {
                case QMetaType::QString: {
                    const QByteArray b = v.toString().toUtf8();
                    sqlite3_bind_text(st, c + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDateTime: {
                    const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                    sqlite3_bind_text(st, c + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::Bool: sqlite3_bind_int(st, c + 1, v.toBool() ? -1 : 0); break;
                default: sqlite3_bind_int64(st, c + 1, v.toLongLong()); break;
                }
            }
            step();
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

QByteArray updateSql()
{
    const db::TableDef t = photoTable();
    QStringList sets;
    for (int c = 1; c < kCols; ++c) sets << t.fields()[c].name + QStringLiteral("=?");
    return QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 WHERE rowid=?").arg(sets.join(QStringLiteral(", "))).toUtf8();
}

// The edit by plain SQLite: an UPDATE by key of every field but the key.
struct PlainUpdateJob : PlainJob {
    explicit PlainUpdateJob(const QString& f) : PlainJob(f, updateSql()) {}
    void run() override
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            bindPlain(st, plainRows()[size_t(i)], 1);
            sqlite3_bind_int64(st, kCols, i + 1);
            step();
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

struct PlainDeleteJob : PlainJob {
    explicit PlainDeleteJob(const QString& f) : PlainJob(f, QByteArray("DELETE FROM TBL_PHOTO_MAIN WHERE rowid=?")) {}
    void run() override
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; i += 2) {
            sqlite3_bind_int64(st, 1, i + 1);
            step();
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

struct EngineInsertJob : Job {
    db::Database d;
    explicit EngineInsertJob(const QString& f) { d.open(f); }
    void run() override
    {
        db::Transaction tx(d);
        fill(d, rows());
        tx.commit();
    }
};

struct EngineInsertWorkspaceJob : Job {
    db::Workspace ws;
    std::shared_ptr<db::Database> d;
    explicit EngineInsertWorkspaceJob(const QString& f) : d(ws.openDatabase(f)) {}
    void run() override
    {
        ws.begin();
        fill(*d, rows());
        ws.commit();
    }
};

struct EngineInsertRecordsetJob : Job {
    db::Database d;
    std::unique_ptr<db::Recordset> rs;
    explicit EngineInsertRecordsetJob(const QString& f)
    {
        d.open(f);
        rs = d.openRecordset(QStringLiteral("TBL_PHOTO_MAIN"), db::RecordsetType::Dynaset);
    }
    void run() override
    {
        db::Transaction tx(d);
        for (const QVariantList& row : rows()) {
            rs->addNew();
            for (int c = 0; c < kCols; ++c) rs->setValue(c, row[c]);
            rs->update();
        }
        tx.commit();
    }
};

// A dynaset of every row in PhotoID order.
struct EngineRecordsetJob : Job {
    db::Database d;
    std::unique_ptr<db::Recordset> rs;
    explicit EngineRecordsetJob(const QString& f)
    {
        d.open(f);
        rs = d.openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN ORDER BY PhotoID"), db::RecordsetType::Dynaset);
    }
};

struct EngineEditJob : EngineRecordsetJob {
    using EngineRecordsetJob::EngineRecordsetJob;
    void run() override
    {
        db::Transaction tx(d);
        for (int i = 0; !rs->isEOF(); rs->moveNext(), ++i) {
            const QVariantList& row = rows()[size_t(i)];
            rs->edit();
            for (int c = 1; c < kCols; ++c) rs->setValue(c, row[c]);
            rs->update();
        }
        tx.commit();
    }
};

// Every other row deleted while walking forward, as a filtered clean-up does.
struct EngineDeleteJob : EngineRecordsetJob {
    using EngineRecordsetJob::EngineRecordsetJob;
    void run() override
    {
        db::Transaction tx(d);
        for (int i = 0; !rs->isEOF(); rs->moveNext(), ++i)
            if (i % 2 == 0) rs->deleteCurrent();
        tx.commit();
    }
};

template <typename J>
auto make()
{
    return [](const QString& f) -> std::unique_ptr<Job> { return std::make_unique<J>(f); };
}

void BM_PlainInsert(benchmark::State& state) { timeOnFreshFiles(state, make<PlainInsertJob>()); }
void BM_PlainInsertFromQt(benchmark::State& state) { timeOnFreshFiles(state, make<PlainInsertFromQtJob>()); }
void BM_EngineInsert(benchmark::State& state) { timeOnFreshFiles(state, make<EngineInsertJob>()); }
void BM_EngineInsertWorkspace(benchmark::State& state) { timeOnFreshFiles(state, make<EngineInsertWorkspaceJob>()); }
void BM_EngineInsertRecordset(benchmark::State& state) { timeOnFreshFiles(state, make<EngineInsertRecordsetJob>()); }
void BM_PlainUpdate(benchmark::State& state) { timeOnFilledCopies(state, make<PlainUpdateJob>(), kRows); }
void BM_EngineEditRecordset(benchmark::State& state) { timeOnFilledCopies(state, make<EngineEditJob>(), kRows); }
void BM_PlainDelete(benchmark::State& state) { timeOnFilledCopies(state, make<PlainDeleteJob>(), kRows / 2); }
void BM_EngineDeleteRecordset(benchmark::State& state) { timeOnFilledCopies(state, make<EngineDeleteJob>(), kRows / 2); }

struct Times {
    double wall = 0, cpu = 0;  // seconds
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Times timeRun(Job& job)
{
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuSeconds();
    job.run();
    const double c1 = threadCpuSeconds();
    const auto w1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(w1 - w0).count(), c1 - c0};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A plain UPDATE and a recordset edit of the same rows on copies of the same file, one after the
// other, 5 times (after an untimed round): the medians of each, and of the ratios of each round.
void BM_EditAgainstPlainUpdate(benchmark::State& state)
{
    rows();
    plainRows();
    filledFile();
    QTemporaryDir dir;
    std::vector<double> updWall, updCpu, editWall, editCpu, ratioWall, ratioCpu;
    for (auto _ : state) {
        for (int k = 0; k <= 5; ++k) {
            PlainUpdateJob upd(filledCopy(dir));
            EngineEditJob edit(filledCopy(dir));
            // The side that runs first alternates: a file cache warmed by one side helps both.
            Times u, b;
            if (k % 2) {
                u = timeRun(upd);
                b = timeRun(edit);
            } else {
                b = timeRun(edit);
                u = timeRun(upd);
            }
            if (k == 0) continue;  // warm-up
            updWall.push_back(u.wall);
            updCpu.push_back(u.cpu);
            editWall.push_back(b.wall);
            editCpu.push_back(b.cpu);
            ratioWall.push_back(b.wall / u.wall);
            ratioCpu.push_back(b.cpu / u.cpu);
        }
    }
    state.counters["update_ms"] = median(updWall) * 1000;
    state.counters["update_cpu_ms"] = median(updCpu) * 1000;
    state.counters["edit_ms"] = median(editWall) * 1000;
    state.counters["edit_cpu_ms"] = median(editCpu) * 1000;
    state.counters["ratio"] = median(ratioWall);
    state.counters["ratio_cpu"] = median(ratioCpu);
}

const char* kGroupSql = "SELECT FolderNo, Count(*) AS N FROM TBL_PHOTO_MAIN GROUP BY FolderNo";

void BM_EngineGroupCount(benchmark::State& state)
{
    db::Database d;
    d.open(filledFile());
    long long total = 0;
    for (auto _ : state) {
        auto rs = d.openRecordset(QString::fromLatin1(kGroupSql), db::RecordsetType::Snapshot, db::OptReadOnly);
        for (; !rs->isEOF(); rs->moveNext()) total += rs->value(1).toLongLong();
    }
    benchmark::DoNotOptimize(total);
}

void BM_PlainGroupCount(benchmark::State& state)
{
    sqlite3* h = openPlain(filledFile());
    long long total = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kGroupSql, -1, &st, nullptr);
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_int64(st, 1) + 0 * sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    benchmark::DoNotOptimize(total);
}

// One run per repetition, 5 repetitions, the aggregates (median among them) shown.
void runs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_PlainInsert)->Apply(runs);
BENCHMARK(BM_PlainInsertFromQt)->Apply(runs);
BENCHMARK(BM_EngineInsert)->Apply(runs);
BENCHMARK(BM_EngineInsertWorkspace)->Apply(runs);
BENCHMARK(BM_EngineInsertRecordset)->Apply(runs);
BENCHMARK(BM_PlainUpdate)->Apply(runs);
BENCHMARK(BM_EngineEditRecordset)->Apply(runs);
BENCHMARK(BM_EditAgainstPlainUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainDelete)->Apply(runs);
BENCHMARK(BM_EngineDeleteRecordset)->Apply(runs);
BENCHMARK(BM_PlainGroupCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGroupCount)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
