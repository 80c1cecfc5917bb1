// The Jet SQL the programs write, run through the engine on a workspace where two files hold
// tables of the same names: every statement must reach its own file.
#include "dbtestutil.h"

using namespace dbtest;
using db::Database;
using db::FieldType;

namespace {

// Both files get the same table, keys and dates; only the tag at the head of each PhotoPointName
// differs, so a read that reached the wrong file shows in the names it finds.
void makeFolderFile(const QString& file, const QString& tag)
{
    Database::create(file);
    Database d;
    d.open(file);
    db::TableDef t(QStringLiteral("TBL_PHOTO_MAIN"));
    t.appendField({QStringLiteral("PhotoID"), FieldType::Long});
    t.appendField({QStringLiteral("PhotoPointName"), FieldType::Text, 50});
    t.appendField({QStringLiteral("ShotDate"), FieldType::Date});
    t.appendField({QStringLiteral("Memo"), FieldType::Memo});
    // Declared with a full-width Ｘ, while the insert below and the queries write a half-width X or
    // x: they work only if column names match whatever their width and case.
    t.appendField({QStringLiteral("左上Ｘ座標"), FieldType::Long});
    t.appendIndex({QStringLiteral("PhotoID"), {QStringLiteral("PhotoID")}, true, true});
    d.createTable(t);
    // Names 1 and 2 differ only by case, which separates exact from caseless comparison; row 2 is
    // dated exactly midnight, the boundary of the date conditions, and row 3 has no date.
    const QVariantList rows[] = {
        {1, tag + QStringLiteral("-abc"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QVariant(), 10},
        {2, tag + QStringLiteral("-ABC"), QDateTime(QDate(2024, 3, 2), QTime(0, 0)), QStringLiteral("m|\"q"), 20},
        {3, tag + QStringLiteral("-x1"), QVariant(), QStringLiteral(""), 30},
    };
    for (const QVariantList& r : rows)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoPointName, ShotDate, Memo, 左上X座標) VALUES (?, ?, ?, ?, ?)"), r);
}

}  // namespace

TEST(JetSqlThroughEngine, StatementsOfTheProgramsReachTheirOwnFile)
{
    makeFolderFile(path(QStringLiteral("first.mdb")), QStringLiteral("F"));
    makeFolderFile(path(QStringLiteral("second.mdb")), QStringLiteral("S"));
    db::Workspace ws;
    auto first = ws.openDatabase(path(QStringLiteral("first.mdb")));
    auto second = ws.openDatabase(path(QStringLiteral("second.mdb")));
    ws.begin();
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // Worked from the rows tagged S: StrComp with 0 is exact and finds S-abc alone, while = and
    // Like also take S-ABC, giving 2. S-abc has 5 characters, the first S and the third a, hence
    // 5/Sa. The derived table keeps rows 2 and 3, so the sum is 20 + 30 = 50.
    const Case cases[] = {
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE StrComp([PhotoPointName], \"S-abc\", 0) = 0", 1},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE [PhotoPointName] = 'S-abc'", 2},
        {"SELECT IIf([PhotoID] > 1, 'big', 'small') FROM TBL_PHOTO_MAIN WHERE PhotoID = 2", QStringLiteral("big")},
        {"SELECT Len([PhotoPointName]) & '/' & Left([PhotoPointName], 1) & Mid([PhotoPointName], 3, 1) FROM TBL_PHOTO_MAIN WHERE PhotoID = 1",
         QStringLiteral("5/Sa")},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE [Memo] = \"m\" & Chr(124) & Chr(34) & \"q\"", 1},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE ShotDate >= #2024/03/02#", 1},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE ShotDate < '2024/3/2'", 1},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE ShotDate Is Null", 1},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE PhotoPointName Like 'S-?bc'", 2},
        {"SELECT Count(*) FROM TBL_PHOTO_MAIN WHERE PhotoPointName Like '*x*'", 1},
        {"SELECT TOP 1 PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID DESC", 3},
        {"SELECT Sum(x.[左上X座標]) FROM [SELECT * FROM TBL_PHOTO_MAIN WHERE PhotoID > 1]. AS x", 50},
        {"SELECT Max(T.左上x座標) FROM [tbl_photo_main] AS T", 30},
    };
    for (const Case& c : cases) EXPECT_EQ(second->scalar(QString::fromUtf8(c.sql)), c.expected) << c.sql;
    EXPECT_EQ(second->execute(QStringLiteral("DELETE * FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {3}), 1);
    EXPECT_EQ(second->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET [Memo] = ? WHERE PhotoID = 1"), {QStringLiteral("set")}), 1);
    // The same keys exist in the first file, so a delete or update that went astray would leave 2
    // rows here, or a memo that is not Null.
    EXPECT_EQ(first->scalar(QStringLiteral("SELECT Count(*) FROM TBL_PHOTO_MAIN")).toInt(), 3);
    EXPECT_TRUE(first->scalar(QStringLiteral("SELECT Memo FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).isNull());
    auto rs = first->openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
    // The exact comparison must pass over row 1, F-abc, and stop at row 2; the search after it
    // starts from the top again and so gets back to row 1.
    EXPECT_TRUE(rs->findFirst(QStringLiteral("StrComp(PhotoPointName, \"F-ABC\", 0) = 0")));
    EXPECT_EQ(rs->value(QStringLiteral("PhotoID")).toInt(), 2);
    EXPECT_TRUE(rs->findFirst(QStringLiteral("[ShotDate] = #2024/03/01 10:00:00#")));
    EXPECT_EQ(rs->value(QStringLiteral("PhotoID")).toInt(), 1);
    ws.rollback();
    // The delete ran inside the workspace's transaction, so the rollback brings row 3 back.
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT Count(*) FROM TBL_PHOTO_MAIN")).toInt(), 3);
}
