// The text item engine's lines (paragraphs, not wrapped screen lines): reading and replacing a
// line, lines added up to the one written, the format of exactly the inserted characters, the
// default font of new texts from the profile, and the files it loads and saves.
#include "appcontext.h"
#include "registry.h"
#include "rtftext.h"
#include "testenv.h"
#include "textitemeditdlg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace {

using Engine = CTextItemEditDlg;

// The engine holding these paragraphs (none: an empty text).
void fill(Engine& e, const QStringList& paragraphs)
{
    e.ClearText();
    QTextCursor c(e.document());
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i) c.insertBlock();
        c.insertText(paragraphs[i]);
    }
}

// The format of the character at a position of line n.
QTextCharFormat formatAt(const Engine& e, int line, int offset)
{
    QTextCursor c(e.document()->findBlockByNumber(line));
    c.setPosition(c.position() + offset + 1);
    return c.charFormat();
}

TEST(TextItemEngine, LineOperations)
{
    Engine::FormatChange plain;
    plain.mask = Engine::kMaskBold | Engine::kMaskItalic | Engine::kMaskUnderline;
    struct Case {
        const char* name;
        QStringList before;
        std::function<int(Engine&, QString&)> op;  // its result (-1 when it has none)
        int result;
        QStringList after;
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
    EXPECT_EQ(e.GetLineStart(9), 0);
    // "a\r\nbc\r\n"
    EXPECT_EQ(e.GetTextLength(), 7);
}

// Exactly the inserted characters take the merged format: the default font with the change's
// size, bold, italic and underline set or cleared; the rest of the text keeps its own.
TEST(TextItemEngine, OnlyTheInsertedTextTakesTheMergedFormat)
{
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QStringLiteral("TRUE"));
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_サイズ"), QStringLiteral("14"));
    Engine e;
    fill(e, {"keep"});
    QTextCursor c(e.document());
    c.select(QTextCursor::Document);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    c.mergeCharFormat(underlined);

    Engine::FormatChange table;
    table.mask = Engine::kMaskSize | Engine::kMaskBold | Engine::kMaskItalic | Engine::kMaskUnderline;
    table.points = 9;
    EXPECT_EQ(e.ReplaceLineFormatted(QStringLiteral("延長"), 0, table, true), 1);
    const QTextCharFormat kept = formatAt(e, 0, 0), inserted = formatAt(e, 0, 4);
    EXPECT_TRUE(kept.fontUnderline());
    EXPECT_FALSE(inserted.fontUnderline());
    EXPECT_DOUBLE_EQ(inserted.fontPointSize(), 9);
    EXPECT_LT(inserted.fontWeight(), QFont::Bold);
    EXPECT_FALSE(inserted.fontItalic());
    EXPECT_EQ(inserted.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ ゴシック"));

    // Without a size in the change the default size stays; an effect in the change is set.
    Engine::FormatChange bold;
    bold.mask = Engine::kMaskBold | Engine::kMaskFace;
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
        if (c.bold) SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QString::fromUtf8(c.bold));
        Engine e;
        e.SetFilePath(path);
        EXPECT_EQ(e.ResetText(nullptr), 1);
        EXPECT_EQ(e.GetDefaultCharFormat().fontWeight() >= QFont::Bold, c.isBold);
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
    fill(e, {"old"});
    e.SetFilePath(TestEnv::root() + QStringLiteral("/none.rtf"));
    EXPECT_EQ(e.LoadText(), 0);
    EXPECT_TRUE(e.GetTextLines().isEmpty());

    // Not rich text: refused, the text empty.
    const QString junk = TestEnv::root() + QStringLiteral("/junk.rtf");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain words");
    }
    e.SetFilePath(junk);
    EXPECT_EQ(e.LoadText(), 0);
    EXPECT_TRUE(e.GetTextLines().isEmpty());

    // A folder in the file's place: nothing written, the folder stays.
    const QString folder = TestEnv::makeFolder(QStringLiteral("taken.rtf"));
    e.SetFilePath(folder.chopped(1));
    fill(e, {"new"});
    EXPECT_EQ(e.SaveText(nullptr), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
