// Single rows of a photo's item tables, its text files and explanations, and the deletion of
// photos from every table of a real album's Photo.mdb (each shipped edition, and item databases
// of the test's own that show the faults), through the pool.
#include "albumfixture.h"
#include "albumitems.h"
#include "itemdbfixture.h"
#include "itemdefinitiontable.h"
#include "photodatabase.h"
#include "tabledef.h"

#include <gtest/gtest.h>

using album::Album;
using album::definition;
using album::request;

namespace {

int count(const Album& a, const QString& table, qint32 photoId)
{
    return a.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PhotoID = ?").arg(table), {photoId}).toInt();
}

// Photos 6, 7, 8 in one chain of folder 3 (both orders), each with rows in every side table and
// in the standard's per-item tables.
void addPhotosWithRows(const Album& a, const QStringList& itemTables)
{
    const QList<QVariantList> main = {{6, -1, 7}, {7, 6, 8}, {8, 7, -1}};
    for (const QVariantList& r : main)
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PrePhotoID, NextPhotoID, FolderIDAssort, PrePhotoIDCustom, "
                              "NextPhotoIDCustom, FolderIDCustom) VALUES (?, ?, ?, 3, ?, ?, 3)"),
               {r[0], r[1], r[2], r[1], r[2]});
    for (int id : {6, 7, 8}) {
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TEXT (PhotoID, SubIndex, TextFileName) VALUES (?, 1, 't')"), {id});
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_NOT_CONVERT (PhotoID, ItemID) VALUES (?, 4)"), {id});
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID, DiagramNo, RowNo) VALUES (?, 1, 1)"), {id});
        for (const QString& t : itemTables) a.exec(QStringLiteral("INSERT INTO %1 (PhotoID) VALUES (?)").arg(t), {id});
    }
}

const QStringList kSideTables = {"TBL_PHOTO_MNG_TEXT", "TBL_PHOTO_NOT_CONVERT", "TBL_PHOTO_DIAGRAM"};

}  // namespace

TEST(PhotoItemRows, OneRowOfOnePhotoAndItem)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (7)"));
        const ItemDefinition drawingTitle = definition(a, 9);
        const ItemDefinition pixels = definition(a, 1139);
        const ItemDefinition title = definition(a, 4);
        CPhotoDataBase p;
        p.SetFolder(a.folder());

        // A missing row is appended with its PhotoID and keys; an existing one is written.
        for (int key : {1, 2, 3}) {
            QString v = QStringLiteral("図-%1").arg(key);
            PhotoItemValueRecord r = request(7, drawingTitle, {key}, &v);
            ASSERT_EQ(p.WriteItemRow(&r, a.photoDb()), 0);
        }
        QString v = QStringLiteral("図-B");
        PhotoItemValueRecord second = request(7, drawingTitle, {2}, &v);
        ASSERT_EQ(p.WriteItemRow(&second, nullptr), 0);
        EXPECT_EQ(count(a, QStringLiteral("TBL_PHOTO_REFERENCE"), 7), 3);
        QString got;
        second.ValueBuffer = &got;
        ASSERT_EQ(p.ReadItemRow(&second, nullptr), 0);
        EXPECT_EQ(got, v);
        EXPECT_EQ(p.CountItemRows(&second, nullptr), 3);
        PhotoItemValueRecord missing = second;
        missing.Keys[0] = 9;
        got = QStringLiteral("untouched");
        EXPECT_EQ(p.ReadItemRow(&missing, nullptr), DAO_READ_FAILED);
        EXPECT_EQ(got, QStringLiteral("untouched"));
        EXPECT_EQ(p.DeleteItemRow(&missing, nullptr), 0);
        EXPECT_EQ(p.DeleteItemRow(&second, nullptr), 0);
        EXPECT_EQ(count(a, QStringLiteral("TBL_PHOTO_REFERENCE"), 7), 2);
        // A null buffer writes Null.
        PhotoItemValueRecord cleared = request(7, drawingTitle, {1}, nullptr);
        ASSERT_EQ(p.WriteItemRow(&cleared, nullptr), 0);
        EXPECT_TRUE(a.scalar(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE No_101136 = 1")).isNull());

        // Refused requests write nothing: a value of the wrong type for its column (66), a main
        // row the photo does not have (54), a table name that cannot go into SQL (2).
        ItemDefinition wrong = pixels;
        wrong.DataType = 10;
        QString notANumber = QStringLiteral("abc");
        PhotoItemValueRecord bad = request(7, wrong, {5}, &notANumber);
        EXPECT_EQ(p.WriteItemRow(&bad, nullptr), DAO_VALUE_REFUSED);
        bad.Keys[0] = 3;
        EXPECT_EQ(p.WriteItemRow(&bad, nullptr), DAO_VALUE_REFUSED);
        EXPECT_TRUE(a.scalar(QStringLiteral("SELECT ID_1139 FROM TBL_PHOTO_REFERENCE WHERE No_101136 = 3")).isNull());
        PhotoItemValueRecord orphan = request(8, title, {}, &v);
        EXPECT_EQ(p.WriteItemRow(&orphan, nullptr), DAO_NO_ROW);
        ItemDefinition hostile = drawingTitle;
        hostile.DBTableName = QStringLiteral("TBL_PHOTO_REFERENCE] ; DELETE FROM [TBL_PHOTO_MAIN");
        PhotoItemValueRecord h = request(7, hostile, {1}, &v);
        EXPECT_EQ(p.WriteItemRow(&h, nullptr), DAO_NULL_ARGUMENT);
        EXPECT_EQ(p.CountItemRows(&h, nullptr), -1);
        EXPECT_EQ(count(a, QStringLiteral("TBL_PHOTO_REFERENCE"), 7), 2);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 1);
        ItemDefinition noTable = drawingTitle;
        noTable.DBTableName = QStringLiteral("TBL_NO_SUCH");
        PhotoItemValueRecord n = request(7, noTable, {1}, &v);
        EXPECT_EQ(p.CountItemRows(&n, nullptr), -1);
        EXPECT_EQ(p.CountItemRows(nullptr, nullptr), -1);
        EXPECT_EQ(p.ReadItemRow(nullptr, nullptr), DAO_NULL_ARGUMENT);
    }
}

