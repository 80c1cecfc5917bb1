// The engine against plain SQLite statements on the same file layout: 50,000 rows of a
// 40-column photo table inserted in one transaction, every row then changed (all fields but the
// key) and every other row deleted, each in one transaction, and a grouped count by folder.
#include "database.h"
#include "workspace.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

const std::vector<QVariantList>& rows()
{
    static const std::vector<QVariantList> r = [] {
        std::vector<QVariantList> out;
        out.reserve(kRows);
        const db::TableDef t = photoTable();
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

void fill(db::Database& d)
{
    const QString sql = insertSql();
    for (const QVariantList& row : rows()) d.execute(sql, row);
}

// Times insert on a fresh file per iteration; making the file is not timed.
template <typename Insert>
void timeOnFreshFiles(benchmark::State& state, Insert insert)
{
    rows();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = freshFile(dir);
        state.ResumeTiming();
        insert(f);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EngineInsert(benchmark::State& state)
{
    timeOnFreshFiles(state, [&](const QString& f) {
        db::Database d;
        d.open(f);
        db::Transaction tx(d);
        fill(d);
        tx.commit();
    });
}

void BM_EngineInsertWorkspace(benchmark::State& state)
{
    timeOnFreshFiles(state, [&](const QString& f) {
        db::Workspace ws;
        auto d = ws.openDatabase(f);
        ws.begin();
        fill(*d);
        ws.commit();
    });
}

void BM_EngineInsertRecordset(benchmark::State& state)
{
    timeOnFreshFiles(state, [&](const QString& f) {
        db::Database d;
        d.open(f);
        db::Transaction tx(d);
        auto rs = d.openRecordset(QStringLiteral("TBL_PHOTO_MAIN"), db::RecordsetType::Dynaset);
        for (const QVariantList& row : rows()) {
            rs->addNew();
            for (int c = 0; c < kCols; ++c) rs->setValue(c, row[c]);
            rs->update();
        }
        tx.commit();
    });
}

void BM_PlainInsert(benchmark::State& state)
{
    // The same values, already in the form SQLite stores.
    struct Plain {
        std::vector<long long> ints;
        std::vector<std::string> texts;
    };
    static const std::vector<Plain> plain = [] {
        std::vector<Plain> out;
        for (const QVariantList& row : rows()) {
            Plain p;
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
    std::vector<bool> isText;
    for (const QVariant& v : rows().front()) isText.push_back(v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDateTime);
    const QByteArray sql = insertSql().toUtf8();
    timeOnFreshFiles(state, [&](const QString& f) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        for (const Plain& p : plain) {
            size_t ti = 0, ii = 0;
            for (int c = 0; c < kCols; ++c) {
                if (isText[size_t(c)]) {
                    const std::string& s = p.texts[ti++];
                    sqlite3_bind_text(st, c + 1, s.data(), int(s.size()), SQLITE_STATIC);
                } else {
                    sqlite3_bind_int64(st, c + 1, p.ints[ii++]);
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
}

// Plain SQLite fed from the program's own values: the texts are converted to UTF-8 as they are
// bound, as any caller holding QStrings must.
void BM_PlainInsertFromQt(benchmark::State& state)
{
    const QByteArray sql = insertSql().toUtf8();
    timeOnFreshFiles(state, [&](const QString& f) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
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
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
}

const QString& filledFile()
{
    static QTemporaryDir dir;
    static const QString f = [] {
        const QString file = freshFile(dir);
        db::Database d;
        d.open(file);
        db::Transaction tx(d);
        fill(d);
        tx.commit();
        return file;
    }();
    return f;
}

// A copy of the filled file per iteration, made while the timer is paused.
template <typename Work>
void timeOnFilledCopies(benchmark::State& state, Work work)
{
    filledFile();
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = dir.filePath(QStringLiteral("Filled%1.mdb").arg(++n));
        QFile::copy(filledFile(), f);
        state.ResumeTiming();
        work(state, f);
    }
}

// The values an edit writes into row i: every field but PhotoID changed.
QVariant editedValue(const QVariantList& row, int c, int i)
{
    const QVariant& v = row[c];
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString() + QStringLiteral("改");
    case QMetaType::QDateTime: return v.toDateTime().addDays(1);
    case QMetaType::Bool: return !v.toBool();
    default: return v.toInt() + i + 7;
    }
}

// The edited values of every row, made once (as rows() are) so that making them is not timed.
const std::vector<QVariantList>& editedRows()
{
    static const std::vector<QVariantList> r = [] {
        std::vector<QVariantList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            QVariantList row;
            for (int c = 0; c < kCols; ++c) row << (c == 0 ? rows()[size_t(i)][0] : editedValue(rows()[size_t(i)], c, i));
            out.push_back(row);
        }
        return out;
    }();
    return r;
}

// Times work on a dynaset of every row in PhotoID order, inside one transaction, on a copy of
// the filled file; opening the copy and the recordset is not timed.
template <typename Work>
void timeOnFilledRecordset(benchmark::State& state, Work work)
{
    timeOnFilledCopies(state, [&](benchmark::State& st, const QString& f) {
        db::Database d;
        st.PauseTiming();
        d.open(f);
        auto rs = d.openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN ORDER BY PhotoID"), db::RecordsetType::Dynaset);
        st.ResumeTiming();
        db::Transaction tx(d);
        work(*rs);
        tx.commit();
    });
}

void BM_EngineEditRecordset(benchmark::State& state)
{
    editedRows();
    timeOnFilledRecordset(state, [](db::Recordset& rs) {
        for (int i = 0; !rs.isEOF(); rs.moveNext(), ++i) {
            const QVariantList& row = editedRows()[size_t(i)];
            rs.edit();
            for (int c = 1; c < kCols; ++c) rs.setValue(c, row[c]);
            rs.update();
        }
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same change by plain SQLite: an UPDATE by key with the values already in storage form.
void BM_PlainUpdate(benchmark::State& state)
{
    static const std::vector<std::vector<std::string>> texts = [] {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < kRows; ++i) {
            std::vector<std::string> t;
            for (int c = 1; c < kCols; ++c) {
                const QVariant& v = editedRows()[size_t(i)][c];
                if (v.typeId() == QMetaType::QString) t.push_back(v.toString().toStdString());
                else if (v.typeId() == QMetaType::QDateTime) t.push_back(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
                else t.push_back(std::to_string(v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong()));
            }
            out.push_back(std::move(t));
        }
        return out;
    }();
    const db::TableDef t = photoTable();
    QStringList sets;
    for (int c = 1; c < kCols; ++c) sets << t.fields()[c].name + QStringLiteral("=?");
    const QByteArray sql = QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 WHERE rowid=?").arg(sets.join(QStringLiteral(", "))).toUtf8();
    std::vector<bool> isInt;
    for (int c = 1; c < kCols; ++c) isInt.push_back(rows().front()[c].typeId() != QMetaType::QString && rows().front()[c].typeId() != QMetaType::QDateTime);
    timeOnFilledCopies(state, [&](benchmark::State& st, const QString& f) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr);
        for (int i = 0; i < kRows; ++i) {
            for (int c = 1; c < kCols; ++c) {
                const std::string& v = texts[size_t(i)][size_t(c - 1)];
                if (isInt[size_t(c - 1)]) sqlite3_bind_int64(s, c, std::stoll(v));
                else sqlite3_bind_text(s, c, v.data(), int(v.size()), SQLITE_STATIC);
            }
            sqlite3_bind_int64(s, kCols, i + 1);
            if (sqlite3_step(s) != SQLITE_DONE) st.SkipWithError("update failed");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Every other row deleted while walking forward, as a filtered clean-up does.
void BM_EngineDeleteRecordset(benchmark::State& state)
{
    timeOnFilledRecordset(state, [](db::Recordset& rs) {
        for (int i = 0; !rs.isEOF(); rs.moveNext(), ++i)
            if (i % 2 == 0) rs.deleteCurrent();
    });
    state.SetItemsProcessed(state.iterations() * kRows / 2);
}

void BM_PlainDelete(benchmark::State& state)
{
    timeOnFilledCopies(state, [](benchmark::State& st, const QString& f) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "DELETE FROM TBL_PHOTO_MAIN WHERE rowid=?", -1, &s, nullptr);
        for (int i = 0; i < kRows; i += 2) {
            sqlite3_bind_int64(s, 1, i + 1);
            if (sqlite3_step(s) != SQLITE_DONE) st.SkipWithError("delete failed");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
    state.SetItemsProcessed(state.iterations() * kRows / 2);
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
    sqlite3* h = nullptr;
    sqlite3_open_v2(filledFile().toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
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

}  // namespace

BENCHMARK(BM_PlainInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainInsertFromQt)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineInsertWorkspace)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineInsertRecordset)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineEditRecordset)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDelete)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineDeleteRecordset)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainGroupCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGroupCount)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
