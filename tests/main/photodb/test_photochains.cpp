// The two photo orders of Photo.mdb: links, unlinks, moves of one photo and of a block, new
// photos, hiding and restoring, and walks over broken chains. Each case is a table of rows
// before and after.
#include "daodatabasepool.h"
#include "database.h"
#include "photodatabase.h"
#include "photodbfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row's order columns: category links and folder, custom links and folder.
struct R {
    // The folder columns hold the same number in every photo of one chain. In both orders -1 marks
    // an open end of a chain and -2 a photo that has been unlinked, so {5: -1,-1 in 8} is the only
    // photo of folder 8, while {5: -2,-2 in 8} keeps its folder number but hangs in no chain.
    qint32 id, pre, next, folder, preC, nextC, folderC;
    friend bool operator==(const R&, const R&) = default;
};
// Lets a failed comparison print rows in readable form, for example {2: 1,3 in 8 | -2,-2 in 4},
// with the category order left of the bar and the custom order right of it.
std::ostream& operator<<(std::ostream& os, const R& r)
{
    return os << "{" << r.id << ": " << r.pre << "," << r.next << " in " << r.folder << " | " << r.preC << "," << r.nextC << " in "
              << r.folderC << "}";
}

// Replaces the whole table, so cases that share one database file don't see each other's rows.
// Rows go in by list order, not by id, and the cases on new photos rely on that to decide which
// row comes first.
void writeRows(const QString& file, const QList<R>& rows)
{
    db::Database d;
    d.open(file);
    d.beginTransaction();
    d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
    for (const R& r : rows)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, PrePhotoID, NextPhotoID, FolderIDAssort, "
                                 "PrePhotoIDCustom, NextPhotoIDCustom, FolderIDCustom) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {r.id, QStringLiteral("P%1.JPG").arg(r.id), r.pre, r.next, r.folder, r.preC, r.nextC, r.folderC});
    d.commitTransaction();
}

// Rows come back sorted by PhotoID, whatever order they were written in. Expected lists must
// therefore be sorted by id too, or the comparison fails on order alone.
QList<R> readRows(const QString& file)
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, PrePhotoID, NextPhotoID, FolderIDAssort, PrePhotoIDCustom, "
                                             "NextPhotoIDCustom, FolderIDCustom FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
    QList<R> out;
    for (; !rs->isEOF(); rs->moveNext()) {
        auto v = [&](int i) { return rs->value(i).toInt(); };
        out.append({v(0), v(1), v(2), v(3), v(4), v(5), v(6)});
    }
    return out;
}

// A row whose custom order is the same as its category order.
R same(qint32 id, qint32 pre, qint32 next, qint32 folder) { return {id, pre, next, folder, pre, next, folder}; }

// One table row: op runs on the rows of before, has to return result and must leave the table
// exactly as in after. Photos the operation shouldn't touch are listed in after as well, so a
// stray write shows up.
struct Case {
    const char* name;
    QList<R> before;
    std::function<int(CPhotoDataBase&)> op;
    int result;
    QList<R> after;
};

// Runs a primitive on a dynaset of all rows, as the moves do.
std::function<int(CPhotoDataBase&)> onAllRows(std::function<int(CPhotoDataBase&)> f)
{
    // Primitives such as Unlink and LinkAfter need a recordset that is already open, which this
    // wrapper supplies. The codes -100 and -101 differ from every expected result, so a failed
    // opening can't pass for the outcome of the primitive.
    return [f](CPhotoDataBase& p) {
        if (p.OpenDatabase(p.PhotoDatabasePath(), true, false) != 0) return -100;
        if (p.OpenPhotoMain(dbOpenDynaset, dbConsistent) != 0) return -101;
        const int rc = f(p);
        p.CloseRecordset(1);
        return rc;
    };
}

// Runs each case on the same file with freshly written rows and a new CPhotoDataBase, so neither
// table contents nor object state carry over from one case to the next.
void runCases(const QList<Case>& cases)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRows(file, c.before);
        CPhotoDataBase p;
        // The object gets only the folder here; the operation opens the database by itself or
        // through its wrapper.
        p.SetFolder(work);
        EXPECT_EQ(c.op(p), c.result);
        EXPECT_EQ(readRows(file), c.after);
        // Each operation has to let go of the database it opened, also when it ends with an error
        // such as 92.
        EXPECT_EQ(p.GetDatabase(), nullptr);
    }
}

