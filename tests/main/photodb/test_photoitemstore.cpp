// The photo item store on a real album's Photo.mdb for each shipped edition: loading one photo's
// rows, keyed values in the main row and in per-item tables, refused values, the key searches of
// the album texts and copying a photo's rows.
#include "albumfixture.h"
#include "albumitems.h"
#include "itemdefinitiontable.h"
#include "photoitemstore.h"
#include "tabledef.h"

#include <gtest/gtest.h>

using album::Album;
using album::definition;
using album::request;

namespace {

const QString kReference = QStringLiteral("TBL_PHOTO_REFERENCE");

// A two-level item table made for the key searches: PhotoID, No_1, No_2, ID_900 (Text).
ItemDefinition makeTwoLevelTable(const Album& a, const QList<std::tuple<int, int, int, QString>>& rows)
{
    db::TableDef t(QStringLiteral("TBL_PHOTO_TWO"));
    t.appendField({QStringLiteral("PhotoID"), db::FieldType::Long});
    t.appendField({QStringLiteral("No_1"), db::FieldType::Long});
    t.appendField({QStringLiteral("No_2"), db::FieldType::Long});
    t.appendField({QStringLiteral("ID_900"), db::FieldType::Text, 100});
    a.photoDb()->createTable(t);
    for (const auto& [photo, k1, k2, v] : rows)
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_TWO (PhotoID, No_1, No_2, ID_900) VALUES (?, ?, ?, ?)"), {photo, k1, k2, v});
    ItemDefinition d;
    d.ItemID = 900;
    d.DBTableName = QStringLiteral("TBL_PHOTO_TWO");
    d.DataType = 10;
    d.MultiInput = 1;
    d.Level = 2;
    d.SubIndexItem[0] = 1;
    d.SubIndexItem[1] = 2;
    return d;
}

}  // namespace

