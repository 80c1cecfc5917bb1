// Text items laid out in their text areas: wrapping as on screen, the limits of rows and
// characters, a box stored with no rows, centring without trailing blanks; the fonts of layout
// texts on screens and printers.
#include "drawalbum.h"
#include "rtftext.h"
#include "testenv.h"
#include "textitemeditdlg.h"
#include "vidavuview.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QString writeRtf(const QString& name, const QStringList& paragraphs, bool centred = false)
{
    QTextDocument d;
    QTextCursor c(&d);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i) c.insertBlock();
        QTextBlockFormat b;
        b.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
        c.setBlockFormat(b);
        QTextCharFormat f;
        f.setFontPointSize(10);
        f.setFontFamilies({QStringLiteral("ＭＳ ゴシック")});
        c.insertText(paragraphs[i], f);
    }
    const QString path = TestEnv::makeFolder(QStringLiteral("texts")) + name;
    EXPECT_TRUE(CRtfText::SaveFile(path, d));
    return path;
}

struct Laid {
    int rows = 0;
    QList<CTextItemEditDlg::Row> laidOut;
    int inkRows = 0;
};

// Draws the file into a 60 x rows*6 mm area on a 96 dpi picture the area's size.
Laid layOut(const QString& file, int rows, double heightMm = 48)
{
    CTextItemEditDlg r;
    const QRectF area(10, 10, 60, heightMm);
    r.SetTextArea(area);
    r.SetRows(rows);
    r.SetFilePath(file);
    QImage image(r.AreaPixels().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Laid out;
    const bool loaded = r.LoadText() == 1;
    out.rows = r.BeginRender(p, image.rect());
    if (loaded) r.LayoutLines();
    r.DrawRules();
    if (loaded) r.DrawLines();
    r.EndRender();
    out.laidOut = r.LaidOutRows();
    return out;
}

}  // namespace