// Hiding moves a folder number away from zero by 1073741824 (2 to the power of 30): 12 +
// 1073741824 = 1073741836, and -1 - 1073741824 = -1073741825. The sign is kept, so the special
// negative folders stay distinguishable.
constexpr qint32 kHidden12 = 1073741836;
constexpr qint32 kHiddenMinus1 = -1073741825;

}  // namespace

TEST(PhotoChains, CategoryOrderMovesAndLinks)
{
    using P = CPhotoDataBase;
    const QList<R> four = {same(1, -1, 2, 8), same(2, 1, 3, 8), same(3, 2, 4, 8), same(4, 3, -1, 8)};
    // Puts new category columns into the rows with matching ids and keeps their custom columns. It
    // serves the cases where a category move must leave the custom order as it was.
    auto withCategory = [](QList<R> rows, const QList<R>& category) {
        for (R& r : rows)
            for (const R& c : category)
                if (c.id == r.id) r.pre = c.pre, r.next = c.next, r.folder = c.folder;
        return rows;
    };
    // Moving {2, 3} to the end of 1-2-3-4 gives 1-4-2-3: the block leaves first, 1 and 4 join,
    // then 2 and 3 follow 4 in list order. A block may come from several folders, and the list
    // decides the sequence: 7, 3, 9 behind 2 gives 1-2-7-3-9. Result 92 reports a missing photo or
    // inconsistent links, yet rows may have changed by then, as with predecessor -2 and successor
    // -1, where the photo still ends up at -2,-2.
    runCases({
        {"photo 5 to the end of the empty folder 8", {same(5, -1, -1, 3)}, [](P& p) { return p.MovePhotoToFolderEnd(5, 8); }, 0,
         {{5, -1, -1, 8, -1, -1, 3}}},
        {"photos 7, 3, 9 to the end of folder 8 behind photo 2",
         {same(1, -1, 2, 8), same(2, 1, -1, 8), same(3, -1, 7, 4), same(7, 3, -1, 4), same(9, -1, -1, 5)},
         [](P& p) { return p.MovePhotosToFolderEnd({7, 3, 9}, 8); }, 0,
         {{1, -1, 2, 8, -1, 2, 8}, {2, 1, 7, 8, 1, -1, 8}, {3, 7, 9, 8, -1, 7, 4}, {7, 2, 3, 8, 3, -1, 4}, {9, 3, -1, 8, -1, -1, 5}}},
        {"a block moved to the end of its own folder", four, [](P& p) { return p.MovePhotosToFolderEnd({2, 3}, 8); }, 0,
         withCategory(four, {{1, -1, 4, 8}, {2, 4, 3, 8}, {3, 2, -1, 8}, {4, 1, 2, 8}})},
        {"a list with a missing photo moves the others", {same(1, -1, -1, 8), same(2, -1, -1, 3)},
         [](P& p) { return p.MovePhotosToFolderEnd({2, 42}, 8); }, 92,
         {{1, -1, 2, 8, -1, -1, 8}, {2, 1, -1, 8, -1, -1, 3}}},
        {"photo 4 in front of photo 2", four, [](P& p) { return p.MovePhotoBefore(4, 2); }, 0,
         withCategory(four, {{1, -1, 4, 8}, {2, 4, 3, 8}, {3, 2, -1, 8}, {4, 1, 2, 8}})},
        {"photo 1 in front of the tail", four, [](P& p) { return p.MovePhotoBefore(1, 4); }, 0,
         withCategory(four, {{1, 3, 4, 8}, {2, -1, 3, 8}, {3, 2, 1, 8}, {4, 1, -1, 8}})},
        {"photo 4 in front of itself", four, [](P& p) { return p.MovePhotoBefore(4, 4); }, 0, four},
        {"unlinking the middle joins the neighbours", four, onAllRows([](P& p) { return p.Unlink(2); }), 0,
         withCategory(four, {{1, -1, 3, 8}, {2, -2, -2, 8}, {3, 1, 4, 8}})},
        {"unlinking the only photo of a folder", {same(1, -1, -1, 8)}, onAllRows([](P& p) { return p.Unlink(1); }), 0,
         {{1, -2, -2, 8, -1, -1, 8}}},
        {"unlinking an unlinked photo rewrites only its row", {same(1, -2, -2, 8), same(2, -1, -1, 8)},
         onAllRows([](P& p) { return p.Unlink(1); }), 0, {same(1, -2, -2, 8), same(2, -1, -1, 8)}},
        {"unlinking a photo with predecessor -2 and successor -1", {same(1, -2, -1, 8)}, onAllRows([](P& p) { return p.Unlink(1); }),
         92, {{1, -2, -2, 8, -2, -1, 8}}},
        {"linking behind -1 with the folder makes a one-photo chain", {same(5, -2, -2, -10)},
         onAllRows([](P& p) { return p.LinkAfter(5, -1, 1, 9); }), 0, {{5, -1, -1, 9, -2, -2, -10}}},
        {"linking in front of the head", {same(1, -1, -1, 8), same(2, -2, -2, 8)}, onAllRows([](P& p) { return p.LinkBefore(2, 1); }),
         0, {{1, 2, -1, 8, -1, -1, 8}, {2, -1, 1, 8, -2, -2, 8}}},
        {"linking behind a missing photo", {same(1, -2, -2, 8)}, onAllRows([](P& p) { return p.LinkAfter(1, 77, 1, 8); }), 92,
         {same(1, -2, -2, 8)}},
    });
}

