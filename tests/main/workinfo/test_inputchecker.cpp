/*
 * Exercises the input checker through its public calls: which characters a kind mask lets through,
 * which strings the forbidden lists catch and replace, and how text is cut, padded and counted.
 * List and rule files are written in code page 932 under the paths the checker itself reports or
 * under the test's program folder, and then the checker is asked about a text. Several
 * expectations depend on a list being absent, so the folder must not hold lists from another test
 * when a test starts. Most checks are tables of named cases, where a failed row prints its name
 * and the rest still run.
 */
#include "cp932.h"
#include "inputchecker.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {
// WriteOnly truncates, so a second call replaces the former list instead of adding to it. The file
// is closed when f goes out of scope, which puts the whole list on disk before the checker looks
// at it. ASSERT_TRUE needs a void function and leaves only this helper; the calling test goes on.
void writeCp932File(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text));
}

struct KindCase {
    const char* name;
    // Bit mask, so kinds add up: 0x01 half-width digits, 0x02 lower case, 0x04 capitals, 0x08
    // full-width characters, 0x10 a decimal number, 0x20 a date. For example 0x09 takes "工区1",
    // kanji through 0x08 and the digit through 0x01.
    unsigned kinds;
    const char* text;
    bool passes;
};

// Dates and decimals are judged by their form, not only by their characters. A date must have ten
// characters and name a real day, so 2023-02-29 fails where 2024-02-29 passes. A decimal may still
// be half typed: "-", "12." and an empty text pass, but a minus must come first and a point needs
// a digit before it. Blank and hyphen come with 0x02, which is why "1 2" fails under 0x01 while
// "工区A-1 b" passes under 0x0F.
const KindCase kKindCases[] = {
    {"date slash", 0x20, "2024/01/31", true},
    {"date dash", 0x20, "2024-01-31", true},
    {"date nine chars", 0x20, "2024/1/31", false},
    {"date eight digits", 0x20, "20240131", false},
    {"date wide digits", 0x20, "２０２４/01/31", false},
    {"date empty", 0x20, "", false},
    {"date month 13", 0x20, "2024-13-05", false},
    {"date day 45", 0x20, "2024/01/45", false},
    {"date 29 February of a common year", 0x20, "2023-02-29", false},
    {"date 29 February of a leap year", 0x20, "2024-02-29", true},
    {"date month 00", 0x20, "2024/00/10", false},
    {"decimal negative", 0x10, "-12.5", true},
    {"decimal trailing point", 0x10, "12.", true},
    {"decimal lone minus", 0x10, "-", true},
    {"decimal empty", 0x10, "", true},
    {"decimal leading point", 0x10, ".5", false},
    {"decimal two points", 0x10, "1.2.3", false},
    {"decimal inner minus", 0x10, "1-2", false},
    {"digits with blank", 0x01, "1 2", false},
    {"lower with blank and hyphen", 0x02, "ab-c d", true},
    {"lower refuses capital", 0x02, "abC", false},
    {"lower and upper", 0x06, "abCD", true},
    {"wide kanji", 0x08, "工事写真", true},
    {"wide latin refused", 0x08, "ＡＢ", false},
    {"wide digits refused", 0x08, "１２", false},
    {"half-width katakana refused", 0x08, "ｱｲ", false},
    {"kanji and digit", 0x09, "工区1", true},
    {"everything", 0x0F, "工区A-1 b", true},
    {"empty passes kinds", 0x01, "", true},
    {"not code page 932", 0x0F, "😀", false},
};
}  // namespace

TEST(InputChecker, CharacterKinds)
{
    const CInputChecker checker;
    // CheckCharKind returns 0 for an accepted text; other results are lumped together here as a
    // refusal.
    for (const KindCase& c : kKindCases)
        EXPECT_EQ(checker.CheckCharKind(c.kinds, QString::fromUtf8(c.text)) == 0, c.passes) << c.name;
}

