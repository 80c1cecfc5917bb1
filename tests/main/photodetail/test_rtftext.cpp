// The rich text files of the photo texts: every format the text pane uses survives a write and
// a read, files of another writer are read, damaged files are refused, and a second RTF reader
// reads what we write.
#include "rtftext.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Builds documents with known formats, turns them into RTF bytes with CRtfText::Write and reads
// them back with CRtfText::Read, or does the same through files. format() makes the character
// formats going in and runs() flattens a document into a list of its runs, so both sides can be
// compared field by field. Other tests start from handwritten RTF or compare exact bytes, since a
// round trip alone would miss a mistake that reader and writer share.
QTextCharFormat format(const QString& face, double size, QColor colour, bool bold, bool italic)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{face});
    f.setFontPointSize(size);
    // An invalid colour leaves the property unset, which is different from black; runs() reports
    // it as an invalid colour again.
    if (colour.isValid()) f.setForeground(colour);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    return f;
}

struct RunInfo {
    QString text, face;
    double size;
    QColor colour;
    bool bold, italic;
    Qt::Alignment align;
};

// Walks the paragraphs and the fragments within them. Neighbouring text of the same format is one
// fragment, so the length of the list counts the format changes, and an empty paragraph adds no
// entry. The alignment belongs to the paragraph and is repeated for each of its runs.
QList<RunInfo> runs(const QTextDocument& doc)
{
    QList<RunInfo> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList fams = f.fontFamilies().toStringList();
            out.push_back({it.fragment().text(), fams.value(0), f.fontPointSize(),
                           f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(),
                           f.fontWeight() >= QFont::Bold, f.fontItalic(), b.blockFormat().alignment()});
        }
    return out;
}

