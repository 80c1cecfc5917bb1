#pragma once
// The property panel's choice lists (texts and item data, in list order), the paper list position
// of a size code, the header and footer contents, and the numbering of the 23 XML-link items:
// their captions, row lists, tabs and the codes stored in a text row's ＸＭＬ連携 value.
// Pure functions; no state.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace layoutedit {

using ListEntries = std::vector<std::pair<QString, int>>;  // text, item data

const ListEntries& PaperTypeList();        // "A3" 5 ... "B5" 9
const ListEntries& PaperDirectionList();   // "縦" -1, "横" 0
const ListEntries& PositionList();         // "左端" 0, "中央" 6, "右端" 2
const ListEntries& ContentList();          // "（なし）" 3 ... "ユーザー指定" 7
const ListEntries& FrameDirectionList();   // "縦" 0, "横" 1

// The paper type list position of a layout's size code: 101-1000 are the landscape twins,
// above 1000 free sizes (shown as A4).
int SizeCodeToPaperIndex(int sizeCode);
// A stored header or footer edit text as its content list position (0 when it is none of them),
// and a content code (item data) as the text stored for it (empty for a library header).
int HeadFootTextToCode(const QString& text);
QString HeadFootCodeToText(int code);

inline constexpr int kXmlItems = 23;
QString XmlItemCaption(int item);
int XmlRowToTab(int row);
int XmlRowIndexToItem(int row);
int XmlItemToRowIndex(int item);
bool IsXmlRefFigureItem(int item);
bool IsXmlRangeStartItem(int item);
bool IsXmlRangeEndItem(int row);
int XmlItemToCode(int item);
int XmlCodeToItem(int code);
// Whether a stored code is one an item produces (0 is "no link").
bool IsKnownXmlCode(int code);

}  // namespace layoutedit
