// The photo list over a real album: filling, the in-place refresh, thumbnails, marks.
#include "messagebox.h"
#include "panemessages.h"
#include "photolistfixture.h"
#include "photolistloader.h"

#include <gtest/gtest.h>

#include <vector>

#include <QDir>
#include <QScrollBar>

using namespace listtest;

namespace {

void relink(PhotoListWork& w, qint32 folder, const QList<int>& ids)
{
    for (qsizetype i = 0; i < ids.size(); ++i)
        w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = ?, PrePhotoID = ?, NextPhotoID = ? WHERE PhotoID = ?"),
                              {folder, i ? ids[i - 1] : -1, i + 1 < ids.size() ? ids[i + 1] : -1, ids[i]});
}

}  // namespace

TEST(PhotoListView, FillsTheFolderInChainOrderWithTitlesAndMarks)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(7, {3, 1, 2});
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0, AlubmAttached = 1, NecessaryItemInput = 0 WHERE PhotoID = 1"));
    w.doc.SetThumbnailTextMode(4);
    auto list = w.makeList();
    list->LoadFolder(7, w.folder(), 0);
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({3, 1, 2}));
    EXPECT_EQ(list->RowIds(), QList<qint32>({3, 1, 2}));
    EXPECT_EQ(list->GetRowText(0, 0), QStringLiteral("写真 3"));
    EXPECT_EQ(list->GetRowText(1, 2), QStringLiteral("1101"));  // submitted, incomplete, no drawings, in the album
    EXPECT_EQ(list->GetRowText(0, 2), QStringLiteral("2000"));
    EXPECT_EQ(list->GetRowText(2, 3), w.smallPath(2));
    EXPECT_TRUE(list->GetWorkFolder().endsWith(u'/'));
    // The folder shown already is not loaded again unless forced.
    list->SetRowText(0, 0, QStringLiteral("x"));
    list->LoadFolder(7, w.folder(), 0);
    EXPECT_FALSE(list->IsFilling());
    EXPECT_EQ(list->GetRowText(0, 0), QStringLiteral("x"));
    list->ReloadFolder();
    list->FinishFill();
    EXPECT_EQ(list->GetRowText(0, 0), QStringLiteral("写真 3"));
}

// A chain folder is read as its ids first and its records as the fill reaches them: the ids and
// codes are those of the one-query read, broken chains included, and a photo deleted between the
// two reads is left out.
TEST(PhotoListLoader, ChainIdsAndRecordsMatchTheWholeFolderRead)
{
    struct Case {
        const char* name;
        const char* sql;  // the change made to the folder 7 chain 3, 1, 2, 4
    };
    const Case cases[] = {
        {"intact", ""},
        {"a link out of the folder", "UPDATE TBL_PHOTO_MAIN SET NextPhotoID = 99 WHERE PhotoID = 1"},
        {"a loop", "UPDATE TBL_PHOTO_MAIN SET NextPhotoID = 3 WHERE PhotoID = 2"},
        {"no head", "UPDATE TBL_PHOTO_MAIN SET PrePhotoID = 4 WHERE PhotoID = 3"},
        {"ends early", "UPDATE TBL_PHOTO_MAIN SET NextPhotoID = -1 WHERE PhotoID = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoListWork w;
        ASSERT_TRUE(w.ok());
        w.addFolder(7, {3, 1, 2, 4}, false);
        if (*c.sql) w.database()->execute(QString::fromLatin1(c.sql));
        QList<PhotoListRecord> whole;
        const int wholeCode = CPhotoListLoader::LoadPhotos(w.folder(), 0, 7, &whole);
        QList<qint32> ids, wholeIds;
        for (const PhotoListRecord& r : whole) wholeIds << r.PhotoID;
        EXPECT_EQ(CPhotoListLoader::LoadChainIds(w.folder(), 0, 7, &ids), wholeCode);
        EXPECT_EQ(ids, wholeIds);
        QList<PhotoListRecord> records;
        EXPECT_EQ(CPhotoListLoader::LoadRecords(w.folder(), 0, ids, &records), 0);
        EXPECT_EQ(records, whole);
    }
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(7, {3, 1, 2}, false);
    QList<qint32> ids;
    ASSERT_EQ(CPhotoListLoader::LoadChainIds(w.folder(), 0, 7, &ids), 0);
    w.database()->execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN WHERE PhotoID = 1"));
    QList<PhotoListRecord> records;
    EXPECT_EQ(CPhotoListLoader::LoadRecords(w.folder(), 0, ids, &records), 0);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].PhotoID, 3);
    EXPECT_EQ(records[1].PhotoID, 2);
    EXPECT_EQ(CPhotoListLoader::LoadChainIds(w.folder(), 2, 7, &ids), 2) << "dates are no chain";
}

