// The code tables of the program folder's XML/Tree/Template: lookups and lists on the shipped
// files, and the lookup rules on a small table made here.
#include "addresscodetable.h"
#include "categorycodetable.h"
#include "constbranchtable.h"
#include "consttypetable.h"
#include "daodatabasepool.h"
#include "database.h"
#include "orderfromcodetable.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {
// Runs the code table readers against the shipped databases of the program folder and against
// files the tests put in folders of their own. A test points a table object at a folder with
// SetFolder, then either calls a lookup, which opens the database itself, or opens a recordset and
// walks it with ReadCode and MoveNext. Results come back as DAO return codes, with the names and
// records in output arguments. The shipped files must be seeded before a table uses the path built
// here, and the path ends in a slash because file names are appended to it directly.
QString treeFolder() { return TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/"); }
}  // namespace

TEST(CodeTables, AddressLookupsByCodeKind)
{
    TestEnv::seedProgramFolder();
    struct Case {
        qint16 kind;
        QString prefecture, municipality;
        int rc;
        QString prefName, muniName;
    };
    // The kind decides which form of code is expected. Tokyo is 13 for kind 0, 13000 for kind 2
    // and 130001 for kind 3, so 13 with kind 2 finds nothing. Kind 9 gives the same kind of answer
    // as kind 0.
    const Case cases[] = {
        {0, QStringLiteral("13"), QStringLiteral("101"), 0, QStringLiteral("東京都"), QStringLiteral("千代田区")},
        {9, QStringLiteral("13"), QStringLiteral("102"), 0, QStringLiteral("東京都"), QStringLiteral("中央区")},
        {1, QStringLiteral("01"), QStringLiteral("100"), 0, QStringLiteral("北海道"), QStringLiteral("札幌市")},
        {2, QStringLiteral("13000"), QStringLiteral("13103"), 0, QStringLiteral("東京都"), QStringLiteral("港区")},
        {3, QStringLiteral("130001"), QStringLiteral("131016"), 0, QStringLiteral("東京都"), QStringLiteral("千代田区")},
        // Sapporo is not under Tokyo: the prefecture is named, the municipality is not found.
        {0, QStringLiteral("13"), QStringLiteral("100"), DAO_NO_ROW, QStringLiteral("東京都"), QStringLiteral("-")},
        {2, QStringLiteral("13"), QStringLiteral("101"), DAO_NO_ROW, QStringLiteral("-"), QStringLiteral("-")},
        // A code is a value, never statement text.
        {0, QStringLiteral("13\" OR \"1\"=\"1"), QStringLiteral("101"), DAO_NO_ROW, QStringLiteral("-"), QStringLiteral("-")},
    };
    CAddressCodeTable t;
    ASSERT_EQ(t.SetFolder(treeFolder()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefecture.toStdString() + " kind " + std::to_string(c.kind));
        AddressCodeQuery q;
        q.codeKind = c.kind;
        q.prefectureCode = c.prefecture;
        q.municipalityCode = c.municipality;
        // The dash marks a name the lookup did not write. A failed prefecture leaves both dashes,
        // while a failed municipality leaves only the second, because the prefecture name is
        // already filled in by then.
        q.prefectureName = q.municipalityName = QStringLiteral("-");
        EXPECT_EQ(t.LookupNames(&q), c.rc);
        EXPECT_EQ(q.prefectureName, c.prefName);
        EXPECT_EQ(q.municipalityName, c.muniName);
    }
    // The lookups keep the privately opened file for the next one; the caller closes it.
    EXPECT_TRUE(t.IsDatabaseOpen());
    // The argument 1 closes the database along with the recordset.
    t.CloseRecordset(1);
    EXPECT_FALSE(t.IsDatabaseOpen());
    EXPECT_EQ(t.LookupNames(nullptr), DAO_NULL_ARGUMENT);
}