// The refusal names the character the user has to find.
TEST(InputChecker, FirstRefusedCharacterIsNamed)
{
    struct Case {
        const char* name;
        unsigned kinds;
        const char* text;
        // Empty when there is no single character to name: either the text passes, or the mask
        // asks for a date, where the fault lies in the whole value.
        const char* refused;
    };
    // The position matters for a decimal: in "1-2" the minus itself is named, while in "-1x" the
    // leading minus is fine and x is the first one refused. The emoji takes two QChars, so the
    // answer has to be the pair and not its first half.
    const Case cases[] = {
        {"capital among lower case", 0x02, "abCd", "C"},
        {"wide latin among kanji", 0x08, "工事ＡＢ", "Ａ"},
        {"inner minus of a decimal", 0x10, "1-2", "-"},
        {"leading minus passes", 0x10, "-1x", "x"},
        {"character outside code page 932", 0x0F, "工😀", "😀"},
        {"all allowed", 0x09, "工区1", ""},
        {"a date is judged whole", 0x20, "2024-13-45", ""},
    };
    const CInputChecker checker;
    for (const Case& c : cases)
        EXPECT_EQ(checker.FirstRefusedChar(c.kinds, QString::fromUtf8(c.text)), QString::fromUtf8(c.refused)) << c.name;
}

TEST(InputChecker, KindNames)
{
    QString names;
    EXPECT_TRUE(CInputChecker::GetCharKindNames(0x09, &names));
    EXPECT_EQ(names, QStringLiteral("半角数字,全角文字<英数字を含まない>"));
    // The date bit wins over the digit bit set beside it: 0x21 gives the date name alone, not a
    // list of two.
    EXPECT_TRUE(CInputChecker::GetCharKindNames(0x21, &names));
    EXPECT_EQ(names, QStringLiteral("日付"));
    // A mask without kinds has no name to give, which is reported by the result.
    EXPECT_FALSE(CInputChecker::GetCharKindNames(0, &names));
}

TEST(InputChecker, ForbiddenStringsUserCopyFirstThenFixed)
{
    // A list line holds the forbidden string, a comma and its replacement. The replacement may be
    // longer than what it replaces, as in ① to (1).
    writeCp932File(CInputChecker::FixedListPath(), QStringLiteral("①,(1)\r\n髙,高\r\n"));
    CInputChecker checker;
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭①")), 1);  // the user copy is missing
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭1")), 0);

    // The quotes keep the comma inside the replacement, so 杭 becomes "くい,". With the two lines of
    // the fixed list, 杭①髙 then turns into "くい,", "(1)" and 高.
    writeCp932File(CInputChecker::UserListPath(), QStringLiteral("杭,\"くい,\"\r\n"));
    QString text = QStringLiteral("杭①髙");
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 1);
    EXPECT_EQ(text, QStringLiteral("くい,(1)高"));
}

// The lists are kept between checks: a list written again at once, even to the same size, or
// removed, is what the next check goes by.
TEST(InputChecker, AChangedListCountsFromTheNextCheck)
{
    CInputChecker checker;
    writeCp932File(CInputChecker::UserListPath(), QStringLiteral("杭,くい\r\n"));
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭")), 1);
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("柵")), 0);
    // Both versions take nine bytes: two for the kanji, one for the comma, four for the kana and
    // two for the line end. Size and time stamp therefore cannot tell them apart, and a cache that
    // relied on those would still forbid 杭.
    writeCp932File(CInputChecker::UserListPath(), QStringLiteral("柵,さく\r\n"));  // same size, same millisecond
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭")), 0);
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("柵")), 1);
    QString text = QStringLiteral("柵");
    // A result of 0 does not mean that the text is untouched: the user list has been applied, and
    // the 0 stands for the missing fixed list.
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 0);  // the fixed copy is missing
    EXPECT_EQ(text, QStringLiteral("さく"));
    // A removed list must also drop out of what the checker keeps, or 柵 would stay forbidden.
    ASSERT_TRUE(QFile::remove(CInputChecker::UserListPath()));
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("柵")), 0);
}

TEST(InputChecker, NoListsForbidNothingAndReplaceReportsFailure)
{
    CInputChecker checker;
    QString text = QStringLiteral("①");
    EXPECT_EQ(checker.HasForbiddenChars(text), 0);
    // Here the same 0 comes with an unchanged text, since there is no user list to apply either.
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 0);
    EXPECT_EQ(text, QStringLiteral("①"));
}

