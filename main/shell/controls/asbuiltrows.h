#pragma once
// The text rows an as-built paste writes into a photo's or frame's text, and the summary it
// stores in photo item 7 (施工管理値). Pure functions; widths count code page 932 bytes.
//
// Values are kept whole: a design or measured value longer than its 9-byte column, or a
// difference longer than its 4-byte column, widens that column in the title and every data row
// of the paste instead of being cut, so the row never shows a different number (a cut
// 123456.789 would read 23456.789, a cut -0.005 -0.0) and the rows stay as wide as each other.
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

// The widths in bytes of the value columns of one paste's rows; tight: one blank between the
// columns instead of two, for a frame too narrow for the wider rows.
struct Columns {
    int design = 9;
    int measured = 9;
    int difference = 4;
    bool tight = false;
};
struct PointValues {
    QString name, design, measured, difference;
};
// Each column as wide as its longest value, never narrower than the usual 9, 9, 4.
Columns ColumnsFor(const QList<PointValues>& points, bool tight);

// "%-10s %9s  %9s  %4s" with the texts "検測点名", "設計", "実測", "差" (with the given columns).
QString TitleRow(const Columns& columns = {});

struct DataRow {
    QString text;
    int measuredStart = 0;    // character position of the measured part (shown red)
    int measuredLength = 0;
    int differenceStart = 0;  // and of the difference (red when it holds "-")
    int differenceLength = 0;
    bool differenceRed = false;
};
DataRow FormatDataRow(const QString& name, const QString& design, const QString& measured, const QString& difference,
                      const Columns& columns = {});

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
