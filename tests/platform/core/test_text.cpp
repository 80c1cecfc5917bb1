/*
 * Checks the text conversions at the program's edges: code page 932 bytes, name keys that ignore
 * width, ini files, page ranges and full-width input. Most tests run a table of cases through one
 * function and print the failing text. The ini tests build on the codec, since they write their
 * input with cp932::encode or look for its bytes in the file, so a codec failure can show there
 * too. Each ini test uses file names of its own under the test root, so none depends on what
 * another left.
 */
#include "cp932.h"
#include "halfwidthnumber.h"
#include "pagerangetext.h"
#include "profileini.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QFile>

TEST(Cp932, RoundTripOfCharactersOutsideJisX0208)
{
    const QString s = QString::fromUtf8("～①髙﨑");
    // Starts as the opposite of the expected answer, so an encoder that leaves the flag alone
    // fails the test.
    bool ok = false;
    const QByteArray b = cp932::encode(s, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b, QByteArray("\x81\x60\x87\x40\xFB\xFC\xFA\xB1"));
    EXPECT_EQ(cp932::decode(b), s);
}

// The mapping of the JIS forms goes one way: the wave dash encodes to 81 60, which decodes to the
// fullwidth tilde, so these texts are compared as bytes and not by a round trip.
TEST(Cp932, JisFormsAreMappedAndUnencodableCharactersReported)
{
    // bytes is null for a refused text and is not read then; such a case checks the reported
    // character instead.
    struct Case { const char* text; bool ok; const char* bytes; };
    const Case cases[] = {
        {"〜", true, "\x81\x60"},       // WAVE DASH becomes the fullwidth tilde
        {"−", true, "\x81\x7C"},        // MINUS SIGN
        {"—", true, "\x81\x5C"},        // EM DASH
        {"a\xF0\x9F\x98\x80", false, nullptr},  // an emoji has no code page 932 form
        {"한", false, nullptr},
        {"予", true, "\x97\x5C"},       // a refused text leaves nothing behind for the next
    };
    // The order of the rows matters: the last one is encodable and follows two refused texts, so
    // any state they left in the encoder would spoil its bytes.
    for (const Case& c : cases) {
        bool ok = true;
        char32_t bad = 0;
        const QByteArray b = cp932::encode(QString::fromUtf8(c.text), &ok, &bad);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(cp932::hasNonCp932(QString::fromUtf8(c.text)), !c.ok) << c.text;
        if (c.ok) EXPECT_EQ(b, QByteArray(c.bytes)) << c.text;
        else EXPECT_NE(bad, 0u) << c.text;
    }
    // The codec's silent substitute must not pass for a character.
    EXPECT_FALSE(cp932::hasNonCp932(QString::fromUtf8("髙")));
}

TEST(Cp932, ByteLengthAndCutNeverSplitADoubleByteCharacter)
{
    struct Case { const char* text; int max; const char* cut; int len; };
    // With a limit of 3, 写 takes two bytes and 真 would make four, so the cut stops at 写 and leaves
    // one byte unused. Half-width kana take one byte each, so ｱｲｳ写 measures 3 + 2 = 5. The
    // literals with an emoji are split before b, because b is a hex digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"abc", 2, "ab", 3},
        {"写真ABC", 3, "写", 7},
        {"写真ABC", 4, "写真", 7},
        {"ｱｲｳ写", 4, "ｱｲｳ", 5},
        {"写", 1, "", 2},
        {"", 5, "", 0},
        // A character outside the basic plane counts as one unencodable character, pair kept.
        {"a\xF0\x9F\x98\x80" "b", 2, "a\xF0\x9F\x98\x80", 3},
        {"a\xF0\x9F\x98\x80" "b", 1, "a", 3},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(cp932::byteLength(t), c.len) << c.text;
        EXPECT_EQ(cp932::cutToBytes(t, c.max), QString::fromUtf8(c.cut)) << c.text << " " << c.max;
    }
}

// Lengths are kept per character once measured: a second measure gives the same, also for the
// characters the code page maps, lacks or cannot pair.
TEST(Cp932, ByteLengthMeasuredAgainIsTheSame)
{
    // Half a surrogate pair counts as one byte, like any character the code page lacks: x, the
    // high half, y and the low half make 4.
    const QString loneHigh(QChar(0xD83D));
    const QString loneLow(QChar(0xDE00));
    const std::pair<QString, int> cases[] = {
        {QString(), 0}, {QStringLiteral("abc 123"), 7}, {QStringLiteral("ｶﾞｷﾞｸﾞ"), 6}, {QStringLiteral("掘削状況①"), 10},
        {QStringLiteral("〜‖−¢£¬—"), 14}, {QStringLiteral("A😀B"), 3}, {QStringLiteral("x") + loneHigh + QStringLiteral("y") + loneLow, 4},
        {loneHigh, 1}, {QStringLiteral("한글"), 2}, {QStringLiteral("ａｂｃ　全角"), 12},
    };
    // The second round asks for characters that were all measured in the first, so it checks the
    // kept lengths and not only the measuring.
    for (int round = 0; round < 2; ++round)
        for (const auto& [text, length] : cases) EXPECT_EQ(cp932::byteLength(text), length) << text.toStdString() << " round " << round;
}

