// Layout: the list of layouts, the current layout and its records.
#include "layout.h"
#include "argtext.h"

#include "layoutquorlan.h"
#include "messagebox.h"
#include "recordset.h"

#include <QHash>
#include <cmath>

namespace {
using layoutdb::kTwipsPerMm;

// Record numbers are 16-bit in the tables; anything beyond is no record of ours.
constexpr int kMaxRecordNumber = 32767;

// column: a string literal (its address keys the converted name).
QVariant value(const QuorlanRecordset& rs, const char* column)
{
    // A null recordset, or one standing before the first or past the last row, gives an invalid
    // QVariant. The typed readers below turn that into 0, 0.0 or an empty string, so a missing
    // value and a stored zero look the same to callers.
    if (!rs || rs->isEOF() || rs->isBOF()) return {};
    // The names are literals read row after row: each converted once (keyed by its address).
    thread_local QHash<const char*, QString> names;
    auto name = names.constFind(column);
    if (name == names.constEnd()) name = names.insert(column, QString::fromUtf8(column));
    try {
        return rs->value(*name);
    } catch (...) {
        return {};
    }
}
int intOf(const QuorlanRecordset& rs, const char* column) { return value(rs, column).toInt(); }
double dblOf(const QuorlanRecordset& rs, const char* column) { return value(rs, column).toDouble(); }
QString strOf(const QuorlanRecordset& rs, const char* column) { return value(rs, column).toString(); }
bool flagOf(const QuorlanRecordset& rs, const char* column) { return value(rs, column).toInt() != 0; }

// The eight corner columns as the layout program spells them (half-width letters).
Layout::Corners cornersOf(const QuorlanRecordset& rs)
{
    Layout::Corners c;
    c.ulx = dblOf(rs, "左上X座標");
    c.uly = dblOf(rs, "左上Y座標");
    c.dlx = dblOf(rs, "左下X座標");
    c.dly = dblOf(rs, "左下Y座標");
    c.drx = dblOf(rs, "右下X座標");
    c.dry = dblOf(rs, "右下Y座標");
    c.urx = dblOf(rs, "右上X座標");
    c.ury = dblOf(rs, "右上Y座標");
    return c;
}

Layout::Corners shifted(const Layout::Corners& c, double dx, double dy, double factor)
{
    // The offset is added before scaling, so dx and dy must be in the unit of c: 10 with offset 5
    // and factor 2 gives 30.
    return {(c.ulx + dx) * factor, (c.uly + dy) * factor, (c.dlx + dx) * factor, (c.dly + dy) * factor,
            (c.drx + dx) * factor, (c.dry + dy) * factor, (c.urx + dx) * factor, (c.ury + dy) * factor};
}

// Checked before at(), where a negative number would become a huge size_t and a large one would
// grow the vector without limit.
bool inRange(int n) { return n >= 0 && n <= kMaxRecordNumber; }

template <typename T>
T& at(std::vector<T>& v, int n)
{
    // Gaps are filled with default elements: n = 3 on a vector of size 1 makes four, with 1 and 2
    // empty. Growing may move the elements, so a reference from an earlier call on the same vector
    // must not be used after the next one.
    if (int(v.size()) <= n) v.resize(size_t(n) + 1);
    return v[size_t(n)];
}

// Positions rs on the first row at or after keys; true while a row is there.
bool seekFirst(int table, QuorlanRecordset& rs, const QVariantList& keys)
{
    // True does not mean that the keys match, since a missing key lands on the next greater one.
    // Callers therefore compare the key columns of each row and break at the first that differs.
    return rs && LayoutQuorlan().SeekFirst(table, rs, keys) == QrOk && !rs->isEOF();
}
// The loops below call this in their while condition, so a continue in the body still advances to
// the next row.
bool next(int table, QuorlanRecordset& rs) { return LayoutQuorlan().MoveRecord(table, QrMoveNext, rs) == QrOk; }
}  // namespace

// --- list -------------------------------------------------------------------------------------