TEST(PhotoItemStore, KeyedValuesOfOnePhoto)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName) VALUES (7, 'P7.JPG')"));
        const ItemDefinition title = definition(a, 4);
        const ItemDefinition figure = definition(a, 1136);
        const ItemDefinition pixels = definition(a, 1139);
        ASSERT_EQ(figure.DBTableName, kReference);

        CPhotoItemStore none;
        EXPECT_EQ(none.LoadPhotoItems(7, {kReference}), DAO_RECORDSET_NO_DATABASE);
        CPhotoItemStore s;
        a.attach(s);
        EXPECT_EQ(s.LoadPhotoItems(0, {kReference}), DAO_NULL_ARGUMENT);
        EXPECT_EQ(s.GetItemRecordset(kReference), nullptr);
        ASSERT_EQ(s.LoadPhotoItems(7, {CPhotoTable::kMainTable, kReference, QStringLiteral("TBL_PHOTO_EXPLANATION"), QStringLiteral("TBL_NO_SUCH")}), 0);
        EXPECT_EQ(s.GetItemRecordset(QStringLiteral("TBL_NO_SUCH")), nullptr);

        // The main row: an item value and the fixed columns.
        QString text = QStringLiteral("足場工 全景");
        PhotoItemValueRecord r = request(7, title, {}, &text);
        ASSERT_EQ(s.SetItemValue(&r), 0);
        QString back;
        r.ValueBuffer = &back;
        ASSERT_EQ(s.GetItemValue(&r), 0);
        EXPECT_EQ(back, text);
        PhotoRow row;
        ASSERT_EQ(s.ReadMainRow(&row), 0);
        EXPECT_EQ(row.PhotoFileName, QStringLiteral("P7.JPG"));
        row.TextFileExist = 1;
        ASSERT_EQ(s.WriteMainRow(row), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT TextFileExist FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toInt(), 1);

        // Explanations (several per photo): -1 asks for the next number; the row gets the
        // photo's PhotoID.
        const ItemDefinition explanation = definition(a, 1411);
        ASSERT_EQ(explanation.MultiInput, 1);
        for (const QString& text : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}) {
            QString v = text;
            PhotoItemValueRecord e = request(7, explanation, {-1}, &v);
            ASSERT_EQ(s.SetItemValue(&e), 0);
            EXPECT_EQ(e.Keys[0], s.CountItemRows(&e));
        }
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_1411 FROM TBL_PHOTO_EXPLANATION WHERE PhotoID = 7 AND No_101411 = 3")).toString(),
                  QStringLiteral("三"));
        PhotoItemValueRecord e = request(7, explanation, {0}, &back);
        EXPECT_EQ(s.CountItemRows(&e), 3);
        ASSERT_EQ(s.FindItemRow(&e), 0);
        EXPECT_EQ(e.Keys[0], 1);
        ASSERT_EQ(s.FindItemRowNext(&e), 0);
        ASSERT_EQ(s.GetItemValue(&e), 0);
        EXPECT_EQ(std::pair(e.Keys[0], back), std::pair(2, QStringLiteral("二")));
        EXPECT_EQ(s.FindItemRowByKey(101411, &e, 3), 3);
        EXPECT_EQ(s.FindItemRowByKey(101411, &e, 4), -1);
        PhotoItemValueRecord del = request(7, explanation, {9}, nullptr);
        EXPECT_EQ(s.DeleteItemRow(&del), 0);
        del.Keys[0] = 2;
        EXPECT_EQ(s.DeleteItemRow(&del), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_EXPLANATION WHERE PhotoID = 7")).toInt(), 2);

        // A value of the wrong type for its column (the definition says text, the column is a
        // Long) is refused and writes nothing: no row is left behind, an existing row keeps its
        // value.
        ASSERT_EQ(pixels.DataType, 4);
        ItemDefinition wrong = pixels;
        wrong.DataType = 10;
        QString notANumber = QStringLiteral("abc");
        PhotoItemValueRecord bad = request(7, wrong, {1}, &notANumber);
        EXPECT_EQ(s.SetItemValue(&bad), DAO_VALUE_REFUSED);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7")).toInt(), 0);
        QString file = QStringLiteral("P7_2.jpg");
        PhotoItemValueRecord f = request(7, figure, {1}, &file);
        ASSERT_EQ(s.SetItemValue(&f), 0);
        EXPECT_EQ(s.SetItemValue(&bad), DAO_VALUE_REFUSED);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7")).toInt(), 1);
        EXPECT_TRUE(a.scalar(QStringLiteral("SELECT ID_1139 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7")).isNull());

        // A photo without a main row gets none from an item value.
        CPhotoItemStore other;
        a.attach(other);
        ASSERT_EQ(other.LoadPhotoItems(8, {CPhotoTable::kMainTable}), 0);
        PhotoItemValueRecord orphan = request(8, title, {}, &text);
        EXPECT_EQ(other.SetItemValue(&orphan), DAO_NO_ROW);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 1);
        // Not loaded: reads 1, writes 0 and nothing stored.
        PhotoItemValueRecord unloaded = request(8, figure, {1}, &text);
        EXPECT_EQ(other.GetItemValue(&unloaded), DAO_FAILED);
        EXPECT_EQ(other.SetItemValue(&unloaded), 0);
        EXPECT_EQ(other.FindItemRow(&unloaded), DAO_FAILED);
        other.CloseAll(0);
        s.CloseAll(0);
        EXPECT_EQ(s.GetItemRecordset(kReference), nullptr);

        ASSERT_EQ(a.pool().RollbackAll(), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_REFERENCE")).toInt(), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_EXPLANATION")).toInt(), 0);
    }
}

