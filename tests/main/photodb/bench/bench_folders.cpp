// The folder operations on a work of 50,000 photos in 25 category folders of 2,000 (custom,
// location and date folders spread the same photos differently): the counts of each tree, one
// folder's photos read in full, and 500 photos moved between two folders and back.
#include "daodatabasepool.h"
#include "database.h"
#include "photofolderquery.h"
#include "phototable.h"
#include "tabledef.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

namespace {
// Must be a whole multiple of kFolderSize: 50000 / 2000 fills folders 1 to 25 exactly, and the
// link and size checks below count on full folders.
constexpr int kPhotos = 50000;
constexpr int kFolderSize = 2000;

// Members are destroyed in reverse order: the table goes before the pool whose database pointer it
// holds, and the temporary directory goes last, after both.
struct Work {
    QTemporaryDir dir;
    CDaoDatabasePool pool;
    CPhotoFolderQuery table;

    Work()
    {
        const QString file = dir.path() + QStringLiteral("/Photo.mdb");
        using T = db::FieldType;
        {
            // The photo database as a new album gets it, with the item columns used here.
            CPhotoTable photos;
            // The folder is passed with its trailing slash, the same form the query object gets
            // further down.
            photos.SetFolder(dir.path() + QLatin1Char('/'));
            photos.CreatePhotoDatabaseFile();
            photos.CreatePhotoTables();
        }
        {
            db::Database d;
            d.open(file);
            // A negative index means the column is absent. FolderIDCustom stands for all three
            // custom columns, so they are added together or not at all.
            if (d.tableDef(QStringLiteral("TBL_PHOTO_MAIN")).fieldIndex(QStringLiteral("FolderIDCustom")) < 0)
                for (const char* c : {"PrePhotoIDCustom", "NextPhotoIDCustom", "FolderIDCustom"})
                    d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QString::fromLatin1(c), T::Long});
            d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_6"), T::Date});
            for (const char* c : {"ID_19", "ID_18", "ID_1", "ID_2", "ID_3", "ID_4", "ID_5"})
                d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QString::fromLatin1(c), T::Text, 127});
            d.beginTransaction();
            const QDateTime day0(QDate(2020, 1, 1), QTime(0, 0));
            for (int id = 1; id <= kPhotos; ++id) {
                // Ids start at 1, hence the shift: photo 2000 gives 1999 / 2000 + 1 = folder 1 at
                // place 1999, photo 2001 gives folder 2 at place 0.
                const int folder = (id - 1) / kFolderSize + 1;
                const int inFolder = (id - 1) % kFolderSize;
                // Custom folders are 100 to 139 with 1,250 photos each, and positions are 0 to
                // 299. FolderIDDate is 0 in every row; the spread over 365 days is in ID_6. The
                // links run inside a category folder and end in -1: photo 2001 has no predecessor
                // and is followed by 2002, photo 4000 has no successor.
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, FolderIDAssort, FolderIDCustom, "
                                         "FolderIDPosition, FolderIDDate, NecessaryItemInput, PrePhotoID, NextPhotoID, ID_6, "
                                         "ID_19, ID_18, ID_1, ID_2, ID_3, ID_4, ID_5) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, "
                                         "'', '', '', '', ?)"),
                          {id, QStringLiteral("P%1.JPG").arg(id, 7, 10, QLatin1Char('0')), folder, 100 + id % 40, id % 300,
                           id % 3 == 0 ? 1 : 0, inFolder == 0 ? -1 : id - 1, inFolder == kFolderSize - 1 ? -1 : id + 1,
                           day0.addDays(id % 365), QStringLiteral("工種%1").arg(folder), QStringLiteral("種別%1").arg(folder),
                           QStringLiteral("地点%1").arg(id % 300)});
            }
            d.commitTransaction();
        }
        // The pool opens the file only after the rows are committed and the filling connection has
        // left its scope.
        pool.OpenWorkspace();
        table.SetFolder(dir.path() + QLatin1Char('/'));
        table.AttachDatabase(pool.GetDatabase(file));
    }
};

Work& work()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the filling is
    // not measured. All benchmarks share this one object, and changes made by one are seen by
    // those after it.
    static Work w;
    return w;
}

