#include "layoutsheets.h"

#include "layouttableio.h"
#include "layouttables.h"
#include "recordset.h"

namespace layoutedit {
namespace {
const QStringList kFrameKey{col("レイアウトコード"), col("左右タイプ"), col("フレームコード")};
}  // namespace

std::vector<LayoutSheetRecord> ReadLayoutSheets(qint32 code, qint16 lrType, qint16 frame, std::vector<int>* missingRows)
{
    const bool tmpl = layoutdb::isTemplateCode(code);
    OpenedTable sheets(tmpl ? layoutdb::TemplateFrameSheets : layoutdb::UserFrameSheets);
    OpenedTable cells(tmpl ? layoutdb::TemplateFrameCells : layoutdb::UserFrameCells);
    const QVariantList key{code, lrType, frame};
    std::vector<LayoutSheetRecord> out;
    sheets.forEach(key, kFrameKey, [&] {
        QuorlanRecordset& rs = sheets.rs();
        LayoutSheetRecord s;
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
        s.width = rs->value(col("右下Ｘ座標")).toDouble() - s.left;
        s.height = rs->value(col("右下Ｙ座標")).toDouble() - s.top;
        s.titleWidth = rs->value(col("タイトル幅")).toDouble();
        out.push_back(std::move(s));
    });
    // Rows by the table number as read: a table stored as number 5 alone still gets its rows.
    bool anyRow = false;
    for (LayoutSheetRecord& s : out) {
        cells.forEach({code, lrType, frame, s.tableNo}, kFrameKey + QStringList{col("表№")}, [&] {
            QuorlanRecordset& rs = cells.rs();
            LayoutSheetRowRecord r;
            r.title = columnOr(rs, col("タイトル"), QString()).toString();
            r.dspTitle = columnOr(rs, col("表示ﾀｲﾄﾙ"), QString()).toString();
            r.rowHeight = rs->value(col("行高さ")).toDouble();
            r.share = qint16(columnOr(rs, col("共有指定"), 0).toInt());
            s.rows.push_back(std::move(r));
        });
        anyRow = anyRow || !s.rows.empty();
    }
    if (missingRows && !anyRow)
        for (size_t i = 0; i < out.size(); ++i) missingRows->push_back(int(i) + 1);
    return out;
}

void WriteLayoutSheets(qint32 code, qint16 lrType, qint16 frame, const std::vector<LayoutSheetRecord>& sheets)
{
    if (sheets.empty()) return;
    OpenedTable table(layoutdb::UserFrameSheets);
    OpenedTable cells(layoutdb::UserFrameCells);
    int n = 0;
    for (const LayoutSheetRecord& s : sheets) {
        ++n;
        const double x1 = s.left, y1 = s.top, x2 = s.left + s.width, y2 = s.top + s.height;
        table.add([&](db::Recordset& rs) {
            rs.setValue(col("レイアウトコード"), code);
            rs.setValue(col("左右タイプ"), lrType);
            rs.setValue(col("フレームコード"), frame);
            rs.setValue(col("表№"), n);
            rs.setValue(col("タイトル幅"), s.titleWidth);
            rs.setValue(col("行数"), int(s.rows.size()));
            rs.setValue(col("枠線有無"), s.drawFrame ? -1 : 0);
            rs.setValue(col("フォント名"), s.fontName);
            rs.setValue(col("フォントサイズ"), s.fontSize);
            rs.setValue(col("フォントBold"), s.fontBold ? -1 : 0);
            rs.setValue(col("フォントItalic"), s.fontItalic ? -1 : 0);
            rs.setValue(col("フォントカラー"), s.fontColor);
            rs.setValue(col("配置タイプ"), s.align);
            rs.setValue(col("左上Ｘ座標"), x1);
            rs.setValue(col("左上Ｙ座標"), y1);
            rs.setValue(col("右下Ｘ座標"), x2);
            rs.setValue(col("右下Ｙ座標"), y2);
            rs.setValue(col("左下Ｘ座標"), x1);
            rs.setValue(col("左下Ｙ座標"), y2);
            rs.setValue(col("右上Ｘ座標"), x2);
            rs.setValue(col("右上Ｙ座標"), y1);
            rs.setValue(col("枠線太さ"), s.frameWidth);
            rs.setValue(col("枠線線色"), s.frameColor);
            rs.setValue(col("枠線線種"), s.frameStyle);
        });
        int r = 0;
        for (const LayoutSheetRowRecord& row : s.rows) {
            ++r;
            cells.add([&](db::Recordset& rs) {
                rs.setValue(col("レイアウトコード"), code);
                rs.setValue(col("左右タイプ"), lrType);
                rs.setValue(col("フレームコード"), frame);
                rs.setValue(col("表№"), n);
                rs.setValue(col("セル№"), r);
                rs.setValue(col("タイトル"), row.title);
                rs.setValue(col("表示タイトル"), row.dspTitle);
                rs.setValue(col("行高さ"), row.rowHeight);
                rs.setValue(col("共有指定"), row.share);
            });
        }
    }
}

std::vector<double> SheetRowRatios(const LayoutSheetRecord& sheet)
{
    const double base = sheet.height == 0 ? 1 : sheet.height;
    std::vector<double> out;
    for (const LayoutSheetRowRecord& r : sheet.rows) out.push_back(r.rowHeight / base);
    return out;
}

}  // namespace layoutedit