int Layout::GetLayoutNM(QStringList& names, int version)
{
    m_free = 0;
    // Any other version leaves names and the list as they were; only m_free has been cleared by
    // then.
    if (version != 1) return 0;
    m_list.clear();
    QStringList out;
    int n = 0;
    // Templates come first, then user layouts. A table that cannot be read or is empty is skipped
    // and the other one is still listed.
    for (const int table : {layoutdb::Layouts + layoutdb::kTemplateOffset, int(layoutdb::Layouts)}) {
        QuorlanRecordset& rs = recordset(table);
        const bool templates = table != layoutdb::Layouts;
        if (!rs || LayoutQuorlan().MoveRecord(table, QrMoveFirst, rs) != QrOk) continue;
        do {
            const qint32 code = intOf(rs, "レイアウトコード");
            // A row counts only if its code belongs to the kind of table it stands in.
            if (templates != layoutdb::isTemplateCode(code)) continue;
            ListEntry e;
            e.LayoutCD = code;
            e.LRType = qint16(intOf(rs, "左右タイプ"));
            e.GroupCD = qint16(intOf(rs, "グループコード"));
            e.SizeCD = qint16(intOf(rs, "サイズコード"));
            e.LayoutNM = strOf(rs, "レイアウト名");
            e.FrameNum = qint16(intOf(rs, "フレーム数"));
            e.CenterX = dblOf(rs, "センターＸ座標") * kTwipsPerMm;
            e.CenterY = dblOf(rs, "センターＹ座標") * kTwipsPerMm;
            // m_list and the names grow together, so a position in names is the index that
            // SetLayout and CheckLayoutRecords expect.
            m_list.push_back(e);
            out << e.LayoutNM;
            m_endCD = code;
            // Takes the list position of a user layout whose code lies above kFirstUserCode. With
            // templates at 0 to 6, kFirstUserCode itself at 7 and a higher code at 8, m_free
            // becomes 8 and later rows leave it alone.
            if (!templates && m_free == 0 && code > layoutdb::kFirstUserCode) m_free = n;
            ++n;
        } while (next(table, rs));
    }
    names = out;
    m_endCnt = n;
    return n;
}

bool Layout::SetLayout(int index)
{
    // Only selects: the code and left/right type set here are the keys LoadLayoutData reads by. A
    // refused index keeps the previous selection. GetLayoutNM rebuilds the list without touching
    // m_listIndex, so select again after it.
    if (index < 0 || index >= int(m_list.size())) return false;
    m_layoutCD = m_list[size_t(index)].LayoutCD;
    m_lrType = m_list[size_t(index)].LRType;
    m_listIndex = index;
    return true;
}

const Layout::ListEntry& Layout::entry() const
{
    static const ListEntry none;
    return m_listIndex >= 0 && m_listIndex < int(m_list.size()) ? m_list[size_t(m_listIndex)] : none;
}

int Layout::Layout_CD_Cnt(qint32 code, int version)
{
    const bool user = code > 99;
    const int table = user ? int(layoutdb::Layouts) : layoutdb::Layouts + layoutdb::kTemplateOffset;
    QuorlanRecordset& rs = recordset(table);
    // User layouts count from 7 and templates from 0, and rows outside group 1 count only for
    // version 1. For user codes 100, 101 and 102 with 101 in another group, code 102 gives 9 for
    // version 1 and 8 otherwise. A code that is not found gives 0, as does the first template.
    int counter = user ? 7 : 0, result = 0;
    if (!rs || LayoutQuorlan().MoveRecord(table, QrMoveFirst, rs) != QrOk) return 0;
    do {
        if (intOf(rs, "グループコード") != 1 && version != 1) continue;
        if (intOf(rs, "レイアウトコード") == code) result = counter;
        ++counter;
    } while (next(table, rs));
    return result;
}

// --- loading ----------------------------------------------------------------------------------

