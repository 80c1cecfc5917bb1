// Layout: writing and deleting user layouts.
#include "layout.h"
#include "layoututil.h"
#include "argtext.h"

#include "dberror.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "recordset.h"

namespace {
// Turns an empty text into a single space and leaves other text as it is, so the text columns that
// Output_Literal passes through here never receive an empty string. A reader of those rows
// therefore gets " " where nothing was entered.
QString orBlank(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// Fills the eight corner columns shared by literals, frames, pictures and texts. The values are
// stored as passed, without conversion or a check of their order. It works only on a row already
// begun, so it is called from inside a fill function of writeRow.
void setCorners(QuorlanRecordset& rs, const Layout::Corners& c)
{
    rs->setValue(QStringLiteral("左上X座標"), c.ulx);
    rs->setValue(QStringLiteral("左上Y座標"), c.uly);
    rs->setValue(QStringLiteral("左下X座標"), c.dlx);
    rs->setValue(QStringLiteral("左下Y座標"), c.dly);
    rs->setValue(QStringLiteral("右下X座標"), c.drx);
    rs->setValue(QStringLiteral("右下Y座標"), c.dry);
    rs->setValue(QStringLiteral("右上X座標"), c.urx);
    rs->setValue(QStringLiteral("右上Y座標"), c.ury);
}

// Sets the two columns that tie a row to its layout. subDelete_Data finds rows by this same pair,
// so a row written without it would stay behind when the layout is deleted.
void setKey(QuorlanRecordset& rs, qint32 code, qint16 lrType)
{
    rs->setValue(QStringLiteral("レイアウトコード"), code);
    rs->setValue(QStringLiteral("左右タイプ"), lrType);
}

// The tables of a layout's header copy, its frame tables and its picture slots' ratios, which the
// layout editors write beside the nine: they go with the layout, so that a save that writes them
// anew, or a layout deleted, leaves no rows behind.
constexpr int kCopyTables[] = {35, 36, 37, 38, 39, 40, 41, 46, 50};
}  // namespace

// Adds one row to a table: fill sets the columns between addNew and update, so nothing is stored
// until fill has returned. A closed table or a database error is reported to the user here and
// gives false, so callers need not show a message of their own. Only db::DbError is caught;
// another exception thrown by fill passes through.
bool Layout::writeRow(int table, const std::function<void(QuorlanRecordset&)>& fill)
{
    QuorlanRecordset& rs = recordset(table);
    if (!rs) {
        MessageBoxEx(QStringLiteral("テーブル %1 が開かれていません。").arg(table), MB_OK | MB_ICONERROR, QStringLiteral("Layout.cls"));
        return false;
    }
    try {
        rs->addNew();
        fill(rs);
        rs->update();
        return true;
    } catch (const db::DbError& e) {
        // An add still pending after the failure is dropped, as the recordset is shared and the
        // next write begins with addNew again. The mode is tested first because the error may have
        // come when no edit was open.
        if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
        MessageBoxEx(QStringLiteral("レイアウトの書き込みに失敗しました。\r\n") + DbErrorText(e),
                     MB_OK | MB_ICONERROR, QStringLiteral("Layout.cls"));
        return false;
    }
}

bool Layout::Output_Size(qint16 sizeCode, const QString& sizeName, bool portrait, qint32 sizeX, qint32 sizeY, qint32 marginTop,
                         qint32 marginUnder, qint32 marginLeft, qint32 marginRight)
{
    return writeRow(layoutdb::Sizes, [&](QuorlanRecordset& rs) {
        rs->setValue(QStringLiteral("サイズコード"), sizeCode);
        rs->setValue(QStringLiteral("サイズ名"), sizeName);
        // True is stored as -1 and false as 0, the same form Output_Literal uses for bold and
        // italic.
        rs->setValue(QStringLiteral("向き"), portrait ? -1 : 0);
        rs->setValue(QStringLiteral("縦サイズ"), sizeX);
        rs->setValue(QStringLiteral("横サイズ"), sizeY);
        rs->setValue(QStringLiteral("上余白"), marginTop);
        rs->setValue(QStringLiteral("下余白"), marginUnder);
        rs->setValue(QStringLiteral("左余白"), marginLeft);
        rs->setValue(QStringLiteral("右余白"), marginRight);
    });
}

bool Layout::Output_Layout(qint32 layoutCode, qint16 lrType, qint16 groupCode, qint16 sizeCode, const QString& layoutName,
                           qint16 frameCnt, double x1, double y1)
{
    return writeRow(layoutdb::Layouts, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("グループコード"), groupCode);
        rs->setValue(QStringLiteral("サイズコード"), sizeCode);
        // A layout without a name gets a fixed default name instead of the blank that orBlank
        // would give.
        rs->setValue(QStringLiteral("レイアウト名"), layoutName.isEmpty() ? QStringLiteral("レイアウト") : layoutName);
        rs->setValue(QStringLiteral("フレーム数"), frameCnt);
        rs->setValue(QStringLiteral("センターＸ座標"), x1);
        rs->setValue(QStringLiteral("センターＹ座標"), y1);
    });
}

