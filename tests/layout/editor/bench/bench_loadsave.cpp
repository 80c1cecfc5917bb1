// Loading and saving a layout of 60 frames (each with two picture slots, a text box of eight rows,
// three tables of five rows) and a header copy through the editor's model, against reading the
// same rows and writing them back with plain SQLite on a copy of the same library.
// BM_LoadSaveAgainstPlain gives the figure to quote: both sides in turn, with their ratio.
#include "layout.h"
#include "layouteditmodel.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "programfolder.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace layoutedit;

namespace {
constexpr qint32 kCode = 150;

struct Library {
    QTemporaryDir dir;
    Layout layout;
    int index = -1;

    Library()
    {
        const QString from = QStringLiteral(LAYOUT_PROGRAM_DIR);
        for (const char* sub : {"User", "Template"}) QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
        QFile::copy(from + QStringLiteral("/User/Layout2.pho"), dir.filePath(QStringLiteral("User/Layout2.pho")));
        QFile::copy(from + QStringLiteral("/Template/Template.PHO"), dir.filePath(QStringLiteral("Template/Template.PHO")));
        SetProgramFolder(dir.path());
        SetLayoutQuorlanFolders(dir.path());
        if (!layout.OpenLayoutDB()) throw std::runtime_error("the layout libraries do not open");
        QStringList names;
        layout.GetLayoutNM(names);
        EditLayout e;
        LoadEditLayout(layout, 0, e);
        e.frames.clear();
        for (int f = 0; f < 60; ++f) e.frames.push_back({25.0 + (f % 6) * 30, 15.0 + (f / 6) * 27, 28, 25});
        e.pictures = {{0, 0, 14, 10}, {14, 0, 14, 10}};
        TextItem box;
        box.index = 1;
        box.rect = {0, 10, 28, 15};
        for (int r = 1; r <= 8; ++r) box.rows.push_back({0, 15.0 * r / 8, 28, 15.0 * r / 8, r == 1 ? 1 : 0});
        e.texts = {box};
        for (int s = 0; s < 3; ++s) {
            LayoutSheetRecord sheet;
            sheet.left = 0, sheet.top = 5.0 * s, sheet.width = 28, sheet.height = 5, sheet.titleWidth = 10;
            for (int r = 0; r < 5; ++r) sheet.rows.push_back({1, QStringLiteral("項目%1").arg(r), QString(), qint16(r % 3)});
            e.sheets.push_back(sheet);
        }
        LayoutHeaderCopy& h = e.header;
        h.present = true;
        h.name = QStringLiteral("ヘッダー");
        h.left = 25, h.top = 2, h.right = 200, h.bottom = 14;
        for (qint16 t = 1; t <= 2; ++t) {
            LayoutHeaderTableRecord table;
            table.tableNo = t;
            table.right = 80, table.bottom = 12;
            h.tables.push_back(table);
            for (qint16 r = 1; r <= 5; ++r) h.rows.push_back({t, r, QStringLiteral("欄"), QString(), 2.4, 0});
        }
        h.pictures = {{1, QStringLiteral("\\STPIC\\SPL15001.jpg"), 150, 0, 175, 12}, {2, QStringLiteral("\\STPIC\\SPL15002.jpg"), 176, 0, 200, 12}};
        h.texts = {{1, QStringLiteral("写真帳"), QStringLiteral("ＭＳ 明朝"), 12, true, false, 0, 6, 90, 0, 140, 12}};
        if (!SaveEditLayout(layout, e, kCode)) throw std::runtime_error("the layout is not saved");
        layout.GetLayoutNM(names);
        for (size_t i = 0; i < layout.entries().size(); ++i)
            if (layout.entries()[i].LayoutCD == kCode) index = int(i);
    }
};

std::unique_ptr<Library> g_library;
Library& library()
{
    if (!g_library) g_library = std::make_unique<Library>();
    return *g_library;
}

void BM_EditorLoadAndSave(benchmark::State& state)
{
    Library& l = library();
    for (auto _ : state) {
        EditLayout e;
        if (!LoadEditLayout(l.layout, l.index, e) || !SaveEditLayout(l.layout, e, kCode)) state.SkipWithError("load or save failed");
        benchmark::DoNotOptimize(e.frames.size());
    }
}
BENCHMARK(BM_EditorLoadAndSave)->Unit(benchmark::kMillisecond);

// The two halves apart, to see where the time goes.
void BM_EditorLoad(benchmark::State& state)
{
    Library& l = library();
    for (auto _ : state) {
        EditLayout e;
        if (!LoadEditLayout(l.layout, l.index, e)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(e.frames.size());
    }
}
BENCHMARK(BM_EditorLoad)->Unit(benchmark::kMillisecond);

void BM_EditorSave(benchmark::State& state)
{
    Library& l = library();
    EditLayout e;
    LoadEditLayout(l.layout, l.index, e);
    for (auto _ : state)
        if (!SaveEditLayout(l.layout, e, kCode)) state.SkipWithError("save failed");
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

// The same rows with plain SQLite: every row of the layout read from each table, then deleted
// and inserted again, under a savepoint inside one open transaction as the component keeps it.
struct PlainLibrary {
    sqlite3* db = nullptr;
    struct Statements {
        sqlite3_stmt *select = nullptr, *del = nullptr, *insert = nullptr;
        int columns = 0;
    };
    std::vector<Statements> st;

    explicit PlainLibrary(Library& l)
    {
        const QString copy = l.dir.filePath(QStringLiteral("plain.pho"));
        QFile::remove(copy);
        l.layout.CloseLayoutDB();  // the editor's save is in the file
        QFile::copy(l.dir.filePath(QStringLiteral("User/Layout2.pho")), copy);
        if (!l.layout.OpenLayoutDB()) throw std::runtime_error("the layout libraries do not open again");
        QStringList names;
        l.layout.GetLayoutNM(names);
        sqlite3_open(copy.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const char* tables[] = {"レイアウト", "フレーム", "パンチ", "固定文字列", "テキスト", "画像", "行", "ヘッダー", "ヘッダー表",
                                "ヘッダーセル", "固定画像", "フレーム表", "フレームセル", "画像枠線", "ヘッダー固定文字列"};
        for (const char* t : tables) {
            Statements s;
            const QString table = QString::fromUtf8(t);
            sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM [%1] WHERE [レイアウトコード]=?").arg(table).toUtf8().constData(), -1, &s.select,
                               nullptr);
            sqlite3_prepare_v2(db, QStringLiteral("DELETE FROM [%1] WHERE [レイアウトコード]=?").arg(table).toUtf8().constData(), -1, &s.del,
                               nullptr);
            s.columns = sqlite3_column_count(s.select);
            QStringList marks;
            for (int i = 0; i < s.columns; ++i) marks << QStringLiteral("?");
            sqlite3_prepare_v2(db, QStringLiteral("INSERT INTO [%1] VALUES (%2)").arg(table, marks.join(QLatin1Char(','))).toUtf8().constData(),
                               -1, &s.insert, nullptr);
            st.push_back(s);
        }
    }
    ~PlainLibrary()
    {
        for (Statements& s : st) {
            sqlite3_finalize(s.select);
            sqlite3_finalize(s.del);
            sqlite3_finalize(s.insert);
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // One read and write of the layout's rows; false when a row is refused.
    bool run()
    {
        bool ok = true;
        std::vector<std::vector<std::vector<QVariant>>> rows(st.size());
        for (size_t t = 0; t < st.size(); ++t) {
            sqlite3_bind_int(st[t].select, 1, kCode);
            while (sqlite3_step(st[t].select) == SQLITE_ROW) {
                std::vector<QVariant> row;
                for (int i = 0; i < st[t].columns; ++i) {
                    switch (sqlite3_column_type(st[t].select, i)) {
                    case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(st[t].select, i))); break;
                    case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st[t].select, i)); break;
                    case SQLITE_TEXT:
                        row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st[t].select, i))));
                        break;
                    default: row.emplace_back(); break;
                    }
                }
                rows[t].push_back(std::move(row));
            }
            sqlite3_reset(st[t].select);
        }
        sqlite3_exec(db, "SAVEPOINT save", nullptr, nullptr, nullptr);
        for (size_t t = 0; t < st.size(); ++t) {
            sqlite3_bind_int(st[t].del, 1, kCode);
            sqlite3_step(st[t].del);
            sqlite3_reset(st[t].del);
            for (const auto& row : rows[t]) {
                for (int i = 0; i < st[t].columns; ++i) {
                    const QVariant& v = row[size_t(i)];
                    if (v.isNull()) sqlite3_bind_null(st[t].insert, i + 1);
                    else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st[t].insert, i + 1, v.toDouble());
                    else if (v.typeId() == QMetaType::QString) {
                        const QByteArray b = v.toString().toUtf8();
                        sqlite3_bind_text(st[t].insert, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                    } else sqlite3_bind_int64(st[t].insert, i + 1, v.toLongLong());
                }
                if (sqlite3_step(st[t].insert) != SQLITE_DONE) ok = false;
                sqlite3_reset(st[t].insert);
            }
        }
        sqlite3_exec(db, "RELEASE save", nullptr, nullptr, nullptr);
        return ok;
    }
};

