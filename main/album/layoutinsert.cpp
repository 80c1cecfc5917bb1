// CLayoutInserter, the decision on a copied layout: the checks against page 1 and the search
// for an equal layout the album already holds.
#include "layoutinsert.h"

#include "layoutcache.h"
#include "layoutrowloader.h"
#include "messagebox.h"
#include "stringtable.h"

#include <algorithm>

namespace {
// The static local runs the registration once, on the first call. decide calls this before
// anything can show one of these texts.
void registerTexts()
{
    static const bool done = [] {
        StringTable::add({
            {CLayoutInserter::IDS_HEADER_DIFFERS, "ヘッダーが違うので挿入できません。"},
            {CLayoutInserter::IDS_PAPER_DIFFERS, "用紙サイズが違うので挿入できません。"},
            {CLayoutInserter::IDS_XML_LINK_DIFFERS, "XML連携設定が異なります。\n挿入を行うと、挿入先の設定に変更されます。\nよろしいですか？"},
        });
        return true;
    }();
    Q_UNUSED(done);
}

// Compares row by row in list order, so the same rows in another order count as different. The
// size test comes first because std::equal takes its length from the first list alone and would
// run past a shorter second one.
template <class Record, class Equal>
bool equalRows(const QList<Record>& a, const QList<Record>& b, Equal equal)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), equal);
}

template <class Record>
bool equalRows(const QList<Record>& a, const QList<Record>& b)
{
    return equalRows(a, b, [](const Record& x, const Record& y) { return x == y; });
}

// Keeps the rows in their original order, which equalRows depends on.
template <class Record, class Pred>
QList<Record> only(const QList<Record>& rows, Pred pred)
{
    QList<Record> out;
    for (const Record& r : rows)
        if (pred(r)) out.append(r);
    return out;
}

// The layout code is left out here and in the two comparisons below, since a copy always carries a
// code of its own.
bool framesEqual(const CFrameCrdInfo& a, const CFrameCrdInfo& b)
{
    return a.leftRight == b.leftRight && a.frameCode == b.frameCode && a.corners == b.corners;
}

bool tableSlotsEqual(const CFrameSheetCrdInfo& a, const CFrameSheetCrdInfo& b)
{
    return a.leftRight == b.leftRight && a.frameCode == b.frameCode && a.tableNo == b.tableNo && a.titleWidth == b.titleWidth &&
           a.rowCount == b.rowCount && a.border == b.border && a.font == b.font && a.corners == b.corners &&
           a.borderWidth == b.borderWidth && a.borderColour == b.borderColour && a.borderLineStyle == b.borderLineStyle;
}

// Text rows as lines: everything but the XML link setting.
bool rowLinesEqual(const CRowCrdInfo& a, const CRowCrdInfo& b)
{
    return a.leftRight == b.leftRight && a.frameCode == b.frameCode && a.indexNo == b.indexNo && a.rowNo == b.rowNo &&
           a.underlineStart == b.underlineStart && a.underlineEnd == b.underlineEnd;
}
}  // namespace

// Returns the copy's code when it is kept, the code of an equal older layout, 2 when the user
// declined, or -1 when page 1 refuses it. New codes start at 101, so 2 cannot be taken for one of
// them.
int CLayoutInserter::decide(qint32 code, int& asked, bool checkPageOne)
{
    registerTexts();
    // An album without pages has nothing to clash with: the copy is kept at once, without a search
    // for an equal layout.
    if (!m_side.pageCount || m_side.pageCount() <= 0) return code;
    if (checkPageOne) {
        const qint32 first = m_side.pageLayout ? m_side.pageLayout(1) : 0;
        Failure refusal = NoFailure;
        // The paper is compared only once the header matches, so the user sees a single message
        // even if both differ.
        if (!HeaderMatches(code, first)) refusal = HeaderDiffers;
        else if (!PaperMatches(code, first)) refusal = PaperDiffers;
        if (refusal == HeaderDiffers) {
            // The refusal alone leaves the user guessing: the album's header is named, and the way
            // to a page the album takes.
            CLayoutAllInfo pageOne;
            m_cache.LoadLayoutAllInfo(first, pageOne);
            QString name;
            // Takes the first name that is not blank; if there is none, the advice is worded
            // without a name.
            for (const CHeaderSetInfo& h : std::as_const(pageOne.headers))
                if (h.leftRight >= 1 && name.isEmpty()) name = h.headerName.trimmed();
            const QString advice =
                name.isEmpty() ? QStringLiteral("\nこのアルバムのページと同じヘッダーのレイアウトを選んでください。")
                               : QStringLiteral("\nこのアルバムのページのヘッダーは「%1」です。\nヘッダーが「%1」のレイアウトを選べば挿入できます。").arg(name);
            MessageBoxEx(StringTable::text(IDS_HEADER_DIFFERS) + advice, MB_OK | MB_ICONWARNING);
        } else if (refusal == PaperDiffers) {
            MessageBoxId(IDS_PAPER_DIFFERS, MB_OK | MB_ICONWARNING);
        }
        if (refusal != NoFailure) {
            removeCopy(code);
            return fail(refusal);
        }
    }
    const int same = FindSameLayout(code, asked);
    // A declined copy and a copy an older layout stands for are not kept.
    if (same != code) removeCopy(code);
    return same;
}