bool Layout::Output_Punch(qint32 layoutCode, qint16 lrType, qint16 punchNo, double x, double y)
{
    return writeRow(layoutdb::Punches, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("パンチ№"), punchNo);
        rs->setValue(QStringLiteral("パンチX座標"), x);
        rs->setValue(QStringLiteral("パンチY座標"), y);
    });
}

// The index is what tells the literals of one layout and side apart. Text, edit text and font name
// go through orBlank; the colour and alignment numbers are stored unchanged.
bool Layout::Output_Literal(qint32 layoutCode, qint16 lrType, qint16 index, const QString& text, const QString& formStyle,
                            const QString& fontName, qint16 fontSize, bool bold, bool italic, qint32 color, qint16 align,
                            const Corners& mm)
{
    return writeRow(layoutdb::Literals, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("インデックス№"), index);
        rs->setValue(QStringLiteral("文字列"), orBlank(text));
        rs->setValue(QStringLiteral("編集文字列"), orBlank(formStyle));
        rs->setValue(QStringLiteral("フォント名"), orBlank(fontName));
        rs->setValue(QStringLiteral("フォントサイズ"), fontSize);
        rs->setValue(QStringLiteral("フォントBold"), bold ? -1 : 0);
        rs->setValue(QStringLiteral("フォントItalic"), italic ? -1 : 0);
        rs->setValue(QStringLiteral("フォントカラー"), color);
        rs->setValue(QStringLiteral("配置タイプ"), align);
        setCorners(rs, mm);
    });
}

bool Layout::Output_Frame(qint32 layoutCode, qint16 lrType, qint16 frameCode, const Corners& mm)
{
    return writeRow(layoutdb::Frames, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("フレームコード"), frameCode);
        setCorners(rs, mm);
    });
}

// The frame code links the picture to the row Output_Frame writes under the same layout key, and
// the index separates several pictures within that frame.
bool Layout::Output_Pic(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, const Corners& mm)
{
    return writeRow(layoutdb::Pictures, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("フレームコード"), frameCode);
        rs->setValue(QStringLiteral("インデックス№"), index);
        setCorners(rs, mm);
    });
}

// Here textLine is the number of lines in the text box, while in Output_TextLine the parameter of
// the same name is the number of one line.
bool Layout::Output_Text(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, qint16 textLine, const Corners& mm)
{
    return writeRow(layoutdb::Texts, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("フレームコード"), frameCode);
        rs->setValue(QStringLiteral("インデックス№"), index);
        rs->setValue(QStringLiteral("行数"), textLine);
        setCorners(rs, mm);
    });
}

// Writes one line of a text box, found again by layout key, frame code, index and line number. The
// two points are the start and end of its underline; rowUnder and row are not stored.
bool Layout::Output_TextLine(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, qint16 textLine, double x1,
                             double y1, double x2, double y2, qint16 rowUnder, const QString& row, qint16 xml)
{
    Q_UNUSED(rowUnder);
    Q_UNUSED(row);
    return writeRow(layoutdb::Rows, [&](QuorlanRecordset& rs) {
        setKey(rs, layoutCode, lrType);
        rs->setValue(QStringLiteral("フレームコード"), frameCode);
        rs->setValue(QStringLiteral("インデックス№"), index);
        rs->setValue(QStringLiteral("行№"), textLine);
        rs->setValue(QStringLiteral("下線開始X座標"), x1);
        rs->setValue(QStringLiteral("下線開始Y座標"), y1);
        rs->setValue(QStringLiteral("下線終了X座標"), x2);
        rs->setValue(QStringLiteral("下線終了Y座標"), y2);
        rs->setValue(QStringLiteral("ＸＭＬ連携"), xml);
    });
}