std::unique_ptr<PlainLibrary> g_plain;
PlainLibrary& plain()
{
    if (!g_plain) g_plain = std::make_unique<PlainLibrary>(library());
    return *g_plain;
}

void BM_PlainSqliteReadAndWrite(benchmark::State& state)
{
    PlainLibrary& p = plain();
    for (auto _ : state)
        if (!p.run()) state.SkipWithError(sqlite3_errmsg(p.db));
}
BENCHMARK(BM_PlainSqliteReadAndWrite)->Unit(benchmark::kMillisecond);

// The editor's load and save and the plain read and write, 20 of each in turn, the side that
// runs first alternating, 5 rounds after an untimed one: the medians and the median of the
// rounds' ratios (the figure to quote), so that a change of machine load hits both sides.
void BM_LoadSaveAgainstPlain(benchmark::State& state)
{
    PlainLibrary& p = plain();
    Library& l = library();
    constexpr int kEach = 20;
    auto timeEditor = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEach; ++i) {
            EditLayout e;
            if (!LoadEditLayout(l.layout, l.index, e) || !SaveEditLayout(l.layout, e, kCode)) state.SkipWithError("load or save failed");
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kEach;
    };
    auto timePlain = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEach; ++i)
            if (!p.run()) state.SkipWithError("plain write failed");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kEach;
    };
    std::vector<double> editor, floor, ratio;
    for (auto _ : state) {
        for (int k = 0; k <= 5; ++k) {
            double a, b;
            if (k % 2) {
                a = timeEditor();
                b = timePlain();
            } else {
                b = timePlain();
                a = timeEditor();
            }
            if (k == 0) continue;
            editor.push_back(a);
            floor.push_back(b);
            ratio.push_back(a / b);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["editor_ms"] = median(editor);
    state.counters["plain_ms"] = median(floor);
    state.counters["ratio"] = median(ratio);
    // The machine's load beside the figure: a ratio taken on a busy machine says less.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}
BENCHMARK(BM_LoadSaveAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_plain.reset();
    g_library.reset();
    ResetLayoutQuorlan();
    return 0;
}
