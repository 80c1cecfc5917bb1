#pragma once
// The text rows an as-built paste writes into a photo's or frame's text, and the summary it
// stores in photo item 7 (施工管理値). Pure functions; widths count code page 932 bytes.
//
// Values are kept whole: a design or measured value longer than its 9-byte column, or a
// difference longer than its 4-byte column, widens the row instead of being cut, so the row
// never shows a different number (a cut 123456.789 would read 23456.789, a cut -0.005 -0.0).
// Only the point name is cut, to 10 bytes, never splitting a double-byte character.
#include <QString>
#include <QStringList>

namespace AsBuiltRows {

// The paste settings bits (profile "Korbeth", "貼り付け設定値", default 21).
enum Settings { StationBit = 1, WorkTypeClassBit = 2, WorkTypeBit = 4, DrawingNameBit = 8, TitleRowBit = 16 };
// The stored value as the paste and its settings dialog both read it: "21" when there is no
// entry; otherwise its leading number (blanks and a sign allowed), 0 when it has none, so an
// empty entry means no rows.
int ReadPasteSettings();
int PasteSettingsValue(const QString& text);
// Rows a paste needs: the set header bits plus the points; 0 when the point count failed.
int RowsNeeded(int settings, int pointCount, bool countFailed);

// "%-10s %9s  %9s  %4s" with the texts "検測点名", "設計", "実測", "差".
QString TitleRow();

struct DataRow {
    QString text;
    int measuredStart = 0;    // character position of the measured part (shown red)
    int measuredLength = 0;
    int differenceStart = 0;  // and of the difference (red when it holds "-")
    int differenceLength = 0;
    bool differenceRed = false;
};
DataRow FormatDataRow(const QString& name, const QString& design, const QString& measured, const QString& difference);

// The summary of the data rows, at most maxBytes (and never more than 255) bytes. truncated is
// set when an entry no longer fitted (the caller shows its warning).
QString BuildSummary(const QStringList& dataRows, int maxBytes, bool* truncated = nullptr);
// The longest summary item 7 holds: the input character count (absolute), doubled when the
// character kinds include full-width characters (0x08), at most 255.
int SummaryLimit(int inputCharCount, int charKinds);

// Pads (left-aligns) or right-aligns a text to a width in code page 932 bytes.
QString PadRight(const QString& text, int bytes);
QString PadLeft(const QString& text, int bytes);

}  // namespace AsBuiltRows
