// The frame magnifier exchange: frame 1's size, its picture slots, text boxes and tables and the
// paper's free texts (relative to frame 1) go to the magnifier in millimetres; after OK they come
// back and replace the editor's elements of these kinds, and the undo history starts again.
#include "frmlayoutmake.h"

#include "elementcreation.h"
#include "frmframemagnify.h"
#include "modalrun.h"
#include "picturedata.h"

#include <QApplication>
#include <cmath>

using namespace layoutedit;

namespace {
// With two or more slots slot 2 is the photo, which is the magnifier's entry 1.
int magnifierEntry(int slot, int count) { return count >= 2 && slot <= 2 ? 3 - slot : slot; }
constexpr int kMillimetres = 2;
}  // namespace

void frmLayoutMake::mnuE_FraMagnify_Click()
{
    EditElements& e = m_elements;
    const double s = e.previewScale;
    if (s <= 0 || e.frameCount < 1) {
        QApplication::beep();
        return;
    }
    auto mm = [s](float twips) { return float(twips / s); };
    auto toMm = [&](const TwipRect& r, float dx = 0, float dy = 0) {
        return MagnifyRect{mm(r.left - dx), mm(r.top - dy), mm(r.width), mm(r.height)};
    };
    const TwipRect f1 = e.frames[1].rect;
    // The display twips hold a length only to a twip: a frame within a twip of a whole
    // millimetre is that millimetre (175 mm, not 174.988 mm, so a table may be as wide).
    auto frameMm = [s, &mm](float twips) {
        const float v = mm(twips);
        return std::abs(v - std::round(v)) <= 1 / s ? std::round(v) : v;
    };
    frmFrameMagnify magnifier(this);
    magnifier.setEditMode(0);
    magnifier.FrameInfo({0, 0, frameMm(f1.width), frameMm(f1.height)}, kMillimetres);
    for (int n = 1; n <= e.pictureCount; ++n) {
        const PicOption& o = m_edit.picOptions[size_t(n)];
        magnifier.PictureInfo(magnifierEntry(n, e.pictureCount),
                              {toMm(e.pictures[size_t(n)].rect), o.frameLine, o.fixedRatio, e.pictures[size_t(n)].titlePos, o.ratio},
                              kMillimetres);
    }
    for (int n = 1; n <= e.textBoxCount; ++n)
        magnifier.TextInfo(n, {toMm(e.textBoxes[size_t(n)].rect), qint16(e.textRows[size_t(n)].size())}, kMillimetres);
    for (int n = 1; n <= e.freeOutCount; ++n) {
        const FreeTextElement& t = e.freeOut[size_t(n)];
        // The size goes as the points the layout keeps, so that it comes back unchanged.
        magnifier.LiteralInfo(n, {toMm(t.rect, f1.left, f1.top), t.text, t.fontName, qint16(std::nearbyint(t.fontSize)), t.bold, t.italic, t.color},
                              kMillimetres);
    }
    for (int n = 1; n <= e.sheetCount(); ++n) {
        const SheetElement& t = e.sheets[size_t(n)];
        MagnifySheet out{{mm(t.left), mm(t.top), mm(t.width), mm(t.height)}, mm(t.titleX - t.left), t.fontName, t.fontSize, t.bold,
                         t.italic, t.color, t.drawFrame, t.lineColor, qint16(t.lineStyle), t.lineWidth, {}};
        out.rows.resize(t.rows.size());
        magnifier.SheetInfo(n, out, kMillimetres);
        for (size_t r = 0; r < t.rows.size(); ++r)
            magnifier.Sheet_RowInfo(n, int(r) + 1, {mm(t.rows[r].rowHeight), t.rows[r].title, t.rows[r].dspTitle, t.rows[r].share}, kMillimetres);
    }
    layoutdialogs::RunModal(magnifier);
    if (magnifier.Status() != 1) return;

    auto twips = [s](const MagnifyRect& r, float dx = 0, float dy = 0) {
        return TwipRect{float(r.top * s + dy), float(r.left * s + dx), float(r.height * s), float(r.width * s)};
    };
    // Picture slots, numbered back by the count the magnifier answers.
    const int pictures = std::min(magnifier.PictureCnt(), kElementCapacity);
    for (int n = 1; n <= kElementCapacity; ++n) e.pictures[size_t(n)].shown = false;
    e.pictureCount = pictures;
    for (int m = 1; m <= pictures; ++m) {
        MagnifyPicture p;
        magnifier.PictureInfo(m, p);
        const int slot = magnifierEntry(m, pictures);
        e.pictures[size_t(slot)] = {twips(p.rect), true, p.titlePos};
        m_edit.picOptions[size_t(slot)] = {p.fixedRatio, p.rateH, p.drawFrame};
    }
    // Text boxes come back with equal rows.
    const int boxes = std::min(magnifier.TextCnt(), kElementCapacity);
    for (int n = 1; n <= kElementCapacity; ++n) e.textBoxes[size_t(n)].shown = n <= boxes;
    e.textBoxCount = boxes;
    for (int n = 1; n <= boxes; ++n) {
        MagnifyText t;
        magnifier.TextInfo(n, t);
        e.textBoxes[size_t(n)].rect = twips(t.rect);
        SetTextBoxRows(e, n, std::max<int>(1, t.rows));
    }
    const int texts = std::min(magnifier.LiteralCnt(), kElementCapacity);
    for (int n = texts + 1; n <= kElementCapacity; ++n) e.freeOut[size_t(n)].shown = false;
    e.freeOutCount = texts;
    for (int n = 1; n <= texts; ++n) {
        MagnifyLiteral l;
        magnifier.LiteralInfo(n, l);
        FreeTextElement& t = e.freeOut[size_t(n)];
        t.rect = twips(l.rect, f1.left, f1.top);
        t.shown = true;
        t.text = l.text, t.fontName = l.fontName, t.fontSize = l.fontSize, t.bold = l.bold, t.italic = l.italic, t.color = l.color;
        t.rect.height = FreeOutHeight(t.fontSize, s);
    }
    // Tables, their row labels numbered afresh from 1 across all tables.
    const int sheets = std::min(magnifier.SheetCnt(), kElementCapacity);
    e.sheets.resize(size_t(sheets) + 1);
    e.sheetLabels.resize(size_t(sheets) + 1);
    int label = 1;
    for (int n = 1; n <= sheets; ++n) {
        MagnifySheet m;
        magnifier.SheetInfo(n, m);
        SheetElement& t = e.sheets[size_t(n)];
        t.left = float(m.rect.left * s), t.top = float(m.rect.top * s), t.width = float(m.rect.width * s), t.height = float(m.rect.height * s);
        t.titleX = float(m.titleWidth * s) + t.left;
        t.fontName = m.fontName, t.fontSize = m.fontSize, t.bold = m.bold, t.italic = m.italic, t.color = m.fontColor;
        t.drawFrame = m.drawFrame, t.lineColor = m.frameColor, t.lineStyle = m.drawStyle, t.lineWidth = m.drawWidth;
        t.align = 0;
        t.rows.clear();
        e.sheetLabels[size_t(n)].first = qint16(label);
        for (int r = 1; r <= int(m.rows.size()); ++r) {
            MagnifySheetRow row;
            magnifier.Sheet_RowInfo(n, r, row);
            t.rows.push_back({float(row.height * s), row.title, row.dspTitle, row.share});
            ++label;
        }
        e.sheetLabels[size_t(n)].second = qint16(label - 1);
    }
    e.sheetLabelCount = label - 1;
    // The selection never names an element the magnifier took away.
    const int kind = e.editKind;
    if ((kind == KindPicture || kind == KindTextBox || kind == KindFreeOut || kind == KindSheet) && e.selectedIndex > e.count(kind))
        e.editKind = KindFrame, e.selectedIndex = 1;
    applyElements();
    UpdateXmlLinkTabs();
    m_undo.restart(e);
    UpdateEditMenus();
}
