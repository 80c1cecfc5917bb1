/*
 * Loads the tables placed inside a layout frame and stores them, each as one sheet record with its
 * rows. Reading takes the sheets first, then the rows of each by its stored table number. Writing
 * numbers sheets and rows from 1 by position, so a sheet read as number 5 alone is written as
 * number 1.
 */
#include "layoutsheets.h"

#include "layouttableio.h"
#include "layouttables.h"
#include "recordset.h"

namespace layoutedit {
namespace {
const QStringList kFrameKey{col("レイアウトコード"), col("左右タイプ"), col("フレームコード")};
}  // namespace

std::vector<LayoutSheetRecord> ReadLayoutSheets(qint32 code, qint16 lrType, qint16 frame)
{
    // Sheets and cells must come from the same side, template or user, or the rows would not
    // belong to their sheets. The writers below go to the user tables whatever the code is.
    const bool tmpl = layoutdb::isTemplateCode(code);
    const int sheetTable = tmpl ? layoutdb::TemplateFrameSheets : layoutdb::UserFrameSheets;
    const int cellTable = tmpl ? layoutdb::TemplateFrameCells : layoutdb::UserFrameCells;
    const QVariantList key{code, lrType, frame};
    std::vector<LayoutSheetRecord> out;
    ForEachRow(sheetTable, kFrameKey, key, [&](const QuorlanRecordset& rs) {
        LayoutSheetRecord s;
        // The record's own default is handed over as the fallback. Any nonzero value counts as
        // true; the writer stores -1.
        s.drawFrame = columnOr(rs, col("枠線有無"), s.drawFrame).toInt() != 0;
        s.fontName = columnOr(rs, col("フォント名"), s.fontName).toString();
        s.fontSize = qint16(columnOr(rs, col("フォントサイズ"), s.fontSize).toInt());
        s.fontBold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
        s.fontItalic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
        s.fontColor = columnOr(rs, col("フォントカラー"), 0).toInt();
        s.align = columnOr(rs, col("配置タイプ"), 0).toInt();
        s.frameWidth = qint16(columnOr(rs, col("枠線太さ"), 1).toInt());
        s.frameColor = columnOr(rs, col("枠線線色"), 0).toInt();
        s.frameStyle = columnOr(rs, col("枠線線種"), 0).toInt();
        s.tableNo = rs->value(col("表№")).toInt();
        s.left = rs->value(col("左上Ｘ座標")).toDouble();
        s.top = rs->value(col("左上Ｙ座標")).toDouble();
        // The database holds corners and the record a size, so left and top must be read before
        // this: corners at 10 and 110 give a width of 100.
        s.width = rs->value(col("右下Ｘ座標")).toDouble() - s.left;
        s.height = rs->value(col("右下Ｙ座標")).toDouble() - s.top;
        s.titleWidth = rs->value(col("タイトル幅")).toDouble();
        out.push_back(std::move(s));
    });
    // Rows by the table number as read: a table stored as number 5 alone still gets its rows.
    for (LayoutSheetRecord& s : out) {
        // The key values stand in the order of the key columns, with the table number last in
        // both.
        ForEachRow(cellTable, kFrameKey + QStringList{col("表№")}, {code, lrType, frame, s.tableNo}, [&](const QuorlanRecordset& rs) {
            LayoutSheetRowRecord r;
            r.title = columnOr(rs, col("タイトル"), QString()).toString();
            r.dspTitle = columnOr(rs, col("表示ﾀｲﾄﾙ"), QString()).toString();
            r.rowHeight = rs->value(col("行高さ")).toDouble();
            r.share = qint16(columnOr(rs, col("共有指定"), 0).toInt());
            s.rows.push_back(std::move(r));
        });
    }
    return out;
}

RowWriter SheetWriter()
{
    // WriteLayoutSheets passes its 24 values in exactly this order, so a column added or moved
    // here needs the same change there.
    return RowWriter(layoutdb::UserFrameSheets,
                     {col("レイアウトコード"), col("左右タイプ"), col("フレームコード"), col("表№"), col("タイトル幅"), col("行数"),
                      col("枠線有無"), col("フォント名"), col("フォントサイズ"), col("フォントBold"), col("フォントItalic"),
                      col("フォントカラー"), col("配置タイプ"), col("左上Ｘ座標"), col("左上Ｙ座標"), col("右下Ｘ座標"),
                      col("右下Ｙ座標"), col("左下Ｘ座標"), col("左下Ｙ座標"), col("右上Ｘ座標"), col("右上Ｙ座標"),
                      col("枠線太さ"), col("枠線線色"), col("枠線線種")});
}

RowWriter SheetRowWriter()
{
    return RowWriter(layoutdb::UserFrameCells, {col("レイアウトコード"), col("左右タイプ"), col("フレームコード"), col("表№"),
                                                col("セル№"), col("タイトル"), col("表示タイトル"), col("行高さ"), col("共有指定")});
}

void WriteLayoutSheets(qint32 code, qint16 lrType, qint16 frame, const std::vector<LayoutSheetRecord>& sheets)
{
    // Returns before the writers are made, so nothing is set up for a frame without tables.
    if (sheets.empty()) return;
    RowWriter table = SheetWriter(), cells = SheetRowWriter();
    WriteLayoutSheets(table, cells, code, lrType, frame, sheets);
}

// Works with writers made by the caller, so several frames can go through one pair.
void WriteLayoutSheets(RowWriter& table, RowWriter& cells, qint32 code, qint16 lrType, qint16 frame,
                       const std::vector<LayoutSheetRecord>& sheets)
{
    int n = 0;
    for (const LayoutSheetRecord& s : sheets) {
        ++n;
        // Left 10, top 20, width 100 and height 40 are stored as the corners (10, 20), (110, 60),
        // (10, 60) and (110, 20), in column order.
        const double x1 = s.left, y1 = s.top, x2 = s.left + s.width, y2 = s.top + s.height;
        table.add({code, lrType, frame, n, s.titleWidth, int(s.rows.size()), s.drawFrame ? -1 : 0, s.fontName, s.fontSize,
                   s.fontBold ? -1 : 0, s.fontItalic ? -1 : 0, s.fontColor, s.align, x1, y1, x2, y2, x1, y2, x2, y1, s.frameWidth,
                   s.frameColor, s.frameStyle});
        int r = 0;
        for (const LayoutSheetRowRecord& row : s.rows)
            cells.add({code, lrType, frame, n, ++r, row.title, row.dspTitle, row.rowHeight, row.share});
    }
}

std::vector<double> SheetRowRatios(const LayoutSheetRecord& sheet)
{
    // A height of 0 is replaced by 1, so the plain row heights come back instead of a division by
    // zero. Rows of 10 and 30 in a sheet 40 high give 0.25 and 0.75.
    const double base = sheet.height == 0 ? 1 : sheet.height;
    std::vector<double> out;
    for (const LayoutSheetRowRecord& r : sheet.rows) out.push_back(r.rowHeight / base);
    return out;
}

}  // namespace layoutedit
