// The side tables of a real album's Photo.mdb, for each shipped edition, through the pool: text
// files of a photo, the older input history, unconverted values, diagram rows and the per-item
// input history with its carry-over from the older list.
#include "albumfixture.h"
#include "cp932.h"
#include "photodatabase.h"
#include "tabledef.h"

#include <gtest/gtest.h>

using album::Album;

namespace {

// Reads a whole query into lists of column values in the order of its SELECT. It goes through the
// album's database directly, so the tests can check the tables without relying on the accessor's
// own readers.
QList<QVariantList> rows(const Album& a, const QString& sql)
{
    auto rs = a.photoDb()->openRecordset(sql, db::RecordsetType::Snapshot);
    QList<QVariantList> out;
    for (; !rs->isEOF(); rs->moveNext()) {
        QVariantList r;
        for (int i = 0; i < rs->fieldCount(); ++i) r << rs->value(i);
        out << r;
    }
    return out;
}

}  // namespace

TEST(PhotoSideTables, TextFileRowsInputHistoryAndUnconvertedValues)
{
    // Each edition gets its own album, so rows of one pass can't show up in the next.
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        CPhotoDataBase p;
        a.attach(p);

        // A text file row is added empty, then written; a second query waits for the first.
        ASSERT_EQ(p.OpenPhotoTextRow(dbOpenDynaset, dbConsistent, 7, 1), 0);
        EXPECT_EQ(p.GetRecordCount(), 0);
        // The refused open leaves the first recordset in place, and the row is added through it
        // next.
        EXPECT_EQ(p.OpenPhotoTextRows(dbOpenSnapshot, dbReadOnly), DAO_RECORDSET_EXISTS);
        ASSERT_EQ(p.AddNewRecord(), 0);
        // The refusal doesn't use up the new record: the write after it succeeds without another
        // AddNewRecord.
        EXPECT_EQ(p.WritePhotoTextRow(7, 1, QString()), DAO_NULL_ARGUMENT);
        ASSERT_EQ(p.WritePhotoTextRow(7, 1, QStringLiteral("P7_1.txt")), 0);
        p.CloseRecordset(0);
        // Inserted by SQL because WritePhotoTextRow refuses a null text and could not make this
        // row.
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TEXT (PhotoID, SubIndex, TextFileName) VALUES (7, 2, Null)"));

        qint32 id = 0, sub = 0;
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(p.ReadPhotoTextRow(&id, &sub, &name), DAO_NO_RECORDSET);
        ASSERT_EQ(p.OpenPhotoTextRows(dbOpenSnapshot, dbReadOnly), 0);
        EXPECT_EQ(p.GetRecordCount(), 2);
        // The name output is required even when the caller wants only the two ids.
        EXPECT_EQ(p.ReadPhotoTextRow(&id, &sub, nullptr), DAO_NULL_ARGUMENT);
        p.CloseRecordset(0);
        ASSERT_EQ(p.OpenPhotoTextRow(dbOpenSnapshot, dbReadOnly, 7, 1), 0);
        ASSERT_EQ(p.ReadPhotoTextRow(&id, &sub, &name), 0);
        EXPECT_EQ(std::tuple(id, sub, name), std::tuple(7, 1, QStringLiteral("P7_1.txt")));
        p.CloseRecordset(0);
        // A Null file name ends the read after PhotoID and SubIndex.
        ASSERT_EQ(p.OpenPhotoTextRow(dbOpenSnapshot, dbReadOnly, 7, 2), 0);
        name = QStringLiteral("untouched");
        // The columns are read in order, so the outputs before the Null are filled with 7 and 2
        // while the name keeps its old text. Callers must check the code before using the name.
        EXPECT_EQ(p.ReadPhotoTextRow(&id, &sub, &name), DAO_VALUE_NULL);
        EXPECT_EQ(std::tuple(id, sub, name), std::tuple(7, 2, QStringLiteral("untouched")));
        p.CloseRecordset(0);

        // The older input history: one text per row.
        ASSERT_EQ(p.OpenInputHistory(dbOpenDynaset, dbConsistent), 0);
        ASSERT_EQ(p.AddNewRecord(), 0);
        EXPECT_EQ(p.WriteInputHistory(QString()), DAO_NULL_ARGUMENT);
        ASSERT_EQ(p.WriteInputHistory(QStringLiteral("足場工 \"全景\"")), 0);
        QString text;
        EXPECT_EQ(p.ReadInputHistory(nullptr), DAO_NULL_ARGUMENT);
        // The row just written is still current, so it can be read without moving. The quotation
        // marks in the text come back unchanged.
        ASSERT_EQ(p.ReadInputHistory(&text), 0);
        EXPECT_EQ(text, QStringLiteral("足場工 \"全景\""));
        p.CloseRecordset(0);

        // Unconverted values: one photo's rows by ItemID; a Null leaves its field and reading
        // goes on; texts longer than the record's field are cut whole characters.
        PhotoNotConvertRecord r;
        r.PhotoID = 7;
        r.ItemID = 30;
        r.ItemName = QStringLiteral("旧項目");
        r.DataType = 10;
        r.Value = QStringLiteral("値");
        r.Level = 2;
        // The key items get the distinct numbers 100 to 108, so a shifted column would show:
        // element 8 must come back as 108.
        for (int k = 0; k < 9; ++k) r.SubIndexItem[k] = 100 + k;
        ASSERT_EQ(p.OpenNotConvertRows(dbOpenDynaset, dbConsistent), 0);
        // Item 30 is added before item 12, but the query below returns 12 first, so the order
        // comes from ItemID and not from the insertion.
        for (qint32 item : {30, 12}) {
            r.ItemID = item;
            ASSERT_EQ(p.AddNewRecord(), 0);
            ASSERT_EQ(p.WriteNotConvertRow(r), 0);
        }
        // The same item 12 for another photo. It must stay out of the two rows that are counted
        // for photo 7.
        r.PhotoID = 8;
        ASSERT_EQ(p.AddNewRecord(), 0);
        ASSERT_EQ(p.WriteNotConvertRow(r), 0);
        p.CloseRecordset(0);
        // Two Nulls in one row. Column SubIndex3Item belongs to element 2 of the array, because
        // the columns count from 1.
        a.exec(QStringLiteral("UPDATE TBL_PHOTO_NOT_CONVERT SET [Value] = Null, SubIndex3Item = Null WHERE ItemID = 12 AND PhotoID = 7"));
        a.exec(QStringLiteral("UPDATE TBL_PHOTO_NOT_CONVERT SET ItemName = ? WHERE ItemID = 30 AND PhotoID = 7"),
               {QString(200, QChar(0x3042))});

        ASSERT_EQ(p.OpenNotConvertRowsOf(dbOpenSnapshot, dbReadOnly, 7), 0);
        ASSERT_EQ(p.GetRecordCount(), 2);
        PhotoNotConvertRecord got;
        // Marks the two fields whose columns are Null. If reading stopped at the Null value, the
        // level and element 8 further on would not be filled.
        got.Value = QStringLiteral("kept");
        got.SubIndexItem[2] = -5;
        ASSERT_EQ(p.ReadNotConvertRow(&got), 0);
        EXPECT_EQ(got.ItemID, 12);
        EXPECT_EQ(got.Value, QStringLiteral("kept"));
        EXPECT_EQ(got.SubIndexItem[2], -5);
        EXPECT_EQ(got.SubIndexItem[8], 108);
        EXPECT_EQ(std::tuple(got.ItemName, got.DataType, got.Level), std::tuple(QStringLiteral("旧項目"), qint16(10), qint16(2)));
        p.MoveNext();
        // The record is reused without being reset, so 値 replaces the kept text only because this
        // row has a value.
        ASSERT_EQ(p.ReadNotConvertRow(&got), 0);
        EXPECT_EQ(got.ItemID, 30);
        // The stored name has 200 characters. In two-byte characters 127 take 254 bytes, and the
        // 128th would end at byte 256.
        EXPECT_EQ(got.ItemName, QString(127, QChar(0x3042)));  // 254 bytes: half a character is never kept
        EXPECT_EQ(got.Value, QStringLiteral("値"));
        EXPECT_EQ(p.ReadNotConvertRow(nullptr), DAO_NULL_ARGUMENT);
        p.CloseRecordset(0);
        EXPECT_EQ(p.WriteNotConvertRow(r), DAO_NO_RECORDSET);

        // All of it lives in the pool's transaction.
        ASSERT_EQ(a.pool().RollbackAll(), 0);
        for (const char* t : {"TBL_PHOTO_MNG_TEXT", "TBL_MNG_PHOTO_INPUT_RECORD", "TBL_PHOTO_NOT_CONVERT"})
            EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
    }
}