// With item prefix P, "P_AH10110203.png" of layout 101 and "P_AH10210203.png" of layout 102 both
// give the key "10203.png" behind a \x01 mark. The mark keeps such a key from equalling a picture
// whose stored name really is "10203.png".
QString CLayoutInserter::pictureKey(const CStaticPicInfo& picture) const
{
    // The album names its copy of a header picture after the layout code; two copies of one
    // picture differ only there.
    const QString own = m_side.itemPrefix + QStringLiteral("_AH") + QStringLiteral("%1").arg(picture.layoutCode, 3, 10, QLatin1Char('0'));
    if (picture.fileName.startsWith(own)) return QStringLiteral("\x01") + picture.fileName.mid(own.size());
    return picture.fileName;
}

// Serves both the check against page 1 and the search for an equal layout. Both layouts are loaded
// from the album's tables, so the copy must be written completely before this is called.
int CLayoutInserter::HeaderMatches(qint32 newCode, qint32 otherCode)
{
    CLayoutAllInfo n, o;
    m_cache.LoadLayoutAllInfo(newCode, n);
    m_cache.LoadLayoutAllInfo(otherCode, o);
    const auto fromFirstType = [](const CHeaderSetInfo& h) { return h.leftRight >= 1; };
    const QList<CHeaderSetInfo> newHeaders = only(n.headers, fromFirstType);
    const QList<CHeaderSetInfo> otherHeaders = only(o.headers, fromFirstType);
    // If either side has no header row of type 1 or above, the headers count as matching and the
    // tables, cells and pictures are not looked at.
    if (newHeaders.isEmpty() || otherHeaders.isEmpty()) return 1;
    for (const CHeaderSetInfo& h : otherHeaders)
        if (!(h == newHeaders.first())) return 0;
    // Once the table lists are equal, walking the tables of one side below covers those of the
    // other.
    if (!equalRows(n.headerTables, o.headerTables)) return 0;
    for (const CSheetCrdInfo& t : std::as_const(o.headerTables)) {
        const auto ofTable = [&t](const CCellInfo& c) { return c.headerNo == t.headerNo && c.tableNo == t.tableNo; };
        if (!equalRows(only(n.headerCells, ofTable), only(o.headerCells, ofTable))) return 0;
    }
    return equalRows(n.headerPictures, o.headerPictures, [this](const CStaticPicInfo& a, const CStaticPicInfo& b) {
               return a.leftRight == b.leftRight && a.headerNo == b.headerNo && a.indexNo == b.indexNo && a.corners == b.corners &&
                      pictureKey(a) == pictureKey(b);
           })
               ? 1
               : 0;
}

// Looks only at the rows of left-right type 1; if either layout has none, the papers count as
// different.
int CLayoutInserter::PaperMatches(qint32 newCode, qint32 otherCode)
{
    CLayoutInfoTable& t = m_cache.m_layouts;
    CLayoutInfo n, o;
    if (!t.SeekEqual({newCode, qint16(1)})) return 0;
    t.ReadRecord(n);
    if (!t.SeekEqual({otherCode, qint16(1)})) return 0;
    t.ReadRecord(o);
    // Size codes above 100 are brought down by 100, so 103 and 3 are the same paper, while 100
    // stays 100.
    const auto base = [](qint16 size) { return size > 100 ? qint16(size - 100) : size; };
    return base(n.sizeCode) == base(o.sizeCode) ? 1 : 0;
}