TEST(Text, WidthFoldingMatchesNamesRegardlessOfWidth)
{
    struct Case { const char* a; const char* b; };
    // A half-width kana and its voicing mark are two characters but match the single full-width
    // one: ｶﾞｲﾄﾞ has five and ガイド three. The last row shows that letter case is ignored as well.
    const Case same[] = {
        {"左上X座標", "左上Ｘ座標"},
        {"ABC123", "ＡＢＣ１２３"},
        {"ｶﾞｲﾄﾞ", "ガイド"},
        {"ﾊﾟﾝ ﾌﾟ", "パン　プ"},
        {"id_1", "ID_1"},
    };
    for (const Case& c : same) EXPECT_EQ(NameKey(QString::fromUtf8(c.a)), NameKey(QString::fromUtf8(c.b))) << c.a;
    // Folding stops at width and case: variant forms of a kanji remain different names.
    EXPECT_NE(NameKey(QString::fromUtf8("写真")), NameKey(QString::fromUtf8("写眞")));
}

TEST(ProfileIni, ReadsWholeValuesCaseInsensitivelyFromCp932)
{
    const QString path = TestEnv::root() + QStringLiteral("/Check.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The Title line has spaces around the equals sign and at its end, which are dropped, while
    // the one after the inner comma is kept. Both sections hold a Title, so a lookup that ignored
    // the section would return the wrong one.
    f.write(cp932::encode(QString::fromUtf8("; comment\r\n[写真]\r\nTitle = a,b, c \r\nQuoted=\"x,y\"\r\nNum=42abc\r\n[Other]\r\nTitle=second\r\n")));
    // QFile buffers its writes; without the close, the calls below, which open the file by its
    // path, could find it incomplete.
    f.close();

    EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8("写真"), QStringLiteral("title"), QString(), path), QStringLiteral("a,b, c"));
    EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8("写真"), QStringLiteral("Quoted"), QString(), path), QStringLiteral("x,y"));
    // The number ends at the first character that is not a digit, so 42abc reads as 42.
    EXPECT_EQ(GetPrivateProfileInt(QString::fromUtf8("写真"), QStringLiteral("Num"), 0, path), 42);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("OTHER"), QStringLiteral("Title"), QString(), path), QStringLiteral("second"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Missing"), QStringLiteral("Title"), QStringLiteral("def"), path), QStringLiteral("def"));
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("x"), QStringLiteral("y"), 7, TestEnv::root() + QStringLiteral("/none.ini")), 7);
}

TEST(ProfileIni, WriteKeepsOtherEntriesAndEncodesCp932)
{
    const QString path = TestEnv::root() + QStringLiteral("/w.ini");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"), path));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("B"), QString::fromUtf8("髙,2"), path));
    // Section and key differ from the first write only in case, so this must replace the 1 with 3
    // and not add a second entry.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("3"), path));
    ProfileIni ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("3"));
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("B")), QString::fromUtf8("髙,2"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks at the raw bytes, since reading back through the same class would not show which
    // encoding was written.
    EXPECT_TRUE(f.readAll().contains(QByteArray("\xFB\xFC,2")));
}

TEST(ProfileIni, IntegerReadsOutsideIntGiveTheDefault)
{
    struct Case { const char* text; int value; };
    // The default of -5 tells two outcomes apart: text without a number reads as 0, while a number
    // outside int gives the default. 4294967297 is 2^32 + 1 and would come out as 1 if it were cut
    // to 32 bits.
    const Case cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"+12x", 12},
        {"abc", 0},
        {"-", 0},
        {"2147483648", -5},
        {"-2147483649", -5},
        {"4294967297", -5},
        {"99999999999999999999999", -5},
    };
    const QString path = TestEnv::root() + QStringLiteral("/n.ini");
    for (const Case& c : cases) {
        // Every round overwrites the same key, so the read must follow the file and not a value
        // kept from the round before.
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("N"), QString::fromLatin1(c.text), path));
        EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("S"), QStringLiteral("N"), -5, path), c.value) << c.text;
    }
}

