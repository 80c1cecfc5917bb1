/*
 * Pins down how text is cut into fields and how lines pass to and from files in code page 932. The
 * splitter tests work on strings in memory. The file tests either write through CCsvFile and
 * compare the raw bytes with readAll, or put raw bytes on disk with writeAll and read them back
 * record by record. Giving the bytes literally keeps an encoding error shared by reader and writer
 * from cancelling itself out. The long-line test alone goes both ways through CCsvFile.
 */
#include "csvfieldsplitter.h"
#include "csvfile.h"
#include "csvsplitter.h"

#include "cp932.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QFile>

namespace {
// A file that cannot be opened gives an empty array, so a comparison with expected content fails
// instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves a function with a plain return. A failure therefore ends
// only this helper, not the calling test. The QFile destructor flushes and closes, so the bytes
// are on disk on return.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(CsvSplitter, SplitsAtEverySeparatorAndGivesQuotesNoMeaning)
{
    // The separators form a set of single characters, not one string to match: ",\t" cuts "a,b\tc"
    // at the comma and at the tab.
    struct Case { const char* name; const char* line; const char* separators; QStringList fields; };
    const Case cases[] = {
        {"empty middle field", "a,,b", ",", {"a", "", "b"}},
        {"only separators", ",,", ",", {"", "", ""}},
        {"empty line", "", ",", {""}},
        {"lone double quote", "\",＂", ",", {"\"", QString::fromUtf8("＂")}},
        {"quotes do not protect", "\"a,b\"", ",", {"\"a", "b\""}},
        {"nothing trimmed", " a , b ", ",", {" a ", " b "}},
        {"tab separators", "x\ty", "\t", {"x", "y"}},
        {"tab is no comma", "x\ty", ",", {"x\ty"}},
        {"slash", "2024/01/02", "/", {"2024", "01", "02"}},
        {"set of two", "a,b\tc", ",\t", {"a", "b", "c"}},
        // "ポ" and "ソ" carry "|" and "\" as their second byte: never a separator.
        {"double-byte with separator trail byte", "ポ|ソ表", "|", {QString::fromUtf8("ポ"), QString::fromUtf8("ソ表")}},
        {"double-byte with backslash trail byte", "ソ\\表", "\\", {QString::fromUtf8("ソ"), QString::fromUtf8("表")}},
    };
    for (const Case& c : cases) {
        // A new splitter for each case keeps the separators of one case out of the next.
        CCsvSplitter s;
        s.SetSeparators(QString::fromUtf8(c.separators));
        EXPECT_EQ(s.Split(QString::fromUtf8(c.line), 1), 1) << c.name;
        EXPECT_EQ(s.Fields(), c.fields) << c.name;
    }
    CCsvSplitter s;
    // No separators are set here, so this also shows that the comma is the default.
    s.Split(QStringLiteral("a,b"), 1);
    EXPECT_EQ(s.GetField(1), QStringLiteral("b"));
    // Indices count from 0, and one outside the two fields gives an empty string on either side.
    EXPECT_EQ(s.GetField(5), QString());
    EXPECT_EQ(s.GetField(-1), QString());
}

TEST(CsvFieldSplitter, FieldsByNumberStopAtACarriageReturn)
{
    CCsvFieldSplitter f;
    // Five characters of one byte each, plus 1, give 6.
    EXPECT_EQ(f.SetLine(QStringLiteral("a,b\r\n")), 6);
    struct Case { int n; const char* field; };
    // Numbers count from 1 here, unlike CCsvSplitter's indices. Zero and below return the whole
    // line with its line end, and a number past the last field returns an empty string.
    const Case cases[] = {{1, "a"}, {2, "b"}, {3, ""}, {0, "a,b\r\n"}, {-1, "a,b\r\n"}};
    for (const Case& c : cases) EXPECT_EQ(f.GetField(c.n), QLatin1String(c.field)) << c.n;

    // Field 2 begins right at the carriage return and is therefore empty; the later comma opens no
    // field 3.
    f.SetLine(QStringLiteral("x,\ry,z"));
    EXPECT_EQ(f.GetField(2), QString());  // nothing after the carriage return counts
    EXPECT_EQ(f.GetField(3), QString());
    // The two kanji take 4 bytes and ",b" takes 2, so 6 + 1 = 7; counting characters would give 5.
    EXPECT_EQ(f.SetLine(QString::fromUtf8("写真,b")), 7);  // bytes of code page 932, plus 1

    // A line far past 1023 bytes is taken whole.
    const QString big = QString(1500, QChar(0x5199));
    f.SetLine(QStringLiteral("a,") + big + QStringLiteral(",tail"));
    // 1500 characters of two bytes each make this field alone 3000 bytes long.
    EXPECT_EQ(f.GetField(2), big);
    EXPECT_EQ(f.GetField(3), QStringLiteral("tail"));
}

TEST(CsvFile, WritesCrLfLinesInCodePage932)
{
    const QString path = TestEnv::root() + QString::fromUtf8("/禁止文字.csv");
    CCsvFile out;
    ASSERT_TRUE(out.Open(path, CCsvFile::modeCreate | CCsvFile::modeWrite | CCsvFile::typeText));
    EXPECT_EQ(out.WriteLine(QString::fromUtf8("\",＂")), 1);
    EXPECT_EQ(out.WriteLine(QString::fromUtf8("①髙～\n")), 1);  // already ends with a line feed
    EXPECT_EQ(out.WriteLine(QString()), 1);                       // writes nothing
    // A bare line feed inside the text also becomes a carriage return and line feed.
    EXPECT_EQ(out.WriteLine(QStringLiteral("two\nlines")), 1);
    out.Close();
    EXPECT_FALSE(out.HasError());
    // Four calls leave four lines: the null string adds none, and the embedded line feed adds one.
    EXPECT_EQ(readAll(path), QByteArray("\",\xFA\x57\r\n\x87\x40\xFB\xFC\x81\x60\r\ntwo\r\nlines\r\n"));

    // Appending keeps what is there.
    ASSERT_TRUE(out.Open(path, CCsvFile::modeCreate | CCsvFile::modeNoTruncate | CCsvFile::modeWrite));
    out.WriteLine(QStringLiteral("more"));
    out.Close();
    EXPECT_TRUE(readAll(path).endsWith("lines\r\nmore\r\n"));

    // A character code page 932 cannot hold is reported, and the rest of the line still written.
    ASSERT_TRUE(out.Open(path, CCsvFile::modeCreate | CCsvFile::modeWrite));
    // The result 0 reports the lost character, not a line left out.
    EXPECT_EQ(out.WriteLine(QString::fromUtf8("a한b")), 0);
    out.Close();
    // The error outlives Close, so a caller may check once at the end.
    EXPECT_TRUE(out.HasError());
    EXPECT_TRUE(out.ErrorText().contains(QStringLiteral("U+d55c"))) << qPrintable(out.ErrorText());
    // Nothing of the earlier lines is left, so opening without modeNoTruncate emptied the file.
    EXPECT_EQ(readAll(path), QByteArray("a?b\r\n"));
}

TEST(CsvFile, ReadsEveryLineIncludingEmptyOnesAndALastLineWithoutEnd)
{
    const QString path = TestEnv::root() + QStringLiteral("/LayoutSelect.ini");
    // Four lines with different ends: two with carriage return and line feed, the first of them
    // filled and the second empty, one with a bare line feed, and one with no end at all.
    writeAll(path, QByteArray("x,y\r\n\r\n\x8E\xCA\x90\x5E,\x87\x40\nlast"));
    CCsvFile in;
    ASSERT_TRUE(in.Open(path, CCsvFile::modeRead | CCsvFile::typeText));
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_EQ(in.GetFieldCount(), 2);
    EXPECT_EQ(in.GetField(1), QStringLiteral("y"));
    ASSERT_EQ(in.ReadRecord(1), 1);
    // An empty line is a record of one empty field, not of none, and does not look like the end of
    // the file.
    EXPECT_EQ(in.GetFieldCount(), 1);
    EXPECT_EQ(in.GetField(0), QString());
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_EQ(in.GetField(0), QString::fromUtf8("写真"));
    EXPECT_EQ(in.GetField(1), QString::fromUtf8("①"));
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_EQ(in.GetField(0), QStringLiteral("last"));
    // The end of the file gives 0 without raising an error, which the HasError check below
    // confirms.
    EXPECT_EQ(in.ReadRecord(1), 0);
    EXPECT_EQ(in.GetField(0), QStringLiteral("last"));  // the fields stay
    EXPECT_FALSE(in.HasError());
}

TEST(CsvFile, LinesLongerThanAnyBufferComeBackWhole)
{
    const QString path = TestEnv::root() + QStringLiteral("/long.csv");
    QString longLine;
    for (int i = 0; i < 1200; ++i) longLine += QString::fromUtf8("写真%1,").arg(i);
    longLine += QStringLiteral("end");
    // The line has 1200 × 4 bytes of kanji, 3690 digits, 1200 commas and "end", 9693 bytes in all.
    ASSERT_GT(cp932::byteLength(longLine), 8000);
    CCsvFile out;
    ASSERT_TRUE(out.Open(path, CCsvFile::modeCreate | CCsvFile::modeWrite));
    out.WriteLine(longLine);
    out.WriteLine(QStringLiteral("next"));
    out.Close();

    CCsvFile in;
    ASSERT_TRUE(in.Open(path, CCsvFile::modeRead));
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_EQ(in.LastLine(), longLine);
    // Each of the 1200 pieces ends in a comma, and "end" forms the last field: 1201.
    EXPECT_EQ(in.GetFieldCount(), 1201);
    EXPECT_EQ(in.GetField(799), QString::fromUtf8("写真799"));
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_EQ(in.GetField(0), QStringLiteral("next"));
}

TEST(CsvFile, ABrokenDoubleByteCharacterIsMarkedAndLosesNoOtherField)
{
    const QString path = TestEnv::root() + QStringLiteral("/EMCheck.csv");
    // A lead byte before the line end, a lead byte before a comma, then a sound line.
    writeAll(path, QByteArray("ok,\x82\r\n\x82,x\r\n\x8E\xCA,y\r\n"));
    CCsvFile in;
    ASSERT_TRUE(in.Open(path, CCsvFile::modeRead));

    // A lead byte normally takes the next byte with it. Here that byte is a carriage return or a
    // comma, which cannot be a second byte, so it must keep its own meaning.
    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_TRUE(in.LastLineHadBadBytes());
    EXPECT_EQ(in.GetFieldCount(), 2);
    EXPECT_EQ(in.GetField(0), QStringLiteral("ok"));
    EXPECT_EQ(in.GetField(1), QString(QChar::ReplacementCharacter));

    ASSERT_EQ(in.ReadRecord(1), 1);
    EXPECT_TRUE(in.LastLineHadBadBytes());
    EXPECT_EQ(in.GetFieldCount(), 2);  // the comma after the broken byte still separates
    EXPECT_EQ(in.GetField(0), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(in.GetField(1), QStringLiteral("x"));

    ASSERT_EQ(in.ReadRecord(1), 1);
    // The mark belongs to the last line read and is cleared by a sound one.
    EXPECT_FALSE(in.LastLineHadBadBytes());
    EXPECT_EQ(in.GetField(0), QString::fromUtf8("写"));
    EXPECT_EQ(in.GetField(1), QStringLiteral("y"));
}

TEST(CsvFile, AMissingFileFailsToOpenWithAReason)
{
    CCsvFile in;
    EXPECT_FALSE(in.Open(TestEnv::root() + QStringLiteral("/none/CheckNG.csv"), CCsvFile::modeRead));
    EXPECT_TRUE(in.HasError());
    EXPECT_TRUE(in.ErrorText().contains(QStringLiteral("CheckNG.csv")));
    // After a failed Open, reading and writing both answer 0.
    EXPECT_EQ(in.ReadRecord(1), 0);
    EXPECT_EQ(in.WriteLine(QStringLiteral("x")), 0);
}
