#include "headeredit.h"

#include <algorithm>
#include <cmath>

namespace headermodel {
namespace {

bool inside(const MmRect& r, double x, double y)
{
    return x >= r.left && x <= r.right() && y >= r.top && y <= r.bottom();
}

// The move that keeps r inside the bounds (as far as it fits).
void clampMove(const MmRect& r, const MmRect& bounds, double& dx, double& dy)
{
    dx = std::clamp(dx, bounds.left - r.left, std::max(bounds.left - r.left, bounds.right() - r.right()));
    dy = std::clamp(dy, bounds.top - r.top, std::max(bounds.top - r.top, bounds.bottom() - r.bottom()));
}

}  // namespace

HeaderSelection HitTest(const HeaderDocument& doc, double x, double y)
{
    for (int i = int(doc.pictures.size()) - 1; i >= 0; --i)
        if (inside(doc.pictures[size_t(i)].rect, x, y)) return {3, i};
    // Tables before free texts, each list from its first element.
    for (int i = 0; i < int(doc.tables.size()); ++i)
        if (inside(doc.tables[size_t(i)].rect, x, y)) return {1, i};
    for (int i = 0; i < int(doc.texts.size()); ++i)
        if (inside(doc.texts[size_t(i)].rect, x, y)) return {4, i};
    if (inside(doc.frame, x, y)) return {2, 0};
    return {};
}

MmRect SelectionRect(const HeaderDocument& doc, const HeaderSelection& sel)
{
    switch (sel.kind) {
    case 1: return sel.index >= 0 && size_t(sel.index) < doc.tables.size() ? doc.tables[size_t(sel.index)].rect : MmRect{};
    case 2: return doc.frame;
    case 3: return sel.index >= 0 && size_t(sel.index) < doc.pictures.size() ? doc.pictures[size_t(sel.index)].rect : MmRect{};
    case 4: return sel.index >= 0 && size_t(sel.index) < doc.texts.size() ? doc.texts[size_t(sel.index)].rect : MmRect{};
    default: return {};
    }
}

bool MoveSelection(HeaderDocument& doc, const HeaderSelection& sel, double dx, double dy, double paperWidth, double paperHeight)
{
    if (sel.kind == 2) {
        clampMove(doc.frame, {0, 0, paperWidth, paperHeight}, dx, dy);
        if (dx == 0 && dy == 0) return false;
        MoveHeaderFrame(doc, dx, dy);
        return true;
    }
    MmRect* r = nullptr;
    if (sel.kind == 1 && size_t(sel.index) < doc.tables.size()) r = &doc.tables[size_t(sel.index)].rect;
    if (sel.kind == 3 && size_t(sel.index) < doc.pictures.size()) r = &doc.pictures[size_t(sel.index)].rect;
    if (sel.kind == 4 && size_t(sel.index) < doc.texts.size()) r = &doc.texts[size_t(sel.index)].rect;
    if (!r || sel.index < 0) return false;
    clampMove(*r, doc.frame, dx, dy);
    if (dx == 0 && dy == 0) return false;
    r->left += dx;
    r->top += dy;
    if (sel.kind == 1) doc.tables[size_t(sel.index)].titleEdge += dx;
    return true;
}

bool DeleteSelection(HeaderDocument& doc, const HeaderSelection& sel)
{
    auto erase = [&](auto& list) {
        if (sel.index < 0 || size_t(sel.index) >= list.size()) return false;
        list.erase(list.begin() + sel.index);
        return true;
    };
    switch (sel.kind) {
    case 1: return erase(doc.tables);
    case 3: return erase(doc.pictures);
    case 4: return erase(doc.texts);
    default: return false;
    }
}

std::vector<double> NewTableRows(double height)
{
    // In twips of the paper: every row but the last is one 9-point line (180 twips) and the
    // part of a twip left over; the last row takes the rest.
    constexpr double unit = 180;
    const double h = height * kTwipsPerMm;
    const double rest = std::fmod(std::nearbyint(h), unit);
    const double f = rest != 0 ? rest / unit : 0;
    const int m = std::max(1, int(h / unit));
    std::vector<double> rows;
    double used = 0;
    for (int i = 1; i < m; ++i) {
        rows.push_back((unit + f) / kTwipsPerMm);
        used += unit + f;
    }
    rows.push_back((h - used) / kTwipsPerMm);
    return rows;
}

bool AddTable(HeaderDocument& doc, const MmRect& rect)
{
    if (doc.tables.size() >= size_t(kMaxElementsOfAKind)) return false;
    HeaderTable t;
    t.rect = rect;
    t.titleEdge = rect.left + rect.width * 0.2;
    for (double h : NewTableRows(rect.height)) t.rows.push_back({h, {}, {}, 0});
    doc.tables.push_back(t);
    return true;
}

bool AddText(HeaderDocument& doc, const MmRect& rect, const QString& text)
{
    if (doc.texts.size() >= size_t(kMaxElementsOfAKind)) return false;
    HeaderText t;
    t.rect = rect;
    t.text = text;
    t.index = qint32(doc.texts.size() + 1);
    doc.texts.push_back(t);
    return true;
}

bool AddNewFreeText(HeaderDocument& doc, double left, double top, double width)
{
    if (!AddText(doc, {left, top, width, kNewFreeTextPoints * 20 / kTwipsPerMm}, QStringLiteral("入力してください。"))) return false;
    doc.texts.back().fontSize = kNewFreeTextPoints;
    return true;
}

double SnapToGrid(double value, double gridMm)
{
    return gridMm > 0 ? std::round(value / gridMm) * gridMm : value;
}

double RoundUpToGrid(double value, double gridMm)
{
    if (gridMm <= 0) return value;
    // a value a hair above a line (float arithmetic of the dialog) stays on it
    return std::ceil(value / gridMm - 1e-6) * gridMm;
}

void ApplyTableSettings(HeaderTable& table, const TableSettings& s, double gridMm)
{
    double height = 0;
    for (const HeaderRow& r : s.rows) height += r.height;
    table.rows = s.rows;
    table.rect.width = s.width;
    table.titleEdge = table.rect.left + s.titleWidth;
    table.frameShown = s.frameShown;
    table.frameColor = s.frameColor;
    table.frameStyle = s.frameStyle;
    table.frameWidth = s.frameWidth;
    table.fontName = s.fontName;
    table.fontSize = s.fontSize;
    table.fontColor = s.fontColor;
    table.bold = s.bold;
    table.italic = s.italic;
    table.align = 0;
    table.rect.height = height;
    if (gridMm > 0) {
        table.rect.width = RoundUpToGrid(table.rect.width, gridMm);
        table.rect.height = RoundUpToGrid(height, gridMm);
        if (!table.rows.empty()) table.rows.back().height += table.rect.height - height;
    }
}

ResizeGesture BeginResize(const HeaderDocument& doc, const HeaderSelection& sel, int handle, double paperWidth, double paperHeight,
                          double twipMm)
{
    ResizeGesture g;
    g.sel = sel;
    g.handle = handle;
    g.start = SelectionRect(doc, sel);
    const MmRect& r = g.start;
    double minW = kMinElementWidthMm, minH = kMinElementHeightMm;
    g.bounds = doc.frame;
    g.maxLeft = r.right() - minW;
    g.maxTop = r.bottom() - minH;
    g.minRight = r.left + minW;
    g.minBottom = r.top + minH;
    if (sel.kind == 1) {
        const HeaderTable& t = doc.tables[size_t(sel.index)];
        g.startTitleEdge = t.titleEdge;
        const double sum = t.rowsHeight();
        for (const HeaderRow& row : t.rows) g.shares.push_back(sum > 0 ? row.height / sum : 1.0 / double(t.rows.size()));
        // the title column stays: the left edge carries it, the right edge stops at its edge; the
        // height keeps a twip of the paper
        g.maxLeft = r.right() - (t.titleEdge - r.left);
        g.minRight = t.titleEdge;
        g.maxTop = r.bottom() - twipMm;
        g.minBottom = r.top + twipMm;
    } else if (sel.kind == 4) {
        // as wide as its text, every character as wide as the font is high (20 twips a point)
        const HeaderText& t = doc.texts[size_t(sel.index)];
        const double w = std::max(twipMm, double(t.fontSize) * 20 * double(t.text.toUcs4().size()) / 56.7);
        g.maxLeft = r.right() - w;
        g.minRight = r.left + w;
    } else if (sel.kind == 3) {
        minW = minH = kMinPictureMm;
        g.maxLeft = r.right() - minW, g.maxTop = r.bottom() - minH, g.minRight = r.left + minW, g.minBottom = r.top + minH;
    } else if (sel.kind == 2) {
        g.bounds = {0, 0, paperWidth, paperHeight};
        g.maxLeft = r.right() - kMinFrameWidthMm, g.maxTop = r.bottom() - kMinFrameHeightMm;
        g.minRight = r.left + kMinFrameWidthMm, g.minBottom = r.top + kMinFrameHeightMm;
        auto enclose = [&](const MmRect& e) {
            g.maxLeft = std::min(g.maxLeft, e.left), g.maxTop = std::min(g.maxTop, e.top);
            g.minRight = std::max(g.minRight, e.right()), g.minBottom = std::max(g.minBottom, e.bottom());
        };
        for (const HeaderTable& t : doc.tables) enclose({t.rect.left, t.rect.top, t.rect.width, t.rowsHeight()});
        for (const HeaderPicture& p : doc.pictures) enclose(p.rect);
        for (const HeaderText& t : doc.texts) enclose(t.rect);
    }
    return g;
}

bool ResizeSelection(HeaderDocument& doc, const ResizeGesture& g, double dx, double dy, double gridMm)
{
    static const bool moveTop[] = {true, false, false, false, false, false, true, true};
    static const bool moveBottom[] = {false, false, true, true, true, false, false, false};
    static const bool moveLeft[] = {true, true, true, false, false, false, false, false};
    static const bool moveRight[] = {false, false, false, false, true, true, true, false};
    if (g.handle < 0 || g.handle > 7 || g.sel.kind == 0) return false;
    const MmRect& s = g.start;
    double left = s.left, top = s.top, right = s.right(), bottom = s.bottom();
    const bool vertical = g.sel.kind != 4;  // a free text changes its width only
    if (moveLeft[g.handle]) left = std::clamp(SnapToGrid(s.left + dx, gridMm), g.bounds.left, std::max(g.bounds.left, g.maxLeft));
    if (moveRight[g.handle]) right = std::clamp(SnapToGrid(s.right() + dx, gridMm), std::min(g.minRight, g.bounds.right()), g.bounds.right());
    if (vertical && moveTop[g.handle]) top = std::clamp(SnapToGrid(s.top + dy, gridMm), g.bounds.top, std::max(g.bounds.top, g.maxTop));
    if (vertical && moveBottom[g.handle])
        bottom = std::clamp(SnapToGrid(s.bottom() + dy, gridMm), std::min(g.minBottom, g.bounds.bottom()), g.bounds.bottom());
    const MmRect r{left, top, right - left, bottom - top};
    switch (g.sel.kind) {
    case 1: {
        HeaderTable& t = doc.tables[size_t(g.sel.index)];
        t.rect = r;
        t.titleEdge = g.startTitleEdge - s.left + r.left;
        for (size_t i = 0; i < t.rows.size(); ++i) t.rows[i].height = t.rows.size() == 1 ? r.height : r.height * g.shares[i];
        break;
    }
    case 2: doc.frame = r; break;
    case 3: doc.pictures[size_t(g.sel.index)].rect = r; break;
    case 4: doc.texts[size_t(g.sel.index)].rect = r; break;
    default: return false;
    }
    return !(r == s);
}

void HeaderUndo::record(const HeaderDocument& before)
{
    if (m_states.size() == kDepth) m_states.pop_front();
    m_states.push_back(before);
}

bool HeaderUndo::undo(HeaderDocument& doc)
{
    if (m_states.empty()) return false;
    doc = std::move(m_states.back());
    m_states.pop_back();
    return true;
}

}  // namespace headermodel