TEST(PhotoSideTables, DiagramRows)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        CPhotoDataBase p;
        a.attach(p);

        // Rows are added out of order; every reader orders them.
        DiagramRow row;
        row.EnableRelationItem = 1;
        row.RelationItemID = 4;
        // Element k holds k + 1, the number in its column name, so element 8 must read back as 9.
        for (int k = 0; k < 9; ++k) row.RelationSubIndex[k] = k + 1;
        const QList<std::tuple<int, int, int>> keys = {{9, 1, 2}, {7, 2, 1}, {7, 1, 2}, {7, 1, 1}};
        ASSERT_EQ(p.OpenAllDiagrams(dbOpenDynaset, dbConsistent), 0);
        for (const auto& [photo, diagram, rowNo] : keys) {
            row.PhotoID = photo;
            row.DiagramNo = diagram;
            row.RowNo = rowNo;
            // The value spells out the row's own key, such as 7-1-2, so a list of values shows
            // both which rows were found and their order.
            row.DiagramValue = QStringLiteral("%1-%2-%3").arg(photo).arg(diagram).arg(rowNo);
            ASSERT_EQ(p.AddNewRecord(), 0);
            ASSERT_EQ(p.WriteDiagramRow(row), 0);
        }
        p.CloseRecordset(0);

        // Runs one of the open calls and returns the values in reading order. It closes the
        // recordset at the end, because the next open would otherwise be refused.
        auto order = [&](auto open) {
            QStringList out;
            EXPECT_EQ(open(), 0);
            for (int n = p.GetRecordCount(); n > 0; --n, p.MoveNext()) {
                DiagramRow r;
                EXPECT_EQ(p.ReadDiagramRow(&r), 0);
                out << r.DiagramValue;
            }
            p.CloseRecordset(0);
            return out;
        };
        // The rows come back by photo, then diagram, then row number, although 9-1-2 was added
        // first.
        EXPECT_EQ(order([&] { return p.OpenAllDiagrams(dbOpenSnapshot, dbReadOnly); }),
                  (QStringList{"7-1-1", "7-1-2", "7-2-1", "9-1-2"}));
        EXPECT_EQ(order([&] { return p.OpenPhotoDiagrams(dbOpenSnapshot, dbReadOnly, 7); }), (QStringList{"7-1-1", "7-1-2", "7-2-1"}));
        EXPECT_EQ(order([&] { return p.OpenDiagram(dbOpenSnapshot, dbReadOnly, 7, 1); }), (QStringList{"7-1-1", "7-1-2"}));

        // A row is found by number in its diagram and rewritten there; a missing one is added.
        const QString longValue = QString(300, QLatin1Char('x'));
        ASSERT_EQ(p.OpenDiagram(dbOpenDynaset, dbConsistent, 7, 1), 0);
        // A failed find leaves the recordset usable; the next find on it succeeds.
        EXPECT_EQ(p.FindDiagramRow(5), DAO_FIND_FAILED);
        ASSERT_EQ(p.FindDiagramRow(2), 0);
        DiagramRow r;
        ASSERT_EQ(p.ReadDiagramRow(&r), 0);
        EXPECT_EQ(r.RelationSubIndex[8], 9);
        r.DiagramValue = longValue;
        // Without AddNewRecord before it, the write changes the row the find stopped at. The
        // record was read first, so its other fields are written back unchanged.
        ASSERT_EQ(p.WriteDiagramRow(r), 0);
        p.CloseRecordset(0);
        // Checked by SQL because ReadDiagramRow would return only 255 of the 300 characters: the
        // write stores the whole text and only the read cuts it.
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT DiagramValue FROM TBL_PHOTO_DIAGRAM WHERE PhotoID = 7 AND DiagramNo = 1 AND RowNo = 2"))
                      .toString(),
                  longValue);

        // Null relation columns leave the caller's values; a long value is cut to the record.
        a.exec(QStringLiteral("UPDATE TBL_PHOTO_DIAGRAM SET RelationItemID = Null, RelationSubIndex1 = Null, RelationSubIndex9 = Null"));
        ASSERT_EQ(p.OpenDiagram(dbOpenSnapshot, dbReadOnly, 7, 1), 0);
        ASSERT_EQ(p.FindDiagramRow(2), 0);
        DiagramRow cleared;
        ASSERT_EQ(p.ReadDiagramRow(&cleared), 0);
        // The zeros are the initial values of the record, since the Null columns are passed over.
        // Element 1 has a value in its column and reads as 2.
        EXPECT_EQ(cleared.RelationItemID, 0);
        EXPECT_EQ(cleared.RelationSubIndex[0], 0);
        EXPECT_EQ(cleared.RelationSubIndex[1], 2);
        EXPECT_EQ(cleared.DiagramValue, QString(255, QLatin1Char('x')));
        EXPECT_EQ(p.ReadDiagramRow(nullptr), DAO_NULL_ARGUMENT);
        p.CloseRecordset(0);
        EXPECT_EQ(p.ReadDiagramRow(&cleared), DAO_NO_RECORDSET);
        EXPECT_EQ(p.WriteDiagramRow(cleared), DAO_NO_RECORDSET);
        EXPECT_EQ(p.FindDiagramRow(1), DAO_NO_RECORDSET);
    }
}