TEST(InputChecker, FileNameCharactersAreWholeCharacters)
{
    // In code page 932 ソ is 0x83 0x5C and 表 is 0x95 0x5C, and 0x5C alone is the backslash. A
    // search byte by byte would refuse both kanji and kana here.
    EXPECT_FALSE(CInputChecker::HasFileNameChars(QStringLiteral("ソ表")));  // trail bytes 0x5C
    // Each character that a file name cannot hold is swapped for a full-width one, so the length
    // in characters stays the same; the letters between them are left alone.
    QString text = QStringLiteral("a/b:c*d?\"<>|\\");
    EXPECT_TRUE(CInputChecker::HasFileNameChars(text));
    CInputChecker::ReplaceFileNameChars(&text);
    EXPECT_EQ(text, QStringLiteral("a／b：c＊d？”＜＞｜￥"));
    EXPECT_EQ(CInputChecker::CountChars(QStringLiteral("工事a")), 3);
}

TEST(InputChecker, ExtendedRuleTakesKanjiAndListedRangesOnly)
{
    // The rule is switched on by number: DataCount gives how many entries follow, and the section
    // with Data added to its name lists them as Count1 and so on. Number 7 is listed, 3 is not.
    // The file is written before the checkers are built.
    writeCp932File(TestEnv::programFolder() + QStringLiteral("/SpecialStandardID.ini"),
               QStringLiteral("[Check_JHMethod]\r\nDataCount=1\r\n[Check_JHMethodData]\r\nCount1=7\r\n"));
    const CInputChecker plain(7);
    EXPECT_TRUE(plain.IsExtendedRule());
    EXPECT_EQ(plain.CheckCharKind(0x08, QStringLiteral("工事")), 0);
    EXPECT_NE(plain.CheckCharKind(0x08, QStringLiteral("あ")), 0);
    // The pair is a range of code page 932 codes, 0x829F for ぁ to 0x82F1 for ん. あ is 0x82A0 and so
    // falls inside it, which lifts the refusal seen with the plain checker.
    const CInputChecker withHiragana(7, {{0x829F, 0x82F1}});
    EXPECT_EQ(withHiragana.CheckCharKind(0x08, QStringLiteral("あ")), 0);
    EXPECT_FALSE(CInputChecker(3).IsExtendedRule());
}

namespace {
// One text operation of the checker: name, its result for the input.
struct TextCase {
    const char* name;
    // Called only in the loop at the end of the test. Some of the lambdas hold references to
    // locals of the test, so those must outlive the table.
    std::function<QString()> run;
    const char* expected;
};
}  // namespace

