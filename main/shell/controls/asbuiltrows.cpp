/*
 * Formats measured points as fixed-width text rows and condenses such rows into a summary. For a
 * paste, ColumnsFor first finds widths that fit all points, and the title and every data row must
 * then be given that same Columns value to line up. BuildSummary works from the finished row
 * texts: it splits them into tokens again and joins one entry per row while they fit the byte
 * limit.
 */
#include "asbuiltrows.h"

#include "appcontext.h"
#include "cp932.h"
#include "registry.h"

#include <climits>

namespace AsBuiltRows {

int PasteSettingsValue(const QString& text)
{
    // Leading blanks, a sign, the digits; the rest is ignored. Too large a number stops at the
    // int's limit instead of wrapping into other bits.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 value = 0;
    // The cap is one above INT_MAX so that -2147483648 can still be reached; it also keeps value *
    // 10 far inside 64 bits however many digits follow.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(INT_MAX) + 1);
    if (negative) return int(-value);
    return int(qMin<qint64>(value, INT_MAX));
}

int ReadPasteSettings()
{
    return PasteSettingsValue(
        GetProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値"), QStringLiteral("21")));
}

int RowsNeeded(int settings, int pointCount, bool countFailed)
{
    if (countFailed) return 0;
    int flags = 0;
    // Bits above the fifth are ignored. With settings 21 (16 + 4 + 1) and 4 points the result is 3
    // + 4 = 7.
    for (int bit = 0; bit < 5; ++bit)
        if (settings & (1 << bit)) ++flags;
    return flags + pointCount;
}

// The width is in bytes but blanks are added as characters, one byte each: "検測点名" has 4 characters
// and 8 bytes, so a width of 10 adds 2 blanks.
QString PadRight(const QString& text, int bytes)
{
    const int have = cp932::byteLength(text);
    return have >= bytes ? text : text + QString(bytes - have, QLatin1Char(' '));
}

QString PadLeft(const QString& text, int bytes)
{
    const int have = cp932::byteLength(text);
    return have >= bytes ? text : QString(bytes - have, QLatin1Char(' ')) + text;
}

Columns ColumnsFor(const QList<PointValues>& points, bool tight)
{
    Columns c;
    c.tight = tight;
    for (const PointValues& p : points) {
        // The widths start at the defaults of Columns and only grow: a 10-byte "123456.789" raises
        // a 9-byte column to 10.
        c.design = qMax(c.design, cp932::byteLength(p.design));
        c.measured = qMax(c.measured, cp932::byteLength(p.measured));
        c.difference = qMax(c.difference, cp932::byteLength(p.difference));
    }
    return c;
}

QString TitleRow(const Columns& c)
{
    const QString gap = c.tight ? QStringLiteral(" ") : QStringLiteral("  ");
    return PadRight(QStringLiteral("検測点名"), 10) + QLatin1Char(' ') + PadLeft(QStringLiteral("設計"), c.design) + gap
        + PadLeft(QStringLiteral("実測"), c.measured) + gap + PadLeft(QStringLiteral("差"), c.difference);
}

// Builds the row from parts so that the start positions can be summed from their sizes. These
// count characters, not bytes, and each part includes the gap before it. With default columns the
// name "No.1" gives measuredStart 20, length 11, and differenceStart 31; a name of five
// double-byte characters fills its 10 bytes with 5 characters, so measuredStart is 15.
DataRow FormatDataRow(const QString& name, const QString& design, const QString& measured, const QString& difference, const Columns& c)
{
    DataRow row;
    const QString gap = c.tight ? QStringLiteral(" ") : QStringLiteral("  ");
    const QString namePart = PadRight(cp932::cutToBytes(name, 10), 10);
    const QString designPart = QLatin1Char(' ') + PadLeft(design, c.design);
    const QString measuredPart = gap + PadLeft(measured, c.measured);
    const QString differencePart = gap + PadLeft(difference, c.difference);
    row.text = namePart + designPart + measuredPart + differencePart;
    row.measuredStart = int(namePart.size() + designPart.size());
    row.measuredLength = int(measuredPart.size());
    row.differenceStart = row.measuredStart + row.measuredLength;
    row.differenceLength = int(differencePart.size());
    row.differenceRed = difference.contains(QLatin1Char('-'));
    return row;
}

namespace {
struct Token {
    QString text;
    bool endsGroup = false;  // followed by a comma or a semicolon
};

QList<Token> tokens(const QString& row)
{
    QList<Token> out;
    QString current;
    auto flush = [&](bool group) {
        // In "A ,B" the blank has already stored A, so the comma finds nothing pending and marks A
        // as the end of its group instead.
        if (!current.isEmpty()) out.append({current, group});
        else if (group && !out.isEmpty()) out.last().endsGroup = true;
        current.clear();
    };
    for (QChar ch : row) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char(';')) flush(true);
        else if (ch == QLatin1Char(' ') || ch == QChar(0x3000)) flush(false);
        else current += ch;
    }
    flush(false);
    return out;
}

// Takes the first three tokens of each group as name, design and measured value and writes "-" for
// a missing one. "No.1 1.000 1.005 0.005" gives "No.1, 設計値 1.000, 実測値 1.005 "; the difference is
// dropped.
QString entryOf(const QString& row)
{
    const QList<Token> t = tokens(row);
    QString entry;
    int i = 0;
    while (i < t.size()) {
        const QString name = t[i].text;
        bool closed = t[i].endsGroup;
        const QString design = !closed && i + 1 < t.size() ? t[i + 1].text : QStringLiteral("-");
        // The index moves only when a token was really taken, so a group closed early, as in "P1,
        // P2 3.0 3.1", does not borrow its values from the next group.
        if (!closed && i + 1 < t.size()) closed = t[++i].endsGroup;
        const QString measured = !closed && i + 1 < t.size() ? t[i + 1].text : QStringLiteral("-");
        if (!closed && i + 1 < t.size()) closed = t[++i].endsGroup;
        entry += name + QStringLiteral(", 設計値 ") + design + QStringLiteral(", 実測値 ") + measured + QStringLiteral("; ");
        // The rest of the group is passed over.
        while (!closed && i + 1 < t.size()) closed = t[++i].endsGroup;
        ++i;
    }
    entry = entry.trimmed();
    if (entry.isEmpty()) return {};
    // After the trim the last character is the semicolon of the final group.
    entry.chop(1);
    return entry + QLatin1Char(' ');
}
}  // namespace

QString BuildSummary(const QStringList& dataRows, int maxBytes, bool* truncated)
{
    if (truncated) *truncated = false;
    const int limit = qMin(maxBytes, 255);
    QString summary;
    for (const QString& row : dataRows) {
        const QString entry = entryOf(row);
        if (entry.isEmpty()) continue;
        const QString separator = summary.isEmpty() ? QString() : QStringLiteral(" ,");
        // The separator counts towards the limit. The first entry that does not fit ends the
        // summary, even if a later, shorter one would, so the stored entries are an unbroken run
        // from the first row.
        if (cp932::byteLength(summary + separator + entry) > limit) {
            if (truncated) *truncated = true;
            break;
        }
        summary += separator + entry;
    }
    return cp932::cutToBytes(summary, limit);
}

int SummaryLimit(int inputCharCount, int charKinds)
{
    int n = qAbs(inputCharCount);
    // A count of 100 with the 0x08 bit gives 200; 128 would give 256 and is held at 255.
    if (charKinds & 0x08) n *= 2;
    return qMin(n, 255);
}

}  // namespace AsBuiltRows