// The per-item history table is made when missing (or completed), and then only takes the older
// single list over as the photo title's history.
TEST(PhotoSideTables, InputHistoryTableAndItsCarryOver)
{
    // The state of the tables before the call, the texts in the older list, and the rows expected
    // in the per-item table afterwards.
    struct Case {
        const char* name;
        enum { Complete, Missing, BothMissing, WithoutDispOrder } table;
        QStringList oldTexts;
        QList<QVariantList> expected;  // ItemID, InputString, DispOrder
    };
    // Texts are carried over only when the per-item table was missing or lacked a column. They
    // become rows of item 4, numbered from 1 in the order of the older list. A complete table
    // stays empty even though the older list holds A and B.
    const QList<Case> cases = {
        {"a complete table is left alone", Case::Complete, {"A", "B"}, {}},
        {"a missing table takes the older texts", Case::Missing, {"A", "B", "C"}, {{4, "A", 1}, {4, "B", 2}, {4, "C", 3}}},
        {"neither table: the new one stays empty", Case::BothMissing, {}, {}},
        {"a column was missing", Case::WithoutDispOrder, {"X"}, {{4, "X", 1}}},
    };
    for (const QString& year : album::kIssueYears) {
        for (const Case& c : cases) {
            SCOPED_TRACE(year.toStdString() + " / " + c.name);
            // The edition's index and the case number form the folder name, for example album0-1,
            // so no two passes share a file.
            Album a(year, QStringLiteral("album%1-%2").arg(album::kIssueYears.indexOf(year)).arg(int(c.table)));
            ASSERT_TRUE(a.ok());
            // The incomplete case also drops the table here, before it is made again below with
            // only two columns.
            if (c.table != Case::Complete) a.photoDb()->dropTable(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2"));
            if (c.table == Case::BothMissing) a.photoDb()->dropTable(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD"));
            if (c.table == Case::WithoutDispOrder) {
                db::TableDef t(QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2"));
                t.appendField({QStringLiteral("ItemID"), db::FieldType::Long});
                t.appendField({QStringLiteral("InputString"), db::FieldType::Text, 255});
                a.photoDb()->createTable(t);
            }
            // The case without either table has no texts, since there would be no table to insert
            // them into.
            for (const QString& t : c.oldTexts)
                a.exec(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD (InputString) VALUES (?)"), {t});

            CPhotoDataBase p;
            a.attach(p);
            EXPECT_EQ(p.CreateInputHistoryTable(), 0);
            EXPECT_EQ(rows(a, QStringLiteral("SELECT ItemID, InputString, DispOrder FROM TBL_MNG_PHOTO_INPUT_RECORD2 ORDER BY DispOrder")),
                      c.expected);
            // Made once: a second call carries nothing over again.
            EXPECT_EQ(p.CreateInputHistoryTable(), 0);
            // A repeated carry-over would double the rows, giving 6 instead of 3 in the second
            // case.
            EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_MNG_PHOTO_INPUT_RECORD2")).toInt(), c.expected.size());
        }
    }
}

TEST(PhotoSideTables, InputHistoryRowsOfOneItem)
{
    Album a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    CPhotoDataBase p;
    a.attach(p);
    ASSERT_EQ(p.OpenInputHistory2(dbOpenDynaset, dbConsistent, 5), 0);
    // The second position is added first; the read below starts with 第1, so the rows are ordered
    // by DispOrder.
    for (const auto& [text, pos] : QList<std::pair<QString, int>>{{"第2", 2}, {"第1", 1}}) {
        ASSERT_EQ(p.AddNewRecord(), 0);
        ASSERT_EQ(p.AddInputHistory2(5, text, pos), 0);
    }
    EXPECT_EQ(p.AddInputHistory2(5, QString(), 3), DAO_NULL_ARGUMENT);
    p.CloseRecordset(0);
    a.exec(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD2 (ItemID, InputString, DispOrder) VALUES (4, 'other', 1)"));
    // Made by SQL because AddInputHistory2 refuses a null text. With the two rows added above it
    // makes the count of 3, while the row of item 4 stays out.
    a.exec(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD2 (ItemID, InputString, DispOrder) VALUES (5, Null, 3)"));

    ASSERT_EQ(p.OpenInputHistory2(dbOpenSnapshot, dbReadOnly, 5), 0);
    ASSERT_EQ(p.GetRecordCount(), 3);
    qint32 item = 0, pos = 0;
    QString text;
    EXPECT_EQ(p.ReadInputHistory2(nullptr, nullptr, nullptr), DAO_NULL_ARGUMENT);
    // Only the text output is required; a caller may pass null for the item and the position.
    ASSERT_EQ(p.ReadInputHistory2(nullptr, &text, nullptr), 0);
    EXPECT_EQ(text, QStringLiteral("第1"));
    p.MoveNext();
    ASSERT_EQ(p.ReadInputHistory2(&item, &text, &pos), 0);
    EXPECT_EQ(std::tuple(item, text, pos), std::tuple(5, QStringLiteral("第2"), 2));
    p.MoveNext();
    // A Null text is a failed read; the position is not read after it.
    pos = -1;
    EXPECT_EQ(p.ReadInputHistory2(&item, &text, &pos), DAO_VALUE_NULL);
    // The row holds position 3, but the output keeps -1 because the failed text ends the read.
    EXPECT_EQ(pos, -1);
    p.CloseRecordset(0);
    EXPECT_EQ(p.ReadInputHistory2(&item, &text, &pos), DAO_NO_RECORDSET);
    EXPECT_EQ(p.AddInputHistory2(5, text, 1), DAO_NO_RECORDSET);
}