// Deletes a layout's rows from every table listed below, and the size row too when flag is 0. A
// template code gives false without a message, a database error false after one. Finding no rows
// still counts as success. Rows deleted before an error are not put back here.
bool Layout::subDelete_Data(qint32 layoutCode, qint16 lrType, qint32 sizeCode, int flag)
{
    if (layoutdb::isTemplateCode(layoutCode)) return false;  // templates are never changed
    clsQuorlan& q = LayoutQuorlan();
    // Deletes the rows of one table while the key matches; the recordset stays where it ended.
    auto deleteRows = [&](int table, QuorlanRecordset& rs, const QVariantList& keys, const std::function<bool()>& matches) {
        // A table that is not open, or holds no row for the key, is passed over silently.
        if (!rs || q.SeekFirst(table, rs, keys) != QrOk) return;
        // Stops at the first row with another key, so it relies on equal keys standing together:
        // with (12,0), (12,1), (12,1), (13,0) and key (12,1), the two middle rows go and (13,0)
        // ends the loop. The end test comes first so that no field is read past the last row.
        while (!rs->isEOF() && matches()) {
            rs->deleteCurrent();
            rs->moveNext();
        }
    };
    try {
        if (flag == 0) {
            QuorlanRecordset& sizes = recordset(layoutdb::Sizes);
            // The key is narrowed to the type Output_Size writes, but the match compares the full
            // number: 65537 would seek 1, and row 1 then fails the test and stays.
            deleteRows(layoutdb::Sizes, sizes, {qint16(sizeCode)},
                       [&] { return sizes->value(QStringLiteral("サイズコード")).toInt() == sizeCode; });
        }
        // Builds the test for one recordset. It holds rs by reference, so the recordset must
        // outlive the returned function, as it does in both loops.
        auto layoutMatches = [&](QuorlanRecordset& rs) {
            return [&rs, layoutCode, lrType] {
                return rs->value(QStringLiteral("レイアウトコード")).toInt() == layoutCode &&
                       rs->value(QStringLiteral("左右タイプ")).toInt() == lrType;
            };
        };
        for (const int table : {layoutdb::Layouts, layoutdb::Punches, layoutdb::Frames, layoutdb::Literals, layoutdb::Pictures,
                                layoutdb::Texts, layoutdb::Rows}) {
            QuorlanRecordset& rs = recordset(table);
            deleteRows(table, rs, {layoutCode, lrType}, layoutMatches(rs));
        }
        // These tables are opened and closed one at a time in a local recordset, unlike those
        // above, which come from recordset(). One that cannot be opened is skipped and does not
        // change the result.
        for (const int table : kCopyTables) {
            QuorlanRecordset rs;
            int error = 0;
            if (q.OpenTable(table, rs, error) != QrOk) continue;
            deleteRows(table, rs, {layoutCode, lrType}, layoutMatches(rs));
            q.CloseTable(table);
        }
    } catch (const db::DbError& e) {
        MessageBoxEx(QStringLiteral("レイアウトの削除に失敗しました。\r\n") + DbErrorText(e), MB_OK | MB_ICONERROR,
                     QStringLiteral("subDelete_Data"));
        return false;
    }
    return true;
}

// Returns the size code of the last record, not a number of rows: with codes 1, 2 and 7 in that
// order it gives 7. A closed table or a failed move gives 0.
double Layout::SizeCnt()
{
    QuorlanRecordset& rs = recordset(layoutdb::Sizes);
    if (!rs || LayoutQuorlan().MoveRecord(layoutdb::Sizes, QrMoveLast, rs) != QrOk) return 0;
    return rs->value(QStringLiteral("サイズコード")).toDouble();
}
