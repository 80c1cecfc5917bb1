// The editor's layout: loading from and saving to the layout libraries.
#include "layouteditmodel.h"
#include "layoututil.h"

#include "headerpictures.h"
#include "picturefilecheck.h"

#include "database.h"
#include "dberror.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "layouttableio.h"
#include "layouttables.h"
#include "messagebox.h"
#include "quorlancatalogue.h"
#include "recordset.h"
#include "savepoint.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>
#include <optional>

namespace layoutedit {
namespace {
using layoutdb::kTwipsPerMm;

Q_LOGGING_CATEGORY(lcLayoutEdit, "rz.layout.editor")

const QString kCaption = QStringLiteral("レイアウト作成");
const QString kSaveFailed = QStringLiteral("ＤＢ書き込みエラー\r\nレイアウトを保存できませんでした。"
                                           "レイアウトのデータベースに必要な表がないか、書き込めません。\r\n"
                                           "レイアウトは保存前のままです。");
constexpr int kMaxPunches = 2;
constexpr qint16 kUserGroup = 3;
constexpr int kMaxRows = 50;

SaveFault g_fault;

double mm(double twips) { return twips / kTwipsPerMm; }

RectMm rectOf(const Layout::Corners& twips, double dxMm = 0, double dyMm = 0)
{
    RectMm r;
    r.left = mm(twips.ulx) - dxMm;
    r.top = mm(twips.uly) - dyMm;
    r.width = mm(twips.drx - twips.ulx);
    r.height = mm(twips.dly - twips.uly);
    return r;
}

Layout::Corners cornersOf(const RectMm& r, double dx = 0, double dy = 0)
{
    const double l = r.left + dx, t = r.top + dy, rt = l + r.width, b = t + r.height;
    return {l, t, l, b, rt, b, rt, t};
}

// Picture options of a layout from the frame-line table (41, template 67) and the ratio table
// (46, template 72), the rows of frame 1; a table that does not open (an older library) is skipped.
void readPicOptions(EditLayout& out, QStringList& problems)
{
    const bool tmpl = layoutdb::isTemplateCode(out.layoutCode);
    for (const int table : {tmpl ? 72 : 46, tmpl ? 67 : 41}) {
        QuorlanRecordset rs;
        int value = 0;
        if (LayoutQuorlan().OpenTable(table, rs, value) != QrOk || !rs) continue;
        const bool ratios = table == 46 || table == 72;
        for (bool more = rs->recordCount() > 0; more; rs->moveNext(), more = !rs->isEOF()) {
            if (rs->value(col("レイアウトコード")).toInt() != out.layoutCode || rs->value(col("左右タイプ")).toInt() != out.lrType) continue;
            // The options are frame 1's; rows of the copies (a save writes one a frame) may differ.
            if (columnOr(rs, col("フレームコード"), 1).toInt() != 1) continue;
            const int i = rs->value(col("インデックス№")).toInt();
            if (i < 0 || i > kMaxSlots) {
                problems << QStringLiteral("画像のインデックス№ %1 は範囲外です。").arg(i);
                continue;
            }
            PicOption& o = out.picOptions[size_t(i)];
            if (ratios) {
                o.fixedRatio = columnOr(rs, col("比率指定"), 0).toInt() != 0;
                o.ratio = columnOr(rs, col("横比率"), 0).toFloat();
            } else {
                o.frameLine = columnOr(rs, col("枠線有無"), 0).toInt() != 0;
            }
        }
        LayoutQuorlan().CloseTable(table);
    }
}

// The layout's own header pictures that are there but hold no whole picture (cut short, junk,
// not readable by this user): named, or they would be drawn and printed grey without a word. A
// missing one is drawn as the stand-in.
QStringList unusableHeaderPictures(const LayoutHeaderCopy& header)
{
    QStringList lines;
    const QString userFolder = LayoutQuorlan().GetUserFolder();
    for (const LayoutHeaderPicRecord& p : header.pictures) {
        const QString path = headermodel::PicturePath(userFolder, p.fileName);
        if (path.isEmpty()) continue;
        const PictureFileState state = CheckPictureFile(path);
        if (state != PictureFileState::Whole && state != PictureFileState::Missing)
            lines << FixedPictureProblem(QFileInfo(path).fileName(), state);
    }
    return lines;
}

void showProblems(const QStringList& problems, bool refused, const QString& layoutName = {})
{
    if (problems.isEmpty()) return;
    QString text = layoutName.isEmpty() ? QString() : layoutName + QStringLiteral("：");
    text += refused ? QStringLiteral("レイアウトを読み込めません。") : QStringLiteral("レイアウトの一部を読み込みませんでした。");
    for (const QString& p : problems) text += QStringLiteral("\r\n") + p;
    MessageBoxEx(text, MB_OK | MB_ICONWARNING, kCaption);
}

// Stored lengths beyond any paper (the largest is 999 mm) or fonts no page can show are damage:
// drawn, they break the page.
constexpr double kMaxLengthMm = 9999;
constexpr int kMaxFontPoints = 500;

bool lengthInRange(double v) { return std::isfinite(v) && std::abs(v) <= kMaxLengthMm; }
bool rectInRange(const RectMm& r) { return lengthInRange(r.left) && lengthInRange(r.top) && lengthInRange(r.width) && lengthInRange(r.height); }

QString literalName(int index)
{
    if (index >= 1000) return QStringLiteral("フレーム内の自由文字 %1").arg(index - 1000);
    if (index >= 100) return QStringLiteral("自由文字 %1").arg(index - 100);
    return index >= 11 ? QStringLiteral("フッター") : QStringLiteral("ヘッダー");
}

// The elements whose stored values are out of range, each named.
QStringList outOfRange(const EditLayout& e)
{
    QStringList out;
    const QString coords = QStringLiteral("の座標が範囲外です。");
    for (size_t i = 0; i < e.frames.size(); ++i)
        if (!rectInRange(e.frames[i])) out << QStringLiteral("フレーム %1").arg(i + 1) + coords;
    for (size_t i = 0; i < e.pictures.size(); ++i)
        if (!rectInRange(e.pictures[i])) out << QStringLiteral("図 %1").arg(i + 1) + coords;
    for (const TextItem& t : e.texts) {
        const QString name = t.index > kTitleBase ? QStringLiteral("図 %1 のタイトル").arg(t.index - kTitleBase) : QStringLiteral("文字枠 %1").arg(t.index);
        bool rows = true;
        for (const TextRow& r : t.rows) rows = rows && lengthInRange(r.startX) && lengthInRange(r.startY) && lengthInRange(r.endX) && lengthInRange(r.endY);
        if (!rectInRange(t.rect) || !rows) out << name + coords;
    }
    for (const LiteralItem& l : e.literals) {
        if (!rectInRange(l.rect)) out << literalName(l.index) + coords;
        if (l.style.fontSize < 0 || l.style.fontSize > kMaxFontPoints)
            out << literalName(l.index) + QStringLiteral("の文字サイズ %1 ポイントは範囲外です。").arg(l.style.fontSize);
    }
    for (size_t i = 0; i < e.punches.size(); ++i)
        if (!lengthInRange(e.punches[i].first) || !lengthInRange(e.punches[i].second)) out << QStringLiteral("パンチ穴 %1").arg(i + 1) + coords;
    return out;
}
}  // namespace

const LiteralItem* EditLayout::literal(int fromIndex, int toIndex) const
{
    for (const LiteralItem& l : literals)
        if (l.index >= fromIndex && l.index <= toIndex) return &l;
    return nullptr;
}

int EditLayout::textBoxCount() const
{
    int n = 0;
    for (const TextItem& t : texts) n += t.index >= 1 && t.index <= kMaxTextBoxIndex;
    return n;
}

bool FramesJoined(const std::vector<RectMm>& frames)
{
    if (frames.size() < 2) return false;
    const RectMm &f1 = frames[0], &f2 = frames[1];
    if (!(f2.left > 0 || f2.top > 0)) return false;
    // Millimetres come back from twips: an edge stored on frame 1's edge may differ by a rounding.
    constexpr double kSlack = 1e-6;
    const bool across = f2.left - f1.left > f2.top - f1.top;
    return across ? f2.left <= f1.right() + kSlack : f2.top <= f1.bottom() + kSlack;
}

void SetSaveFault(SaveFault fault) { g_fault = std::move(fault); }

QString FixedPictureFolder(const QString& programFolder) { return programFolder + QStringLiteral("/User/STPIC"); }

bool IsFixedPictureName(const QString& stored)
{
    QString name = stored.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    const QString prefix = QStringLiteral("STPIC/");
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) return false;
    const QString file = name.mid(prefix.size());
    return !file.isEmpty() && !file.contains(QLatin1Char('/')) && file != QStringLiteral(".") && file != QStringLiteral("..") &&
           !file.contains(QLatin1Char(':')) && !file.contains(QChar(0));
}

