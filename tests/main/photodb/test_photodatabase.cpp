// The small operations of the photo database object: next PhotoID, rows by id, unattached
// photos, file names, delivered counts, reserve rows and PhotoID batches.
#include "database.h"
#include "recordset.h"
#include "tabledef.h"
#include "photodatabase.h"
#include "photodbfixture.h"

#include <gtest/gtest.h>

namespace {

void insertPhotos(const QString& file, const QList<QVariantList>& rows)
{
    db::Database d;
    d.open(file);
    for (const QVariantList& r : rows)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, AlubmAttached, FolderIDAssort, FolderIDPosition, "
                                 "FolderIDCustom, DeliverItemPhoto) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  r);
}

}  // namespace

TEST(PhotoDataBase, ReadersAndSmallOperations)
{
    const QString work = photodb::makeWork();
    const QString file = work + QStringLiteral("Photo.mdb");
    CPhotoDataBase p;
    p.SetFolder(work);
    EXPECT_EQ(p.GetMaxPhotoId(), 1);  // empty table
    // PhotoID, file, album, category folder, location folder, custom folder, delivery flag
    insertPhotos(file, {{1, QStringLiteral("P0000001.JPG"), 1, 5, 3, 5, 0},
                        {2, QString(""), 0, 5, 3, 5, 0},
                        {7, QStringLiteral("P0000007.JPG"), 0, -1, -2, 4, 0},
                        {8, QStringLiteral("P0000008.JPG"), 0, 6, 2, -1, 1}});
    EXPECT_EQ(p.GetMaxPhotoId(), 9);

    PhotoRow row;
    PhotoRowTexts texts{QStringLiteral("t")};
    EXPECT_EQ(p.ReadPhotoById(3, &row, &texts), 54);
    EXPECT_EQ(row, PhotoRow{});
    EXPECT_EQ(texts.Title, QStringLiteral("t"));
    EXPECT_EQ(p.ReadPhotoById(3, nullptr, nullptr), 2);
    ASSERT_EQ(p.ReadPhotoById(7, &row, &texts), 0);
    EXPECT_EQ(row.PhotoID, 7);
    EXPECT_EQ(row.PhotoFileName, QStringLiteral("P0000007.JPG"));
    EXPECT_EQ(texts, PhotoRowTexts{});
    EXPECT_EQ(p.GetDatabase(), nullptr);

    QStringList names;
    EXPECT_EQ(p.ReadPhotoFileNames({8, 2, 1, 42}, &names), 0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("P0000001.JPG"), QStringLiteral("P0000008.JPG")}));
    EXPECT_EQ(p.ReadPhotoFileNames({1}, nullptr), 2);

    // The open query stays for the caller.
    EXPECT_EQ(p.OpenUnattachedPhoto(1), 0);
    p.CloseRecordset(1);
    EXPECT_EQ(p.OpenUnattachedPhoto(7), 1);
    EXPECT_EQ(p.OpenUnattachedPhoto(8), 51);
    QList<qint32> ids;
    EXPECT_EQ(p.ReadPhotoIdList(&ids), 0);
    EXPECT_EQ(ids, QList<qint32>{7});
    p.CloseRecordset(1);
    EXPECT_EQ(p.ReadPhotoIdList(&ids), 52);

    EXPECT_EQ(p.CountDeliveredInFolders(0), -1);  // needs a database
    ASSERT_EQ(p.OpenDatabase(file, true, false), 0);
    EXPECT_EQ(p.CountDeliveredInFolders(0), 1);  // photo 1 (2 has no file, 7 unsorted, 8 not delivered)
    EXPECT_EQ(p.CountDeliveredInFolders(1), 1);  // photo 1 (7 excluded)
    EXPECT_EQ(p.CountDeliveredInFolders(3), 2);  // photos 1 and 7
    EXPECT_EQ(p.CountDeliveredInFolders(2), -1);

    ASSERT_EQ(p.OpenPhotoMain(dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN ORDER BY PhotoID DESC")), 0);
    ids.clear();
    EXPECT_EQ(p.ReadPhotoIdList(&ids), 0);
    EXPECT_EQ(ids, (QList<qint32>{8, 7, 2, 1}));
    p.CloseRecordset(0);

    EXPECT_EQ(p.AddPhotoRowWithId(20), 0);
    EXPECT_NE(p.AddPhotoRowWithId(20), 0);  // the PhotoID is taken
    EXPECT_EQ(p.GetMaxPhotoId(), 21);

    // The reserve table comes with the photo database; the texts are bound, a quote in one
    // changes nothing else, and the rows are numbered from 1 in list order.
    EXPECT_EQ(p.AddDivisionReserve({}, 1), 2);
    EXPECT_EQ(p.AddDivisionReserve({QStringLiteral("a")}, 0), 2);
    const QString hostile = QStringLiteral("x\"); DELETE FROM TBL_PHOTO_MAIN; --");
    const QString quoted = QStringLiteral("x'); DELETE FROM TBL_PHOTO_MAIN; --");
    EXPECT_EQ(p.AddDivisionReserve({QStringLiteral("一"), hostile, quoted}, 7), 0);
    {
        auto rs = p.GetDatabase()->openRecordset(
            QStringLiteral("SELECT PhotoID, RowNo, ReserveName FROM TBL_PHOTO_DIVISION_RESERVE ORDER BY RowNo"), db::RecordsetType::Snapshot);
        QStringList rows;
        for (; !rs->isEOF(); rs->moveNext())
            rows << QStringLiteral("%1|%2|%3").arg(rs->value(0).toInt()).arg(rs->value(1).toInt()).arg(rs->value(2).toString());
        EXPECT_EQ(rows, (QStringList{QStringLiteral("7|1|一"), QStringLiteral("7|2|") + hostile, QStringLiteral("7|3|") + quoted}));
    }
    EXPECT_EQ(p.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 5);
    // An older file that has not been upgraded yet: the first insert fails and nothing is added.
    p.GetDatabase()->dropTable(QStringLiteral("TBL_PHOTO_DIVISION_RESERVE"));
    EXPECT_EQ(p.AddDivisionReserve({QStringLiteral("a")}, 1), 29);
    p.CloseDatabase();
}

TEST(PhotoDataBase, PhotoIdConditionsComeInBatchesOfFifty)
{
    QList<qint32> ids;
    for (int i = 1; i <= 120; ++i) ids << i;
    const QStringList batches = CPhotoDataBase::PhotoIdConditions(ids);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].count(QStringLiteral("PhotoID = ")), 50);
    EXPECT_EQ(batches[2].count(QStringLiteral("PhotoID = ")), 20);
    EXPECT_TRUE(batches[1].startsWith(QStringLiteral("PhotoID = 51 OR PhotoID = 52")));
    EXPECT_TRUE(batches[2].endsWith(QStringLiteral("PhotoID = 120")));
    // The deletion puts 51 into its first statement.
    const QStringList deletion = CPhotoDataBase::PhotoIdConditions(ids, 51);
    ASSERT_EQ(deletion.size(), 3);
    EXPECT_EQ(deletion[0].count(QStringLiteral("PhotoID = ")), 51);
    EXPECT_EQ(deletion[2].count(QStringLiteral("PhotoID = ")), 19);
    EXPECT_TRUE(CPhotoDataBase::PhotoIdConditions({}).isEmpty());
}
