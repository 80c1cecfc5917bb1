// The photo orders of a work with 50,000 photos (and 100 item columns) in 25 category folders
// of 2,000, through the database pool as the program uses them: 500 photos moved to the end of
// another folder (and the move rolled back), and one folder listed in chain order.
#include "daodatabasepool.h"
#include "database.h"
#include "photodatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 50000;
constexpr int kFolderSize = 2000;

struct Work {
    QTemporaryDir dir;
    QString folder;
    QString file;
    CDaoDatabasePool pool;

    Work()
    {
        folder = dir.path() + QLatin1Char('/');
        file = folder + QStringLiteral("Photo.mdb");
        CPhotoTable t;
        t.SetFolder(folder);
        t.CreatePhotoDatabaseFile();
        t.CreatePhotoTables();
        db::Database d;
        d.open(file);
        // A standard adds about a hundred item columns to the photo table.
        for (int i = 1; i <= 100; ++i)
            d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_%1").arg(1000 + i), i % 4 ? db::FieldType::Text : db::FieldType::Long, 127});
        d.beginTransaction();
        for (int i = 1; i <= kPhotos; ++i) {
            const int f = (i - 1) / kFolderSize + 1, first = (f - 1) * kFolderSize + 1, last = f * kFolderSize;
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, PrePhotoID, NextPhotoID, FolderIDAssort, "
                                     "PrePhotoIDCustom, NextPhotoIDCustom, FolderIDCustom, ID_1001, ID_1002) VALUES (?, ?, ?, ?, ?, -2, -2, -1, ?, ?)"),
                      {i, QStringLiteral("P%1.JPG").arg(i), i == first ? -1 : i - 1, i == last ? -1 : i + 1, f,
                       QStringLiteral("工種%1").arg(f), QStringLiteral("種別%1").arg(i % 7)});
        }
        d.commitTransaction();
        d.close();
        pool.OpenWorkspace();
        pool.GetDatabase(file);  // the first opening copies and compacts the file: not measured
    }
};

Work& work()
{
    static Work w;
    return w;
}

void BM_Move500PhotosToAnotherFolder(benchmark::State& state)
{
    Work& w = work();
    QList<qint32> ids;
    for (int i = 1; i <= 500; ++i) ids << i;
    for (auto _ : state) {
        CPhotoDataBase p;
        p.AttachDatabase(w.pool.GetDatabase(w.file));
        benchmark::DoNotOptimize(p.MovePhotosToFolderEnd(ids, 25));
        state.PauseTiming();
        w.pool.RollbackAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Move500PhotosToAnotherFolder)->Unit(benchmark::kMillisecond);

void BM_ListOneFolderOf2000InChainOrder(benchmark::State& state)
{
    Work& w = work();
    for (auto _ : state) {
        CPhotoDataBase p;
        p.AttachDatabase(w.pool.GetDatabase(w.file));
        QList<qint32> ids;
        benchmark::DoNotOptimize(p.ReadFolderChain(CPhotoDataBase::Order::Category, 12, &ids));
    }
}
BENCHMARK(BM_ListOneFolderOf2000InChainOrder)->Unit(benchmark::kMillisecond);

}  // namespace