TEST(PhotoChains, CustomOrderMovesLeaveTheCategoryOrder)
{
    using P = CPhotoDataBase;
    // These moves write only the three custom columns. With the last argument 1 the listed photos
    // already stand at -2,-2 and are only linked: {3, 2} behind photo 1 gives 1-3-2. If the first
    // of them fails, as 42 does, the later ones stay unlinked, whereas the category block move
    // above still moved photo 2 beside the missing 42.
    runCases({
        {"photo 5 to the end of custom folder 8", {same(5, -1, -1, 3), {6, -2, -2, 3, -1, -1, 8}},
         [](P& p) { return p.MovePhotoToCustomFolderEnd(5, 8); }, 0, {{5, -1, -1, 3, 6, -1, 8}, {6, -2, -2, 3, -1, 5, 8}}},
        {"already unlinked photos to the end of a custom folder", {{1, -1, -1, 3, -1, -1, 8}, {2, -1, -1, 4, -2, -2, 4}, {3, -1, -1, 5, -2, -2, 5}},
         [](P& p) { return p.MovePhotosToCustomFolderEnd({3, 2}, 8, 1); }, 0,
         {{1, -1, -1, 3, -1, 3, 8}, {2, -1, -1, 4, 3, -1, 8}, {3, -1, -1, 5, 1, 2, 8}}},
        {"a failing link passes over the rest of an unlinked list", {{1, -1, -1, 3, -2, -2, 3}, {2, -1, -1, 4, -2, -2, 4}},
         [](P& p) { return p.MovePhotosToCustomFolderEnd({42, 1, 2}, 8, 1); }, 92,
         {{1, -1, -1, 3, -2, -2, 3}, {2, -1, -1, 4, -2, -2, 4}}},
        {"photo 3 in front of photo 1 in the custom order", {same(1, -1, 2, 8), same(2, 1, 3, 8), same(3, 2, -1, 8)},
         [](P& p) { return p.MovePhotoBeforeCustom(3, 1); }, 0,
         {{1, -1, 2, 8, 3, 2, 8}, {2, 1, 3, 8, 1, -1, 8}, {3, 2, -1, 8, -1, 1, 8}}},
        {"the custom order starts as a copy of the category order", {{1, -1, 2, 8, -2, -2, -10}, {2, 1, -1, 8, -2, -2, -10}},
         [](P& p) {
             // CopyCategoryToCustom works on a database that is already open, so this case opens
             // and closes it around the call. The close must come before the return, because
             // runCases expects no open database.
             p.OpenDatabase(p.PhotoDatabasePath(), true, false);
             const int rc = p.CopyCategoryToCustom();
             p.CloseDatabase();
             return rc;
         },
         0, {same(1, -1, 2, 8), same(2, 1, -1, 8)}},
    });
    // Without an open database the copy is refused with 26.
    CPhotoDataBase none;
    EXPECT_EQ(none.CopyCategoryToCustom(), 26);
}