// Opens one folder tree's counts through the given member function and sums them. A failed open
// returns -1, which can never equal the expected total, so the caller reports it; an empty result
// gives 0.
int readAllCounts(CPhotoFolderQuery& t, int (CPhotoFolderQuery::*open)())
{
    int total = 0;
    if ((t.*open)() != 0) return -1;
    // MoveFirst is called only when there are rows; the loop then ends at the first nonzero return
    // code.
    if (t.GetRecordCount() > 0)
        for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
            qint32 f = 0, c = 0;
            // The date tree is read through its own getter, which delivers a date along with the
            // count; the other trees are read by the column name IMG_TOTAL.
            if (open == &CPhotoFolderQuery::OpenDateFolderCounts) {
                DbDateTime d;
                t.GetDateFolderCount(&d, &c);
            } else {
                t.GetRecordsetEx()->GetFieldLong(QStringLiteral("IMG_TOTAL"), &c);
                (void)f;
            }
            total += c;
        }
    t.CloseRecordset(0);
    return total;
}

// The open function is a template argument, so each tree becomes a benchmark of its own with the
// same body.
template <int (CPhotoFolderQuery::*Open)()>
void BM_FolderCounts(benchmark::State& state)
{
    Work& w = work();
    for (auto _ : state) {
        const int total = readAllCounts(w.table, Open);
        // A photo has one folder in each tree, so the counts must add up to 50,000 whichever tree
        // is read. This keeps a failed or partial read from passing as a fast one.
        if (total != kPhotos) state.SkipWithError("wrong total");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FolderCounts<&CPhotoFolderQuery::OpenCategoryFolderCounts>)->Name("Counts/Category")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCounts<&CPhotoFolderQuery::OpenCustomFolderCounts>)->Name("Counts/Custom")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCounts<&CPhotoFolderQuery::OpenPositionFolderCounts>)->Name("Counts/Position")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCounts<&CPhotoFolderQuery::OpenDateFolderCounts>)->Name("Counts/Date")->Unit(benchmark::kMillisecond);

// One folder of 2,000 photos opened and read row by row (PhotoID and the chain link), as the
// photo list does before it orders them by the chain.
void BM_ListFolder(benchmark::State& state)
{
    Work& w = work();
    for (auto _ : state) {
        int n = 0;
        // Opening, reading and closing the recordset are all inside the timed loop.
        if (w.table.OpenCategoryFolderPhotos(7) != 0) state.SkipWithError("open failed");
        for (int rc = w.table.MoveFirst(); rc == 0; rc = w.table.MoveNext()) {
            qint32 id = 0, next = 0;
            w.table.GetRecordsetEx()->GetFieldLong(QStringLiteral("PhotoID"), &id);
            w.table.GetRecordsetEx()->GetFieldLong(QStringLiteral("NextPhotoID"), &next);
            ++n;
        }
        w.table.CloseRecordset(0);
        if (n != kFolderSize) state.SkipWithError("wrong folder size");
    }
}
BENCHMARK(BM_ListFolder)->Name("List/OneFolderOf2000")->Unit(benchmark::kMillisecond);

// The same folder listed in its category order (the chain walk from the folder's head).
void BM_ListFolderInChainOrder(benchmark::State& state)
{
    Work& w = work();
    for (auto _ : state) {
        QList<qint32> ids;
        // The order of the tests matters: front() is reached only once the size is known to be
        // 2,000. Folder 7 begins after six full folders, so its head is 6 * 2000 + 1 = 12001.
        if (w.table.ReadFolderChain(CPhotoDataBase::Order::Category, 7, &ids) != 0 || ids.size() != kFolderSize ||
            ids.front() != 6 * kFolderSize + 1)
            state.SkipWithError("wrong chain");
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_ListFolderInChainOrder)->Name("List/OneFolderOf2000InChainOrder")->Unit(benchmark::kMillisecond);

// 500 photos of folder 3 moved to folder 4 (folder and classification values), and back.
void BM_Move500(benchmark::State& state)
{
    Work& w = work();
    QList<qint32> ids;
    // Folder 3 holds photos 4001 to 6000; these are its first 500, 4001 to 4500.
    for (int i = 0; i < 500; ++i) ids << 2 * kFolderSize + 1 + i;
    // The first two texts follow the pattern seeded into ID_19 and ID_18 for the folder, so the
    // way back restores the same names.
    const CategoryFolderValues to{4, {QStringLiteral("工種4"), QStringLiteral("種別4"), QString(), QString(), QString()}};
    const CategoryFolderValues back{3, {QStringLiteral("工種3"), QStringLiteral("種別3"), QString(), QString(), QString()}};
    bool forth = true;
    for (auto _ : state) {
        // The direction flips after each pass, so successive passes move the photos out and back
        // instead of assigning the same folder again. Nothing is rolled back here: the result
        // stays in the shared work, and this benchmark is registered after the ones that read it.
        if (w.table.AssignCategoryFolder(forth ? &to : &back, &ids) != 0) state.SkipWithError("move failed");
        forth = !forth;
    }
}
BENCHMARK(BM_Move500)->Name("Move/500Photos")->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // The application object exists before the first benchmark runs and builds the shared work.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