TEST(PhotoListView, RefreshEditsTheRowsInPlace)
{
    struct Case {
        const char* name;
        QList<int> before;
        QList<int> after;  // the folder's new chain
        QList<int> made;   // rows made anew (no thumbnail yet); the others are kept
    };
    const Case cases[] = {
        {"unchanged", {1, 2, 3, 4}, {1, 2, 3, 4}, {}},
        {"one removed", {1, 2, 3, 4}, {1, 3, 4}, {}},
        {"one added", {1, 2, 3, 4}, {1, 2, 9, 3, 4}, {9}},
        {"moved later", {1, 2, 3, 4}, {1, 3, 4, 2}, {2}},
        {"moved earlier", {1, 2, 3, 4}, {1, 4, 2, 3}, {2, 3}},
        {"appended", {1, 2}, {1, 2, 9, 10}, {9, 10}},
        {"first changed", {1, 2, 3}, {2, 1, 3}, {1, 2, 3}},
        {"emptied", {1, 2, 3}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoListWork w;
        ASSERT_TRUE(w.ok());
        w.addFolder(5, c.before);
        QList<int> spare;
        for (int id : c.after)
            if (!c.before.contains(id)) spare << id;
        if (!spare.isEmpty()) w.addFolder(99, spare);
        auto list = w.makeList();
        list->LoadFolder(5, w.folder(), 0);
        list->FinishFill();
        ASSERT_EQ(rowIds(*list), QList<qint32>(c.before.begin(), c.before.end()));
        // Mark every row's thumbnail so that kept rows can be told from new ones.
        QPixmap pm(100, 100);
        pm.fill(Qt::red);
        for (int r = 0; r < list->count(); ++r) list->StoreRowBitmap(r, 1, pm);

        for (int id : c.before)
            if (!c.after.contains(id)) w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = 6 WHERE PhotoID = ?"), {id});
        relink(w, 5, c.after);
        list->RefreshList(0);
        list->FinishFill();
        // Compared as vectors: Qt's list equality hands memcmp a null pointer for an empty list.
        const std::vector<qint32> expected(c.after.begin(), c.after.end());
        const QList<qint32> shown = rowIds(*list), ids = list->RowIds();
        EXPECT_EQ(std::vector<qint32>(shown.begin(), shown.end()), expected);
        EXPECT_EQ(std::vector<qint32>(ids.begin(), ids.end()), expected);
        for (int r = 0; r < list->count(); ++r) {
            const bool kept = !c.made.contains(list->GetRowPhotoId(r));
            EXPECT_EQ(list->GetRowBitmap(r) == 1, kept) << "row " << r;
        }
        list->StopThumbnailThread(0);
    }
}

TEST(PhotoListView, RefusedSmallImagesKeepRowsAndIdsInStep)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(4, {1, 2, 3, 4});
    // A PNG small image is not listed; a photo without one is listed, shows the placeholder and
    // cannot be selected.
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ThumbnailFileName = 'S_P2_1.PNG' WHERE PhotoID = 2"));
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ThumbnailFileName = '' WHERE PhotoID = 3"));
    auto list = w.makeList();
    list->LoadFolder(4, w.folder(), 0);
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({1, 3, 4}));
    EXPECT_EQ(list->RowIds(), QList<qint32>({1, 3, 4}));
    EXPECT_EQ(list->QueryCount(), 4);
    EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsSelectable);
    // The refresh walks the same rows: nothing changes.
    list->RefreshList(0);
    list->FinishFill();
    EXPECT_EQ(list->RowIds(), QList<qint32>({1, 3, 4}));
    // A message for photo 4 finds its row.
    EXPECT_EQ(list->FindRow(4), 2);
}