TEST(PhotoChains, HidingAndRestoringPhotos)
{
    using P = CPhotoDataBase;
    struct V {
        qint32 v, hidden;
    };
    // Every value is tried three ways: hiding it, restoring the hidden value, and restoring a
    // value that isn't hidden, which must come back unchanged. Zero is included because its hidden
    // form is the bare offset 1073741824.
    for (const V& c : {V{12, kHidden12}, V{-1, kHiddenMinus1}, V{-2, -1073741826}, V{-10, -1073741834}, V{0, 1073741824}}) {
        EXPECT_EQ(P::HiddenFolderValue(c.v), c.hidden) << c.v;
        EXPECT_EQ(P::RestoredFolderValue(c.hidden), c.v) << c.v;
        EXPECT_EQ(P::RestoredFolderValue(c.v), c.v) << c.v;
    }
    // Photo 5 sits in the middle of category chain 4-5-6 and is alone in custom folder -1, so
    // hiding it exercises both a join of neighbours and a chain that becomes empty.
    const QList<R> start = {{4, -1, 5, 12, -2, -2, 3}, {5, 4, 6, 12, -1, -1, -1}, {6, 5, -1, 12, -2, -2, 3}};
    // Once 5 is hidden, 4 and 6 point at each other, and 5 has -2 in all its links and shifted
    // numbers in both folder columns. The shifted numbers are what restoring needs to find the
    // folders again. The old place isn't kept, so restoring gives 4-6-5 and not 4-5-6.
    const QList<R> hidden = {{4, -1, 6, 12, -2, -2, 3}, {5, -2, -2, kHidden12, -2, -2, kHiddenMinus1}, {6, 4, -1, 12, -2, -2, 3}};
    runCases({
        {"hiding photo 5 of folders 12 and -1", start, [](P& p) { return p.SetPhotosHidden({5}, 1); }, 0, hidden},
        {"restoring it puts it at the ends of both folders", hidden, [](P& p) { return p.SetPhotosHidden({5}, 0); }, 0,
         {{4, -1, 6, 12, -2, -2, 3}, {5, 6, -1, 12, -1, -1, -1}, {6, 4, 5, 12, -2, -2, 3}}},
        {"restoring a photo that is not hidden links nothing", start, [](P& p) { return p.SetPhotosHidden({5}, 0); }, 0, start},
        {"a missing photo is passed over", start, [](P& p) { return p.SetPhotosHidden({5, 99}, 1); }, 92, hidden},
    });
}

TEST(PhotoChains, NewPhotosWaitAtTheEndOfTheNewFolder)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    CDaoDatabase database;
    database.open(file);
    CPhotoDataBase p;
    // Both -1 results below stand for a refused call: no database to work on, or an empty file
    // name. Neither may leave a row behind, since the next photo is expected to get id 1.
    EXPECT_EQ(p.GetMaxPhotoId(), -1);  // no database, no folder
    EXPECT_EQ(p.AppendNewPhoto(nullptr, QStringLiteral("a")), -1);
    EXPECT_EQ(p.AppendNewPhoto(&database, QString()), -1);
    EXPECT_EQ(p.AppendNewPhoto(&database, QStringLiteral("DSC0001.JPG")), 1);
    EXPECT_EQ(p.AppendNewPhoto(&database, QStringLiteral("DSC0002.JPG")), 2);
    // With ids 1 and 2 stored the result is 3, so the function gives the next free id and not the
    // highest one in use. It can answer now because the object still holds the database passed to
    // AppendNewPhoto.
    EXPECT_EQ(p.GetMaxPhotoId(), 3);
    p.CloseDatabase();
    database.close();
    const QList<R> rows = readRows(file);
    // The second photo was linked behind the first in both orders, and both wait in folder -10.
    EXPECT_EQ(rows, (QList<R>{same(1, -1, 2, -10), same(2, 1, -1, -10)}));
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT MasterFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString(), QStringLiteral("DSC0002.JPG"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toInt(), -1);
}