TEST(ProfileIni, WritingKeepsAUtf8FileUtf8AndNeverWritesQuestionMarks)
{
    const QString korean = QString::fromUtf8("한국");
    // A UTF-8 file (byte-order mark first) stays UTF-8, its other keys untouched.
    const QString utf8Path = TestEnv::root() + QStringLiteral("/utf8.ini");
    QFile f(utf8Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF[S]\r\nA=" + korean.toUtf8() + "\r\n");
    f.close();
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("B"), QString::fromUtf8("写真"), utf8Path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the whole file shows that the byte-order mark is there once, the old line is
    // unchanged and the new key follows it with the same line ending.
    EXPECT_EQ(f.readAll(), "\xEF\xBB\xBF[S]\r\nA=" + korean.toUtf8() + "\r\nB=" + QString::fromUtf8("写真").toUtf8() + "\r\n");
    f.close();

    // A code page 932 file cannot hold the value: refused, the file as it was.
    const QString cpPath = TestEnv::root() + QStringLiteral("/cp932.ini");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("A"), QString::fromUtf8("写真"), cpPath));
    QFile g(cpPath);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray before = g.readAll();
    g.close();
    // Both Korean characters are missing from code page 932. The call has to fail before it
    // touches the file, which is then compared byte for byte with its earlier contents.
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("B"), korean, cpPath));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), before);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("none"), cpPath), QStringLiteral("none"));
}

