/*
 * Turns the link numbers of a layout's text rows into readable lines and writes edited lines back
 * into the rows. BuildTextLinkLines folds the rows into lines, a check function judges a new or
 * changed line against that list, and ApplyTextLinkLine or RemoveTextLinkLine then alters the
 * rows. Applying tests nothing itself, so the check has to come first. Lines carry item names and
 * rows carry ids, so building and applying need the same expanded item list.
 */
#include "xmllinklines.h"

#include "cp932.h"
#include "photopicturestrings.h"

namespace {

QString padBytes(const QString& text, int bytes)
{
    // A double-byte character counts as two here, which keeps columns aligned in a fixed-pitch
    // font. Text at or over the width is returned whole and pushes the later columns right.
    const int have = cp932::byteLength(text);
    return have >= bytes ? text : text + QString(bytes - have, QLatin1Char(' '));
}

}  // namespace

QString FormatTextLinkLine(const TextLinkLine& line)
{
    return padBytes(line.textName, 16) + QStringLiteral("  ") + QString::asprintf("%2d", line.first) + QStringLiteral("～") +
           QString::asprintf("%2d", line.last) + QStringLiteral("行目    ") + padBytes(line.itemName, 24);
}

QList<TextLinkItem> ExpandTextLinkItems(const QList<TextLinkItem>& items, int frameCount)
{
    // A frameCount of 0 or 1 gives n = 0, and a per-frame item is then listed once under its plain
    // name.
    const int n = frameCount > 0 ? frameCount - 1 : 0;
    QList<TextLinkItem> out;
    for (const TextLinkItem& item : items) {
        if (!item.perFrame || n <= 0) {
            out.push_back(item);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            TextLinkItem copy = item;
            copy.name = item.name + QString::number(k + 1);
            // The name counts from 1 but the id from 0: with frameCount 4, item "A" with id 100
            // becomes A1, A2, A3 with ids 100, 101, 102.
            copy.id = qint16(item.id + k);
            out.push_back(copy);
        }
    }
    return out;
}

QList<TextLinkLine> BuildTextLinkLines(const QList<CRowXmlLink>& rows, const QList<TextLinkItem>& items)
{
    QList<TextLinkLine> lines;
    auto nameOf = [&](int link) {
        for (const TextLinkItem& i : items)
            if (i.id == link) return i.name;
        return QString();
    };
    int k = 0;
    while (k < rows.size()) {
        const CRowXmlLink& start = rows[k];
        int end = k;
        while (end + 1 < rows.size() && rows[end + 1].xmlLink == start.xmlLink && rows[end + 1].caption == start.caption &&
               rows[end + 1].rowNo == rows[end].rowNo + 1)
            ++end;
        const QString name = nameOf(start.xmlLink);
        if (start.xmlLink != 0 && !name.isEmpty()) lines.push_back({start.caption, start.rowNo, rows[end].rowNo, name});
        k = end + 1;
    }
    return lines;
}

namespace {

int checkRows(const QList<TextLinkLine>& lines, const TextLinkLine& line, const TextLinkLine* old)
{
    for (const TextLinkLine& l : lines) {
        if (old && l == *old) continue;  // the line being changed gives way to its new form
        if (l.textName != line.textName) continue;
        bool overlap = false;
        for (int r = line.first; r <= line.last && !overlap; ++r) overlap = l.covers(r);
        // The first overlapping line decides the message, by its own length and not by that of the
        // new line.
        if (overlap) return l.single() ? IDS_LINK_DUPLICATE : IDS_LINK_ROW_TAKEN;
    }
    return 0;
}

}  // namespace

int CheckNewTextLinkLine(const QList<TextLinkLine>& lines, const TextLinkLine& line)
{
    if (line.last < line.first) return IDS_LINK_BAD_ROWS;
    for (const TextLinkLine& l : lines)
        if (l.itemName == line.itemName) return IDS_LINK_DUPLICATE;
    return checkRows(lines, line, nullptr);
}

int CheckChangedTextLinkLine(const QList<TextLinkLine>& lines, const TextLinkLine& line, const TextLinkLine& old)
{
    if (line.last < line.first) return IDS_LINK_BAD_ROWS;
    if (line.itemName != old.itemName)
        for (const TextLinkLine& l : lines)
            if (!(l == old) && l.itemName == line.itemName) return IDS_LINK_DUPLICATE;
    // Unchanged rows take no place they did not already have, so only the item had to be checked.
    if (line.textName == old.textName && line.first == old.first && line.last == old.last) return 0;
    return checkRows(lines, line, &old);
}

void ApplyTextLinkLine(QList<CRowXmlLink>& rows, const QList<TextLinkItem>& items, const TextLinkLine& line)
{
    qint16 id = 0;
    for (const TextLinkItem& i : items)
        if (i.name == line.itemName) id = i.id;
    // The old rows of the item are cleared before the new ones are set, so the item ends up on
    // this line alone. Without the test for 0, an unknown name would mark every unlinked row as
    // changed.
    if (id != 0)
        for (CRowXmlLink& r : rows)
            if (r.xmlLink == id) {
                r.xmlLink = 0;
                r.changed = 1;
            }
    for (CRowXmlLink& r : rows)
        if (r.caption == line.textName && r.rowNo >= line.first && r.rowNo <= line.last) {
            r.xmlLink = id;
            r.changed = 1;
        }
}

void RemoveTextLinkLine(QList<CRowXmlLink>& rows, const TextLinkLine& line)
{
    // Rows are matched by caption and number, not by link, so whatever link they carry is removed.
    for (CRowXmlLink& r : rows)
        if (r.caption == line.textName && r.rowNo >= line.first && r.rowNo <= line.last) {
            r.xmlLink = 0;
            r.changed = 1;
        }
}