bool Layout::readSize(qint16 sizeCD)
{
    QuorlanRecordset& rs = recordset(layoutdb::Sizes);
    // On failure the members keep the values of the size read before, so callers that care must
    // look at the result.
    if (!rs || LayoutQuorlan().SeekRow(layoutdb::Sizes, rs, {sizeCD}) != QrOk || rs->isEOF()) return false;
    m_sizeCD = qint16(intOf(rs, "サイズコード"));
    m_sizeNM = strOf(rs, "サイズ名");
    m_paperStyle = qint16(intOf(rs, "向き"));
    // Height and width are rounded to whole millimetres first and the twips below are made from
    // the rounded value, so 210.4 mm counts as 210 in both units. The margins are converted
    // unrounded.
    m_heightMm = qint32(std::lround(dblOf(rs, "縦サイズ")));
    m_widthMm = qint32(std::lround(dblOf(rs, "横サイズ")));
    // Twips are whole numbers, halves to the even one.
    auto twips = [](double mm) { return qint32(std::nearbyint(mm * kTwipsPerMm)); };
    m_marginU = twips(dblOf(rs, "上余白"));
    m_marginD = twips(dblOf(rs, "下余白"));
    m_marginL = twips(dblOf(rs, "左余白"));
    m_marginR = twips(dblOf(rs, "右余白"));
    m_paperV = twips(m_heightMm);
    m_paperH = twips(m_widthMm);
    return true;
}

void Layout::setLoad_Size(qint16 sizeCD) { readSize(sizeCD); }

void Layout::setSizeHV_Chk(int style)
{
    // Style 0 wants the height to be at least the width, any other style the reverse. A sheet 210
    // high and 297 wide becomes 297 by 210 for style 0 and stays as it is for style 1. Millimetres
    // and twips are swapped together so that they keep describing the same sheet.
    const bool swap = style == 0 ? m_heightMm < m_widthMm : m_heightMm > m_widthMm;
    if (swap) {
        std::swap(m_heightMm, m_widthMm);
        std::swap(m_paperV, m_paperH);
    }
    // Stored one below the argument: 0 becomes -1 and 1 becomes 0.
    m_paperStyle = qint16(style - 1);
}

bool Layout::CalcRate(double realHeight)
{
    // A paper height of 0 would divide by zero, so the old rate stays. The height must be final
    // before this call, because a later swap in setSizeHV_Chk does not recalculate the rate. With
    // m_paperV at 16000, a real height of 8000 gives 0.5.
    if (m_paperV == 0) return false;
    m_rate = realHeight / m_paperV;
    return true;
}

void Layout::GetLiteralRec()
{
    m_litHead = m_litFoot = m_litOut = m_litIn = 0;
    // Element 0 is a filler, so literals count from 1 and position 0 can mean "none found" in the
    // four members above.
    m_literals.assign(1, LiteralRec{});
    const int table = tableOf(layoutdb::Literals);
    QuorlanRecordset& rs = recordset(table);
    if (!seekFirst(table, rs, {m_layoutCD, m_lrType})) return;
    do {
        // Rows come in key order, so the first one of another layout or type ends the search.
        if (intOf(rs, "レイアウトコード") != m_layoutCD || intOf(rs, "左右タイプ") != m_lrType) break;
        LiteralRec l;
        l.layoutCD = m_layoutCD;
        l.lrType = m_lrType;
        l.index = intOf(rs, "インデックス№");
        l.text = strOf(rs, "文字列");
        l.format = strOf(rs, "編集文字列");
        l.fontName = strOf(rs, "フォント名");
        l.fontSize = intOf(rs, "フォントサイズ");
        l.bold = flagOf(rs, "フォントBold");
        l.italic = flagOf(rs, "フォントItalic");
        l.color = intOf(rs, "フォントカラー");
        l.align = intOf(rs, "配置タイプ");
        l.c = shifted(cornersOf(rs), 0, 0, kTwipsPerMm);
        m_literals.push_back(l);
        // Each member takes the position of the first row in its index range. Rows with indexes 1,
        // 2, 11 and 100 give head 1, foot 3, out 4 and in 0.
        const double n = double(m_literals.size() - 1);
        if (l.index >= 1 && l.index <= 10 && m_litHead == 0) m_litHead = n;
        else if (l.index >= 11 && l.index <= 99 && m_litFoot == 0) m_litFoot = n;
        else if (l.index >= 100 && l.index <= 999 && m_litOut == 0) m_litOut = n;
        else if (l.index >= 1000 && m_litIn == 0) m_litIn = n;
    } while (next(table, rs));
}

