// Moving the photos whose item values match into folders, on a real album of each shipped
// edition through the pool.
#include "photofoldermatch.h"
#include "pooledalbum.h"

#include <gtest/gtest.h>

namespace {

using album::PooledAlbum;

// The same folder number and links go into both the category and the custom order, so one call
// places a photo in two trees. With the default links of -1 on both sides the photo is the only
// member of its chain.
QVariantMap row(qint32 folder, const QString& level19, qint32 pre = -1, qint32 next = -1)
{
    return {{QStringLiteral("FolderIDAssort"), folder}, {QStringLiteral("PrePhotoID"), pre},
            {QStringLiteral("NextPhotoID"), next},      {QStringLiteral("FolderIDCustom"), folder},
            {QStringLiteral("PrePhotoIDCustom"), pre},  {QStringLiteral("NextPhotoIDCustom"), next},
            {QStringLiteral("FolderIDPosition"), 1},    {QStringLiteral("FolderIDDate"), 0},
            {QStringLiteral("ID_19"), level19}};
}

QVariantMap merged(QVariantMap m, const QVariantMap& more)
{
    // Inserting a map overwrites keys that are already there, so the values in `more` win: photo 2
    // below ends up with FolderIDPosition -2 instead of the 1 set by row().
    m.insert(more);
    return m;
}

}  // namespace