TEST(PhotoChains, ANewPhotoJoinsTheEndsOfTheNewFolderAmongOtherRows)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    struct AppendCase {
        const char* name;
        QList<R> before, after;
    };
    // In the first case the category order is 5-3-7 and the custom order 7-5-3, so the new photo
    // 10 goes behind 7 in one and behind 3 in the other. In the second case 4 and 2 both look like
    // ends; 4 was written first and gets the successor. In the third case photo 1 is in -10 only
    // by its custom folder, so photo 2 starts a chain of its own in both orders.
    const AppendCase cases[] = {
        {"the ends are not the last rows; another folder's end is passed over",
         {{5, -1, 3, -10, 7, 3, -10}, {3, 5, 7, -10, 5, -1, -10}, {7, 3, -1, -10, -1, 5, -10}, same(9, -1, -1, 4)},
         {{3, 5, 7, -10, 5, 10, -10}, {5, -1, 3, -10, 7, 3, -10}, {7, 3, 10, -10, -1, 5, -10}, same(9, -1, -1, 4),
          {10, 7, -1, -10, 3, -1, -10}}},
        {"two ends left in the folder: the first row's takes it",
         {same(4, -1, -1, -10), same(2, -1, -1, -10)},
         {same(2, -1, -1, -10), same(4, -1, 5, -10), same(5, 4, -1, -10)}},
        {"a photo of another category folder ends no chain of the new folder", {{1, -1, -1, 3, -1, -1, -10}}, {{1, -1, -1, 3, -1, -1, -10}, same(2, -1, -1, -10)}},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeRows(file, c.before);
        CDaoDatabase database;
        database.open(file);
        CPhotoDataBase p;
        const qint32 id = p.AppendNewPhoto(&database, QStringLiteral("NEW.JPG"));
        p.CloseDatabase();
        database.close();
        // The new id is one above the highest existing one, so in the sorted list the new photo is
        // the last row.
        EXPECT_EQ(id, c.after.last().id);
        EXPECT_EQ(readRows(file), c.after);
    }
}