bool LoadEditLayout(Layout& layout, int index, EditLayout& out, QStringList* problemsOut)
{
    out = EditLayout{};
    QStringList problems, skipped;
    QString named;
    if (!layout.SetLayout(index)) {
        problems << QStringLiteral("一覧の位置 %1 にレイアウトがありません。").arg(index);
        showProblems(problems, true);
        if (problemsOut) *problemsOut = problems;
        return false;
    }
    const double keepRate = layout.Rate();
    layout.LoadLayoutData();
    layout.setRate(1);  // twips as stored

    out.layoutCode = layout.LayoutCD();
    out.lrType = layout.LRType();
    out.groupCode = layout.GroupCD();
    out.name = layout.LayoutNM();
    named = QStringLiteral("レイアウト「") + out.name.trimmed() + QStringLiteral("」（コード ") + QString::number(out.layoutCode) + QStringLiteral("）");
    out.centerX = mm(layout.CenterX());
    out.centerY = mm(layout.CenterY());
    Paper& p = out.paper;
    p.found = layout.paperFound();
    p.sizeCode = layout.entries()[size_t(index)].SizeCD;
    p.sizeName = layout.SizeNM();
    p.portrait = layout.PaperStyle() != 0;
    p.heightMm = layout.PaperHeightMm();
    p.widthMm = layout.PaperWidthMm();
    p.marginTop = mm(layout.MarginU());
    p.marginBottom = mm(layout.MarginD());
    p.marginLeft = mm(layout.MarginL());
    p.marginRight = mm(layout.MarginR());

    // Stored numbers become positions in the editor's arrays: check them before anything is read.
    if (layout.PunchNum() > kMaxPunches) problems << QStringLiteral("パンチ№ %1 は範囲外です。").arg(layout.PunchNum());
    if (layout.FrameNum() < 0 || layout.FrameNum() > kMaxFrames)
        problems << QStringLiteral("フレーム数 %1 は範囲外です。").arg(layout.FrameNum());
    if (layout.PicNum() > kMaxSlots) problems << QStringLiteral("画像のインデックス№ %1 は範囲外です。").arg(layout.PicNum());
    if (layout.TextNum() > kTitleBase + kMaxTextBoxIndex)
        problems << QStringLiteral("テキストのインデックス№ %1 は範囲外です。").arg(layout.TextNum());
    if (layout.RowLimit() > kMaxRows) problems << QStringLiteral("行数 %1 は範囲外です。").arg(layout.RowLimit());
    int outCount = 0, inCount = 0;
    for (int i = 1; i <= layout.LiteralNum(); ++i) {
        layout.setLiteralNo(i);
        const int k = layout.LiteralNo_CD();
        outCount += k >= 100 && k < 1000;
        inCount += k >= 1000;
        if (k >= 100 && k < 1000 && k - 100 > kMaxSlots) problems << QStringLiteral("文字列のインデックス№ %1 は範囲外です。").arg(k);
        if (k >= 1000 && k - 1000 > kMaxSlots) problems << QStringLiteral("文字列のインデックス№ %1 は範囲外です。").arg(k);
    }
    if (outCount > kMaxSlots || inCount > kMaxSlots) problems << QStringLiteral("フリーテキストが多すぎます。");
    if (!problems.isEmpty()) {
        layout.setRate(keepRate);
        showProblems(problems, true, named);
        if (problemsOut) *problemsOut = problems;
        out = EditLayout{};
        return false;
    }

    for (int n = 1; n <= layout.PunchNum(); ++n) {
        layout.setPunchNo(n);
        out.punches.emplace_back(mm(layout.PunchX()), mm(layout.PunchY()));
    }
    for (int i = 1; i <= layout.LiteralNum(); ++i) {
        layout.setLiteralNo(i);
        LiteralItem l;
        l.index = layout.LiteralNo_CD();
        l.text = layout.LiteralStr();
        l.format = layout.LiteralFormat();
        l.style.fontName = layout.LiteralFontNM();
        l.style.fontSize = layout.LiteralFontSize();
        l.style.bold = layout.LiteralFontBold();
        l.style.italic = layout.LiteralFontItalic();
        l.style.color = layout.LiteralFontColor();
        l.align = layout.LiteralAlign();
        l.rect = rectOf(layout.LiteralCorners());
        out.literals.push_back(l);
    }
    for (int d = 1; d <= layout.FrameNum(); ++d) {
        layout.setFrameCD(d);
        out.frames.push_back(rectOf(layout.FrameCorners()));
    }
    if (!out.frames.empty()) {
        layout.setFrameCD(1);
        const RectMm& f = out.frames.front();
        for (int m = 1; m <= layout.PicNum(); ++m) {
            layout.setPicNo(m);
            out.pictures.push_back(rectOf(layout.PicCorners(), f.left, f.top));
        }
        for (int m = 1; m <= layout.TextNum(); ++m) {
            layout.setTextNo(m);
            const int k = int(layout.TextIndex());
            if (!((k >= 1 && k <= kMaxTextBoxIndex) || (k > kTitleBase && k <= kTitleBase + kMaxTextBoxIndex))) continue;
            TextItem t;
            t.index = k;
            t.rect = rectOf(layout.TextCorners(), f.left, f.top);
            const double top = t.rect.top + f.top, left = t.rect.left + f.left;
            for (int r = 1; r <= layout.RowNum(); ++r) {
                layout.setRowNo(r);
                t.rows.push_back({mm(layout.Row_SX()) - left, mm(layout.Row_SY()) - top, mm(layout.Row_EX()) - left,
                                  mm(layout.Row_EY()) - top, layout.Row_XML()});
            }
            out.texts.push_back(std::move(t));
        }
    }
    layout.setRate(keepRate);
    problems = outOfRange(out);
    if (!problems.isEmpty()) {
        showProblems(problems, true, named);
        if (problemsOut) *problemsOut = problems;
        out = EditLayout{};
        return false;
    }

    try {
        readPicOptions(out, skipped);
        out.sheets = ReadLayoutSheets(out.layoutCode, out.lrType, 1);
        QStringList refused;
        out.header = ReadLayoutHeader(out.layoutCode, out.lrType, &refused);
        for (const QString& name : refused) skipped << QStringLiteral("固定画像のファイル名「") + name + QStringLiteral("」は使えません。");
        skipped << unusableHeaderPictures(out.header);
    } catch (const db::DbError& e) {
        MessageBoxEx(QStringLiteral("ＤＢ読込みエラー\r\n") + DbErrorText(e), MB_OK | MB_ICONWARNING, kCaption);
    }
    showProblems(skipped, false, named);
    if (problemsOut) *problemsOut = skipped;
    return true;
}