TEST(PhotoItemStore, KeySearchesOfTwoLevelItems)
{
    Album a(album::kIssueYears.first());
    ASSERT_TRUE(a.ok());
    const ItemDefinition d =
        makeTwoLevelTable(a, {{7, 1, 1, "a"}, {7, 2, 1, "b"}, {7, 2, 3, "c"}, {7, 4, 1, "d"}, {7, 4, 2, "e"}, {7, 6, 1, "f"}, {8, 3, 1, "x"}});
    CPhotoItemStore s;
    a.attach(s);
    ASSERT_EQ(s.LoadPhotoItems(7, {d.DBTableName}), 0);

    // Ordinal paths name rows by the position of distinct values, not by the stored numbers.
    struct Ordinal {
        QList<qint32> path;
        int result;
        QString value;
    };
    for (const Ordinal& o : QList<Ordinal>{{{1, 1}, 0, "a"}, {{2, 1}, 0, "b"}, {{2, 2}, 0, "c"}, {{3, 2}, 0, "e"}, {{2, 3}, 68, ""}}) {
        SCOPED_TRACE(::testing::PrintToString(o.path));
        QString v;
        PhotoItemValueRecord r = request(7, d, o.path, &v);
        EXPECT_EQ(s.FindItemRowByOrdinal(&r), o.result);
        if (o.result == 0) {
            EXPECT_EQ(s.GetItemValue(&r), 0);
            EXPECT_EQ(v, o.value);
        }
    }

    qint32 keys[9] = {};
    EXPECT_EQ(s.GetDistinctKey(1, keys, &d, 2), 0);
    EXPECT_EQ(keys[0], 2);
    EXPECT_EQ(s.GetDistinctKey(1, keys, &d, 3), 0);
    EXPECT_EQ(keys[0], 4);
    keys[0] = 2;
    EXPECT_EQ(s.GetDistinctKey(2, keys, &d, 2), 0);
    EXPECT_EQ(keys[1], 3);
    keys[1] = -7;
    EXPECT_EQ(s.GetDistinctKey(2, keys, &d, 3), 0);  // too few values: unchanged
    EXPECT_EQ(keys[1], -7);
    EXPECT_EQ(s.GetDistinctKey(3, keys, &d, 1), DAO_FAILED);
    EXPECT_EQ(s.GetDistinctKey(1, nullptr, &d, 1), DAO_FAILED);

    keys[0] = 4;
    EXPECT_EQ(s.CountKeyRows(0, keys, &d), 0);
    EXPECT_EQ(s.CountKeyRows(1, keys, &d), 2);
    keys[1] = 2;
    EXPECT_EQ(s.CountKeyRows(2, keys, &d), 1);
    EXPECT_EQ(s.CountKeyRows(3, keys, &d), DAO_FAILED);

    // A new entry under an existing parent takes the next number there; a new parent starts at 1.
    QString v = QStringLiteral("g");
    PhotoItemValueRecord add = request(7, d, {2, -1}, &v);
    ASSERT_EQ(s.SetItemValue(&add), 0);
    EXPECT_EQ(add.Keys[1], 4);
    PhotoItemValueRecord fresh = request(9, d, {1, -1}, &v);
    CPhotoItemStore empty;
    a.attach(empty);
    ASSERT_EQ(empty.LoadPhotoItems(9, {d.DBTableName}), 0);
    ASSERT_EQ(empty.SetItemValue(&fresh), 0);
    EXPECT_EQ(fresh.Keys[1], 1);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_900 FROM TBL_PHOTO_TWO WHERE PhotoID = 9 AND No_1 = 1 AND No_2 = 1")).toString(), v);
    empty.CloseAll(0);
    s.CloseAll(0);
}

// Copying replaces the target's rows with the source's, keeping the target's PhotoID; the main
// row is copied into, never added or removed.
TEST(PhotoItemStore, CopyItemRowsMakesTheTargetEqual)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        for (int id : {7, 9})
            a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ID_4) VALUES (?, ?, ?)"),
                   {id, QStringLiteral("P%1.JPG").arg(id), QStringLiteral("title %1").arg(id)});
        for (int n = 1; n <= 2; ++n)
            a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (7, ?, ?, Null)"),
                   {n, QStringLiteral("P7_%1.jpg").arg(n + 1)});
        for (int n = 1; n <= 5; ++n)
            a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (9, ?, 'old', 'old')"), {n});

        const QStringList tables = {CPhotoTable::kMainTable, kReference};
        CPhotoItemStore source, target;
        a.attach(source);
        a.attach(target);
        ASSERT_EQ(source.LoadPhotoItems(7, tables), 0);
        ASSERT_EQ(target.LoadPhotoItems(9, tables), 0);
        EXPECT_EQ(source.CopyItemRows(nullptr, 9, kReference), DAO_NULL_ARGUMENT);
        EXPECT_EQ(source.CopyItemRows(&target, 9, QStringLiteral("TBL_PHOTO_EXPLANATION")), DAO_NO_RECORDSET);
        for (const QString& t : tables) EXPECT_EQ(source.CopyItemRows(&target, 9, t), 0) << t.toStdString();

        auto refs = [&](int photo) {
            QStringList out;
            auto rs = a.photoDb()->openRecordset(
                QStringLiteral("SELECT No_101136, ID_1136, ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = %1 ORDER BY No_101136").arg(photo),
                db::RecordsetType::Snapshot);
            for (; !rs->isEOF(); rs->moveNext())
                out << QStringLiteral("%1 %2 %3").arg(rs->value(0).toInt()).arg(rs->value(1).toString(),
                                                                                rs->value(2).isNull() ? QStringLiteral("<null>") : rs->value(2).toString());
            return out;
        };
        EXPECT_EQ(refs(9), (QStringList{"1 P7_2.jpg <null>", "2 P7_3.jpg <null>"}));
        EXPECT_EQ(refs(7), refs(9));
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 9")).toString(), QStringLiteral("title 7"));
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 9")).toString(), QStringLiteral("P9.JPG"));

        // From a photo that has no main row: the target keeps its photo.
        CPhotoItemStore ghost;
        a.attach(ghost);
        ASSERT_EQ(ghost.LoadPhotoItems(42, tables), 0);
        EXPECT_EQ(ghost.CopyItemRows(&target, 9, CPhotoTable::kMainTable), 0);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoID = 9")).toInt(), 1);
        ghost.CloseAll(0);
        source.CloseAll(0);
        target.CloseAll(0);
    }
}

