// Filing one photo into the trees' folders on the small hand-filed work.
#include "photofiling.h"
#include "sorttreefixture.h"

#include <gtest/gtest.h>

using namespace sorttest;

namespace {
// Every test gets a new work of its own, so the moves made in one do not show in another. A fatal
// failure in SetUp keeps the test body from running on a work that did not open.
class PhotoFiling : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.ok()); }
    qint32 column(const char* name, qint32 photo)
    {
        const QList<qint32> v = work.ints(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = %2").arg(QLatin1String(name)).arg(photo));
        // -99 marks a missing row; it differs from the values the tests expect in these columns,
        // such as 0, so a lost photo cannot pass as a filed one.
        return v.isEmpty() ? -99 : v.first();
    }
    SortTreeWork work;
};
}  // namespace

TEST_F(PhotoFiling, ReadsTheClassificationFolderAndTheTrash)
{
    EXPECT_EQ(GetPhotoAssortFolder(work.folder(), 1), 2);
    // Photo 5 is in the trash, which is stored as folder -2. A folder that cannot be read gives -1
    // below, so the two cases stay apart.
    EXPECT_EQ(GetPhotoAssortFolder(work.folder(), 5), -2);
    EXPECT_TRUE(IsPhotoInTrash(work.folder(), 5));
    EXPECT_FALSE(IsPhotoInTrash(work.folder(), 1));
    const QString missing = work.folder() + QStringLiteral("/nowhere");
    EXPECT_EQ(GetPhotoAssortFolder(missing, 1), -1);
    EXPECT_FALSE(IsPhotoInTrash(missing, 5));
}

TEST_F(PhotoFiling, MovesReportTheirFailures)
{
    const QString missing = work.folder() + QStringLiteral("/nowhere");
    EXPECT_NE(MovePhotoBeforeInFolder(missing, 1, 2, 2), 0);  // no Photo.mdb is a failure, not success
    EXPECT_NE(MovePhotoToAssortFolder(missing, 1, 3), 0);
    EXPECT_NE(MovePhotoToCustomFolder(missing, 1, 11), 0);
    EXPECT_NE(SetPhotoPositionFolder(work.folder(), 999, 1), 0);  // no such photo

    // From here the steps build on each other. Photo 1 goes behind photo 4 in folder 3, then photo
    // 2 is put before photo 4, which leaves the order 2, 4, 1.
    ASSERT_EQ(MovePhotoToAssortFolder(work.folder(), 1, 3), 0);
    EXPECT_EQ(column("FolderIDAssort", 1), 3);
    EXPECT_EQ(column("PrePhotoID", 1), 4);  // behind photo 4, the folder's only photo
    ASSERT_EQ(MovePhotoBeforeInFolder(work.folder(), 2, 4, 3), 0);
    EXPECT_EQ(column("FolderIDAssort", 2), 3);
    EXPECT_EQ(column("NextPhotoID", 2), 4);
    // Custom and position folders have columns of their own beside FolderIDAssort, so each call is
    // checked in its own column.
    ASSERT_EQ(MovePhotoToCustomFolder(work.folder(), 1, 11), 0);
    EXPECT_EQ(column("FolderIDCustom", 1), 11);
    ASSERT_EQ(SetPhotoPositionFolder(work.folder(), 4, 2), 0);
    EXPECT_EQ(column("FolderIDPosition", 4), 2);
}

TEST_F(PhotoFiling, FindsFoldersByExactName)
{
    struct Case {
        QStringList names;
        bool found;
        // One id per name, with 0 from the first level not found: 工種A is 1, 区分Y is missing, so 細別
        // below it is 0 as well.
        QList<qint32> ids;
    };
    const Case cases[] = {
        {{QStringLiteral("工種A"), QStringLiteral("区分X")}, true, {1, 2}},
        {{QStringLiteral("工種A"), QStringLiteral("区分Y"), QStringLiteral("細別")}, false, {1, 0, 0}},
        {{QStringLiteral("工種a")}, false, {0}},  // binary comparison
        {{QStringLiteral("工種B' OR '1'='1")}, false, {0}},  // a name is a value, never SQL
    };
    for (const Case& c : cases) {
        QList<qint32> ids;
        EXPECT_EQ(FindCategoryFolderPath(work.folder(), c.names, &ids), c.found) << c.names.join(u'/').toStdString();
        EXPECT_EQ(ids, c.ids);
    }
    qint32 id = 0;
    EXPECT_TRUE(FindPointFolder(work.folder(), QStringLiteral("P2"), &id));
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(FindPointFolder(work.folder(), QStringLiteral("p2"), &id));
    EXPECT_FALSE(FindPointFolder(work.folder(), QStringLiteral("P2\" OR \"\"=\""), &id));
}

TEST_F(PhotoFiling, DatesAndDateKeys)
{
    const PhotoDateRecord may7{2024, 5, 7, 13, 30, 0};
    // The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte, so keys
    // sort by date; the time of day is dropped. For 2024/5/7 that is 132644864 + 1280 + 7 =
    // 132646151.
    EXPECT_EQ(MakeDateKey(may7), (2024 << 16) | (5 << 8) | 7);
    EXPECT_EQ(FormatDateKey(MakeDateKey(may7)), QStringLiteral("2024/5/7"));
    // A negative key is a folder marker such as the trash, not a date, and has to split into year
    // 0.
    EXPECT_EQ(SplitDateKey(-2).year, 0);
    EXPECT_EQ(SplitDateKey(MakeDateKey(may7)).day, 7);

    EXPECT_FALSE(AddPhotoDate(work.folder(), may7));  // added
    EXPECT_TRUE(AddPhotoDate(work.folder(), may7));   // there already
    // The work starts with one date row; the first call adds the second and the repeated call adds
    // none.
    EXPECT_EQ(work.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_MNG_PHOTO_DATE"), QStringLiteral("PhotoDate.mdb")), QList<qint32>{2});

    // FolderIDDate keeps what the photo database stores: 0 in the date tree, not the key.
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDDate = -2 WHERE PhotoID = 3"));
    ASSERT_EQ(SetPhotoDateFolder(work.folder(), 3, may7), 0);
    // The row held -2 just before, so a 0 here can only come from the call.
    EXPECT_EQ(column("FolderIDDate", 3), 0);
}
