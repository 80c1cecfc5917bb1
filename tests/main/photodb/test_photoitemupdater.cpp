// Item value updates for lists of photos and the readers of item texts, on a real album of each
// shipped edition through the pool.
#include "photoitemupdater.h"
#include "pooledalbum.h"

#include <gtest/gtest.h>

namespace {
using album::PooledAlbum;
}

TEST(PhotoItemUpdater, SetsAndReplacesItemValues)
{
    for (const QString& edition : album::kIssueYears) {
        SCOPED_TRACE(edition.toStdString());
        PooledAlbum a(edition);
        ASSERT_TRUE(a.ok());
        QList<qint32> ids;
        for (qint32 id = 1; id <= 121; ++id) {
            a.addPhoto(id, {{QStringLiteral("ID_5"), id == 1 ? QVariant(QStringLiteral("旧")) : id == 2 ? QVariant() : QVariant(QStringLiteral(""))}});
            if (id <= 120) ids << id;
        }
        CPhotoItemUpdater u;
        u.SetFolder(a.folder());
        QList<qint32> handedOver;
        u.SetTitleChangedHandler([&](const QList<qint32>& photos) { handedOver = photos; });

        const QString title = QStringLiteral("題名 \"A\" | 100%1");
        EXPECT_EQ(u.SetItemValuesForPhotos({{4, title}, {7, QStringLiteral("12.5")}}, &ids), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_4 = ? AND ID_7 = '12.5'"), {title}).toInt(), 120);
        EXPECT_NE(a.scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 121")).toString(), title);
        EXPECT_EQ(handedOver, ids);
        handedOver.clear();
        EXPECT_EQ(u.SetItemValuesForPhotos({{7, QStringLiteral("1")}}, &ids), 0);
        EXPECT_TRUE(handedOver.isEmpty());
        EXPECT_EQ(u.SetItemValuesForPhotos({}, &ids), DAO_NULL_ARGUMENT);
        EXPECT_EQ(u.SetItemValuesForPhotos({{4, title}}, nullptr), DAO_NULL_ARGUMENT);

        // A date item takes a date text; a text that is no date is refused and nothing changes.
        const QList<qint32> first = {1, 2};
        EXPECT_EQ(u.SetItemValuesForPhotos({{6, QStringLiteral("2024/04/01")}}, &first), 0);
        DbDateTime date;
        EXPECT_EQ(u.ReadPhotoDate(2, &date), 0);
        EXPECT_EQ(date, (DbDateTime{2024, 4, 1, 0, 0, 0}));
        EXPECT_EQ(u.SetItemValuesForPhotos({{4, QStringLiteral("changed")}, {6, QStringLiteral("no date")}}, &first), DAO_SQL_REFUSED);
        EXPECT_EQ(u.ReplaceItemValue(6, QStringLiteral("no date"), QString()), DAO_SQL_REFUSED);
        EXPECT_EQ(u.ReadPhotoDate(2, &date), 0);
        EXPECT_EQ(date, (DbDateTime{2024, 4, 1, 0, 0, 0}));
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString(), title);

        EXPECT_EQ(u.SetDeliverItemPhoto(1, &ids), 0);
        EXPECT_EQ(a.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE DeliverItemPhoto = 1")), QList<qint32>{120});
        EXPECT_EQ(u.SetDeliverItemPhoto(0, nullptr), DAO_NULL_ARGUMENT);

        // From the empty text: the Null rows too. Texts with quotes are taken as they are.
        const QString odd = QStringLiteral("No.1 \"右岸\" ' OR 1=1");
        EXPECT_EQ(u.ReplaceItemValue(5, odd, QString()), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_5 = ?"), {odd}).toInt(), 120);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_5 FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toString(), QStringLiteral("旧"));
        EXPECT_EQ(u.ReplaceItemValue(5, QStringLiteral("新"), odd), 0);
        EXPECT_EQ(a.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_5 = '新'")), QList<qint32>{120});
        EXPECT_EQ(u.GetDatabase(), nullptr);

        ASSERT_EQ(a.pool()->RollbackAll(), 0);
        EXPECT_EQ(a.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")), QList<qint32>{0});
    }
}

TEST(PhotoItemUpdater, ReadsItemTexts)
{
    for (const QString& edition : album::kIssueYears) {
        SCOPED_TRACE(edition.toStdString());
        PooledAlbum a(edition);
        ASSERT_TRUE(a.ok());
        a.addPhoto(1, {{QStringLiteral("ID_19"), QStringLiteral("工事")}, {QStringLiteral("ID_18"), QStringLiteral("")},
                       {QStringLiteral("ID_1"), QStringLiteral("土工")}, {QStringLiteral("ID_4"), QStringLiteral("題名")},
                       {QStringLiteral("ID_5"), QStringLiteral("No.1")}, {QStringLiteral("ID_1042"), QStringLiteral("説明")}});
        a.addPhoto(2, {{QStringLiteral("ID_19"), QStringLiteral("測量")}, {QStringLiteral("ID_6"), QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7))}});

        CPhotoItemUpdater u;
        u.SetFolder(a.folder());
        ClassificationTexts levels;
        EXPECT_EQ(u.ReadClassification(&levels, 1), DAO_NO_RECORDSET);
        ASSERT_EQ(u.OpenByPhotoId(dbOpenSnapshot, dbReadOnly, 1), 0);
        levels.fill(QStringLiteral("old"));
        EXPECT_EQ(u.ReadClassification(&levels, 0), 0);
        EXPECT_EQ(levels, (ClassificationTexts{QStringLiteral("工事"), {}, {}, {}, {}}));
        EXPECT_EQ(u.ReadClassification(&levels, 1), 0);
        EXPECT_EQ(levels, (ClassificationTexts{QStringLiteral("工事"), {}, QStringLiteral("土工"), {}, {}}));
        TreeItemTexts tree;
        EXPECT_EQ(u.ReadItemTextsOfRow(&tree), 0);
        EXPECT_EQ(tree[5], QStringLiteral("題名"));
        EXPECT_EQ(tree[6], QStringLiteral("No.1"));
        EXPECT_EQ(tree[8], QStringLiteral("説明"));
        QString location;
        EXPECT_EQ(u.ReadLocationTextOfRow(&location), 0);
        EXPECT_EQ(location, QStringLiteral("No.1"));
        EXPECT_EQ(u.ReadLocationTextOfRow(nullptr), DAO_NULL_ARGUMENT);
        u.CloseRecordset(1);

        // Lists: in the order asked; a missing photo ends the list with 1.
        QList<ClassificationTexts> many;
        const QList<qint32> twoOne = {2, 1};
        EXPECT_EQ(u.ReadClassifications(&twoOne, &many, 1), 0);
        ASSERT_EQ(many.size(), 2);
        EXPECT_EQ(many[0][0], QStringLiteral("測量"));
        EXPECT_EQ(many[1][2], QStringLiteral("土工"));
        const QList<qint32> withMissing = {1, 42, 2};
        EXPECT_EQ(u.ReadClassifications(&withMissing, &many, 1), DAO_FAILED);
        EXPECT_EQ(many[0][0], QStringLiteral("工事"));
        EXPECT_EQ(many[2][0], QString());
        int steps = 0;
        QList<TreeItemTexts> texts;
        const QList<qint32> both = {1, 2};
        EXPECT_EQ(u.ReadItemTexts(&both, &texts, [&] { ++steps; }), 0);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(texts[0][5], QStringLiteral("題名"));
        QList<QString> locations;
        EXPECT_EQ(u.ReadItemValueTexts(&both, &locations), 0);
        EXPECT_EQ(locations, (QList<QString>{QStringLiteral("No.1"), QString()}));
        EXPECT_EQ(u.ReadItemValueTexts(nullptr, &locations), DAO_NULL_ARGUMENT);

        // One photo's date; none leaves the output as it was.
        DbDateTime date{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(u.ReadPhotoDate(1, &date), DAO_VALUE_NULL);
        EXPECT_EQ(date, (DbDateTime{1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(u.ReadPhotoDate(2, &date), 0);
        EXPECT_EQ(date, (DbDateTime{2023, 3, 4, 5, 6, 7}));
        EXPECT_EQ(u.GetDatabase(), nullptr);
    }
}