void Layout::readPictures(FrameRec& f, int frameCode)
{
    const int table = tableOf(layoutdb::Pictures);
    QuorlanRecordset& rs = recordset(table);
    f.pic.assign(1, Corners{});
    if (!seekFirst(table, rs, {m_layoutCD, m_lrType, qint16(frameCode)})) return;
    do {
        if (intOf(rs, "レイアウトコード") != m_layoutCD || intOf(rs, "左右タイプ") != m_lrType || intOf(rs, "フレームコード") != frameCode)
            break;
        const int i = intOf(rs, "インデックス№");
        if (!inRange(i)) continue;
        // The table holds picture corners in millimetres from the frame's upper left corner, so
        // f.c must be filled before this call. The result is in twips from the paper's corner.
        at(f.pic, i) = shifted(cornersOf(rs), f.c.ulx, f.c.uly, kTwipsPerMm);
    } while (next(table, rs));
}

void Layout::readTexts(FrameRec& f, int frameCode)
{
    // Cleared for each frame, or one without an index up to 10 would keep the value of the frame
    // before it.
    m_textTextEnd = 0;
    const int table = tableOf(layoutdb::Texts);
    QuorlanRecordset& rs = recordset(table);
    f.text.assign(1, TextBoxRec{});
    const bool found = seekFirst(table, rs, {m_layoutCD, m_lrType, qint16(frameCode)});
    // Only the layout code is compared here. If the seek lands on another frame of the same
    // layout, the loop below breaks at once and text keeps just element 0.
    if (!found || intOf(rs, "レイアウトコード") != m_layoutCD) {
        f.text.resize(101);  // a frame without text boxes: indexes 0 to 100, all empty
        return;
    }
    const int rowTable = tableOf(layoutdb::Rows);
    QuorlanRecordset& rows = recordset(rowTable);
    do {
        if (intOf(rs, "レイアウトコード") != m_layoutCD || intOf(rs, "左右タイプ") != m_lrType || intOf(rs, "フレームコード") != frameCode)
            break;
        const int i = intOf(rs, "インデックス№");
        if (!inRange(i)) continue;
        if (i <= 10) m_textTextEnd = i;
        TextBoxRec& t = at(f.text, i);
        t.index = i;
        t.rows = intOf(rs, "行数");
        // Unlike pictures, text boxes stay in millimetres: the underlines below add to these
        // corners before scaling, and TextCorners converts to twips later.
        t.c = shifted(cornersOf(rs), f.c.ulx, f.c.uly, 1.0);
        t.row.assign(1, RowRec{});
        if (!seekFirst(rowTable, rows, {m_layoutCD, m_lrType, qint16(frameCode), qint16(i)})) continue;
        do {
            if (intOf(rows, "レイアウトコード") != m_layoutCD || intOf(rows, "左右タイプ") != m_lrType ||
                intOf(rows, "フレームコード") != frameCode || intOf(rows, "インデックス№") != i)
                break;
            const int r = intOf(rows, "行№");
            if (!inRange(r)) continue;
            RowRec& row = at(t.row, r);
            // Underlines are relative to their text box, whose corner already includes the
            // frame's. Frame at 20, box at 5 and line at 2 give 27 mm, then twips.
            row.sx = (dblOf(rows, "下線開始X座標") + t.c.ulx) * kTwipsPerMm;
            row.sy = (dblOf(rows, "下線開始Y座標") + t.c.uly) * kTwipsPerMm;
            row.ex = (dblOf(rows, "下線終了X座標") + t.c.ulx) * kTwipsPerMm;
            row.ey = (dblOf(rows, "下線終了Y座標") + t.c.uly) * kTwipsPerMm;
            row.xml = intOf(rows, "ＸＭＬ連携");
        } while (next(rowTable, rows));
    } while (next(table, rs));
}