TEST(PhotoListView, AChainBatchWithNothingToShowDoesNotEndTheFill)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    // The chain's first 60 photos have PNG small images: the first read-ahead batch (a small
    // window's worth) yields no row.
    QList<int> ids;
    for (int id = 1; id <= 64; ++id) ids << id;
    w.addFolder(5, ids, false);
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ThumbnailFileName = 'S_P.PNG' WHERE PhotoID <= 60"));
    auto list = w.makeList(0, QSize(240, 180));
    ASSERT_LT(list->GetSlotCount(), 60);
    list->LoadFolder(5, w.folder(), 0);
    list->FinishFill();
    const QList<qint32> expected(ids.begin() + 60, ids.end());
    EXPECT_EQ(rowIds(*list), expected);
    EXPECT_EQ(list->RowIds(), expected);
    list->StopThumbnailThread(0);
}

TEST(PhotoListView, ABrokenChainListsUpToTheBreakAndSaysSoOnce)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(3, {1, 2, 3, 4});
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET NextPhotoID = 77 WHERE PhotoID = 2"));
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    auto list = w.makeList();
    list->LoadFolder(3, w.folder(), 0);
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({1, 2}));
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.contains(QStringLiteral("並び順が壊れています")));
    // Refreshing the same folder does not say it again; showing it anew does.
    list->RefreshList(0);
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({1, 2}));
    EXPECT_EQ(MessageBoxScript::shown().size(), 1);
    list->ReloadFolder();
    list->FinishFill();
    EXPECT_EQ(MessageBoxScript::shown().size(), 2);
    MessageBoxScript::clear();
}

TEST(PhotoListView, WorkerDrawsTheVisibleRowsAndBadFilesShowThePlaceholder)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    QList<int> ids;
    for (int i = 1; i <= 40; ++i) ids << i;
    w.addFolder(2, ids);
    QFile::resize(w.smallPath(2), 0);                                              // zero bytes
    QFile::remove(w.smallPath(3));                                                 // missing
    picturetest::writeFile(w.smallPath(4), picturetest::readFile(w.smallPath(5)).left(300));  // truncated
    picturetest::writeFile(w.smallPath(6), "plain text");                         // no picture
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    auto visibleDone = [&] {
        for (int r = list->GetTopRow(); r < list->count() && list->IsRowVisible(r, list->count()); ++r)
            if (list->GetRowBitmap(r) == 0) return false;
        return true;
    };
    ASSERT_TRUE(waitFor(visibleDone));
    EXPECT_EQ(list->GetRowBitmap(0), 1);
    for (int r : {1, 2, 3, 5}) EXPECT_EQ(list->GetRowBitmap(r), -1) << r;
    EXPECT_EQ(list->GetRowBitmap(4), 1);
    EXPECT_EQ(list->RowPixmap(0).size(), QSize(100, 100));
    // Rows below the screen wait until they are scrolled to.
    EXPECT_EQ(list->GetRowBitmap(39), 0);
    list->scrollToItem(list->item(39));
    ASSERT_TRUE(waitFor([&] { return list->GetRowBitmap(39) == 1; }));

    // An edited photo gets its new small image at once.
    picturetest::saveJpeg(drawnPhoto(500), w.smallPath(2), 85);
    SendMessageTo(list.get(), UM_PHOTOEDITED, 2, 0);
    EXPECT_EQ(list->GetRowBitmap(1), 1);
    list->StopThumbnailThread(0);
}

// A two-colour photo (a 1-bit palette PNG, as a scanner or a drawing program saves one) is shown in
// the list in its colours: the small image the import keeps of a small one is such a PNG, and the
// list reads it scaled to its cell.
TEST(PhotoListView, ATwoColourPictureIsShownInItsColours)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2});
    ASSERT_TRUE(picturetest::twoColours(QSize(400, 300)).save(w.smallPath(1), "PNG"));
    ASSERT_TRUE(picturetest::isTwoColourPng(picturetest::readFile(w.smallPath(1))));
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    ASSERT_TRUE(waitFor([&] { return list->GetRowBitmap(0) != 0; }));
    ASSERT_EQ(list->GetRowBitmap(0), 1);
    // Fitted into the 100 x 100 cell: 100 x 75, its halves left and right of the middle.
    const QImage shown = list->RowPixmap(0).toImage();
    ASSERT_EQ(shown.size(), QSize(100, 100));
    for (int y : {20, 45, 70}) {
        const QColor left = picturetest::meanAround(shown, 20, y), right = picturetest::meanAround(shown, 76, y);
        EXPECT_TRUE(picturetest::near(left.rgb(), picturetest::kTwoColourLeft)) << left.name().toStdString();
        EXPECT_TRUE(picturetest::near(right.rgb(), picturetest::kTwoColourMean)) << right.name().toStdString();
    }
    list->StopThumbnailThread(0);
}