namespace {
// A refusal of the save itself (a Layout writer already told the user, or the test seam).
struct SaveRefused {};

void check(int table)
{
    if (g_fault && !g_fault(table))
        throw db::DbError(db::ErrDiskFull, QStringLiteral("テーブル %1 に書き込めません。").arg(table));
}
void ok(bool written)
{
    if (!written) throw SaveRefused{};
}

bool sizeRowExists(Layout& layout, qint16 sizeCode)
{
    QuorlanRecordset& rs = layout.recordset(layoutdb::Sizes);
    return rs && LayoutQuorlan().SeekRow(layoutdb::Sizes, rs, {sizeCode}) == QrOk && !rs->isEOF();
}

// A library made before the ratio table existed has none: its ratio rows are left out.
bool hasRatioTable()
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(46);
    const std::shared_ptr<db::Database> database = LayoutQuorlan().database(schema->database);
    return database && !database->findTable(schema->name).isEmpty();
}

// Every row of the layout in the user library: tables 2-8 through the Layout object's own
// recordsets, the header copy, tables and picture options directly. The paper size row is shared
// with every layout of that size and stays as it is.
void removeLayoutRows(Layout& layout, qint32 code, qint16 lr)
{
    for (const int table : {layoutdb::Layouts, layoutdb::Punches, layoutdb::Frames, layoutdb::Literals, layoutdb::Pictures,
                            layoutdb::Texts, layoutdb::Rows}) {
        QuorlanRecordset& rs = layout.recordset(table);
        if (!rs) throw db::DbError(db::ErrObjectClosed, QStringLiteral("テーブル %1 が開かれていません。").arg(table));
        if (LayoutQuorlan().SeekFirst(table, rs, {code, lr}) != QrOk) continue;
        // The layout's rows follow one another in key order: counted, then deleted together.
        const int codeField = rs->fieldIndex(col("レイアウトコード")), lrField = rs->fieldIndex(col("左右タイプ"));
        int count = 0;
        for (; !rs->isEOF() && rs->value(codeField).toInt() == code && rs->value(lrField).toInt() == lr; rs->moveNext()) ++count;
        if (count == 0 || LayoutQuorlan().SeekFirst(table, rs, {code, lr}) != QrOk) continue;
        rs->deleteRows(count);
    }
    for (const int table : {35, 36, 37, 38, 39, 40, 41, 50}) RowWriter(table, {}).removeLayout(code, lr);
    if (hasRatioTable()) RowWriter(46, {}).removeLayout(code, lr);
}

