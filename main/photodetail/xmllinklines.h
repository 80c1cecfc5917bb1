#pragma once
// The XML links of a layout's text rows as the link settings dialogs list them: one line per run
// of consecutive rows of one text index that feed the same photo item. Lines are kept as values
// (the list shows their text), so names of any length read back whole. Plain values.
#include "rowxmllink.h"

#include <QList>
#include <QString>

// One linkable item of the standard.
struct TextLinkItem {
    qint16 id = 0;
    QString name;
    qint32 value = 0;
    bool perFrame = false;  // given once for every frame but the first
};

struct TextLinkLine {
    QString textName;
    int first = 0;
    int last = 0;
    QString itemName;
    bool operator==(const TextLinkLine&) const = default;
    bool covers(int row) const { return row >= first && row <= last; }
    bool single() const { return first == last; }
};

// "%-16s  %2d～%2d行目    %-24s", the widths counted in code page 932 bytes.
QString FormatTextLinkLine(const TextLinkLine& line);
// The items offered: a per-frame item n times (frameCount - 1 when above 0), named name + 1..n
// with its id raised by 0..n-1; other items once.
QList<TextLinkItem> ExpandTextLinkItems(const QList<TextLinkItem>& items, int frameCount);
// The lines of the rows: each run of consecutive rows of one text name with one non-zero link
// whose item is known and named.
QList<TextLinkLine> BuildTextLinkLines(const QList<CRowXmlLink>& rows, const QList<TextLinkItem>& items);

// The checks of a new or changed line against the list: 0 when allowed, else the message id
// (62474 rows reversed, 62475 item or row taken, 62476 a range taken).
int CheckNewTextLinkLine(const QList<TextLinkLine>& lines, const TextLinkLine& line);
int CheckChangedTextLinkLine(const QList<TextLinkLine>& lines, const TextLinkLine& line, const TextLinkLine& old);

// Applies an accepted line to the rows: the item's id leaves every row that carried it, then
// the line's rows get it (an unknown item name unlinks them); changed rows are marked.
void ApplyTextLinkLine(QList<CRowXmlLink>& rows, const QList<TextLinkItem>& items, const TextLinkLine& line);
// Unlinks the rows of a deleted line.
void RemoveTextLinkLine(QList<CRowXmlLink>& rows, const TextLinkLine& line);