TEST(InputChecker, TextOperationsCountWholeCharactersAndCp932Bytes)
{
    const QString kanji2a = QStringLiteral("工事a");
    const QString long600 = QString(300, QChar(u'工'));  // 600 bytes
    // Cutting counts whole characters, but stops at 512 bytes: 300 kanji of two bytes come back as
    // 256. A negative width pads with zeros and cuts to that many bytes, so 工 at -4 gets two
    // zeros. MidChars counts from 1. The alnum replacement works on single-byte text with a
    // replacement of at most one byte; a double-byte character on either side leaves the text as
    // it was.
    const TextCase cases[] = {
        {"truncate keeps whole kanji", [&] { return CInputChecker::TruncateChars(kanji2a, 2); }, "工事"},
        {"truncate beyond the end", [&] { return CInputChecker::TruncateChars(kanji2a, 9); }, "工事a"},
        {"truncate zero", [&] { return CInputChecker::TruncateChars(kanji2a, 0); }, ""},
        {"truncate stops at 512 bytes", [&] { return QString::number(CInputChecker::TruncateChars(long600, 300).size()); }, "256"},
        {"pad 12 to -5", [] { return CInputChecker::PadNumberText(QStringLiteral("12"), -5); }, "00012"},
        {"pad keeps the sign first", [] { return CInputChecker::PadNumberText(QStringLiteral("-12"), -5); }, "-0012"},
        {"pad cuts a long number", [] { return CInputChecker::PadNumberText(QStringLiteral("123456"), -5); }, "12345"},
        {"positive width only cuts", [] { return CInputChecker::PadNumberText(QStringLiteral("12"), 5); }, "12"},
        {"pad counts bytes of a kanji", [] { return CInputChecker::PadNumberText(QStringLiteral("工"), -4); }, "00工"},
        {"mid second kanji", [&] { return CInputChecker::MidChars(kanji2a, 2, 1); }, "事"},
        {"mid past the end", [&] { return CInputChecker::MidChars(kanji2a, 3, 5); }, "a"},
        {"mid from beyond", [&] { return CInputChecker::MidChars(kanji2a, 4, 1); }, ""},
        {"non-alnum replaced", [] { QString o; CInputChecker::ReplaceNonAlnumChars(QStringLiteral("A-1 b.ｱ"), &o, QStringLiteral("_")); return o; }, "A_1_b__"},
        {"non-alnum dropped", [] { QString o; CInputChecker::ReplaceNonAlnumChars(QStringLiteral("A-1"), &o, QString()); return o; }, "A1"},
        {"double-byte text unchanged", [] { QString o; CInputChecker::ReplaceNonAlnumChars(QStringLiteral("A-工"), &o, QStringLiteral("_")); return o; }, "A-工"},
        {"long replacement unchanged", [] { QString o; CInputChecker::ReplaceNonAlnumChars(QStringLiteral("A-1"), &o, QStringLiteral("__")); return o; }, "A-1"},
        {"wide replacement unchanged", [] { QString o; CInputChecker::ReplaceNonAlnumChars(QStringLiteral("A-1"), &o, QStringLiteral("＿")); return o; }, "A-1"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.run(), QString::fromUtf8(c.expected)) << c.name;
}

TEST(InputChecker, ReplaceIntoABufferCutsWholeCharactersAndKeepsTheTextOnFailure)
{
    CInputChecker checker;
    QString out = QStringLiteral("old");
    // The output is written even when the result is 0: "old" gives way to the unreplaced input.
    EXPECT_EQ(checker.ReplaceForbiddenChars(QStringLiteral("①工"), &out, 64), 0) << "no fixed copy";
    EXPECT_EQ(out, QStringLiteral("①工"));

    writeCp932File(CInputChecker::FixedListPath(), QStringLiteral("①,(1)\r\n"));
    EXPECT_EQ(checker.ReplaceForbiddenChars(QStringLiteral("①工事"), &out, 64), 1);
    EXPECT_EQ(out, QStringLiteral("(1)工事"));
    // Five bytes with the terminator: "(1)" and no half of 工.
    EXPECT_EQ(checker.ReplaceForbiddenChars(QStringLiteral("①工事"), &out, 5), 1);
    EXPECT_EQ(out, QStringLiteral("(1)"));
}

TEST(InputChecker, ALineWithAnEmptyForbiddenFieldForbidsAndReplacesNothing)
{
    // An empty string is found in every text, so the first two lines would forbid everything if
    // they counted. They are passed over, and the third line still works.
    writeCp932File(CInputChecker::FixedListPath(), QStringLiteral(",x\r\n\"\",y\r\n①,(1)\r\n"));
    CInputChecker checker;
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("工事")), 0);
    QString text = QStringLiteral("工①");
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 1);
    EXPECT_EQ(text, QStringLiteral("工(1)"));
}

TEST(InputChecker, ExtraRangesComeFromEmCheckCsv)
{
    EXPECT_TRUE(CInputChecker::LoadExtraCharRanges().isEmpty()) << "no file";
    writeCp932File(TestEnv::programFolder() + QStringLiteral("/Template/EMCheck.csv"), QStringLiteral("ぁ,ん\r\nA,B\r\n①,⑳\r\n"));
    // The characters of a line are turned into their code page 932 codes, first and last of a
    // range. A,B is dropped because its codes have one byte, so the ① line becomes the second
    // entry and not the third.
    const auto ranges = CInputChecker::LoadExtraCharRanges();
    ASSERT_EQ(ranges.size(), 2) << "a line of single-byte characters is no range";
    EXPECT_EQ(ranges[0], qMakePair(quint16(0x829F), quint16(0x82F1)));
    EXPECT_EQ(ranges[1], qMakePair(quint16(0x8740), quint16(0x8753)));
}