void writeAll(Layout& layout, const EditLayout& in, qint32 code)
{
    const qint16 lr = 1;
    check(layoutdb::Layouts);
    removeLayoutRows(layout, code, lr);
    if (!sizeRowExists(layout, in.paper.sizeCode)) {
        check(layoutdb::Sizes);
        ok(layout.Output_Size(in.paper.sizeCode, in.paper.sizeName, in.paper.portrait, qint32(qRound(in.paper.heightMm)),
                              qint32(qRound(in.paper.widthMm)), 10, 10, 10, 10));
    }
    // Every layout the editor saves is a user layout of group 3, also a copy of a template.
    ok(layout.Output_Layout(code, lr, kUserGroup, in.paper.sizeCode, in.name, qint16(in.frames.size()), in.centerX, in.centerY));
    check(layoutdb::Punches);
    qint16 p = 0;
    for (const auto& [x, y] : in.punches) ok(layout.Output_Punch(code, lr, ++p, x, y));
    check(layoutdb::Literals);
    for (const LiteralItem& l : in.literals)
        ok(layout.Output_Literal(code, lr, qint16(l.index), l.text, l.format, l.style.fontName, qint16(l.style.fontSize), l.style.bold,
                                 l.style.italic, l.style.color, qint16(l.align), cornersOf(l.rect)));
    check(35);
    WriteLayoutHeader(code, lr, in.header);
    // Writers of the tables written for every frame, kept for all frames.
    check(41);
    RowWriter lines(41, {col("レイアウトコード"), col("左右タイプ"), col("フレームコード"), col("インデックス№"), col("枠線有無")});
    check(46);
    std::optional<RowWriter> ratios;
    if (hasRatioTable())
        ratios.emplace(46, QStringList{col("レイアウトコード"), col("左右タイプ"), col("フレームコード"), col("インデックス№"), col("比率指定"),
                                       col("横比率")});
    RowWriter sheets = SheetWriter(), cells = SheetRowWriter();
    qint16 m = 0;
    for (const RectMm& f : in.frames) {
        ++m;
        check(layoutdb::Frames);
        ok(layout.Output_Frame(code, lr, m, cornersOf(f)));
        check(layoutdb::Texts);
        for (const TextItem& t : in.texts) {
            ok(layout.Output_Text(code, lr, m, qint16(t.index), qint16(t.rows.size()), cornersOf(t.rect)));
            // A row is written across its box from the left edge: at its lower edge in a text box,
            // at the bottom of a picture title.
            const bool title = t.index > kTitleBase;
            qint16 r = 0;
            for (const TextRow& row : t.rows) {
                const double y = title ? t.rect.height : row.startY;
                ok(layout.Output_TextLine(code, lr, m, qint16(t.index), ++r, 0, y, t.rect.width, y, 0, QStringLiteral(" "), qint16(row.xml)));
            }
        }
        check(layoutdb::Pictures);
        qint16 n = 0;
        for (const RectMm& pic : in.pictures) ok(layout.Output_Pic(code, lr, m, ++n, cornersOf(pic)));
        check(41);
        for (qint16 s = 1; s <= qint16(in.pictures.size()) && s <= kMaxSlots; ++s)
            lines.add({code, lr, m, s, in.picOptions[size_t(s)].frameLine ? -1 : 0});
        check(46);
        for (qint16 s = 1; ratios && s <= qint16(in.pictures.size()) && s <= kMaxSlots; ++s)
            ratios->add({code, lr, m, s, in.picOptions[size_t(s)].fixedRatio ? -1 : 0, double(in.picOptions[size_t(s)].ratio)});
        check(layoutdb::UserFrameSheets);
        WriteLayoutSheets(sheets, cells, code, lr, m, in.sheets);
    }
}
}  // namespace

