// Saving and loading the item editor's rows on a real album's Photo.mdb: single and multi-value
// items, a reference drawing, typed dates, removed rows, and the input histories.
#include "albumfixture.h"
#include "daorecordsetex.h"
#include "itemdefinitiontable.h"
#include "photoitemsaver.h"

#include <gtest/gtest.h>

using namespace PhotoItemRows;

namespace {
// Loads the item definitions from the album's standard folder and key, then builds a fresh row
// list for each call of rows(). The tests declare it before the saver, since the saver is given a
// pointer to defs, and locals are destroyed in reverse order.
struct Editor {
    explicit Editor(const album::Album& a)
    {
        defs.SetStandardFolder(a.standardFolder());
        defs.SetStandardKey(a.standard());
        EXPECT_EQ(defs.LoadDefinitions(), 0);
    }
    QList<PhotoItemRow> rows(int kind) { return MakeRows(defs, BuildItemList(defs, kind)); }
    // k counts from the item's first row and is not checked here, so it must stay below RowCountOf
    // for that item. The reference points into the caller's list and does not survive a change of
    // the list's size.
    PhotoItemRow& at(QList<PhotoItemRow>& rows, qint32 id, int k = 0) { return rows[FirstRowOf(rows, id) + k]; }
    CItemDefinitionTable defs;
};
}  // namespace

TEST(PhotoItemSaver, SaveThenLoadAgain)
{
    album::Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName) VALUES (7, 'P7.JPG')"));
    Editor e(a);
    CPhotoItemSaver saver(&e.defs, a.folder());

    QList<PhotoItemRow> rows = e.rows(kPhoto);
    ASSERT_TRUE(saver.LoadValues(7, 1, &rows));
    // Item 250 takes several values and gets three rows although nothing is stored yet. Two are
    // filled below, and the third stays empty to show that empty rows are not saved.
    ASSERT_EQ(RowCountOf(rows, FirstRowOf(rows, 250)), 3);
    e.at(rows, 4).value = QStringLiteral("足場工 全景");
    e.at(rows, 6).value = QStringLiteral("2024-02-29");
    e.at(rows, 250, 0).value = QStringLiteral("一");
    e.at(rows, 250, 1).value = QStringLiteral("二");
    const CPhotoItemSaver::SaveResult r = saver.SaveValues(7, 1, &rows, {});
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.failedRows.isEmpty());
    // Four rows are items 4 and 6 plus the two filled rows of 250; the empty third row does not
    // count as changed.
    EXPECT_EQ(r.changedRows.size(), 4);
    // An entry is the row's key, then "=" and the value. The path in these keys is -1, the one a
    // row has before it is stored; the save then puts the new number into the row itself, as the
    // next check shows.
    EXPECT_EQ(r.added, (QStringList{QStringLiteral("250@-1#0=一"), QStringLiteral("250@-1#1=二")}));
    EXPECT_EQ(e.at(rows, 250, 1).path, QStringLiteral("2"));
    EXPECT_EQ(e.at(rows, 250, 2).path, QStringLiteral("-1"));  // empty, not stored

    QList<PhotoItemRow> again = e.rows(kPhoto);
    ASSERT_TRUE(saver.LoadValues(7, 1, &again));
    EXPECT_EQ(e.at(again, 4).value, QStringLiteral("足場工 全景"));
    // The date was typed with hyphens and comes back as eight digits, in both value and loaded.
    EXPECT_EQ(e.at(again, 6).value, QStringLiteral("20240229"));
    EXPECT_EQ(e.at(again, 6).loaded, QStringLiteral("20240229"));
    EXPECT_EQ(e.at(again, 250, 1).value, QStringLiteral("二"));
    EXPECT_EQ(e.at(again, 250, 1).path, QStringLiteral("2"));
    EXPECT_EQ(RowCountOf(again, FirstRowOf(again, 250)), 3);

    // A removed value row goes from its table at the save.
    const QString key = CPhotoItemSaver::RowKey(again, FirstRowOf(again, 250), 1);
    EXPECT_EQ(key, QStringLiteral("250@1#0"));
    // A removal is passed in the same form as an added entry, key and old value. The list still
    // holds the row for 一, yet only 二 remains in the table, so a row named as removed is not
    // written back.
    ASSERT_TRUE(saver.SaveValues(7, 1, &again, {key + QStringLiteral("=一")}).opened);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_KOUSYU_YOBI WHERE PhotoID = 7")).toInt(), 1);

    // After the pool is discarded the unsaved work is gone.
    a.reopen();
    QList<PhotoItemRow> discarded = e.rows(kPhoto);
    ASSERT_TRUE(saver.LoadValues(7, 1, &discarded));
    // LoadValues still returns true with item 4 empty, so its result alone does not tell that
    // values were found.
    EXPECT_EQ(e.at(discarded, 4).value, QString());
}