TEST(PhotoItemRows, TextFilesAndExplanations)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        CPhotoDataBase p;
        p.SetFolder(a.folder());
        ASSERT_EQ(p.SetPhotoTextFile(7, 1, QStringLiteral("P7_1.txt")), 0);
        ASSERT_EQ(p.SetPhotoTextFile(7, 1, QStringLiteral("P7_1b.txt")), 0);
        ASSERT_EQ(p.SetPhotoTextFile(7, 2, QStringLiteral("P7_2.txt")), 0);
        EXPECT_EQ(p.SetPhotoTextFile(7, 3, QString()), DAO_NULL_ARGUMENT);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT TextFileName FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = 7 AND SubIndex = 1")).toString(),
                  QStringLiteral("P7_1b.txt"));
        ASSERT_EQ(p.DeletePhotoTextFile(7, 1), 0);
        EXPECT_EQ(p.DeletePhotoTextFile(7, 9), 0);
        EXPECT_EQ(count(a, QStringLiteral("TBL_PHOTO_MNG_TEXT"), 7), 1);

        for (const auto& [key, text] : QList<std::pair<int, QVariant>>{{3, "B"}, {1, "A"}, {2, QVariant()}, {4, ""}})
            a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (7, ?, ?)"), {key, text});
        QStringList texts{QStringLiteral("stale")};
        EXPECT_EQ(p.ReadExplanations(7, &texts), DAO_NO_DATABASE);
        EXPECT_TRUE(texts.isEmpty());
        p.AttachDatabase(a.photoDb());
        ASSERT_EQ(p.ReadExplanations(7, &texts), 0);
        EXPECT_EQ(texts, (QStringList{"A", "B"}));
        EXPECT_EQ(p.ReadExplanations(7, nullptr), DAO_NULL_ARGUMENT);
    }
}

// A photo goes from every table: the standard's item tables, the side tables and its main row,
// and out of both orders; the other photos keep their rows. A discard brings it all back.
TEST(PhotoDeletion, OnePhotoFromEveryTable)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        const QStringList itemTables = {"TBL_PHOTO_REFERENCE", "TBL_PHOTO_EXPLANATION", "TBL_PHOTO_KOUSYU_YOBI"};
        addPhotosWithRows(a, itemTables);
        ASSERT_EQ(a.pool().CommitAll(), 0);

        CPhotoDataBase p;
        a.attach(p);
        EXPECT_EQ(p.DeletePhotoData(7, QString(), a.photoDb()), DAO_NULL_ARGUMENT);
        EXPECT_EQ(p.DeletePhotoData(7, QStringLiteral("NoSuchStandard"), a.photoDb()), DAO_FILE_NOT_FOUND);
        EXPECT_EQ(count(a, QStringLiteral("TBL_PHOTO_MAIN"), 7), 1);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT NextPhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), 7);

        ASSERT_EQ(p.DeletePhotoData(7, a.standard(), a.photoDb()), 0);
        for (const QString& t : itemTables + kSideTables + QStringList{QStringLiteral("TBL_PHOTO_MAIN")}) {
            EXPECT_EQ(count(a, t, 7), 0) << t.toStdString();
            EXPECT_EQ(count(a, t, 6), 1) << t.toStdString();
            EXPECT_EQ(count(a, t, 8), 1) << t.toStdString();
        }
        for (const char* link : {"NextPhotoID", "NextPhotoIDCustom"})
            EXPECT_EQ(a.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = 6").arg(QLatin1String(link))).toInt(), 8);
        for (const char* link : {"PrePhotoID", "PrePhotoIDCustom"})
            EXPECT_EQ(a.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = 8").arg(QLatin1String(link))).toInt(), 6);

        ASSERT_EQ(a.pool().RollbackAll(), 0);
        for (const QString& t : itemTables + kSideTables + QStringList{QStringLiteral("TBL_PHOTO_MAIN")})
            EXPECT_EQ(count(a, t, 7), 1) << t.toStdString();
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT NextPhotoID FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), 7);
    }
}