TEST(CodeTables, ListsInTreeOrder)
{
    TestEnv::seedProgramFolder();
    CAddressCodeTable a;
    a.SetFolder(treeFolder());
    ASSERT_EQ(a.OpenAll(dbOpenSnapshot, dbReadOnly), 0);
    // The count is taken once, before the walk, and bounds the loop in place of an end-of-file
    // test.
    const int rows = a.GetRecordCount();
    int prefectures = 0, lastLevel = 0;
    for (int i = 0; i < rows; ++i, a.MoveNext()) {
        AddressCodeRecord r;
        ASSERT_EQ(a.ReadCode(&r), 0);
        // Levels may repeat but not fall, so parents come before the rows below them.
        EXPECT_GE(r.LevelCode, lastLevel);
        lastLevel = r.LevelCode;
        if (r.LevelCode == 1) {
            ++prefectures;
            // The counter was just raised, so this also proves that the display order runs 1, 2, 3
            // and on without a gap.
            EXPECT_EQ(r.ViewOder, prefectures);  // top level first, by display order
            // For example 13 becomes 13000, the form that kind 2 takes in the address lookups.
            EXPECT_EQ(r.LasdecCode, r.CorinsCode + QStringLiteral("000"));
            EXPECT_EQ(r.Lasdec2016Code.size(), 6);
        }
    }
    EXPECT_EQ(prefectures, 47);
    a.CloseRecordset(1);
    AddressCodeRecord r;
    // With the recordset closed, reading reports an error code instead of handing out an old row.
    EXPECT_EQ(a.ReadCode(&r), DAO_NO_RECORDSET);

    CConstTypeTable types;
    types.SetFolder(treeFolder());
    ASSERT_EQ(types.OpenCodes(dbOpenSnapshot, dbReadOnly), 0);
    // A second open is refused while a recordset is open, and the first one stays usable for the
    // loop below.
    EXPECT_EQ(types.OpenCodes(dbOpenSnapshot, dbReadOnly), DAO_RECORDSET_EXISTS);
    QStringList typeNames;
    for (int i = 0, n = types.GetRecordCount(); i < n; ++i, types.MoveNext()) {
        CodeNameRecord c;
        ASSERT_EQ(types.ReadCode(&c), 0);
        // Codes start at 1 without gaps, so the list index is the code minus one: typeNames[12]
        // below is code 13.
        EXPECT_EQ(c.Code, i + 1);
        typeNames << c.Name;
    }
    types.CloseRecordset(1);
    // This has to be an ASSERT, since the fixed indexes after it need the list to be that long.
    ASSERT_EQ(typeNames.size(), 29);
    EXPECT_EQ(typeNames[0], QStringLiteral("土木一式工事"));
    EXPECT_EQ(typeNames[12], QStringLiteral("舗装工事"));

    CConstBranchTable branches;
    branches.SetFolder(treeFolder());
    // A statement passed by the caller replaces the default selection, here narrowing it to one
    // row.
    ASSERT_EQ(branches.OpenCodes(dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT * FROM TBL_CONST_BRANCH WHERE Code = 5")), 0);
    CodeNameRecord b;
    ASSERT_EQ(branches.ReadCode(&b), 0);
    EXPECT_EQ(b.Name, QStringLiteral("道路"));
    branches.CloseRecordset(1);

    CConstTypeTable missing;
    missing.SetFolder(TestEnv::root() + QStringLiteral("/nowhere/"));
    EXPECT_EQ(missing.OpenCodes(dbOpenSnapshot, dbReadOnly), DAO_FILE_NOT_FOUND);
}

TEST(CodeTables, OrderingBodiesAndCategoriesOnShippedData)
{
    TestEnv::seedProgramFolder();
    COrderFromCodeTable o;
    o.SetFolder(treeFolder());
    OrderFromCodeQuery q;
    q.codeKind = 2;  // kinds other than 1 and 3 compare CorinsCode
    // The four codes go from the top level down, and names[n] receives the name for codes[n].
    q.codes[0] = QStringLiteral("1");
    q.codes[1] = QStringLiteral("01");
    q.codes[2] = QStringLiteral("01");
    q.codes[3] = QStringLiteral("001");
    EXPECT_EQ(o.LookupNames(&q), 0);
    EXPECT_EQ(q.names[0], QStringLiteral("国の機関"));
    EXPECT_EQ(q.names[1], QStringLiteral("国土交通省"));
    EXPECT_EQ(q.names[2], QStringLiteral("地方整備局"));
    EXPECT_EQ(q.names[3], QStringLiteral("本局"));
    OrderFromCodeQuery partial;
    partial.codes[0] = QStringLiteral("1");
    partial.codes[1] = QStringLiteral("99");
    // Code 99 does not exist under 1, so the lookup stops there: the name above it stays filled
    // and the one at the failing level stays empty.
    EXPECT_EQ(o.LookupNames(&partial), DAO_NO_ROW);
    EXPECT_EQ(partial.names[0], QStringLiteral("国の機関"));
    EXPECT_TRUE(partial.names[1].isEmpty());
    o.CloseDatabase();

    CCategoryCodeTable c;
    c.SetFolder(treeFolder());
    QString name;
    EXPECT_EQ(c.GetTopName(0, 3, &name), 0);
    EXPECT_EQ(name, QStringLiteral("舗装工事"));
    // The sub level is addressed by the name of its top level, not by its code.
    EXPECT_EQ(c.GetSubName(0, QStringLiteral("舗装工事"), 2, &name), 0);
    EXPECT_EQ(name, QStringLiteral("コンクリート舗装工"));
    c.CloseDatabase();
}

// A Category.mdb of the test's own: the code formats and names the shipped rows do not show.
TEST(CodeTables, CategoryLookupRules)
{
    const QString folder = TestEnv::root() + QStringLiteral("/cat/");
    QDir().mkpath(folder);
    {
        db::Database::create(folder + QStringLiteral("Category.mdb"));
        db::Database d;
        d.open(folder + QStringLiteral("Category.mdb"));
        db::TableDef t(QStringLiteral("TBL_CATEGORY_CODE"));
        // The column order matters, because the INSERT below names no columns and binds its eight
        // values by position.
        for (const char* n : {"FolderNo", "LevelCode", "ParentFolderNo", "ViewOder"})
            t.appendField({QString::fromLatin1(n), db::FieldType::Long});
        t.appendField({QStringLiteral("Name"), db::FieldType::Text});
        t.appendField({QStringLiteral("Attribute"), db::FieldType::Long});
        t.appendField({QStringLiteral("CorinsCode"), db::FieldType::Text, 15});
        t.appendField({QStringLiteral("TecrisCode"), db::FieldType::Text, 15});
        d.createTable(t);
        // Rows 12 and 21 share CorinsCode 5 under different parents, to test which match wins.
        // Codes with and without leading zeros are mixed to show which lookup pads, and the Null
        // Attribute of row 21 serves the ReadCode check at the end.
        const QVariantList rows[] = {
            {1, 1, 0, 1, QStringLiteral("道路\"工事\""), 0, QStringLiteral("7"), QStringLiteral("70")},
            {2, 1, 0, 2, QStringLiteral("橋梁工事"), 0, QStringLiteral("8"), QStringLiteral("80")},
            {11, 2, 1, 1, QStringLiteral("舗装|工"), 0, QStringLiteral("007"), QStringLiteral("7")},
            {12, 2, 1, 2, QStringLiteral("first of two"), 0, QStringLiteral("5"), QStringLiteral("005")},
            {21, 2, 2, 1, QStringLiteral("second of two"), QVariant(), QStringLiteral("5"), QStringLiteral("006")},
        };
        for (const QVariantList& r : rows)
            d.execute(QStringLiteral("INSERT INTO TBL_CATEGORY_CODE VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), r);
    }
    CCategoryCodeTable c;
    c.SetFolder(folder);
    QString name, top;
    EXPECT_EQ(c.GetTopName(0, 7, &name), 0);  // "7"
    EXPECT_EQ(name, QStringLiteral("道路\"工事\""));
    // Kind 1 compares TecrisCode, where kind 0 compares CorinsCode; 70 is the TecrisCode of row 1.
    EXPECT_EQ(c.GetTopName(1, 70, &name), 0);
    // The top level is found by a name with quotes in it; the code is written with three digits.
    EXPECT_EQ(c.GetSubName(0, QStringLiteral("道路\"工事\""), 7, &name), 0);
    EXPECT_EQ(name, QStringLiteral("舗装|工"));
    // Padding turns 5 into 005, which is the TecrisCode of row 12.
    EXPECT_EQ(c.GetSubName(1, QStringLiteral("道路\"工事\""), 5, &name), 0);
    EXPECT_EQ(name, QStringLiteral("first of two"));
    name = QStringLiteral("kept");
    // The quotes stay part of the name being compared, so no top level matches, and the output
    // keeps its earlier text.
    EXPECT_EQ(c.GetSubName(0, QStringLiteral("x\" OR \"\"=\""), 7, &name), DAO_NO_ROW);
    EXPECT_EQ(name, QStringLiteral("kept"));
    // Several rows match: the first one the query returns, and its parent.
    EXPECT_EQ(c.GetNamesOfSubCode(0, 5, &top, &name), 0);
    EXPECT_EQ(name, QStringLiteral("first of two"));
    EXPECT_EQ(top, QStringLiteral("道路\"工事\""));
    EXPECT_EQ(c.GetNamesOfSubCode(1, 7, &top, &name), 0);
    EXPECT_EQ(name, QStringLiteral("舗装|工"));
    EXPECT_EQ(c.GetTopName(0, 9, &name), DAO_NO_ROW);
    c.CloseRecordset(1);

    // Null columns are passed over.
    ASSERT_EQ(c.OpenAll(dbOpenSnapshot, dbReadOnly), 0);
    // Four steps on from the first row is the fifth, FolderNo 21.
    ASSERT_EQ(c.Move(4), 0);
    CategoryCodeRecord r;
    // Preset so that a skipped Null can be told from a value read: 99 must survive ReadCode.
    r.Attribute = 99;
    EXPECT_EQ(c.ReadCode(&r), 0);
    EXPECT_EQ(r.FolderNo, 21);
    EXPECT_EQ(r.Attribute, 99);
    EXPECT_EQ(r.TecrisCode, QStringLiteral("006"));
    c.CloseRecordset(1);
}

// The program's code tables are read while a work is open (its databases in the application's
// pool): they are read through read-only connections of their own, so the files stay as shipped
// and no safety copy of them is made beside them.
TEST(CodeTables, ReadWithAWorkOpenTheFilesStayAsShipped)
{
    TestEnv::seedProgramFolder();
    const QString folder = TestEnv::makeFolder(QStringLiteral("codes"));
    // Copies in a fresh folder let the final listing show any file added beside them.
    for (const char* file : {"ConstBranch.mdb", "ConstType.mdb"}) ASSERT_TRUE(QFile::copy(treeFolder() + QLatin1String(file), folder + QLatin1String(file)));
    const auto bytes = [&](const char* file) {
        QFile f(folder + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken before the pool exists, as the state to compare with after it has closed.
    const QByteArray branch = bytes("ConstBranch.mdb"), type = bytes("ConstType.mdb");
    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    // Registering the pool is what makes a work count as open for the tables below.
    SetApplicationDatabasePool(&pool);
    {
        CConstBranchTable b;
        b.SetFolder(folder);
        ASSERT_EQ(b.OpenCodes(dbOpenSnapshot, dbReadOnly), 0);
        EXPECT_GT(b.GetRecordCount(), 0);
        b.CloseRecordset(1);
        CConstTypeTable t;
        t.SetFolder(folder);
        ASSERT_EQ(t.OpenCodes(dbOpenSnapshot, dbReadOnly), 0);
        EXPECT_GT(t.GetRecordCount(), 0);
        t.CloseRecordset(1);
    }
    pool.CloseAll();
    // The pool is a local object, so its pointer must be withdrawn before the test returns.
    SetApplicationDatabasePool(nullptr);
    EXPECT_EQ(bytes("ConstBranch.mdb"), branch);
    EXPECT_EQ(bytes("ConstType.mdb"), type);
    // Hidden entries and folders are listed too, so a journal file or the Backup folder the pool
    // makes for databases it opens would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("ConstBranch.mdb"), QStringLiteral("ConstType.mdb")}));
}