TEST(PhotoListView, MarkMessagesChangeTheCodes)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2, 3});
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    SendMessageTo(list.get(), UM_SETSUBMITMARK, 2, 1);
    SendMessageTo(list.get(), UM_SETINCOMPLETEMARK, 3, 1);
    EXPECT_EQ(list->GetRowText(1, 2), QStringLiteral("1000"));
    EXPECT_EQ(list->GetRowText(2, 2), QStringLiteral("2100"));
    // Kind 4 only clears the album mark; nothing is refreshed.
    const QString ids = QStringLiteral("1,3,");
    list->SetRowText(0, 2, QStringLiteral("2001"));
    SendMessageTo(list.get(), UM_ALBUMPHOTOSCHANGED, 4, reinterpret_cast<qintptr>(&ids));
    EXPECT_EQ(list->GetRowText(0, 2), QStringLiteral("2000"));
    EXPECT_FALSE(list->IsFilling());
    // Reference drawings and the input flag are read back from the photo's row.
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ExistReferencePic = 1, NecessaryItemInput = 0 WHERE PhotoID = 1"));
    SendMessageTo(list.get(), UM_PHOTOFLAGSCHANGED, 1, 0);
    EXPECT_EQ(list->GetRowText(0, 2), QStringLiteral("2110"));
    list->StopThumbnailThread(0);
}

TEST(PhotoListView, ScreenshotsAtEachThumbnailSize)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    QList<int> ids;
    for (int i = 1; i <= 12; ++i) ids << i;
    w.addFolder(2, ids);
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0 WHERE PhotoID IN (1, 2, 5)"));
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1, ExistReferencePic = 1 WHERE PhotoID = 2"));
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET NecessaryItemInput = 0 WHERE PhotoID IN (3, 4)"));
    QFile::remove(w.smallPath(7));
    w.doc.SetThumbnailTextMode(4);
    auto list = w.makeList(0, QSize(900, 640));
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    const int sizes[] = {100, 200, 400};
    for (int index = 0; index < 3; ++index) {
        list->SetThumbnailSizeIndex(index);
        EXPECT_EQ(list->thumbnailSize(), QSize(sizes[index], sizes[index]));
        auto visibleDone = [&] {
            for (int r = list->GetTopRow(); r < list->count() && list->IsRowVisible(r, list->count()); ++r)
                if (list->GetRowBitmap(r) == 0) return false;
            return true;
        };
        ASSERT_TRUE(waitFor(visibleDone));
        list->item(1)->setSelected(true);
        list->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/photo_list_%1.png").arg(sizes[index]));
    }
    list->StopThumbnailThread(0);
}

TEST(PhotoListView, DragAutoScrollStartsAfterARestAndStopsAtTheEnd)
{
    CAPhotoViewEx list;
    list.resize(400, 300);
    list.show();
    for (int r = 0; r < 200; ++r) list.InsertRow(r, QString::number(r));
    list.Relayout();
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(100);
    const int h = list.viewport()->height();
    struct Step {
        int y;
        qint64 rested;
        int scrolled;
    } steps[] = {
        {20, 100, 0},       // not rested long enough
        {20, 400, -30},     // rested: scrolls by the depth in the top band
        {20, 0, -30},       // and goes on without resting again
        {150, 0, 0},        // outside the bands nothing moves
        {h - 10, 0, 40},    // the bottom band scrolls down
        {10, 0, -40},
        {10, 0, -40},       // 100 - 30 - 30 + 40 - 40 - 40 = 0: the top
        {10, 0, 0},         // at the top it stops ...
        {h - 10, 0, 0},     // ... until the cursor rests again
        {h - 10, 400, 40},
    };
    for (const Step& s : steps) EXPECT_EQ(list.DragAutoScroll(QPoint(50, s.y), s.rested), s.scrolled) << s.y << " " << s.rested;
}