TEST(RtfText, EveryFormatOfTheTextPaneRoundTrips)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("掘削工 "), format(QStringLiteral("ＭＳ ゴシック"), 12, {}, false, false));
    // Braces and the backslash are RTF's own syntax, so they come back only if the writer escapes
    // them. The size of 10.5 points tests the half points.
    c.insertText(QStringLiteral("No.5 {測点}\\"), format(QStringLiteral("ＭＳ 明朝"), 10.5, QColor(255, 0, 0), true, false));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("〜設計値−実測値"), format(QStringLiteral("Arial"), 20, QColor(0, 0, 255), false, true));
    c.insertBlock(QTextBlockFormat());
    // U+2028 is a line break inside a paragraph, so the document is expected to have three blocks,
    // not four.
    c.insertText(QStringLiteral("€ ☃ ") + QChar(0x2028) + QStringLiteral("\t次"), format(QStringLiteral("ＭＳ ゴシック"), 9, {}, true, true));

    const QByteArray rtf = CRtfText::Write(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932"));
    // Without the cast a signed char of 0x80 or above would be negative and pass the comparison.
    for (char ch : rtf) EXPECT_LT(uchar(ch), 0x80) << "RTF is 7-bit text";
    EXPECT_TRUE(rtf.contains("\\'8c\\'40\\'8d\\'ed")) << "掘削 as code page 932 escapes";
    EXPECT_TRUE(rtf.contains("\\u8364?")) << "a character outside code page 932 as \\u";

    QTextDocument back;
    ASSERT_TRUE(CRtfText::Read(rtf, &back));
    EXPECT_EQ(back.blockCount(), 3);
    const auto r = runs(back);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].text, QStringLiteral("掘削工 "));
    EXPECT_EQ(r[0].face, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(r[0].size, 12.0);
    EXPECT_FALSE(r[0].colour.isValid());
    EXPECT_EQ(r[1].text, QStringLiteral("No.5 {測点}\\"));
    EXPECT_EQ(r[1].face, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(r[1].size, 10.5);
    EXPECT_EQ(r[1].colour, QColor(255, 0, 0));
    EXPECT_TRUE(r[1].bold);
    EXPECT_FALSE(r[1].italic);
    EXPECT_EQ(r[0].align & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(r[2].text, QStringLiteral("～設計値－実測値")) << "JIS forms go out as their code page 932 forms";
    EXPECT_EQ(r[2].align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(r[2].colour, QColor(0, 0, 255));
    EXPECT_TRUE(r[2].italic);
    EXPECT_EQ(r[3].text, QStringLiteral("€ ☃ ") + QChar(0x2028) + QStringLiteral("\t次"));
    EXPECT_TRUE(r[3].bold && r[3].italic);
    EXPECT_EQ(r[3].size, 9.0);

    // The first write already replaced the JIS forms, so the document read back holds the code
    // page 932 forms and nothing changes any more.
    EXPECT_EQ(CRtfText::Write(back), rtf) << "a second write gives the same bytes";
}

// Characters beyond ASCII are written a run at a time: a run the code page cannot take whole
// keeps each of its characters' own form.
TEST(RtfText, RunsOfCodePageAndOtherCharactersKeepEachCharactersForm)
{
    const QString surrogatePair = QString::fromUcs4(U"\U0002000B");
    const struct {
        QString text;
        QByteArray escaped;
    } cases[] = {
        {QStringLiteral("掘削"), "\\'8c\\'40\\'8d\\'ed"},
        {QStringLiteral("掘€削"), "\\'8c\\'40\\u8364?\\'8d\\'ed"},
        {QStringLiteral("掘") + surrogatePair + QStringLiteral("削x"), "\\'8c\\'40\\u-10176?\\u-9205?\\'8d\\'edx"},
        {QStringLiteral("ｱ{☃}"), "\\'b1\\{\\u9731?\\}"},
        // A high surrogate without its pair takes the next character with it; a low one alone is
        // itself; DEL is a byte of the code page.
        {QString(QChar(0xD800)) + QStringLiteral("あ"), "\\u-10240?\\u12354?"},
        {QString(QChar(0xDC00)) + QStringLiteral("あ\x7F"), "\\u-9216?\\'82\\'a0\\'7f"},
        {QStringLiteral("あ") + QChar(0xD800), "\\'82\\'a0\\u-10240?"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(c.text);
        const QByteArray rtf = CRtfText::Write(doc);
        // The space before and \par after the escapes make the comparison cover the whole text, so
        // extra characters at either end fail too.
        EXPECT_TRUE(rtf.contains(" " + c.escaped + "\\par")) << c.text.toStdString() << "\n" << rtf.toStdString();
        QTextDocument back;
        ASSERT_TRUE(CRtfText::Read(rtf, &back));
        EXPECT_EQ(back.toPlainText(), c.text);
    }
}

TEST(RtfText, ReadsAFileOfAnotherWriter)
{
    // As a word processor of the platform writes it: generator, default language, a font table
    // with alternative names, a style sheet, escapes split over runs, \uN with its fallback.
    const QByteArray other =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
        "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e{\\*\\falt MS Gothic};}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs24\\lang1041 \\'8e\\'ca\\'90\\'5e\\b\\'90\\'e0\\'96\\'be\\b0\\par\r\n"
        "\\pard\\qc\\cf1\\i\\f1\\fs32 Caf\\'e9 \\u9731?\\i0\\cf0\\par\r\n"
        "{\\pict\\wmetafile8\\picw100 0102030405}\\cf2 x\\{y\\}\\tab z\\line w\\par\r\n"
        "}\r\n\0";
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(CRtfText::Read(other, &doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("写真説明\nCafé ☃\nx{y}\tz\nw"));
    const auto r = runs(doc);
    ASSERT_GE(r.size(), 4);
    EXPECT_EQ(r[0].face, QStringLiteral("ＭＳ ゴシック"));
    // The word is split in two because \b comes in the middle of it.
    EXPECT_EQ(r[0].text, QStringLiteral("写真"));
    EXPECT_FALSE(r[0].bold);
    EXPECT_EQ(r[1].text, QStringLiteral("説明"));
    EXPECT_TRUE(r[1].bold);
    EXPECT_EQ(r[2].face, QStringLiteral("Arial"));
    // \fs32 counts half points, which makes 16 points.
    EXPECT_EQ(r[2].size, 16.0);
    // The colour table opens with an empty entry, number 0, so \cf1 is the red and \cf2 the green
    // checked on the last run.
    EXPECT_EQ(r[2].colour, QColor(255, 0, 0));
    EXPECT_TRUE(r[2].italic);
    EXPECT_EQ(r[2].align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(r.back().colour, QColor(0, 128, 0));
}

TEST(RtfText, DamagedFilesAreRefusedAndLeaveTheDocument)
{
    const QByteArray cases[] = {
        "", "plain text, not RTF", "{\\rtf1\\ansi {\\b bold} never closed", "{\\rtf1 \\'8", "<html><body>x</body></html>",
    };
    for (const QByteArray& bad : cases) {
        QTextDocument doc;
        // Gives the document something to lose: Read has to find the damage before it touches the
        // document, even when the text before the damage was readable.
        doc.setPlainText(QStringLiteral("kept"));
        QString error;
        EXPECT_FALSE(CRtfText::Read(bad, &doc, &error)) << bad.constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
    }
    QTextDocument doc;
    EXPECT_FALSE(CRtfText::LoadFile(TestEnv::root() + "/missing.rtf", &doc));
    doc.setPlainText(QStringLiteral("x"));
    // A missing folder makes the save fail; the caller has to create it.
    EXPECT_FALSE(CRtfText::SaveFile(TestEnv::root() + "/no/such/folder/a.rtf", doc));
}

// A file written inside a run of writes (not synced) goes beside its name and is renamed over
// it: the new bytes whole, or the old file as it was and nothing left beside it.
TEST(RtfText, AFileWrittenInARunReplacesTheOldOneWholeOrNotAtAll)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("新しい行"));
    const QByteArray bytes = CRtfText::Write(doc);
    // The same text and format as in doc, given as a line list, so SaveLinesFile must produce
    // exactly the bytes of Write(doc).
    const QList<CRtfText::Line> lines{{QStringLiteral("新しい行"), 0}};
    const QList<QTextCharFormat> formats{doc.begin().begin().fragment().charFormat()};
    struct Case {
        const char* name;
        const char* blocker;  // a folder made in the way: "part" beside the file, "target" the file itself
        bool written;
    } const cases[] = {{"written", nullptr, true}, {"a folder where the new bytes go", "part", false},
                       {"a folder in the file's place", "target", false}};
    for (const Case& c : cases) {
        for (const bool fromLines : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromLines ? " (lines)" : " (document)"));
            const QString folder = TestEnv::makeFolder(QStringLiteral("run-") + c.name + (fromLines ? "-lines" : "-doc"));
            const QString path = folder + QStringLiteral("box.rtf");
            const bool target = c.blocker && QByteArray(c.blocker) == "target";
            if (target) {
                // A folder under the file's own name lets the new bytes be written beside it but
                // makes the final rename fail.
                ASSERT_TRUE(QDir().mkpath(path));
            } else {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old");
            }
            // A folder under the .part name stops the save one step earlier: the new bytes cannot
            // be written at all, and the old file must stay.
            if (c.blocker && !target) ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".part")));
            const bool saved = fromLines ? CRtfText::SaveLinesFile(path, lines, formats, doc.defaultFont(), false)
                                         : CRtfText::SaveFile(path, doc, false);
            EXPECT_EQ(saved, c.written);
            if (target) {
                EXPECT_TRUE(QFileInfo(path).isDir());
                EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".part"))) << "nothing left beside it";
                // The path is a folder in this case, so there are no bytes to read and compare.
                continue;
            }
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.written ? bytes : QByteArray("old"));
            // The blocking folder itself must still be there, since the save may remove only a
            // .part file of its own.
            EXPECT_EQ(QFileInfo(path + QStringLiteral(".part")).isDir(), c.blocker != nullptr);
            if (!c.blocker) EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".part")));
        }
    }
}

