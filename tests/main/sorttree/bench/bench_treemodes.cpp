// Building each sorting tree with its counts, and switching a pane between the trees, on a work
// of 50,000 photos in 1,000 classification folders, 300 custom folders, 300 shooting locations
// and 365 shooting dates.
#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "database.h"
#include "mtreectrl.h"
#include "phototable.h"
#include "sorttreedocument.h"
#include "tabledef.h"
#include "treemodebase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

namespace {
constexpr int kPhotos = 50000;
constexpr int kCategoryTop = 50, kCategoryChildren = 19;  // 50 + 950 = 1,000 folders
constexpr int kCustomTop = 30, kCustomChildren = 9;       // 30 + 270 = 300 folders
constexpr int kPoints = 300;

// Stands in for the real document with plain members, so a benchmark can set the mode or folder
// directly and the tree reads it back. The pane index is ignored throughout, which means every
// pane shares one mode, folder and first visible row. The selection setters drop what they are
// given.
class BenchDocument : public CSortTreeDocument {
public:
    QString folder;
    int mode = 0;
    qint32 paneFolder = 0, firstVisible = -3;
    QString GetAlbumFolder() const override { return folder; }
    int GetPaneTreeModeOf(int) const override { return mode; }
    void SetPaneTreeModeOf(int, int m) override { mode = m; }
    int GetActivePaneIndex() const override { return 0; }
    int GetScreenModeRows() const override { return 1; }
    qint32 GetPaneFolder(int) const override { return paneFolder; }
    void SetPaneFolder(int, qint32 f) override { paneFolder = f; }
    qint32 GetPaneFirstVisible(int) const override { return firstVisible; }
    void SetPaneFirstVisible(int, qint32 f) override { firstVisible = f; }
    void SetSelectedCategoryPath(const CategoryFolderValues&) override {}
    void SetSelectedDateText(const QString&) override {}
    void SetSelectedFolderInfo(const SortFolderInfo&) override {}
    qint32 GetDragSourceFolder() const override { return 0; }
    const QList<ItemDefinition>* GetShownPhotoItems() const override { return nullptr; }
    int GetPhotoTitleLink(int* = nullptr) const override { return 0; }
};

// The member order matters: members are destroyed in reverse, so the tree goes before the document
// and pool it was set up with, and the temporary directory goes last, once nothing declared here
// still uses its files.
struct Work {
    QTemporaryDir dir;
    CDaoDatabasePool pool;
    BenchDocument doc;
    std::unique_ptr<CmTreeCtrl> tree;