void Layout::LoadLayoutData()
{
    // The paper size and frame count come from the list entry and the other records from the code
    // and type, so SetLayout must have succeeded first.
    m_paperFound = readSize(entry().SizeCD);

    m_punch.assign(1, {0.0, 0.0});
    m_punchNum = 0;
    const int punchTable = tableOf(layoutdb::Punches);
    QuorlanRecordset& punches = recordset(punchTable);
    if (seekFirst(punchTable, punches, {m_layoutCD, m_lrType})) {
        do {
            if (intOf(punches, "レイアウトコード") != m_layoutCD || intOf(punches, "左右タイプ") != m_lrType) break;
            const int n = intOf(punches, "パンチ№");
            if (!inRange(n)) continue;
            at(m_punch, n) = {dblOf(punches, "パンチX座標") * kTwipsPerMm, dblOf(punches, "パンチY座標") * kTwipsPerMm};
            // The highest punch number, not the count of rows, since it is the limit setPunchNo
            // tests: numbers 1 and 3 give 3, with an empty punch at 2.
            m_punchNum = std::max(m_punchNum, n);
        } while (next(punchTable, punches));
    }

    GetLiteralRec();

    m_frames.assign(1, FrameRec{});
    const int frameTable = tableOf(layoutdb::Frames);
    QuorlanRecordset& frames = recordset(frameTable);
    if (seekFirst(frameTable, frames, {m_layoutCD, m_lrType})) {
        do {
            if (intOf(frames, "レイアウトコード") != m_layoutCD || intOf(frames, "左右タイプ") != m_lrType) break;
            const int c = intOf(frames, "フレームコード");
            if (!inRange(c)) continue;
            // The reference stays valid through both reads below, because they resize only the
            // vectors inside this frame and not m_frames.
            FrameRec& f = at(m_frames, c);
            // Tells a stored frame from the empty ones at() creates to fill gaps in the codes.
            f.present = true;
            f.c = cornersOf(frames);
            readPictures(f, c);
            readTexts(f, c);
        } while (next(frameTable, frames));
    }

    // The count is the one stated in the layout's list row, not the number of frames just read;
    // CheckLayoutRecords reports when the two differ.
    m_frameNum = entry().FrameNum;
    m_punchNo = m_literalNo = m_frameCD = 1;
    // The picture, text and row limits are taken from frame 1 and setFrameCD does not renew them.
    // For a frame with fewer records the getters check the real vector sizes and return empty
    // values.
    const FrameRec* first = m_frames.size() > 1 ? &m_frames[1] : nullptr;
    m_picNum = first && !first->pic.empty() ? int(first->pic.size()) - 1 : 0;
    m_textNum = first && !first->text.empty() ? int(first->text.size()) - 1 : 0;
    m_rowLimit = 0;
    // The largest row count among the text boxes of frame 1: boxes with 2, 5 and 3 rows give 5.
    if (first)
        for (int i = 0; i <= TextNum() && i < int(first->text.size()); ++i) m_rowLimit = std::max(m_rowLimit, first->text[size_t(i)].rows);
    m_picNo = m_textNo = m_rowNo = 1;
}

// --- cursors ----------------------------------------------------------------------------------

bool Layout::refuseCursor(const char* kind, int value, int count)
{
    // Shows the condition that failed, such as (5 <= 3). The result is false in every case, so a
    // setter can return it directly and leave its cursor unchanged.
    MessageBoxEx(QString::fromUtf8(kind) + QStringLiteral("\r\n(") + QString::number(value) + QStringLiteral(" <= ") +
                     QString::number(count) + QLatin1Char(')'),
                 MB_OK | MB_ICONERROR, QStringLiteral("Layout.cls"));
    return false;
}

