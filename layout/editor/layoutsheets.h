#pragma once
// The tables (表) of frame 1 of a layout and their rows, as the editor holds them, and their
// reading from and writing to the sheet tables: 39 (tables) and 40 (rows) of the user library,
// 65 and 66 of the template library. Lengths are millimetres from frame 1's upper-left corner.
//
// Both throw db::DbError when the component refuses a table or a row; the caller reports it and
// takes back what the save wrote. Main thread only.
#include <QString>
#include <vector>

namespace layoutedit {

struct LayoutSheetRowRecord {
    double rowHeight = 0;  // mm
    QString title;         // タイトル
    QString dspTitle;      // 表示タイトル
    qint16 share = 0;      // 共有指定: 0 none, 1 page, 2 album
};

struct LayoutSheetRecord {
    double left = 0, top = 0, width = 0, height = 0;  // mm
    double titleWidth = 0;                            // mm
    std::vector<LayoutSheetRowRecord> rows;           // from the top
    bool drawFrame = true;
    QString fontName = QStringLiteral("ＭＳ 明朝");
    qint16 fontSize = 9;
    bool fontBold = false, fontItalic = false;
    qint32 fontColor = 0;
    qint32 align = 0;
    qint16 frameWidth = 1;
    qint32 frameColor = 0;
    qint32 frameStyle = 0;  // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    int tableNo = 0;        // 表№ as read; matches the rows while reading
};

// The tables of one frame of a layout (template tables for codes below 100). A table without
// stored rows reads with an empty row list: only a table that cannot be read is a failure.
std::vector<LayoutSheetRecord> ReadLayoutSheets(qint32 code, qint16 lrType, qint16 frame);

// Adds the rows of `sheets` as the tables of one frame of user layout `code` (tables 39 and 40);
// numbers are positions, 1 up.
void WriteLayoutSheets(qint32 code, qint16 lrType, qint16 frame, const std::vector<LayoutSheetRecord>& sheets);
// The same through writers the caller keeps for all frames of a save.
class RowWriter;
RowWriter SheetWriter();
RowWriter SheetRowWriter();
void WriteLayoutSheets(RowWriter& table, RowWriter& cells, qint32 code, qint16 lrType, qint16 frame,
                       const std::vector<LayoutSheetRecord>& sheets);

// Each row's height divided by the table's height (1 when the table has no height), so that the
// rows keep their proportions when the table is resized.
std::vector<double> SheetRowRatios(const LayoutSheetRecord& sheet);

}  // namespace layoutedit