bool SaveEditLayout(Layout& layout, const EditLayout& in, qint32 code)
{
    const std::shared_ptr<db::Database> database = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!database) {
        MessageBoxEx(QStringLiteral("ＤＢ書き込みエラー：\r\nテーブルのオープンに失敗しました"), MB_OK | MB_ICONWARNING, kCaption);
        return false;
    }
    if (layoutdb::isTemplateCode(code)) {  // the caller settles a user code first
        MessageBoxEx(QStringLiteral("ＤＢ書き込みエラー：\r\n参照専用レイアウトには保存できません。"), MB_OK | MB_ICONWARNING, kCaption);
        return false;
    }
    std::optional<db::Savepoint> save;
    try {
        save.emplace(*database);
        writeAll(layout, in, code);
        save->release();
        return true;
    } catch (const db::DbError& e) {
        // The engine's text (English, with its statement) is for the log, not for the user.
        qCWarning(lcLayoutEdit).noquote() << "saving layout" << code << "failed:" << e.message();
        MessageBoxEx(kSaveFailed, MB_OK | MB_ICONWARNING, kCaption);
    } catch (const SaveRefused&) {
        // The writer has shown its failure.
    }
    try {
        if (save && save->isActive()) save->rollback();
    } catch (const db::DbError& e) {
        qCWarning(lcLayoutEdit).noquote() << "taking back the save of layout" << code << "failed:" << e.message();
        MessageBoxEx(QStringLiteral("ＤＢ書き込みエラー\r\n保存の途中までの書き込みを取り消せませんでした。"), MB_OK | MB_ICONWARNING, kCaption);
    }
    // The library's own recordsets read rows the rollback took back.
    for (int t = layoutdb::Groups; t <= layoutdb::Rows; ++t)
        if (QuorlanRecordset& rs = layout.recordset(t)) rs->requery();
    return false;
}

}  // namespace layoutedit
