// The text item engine's lines (paragraphs, not wrapped screen lines): reading and replacing a
// line, lines added up to the one written, the format of exactly the inserted characters, the
// default font of new texts from the profile, and the files it loads and saves.
#include "appcontext.h"
#include "registry.h"
#include "rtftext.h"
#include "testenv.h"
#include "textitemeditdlg.h"

#include "textfilebytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <string>

namespace {

using Engine = CTextItemEditDlg;

// The engine holding these paragraphs (none: an empty text).
void fill(Engine& e, const QStringList& paragraphs)
{
    // The document is emptied first and then filled through a plain cursor, so the text under test
    // does not come from the engine's own line methods that the cases check.
    e.ClearText();
    QTextCursor c(e.document());
    for (int i = 0; i < paragraphs.size(); ++i) {
        // An empty document already has one block, so a break goes in only before the second and
        // later paragraphs. {"a", "b"} gives exactly two lines; a break at i = 0 would put an
        // empty line on top.
        if (i) c.insertBlock();
        c.insertText(paragraphs[i]);
    }
}

// The format of the character at a position of line n.
QTextCharFormat formatAt(const Engine& e, int line, int offset)
{
    QTextCursor c(e.document()->findBlockByNumber(line));
    // A cursor reports the format of the character before it, hence the + 1: offset 4 in "keep延長"
    // puts the cursor at 5 and reads 延. The line must exist and the offset must lie inside it,
    // otherwise the cursor lands in another paragraph or nowhere.
    c.setPosition(c.position() + offset + 1);
    return c.charFormat();
}

// Runs one table of operations, each on an engine of its own, and compares three things: the
// returned number, the lines left behind and the string a read fills in.
TEST(TextItemEngine, LineOperations)
{
    Engine::FormatChange plain;
    // The mask names the attributes a change touches, and the effects say which of those are
    // switched on. With no effects set, this change clears bold, italic and underline and leaves
    // size, face and colour alone.
    plain.mask = Engine::kMaskBold | Engine::kMaskItalic | Engine::kMaskUnderline;
    struct Case {
        const char* name;
        QStringList before;
        std::function<int(Engine&, QString&)> op;  // its result (-1 when it has none)
        int result;
        QStringList after;
        // Left empty for writes and for the read of a missing line, which must not put anything
        // into the caller's string.
        QString read = {};
    };
    const Case cases[] = {
        {"line 3 of an empty text: three empty lines before it, a line break after",
         {}, [](Engine& e, QString&) { e.SetLineText(3, QStringLiteral("x")); return -1; }, -1,
         {"", "", "", "x", ""}},
        {"beyond a last line without a break: that line stays, empty lines between",
         {"a"}, [](Engine& e, QString&) { e.SetLineText(3, QStringLiteral("x")); return -1; }, -1,
         {"a", "", "", "x", ""}},
        {"a line inside the text is replaced, the others stay",
         {"a", "b", "c"}, [](Engine& e, QString&) { e.SetLineText(1, QStringLiteral("x")); return -1; }, -1,
         {"a", "x", "c"}},
        {"the formatted form adds lines only up to the one written",
         {}, [plain](Engine& e, QString&) { e.SetLineTextFormatted(2, QStringLiteral("x"), plain); return -1; }, -1,
         {"", "", "x"}},
        {"a value with line feeds becomes several lines and pushes the next down",
         {"a", "b"}, [plain](Engine& e, QString&) { e.SetLineTextFormatted(0, QStringLiteral("x\r\ny"), plain); return -1; }, -1,
         {"x", "y", "b"}},
        {"reading a line changes nothing",
         {"a", "土工 延長"}, [](Engine& e, QString& t) { return e.GetOrReplaceLine(true, 1, t); }, 1,
         {"a", "土工 延長"}, QStringLiteral("土工 延長")},
        {"reading a missing line changes nothing",
         {"a", "b"}, [](Engine& e, QString& t) { return e.GetOrReplaceLine(true, 5, t); }, 0,
         {"a", "b"}},
        {"replacing a missing line adds the text at the end",
         {"a", "b"}, [](Engine& e, QString&) { QString z = QStringLiteral("z"); return e.GetOrReplaceLine(false, 5, z); }, 0,
         {"a", "bz"}},
        {"appending to a line",
         {"a", "b"}, [plain](Engine& e, QString&) { return e.ReplaceLineFormatted(QStringLiteral("+"), 0, plain, true); }, 1,
         {"a+", "b"}},
        {"a formatted write to a missing line adds it at the end",
         {"a"}, [plain](Engine& e, QString&) { return e.ReplaceLineFormatted(QStringLiteral("+"), 2, plain, false); }, 0,
         {"a+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        fill(e, c.before);
        QString read;
        EXPECT_EQ(c.op(e, read), c.result);
        EXPECT_EQ(e.GetTextLines(), c.after);
        EXPECT_EQ(read, c.read);
    }
}

TEST(TextItemEngine, PositionsCountLineBreaksAsTheWindowTextDoes)
{
    Engine e;
    fill(e, {"a", "bc", ""});
    EXPECT_EQ(e.GetLineStart(1), 2);
    EXPECT_EQ(e.GetLineStart(2), 5);
    // A missing line gives 0, the same value as the start of the first line, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(e.GetLineStart(9), 0);
    // "a\r\nbc\r\n"
    EXPECT_EQ(e.GetTextLength(), 7);
}

// Exactly the inserted characters take the merged format: the default font with the change's
// size, bold, italic and underline set or cleared; the rest of the text keeps its own.
TEST(TextItemEngine, OnlyTheInsertedTextTakesTheMergedFormat)
{
    // Bold and 14 points are stored because the change below asks for neither: a default that
    // slipped through the merge would show up in the weight or the size.
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QStringLiteral("TRUE"));
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_サイズ"), QStringLiteral("14"));
    Engine e;
    fill(e, {"keep"});
    QTextCursor c(e.document());
    c.select(QTextCursor::Document);
    // The existing text is underlined because text inserted at a cursor normally takes on the
    // format of its neighbour. Only an explicit format for the new characters keeps the underline
    // from spreading to them.
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    c.mergeCharFormat(underlined);

    Engine::FormatChange table;
    table.mask = Engine::kMaskSize | Engine::kMaskBold | Engine::kMaskItalic | Engine::kMaskUnderline;
    // The size is in the mask, so 9 points replace the stored 14; the three effects are masked but
    // not set, so the stored bold is cleared.
    table.points = 9;
    EXPECT_EQ(e.ReplaceLineFormatted(QStringLiteral("延長"), 0, table, true), 1);
    // "keep" fills offsets 0 to 3, so offset 4 is the first appended character.
    const QTextCharFormat kept = formatAt(e, 0, 0), inserted = formatAt(e, 0, 4);
    EXPECT_TRUE(kept.fontUnderline());
    EXPECT_FALSE(inserted.fontUnderline());
    EXPECT_DOUBLE_EQ(inserted.fontPointSize(), 9);
    EXPECT_LT(inserted.fontWeight(), QFont::Bold);
    EXPECT_FALSE(inserted.fontItalic());
    // The change does not mask the face, so the family has to come from the default font.
    EXPECT_EQ(inserted.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ ゴシック"));

    // Without a size in the change the default size stays; an effect in the change is set.
    Engine::FormatChange bold;
    bold.mask = Engine::kMaskBold | Engine::kMaskFace;
    // The effects use the same bits as the mask. A bit has to be in both to switch the attribute
    // on; in the mask alone it switches it off.
    bold.effects = Engine::kMaskBold;
    bold.face = QStringLiteral("ＭＳ 明朝");
    e.SetLineTextFormatted(1, QStringLiteral("工"), bold);
    const QTextCharFormat second = formatAt(e, 1, 0);
    EXPECT_GE(second.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(second.font().pointSizeF(), 14);
    EXPECT_EQ(second.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ 明朝"));
}

// A new text's default font comes from the profile; its file names the profile's font, not the
// font installed in its stead.
TEST(TextItemEngine, NewTextsTakeTheProfilesDefaultFont)
{
    struct Case {
        const char* bold;  // nullptr: no value stored
        bool isBold;
    } const cases[] = {{nullptr, false}, {"TRUE", true}, {"FALSE", false}};  // none first: nothing stored yet
    const QString path = TestEnv::makeFolder(QStringLiteral("texts")) + QStringLiteral("new.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bold ? c.bold : "none");
        // Nothing is written for the first case, so it sees the missing value, which must count as
        // not bold. A stored value stays for the cases after it, which is why the order of the
        // table matters.
        if (c.bold) SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QString::fromUtf8(c.bold));
        Engine e;
        e.SetFilePath(path);
        // ResetText also writes the file: in the first pass nothing else has created it, and the
        // open below depends on it.
        EXPECT_EQ(e.ResetText(nullptr), 1);
        EXPECT_EQ(e.GetDefaultCharFormat().fontWeight() >= QFont::Bold, c.isBold);
        // A text without content gives an empty list, not a list holding one empty line, although
        // its document still has one block.
        EXPECT_TRUE(e.GetTextLines().isEmpty());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        EXPECT_FALSE(rtf.contains("IPA")) << rtf.constData();
        EXPECT_EQ(e.LoadText(), 1);
    }
}

TEST(TextItemEngine, AFileThatCannotBeReadLeavesAnEmptyTextAndOneThatCannotBeWrittenStays)
{
    Engine e;
    // The old text is there so that the empty result below proves that a failed load clears it,
    // rather than leaving the previous box's lines under the new path.
    fill(e, {"old"});
    e.SetFilePath(TestEnv::root() + QStringLiteral("/none.rtf"));
    EXPECT_EQ(e.LoadText(), 0);
    EXPECT_TRUE(e.GetTextLines().isEmpty());

    // Not rich text: refused, the text empty.
    const QString junk = TestEnv::root() + QStringLiteral("/junk.rtf");
    {
        // The inner braces close the file before LoadText opens it; until then the words could
        // still sit in the write buffer.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain words");
    }
    e.SetFilePath(junk);
    EXPECT_EQ(e.LoadText(), 0);
    EXPECT_TRUE(e.GetTextLines().isEmpty());

    // A folder in the file's place: nothing written, the folder stays.
    const QString folder = TestEnv::makeFolder(QStringLiteral("taken.rtf"));
    // The folder path ends in a separator; cutting it off makes the file path name the folder
    // itself, so opening it for writing must fail.
    e.SetFilePath(folder.chopped(1));
    fill(e, {"new"});
    EXPECT_EQ(e.SaveText(nullptr), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}


using textfilebytes::crlf;
using textfilebytes::shown;

// The saved file, byte for byte, of texts written as the copy of photo information writes them
// (a new box filled row by row, a box loaded from a file with other fonts), and of a new box that
// is read and edited through its document between two writes.
TEST(TextItemEngine, SavedTextsKeepTheirBytes)
{
    const QString app = AppProfileName(), section = QStringLiteral("Vidavu");
    SaveProfileSetting(app, section, QStringLiteral("FONT_名称"), QStringLiteral("ＭＳ ゴシック"));
    // Sizes in the saved text are in half points: 11 becomes \fs22, and the 9 of the table change
    // becomes \fs18.
    SaveProfileSetting(app, section, QStringLiteral("FONT_サイズ"), QStringLiteral("11"));
    // The number keeps red in its lowest byte: 255 is written as \red255\green0\blue0, the first
    // real entry of the colour table, and used as \cf1.
    SaveProfileSetting(app, section, QStringLiteral("FONT_色"), QStringLiteral("255"));
    // Bold is on in the profile, yet no \b appears in the expected bytes, because each change used
    // below masks bold without setting it.
    SaveProfileSetting(app, section, QStringLiteral("FONT_太字"), QStringLiteral("TRUE"));
    SaveProfileSetting(app, section, QStringLiteral("FONT_斜体"), QStringLiteral("FALSE"));
    Engine::FormatChange plain;
    plain.mask = Engine::kMaskBold | Engine::kMaskItalic | Engine::kMaskUnderline;
    Engine::FormatChange table = plain;
    table.mask |= Engine::kMaskSize;
    table.points = 9;
    Engine::FormatChange face = plain;
    face.mask |= Engine::kMaskFace | Engine::kMaskColour;
    face.face = QStringLiteral("ＭＳ 明朝");
    face.colour = QColor(0, 128, 0);
    face.effects = Engine::kMaskUnderline;

    // A file of another writer's making: two fonts, a colour, a line break inside a line.
    const QByteArray other = crlf(
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f1\\fnil\\fcharset0 Arial;}}\n"
        "{\\colortbl ;\\red200\\green0\\blue0;}\n"
        "\\pard\\qc\\f0\\fs20\\cf1 \\'8b\\'8c\\'82\\'a2\\line second\\par\n"
        "\\pard\\f1\\fs28\\b Bold\\b0  plain\\par\n"
        "\\pard\\par\n"
        "\\pard\\f0 \\'8e\\'4f\\par\n}\n");

    struct Case {
        const char* name;
        bool loaded;  // from the file above; otherwise a new, empty box
        std::function<void(Engine&)> write;
        QStringList lines;
        const char* bytes;
    };
    const Case cases[] = {
        {"a new box without rows", false, [](Engine&) {}, {},
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\n"
         "{\\colortbl ;}\n"
         "\\pard\\par\n"
         "}\n"},
        {"a new box filled row by row as the copy fills it", false,
         [&](Engine& e) {
             e.SetLineTextFormatted(0, QStringLiteral("基礎工状況"), plain);
             e.SetLineTextFormatted(1, QStringLiteral("Reserve A 予備A"), plain);
             e.SetLineTextFormatted(3, QStringLiteral("{a}\\b\tc 〜−"), plain);
             e.SetLineTextFormatted(2, QStringLiteral("x\r\ny"), plain);
             e.SetLineTextFormatted(7, QStringLiteral("幅            500         498"), table);
             // The emoji is outside code page 932, so each of its two UTF-16 units is written as a
             // signed number: 0xD83D is 55357 - 65536 = -10179, with ? as the fallback character.
             // U+2028 is a break within the paragraph, saved as \line.
             e.SetLineTextFormatted(6, QStringLiteral("😀 ①\u2028Ω"), face);
             e.SetLineTextFormatted(0, QStringLiteral("写真タイトル:基礎工状況"), plain);
             // An empty value still creates its line: 8, 9 and 10 are added, which makes eleven
             // lines.
             e.SetLineTextFormatted(10, QString(), plain);
         },
         {"写真タイトル:基礎工状況", "Reserve A 予備A", "x", "y", "{a}\\b\tc 〜−", "", "😀 ① Ω", "幅            500         498", "", "", ""},
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\n"
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\n"
         "\\pard\\plain\\f0\\fs22\\cf1 \\'8e\\'ca\\'90\\'5e\\'83\\'5e\\'83\\'43\\'83\\'67\\'83\\'8b:\\'8a\\'ee\\'91\\'62\\'8d\\'48\\'8f\\'f3\\'8b\\'b5\\par\n"
         "\\pard\\plain\\f0\\fs22\\cf1 Reserve A \\'97\\'5c\\'94\\'f5A\\par\n"
         "\\pard\\plain\\f0\\fs22\\cf1 x\\par\n"
         "\\pard\\plain\\f0\\fs22\\cf1 y\\par\n"
         "\\pard\\plain\\f0\\fs22\\cf1 \\{a\\}\\\\b\\tab c \\'81\\'60\\'81\\'7c\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f1\\fs22\\cf2\\ul \\u-10179?\\u-8704? \\'87\\'40\\line \\'83\\'b6\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'95\\'9d            500         498\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "}\n"},
        {"a loaded box with rows written over its lines and past them", true,
         [&](Engine& e) {
             // In a loaded box the written lines do not take the profile's font, size or colour:
             // they are saved in Sans Serif at \fs18 without \cf. Only the boxes that start
             // through ClearText show the profile's values.
             e.SetLineTextFormatted(1, QStringLiteral("予備B"), plain);
             e.SetLineTextFormatted(5, QStringLiteral("幅 500"), table);
         },
         {"旧い second", "予備B", "", "三", "", "幅 500"},
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f1\\fnil\\fcharset128 Sans Serif;}}\n"
         "{\\colortbl ;\\red200\\green0\\blue0;}\n"
         "\\pard\\qc\\plain\\f0\\fs20\\cf1 \\'8b\\'8c\\'82\\'a2\\line second\\par\n"
         "\\pard\\plain\\f1\\fs18 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs28\\cf1 \\'8e\\'4f\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f1\\fs18 \\'95\\'9d 500\\par\n"
         "}\n"},
        {"a new box read and edited through its document between writes", false,
         [&](Engine& e) {
             e.SetLineTextFormatted(1, QStringLiteral("一"), plain);
             EXPECT_EQ(e.GetLineStart(1), 1);
             QTextCursor c(e.document());
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("+"));
             e.SetLineTextFormatted(2, QStringLiteral("三"), table);
         },
         {"", "一+", "三"},
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\n"
         "{\\colortbl ;\\red255\\green0\\blue0;}\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs22\\cf1 \\'88\\'ea+\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'8e\\'4f\\par\n"
         "}\n"},
    };
    const QString path = TestEnv::makeFolder(QStringLiteral("golden")) + QStringLiteral("box.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path. Without the removal, a case meant to start new would load the
        // file saved by the case before it.
        QFile::remove(path);
        if (c.loaded) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(other);
        }
        Engine e;
        e.SetFilePath(path);
        // As the copy loads a box: a box without a file starts empty in the default font.
        if (e.LoadText() != 1) e.ClearText();
        // The writes run after the load, since loading or clearing replaces the whole text.
        c.write(e);
        EXPECT_EQ(e.GetTextLines(), c.lines);
        ASSERT_EQ(e.SaveText(nullptr), 1);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes, crlf(c.bytes)) << shown(bytes);
    }
}

}  // namespace