TEST(TextItemDrawing, RowsAndCharactersStayWithinTheArea)
{
    QStringList sixtyFive;
    for (int i = 1; i <= 65; ++i) sixtyFive << QStringLiteral("行%1").arg(i);
    struct Case {
        const char* name;
        QStringList paragraphs;
        int rows;
        int expectRows;      // rows drawn
        int expectLaidOut;   // rows laid out
    };
    const Case cases[] = {
        {"no rows stored: one row", {QStringLiteral("工種 土工"), QStringLiteral("二行目")}, 0, 1, 1},
        {"negative rows: one row", {QStringLiteral("工種")}, -3, 1, 1},
        {"more lines than rows", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, 2, 2},
        {"more than sixty rows", sixtyFive, 80, 60, 60},
        {"an empty text", {QString()}, 8, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tall enough for every row to be a few pixels high.
        const Laid l = layOut(writeRtf(QStringLiteral("t.rtf"), c.paragraphs), c.rows, c.rows > 8 ? 400 : 48);
        EXPECT_EQ(l.rows, c.expectRows);
        EXPECT_EQ(l.laidOut.size(), c.expectLaidOut);
        for (const auto& row : l.laidOut) EXPECT_LE(row.runs.size(), CTextItemEditDlg::kMaxRuns);
    }
}

TEST(TextItemDrawing, LongParagraphsWrapIntoTheNextRowsAndLongWordsAreCut)
{
    // Words wrap as the screen wraps them at the area's width.
    const Laid words = layOut(writeRtf(QStringLiteral("w.rtf"), {QStringLiteral("土工 ").repeated(30)}), 8);
    ASSERT_GE(words.laidOut.size(), 2);
    EXPECT_FALSE(words.laidOut[1].runs.isEmpty());
    // One word longer than the area (and than a row's 200 characters) is cut at the right edge.
    const Laid word = layOut(writeRtf(QStringLiteral("l.rtf"), {QString(300, u'W')}), 8);
    ASSERT_GE(word.laidOut.size(), 1);
    double width = 0;
    for (const auto& run : word.laidOut[0].runs) width += run.width;
    EXPECT_LE(width, 60 * 96 / 25.4 + 0.5);
    EXPECT_LT(word.laidOut[0].runs.size(), 300);
}

TEST(TextItemDrawing, ACentredLineIsCentredOnItsTextWithoutTrailingBlanks)
{
    const Laid plain = layOut(writeRtf(QStringLiteral("c1.rtf"), {QStringLiteral("土工")}, true), 4);
    const Laid blanks = layOut(writeRtf(QStringLiteral("c2.rtf"), {QStringLiteral("土工      ")}, true), 4);
    ASSERT_EQ(plain.laidOut.size(), 1);
    ASSERT_EQ(blanks.laidOut.size(), 1);
    EXPECT_GT(plain.laidOut[0].x, 0);
    EXPECT_DOUBLE_EQ(blanks.laidOut[0].x, plain.laidOut[0].x);
    EXPECT_EQ(blanks.laidOut[0].runs.size(), 2);
}

TEST(TextItemDrawing, AMissingFileDrawsTheRulesOnly)
{
    CTextItemEditDlg r;
    r.SetTextArea(QRectF(0, 0, 60, 48));
    r.SetRows(4);
    r.SetRuleFlags({false, true, false});
    r.SetFilePath(TestEnv::root() + QStringLiteral("/none.rtf"));
    EXPECT_EQ(r.LoadText(), 0);
    QImage image(r.AreaPixels(), QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    EXPECT_EQ(r.BeginRender(p, image.rect()), 4);
    r.DrawRules();
    r.EndRender();
    p.end();
    // White area, black rule under row 1.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    const int rowBottom = r.RowHeight();
    EXPECT_LT(qGray(image.pixel(20, rowBottom)), 128);
}

// The page drawing lays a text item out through the text engine, with the lines the engine
// wrote: one line a row, in the text's order.
class TextItemPage : public drawtest::DrawAlbum {};

TEST_F(TextItemPage, ThePageDrawsItsTextsThroughTheTextEngine)
{
    const qint32 last = store->GetItem(2);
    const QString path = store->GetTextFilePath(last, cache->GetTextSlotIndexAt(layout, 0)).text();
    {
        CTextItemEditDlg writer;
        writer.SetFilePath(path);
        ASSERT_EQ(writer.ResetText(nullptr), 1);
        writer.SetLineText(0, QStringLiteral("一行目"));
        writer.SetLineText(1, QStringLiteral("二行目"));
        ASSERT_EQ(writer.SaveText(nullptr), 1);
    }
    const QImage page = draw(1, 100);
    // The third frame's text is the page's last.
    const CTextItemEditDlg& engine = CVidavuView::TextDrawingEngine();
    EXPECT_EQ(engine.FilePath(), path);
    const auto rowText = [&](int row) {
        QString text;
        if (row < engine.LaidOutRows().size())
            for (const auto& run : engine.LaidOutRows()[row].runs) text += run.text;
        return text;
    };
    EXPECT_EQ(rowText(0), QStringLiteral("一行目"));
    EXPECT_EQ(rowText(1), QStringLiteral("二行目"));
    EXPECT_EQ(rowText(2), QString());
    // And drawn: more ink in the text area than with the text emptied (the rules stay).
    const QRect area = textAreaOnPicture(3, 100) & page.rect();
    const auto ink = [&](const QImage& picture) {
        int n = 0;
        for (int y = area.top(); y < area.top() + area.height() / 3; ++y)
            for (int x = area.left(); x < area.right(); ++x) n += qGray(picture.pixel(x, y)) < 128;
        return n;
    };
    CTextItemEditDlg emptier;
    emptier.SetFilePath(path);
    ASSERT_EQ(emptier.ResetText(nullptr), 1);
    EXPECT_GT(ink(page), ink(draw(1, 100)) + 20);
}

// Fonts of layout texts: points at the device's resolution, the zoom on screens only, never 0.
TEST(PageFonts, HeightFollowsTheDeviceAndTheZoomOnScreensOnly)
{
    QPdfWriter pdf(TestEnv::root() + QStringLiteral("/fonts.pdf"));
    pdf.setResolution(300);
    QImage screen(10, 10, QImage::Format_RGB32);
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);  // 96 dpi
    struct Case {
        const char* name;
        bool printer;
        int zoom;
        qint16 size;
        int pixels;
    };
    const Case cases[] = {
        {"screen 12 pt at 100 %", false, 100, 12, 16},
        {"screen 12 pt at 50 %", false, 50, 12, 8},
        {"screen 1 pt at 10 % is still a pixel", false, 10, 1, 1},
        {"printer 12 pt ignores the zoom", true, 50, 12, 50},
    };
    CVidavuView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPainter p;
        ASSERT_TRUE(c.printer ? p.begin(&pdf) : p.begin(&screen));
        view.SetZoom(c.zoom);
        TFontInfo info;
        info.name = QStringLiteral("ＭＳ 明朝");
        info.size = c.size;
        info.bold = 1;
        QFont font;
        ASSERT_TRUE(view.CreateScaledFont(font, info, p));
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_TRUE(font.bold());
        p.end();
    }
}
