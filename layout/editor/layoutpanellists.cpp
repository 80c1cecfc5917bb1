/*
 * Turns stored layout values into the panel's texts and list positions, and back again. Each
 * choice list is built on its first call and then shared by reference, so entries and their order
 * stay fixed. The XML-link items have three numberings (item, list row and stored code), and the
 * functions that convert between them must be changed together.
 */
#include "layoutpanellists.h"

namespace layoutedit {

const ListEntries& PaperTypeList()
{
    static const ListEntries l{{QStringLiteral("A3"), 5}, {QStringLiteral("A4"), 6}, {QStringLiteral("A5"), 7},
                               {QStringLiteral("B4"), 8}, {QStringLiteral("B5"), 9}};
    return l;
}
const ListEntries& PaperDirectionList()
{
    static const ListEntries l{{QStringLiteral("縦"), -1}, {QStringLiteral("横"), 0}};
    return l;
}
const ListEntries& PositionList()
{
    static const ListEntries l{{QStringLiteral("左端"), 0}, {QStringLiteral("中央"), 6}, {QStringLiteral("右端"), 2}};
    return l;
}
const ListEntries& ContentList()
{
    static const ListEntries l{{QStringLiteral("（なし）"), 3}, {QStringLiteral("n/m"), 1},    {QStringLiteral("n"), 2},
                               {QStringLiteral("日付"), 4},     {QStringLiteral("会社名"), 5}, {QStringLiteral("工事名"), 6},
                               {QStringLiteral("ユーザー指定"), 7}};
    return l;
}
const ListEntries& FrameDirectionList()
{
    static const ListEntries l{{QStringLiteral("縦"), 0}, {QStringLiteral("横"), 1}};
    return l;
}

int SizeCodeToPaperIndex(int code)
{
    // The test above 1000 comes first because the next line takes off only 100: 105 becomes 5 and
    // gives position 0 (A3), while 1005 stays at position 1 (A4).
    if (code > 1000) return 1;
    if (code > 100) code -= 100;
    switch (code) {
    case 5: return 0;
    case 7: return 2;
    case 8: return 3;
    case 9: return 4;
    default: return 1;
    }
}

int HeadFootTextToCode(const QString& text)
{
    const ListEntries& l = ContentList();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].first == text) return int(i);
    // Position 0 is also "（なし）", so a caller cannot tell an unknown text from that entry.
    return 0;
}

QString HeadFootCodeToText(int code)
{
    for (const auto& [text, data] : ContentList())
        if (data == code) return text;
    return {};
}

QString XmlItemCaption(int item)
{
    static const char* const captions[] = {"工種", "種別", "細別", "写真タイトル", "撮影箇所", "撮影年月日", "施工管理値"};
    if (item >= 1 && item <= 7) return QString::fromUtf8(captions[item - 1]);
    if (item >= 8 && item <= 16) return QStringLiteral("参考図タイトル") + QString::number(item - 7);
    switch (item) {
    case 17: return QStringLiteral("写真区分");
    case 18: return QStringLiteral("写真：大分類");
    case 19: return QStringLiteral("写真ファイル日本語名");
    case 20: return QStringLiteral("工種区分予備");
    case 21: return QStringLiteral("代表写真");
    case 22: return QStringLiteral("提出頻度写真");
    case 23: return QStringLiteral("請負者説明文");
    default: return {};
    }
}

int XmlRowToTab(int r)
{
    if (r >= 9 && r <= 17) return 3;
    if (r >= 20) return 4;
    return 2;
}
// Items 7 and 20 take two rows each, start and end, so later rows shift: rows 7 and 8 both give
// item 7, rows 21 and 22 give item 20, and row 23 gives item 21.
int XmlRowIndexToItem(int r) { return r <= 7 ? r : r <= 21 ? r - 1 : r - 2; }
int XmlItemToRowIndex(int i) { return i <= 7 ? i : i <= 20 ? i + 1 : i + 2; }
bool IsXmlRefFigureItem(int i) { return i >= 8 && i <= 16; }
bool IsXmlRangeStartItem(int i) { return i == 7 || i == 20; }
bool IsXmlRangeEndItem(int r) { return r == 8 || r == 22; }

int XmlItemToCode(int i)
{
    switch (i) {
    case 19: return 1017;
    case 20: return 250;
    case 21: return 1085;
    case 22: return 1412;
    case 23: return 1042;
    // Code 8 is skipped, so item 8 is stored as 9 and item 18 as 19.
    default: return i >= 8 ? i + 1 : i;
    }
}

// Undoes XmlItemToCode, but also answers for codes that no item produces: 8 gives item 7 and 20
// gives item 19. IsKnownXmlCode tells those apart.
int XmlCodeToItem(int c)
{
    switch (c) {
    case 1017: return 19;
    case 250: return 20;
    case 1085: return 21;
    case 1412: return 22;
    case 1042: return 23;
    default: return c >= 8 ? c - 1 : c;
    }
}

bool IsKnownXmlCode(int c)
{
    for (int i = 1; i <= kXmlItems; ++i)
        if (XmlItemToCode(i) == c) return true;
    return false;
}

}  // namespace layoutedit