bool Layout::setFrameCD(int v)
{
    // The cursor setters test only the upper limit. Zero and negative values are stored, and the
    // lookups below check the lower bound before indexing.
    if (v > m_frameNum) return refuseCursor("フレームコード設定エラー", v, m_frameNum);
    m_frameCD = v;
    return true;
}
bool Layout::setPicNo(int v)
{
    if (v > m_picNum) return refuseCursor("画像インデックス№設定エラー", v, m_picNum);
    m_picNo = v;
    return true;
}
bool Layout::setTextNo(int v)
{
    if (v > m_textNum) return refuseCursor("テキストインデックス№設定エラー", v, m_textNum);
    m_textNo = v;
    return true;
}
bool Layout::setRowNo(int v)
{
    // The limit is that of the fullest text box, so a number accepted here may exceed the rows of
    // the current box; row() then returns null.
    if (v > m_rowLimit) return refuseCursor("行№設定エラー", v, m_rowLimit);
    m_rowNo = v;
    return true;
}
bool Layout::setPunchNo(int v)
{
    if (v > m_punchNum) return refuseCursor("パンチ№設定エラー", v, m_punchNum);
    m_punchNo = v;
    return true;
}
bool Layout::setLiteralNo(int v)
{
    if (v > LiteralNum()) return refuseCursor("固定文字列№設定エラー", v, LiteralNum());
    m_literalNo = v;
    return true;
}

const Layout::FrameRec* Layout::frame() const
{
    // The pointer refers into m_frames and is valid until LoadLayoutData fills it anew. It can be
    // a gap frame with present unset.
    return m_frameCD >= 0 && m_frameCD < int(m_frames.size()) ? &m_frames[size_t(m_frameCD)] : nullptr;
}
const Layout::TextBoxRec* Layout::textBox() const
{
    const FrameRec* f = frame();
    // Builds on frame(), as row() builds on this, so a bad cursor at an outer level gives null at
    // the inner ones too.
    return f && m_textNo >= 0 && m_textNo < int(f->text.size()) ? &f->text[size_t(m_textNo)] : nullptr;
}
const Layout::RowRec* Layout::row() const
{
    const TextBoxRec* t = textBox();
    return t && m_rowNo >= 0 && m_rowNo < int(t->row.size()) ? &t->row[size_t(m_rowNo)] : nullptr;
}
const Layout::LiteralRec& Layout::literal() const
{
    static const LiteralRec none;
    return m_literalNo >= 0 && m_literalNo < int(m_literals.size()) ? m_literals[size_t(m_literalNo)] : none;
}

int Layout::RowNum() const
{
    const TextBoxRec* t = textBox();
    return t ? t->rows : 0;
}
double Layout::PunchX() const
{
    return m_punchNo >= 0 && m_punchNo < int(m_punch.size()) ? m_punch[size_t(m_punchNo)].first * m_rate : 0;
}
double Layout::PunchY() const
{
    return m_punchNo >= 0 && m_punchNo < int(m_punch.size()) ? m_punch[size_t(m_punchNo)].second * m_rate : 0;
}
Layout::Corners Layout::FrameCorners() const
{
    const FrameRec* f = frame();
    // Frames are kept in millimetres, so the twips factor is applied here together with the rate.
    return f ? shifted(f->c, 0, 0, kTwipsPerMm * m_rate) : Corners{};
}
Layout::Corners Layout::PicCorners() const
{
    const FrameRec* f = frame();
    if (!f || m_picNo < 0 || m_picNo >= int(f->pic.size())) return {};
    // Already in twips since readPictures, so only the rate is applied; the same holds for
    // punches, underlines and literals.
    return shifted(f->pic[size_t(m_picNo)], 0, 0, m_rate);
}
Layout::Corners Layout::TextCorners() const
{
    const TextBoxRec* t = textBox();
    return t ? shifted(t->c, 0, 0, kTwipsPerMm * m_rate) : Corners{};
}
double Layout::TextIndex() const
{
    const TextBoxRec* t = textBox();
    return t ? t->index : 0;
}
double Layout::Row_SX() const { return row() ? row()->sx * m_rate : 0; }
double Layout::Row_SY() const { return row() ? row()->sy * m_rate : 0; }
double Layout::Row_EX() const { return row() ? row()->ex * m_rate : 0; }
double Layout::Row_EY() const { return row() ? row()->ey * m_rate : 0; }
int Layout::Row_XML() const { return row() ? row()->xml : 0; }
// Twips at full paper size, independent of CalcRate; LiteralCorners2 gives the same corners scaled
// by the rate.
Layout::Corners Layout::LiteralCorners() const { return literal().c; }
Layout::Corners Layout::LiteralCorners2() const { return shifted(literal().c, 0, 0, m_rate); }

