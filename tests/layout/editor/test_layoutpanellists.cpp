// The panel's numberings: paper list positions, header and footer contents, XML-link items.
#include "layoutheadercopy.h"
#include "layoutpanellists.h"
#include "layoutpaperscene.h"

#include <gtest/gtest.h>

using namespace layoutedit;

// Codes 107 and 109 share the entries of 7 and 9; codes without an entry, here 0, 100 and 1001,
// fall back to index 1, that of code 6.
TEST(PanelLists, PaperIndexOfSizeCodes)
{
    const std::pair<int, int> cases[] = {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {9, 4}, {107, 2}, {109, 4}, {1001, 1}, {100, 1}, {0, 1}};
    for (const auto& [code, index] : cases) EXPECT_EQ(SizeCodeToPaperIndex(code), index) << code;
}

TEST(PanelLists, HeaderAndFooterContents)
{
    EXPECT_EQ(HeadFootTextToCode(QStringLiteral("ユーザー指定")), 6);
    EXPECT_EQ(HeadFootTextToCode(QStringLiteral("工事写真帳")), 0);
    EXPECT_EQ(HeadFootCodeToText(1), QStringLiteral("n/m"));
    EXPECT_EQ(HeadFootCodeToText(3), QStringLiteral("（なし）"));
    EXPECT_EQ(HeadFootCodeToText(101), QString()) << "a library header is stored as no content";
}

// What a header or footer line shows on the paper: a library header (blank content, stored as
// " ") shows nothing of the line, its header copy is drawn instead.
TEST(PanelLists, HeaderLineCaptions)
{
    const struct {
        const char* format;
        const char* text;
        const char* shown;
    } cases[] = {{"（なし）", "残り", ""},   {" ", "工事写真帳", ""},           {"", "工事写真帳", ""},
                 {"日付", "", "日付"}, {"ユーザー指定", " 工事 ", "工事"}, {"工事写真帳", "工事写真帳", "工事写真帳"}};
    for (const auto& c : cases) {
        LiteralItem line;
        line.format = QString::fromUtf8(c.format);
        line.text = QString::fromUtf8(c.text);
        // Of these formats only ユーザー指定 shows its text, trimmed; 残り stays hidden under （なし）, and 日付
        // shows although its text is empty.
        EXPECT_EQ(HeadFootCaption(line), QString::fromUtf8(c.shown)) << c.format;
    }
}

TEST(PanelLists, XmlLinkNumberings)
{
    for (int i = 1; i <= kXmlItems; ++i) {
        EXPECT_EQ(XmlCodeToItem(XmlItemToCode(i)), i) << i;
        EXPECT_EQ(XmlRowIndexToItem(XmlItemToRowIndex(i)), i) << i;
        EXPECT_FALSE(XmlItemCaption(i).isEmpty()) << i;
    }
    // The rows have gaps: item 20 sits at row 21 and item 21 at row 23, so row 22 is read as the
    // item before it.
    EXPECT_EQ(XmlRowIndexToItem(8), 7);
    EXPECT_EQ(XmlRowIndexToItem(22), 20);
    EXPECT_EQ(XmlItemToRowIndex(20), 21);
    EXPECT_EQ(XmlItemToRowIndex(21), 23);
    EXPECT_EQ(XmlItemToCode(18), 19);
    EXPECT_EQ(XmlItemToCode(19), 1017);
    EXPECT_EQ(XmlCodeToItem(19), 18);
    // An item comes back even for an unknown code, so validity has to be asked of IsKnownXmlCode.
    EXPECT_EQ(XmlCodeToItem(8), 7) << "a code no item produces";
    EXPECT_FALSE(IsKnownXmlCode(8));
    EXPECT_TRUE(IsKnownXmlCode(1412));
    // Both ends of each run of rows; rows 18 and 19 return to tab 2.
    const std::pair<int, int> tabs[] = {{1, 2}, {8, 2}, {9, 3}, {17, 3}, {18, 2}, {19, 2}, {20, 4}, {25, 4}};
    for (const auto& [row, tab] : tabs) EXPECT_EQ(XmlRowToTab(row), tab) << row;
}

TEST(PanelLists, LibraryLineStylesBecomeBorderStyles)
{
    // Styles 0 to 4 move up by one and 5 becomes 0; a null counts as 0, while 9 and -1 pass
    // unchanged.
    const std::pair<QVariant, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {QVariant(), 1}, {9, 9}, {-1, -1}};
    for (const auto& [stored, held] : cases) EXPECT_EQ(LibraryLineStyleToBorderStyle(stored), held) << stored.toString().toStdString();
}