TEST(PhotoItemSaver, ImpossibleDatesAreNotWritten)
{
    album::Album a(album::kIssueYears.first());
    ASSERT_TRUE(a.ok());
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ID_6) VALUES (3, 'P3.JPG', '2023-05-01')"));
    Editor e(a);
    CPhotoItemSaver saver(&e.defs, a.folder());
    QList<PhotoItemRow> rows = e.rows(kPhoto);
    ASSERT_TRUE(saver.LoadValues(3, 1, &rows));
    EXPECT_EQ(e.at(rows, 6).value, QStringLiteral("20230501"));
    // The first two name a day and a month that do not exist, the third has a one-digit month and
    // day, and the last has no digits at all.
    for (const char* bad : {"20230231", "2023-13-01", "2023/5/1", "abcdefgh"}) {
        e.at(rows, 6).value = QString::fromUtf8(bad);
        const CPhotoItemSaver::SaveResult r = saver.SaveValues(3, 1, &rows, {});
        // Failed rows are reported by their index in the list, not by item id.
        EXPECT_EQ(r.failedRows, (QList<int>{FirstRowOf(rows, 6)})) << bad;
    }
    QList<PhotoItemRow> again = e.rows(kPhoto);
    ASSERT_TRUE(saver.LoadValues(3, 1, &again));
    EXPECT_EQ(e.at(again, 6).value, QStringLiteral("20230501"));

    DbDateTime d;
    EXPECT_TRUE(CPhotoItemSaver::ParseDate(QStringLiteral("2024/02/29"), &d));
    EXPECT_EQ(std::tuple(d.year, d.month, d.day), std::tuple(2024, 2, 29));
    // An empty text parses successfully into a null date, so clearing a date field is no error. d
    // still held 2024-02-29 from the call above, which proves that it is overwritten.
    EXPECT_TRUE(CPhotoItemSaver::ParseDate(QString(), &d));
    EXPECT_TRUE(d.isNull());
}

TEST(PhotoItemSaver, ReferenceDrawingRowsAreThoseOfTheDrawing)
{
    album::Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName) VALUES (7, 'P7.JPG')"));
    // Drawings 1 and 2 get files P7_2.jpg and P7_3.jpg: the number in the file name is one above
    // the drawing's own, because 1 is the photo itself. LoadValues, SaveValues and RowKey count
    // the same way, so 3 means drawing 2.
    for (int n : {1, 2})
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (7, ?, ?, ?)"),
               {n, QStringLiteral("P7_%1.jpg").arg(n + 1), QStringLiteral("図%1").arg(n)});
    Editor e(a);
    CPhotoItemSaver saver(&e.defs, a.folder());
    QList<PhotoItemRow> rows = e.rows(kDrawing);
    ASSERT_TRUE(saver.LoadValues(7, 3, &rows));  // drawing 2
    EXPECT_EQ(e.at(rows, 9).value, QStringLiteral("図2"));
    EXPECT_EQ(e.at(rows, 9).path, QStringLiteral("2"));
    EXPECT_EQ(CPhotoItemSaver::RowKey(rows, FirstRowOf(rows, 9), 3), QStringLiteral("9@2#0"));
    e.at(rows, 9).value = QStringLiteral("平面図");
    e.at(rows, 1141).value = QStringLiteral("平面図.jpg");
    const CPhotoItemSaver::SaveResult r = saver.SaveValues(7, 3, &rows, {});
    EXPECT_EQ(r.changedRows.size(), 2);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7 AND No_101136 = 2")).toString(),
              QStringLiteral("平面図"));
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7 AND No_101136 = 1")).toString(),
              QStringLiteral("図1"));
    // Still two records: the save changed drawing 2 in place and added none.
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7")).toInt(), 2);
}

TEST(PhotoItemSaver, InputHistoriesKeepTwentyNewestFirst)
{
    album::Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    QStringList entries;
    for (int i = 1; i <= 25; ++i) entries << QStringLiteral("題名%1").arg(i);
    ASSERT_EQ(CPhotoItemSaver::StoreInputHistory(a.folder(), 4, entries.join(u'\t')), 0);
    // A second item's history is stored so that clearing item 4 below can be shown to leave it
    // alone.
    ASSERT_EQ(CPhotoItemSaver::StoreInputHistory(a.folder(), 5, QStringLiteral("起点\t終点")), 0);
    QString back;
    ASSERT_EQ(CPhotoItemSaver::LoadInputHistory(a.folder(), 4, &back), 0);
    // The first twenty of the 25 entries survive, 題名1 to 題名20. The cut is made at the end of the
    // list, so a caller has to put the newest entry first.
    EXPECT_EQ(back, entries.mid(0, 20).join(u'\t'));
    // Storing an empty text clears the history. back still holds twenty entries at this point, so
    // the next load must overwrite it.
    ASSERT_EQ(CPhotoItemSaver::StoreInputHistory(a.folder(), 4, QString()), 0);
    ASSERT_EQ(CPhotoItemSaver::LoadInputHistory(a.folder(), 4, &back), 0);
    EXPECT_EQ(back, QString());
    ASSERT_EQ(CPhotoItemSaver::LoadInputHistory(a.folder(), 5, &back), 0);
    EXPECT_EQ(back, QStringLiteral("起点\t終点"));
}

TEST(PhotoItemSaver, WithoutTheDatabaseNothingIsLoadedOrSaved)
{
    CItemDefinitionTable defs;
    CPhotoItemSaver saver(&defs, QStringLiteral("/nonexistent/album"));
    QList<PhotoItemRow> rows(1);
    rows[0].itemId = 4;
    rows[0].value = QStringLiteral("x");
    EXPECT_FALSE(saver.LoadValues(7, 1, &rows));
    EXPECT_FALSE(saver.SaveValues(7, 1, &rows, {}).opened);
    // A failed load leaves the caller's rows as they were, so text already typed is not lost.
    EXPECT_EQ(rows[0].value, QStringLiteral("x"));
}