TEST(RtfText, EmptyTextAndFileRoundTrip)
{
    QTextDocument empty;
    QTextDocument back;
    // Reading an empty text still has to replace what the document held before.
    back.setPlainText(QStringLiteral("old"));
    ASSERT_TRUE(CRtfText::Read(CRtfText::Write(empty), &back));
    EXPECT_TRUE(back.isEmpty());

    QTextDocument doc;
    // The blank third line checks that a paragraph without any run is still written.
    doc.setPlainText(QStringLiteral("一行目\n二行目\n\n四行目"));
    const QString path = TestEnv::root() + "/row.rtf";
    ASSERT_TRUE(CRtfText::SaveFile(path, doc));
    QTextDocument loaded;
    ASSERT_TRUE(CRtfText::LoadFile(path, &loaded));
    EXPECT_EQ(loaded.toPlainText(), doc.toPlainText()) << "empty paragraphs are kept";
}

TEST(RtfText, AnotherReaderReadsOurFiles)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    // The outside reader is optional, so the test is skipped where it is missing instead of
    // failing.
    if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is not installed";
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Plain "), format(QStringLiteral("Arial"), 12, {}, false, false));
    c.insertText(QStringLiteral("bold"), format(QStringLiteral("Arial"), 12, {}, true, false));
    c.insertBlock();
    // Bold and italic stand in separate runs, so each tag looked for in the HTML can come from one
    // format only.
    c.insertText(QStringLiteral("second line"), format(QStringLiteral("Arial"), 12, {}, false, true));
    const QString path = TestEnv::root() + "/ours.rtf";
    ASSERT_TRUE(CRtfText::SaveFile(path, doc));

    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    // The limit of 20 seconds keeps a hanging process from blocking the whole test run.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(html.contains(QStringLiteral("Plain"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>second line"))) << html.toStdString();
}

}  // namespace

TEST(RtfText, ControlCharactersAreDroppedAsTheWriterDrops)
{
    // Raw control bytes (the fuzzer's find), escaped ones and object marks: the document keeps
    // none of them, so what is read is what a save gives back.
    const QByteArray inputs[] = {
        QByteArray("{\\rtf1 p\x1d\0\0\0\0\0\0\0t\\par sncond}", 29),
        "{\\rtf1 a\\'01b\\u31?c\\u65532?d\\par e}",
    };
    const QString expected[] = {QStringLiteral("pt\nsncond"), QStringLiteral("abcd\ne")};
    for (int i = 0; i < 2; ++i) {
        QTextDocument doc;
        ASSERT_TRUE(CRtfText::Read(inputs[i], &doc)) << i;
        EXPECT_EQ(doc.toPlainText(), expected[i]) << i;
        // What was read must survive a save and another read unchanged, which would fail if the
        // reader kept a character that the writer drops.
        QTextDocument again;
        ASSERT_TRUE(CRtfText::Read(CRtfText::Write(doc), &again)) << i;
        EXPECT_EQ(again.toPlainText(), doc.toPlainText()) << i;
    }
}