// A store that keeps its tables for a run over many photos runs each table's query again for the
// next photo: every load shows that photo's rows as they are now, written through or not.
TEST(PhotoItemStore, KeptQueriesShowEachPhotosRows)
{
    Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    for (const int id : {7, 8})
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName) VALUES (?, ?)"), {id, QStringLiteral("P%1.JPG").arg(id)});
    const ItemDefinition explanation = definition(a, 1411);
    const QString table = explanation.DBTableName;
    const auto addRow = [&](int photo, int no, const QString& text) {
        a.exec(QStringLiteral("INSERT INTO [%1] (PhotoID, No_101411, ID_1411) VALUES (?, ?, ?)").arg(table), {photo, no, text});
    };
    addRow(7, 1, QStringLiteral("七の一"));
    addRow(7, 2, QStringLiteral("七の二"));
    addRow(8, 1, QStringLiteral("八の一"));

    CPhotoItemStore s;
    a.attach(s);
    s.KeepTableDefinitions(1);
    const auto texts = [&](int photo) {
        QStringList out;
        QString v;
        PhotoItemValueRecord r = request(photo, explanation, {0}, &v);
        const int n = s.CountItemRows(&r);
        if (n > 0 && s.FindItemRow(&r) == 0)
            for (int i = 1; i <= n; ++i) {
                out << (s.GetItemValue(&r) == 0 ? v : QStringLiteral("?"));
                s.FindItemRowNext(&r);
            }
        return out;
    };
    const QStringList tables = {CPhotoTable::kMainTable, table};
    ASSERT_EQ(s.LoadPhotoItems(7, tables), 0);
    EXPECT_EQ(texts(7), QStringList({QStringLiteral("七の一"), QStringLiteral("七の二")}));
    s.CloseAll(0);
    EXPECT_EQ(s.GetItemRecordset(table), nullptr);

    ASSERT_EQ(s.LoadPhotoItems(8, tables), 0);
    EXPECT_EQ(texts(8), QStringList({QStringLiteral("八の一")}));
    PhotoRow row;
    ASSERT_EQ(s.ReadMainRow(&row), 0);
    EXPECT_EQ(row.PhotoFileName, QStringLiteral("P8.JPG"));
    // Written through the store: the row goes to this photo.
    QString added = QStringLiteral("八の二");
    PhotoItemValueRecord w = request(8, explanation, {-1}, &added);
    ASSERT_EQ(s.SetItemValue(&w), 0);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT count(*) FROM [%1] WHERE PhotoID = 8").arg(table)).toInt(), 2);

    // Loaded again without closing, after a row was added behind the store's back.
    addRow(7, 3, QStringLiteral("七の三"));
    ASSERT_EQ(s.LoadPhotoItems(7, tables), 0);
    EXPECT_EQ(texts(7), QStringList({QStringLiteral("七の一"), QStringLiteral("七の二"), QStringLiteral("七の三")}));
    ASSERT_EQ(s.LoadPhotoItems(8, tables), 0);
    EXPECT_EQ(texts(8), QStringList({QStringLiteral("八の一"), QStringLiteral("八の二")}));
    s.CloseAll(0);
    ASSERT_EQ(a.pool().RollbackAll(), 0);
}
