/*
 * Moves one layout's own page header between the database and a LayoutHeaderCopy. ReadLayoutHeader
 * reads the frame row first and stops there when no header is present; otherwise it adds tables,
 * rows, pictures and texts, all found by the same three-part key. WriteLayoutHeader stores the
 * same structure under that key, writing four corners per rectangle where the reader takes back
 * only two opposite ones. HeaderPictureNamedElsewhere scans the picture rows of user and template
 * layouts for a shared file, and LibraryLineStyleToBorderStyle translates line styles of library
 * tables.
 */
#include "layoutheadercopy.h"

#include "layouteditmodel.h"
#include "layouttableio.h"
#include "layouttables.h"
#include "database.h"
#include "dberror.h"
#include "layoutquorlan.h"
#include "quorlancatalogue.h"
#include "recordset.h"

#include <QFileInfo>

namespace layoutedit {
namespace {
// The order matters: the values in ReadLayoutHeader's key list (code, left/right type, header
// number) are matched to these columns by position.
const QStringList kHeaderKey{col("レイアウトコード"), col("左右タイプ"), col("ヘッダー№")};
constexpr qint16 kHeaderNo = 1;

// User table -> template twin of the header copy.
int tableFor(int user, qint32 code)
{
    // Only template codes are redirected, so a user layout keeps the number passed in. For a
    // template code, 36 becomes 62, and a number without a case of its own ends at 74; a further
    // header table therefore needs its own case here.
    if (!layoutdb::isTemplateCode(code)) return user;
    switch (user) {
    case 35: return 61;
    case 36: return 62;
    case 37: return 63;
    case 38: return 64;
    default: return 74;  // 50
    }
}

// Text after an embedded NUL is dropped, and the second trim removes blanks that stood just before
// it: "AB", a blank, NUL, "xy" gives "AB".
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
    // The top left and bottom right corners are enough to rebuild the rectangle; a null coordinate
    // reads as 0.
    return {rs->value(col("左上Ｘ座標")).toDouble(), rs->value(col("左上Ｙ座標")).toDouble(), rs->value(col("右下Ｘ座標")).toDouble(),
            rs->value(col("右下Ｙ座標")).toDouble()};
}
// The font, alignment and rectangle columns that header tables and header texts share.
template <class Record>
void readFontAndBox(const QuorlanRecordset& rs, Record& r)
{
    // Record is any type with these member names, which lets table and text records share the
    // code. The fallbacks (size 9, not bold, not italic, colour 0) equal the defaults of both
    // record structs.
    r.fontName = columnOr(rs, col("フォント名"), QString()).toString();
    r.fontSize = qint16(columnOr(rs, col("フォントサイズ"), 9).toInt());
    r.bold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
    r.italic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
    r.color = columnOr(rs, col("フォントカラー"), 0).toInt();
    r.align = columnOr(rs, col("配置タイプ"), 0).toInt();
    const Box b = boxOf(rs);
    r.left = b.left, r.top = b.top, r.right = b.right, r.bottom = b.bottom;
}
}  // namespace

// Apply this once only, to a value that still is a pen style. Stored 1 (dashed) becomes 2, and a
// second pass would make it 3 (dotted). ReadLayoutHeader does not call it, because a layout's copy
// already holds border styles.
int LibraryLineStyleToBorderStyle(const QVariant& stored)
{
    const int pen = stored.isNull() ? 0 : stored.toInt();
    // Pen styles 0 to 4 move up by one because border style 0 is taken by "none"; pen style 5, the
    // "none" of the library, becomes that 0.
    if (pen >= 0 && pen <= 4) return pen + 1;
    return pen == 5 ? 0 : pen;
}