TEST(Cp932, BrokenBytesBecomeReplacementCharactersAndNothingElseIsLost)
{
    struct Case { const char* name; QByteArray bytes; const char* text; };
    // A comma or space can't be the second byte of a pair, so only the lead byte is replaced and
    // the separator survives: 82 followed by a comma and x gives the replacement character, the
    // comma and x.
    const Case cases[] = {
        {"lead byte cut off at the end", QByteArray("ok\x82"), "ok\xEF\xBF\xBD"},
        {"lead byte before a comma", QByteArray("\x82,x"), "\xEF\xBF\xBD,x"},
        {"lead byte before a space", QByteArray("a\x82 \x8E\xCA"), "a\xEF\xBF\xBD \xE5\x86\x99"},
        {"unassigned single byte", QByteArray("\xA0" "b"), "\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(cp932::decode(c.bytes, &ok), QString::fromUtf8(c.text)) << c.name;
        EXPECT_FALSE(ok) << c.name;
    }
    bool ok = false;
    // Here 40 is the second byte of ①, although alone it would be an at sign; the comma after the
    // complete pair is kept and nothing is reported.
    EXPECT_EQ(cp932::decode(QByteArray("\x87\x40,"), &ok), QString::fromUtf8("①,"));
    EXPECT_TRUE(ok);
}

TEST(Cp932, UnpairedSurrogatesAreReportedAsUnencodable)
{
    struct Case { const char* name; QString text; };
    const Case cases[] = {
        {"high surrogate at the end", QStringLiteral("a") + QChar(0xD800)},
        {"high surrogate before a character", QChar(0xD800) + QStringLiteral("a")},
        {"low surrogate alone", QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        bool ok = true;
        char32_t bad = 0;
        cp932::encode(c.text, &ok, &bad);
        EXPECT_FALSE(ok) << c.name;
        // The reported character is the lone half itself, not zero or a replacement character.
        EXPECT_TRUE(QChar::isSurrogate(bad)) << c.name;
        EXPECT_TRUE(cp932::hasNonCp932(c.text)) << c.name;
        // Nor is half a pair held back for the next text.
        ok = false;
        EXPECT_EQ(cp932::encode(QStringLiteral("b"), &ok), QByteArray("b")) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    // The cut never leaves half a pair behind.
    const QString pair = QStringLiteral("a") + QChar(0xD83D) + QChar(0xDE00);
    // The letter uses up the one byte allowed, and the pair, which counts as one more, is left out
    // as a whole.
    EXPECT_EQ(cp932::cutToBytes(pair, 1), QStringLiteral("a"));
}

TEST(Cp932, ControlCodesMapToThemselvesOnEveryPath)
{
    // Alone, among other characters, and beside a character that sends the encoder down its
    // per-character path: the byte is the code, and it reads back as the same code.
    struct Case { const char* name; char16_t code; };
    const Case cases[] = {{"SUB", 0x1A}, {"FS", 0x1C}, {"DEL", 0x7F}};
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const Case& c : cases) {
        const QString code(QChar(c.code));
        const char byte = char(c.code);
        bool ok = false;
        EXPECT_EQ(cp932::encode(code, &ok), QByteArray(1, byte)) << c.name;
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(cp932::encode(QString::fromUtf8("写,") + code), QByteArray("\x8E\xCA,") + byte) << c.name;
        // The emoji becomes a question mark in the bytes, so only the flag tells this result from
        // a text that really held one; the control code after it must still be right.
        EXPECT_EQ(cp932::encode(emoji + code, &ok), QByteArray("?") + byte) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(cp932::decode(QByteArray(1, byte)), code) << c.name;
        EXPECT_EQ(cp932::decode(QByteArray("\x8E\xCA") + byte), QString::fromUtf8("写") + code) << c.name;
        // Beside a broken byte the decoder goes per character: the same mapping.
        EXPECT_EQ(cp932::decode(QByteArray("\xA0") + byte), QString(QChar::ReplacementCharacter) + code) << c.name;
        // The code stands in the middle of a line with a comma after it, so losing it or taking it
        // for an end of text would show.
        const QString line = QStringLiteral("x") + code + QStringLiteral(",y");
        EXPECT_EQ(cp932::decode(cp932::encode(line)), line) << c.name;
    }
}

// Page texts of a print dialog, pages 1 to 12: the print system's syntax, read as it reads it,
// typed in full width or not.
TEST(PageRangeText, NamesThePagesOfThePrintSystemsSyntax)
{
    struct Case {
        const char* text;
        std::optional<QList<int>> pages;  // none: not a page text
    };
    // This is an empty list, unlike std::nullopt: the text is well formed but names no page from 1
    // to 12, as 13 does. An empty text or a lone hyphen is not a page text at all and gives
    // std::nullopt.
    const QList<int> none;
    const Case cases[] = {
        {"3-4", QList<int>{3, 4}},
        {"2, 5", QList<int>{2, 5}},
        {" 10 - ", QList<int>{10, 11, 12}},
        {"1,3-", QList<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"-2", QList<int>{1, 2}},
        {"5-3", QList<int>{3, 4, 5}},
        {"4,5,7,5,4-5", QList<int>{4, 5, 7}},
        {"11-99999999999999999999", QList<int>{11, 12}},
        {"1,,2,", QList<int>{1, 2}},
        {"0", none},
        {"13", none},
        {"0-0,99", none},
        {"", std::nullopt},
        {" , ", std::nullopt},
        {"-", std::nullopt},
        {"1-2-3", std::nullopt},
        {"a", std::nullopt},
        {"1;2", std::nullopt},
        // As a Japanese input method commits them.
        {"１", QList<int>{1}},
        {"２－４", QList<int>{2, 3, 4}},
        {"２ー４", QList<int>{2, 3, 4}},
        {"２〜４、１１", QList<int>{2, 3, 4, 11}},
        {"２～３，５−６", QList<int>{2, 3, 5, 6}},
        {"　１０―　", QList<int>{10, 11, 12}},
        {"１２３４５６７８９０１２３４５", none},
        {"１あ", std::nullopt},
        {"１。２", std::nullopt},
    };
    // Pages come back ascending and once each, so 4,5,7,5,4-5 gives 4, 5, 7. A reversed range is
    // turned round, an open end runs to the first or last page, and an end too large for an int is
    // cut to the last page: 11-99999999999999999999 gives 11 and 12.
    for (const Case& c : cases) EXPECT_EQ(rz::pagesOfRangeText(QString::fromUtf8(c.text), 1, 12), c.pages) << c.text;
    // An album whose pages are numbered from 5 on.
    EXPECT_EQ(rz::pagesOfRangeText(QStringLiteral("-6,9-"), 5, 10), (QList<int>{5, 6, 9, 10}));
}

// What a field of each form makes of an input method's full-width commit: a number its digits,
// point and minus; a date also the separators committed for "/" and "."; a code every ASCII form;
// a text nothing.
TEST(HalfWidthText, EachFormTakesTheMethodsCommitAsItStoresIt)
{
    using rz::HalfWidthForm;
    // The same commit can differ by form: the middle dot in ２０２５・４ stays in a number but becomes a
    // slash in a date. Characters without an ASCII form, such as 年 or あ, pass through unchanged,
    // so the result may still be no valid number, date or code.
    const struct {
        HalfWidthForm form;
        const char* committed;
        const char* taken;
    } cases[] = {
        {HalfWidthForm::Number, "－１２．５", "-12.5"},
        {HalfWidthForm::Number, "ー３", "-3"},
        {HalfWidthForm::Number, "２０２５・４", "2025・4"},
        {HalfWidthForm::Date, "２０２５・４・１", "2025/4/1"},
        {HalfWidthForm::Date, "2025･4･1", "2025/4/1"},
        {HalfWidthForm::Date, "２０２５。４。１", "2025.4.1"},
        {HalfWidthForm::Date, "２０２５／０４－０１", "2025/04-01"},
        {HalfWidthForm::Date, "令和７年１２月２０日", "令和7年12月20日"},
        {HalfWidthForm::Code, "ＡＢｃ－１２３", "ABc-123"},
        {HalfWidthForm::Code, "Ａ　Ｂ＿＠", "A B_@"},
        {HalfWidthForm::Code, "あ１", "あ1"},
        {HalfWidthForm::AsTyped, "ＡＢ１２・こうじ", "ＡＢ１２・こうじ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rz::halfWidthText(QString::fromUtf8(c.committed), c.form), QString::fromUtf8(c.taken)) << c.committed << " " << int(c.form);
}
