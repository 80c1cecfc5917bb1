#include "layoutheadercopy.h"

#include "layouteditmodel.h"
#include "layouttableio.h"
#include "layouttables.h"
#include "recordset.h"

namespace layoutedit {
namespace {
const QStringList kHeaderKey{col("レイアウトコード"), col("左右タイプ"), col("ヘッダー№")};
constexpr qint16 kHeaderNo = 1;

// User table -> template twin of the header copy.
int tableFor(int user, qint32 code)
{
    if (!layoutdb::isTemplateCode(code)) return user;
    switch (user) {
    case 35: return 61;
    case 36: return 62;
    case 37: return 63;
    case 38: return 64;
    default: return 74;  // 50
    }
}

QString trimAtNull(QString s)
{
    s = s.trimmed();
    const int nul = s.indexOf(QChar(0));
    return nul >= 0 ? s.left(nul).trimmed() : s;
}

struct Box {
    double left, top, right, bottom;
};
Box boxOf(const QuorlanRecordset& rs)
{
    return {rs->value(col("左上Ｘ座標")).toDouble(), rs->value(col("左上Ｙ座標")).toDouble(), rs->value(col("右下Ｘ座標")).toDouble(),
            rs->value(col("右下Ｙ座標")).toDouble()};
}
void setBox(db::Recordset& rs, double l, double t, double r, double b)
{
    rs.setValue(col("左上Ｘ座標"), l);
    rs.setValue(col("左上Ｙ座標"), t);
    rs.setValue(col("左下Ｘ座標"), l);
    rs.setValue(col("左下Ｙ座標"), b);
    rs.setValue(col("右下Ｘ座標"), r);
    rs.setValue(col("右下Ｙ座標"), b);
    rs.setValue(col("右上Ｘ座標"), r);
    rs.setValue(col("右上Ｙ座標"), t);
}
void setKey(db::Recordset& rs, qint32 code, qint16 lrType)
{
    rs.setValue(col("レイアウトコード"), code);
    rs.setValue(col("左右タイプ"), lrType);
    rs.setValue(col("ヘッダー№"), kHeaderNo);
}
}  // namespace

LayoutHeaderCopy ReadLayoutHeader(qint32 code, qint16 lrType, QStringList* refused)
{
    LayoutHeaderCopy h;
    const QVariantList key{code, lrType, kHeaderNo};
    {
        OpenedTable t(tableFor(35, code));
        t.forEach(key, kHeaderKey, [&] {
            if (h.present) return;
            h.present = true;
            h.name = trimAtNull(columnOr(t.rs(), col("ヘッダー名"), QString()).toString());
            const Box b = boxOf(t.rs());
            h.left = b.left, h.top = b.top, h.right = b.right, h.bottom = b.bottom;
        });
    }
    if (!h.present) return h;
    {
        OpenedTable t(tableFor(36, code));
        t.forEach(key, kHeaderKey, [&] {
            QuorlanRecordset& rs = t.rs();
            LayoutHeaderTableRecord r;
            r.tableNo = qint16(rs->value(col("表№")).toInt());
            r.titleWidth = rs->value(col("タイトル幅")).toDouble();
            r.rows = qint16(columnOr(rs, col("行数"), 0).toInt());
            r.drawFrame = columnOr(rs, col("枠線有無"), -1).toInt() != 0;
            r.fontName = columnOr(rs, col("フォント名"), QString()).toString();
            r.fontSize = qint16(columnOr(rs, col("フォントサイズ"), 9).toInt());
            r.bold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
            r.italic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
            r.color = columnOr(rs, col("フォントカラー"), 0).toInt();
            r.align = columnOr(rs, col("配置タイプ"), 0).toInt();
            const Box b = boxOf(rs);
            r.left = b.left, r.top = b.top, r.right = b.right, r.bottom = b.bottom;
            r.lineWidth = qint16(columnOr(rs, col("枠線太さ"), 1).toInt());
            r.lineColor = columnOr(rs, col("枠線線色"), 0).toInt();
            r.lineStyle = columnOr(rs, col("枠線線種"), 0).toInt();
            h.tables.push_back(r);
        });
    }
    {
        OpenedTable t(tableFor(37, code));
        t.forEach(key, kHeaderKey, [&] {
            QuorlanRecordset& rs = t.rs();
            LayoutHeaderRowRecord r;
            r.tableNo = qint16(rs->value(col("表№")).toInt());
            r.cellNo = qint16(rs->value(col("セル№")).toInt());
            r.title = columnOr(rs, col("タイトル"), QString()).toString();
            r.dspTitle = columnOr(rs, col("表示ﾀｲﾄﾙ"), QString()).toString();
            r.height = rs->value(col("行高さ")).toDouble();
            r.share = qint16(columnOr(rs, col("共有指定"), 0).toInt());
            h.rows.push_back(r);
        });
    }
    {
        OpenedTable t(tableFor(38, code));
        t.forEach(key, kHeaderKey, [&] {
            QuorlanRecordset& rs = t.rs();
            LayoutHeaderPicRecord r;
            r.index = qint16(rs->value(col("インデックス№")).toInt());
            r.fileName = columnOr(rs, col("ファイル名"), QString()).toString().trimmed();
            const Box b = boxOf(rs);
            r.left = b.left, r.top = b.top, r.right = b.right, r.bottom = b.bottom;
            if (!r.fileName.isEmpty() && !IsFixedPictureName(r.fileName)) {
                if (refused) refused->push_back(r.fileName);
                return;
            }
            h.pictures.push_back(r);
        });
    }
    {
        OpenedTable t(tableFor(50, code));
        t.forEach(key, kHeaderKey, [&] {
            QuorlanRecordset& rs = t.rs();
            LayoutHeaderTextRecord r;
            r.index = qint16(rs->value(col("インデックス№")).toInt());
            r.text = columnOr(rs, col("文字列"), QString()).toString();
            r.fontName = columnOr(rs, col("フォント名"), QString()).toString();
            r.fontSize = qint16(columnOr(rs, col("フォントサイズ"), 9).toInt());
            r.bold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
            r.italic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
            r.color = columnOr(rs, col("フォントカラー"), 0).toInt();
            r.align = columnOr(rs, col("配置タイプ"), 0).toInt();
            const Box b = boxOf(rs);
            r.left = b.left, r.top = b.top, r.right = b.right, r.bottom = b.bottom;
            h.texts.push_back(r);
        });
    }
    return h;
}

void WriteLayoutHeader(qint32 code, qint16 lrType, const LayoutHeaderCopy& h)
{
    if (!h.present) return;
    {
        OpenedTable t(35);
        t.add([&](db::Recordset& rs) {
            setKey(rs, code, lrType);
            rs.setValue(col("ヘッダー名"), h.name);
            setBox(rs, h.left, h.top, h.right, h.bottom);
        });
    }
    {
        OpenedTable t(36);
        for (const LayoutHeaderTableRecord& r : h.tables)
            t.add([&](db::Recordset& rs) {
                setKey(rs, code, lrType);
                rs.setValue(col("表№"), r.tableNo);
                rs.setValue(col("タイトル幅"), r.titleWidth);
                rs.setValue(col("行数"), r.rows);
                rs.setValue(col("枠線有無"), r.drawFrame ? -1 : 0);
                rs.setValue(col("フォント名"), r.fontName);
                rs.setValue(col("フォントサイズ"), r.fontSize);
                rs.setValue(col("フォントBold"), r.bold ? -1 : 0);
                rs.setValue(col("フォントItalic"), r.italic ? -1 : 0);
                rs.setValue(col("フォントカラー"), r.color);
                rs.setValue(col("配置タイプ"), r.align);
                setBox(rs, r.left, r.top, r.right, r.bottom);
                rs.setValue(col("枠線太さ"), r.lineWidth);
                rs.setValue(col("枠線線色"), r.lineColor);
                rs.setValue(col("枠線線種"), r.lineStyle);
            });
    }
    {
        OpenedTable t(37);
        for (const LayoutHeaderRowRecord& r : h.rows)
            t.add([&](db::Recordset& rs) {
                setKey(rs, code, lrType);
                rs.setValue(col("表№"), r.tableNo);
                rs.setValue(col("セル№"), r.cellNo);
                rs.setValue(col("タイトル"), r.title);
                rs.setValue(col("表示タイトル"), r.dspTitle);
                rs.setValue(col("行高さ"), r.height);
                rs.setValue(col("共有指定"), r.share);
            });
    }
    {
        OpenedTable t(38);
        for (const LayoutHeaderPicRecord& r : h.pictures)
            t.add([&](db::Recordset& rs) {
                setKey(rs, code, lrType);
                rs.setValue(col("インデックス№"), r.index);
                rs.setValue(col("ファイル名"), r.fileName);
                setBox(rs, r.left, r.top, r.right, r.bottom);
            });
    }
    {
        OpenedTable t(50);
        for (const LayoutHeaderTextRecord& r : h.texts)
            t.add([&](db::Recordset& rs) {
                setKey(rs, code, lrType);
                rs.setValue(col("インデックス№"), r.index);
                rs.setValue(col("文字列"), r.text);
                rs.setValue(col("フォント名"), r.fontName);
                rs.setValue(col("フォントサイズ"), r.fontSize);
                rs.setValue(col("フォントBold"), r.bold ? -1 : 0);
                rs.setValue(col("フォントItalic"), r.italic ? -1 : 0);
                rs.setValue(col("フォントカラー"), r.color);
                rs.setValue(col("配置タイプ"), r.align);
                setBox(rs, r.left, r.top, r.right, r.bottom);
            });
    }
}

}  // namespace layoutedit