// Returns 0 when the lines differ, 1 when they match and 2 when the user declines the change of
// XML link setting.
int CLayoutInserter::textRowsMatch(const CLayoutAllInfo& a, const CLayoutAllInfo& b, qint16 leftRight, qint16 frame, qint16 area,
                                   int& asked)
{
    const auto ofArea = [&](const CRowCrdInfo& r) { return r.leftRight == leftRight && r.frameCode == frame && r.indexNo == area; };
    const QList<CRowCrdInfo> ra = only(a.textRows, ofArea), rb = only(b.textRows, ofArea);
    if (!equalRows(ra, rb, rowLinesEqual)) return 0;
    for (qsizetype i = 0; i < ra.size(); ++i) {
        if (ra[i].xmlLink == rb[i].xmlLink) continue;
        // Once the question has been put, further differences in the setting count as accepted.
        // The flag belongs to the caller, so it holds across areas, frames and layouts.
        if (asked) return 1;
        asked = 1;
        return MessageBoxId(IDS_XML_LINK_DIFFERS, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 2;
    }
    return 1;
}

// Uses the same results as textRowsMatch and passes a 2 straight up. Walking the frames of b is
// enough because FindSameLayout has already found both frame lists equal.
int CLayoutInserter::frameContentsMatch(const CLayoutAllInfo& a, const CLayoutAllInfo& b, int& asked)
{
    for (const CFrameCrdInfo& f : b.frames) {
        const auto ofFrame = [&f](const auto& r) { return r.leftRight == f.leftRight && r.frameCode == f.frameCode; };
        if (!equalRows(only(a.pictureSlots, ofFrame), only(b.pictureSlots, ofFrame))) return 0;
        const QList<CTextCrdInfo> ta = only(a.textSlots, ofFrame), tb = only(b.textSlots, ofFrame);
        if (!equalRows(ta, tb)) return 0;
        for (const CTextCrdInfo& t : tb) {
            const int rows = textRowsMatch(a, b, f.leftRight, f.frameCode, t.indexNo, asked);
            if (rows != 1) return rows;
        }
        if (!equalRows(only(a.tableSlots, ofFrame), only(b.tableSlots, ofFrame), tableSlotsEqual)) return 0;
    }
    return 1;
}

// Compares the copy with each older layout in key order. With 101 and 102 in the album and the
// copy at 103, both are tried before the loop reaches 103 and returns it. If the copy itself
// cannot be loaded, it is kept.
int CLayoutInserter::FindSameLayout(qint32 newCode, int& asked)
{
    CLayoutAllInfo n;
    if (!m_cache.LoadLayoutAllInfo(newCode, n)) return newCode;
    // The album's layout codes in key order; the comparisons below move the table.
    QList<qint32> codes;
    CLayoutInfoTable& t = m_cache.m_layouts;
    for (bool more = t.MoveFirst(); more && !t.IsEOF(); more = t.MoveNext()) {
        qint32 code = 0;
        // A code can have one row per left-right type, so repeats are skipped.
        if (t.GetLong(QStringLiteral("レイアウトコード"), code) && !codes.contains(code)) codes.append(code);
    }
    for (const qint32 code : std::as_const(codes)) {
        if (code == newCode) return newCode;
        CLayoutAllInfo l;
        if (!m_cache.LoadLayoutAllInfo(code, l)) continue;
        // The layout comparison ignores code and name, so a layout stored under another name can
        // still stand for the copy.
        if (!(l.layout == n.layout) || !HeaderMatches(newCode, code)) continue;
        if (!equalRows(n.fixedTexts, l.fixedTexts) || !equalRows(n.frames, l.frames, framesEqual)) continue;
        const int contents = frameContentsMatch(n, l, asked);
        // A declined question ends the whole search rather than moving on to the next layout;
        // decide then removes the copy.
        if (contents == 2) return 2;
        if (contents == 1) return code;
    }
    return newCode;
}