// What the standard's item database lists does not decide whether the photo goes: names that
// cannot be read or written into SQL are passed over, tables the file lacks hold nothing, and
// the main row goes even when no item table is listed.
TEST(PhotoDeletion, ItemTableListsThatOnceLeftRowsBehind)
{
    struct Case {
        const char* name;
        QVariantList listed;  // DBTableName of the photo items (a null QVariant: Null)
    };
    const QList<Case> cases = {
        {"no item tables at all", {}},
        {"an unreadable name between two tables", {"TBL_A", QVariant(), "TBL_B"}},
        {"a table the file lacks", {"TBL_MISSING", "TBL_B"}},
        {"a name that would change the statement", {"TBL_A] WHERE 1=1; DELETE FROM [TBL_B", "TBL_A"}},
    };
    // The album is made for a standard without photo items; each case lists its own.
    itemdb::ItemDb base(QStringLiteral("std"), QStringLiteral("BASE"));
    base.add(itemdb::item(1006, 0, QStringLiteral("work item")));
    base.close();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("STD%1").arg(++n);
        itemdb::ItemDb items(QStringLiteral("std"), key);
        int itemId = 9000;
        for (const QVariant& table : c.listed) {
            QVariantMap m = itemdb::item(++itemId, 1, QStringLiteral("x"));
            m[QStringLiteral("DBTableName")] = table;
            items.add(m);
        }
        items.close();
        Album a(base.folder(), base.key(), QStringLiteral("album%1").arg(n));
        ASSERT_TRUE(a.ok());
        for (const char* t : {"TBL_A", "TBL_B"}) {
            db::TableDef def{QString::fromLatin1(t)};
            def.appendField({QStringLiteral("PhotoID"), db::FieldType::Long});
            def.appendField({QStringLiteral("No_1"), db::FieldType::Long});
            a.photoDb()->createTable(def);
        }
        addPhotosWithRows(a, {"TBL_A", "TBL_B"});

        CPhotoDataBase p;
        a.attach(p);
        EXPECT_EQ(p.DeletePhotoData(7, key, nullptr), 0);
        QStringList expectedGone = kSideTables + QStringList{QStringLiteral("TBL_PHOTO_MAIN")};
        for (const QVariant& t : c.listed)
            if (t.toString().startsWith(QLatin1String("TBL_")) && !t.toString().contains(QLatin1Char(']')) && t.toString() != "TBL_MISSING")
                expectedGone << t.toString();
        for (const QString& t : {"TBL_A", "TBL_B", "TBL_PHOTO_MAIN", "TBL_PHOTO_MNG_TEXT", "TBL_PHOTO_NOT_CONVERT", "TBL_PHOTO_DIAGRAM"}) {
            EXPECT_EQ(count(a, t, 7), expectedGone.contains(t) ? 0 : 1) << t.toStdString();
            EXPECT_EQ(count(a, t, 6), 1) << t.toStdString();
        }
    }
}

// Photos in no chain (the trash) go as a list, in statements of at most 51 PhotoIDs.
TEST(PhotoDeletion, AListOfPhotos)
{
    Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    QList<qint32> trash;
    for (int id = 1; id <= 130; ++id) {
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, FolderIDAssort) VALUES (?, -2)"), {id});
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136) VALUES (?, 1)"), {id});
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID, DiagramNo, RowNo) VALUES (?, 1, 1)"), {id});
        if (id <= 120) trash << id;
    }
    CPhotoDataBase p;
    a.attach(p);
    EXPECT_EQ(p.DeletePhotosData({}, a.standard(), nullptr), 0);
    EXPECT_EQ(p.DeletePhotosData(trash, QString(), nullptr), DAO_NULL_ARGUMENT);
    EXPECT_EQ(p.DeletePhotosFromTable(trash, QString()), DAO_NULL_ARGUMENT);
    EXPECT_EQ(p.DeletePhotosFromTable(trash, QStringLiteral("TBL_NO_SUCH")), DAO_SQL_REFUSED);
    ASSERT_EQ(p.DeletePhotosData(trash, a.standard(), nullptr), 0);
    for (const char* t : {"TBL_PHOTO_MAIN", "TBL_PHOTO_REFERENCE", "TBL_PHOTO_DIAGRAM"}) {
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 10) << t;
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT MIN(PhotoID) FROM %1").arg(QLatin1String(t))).toInt(), 121) << t;
    }
}
