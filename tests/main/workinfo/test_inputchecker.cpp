#include "cp932.h"
#include "inputchecker.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {
void writeCp932File(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text));
}

struct KindCase {
    const char* name;
    unsigned kinds;
    const char* text;
    bool passes;
};

const KindCase kKindCases[] = {
    {"date slash", 0x20, "2024/01/31", true},
    {"date dash", 0x20, "2024-01-31", true},
    {"date nine chars", 0x20, "2024/1/31", false},
    {"date eight digits", 0x20, "20240131", false},
    {"date wide digits", 0x20, "２０２４/01/31", false},
    {"date empty", 0x20, "", false},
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
    for (const KindCase& c : kKindCases)
        EXPECT_EQ(checker.CheckCharKind(c.kinds, QString::fromUtf8(c.text)) == 0, c.passes) << c.name;
}

TEST(InputChecker, KindNames)
{
    QString names;
    EXPECT_TRUE(CInputChecker::GetCharKindNames(0x09, &names));
    EXPECT_EQ(names, QStringLiteral("半角数字,全角文字<英数字を含まない>"));
    EXPECT_TRUE(CInputChecker::GetCharKindNames(0x21, &names));
    EXPECT_EQ(names, QStringLiteral("日付"));
    EXPECT_FALSE(CInputChecker::GetCharKindNames(0, &names));
}

TEST(InputChecker, ForbiddenStringsUserCopyFirstThenFixed)
{
    writeCp932File(CInputChecker::FixedListPath(), QStringLiteral("①,(1)\r\n髙,高\r\n"));
    CInputChecker checker;
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭①")), 1);  // the user copy is missing
    EXPECT_EQ(checker.HasForbiddenChars(QStringLiteral("杭1")), 0);

    writeCp932File(CInputChecker::UserListPath(), QStringLiteral("杭,\"くい,\"\r\n"));
    QString text = QStringLiteral("杭①髙");
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 1);
    EXPECT_EQ(text, QStringLiteral("くい,(1)高"));
}

TEST(InputChecker, NoListsForbidNothingAndReplaceReportsFailure)
{
    CInputChecker checker;
    QString text = QStringLiteral("①");
    EXPECT_EQ(checker.HasForbiddenChars(text), 0);
    EXPECT_EQ(checker.ReplaceForbiddenCharsInPlace(&text), 0);
    EXPECT_EQ(text, QStringLiteral("①"));
}

TEST(InputChecker, FileNameCharactersAreWholeCharacters)
{
    EXPECT_FALSE(CInputChecker::HasFileNameChars(QStringLiteral("ソ表")));  // trail bytes 0x5C
    QString text = QStringLiteral("a/b:c*d?\"<>|\\");
    EXPECT_TRUE(CInputChecker::HasFileNameChars(text));
    CInputChecker::ReplaceFileNameChars(&text);
    EXPECT_EQ(text, QStringLiteral("a／b：c＊d？”＜＞｜￥"));
    EXPECT_EQ(CInputChecker::CountChars(QStringLiteral("工事a")), 3);
}

TEST(InputChecker, ExtendedRuleTakesKanjiAndListedRangesOnly)
{
    writeCp932File(TestEnv::programFolder() + QStringLiteral("/SpecialStandardID.ini"),
               QStringLiteral("[Check_JHMethod]\r\nDataCount=1\r\n[Check_JHMethodData]\r\nCount1=7\r\n"));
    const CInputChecker plain(7);
    EXPECT_TRUE(plain.IsExtendedRule());
    EXPECT_EQ(plain.CheckCharKind(0x08, QStringLiteral("工事")), 0);
    EXPECT_NE(plain.CheckCharKind(0x08, QStringLiteral("あ")), 0);
    const CInputChecker withHiragana(7, {{0x829F, 0x82F1}});
    EXPECT_EQ(withHiragana.CheckCharKind(0x08, QStringLiteral("あ")), 0);
    EXPECT_FALSE(CInputChecker(3).IsExtendedRule());
}