TEST(PhotoChains, AWalkEndsAtABrokenLink)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    struct WalkCase {
        const char* name;
        QList<R> rows;
        CPhotoDataBase::Order order;
        qint32 folder;
        int result;
        QList<qint32> ids;
    };
    // Ids gathered before a break are still delivered: 1-2-3 with 3 pointing back to 1 yields 1,
    // 2, 3 together with kChainBroken. A photo of another folder isn't added. A folder that has
    // photos but none with predecessor -1 gives 92 and no ids, while a folder without photos is a
    // normal empty result with 0.
    const WalkCase cases[] = {
        {"a sound chain", {same(3, 1, -1, 8), same(1, -1, 2, 8), same(2, 1, 3, 8), same(9, -1, -1, 7)}, CPhotoDataBase::Order::Category,
         8, 0, {1, 2, 3}},
        {"a loop back to a visited photo", {same(1, -1, 2, 8), same(2, 1, 3, 8), same(3, 2, 1, 8)}, CPhotoDataBase::Order::Category, 8,
         CPhotoDataBase::kChainBroken, {1, 2, 3}},
        {"a photo pointing at itself", {same(1, -1, 1, 8)}, CPhotoDataBase::Order::Category, 8, CPhotoDataBase::kChainBroken, {1}},
        {"a link to a missing photo", {same(1, -1, 2, 8), same(2, 1, 77, 8)}, CPhotoDataBase::Order::Category, 8,
         CPhotoDataBase::kChainBroken, {1, 2}},
        {"a link into another folder", {same(1, -1, 9, 8), same(9, -1, -1, 7)}, CPhotoDataBase::Order::Category, 8,
         CPhotoDataBase::kChainBroken, {1}},
        {"no head", {same(1, 2, 2, 8), same(2, 1, 1, 8)}, CPhotoDataBase::Order::Category, 8, 92, {}},
        {"an empty folder", {same(1, -1, -1, 8)}, CPhotoDataBase::Order::Category, 5, 0, {}},
        {"the custom order", {{1, -1, -1, 8, 2, -1, 4}, {2, -1, -1, 8, -1, 1, 4}}, CPhotoDataBase::Order::Custom, 4, 0, {2, 1}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeRows(file, c.rows);
        CPhotoDataBase p;
        p.SetFolder(work);
        QList<qint32> ids;
        EXPECT_EQ(p.ReadFolderChain(c.order, c.folder, &ids), c.result);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(PhotoChains, AMoveIsKeptBySaveAndUndoneByRollback)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    const QList<R> start = {same(1, -1, 2, 8), same(2, 1, 3, 8), same(3, 2, -1, 8)};
    writeRows(file, start);
    // Category order 2-1-3 after the committed move; the custom columns still say 1-2-3.
    const QList<R> moved = {{1, 2, 3, 8, -1, 2, 8}, {2, -1, 1, 8, 1, 3, 8}, {3, 1, -1, 8, 2, -1, 8}};
    {
        // The pool lives only in this block, so the file is read at the end after its transaction
        // has been closed.
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        CPhotoDataBase p;
        ASSERT_EQ(p.AttachDatabase(pool.GetDatabase(file)), 0);
        ASSERT_EQ(p.MovePhotoBefore(2, 1), 0);
        // Fixes the first move. Everything after this call belongs to a new transaction, which the
        // rollback below discards.
        ASSERT_EQ(pool.CommitAll(), 0);
        ASSERT_EQ(p.MovePhotosToFolderEnd({1, 2}, 9), 0);
        QList<qint32> ids;
        // The walk sees the uncommitted move because it runs on the same attached database.
        ASSERT_EQ(p.ReadFolderChain(CPhotoDataBase::Order::Category, 9, &ids), 0);
        EXPECT_EQ(ids, (QList<qint32>{1, 2}));
        ASSERT_EQ(pool.RollbackAll(), 0);
        ids.clear();
        // After the rollback the walk must find the committed order again, so nothing remembered
        // from the undone move may be used.
        ASSERT_EQ(p.ReadFolderChain(CPhotoDataBase::Order::Category, 8, &ids), 0);
        EXPECT_EQ(ids, (QList<qint32>{2, 1, 3}));
        EXPECT_EQ(p.GetDatabase(), pool.GetDatabase(file));  // the attached database stays attached
    }
    EXPECT_EQ(readRows(file), moved);
}

TEST(PhotoChains, MovesInALargeFolderFindEveryRow)
{
    // Past a few hundred rows the primitives find photos through a map of row positions.
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    constexpr int n = 600;
    QList<R> rows;
    for (int i = 1; i <= n; ++i) rows.append(same(i, i == 1 ? -1 : i - 1, i == n ? -1 : i + 1, 1));
    writeRows(file, rows);
    CDaoDatabasePool pool;  // one transaction: no file sync per row update
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    CPhotoDataBase p;
    ASSERT_EQ(p.AttachDatabase(pool.GetDatabase(file)), 0);
    // Folder 1 now runs 4, 5, ..., 600, 1, 2, 3. The next move takes 3 from the tail to the head,
    // giving 3, 4, 5, ..., 600, 1, 2.
    ASSERT_EQ(p.MovePhotosToFolderEnd({1, 2, 3}, 1), 0);
    ASSERT_EQ(p.MovePhotoBefore(3, 4), 0);
    ASSERT_EQ(p.MovePhotoToFolderEnd(300, 2), 0);
    // The unlinking isn't taken back when the target is missing, so 4 and 6 are neighbours
    // afterwards and 5 is in no chain.
    EXPECT_EQ(p.MovePhotoBefore(5, 4711), 92);  // 5 is unlinked, then the missing photo stops it
    QList<qint32> expected = {3, 4};
    // Starts at 6 because 5 was dropped, and leaves out 300, which is alone in folder 2 by now.
    for (int i = 6; i <= n; ++i)
        if (i != 300) expected << i;
    expected << 1 << 2;
    QList<qint32> ids;
    ASSERT_EQ(p.ReadFolderChain(CPhotoDataBase::Order::Category, 1, &ids), 0);
    EXPECT_EQ(ids, expected);
    ids.clear();
    ASSERT_EQ(p.ReadFolderChain(CPhotoDataBase::Order::Category, 2, &ids), 0);
    EXPECT_EQ(ids, QList<qint32>{300});
}