    // Fills each database through its own short-lived connection. Every block ends before the next
    // one starts, so no local db::Database is left when the pool opens the workspace at the end.
    Work()
    {
        // The trailing slash is needed because the database file names are appended directly to
        // this string.
        const QString base = dir.path() + QLatin1Char('/');
        using T = db::FieldType;
        {
            CPhotoTable photos;
            photos.SetFolder(base);
            photos.CreatePhotoDatabaseFile();
            photos.CreatePhotoTables();
        }
        // The blocks below insert rows without creating these tables, so they have to exist by
        // this point.
        CAlbumDatabaseCreator::EnsureTreeDatabases(base);
        {
            db::Database d;
            d.open(base + QStringLiteral("TreeFrm.mdb"));
            // One transaction covers all 1,000 inserts, so they are committed together rather than
            // one by one.
            d.beginTransaction();
            int no = 0;
            for (int top = 1; top <= kCategoryTop; ++top) {
                // Numbers run on through both levels: the first top folder is 1 with children 2 to
                // 20, the second is 21, and the last child is 1,000. The photo rows rely on this
                // unbroken range, because they pick their folder by remainder.
                const int parent = ++no;
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (FolderNo, LevelCode, ParentFolderNo, ViewOder, "
                                         "Name, Attribute) VALUES (?, 0, 0, ?, ?, 1)"),
                          {parent, top, QStringLiteral("工種%1").arg(top)});
                for (int c = 1; c <= kCategoryChildren; ++c)
                    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (FolderNo, LevelCode, ParentFolderNo, "
                                             "ViewOder, Name, Attribute) VALUES (?, 1, ?, ?, ?, 0)"),
                              {++no, parent, c, QStringLiteral("種別%1").arg(c)});
            }
            d.commitTransaction();
        }
        {
            db::Database d;
            d.open(base + QStringLiteral("CustomTree.mdb"));
            d.beginTransaction();
            int no = 0;
            for (int top = 1; top <= kCustomTop; ++top) {
                // Same scheme with ten numbers per top folder: 1 with children 2 to 10, then 11,
                // up to 300.
                const int parent = ++no;
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CUSTOM (FolderNo, ParentFolderNo, ViewOder, Name, Attribute, "
                                         "Property1, Property2, Property3) VALUES (?, 0, ?, ?, 1, 19, 18, -1)"),
                          {parent, top, QStringLiteral("現場%1").arg(top)});
                for (int c = 1; c <= kCustomChildren; ++c)
                    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CUSTOM (FolderNo, ParentFolderNo, ViewOder, Name, "
                                             "Attribute, Property1, Property2, Property3) VALUES (?, ?, ?, ?, 0, 19, 18, -1)"),
                              {++no, parent, c, QStringLiteral("区画%1").arg(c)});
            }
            d.commitTransaction();
        }
        {
            db::Database d;
            d.open(base + QStringLiteral("PhotoPoint.mdb"));
            d.beginTransaction();
            for (int p = 1; p <= kPoints; ++p)
                d.execute(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_POINT (PhotoPointID, PhotoPointName, ViewOder) VALUES (?, ?, ?)"),
                          {p, QStringLiteral("地点%1").arg(p), p});
            d.commitTransaction();
        }
        // Shared origin for the searches, the stored dates and the photo dates, so the last two
        // line up. Search 30, for example, falls 30 hours later, on 2 January at 06:00, with a
        // count of 300.
        const QDateTime day0(QDate(2020, 1, 1), QTime(0, 0));
        {
            // The 30 stored searches a work keeps at most.
            db::Database d;
            d.open(base + QStringLiteral("FindResultList.mdb"));
            for (int no = 1; no <= 30; ++no)
                d.execute(QStringLiteral("INSERT INTO TBL_FIND_RESULT_TREE (No, FindDate, FindSrcData, FindCounter, FindOption) "
                                         "VALUES (?, ?, ?, ?, 0)"),
                          {no, day0.addSecs(no * 3600), QStringLiteral("検索%1").arg(no), no * 10});
        }
        {
            db::Database d;
            d.open(base + QStringLiteral("PhotoDate.mdb"));
            d.beginTransaction();
            // Offsets 0 to 364 are exactly those that id % 365 gives the photos, so every photo's
            // date has a stored row. As 2020 is a leap year, the last one is 30 December.
            for (int day = 0; day < 365; ++day)
                d.execute(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_DATE (PhotoDate) VALUES (?)"), {day0.addDays(day)});
            d.commitTransaction();
        }
        {
            db::Database d;
            d.open(base + QStringLiteral("Photo.mdb"));
            // The insert below names FolderIDCustom, so the column must exist first. It is also
            // the last of the three to be added, so finding it means this loop has nothing left to
            // do.
            if (d.tableDef(QStringLiteral("TBL_PHOTO_MAIN")).fieldIndex(QStringLiteral("FolderIDCustom")) < 0)
                for (const char* c : {"PrePhotoIDCustom", "NextPhotoIDCustom", "FolderIDCustom"})
                    d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QString::fromLatin1(c), T::Long});
            if (d.tableDef(QStringLiteral("TBL_PHOTO_MAIN")).fieldIndex(QStringLiteral("ID_6")) < 0)
                d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_6"), T::Date});
            d.beginTransaction();
            // These totals, 50 * 20 = 1,000 and 30 * 10 = 300, must equal the number of folders
            // inserted above, or photos would point at folders that do not exist or leave some
            // empty.
            const int categoryFolders = kCategoryTop * (kCategoryChildren + 1);
            const int customFolders = kCustomTop * (kCustomChildren + 1);
            // The remainder plus one keeps each number within 1 and the folder count. Photo 1234
            // becomes P0001234.JPG in classification folder 235, custom folder 35 and location 35,
            // dated 19 May 2020, with NecessaryItemInput 0 since 1234 is not divisible by 3. Each
            // classification folder gets exactly 50 photos; custom folders and locations get 166
            // or 167.
            for (int id = 1; id <= kPhotos; ++id)
                d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, FolderIDAssort, FolderIDCustom, "
                                         "FolderIDPosition, FolderIDDate, NecessaryItemInput, ID_6) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                          {id, QStringLiteral("P%1.JPG").arg(id, 7, 10, QLatin1Char('0')), id % categoryFolders + 1,
                           id % customFolders + 1, id % kPoints + 1, id % 3 == 0 ? 1 : 0, day0.addDays(id % 365)});
            d.commitTransaction();
        }
        // OpenWork receives only the document, so the pool is opened and registered, and the
        // document's folder set, before the tree is created and opened.
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        doc.folder = base;
        tree = std::make_unique<CmTreeCtrl>();
        tree->resize(300, 600);
        tree->OpenWork(&doc);
    }
};

// Builds the work on the first call and shares it between the benchmarks, so the 50,000 inserts
// happen once. The first call must come after main has created the QApplication, because the
// constructor creates a widget.
Work& work()
{
    static Work w;
    return w;
}

void BM_BuildTree(benchmark::State& state)
{
    // Fetched before the loop, where timing has not started, so building the work is not measured.
    Work& w = work();
    const int mode = int(state.range(0));
    // The document must name the same mode that is passed to BuildTree.
    w.doc.mode = mode;
    for (auto _ : state) benchmark::DoNotOptimize(w.tree->BuildTree(mode, 1));
    // Read after the loop, outside the timing. A tree without top-level items is labelled 0
    // folders, and its map is not asked for.
    state.SetLabel(std::to_string(w.tree->topLevelItemCount() ? w.tree->Mode(mode)->Map().GetCount() : 0) + " folders");
}
// DenseRange includes both ends, so this runs modes 0 to 4. The bounds are literals and do not
// follow kTreeModeCount.
BENCHMARK(BM_BuildTree)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One switch through all five modes per iteration.
void BM_SwitchModes(benchmark::State& state)
{
    Work& w = work();
    for (auto _ : state)
        for (int mode = 0; mode < kTreeModeCount; ++mode) {
            // The selection is saved while the document still names the mode being left; changing
            // the mode first would save the wrong one. Each iteration ends in the last mode, so
            // the next one starts with a switch from there back to mode 0.
            w.tree->Mode(w.doc.mode)->SaveSelection();
            w.doc.mode = mode;
            benchmark::DoNotOptimize(w.tree->BuildTree(mode, 1));
        }
}
BENCHMARK(BM_SwitchModes)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is constructed, since that is when Qt chooses its platform
    // plugin. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
