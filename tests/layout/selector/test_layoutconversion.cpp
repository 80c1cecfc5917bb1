// An older user layout file is brought up to date at start without ever losing it, and its row
// table gets the XML link column.
#include "layoutfileconversion.h"
#include "layoutfixture.h"
#include "quorlancatalogue.h"
#include "recordset.h"

#include <QFileInfo>

namespace {
using layoutfile::testing::ConversionFault;

// A user library as an older program left it: the file format before the current one, and a
// row table without the XML link column. Holds layout 100 with one row.
void makeOlderLibrary(const QString& path)
{
    // The fixture has already put the shipped library under this name, and one test calls this
    // helper once per case, so whatever is there goes first.
    QFile::remove(path);
    db::Database::create(path);
    {
        // The database object lives only in this block, so it is destroyed before the header bytes
        // are changed through QFile below.
        db::Database f;
        f.open(path);
        for (const quorlan::TableSchema* s : quorlan::QuorlanCatalogue::tablesOf(quorlan::UserLibrary)) {
            // Works on a copy: the catalogue's schema is const and still describes the current row
            // table.
            quorlan::TableSchema older = *s;
            // Relies on the link column being the last field of table 8; a field added after it
            // would be dropped in its place.
            if (s->number == 8) older.fields.removeLast();  // ＸＭＬ連携
            f.createTable(quorlan::QuorlanCatalogue::tableDef(older));
        }
        // No column list is given, so the nine values must follow the catalogue's field order for
        // this table.
        f.execute(QStringLiteral("INSERT INTO [サイズ] VALUES (1, 'A4縦', -1, 297, 210, 10, 10, 20, 10)"));
        f.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[グループコード],[サイズコード],[レイアウト名],[フレーム数]) "
                                 "VALUES (100, 1, 1, 1, '旧レイアウト', 1)"));
        // Shares code 100 with the layout above; 3.5 is the marker value looked for after
        // conversion.
        f.execute(QStringLiteral("INSERT INTO [行] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],[行№],[下線開始Ｘ座標]) "
                                 "VALUES (100, 1, 1, 1, 1, 3.5)"));
    }
    // The older engine's format number.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Byte 44 of the SQLite header holds the schema format number, four bytes with the highest
    // first, so 0 0 0 1 reads back as format 1.
    file.seek(44);
    // The length is given because a plain string would end at the first zero byte and write
    // nothing.
    file.write(QByteArray("\0\0\0\1", 4));
}

bool hasRowLink(const QString& path)
{
    db::Database f;
    f.open(path, db::Database::ReadOnly);
    return f.tableDef(QStringLiteral("行")).fieldIndex(QStringLiteral("ＸＭＬ連携")) >= 0;
}

struct Conversion : LayoutRun {
    // The fault is set by a free function and outlives a test, and a failed ASSERT leaves the test
    // body early, so it is reset here and not at the end of the test.
    void TearDown() override
    {
        layoutfile::testing::setConversionFault(ConversionFault::None);
        LayoutRun::TearDown();
    }
};
}  // namespace

TEST_F(Conversion, AnOlderFileIsConvertedBackedUpGivenItsRowLinkAndUploaded)
{
    makeOlderLibrary(userFile());
    ASSERT_EQ(layoutfile::FileFormat(userFile()), 1);
    // Taken before OpenLayoutDB, which converts the file in place; the .ORG copy is later compared
    // with these bytes.
    const QByteArray original = readFile(userFile());
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    QStringList names;
    l.GetLayoutNM(names);
    EXPECT_TRUE(names.contains(QStringLiteral("旧レイアウト")));
    l.CloseLayoutDB();
    {
        db::Database f;
        f.open(userFile(), db::Database::ReadOnly);
        // The row was inserted with a full-width Ｘ in the column name and is read here with a
        // half-width X, so both spellings must find the same column.
        EXPECT_DOUBLE_EQ(f.scalar(QStringLiteral("SELECT [下線開始X座標] FROM [行]")).toDouble(), 3.5) << "the rows came along";
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT [ＸＭＬ連携] FROM [行]")).toInt(), 0);
    }

    EXPECT_EQ(layoutfile::FileFormat(userFile()), layoutfile::kCurrentFormat);
    EXPECT_TRUE(hasRowLink(userFile()));
    EXPECT_EQ(readFile(userFile() + QStringLiteral(".ORG")), original) << "the original is kept beside it";
    EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral(".NEW")));
    const QByteArray uploaded = serverFile(QStringLiteral("Layout2.pho"));
    ASSERT_FALSE(uploaded.isEmpty()) << "the converted file goes to the server";
    // Reads the download that serverFile() left on disk, so it must come after that call.
    EXPECT_EQ(layoutfile::FileFormat(TestEnv::root() + QStringLiteral("/fromserver.bin")), layoutfile::kCurrentFormat);
}