// --- consistency ------------------------------------------------------------------------------

QStringList Layout::CheckLayoutRecords(int index)
{
    QStringList problems;
    // An index outside the list gives an empty result, just like a layout without problems. The
    // check reads by the entry's own keys and leaves the current selection and loaded records
    // alone.
    if (index < 0 || index >= int(m_list.size())) return problems;
    const ListEntry& e = m_list[size_t(index)];
    QuorlanRecordset& sizes = recordset(layoutdb::Sizes);
    // Both stay 0 when the size row is missing, which turns off the position test below; the frame
    // count is still compared.
    double width = 0, height = 0;
    if (!sizes || LayoutQuorlan().SeekRow(layoutdb::Sizes, sizes, {e.SizeCD}) != QrOk || sizes->isEOF()) {
        problems << QStringLiteral("用紙サイズ(サイズコード %1)がありません。").arg(e.SizeCD);
    } else {
        height = dblOf(sizes, "縦サイズ");
        width = dblOf(sizes, "横サイズ");
        if (height <= 0 || width <= 0) problems << QStringLiteral("用紙サイズ(サイズコード %1)の大きさが正しくありません。").arg(e.SizeCD);
    }
    constexpr double kSlack = 0.5;  // millimetres of rounding the editors leave
    auto outside = [&](const Corners& c, double left, double top, double right, double bottom) {
        // One corner beyond an edge by more than the slack is enough. On paper 210 wide, x = 210.4
        // passes and 210.6 is outside.
        const double xs[] = {c.ulx, c.dlx, c.drx, c.urx}, ys[] = {c.uly, c.dly, c.dry, c.ury};
        for (double x : xs)
            if (x < left - kSlack || x > right + kSlack) return true;
        for (double y : ys)
            if (y < top - kSlack || y > bottom + kSlack) return true;
        return false;
    };
    // The table is chosen by the entry's code, because the layout being checked need not be the
    // current one.
    const int frameTable = layoutdb::tableFor(layoutdb::Frames, e.LayoutCD);
    QuorlanRecordset& frames = recordset(frameTable);
    int frameCount = 0;
    if (seekFirst(frameTable, frames, {e.LayoutCD, e.LRType})) {
        do {
            if (intOf(frames, "レイアウトコード") != e.LayoutCD || intOf(frames, "左右タイプ") != e.LRType) break;
            // Counted before the position test, so a frame off the paper is reported there and
            // still counts towards the total.
            ++frameCount;
            const Corners c = cornersOf(frames);
            if (width > 0 && height > 0 && outside(c, 0, 0, width, height))
                problems << QStringLiteral("フレーム%1が用紙の外にあります。").arg(intOf(frames, "フレームコード"));
        } while (next(frameTable, frames));
    }
    if (frameCount != e.FrameNum)
        problems << QStringLiteral("フレーム数(%1)とフレームの登録数(%2)が一致しません。").arg(rz::argText(e.FrameNum), rz::argText(frameCount));
    return problems;
}
