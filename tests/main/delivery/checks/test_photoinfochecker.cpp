// The work-information check: the four text tests as a table of (definition, value) → findings,
// the value texts, the date split, and the walk over a small work database with its rows.
#include "checkresultlist.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "inputchecker.h"
#include "itemvalueholder.h"
#include "photoinfochecker.h"
#include "photoinfochecker_p.h"
#include "qstringprint.h"
#include "testenv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <database.h>
#include <tabledef.h>
#include <gtest/gtest.h>

namespace {

// Exercises the work-information checker at two levels. Tables of single values go straight to its
// text test, to the holder that renders stored values and to the date split, and the findings are
// read back as codes. A fixture then builds a small database and an item tree, runs the whole walk
// and compares the result rows. The forbidden-string list has to be on disk before a check that
// expects its finding, and the item tree and tables before the walk starts.
ItemDefinition def(qint32 id, qint16 necessary, qint16 count, quint8 kinds, qint16 dataType = 10)
{
    ItemDefinition d;
    d.ItemID = id;
    // The name follows from the id, so item 20 shows up as [名20] in the expected rows of the walk.
    d.ItemName = QStringLiteral("名") + QString::number(id);
    // Zero makes the item required and 1 makes it optional; an empty text gives finding 1 only for
    // the former.
    d.Necessary = necessary;
    // A positive count is an upper limit, a negative one asks for exactly that many characters: -4
    // refuses 123 and takes 0012.
    d.EnableInputCharCount = count;
    // The kinds are bit flags that also decide the byte limit. With 0x08 (double-byte) set, a
    // count of 10 lets 20 bytes pass and refuses 21; with 0x07 the same count already refuses 11
    // bytes.
    d.EnableInputCharKind = kinds;
    d.DataType = dataType;
    return d;
}

// Drains the checker: NextFinding hands out each finding once, so a second call on the same
// checker would return an empty list.
QList<int> codesOf(CPhotoInfoChecker& checker)
{
    QList<int> codes;
    CheckFinding f;
    while (checker.NextFinding(&f)) codes << f.Code;
    return codes;
}

// Replaces the whole list file. The assertions leave only this helper, so after a failure here the
// calling test still goes on.
void writeNgList(const QString& text)
{
    QFile f(CInputChecker::FixedListPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(f).absolutePath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text is stored as code page 932, and the file is closed when f goes out of scope, so a
    // checker created afterwards finds it complete.
    f.write(cp932::encode(text));
}

}  // namespace

TEST(PhotoInfoChecker, TextTestsGiveTheirFindings)
{
    writeNgList(QStringLiteral("①,(1)\r\n禁止語,xx\r\n"));
    const QString wide10 = QString(10, QChar(0x6F22));  // 20 bytes
    struct Case {
        const char* name;
        ItemDefinition d;
        QString text;
        QString separator;
        int forbidden;
        QList<int> codes;
    };
    // The codes are 1 for a missing required value, 2 for length, 3 for character kind and 4 for a
    // forbidden string. They do not exclude one another: ①①① under a digits-only count of 2 is too
    // long, not a digit and on the list, which gives 2, 3, 4 in that order.
    const QList<Case> cases = {
        {"required and empty", def(1, 0, 10, 0x0F), QString(), "-", 1, {1}},
        {"optional and empty", def(1, 1, 10, 0x0F), QString(), "-", 1, {}},
        {"exact count -4, three characters", def(1, 1, -4, 0x01), QStringLiteral("123"), "-", 1, {2}},
        {"exact count -4, four characters", def(1, 1, -4, 0x01), QStringLiteral("0012"), "-", 1, {}},
        {"double-byte allowed: 20 bytes pass", def(1, 1, 10, 0x08), wide10, "-", 1, {}},
        {"double-byte allowed: 21 bytes", def(1, 1, 10, 0x0F), wide10 + QLatin1Char('a'), "-", 1, {2}},
        {"single-byte only: 11 bytes", def(1, 1, 10, 0x07), QStringLiteral("abcdefghijk"), "-", 1, {2}},
        {"digits only holding a letter", def(1, 1, 10, 0x01), QStringLiteral("12a"), "-", 1, {3}},
        {"several findings of one value", def(1, 0, 2, 0x01), QStringLiteral("①①①"), "-", 1, {2, 3, 4}},
        {"forbidden string", def(1, 1, 10, 0x08), QStringLiteral("禁止語"), "-", 1, {4}},
        {"forbidden string not asked for", def(1, 1, 10, 0x08), QStringLiteral("禁止語"), "-", 0, {}},
        {"media number never tested", def(1086, 0, 1, 0x01), QString(), "-", 1, {}},
        {"media total never tested", def(1087, 0, 1, 0x01), QStringLiteral("xyz"), "-", 1, {}},
        {"item 1074 never tested", def(1074, 0, 1, 0x01), QString(), "-", 1, {}},
        {"date with separators", def(1, 1, 10, 0x20, 8), QStringLiteral("2007-05-03"), "-", 1, {}},
        {"date of an empty date format", def(1, 1, 10, 0x20, 8), QStringLiteral("20070503"), "", 1, {}},
        {"eight digits where the format has a separator", def(1, 1, 10, 0x20), QStringLiteral("20070503"), "-", 1, {3}},
        {"broken date", def(1, 1, 10, 0x20), QStringLiteral("2007-5-3"), "", 1, {3}},
    };
    for (const Case& c : cases) {
        // Each case gets its own context and checker, so no finding of an earlier case can turn up
        // in a later one.
        PhotoCheckContext context;
        context.dateSeparator = c.separator;
        CPhotoInfoChecker checker(context);
        checker.CheckForbiddenText = c.forbidden;
        checker.CheckWorkItemText(c.d, c.text);
        EXPECT_EQ(codesOf(checker), c.codes) << c.name;
    }
}

TEST(PhotoInfoChecker, ValuesAreTestedInTheirDeliveryText)
{
    // The checker tests what the delivery writes: the writer's holder renders the value.
    struct Case {
        qint16 type;
        qint16 width;
        QVariant value;
        QString separator;
        QString expected;
    };
    // A negative width pads with zeros and counts the sign: -5 turns 42 into 00042 and -42 into
    // -0042. A positive width does not pad, so 5 leaves -42 as it is. The date takes the separator
    // of the case, and an empty one gives eight digits.
    const QList<Case> cases = {
        {3, -4, 12, "-", "0012"}, {4, -5, 42, "-", "00042"}, {4, -5, -42, "-", "-0042"},
        {4, 5, -42, "-", "-42"},  {1, 1, 1, "-", "1"},        {7, 5, 2.5, "-", "2.5"},
        {8, 10, QDate(2007, 5, 3), "-", "2007-05-03"}, {8, 10, QDate(2007, 5, 3), "", "20070503"},
        {10, 4, QStringLiteral("工事"), "-", "工事"}, {5, 4, 12, "-", ""},
    };
    for (const Case& c : cases) {
        ItemValueHolder holder(c.type, c.width, c.separator);
        // The slot is an untyped pointer to the holder's storage. Each case below must write
        // exactly the C++ type that belongs to the item type, otherwise the wrong number of bytes
        // is written.
        void* slot = holder.Slot();
        switch (c.type) {
        case 1: case 4: *static_cast<qint32*>(slot) = c.value.toInt(); break;
        case 3: *static_cast<qint16*>(slot) = qint16(c.value.toInt()); break;
        case 7: *static_cast<double*>(slot) = c.value.toDouble(); break;
        case 8: {
            const QDate d = c.value.toDate();
            *static_cast<DbDateTime*>(slot) = DbDateTime{qint16(d.year()), qint16(d.month()), qint16(d.day()), 0, 0, 0};
            break;
        }
        case 10: *static_cast<QString*>(slot) = c.value.toString(); break;
        // Type 5 reaches this branch: the holder offers no slot for it, and its text is expected
        // to be empty.
        default: EXPECT_EQ(slot, nullptr);
        }
        EXPECT_EQ(holder.ToText(), c.expected) << c.type << " " << c.width;
    }
}

TEST(PhotoInfoChecker, SplitDateTextReadsSeparatedAndEightDigitDates)
{
    struct Case {
        QString text;
        QString separator;
        int year, month, day;
    };
    const QList<Case> cases = {
        {"2004-05-06", "-", 2004, 5, 6},
        {"2004/05/06", "/", 2004, 5, 6},
        {"2004-05", "-", 2004, 5, 5},     // one separator repeats the second part
        {"20040506", "", 2004, 5, 6},     // empty date format
        {"20040506", "-", 2004, 5, 6},    // written without separators
        {"2004", "-", 2004, 2004, 2004},  // no separator, not a whole date
        {"", "-", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The parts start at -1, a value no case expects, so an output left unwritten fails. For
        // the empty text this proves that zeros are really stored.
        int y = -1, m = -1, d = -1;
        CPhotoInfoChecker::SplitDateText(c.text, c.separator, &y, &m, &d);
        EXPECT_EQ(QList<int>({y, m, d}), QList<int>({c.year, c.month, c.day})) << c.text.toStdString() << " / " << c.separator.toStdString();
    }
}

TEST(PhotoInfoChecker, FindingListHandsOutEachFindingOnceUntilCleared)
{
    // The braces matter: with round brackets after PhotoCheckContext the line would declare a
    // function instead of a checker.
    CPhotoInfoChecker checker(PhotoCheckContext{});
    CheckFinding f;
    EXPECT_EQ(checker.NextFinding(&f), 0);
    checker.AddFinding(5, 2, QStringLiteral("x"));
    checker.AddFinding(6, 3, QStringLiteral("y"));
    ASSERT_EQ(checker.NextFinding(&f), 1);
    EXPECT_EQ(f.ItemID, 5);
    ASSERT_EQ(checker.NextFinding(&f), 1);
    EXPECT_EQ(f.Text, QStringLiteral("y"));
    EXPECT_EQ(checker.NextFinding(&f), 0);
    checker.ClearFindings();
    // Clearing empties the list and does not rewind it; a mere rewind would hand out item 5 again
    // here.
    EXPECT_EQ(checker.NextFinding(&f), 0);

    QString m;
    CPhotoInfoChecker::GetFindingMessage(104, &m);
    EXPECT_EQ(m, QStringLiteral("記入は不要です。"));
    // m still holds the message of code 104, so the empty result shows that a code without a
    // message clears the string.
    CPhotoInfoChecker::GetFindingMessage(5, &m);
    EXPECT_TRUE(m.isEmpty());
}

namespace {

// A work database of a few item tables, in the application's pool, and the item tree over it.
class WorkCheckFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::root() + QStringLiteral("/album/");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The file has to exist before the pool is asked for it below.
        db::Database::create(folder + QStringLiteral("Construction.mdb"));
        pool = std::make_unique<CDaoDatabasePool>();
        ASSERT_EQ(pool->OpenWorkspace(), 0);
        // The checker is not given a pool, so the fixture's own one is made the application's
        // pool. Only a raw pointer is passed; the fixture keeps the ownership.
        SetApplicationDatabasePool(pool.get());
        database = pool->GetDatabase(folder + QStringLiteral("Construction.mdb"));
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override
    {
        // The application's pointer is taken back before the pool is destroyed, so that it never
        // points to a dead pool. The database pointer came from the pool and is not deleted here.
        SetApplicationDatabasePool(nullptr);
        pool.reset();
    }

    void sql(const QString& text, const QVariantList& params = {}) { database->execute(text, params); }
    // A table of "No_" key columns (Long) and "ID_" value columns of the given types.
    void table(const QString& name, const QList<QPair<QString, db::FieldType>>& columns)
    {
        db::TableDef t(name);
        for (const auto& [column, type] : columns) t.appendField({column, type, type == db::FieldType::Text ? 50 : 0});
        database->createTable(t);
    }

    // A root of the delivery tree, or a child of parent.
    void add(ItemDefinition d, qint32 parent = 0)
    {
        // Parent 0 stands for no parent: such an item becomes a root on level 1, any other a child
        // on level 2. The definition is a copy, so the caller can go on using its own.
        d.DeliverCategoryLevel = parent ? 2 : 1;
        d.DeliverCategoryParentID = parent;
        definitions << d;
    }

    // Runs the complete walk with a new checker over the definitions added so far and returns its
    // rows as plain string lists. Repeated calls in one test therefore do not add up.
    QList<QStringList> check(const QString& separator, int forbidden = 1)
    {
        PhotoCheckContext context;
        context.albumFolder = folder;
        context.dateSeparator = separator;
        context.definitionList = definitions;
        CPhotoInfoChecker checker(context);
        checker.CheckForbiddenText = forbidden;
        CCheckResultList list;
        checker.CheckWorkInfo(&list);
        QList<QStringList> rows;
        // The move functions return a positive number while there is a current row, so an empty
        // list skips the loop.
        for (int r = list.MoveFirst(); r > 0; r = list.MoveNext()) {
            const CheckResultRow& row = list.CurrentRow();
            rows << QStringList{row.Severity, row.Place, row.PhotoTitle, row.Item, row.Content, row.PhotoId};
        }
        return rows;
    }

    // The expected row of a work-level finding: always a warning, with the photo title and photo
    // id empty because no photo is involved.
    static QStringList workRow(const QString& item, const QString& content)
    {
        return {QStringLiteral("警告"), QStringLiteral("工事情報"), QString(), item, content, QString()};
    }

    QString folder;
    std::unique_ptr<CDaoDatabasePool> pool;
    CDaoDatabase* database = nullptr;
    QList<ItemDefinition> definitions;
};

const QString kRequiredMsg = QStringLiteral("必須項目が記入されていません。");
const QString kLengthMsg = QStringLiteral("文字数が不正です。");

ItemDefinition inTable(ItemDefinition d, const char* table, qint16 multi = 0, qint16 level = 0, qint32 key = 0)
{
    d.DBTableName = QString::fromLatin1(table);
    d.MultiInput = multi;
    d.Level = level;
    // Levels count from 1 and the array from 0: level 1 with key 200 sets SubIndexItem[0] to 200,
    // which matches the column No_200. Level 0 means a single item and leaves the keys alone.
    if (level > 0) d.SubIndexItem[level - 1] = key;
    return d;
}

}  // namespace

TEST_F(WorkCheckFixture, WorkWalkTestsStoredValuesAndReportsMissingRows)
{
    // TBL_W: one row of single items. TBL_M: repeated items keyed by No_200. TBL_G: an optional
    // group's rows (none). TBL_E: a required item without rows.
    using F = db::FieldType;
    table(QStringLiteral("TBL_W"), {{"ID_10", F::Text}, {"ID_11", F::Integer}, {"ID_12", F::Date}, {"ID_1086", F::Text}, {"ID_99", F::Text}});
    sql(QStringLiteral("INSERT INTO TBL_W (ID_10, ID_11, ID_12, ID_1086, ID_99) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("第1工区禁止語"), 12, QDateTime(QDate(2007, 5, 3), QTime(0, 0)), QStringLiteral("toolongvalue"), QStringLiteral("abc")});
    table(QStringLiteral("TBL_M"), {{"No_200", F::Long}, {"ID_20", F::Text}, {"ID_21", F::Text}});
    // Only row 2 has a value in ID_20, and ID_21 is empty in all three rows. A required repeated
    // item is reported as missing only when no row has a value, and then once, not per row.
    for (int k = 1; k <= 3; ++k)
        sql(QStringLiteral("INSERT INTO TBL_M (No_200, ID_20, ID_21) VALUES (?, ?, ?)"),
            {k, k == 2 ? QVariant(QStringLiteral("xyz")) : QVariant(), QVariant(QString())});
    table(QStringLiteral("TBL_G"), {{"ID_31", F::Text}});
    table(QStringLiteral("TBL_E"), {{"ID_40", F::Text}});

    add(inTable(def(10, 0, 20, 0x0F), "TBL_W"));             // forbidden string
    add(inTable(def(11, 0, -4, 0x01, 3), "TBL_W"));          // 12 tested as 0012: fine
    add(inTable(def(12, 0, 10, 0x20, 8), "TBL_W"));          // a date in the standard's form
    add(inTable(def(1086, 0, 1, 0x01), "TBL_W"));            // never tested
    // Count 2 without the double-byte flag allows two bytes, so abc is too long. The row must
    // still appear, with empty brackets in place of the name.
    ItemDefinition unnamed = inTable(def(99, 1, 2, 0x07), "TBL_W");
    unnamed.ItemName.clear();                                // a standard item without a name
    add(unnamed);
    add(inTable(def(20, 0, 1, 0x0F), "TBL_M", 1, 1, 200));   // one overlong value among empty rows
    add(inTable(def(21, 0, 5, 0x0F), "TBL_M", 1, 1, 200));   // three empty rows
    ItemDefinition group = inTable(def(30, 1, 0, 0), "TBL_G");
    group.DeliverCategoryExistChild = 1;
    add(group);
    add(inTable(def(31, 0, 5, 0x0F), "TBL_G"), 30);          // optional group: not reported
    // The copy keeps the child flag and the name of the optional group. Being required is what
    // makes the walk report its child 40 although the table has no rows; the group itself gives no
    // row.
    ItemDefinition required = group;
    required.ItemID = 35;
    required.Necessary = 0;
    required.DBTableName = QStringLiteral("TBL_E");
    add(required);
    add(inTable(def(40, 0, 5, 0x0F), "TBL_E"), 35);

    writeNgList(QStringLiteral("①,(1)\r\n禁止語,xx\r\n"));
    // The stored date is rendered with the same separator it is tested against, 2007-05-03 or
    // 20070503, so the expected rows are the same for both.
    for (const QString& separator : {QStringLiteral("-"), QString()}) {
        const QList<QStringList> expected = {
            workRow(QStringLiteral("[名10] 第1工区禁止語"), QStringLiteral("禁則文字が入力されています。")),
            workRow(QStringLiteral("[] abc"), kLengthMsg),
            workRow(QStringLiteral("[名20] xyz"), kLengthMsg),
            workRow(QStringLiteral("[名21] "), kRequiredMsg),
            workRow(QStringLiteral("[名40] "), kRequiredMsg),
        };
        EXPECT_EQ(check(separator), expected) << "separator " << separator.toStdString();
    }
    EXPECT_EQ(check(QStringLiteral("-"), 0).size(), 4);  // no forbidden-string row
}

TEST_F(WorkCheckFixture, WorkWithoutItsDatabaseTablesGivesNoRows)
{
    add(inTable(def(10, 0, 5, 0x0F), "TBL_NONE"));
    // The table is missing: its required item is reported as without rows.
    EXPECT_EQ(check(QStringLiteral("-")).size(), 1);

    // The definition added above stays in place, so the empty result comes from the folder without
    // a database and not from a lack of items.
    folder = TestEnv::root() + QStringLiteral("/no-album/");
    EXPECT_TRUE(check(QStringLiteral("-")).isEmpty());
}