TEST_F(Conversion, ACurrentFileIsLeftAloneAndNotUploaded)
{
    const QByteArray before = readFile(userFile());
    const layoutfile::ConversionResult r = layoutfile::ConvertToCurrentFormat(userFile());
    EXPECT_EQ(r.status, layoutfile::ConversionResult::Current);
    // Compares the bytes, so even a rewrite with equal contents in another layout would show.
    EXPECT_EQ(readFile(userFile()), before);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    l.CloseLayoutDB();
    EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral(".ORG")));
    EXPECT_TRUE(serverFile(QStringLiteral("Layout2.pho")).isEmpty());
}

TEST_F(Conversion, AFailedOrInterruptedConversionNeverLosesTheFile)
{
    struct Case {
        const char* what;
        ConversionFault fault;
        bool newLeft;  // what a crash leaves behind
    };
    const Case cases[] = {
        {"failing disk before the check", ConversionFault::FailBeforeCheck, false},
        {"crash after the copy was written", ConversionFault::CrashAfterNewWritten, true},
        {"crash after the backup", ConversionFault::CrashAfterBackup, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeOlderLibrary(userFile());
        // The case before ended with a successful conversion, which left its own .ORG.
        QFile::remove(userFile() + QStringLiteral(".ORG"));
        const QByteArray original = readFile(userFile());
        layoutfile::testing::setConversionFault(c.fault);
        const layoutfile::ConversionResult r = layoutfile::ConvertToCurrentFormat(userFile());
        // The simulated crashes come back as Failed instead of ending the process, so the files
        // they leave can be examined here.
        EXPECT_EQ(r.status, layoutfile::ConversionResult::Failed);
        EXPECT_EQ(readFile(userFile()), original) << "the original stays under its name";
        EXPECT_EQ(QFileInfo::exists(userFile() + QStringLiteral(".NEW")), c.newLeft);

        // The next start repairs what was left and converts.
        layoutfile::testing::setConversionFault(ConversionFault::None);
        // The library is not rebuilt first: this call starts from what the fault left, in the last
        // case the file with both .ORG and .NEW beside it.
        EXPECT_EQ(layoutfile::ConvertToCurrentFormat(userFile()).status, layoutfile::ConversionResult::Converted);
        EXPECT_EQ(layoutfile::FileFormat(userFile()), layoutfile::kCurrentFormat);
        EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral(".NEW")));
        EXPECT_EQ(readFile(userFile() + QStringLiteral(".ORG")), original);
    }

    // A crash that left the file missing beside its copies: the backup comes back.
    makeOlderLibrary(userFile());
    const QByteArray original = readFile(userFile());
    // QFile::copy does not overwrite, so the last case's backup has to go before the copy below.
    QFile::remove(userFile() + QStringLiteral(".ORG"));
    ASSERT_TRUE(QFile::copy(userFile(), userFile() + QStringLiteral(".ORG")));
    // Comes after the copy, since the rename leaves nothing under the library's own name.
    ASSERT_TRUE(QFile::rename(userFile(), userFile() + QStringLiteral(".NEW")));
    EXPECT_TRUE(layoutfile::RecoverLayoutConversion(userFile()));
    EXPECT_EQ(readFile(userFile()), original);
}

TEST_F(Conversion, AFileThatIsNoDatabaseIsReportedAndLeftAsItIs)
{
    QFile f(userFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(3000, 'q'));
    // Closing flushes the buffered bytes, so OpenLayoutDB meets all 3000 of them.
    f.close();
    Layout l;
    EXPECT_FALSE(l.OpenLayoutDB());
    const QStringList shown = shownTexts();
    // Guards first() below; the conversion failure has to be the first message, with at least one
    // more after it.
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("レイアウトファイルの変換に失敗しました。\r\n(3343) ")));
    EXPECT_EQ(readFile(userFile()), QByteArray(3000, 'q'));
    EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral(".ORG")));
}

TEST_F(Conversion, TheVersionCheckAddsTheRowLinkOnlyWhenItIsMissing)
{
    Layout l;
    EXPECT_EQ(l.CheckLayoutDb_Ver(), 3);
    // Taken after the first check, so the comparison covers the second one alone.
    const QByteArray current = readFile(userFile());
    EXPECT_EQ(l.CheckLayoutDb_Ver(), 3);
    EXPECT_EQ(readFile(userFile()), current) << "a file with the column is not changed";

    makeOlderLibrary(userFile());
    ASSERT_FALSE(hasRowLink(userFile()));
    // The result tells the cases apart: 3 when the column was already there, 2 when this call
    // added it.
    EXPECT_EQ(l.CheckLayoutDb_Ver(), 2);
    EXPECT_TRUE(hasRowLink(userFile()));
    db::Database f;
    f.open(userFile(), db::Database::ReadOnly);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT [ＸＭＬ連携] FROM [行]")).toInt(), 0);
}