TEST(PhotoFolderMatch, MovesPhotosByTheirItemValues)
{
    for (const QString& edition : album::kIssueYears) {
        SCOPED_TRACE(edition.toStdString());
        PooledAlbum a(edition);
        ASSERT_TRUE(a.ok());
        const qint32 hidden3 = CPhotoDataBase::HiddenFolderValue(3);
        a.addPhoto(1, merged(row(3, QStringLiteral("工事")), {{QStringLiteral("ID_18"), QStringLiteral("施工状況写真")}}));
        a.addPhoto(2, merged(row(-2, QStringLiteral("工事")), {{QStringLiteral("FolderIDPosition"), -2}, {QStringLiteral("FolderIDDate"), -2}}));
        a.addPhoto(3, row(4, QStringLiteral("測量")));
        a.addPhoto(4, merged(row(5, QStringLiteral("工事")), {{QStringLiteral("PhotoFileName"), QStringLiteral("")}}));
        a.addPhoto(5, merged(row(hidden3, QStringLiteral("工事")), {{QStringLiteral("ID_5"), QStringLiteral("No.1 \"左岸\"")}}));
        a.addPhoto(6, row(7, QStringLiteral("")));
        // Reads the chain through a separate object on the same album folder, so the moves made by
        // `m` must be visible there although nothing has been committed yet.
        auto readChain = [&](qint32 folder, bool custom) {
            CPhotoDataBase p;
            p.SetFolder(a.folder());
            QList<qint32> out;
            EXPECT_EQ(p.ReadFolderChain(custom ? CPhotoDataBase::Order::Custom : CPhotoDataBase::Order::Category, folder, &out), 0);
            return out;
        };
        // A column name cannot be bound as a parameter, so it is put into the SQL text, while the
        // photo number is bound.
        auto value = [&](const char* column, qint32 id) {
            return a.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(column)), {id});
        };

        CPhotoFolderMatch m;
        m.SetFolder(a.folder());
        CategoryFolderValues path;
        path.levelValues[0] = QStringLiteral("工事");
        // The 42 is left over on purpose: the list must be replaced by the moved photos, not
        // appended to.
        QList<qint32> ids = {42};
        // With a file, not in the trash, hidden or not: 1 and 5, behind photo 6.
        EXPECT_EQ(m.MoveMatchingToCategoryFolder(&path, 7, &ids), 0);
        EXPECT_EQ(ids, (QList<qint32>{1, 5}));
        EXPECT_EQ(readChain(7, false), (QList<qint32>{6, 1, 5}));
        // Both photos hold the matching ID_19 but stay where they were: 2 is in the trash (-2) and
        // 4 has an empty file name.
        EXPECT_EQ(value("FolderIDAssort", 2).toInt(), -2);
        EXPECT_EQ(value("FolderIDAssort", 4).toInt(), 5);

        // The trash list.
        ASSERT_EQ(m.OpenTrashPhotoIds(), 0);
        QList<qint32> trash;
        EXPECT_EQ(m.ReadPhotoIdList(&trash), 0);
        // ReadPhotoIdList leaves the recordset open, so it is closed here before the next
        // operations on `m`.
        m.CloseRecordset(1);
        EXPECT_EQ(trash, QList<qint32>{2});

        // A lower level without the ones above: the query is refused, nothing moves.
        CategoryFolderValues lowOnly;
        lowOnly.levelValues[4] = QStringLiteral("細別");
        EXPECT_NE(m.MoveMatchingToCategoryFolder(&lowOnly, 9, &ids), 0);
        // The list held 1 and 5 from the first move, so a refused call must also clear it; a
        // caller never sees stale ids.
        EXPECT_TRUE(ids.isEmpty());
        // A path without a single value is refused like a null pointer, instead of being taken as
        // a condition that fits every photo.
        const CategoryFolderValues none;
        EXPECT_EQ(m.MoveMatchingToCategoryFolder(&none, 9), DAO_NULL_ARGUMENT);
        EXPECT_EQ(m.MoveMatchingToCategoryFolder(nullptr, 9), DAO_NULL_ARGUMENT);

        // To the unsorted folder: the end of its chain, the five values emptied.
        path.levelValues[1] = QStringLiteral("施工状況写真");
        EXPECT_EQ(m.MoveMatchingToCategoryFolder(&path, -1, &ids), 0);
        EXPECT_EQ(ids, QList<qint32>{1});
        EXPECT_EQ(readChain(-1, false), QList<qint32>{1});
        EXPECT_EQ(value("FolderIDAssort", 1).toInt(), -1);
        EXPECT_EQ(value("ID_19", 1).toString(), QString());
        EXPECT_EQ(value("ID_18", 1).toString(), QString());

        // A location holding double quotes is matched as it is; the photos lose the location.
        EXPECT_EQ(m.MoveMatchingToPositionFolder(QStringLiteral("No.1 \"左岸\""), 9, &ids), 0);
        EXPECT_EQ(ids, QList<qint32>{5});
        EXPECT_EQ(value("FolderIDPosition", 5).toInt(), 9);
        EXPECT_EQ(value("ID_5", 5).toString(), QString());

        // Custom folder by item values, with the folder's own values.
        EXPECT_EQ(m.MoveMatchingToCustomFolder({{19, QStringLiteral("測量")}}, 12, {{4, QStringLiteral("測量写真")}}, &ids), 0);
        EXPECT_EQ(ids, QList<qint32>{3});
        EXPECT_EQ(readChain(12, true), QList<qint32>{3});
        EXPECT_EQ(value("ID_4", 3).toString(), QStringLiteral("測量写真"));
        // A condition that fits no photo is a success with an empty list, whereas an empty
        // condition is an error for this method.
        EXPECT_EQ(m.MoveMatchingToCustomFolder({{19, QStringLiteral("なし")}}, 12, {}, &ids), 0);
        EXPECT_TRUE(ids.isEmpty());
        EXPECT_EQ(m.MoveMatchingToCustomFolder({}, 12, {}), DAO_NULL_ARGUMENT);

        // Released from the custom tree: every photo with a file outside the custom trash.
        EXPECT_EQ(m.ReleaseMatchingFromCustomTree({}, &ids), 0);
        EXPECT_EQ(ids, (QList<qint32>{1, 3, 5, 6}));
        // A released photo carries folder -10 and -2 in both custom links, so it belongs to no
        // chain; the query returns one -10 for each of the four photos.
        EXPECT_EQ(a.ints(QStringLiteral("SELECT FolderIDCustom FROM TBL_PHOTO_MAIN WHERE PhotoID IN (1, 3, 5, 6) "
                                        "AND PrePhotoIDCustom = -2 AND NextPhotoIDCustom = -2")),
                  QList<qint32>(4, -10));
        EXPECT_EQ(value("FolderIDCustom", 2).toInt(), -2);

        // Dates: the photos without a date get one; then that date is taken away again.
        EXPECT_EQ(m.SetDateOfMatchingPhotos(DbDateTime{}, DbDateTime{2024, 4, 1, 0, 0, 0}, 0), 0);
        // Date literals in this SQL dialect put the month first, so #4/1/2024# is 1 April.
        EXPECT_EQ(a.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6 = #4/1/2024#")), (QList<qint32>{1, 2, 3, 5, 6}));
        EXPECT_EQ(m.SetDateOfMatchingPhotos(DbDateTime{2024, 4, 1, 0, 0, 0}, DbDateTime{}, 0), 0);
        EXPECT_EQ(a.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE ID_6 Is Null")), (QList<qint32>{1, 2, 3, 4, 5, 6}));

        // Direct location updates.
        EXPECT_EQ(m.SetPositionFolderAndItems({{5, QStringLiteral("No.2")}, {4, QStringLiteral("")}}, 6, 14), 0);
        EXPECT_EQ(value("FolderIDPosition", 6).toInt(), 14);
        EXPECT_EQ(value("ID_5", 6).toString(), QStringLiteral("No.2"));
        // Refused in turn: no items to write, photo number 0, and an empty list of photos.
        EXPECT_EQ(m.SetPositionFolderAndItems({}, 6, 14), DAO_NULL_ARGUMENT);
        EXPECT_EQ(m.SetPositionFolderAndItems({{5, QStringLiteral("x")}}, 0, 14), DAO_NULL_ARGUMENT);
        EXPECT_EQ(m.SetPositionFolder({}, 3), DAO_NULL_ARGUMENT);

        EXPECT_EQ(m.GetDatabase(), nullptr);

        // Everything stayed in the work-long transaction.
        ASSERT_EQ(a.pool()->RollbackAll(), 0);
        // The photos themselves were added inside the same transaction, so the rollback removes
        // the rows and not just the moves.
        EXPECT_EQ(a.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")), QList<qint32>{0});
    }
}

TEST(PhotoFolderMatch, LocationFolderOfManyPhotos)
{
    PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    QList<qint32> ids;
    for (qint32 id = 1; id <= 120; ++id) {
        a.addPhoto(id, {{QStringLiteral("FolderIDPosition"), 1}});
        ids << id;
    }
    // Photo 121 starts in the same location folder but is not in the list, so it shows that only
    // the listed photos are updated.
    a.addPhoto(121, {{QStringLiteral("FolderIDPosition"), 1}});
    CPhotoFolderMatch m;
    m.SetFolder(a.folder());
    EXPECT_EQ(m.SetPositionFolder(ids, 8), 0);
    EXPECT_EQ(a.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE FolderIDPosition = 8")), QList<qint32>{120});
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = 121")).toInt(), 1);
}

// Item values that look like placeholders are stored as typed beside the folder and photo numbers.
TEST(PhotoFolderMatch, PlaceholderLikeItemValuesAreStoredAsTyped)
{
    PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    a.addPhoto(6, {{QStringLiteral("FolderIDPosition"), 1}});
    CPhotoFolderMatch m;
    m.SetFolder(a.folder());
    // If the statement were filled by successive QString::arg calls, a "%1" or "%3" inside a value
    // would be replaced by a later argument.
    for (const char* text : {"%1", "%2", "%3", "%%", "100%3", "A%3B"}) {
        const QString value = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        // The added "!" makes the two values differ, so a mix-up between ID_5 and ID_4 would show.
        EXPECT_EQ(m.SetPositionFolderAndItems({{5, value}, {4, value + QStringLiteral("!")}}, 6, 14), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_5 FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toString(), value);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toString(), value + QStringLiteral("!"));
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), 14);
    }
}