LayoutHeaderCopy ReadLayoutHeader(qint32 code, qint16 lrType, QStringList* refused)
{
    LayoutHeaderCopy h;
    // The values follow the column order of kHeaderKey.
    const QVariantList key{code, lrType, kHeaderNo};
    {
        ForEachRow(tableFor(35, code), kHeaderKey, key, [&](const QuorlanRecordset& rs) {
            // The first row wins; further rows under the same key are ignored.
            if (h.present) return;
            h.present = true;
            h.name = trimAtNull(columnOr(rs, col("ヘッダー名"), QString()).toString());
            const Box b = boxOf(rs);
            h.left = b.left, h.top = b.top, h.right = b.right, h.bottom = b.bottom;
        });
    }
    // The row a layout without a library header keeps (no name, no area) is no header.
    if (h.present && h.name.isEmpty() && h.left == 0 && h.top == 0 && h.right == 0 && h.bottom == 0) h = LayoutHeaderCopy{};
    // Without a header the element tables are not read, so the result has empty lists.
    if (!h.present) return h;
    {
        ForEachRow(tableFor(36, code), kHeaderKey, key, [&](const QuorlanRecordset& rs) {
            LayoutHeaderTableRecord r;
            r.tableNo = qint16(rs->value(col("表№")).toInt());
            r.titleWidth = rs->value(col("タイトル幅")).toDouble();
            r.rows = qint16(columnOr(rs, col("行数"), 0).toInt());
            // Flags are stored as -1 and 0, and any value other than 0 counts as set. The fallback
            // -1 means a table without a stored flag is drawn with its frame.
            r.drawFrame = columnOr(rs, col("枠線有無"), -1).toInt() != 0;
            readFontAndBox(rs, r);
            r.lineWidth = qint16(columnOr(rs, col("枠線太さ"), 1).toInt());
            r.lineColor = columnOr(rs, col("枠線線色"), 0).toInt();
            r.lineStyle = columnOr(rs, col("枠線線種"), 0).toInt();
            h.tables.push_back(r);
        });
    }
    {
        ForEachRow(tableFor(37, code), kHeaderKey, key, [&](const QuorlanRecordset& rs) {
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
        ForEachRow(tableFor(38, code), kHeaderKey, key, [&](const QuorlanRecordset& rs) {
            LayoutHeaderPicRecord r;
            r.index = qint16(rs->value(col("インデックス№")).toInt());
            r.fileName = columnOr(rs, col("ファイル名"), QString()).toString().trimmed();
            const Box b = boxOf(rs);
            r.left = b.left, r.top = b.top, r.right = b.right, r.bottom = b.bottom;
            // A picture row with an empty name is kept as it is. A name that IsFixedPictureName
            // rejects is reported when the caller passed a list, and the return skips just this
            // row, so the remaining pictures are still read.
            if (!r.fileName.isEmpty() && !IsFixedPictureName(r.fileName)) {
                if (refused) refused->push_back(r.fileName);
                return;
            }
            h.pictures.push_back(r);
        });
    }
    {
        ForEachRow(tableFor(50, code), kHeaderKey, key, [&](const QuorlanRecordset& rs) {
            LayoutHeaderTextRecord r;
            r.index = qint16(rs->value(col("インデックス№")).toInt());
            r.text = columnOr(rs, col("文字列"), QString()).toString();
            readFontAndBox(rs, r);
            h.texts.push_back(r);
        });
    }
    return h;
}

bool HeaderPictureNamedElsewhere(const QString& stored, qint32 exceptCode)
{
    // Only the last path part is compared, so "\STPIC\a.bmp" and "STPIC/a.bmp" name the same file.
    const auto fileOf = [](QString name) { return QFileInfo(name.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName(); };
    const QString file = fileOf(stored);
    if (file.isEmpty()) return false;
    // 38 holds the pictures of user layouts, 64 those of templates; both are searched because
    // either may name the file.
    for (const int table : {38, 64}) {
        const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
        const std::shared_ptr<db::Database> database = schema ? LayoutQuorlan().database(schema->database) : nullptr;
        // A library that cannot be asked keeps the file: a picture is never lost on a guess.
        if (!database) return true;
        try {
            // A library without this table has no row that could name the file, so the search goes
            // on with the next one instead of answering true.
            if (database->findTable(schema->name).isEmpty()) continue;
            // Two columns are selected by name, and the loop below reads them by position: 0 is
            // the layout code, 1 the file name. Rows of exceptCode do not count, and letter case
            // is ignored.
            const QuorlanRecordset rs(database
                                          ->openRecordset(QStringLiteral("SELECT [レイアウトコード],[ファイル名] FROM [") + schema->name +
                                                              QLatin1Char(']'),
                                                          db::RecordsetType::Snapshot)
                                          .release());
            for (; !rs->isEOF(); rs->moveNext())
                if (rs->value(0).toInt() != exceptCode && fileOf(rs->value(1).toString()).compare(file, Qt::CaseInsensitive) == 0)
                    return true;
        } catch (const db::DbError&) {
            // A failed query gives the same cautious answer as a library that is not available.
            return true;
        }
    }
    return false;
}

void WriteLayoutHeader(qint32 code, qint16 lrType, const LayoutHeaderCopy& h)
{
    const QStringList key{col("レイアウトコード"), col("左右タイプ"), col("ヘッダー№")};
    // This corner order (top left, bottom left, bottom right, top right, each X before Y) has to
    // match the value order in corners below.
    const QStringList box{col("左上Ｘ座標"), col("左上Ｙ座標"), col("左下Ｘ座標"), col("左下Ｙ座標"),
                          col("右下Ｘ座標"), col("右下Ｙ座標"), col("右上Ｘ座標"), col("右上Ｙ座標")};
    // For left 10, top 20, right 110, bottom 50 this yields 10, 20, 10, 50, 110, 50, 110, 20.
    auto corners = [](double l, double t, double r, double b) { return QVariantList{l, t, l, b, r, b, r, t}; };
    const QVariantList k{code, lrType, kHeaderNo};
    // A layout without a library header keeps a row too: no name, no area.
    if (!h.present) {
        // ReadLayoutHeader recognises exactly this row, empty name and four zero edges, and turns
        // it back into a copy that is not present.
        RowWriter(35, key + QStringList{col("ヘッダー名")} + box).add(k + QVariantList{QString()} + corners(0, 0, 0, 0));
        return;
    }
    RowWriter(35, key + QStringList{col("ヘッダー名")} + box).add(k + QVariantList{h.name} + corners(h.left, h.top, h.right, h.bottom));
    {
        // Values are matched to columns by position, so a column added here needs its value at the
        // same place in the add call. Line width, colour and style come after the corners.
        RowWriter w(36, key + QStringList{col("表№"), col("タイトル幅"), col("行数"), col("枠線有無"), col("フォント名"),
                                          col("フォントサイズ"), col("フォントBold"), col("フォントItalic"), col("フォントカラー"),
                                          col("配置タイプ")} +
                            box + QStringList{col("枠線太さ"), col("枠線線色"), col("枠線線種")});
        for (const LayoutHeaderTableRecord& r : h.tables)
            w.add(k + QVariantList{r.tableNo, r.titleWidth, r.rows, r.drawFrame ? -1 : 0, r.fontName, r.fontSize, r.bold ? -1 : 0,
                                   r.italic ? -1 : 0, r.color, r.align} +
                  corners(r.left, r.top, r.right, r.bottom) + QVariantList{r.lineWidth, r.lineColor, r.lineStyle});
    }
    {
        RowWriter w(37, key + QStringList{col("表№"), col("セル№"), col("タイトル"), col("表示タイトル"), col("行高さ"), col("共有指定")});
        for (const LayoutHeaderRowRecord& r : h.rows) w.add(k + QVariantList{r.tableNo, r.cellNo, r.title, r.dspTitle, r.height, r.share});
    }
    {
        RowWriter w(38, key + QStringList{col("インデックス№"), col("ファイル名")} + box);
        for (const LayoutHeaderPicRecord& r : h.pictures)
            w.add(k + QVariantList{r.index, r.fileName} + corners(r.left, r.top, r.right, r.bottom));
    }
    {
        // Text rows end with the corners, as they have no line columns; bold and italic are
        // written as -1 or 0, the form the reader expects.
        RowWriter w(50, key + QStringList{col("インデックス№"), col("文字列"), col("フォント名"), col("フォントサイズ"), col("フォントBold"),
                                          col("フォントItalic"), col("フォントカラー"), col("配置タイプ")} +
                            box);
        for (const LayoutHeaderTextRecord& r : h.texts)
            w.add(k + QVariantList{r.index, r.text, r.fontName, r.fontSize, r.bold ? -1 : 0, r.italic ? -1 : 0, r.color, r.align} +
                  corners(r.left, r.top, r.right, r.bottom));
    }
}

}  // namespace layoutedit
