/*
 * Turns a handle drag on the selected element into a new rectangle, held to a smallest size and an
 * area. ResizeStep finds the element through editKind and selectedIndex, sets the limits for its
 * kind and leaves the arithmetic to limited(). It then stores the result and refits the rows of
 * text boxes and tables. Size is corrected before the bounds, so a bound can override the minimum.
 */
#include "elementresize.h"

#include <cmath>

namespace layoutedit {

namespace {
struct Limits {
    float hMin = 0, wMin = 0, top = 0, bottom = 0, left = 0, right = 0;
    bool vertical = true;
};

// Which edges a handle moves: -1 the top or left edge, 1 the bottom or right edge, 0 none.
constexpr int kVertical[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kHorizontal[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Works on offsets of the near edge (dT, dL) and of the size (dH, dW). Dragging a near edge
// changes the two by opposite amounts, which holds the far edge still.
TwipRect limited(const TwipRect& r, int handle, float dx, float dy, const Limits& b)
{
    float dT = 0, dH = 0, dL = 0, dW = 0;
    if (b.vertical) {
        if (kVertical[handle] < 0) dT = dy, dH = -dy;
        if (kVertical[handle] > 0) dH = dy;
    }
    if (kHorizontal[handle] < 0) dL = dx, dW = -dx;
    if (kHorizontal[handle] > 0) dW = dx;
    const float T = r.top, L = r.left, H = r.height, W = r.width;
    if (b.vertical) {
        // With height 100 and hMin 80, pulling the top edge down by 50 would leave 50, so dT
        // becomes 20 and dH -20: height 80, bottom edge unmoved.
        if (H + dH < b.hMin) {
            if (dT != 0) dT = H - b.hMin, dH = -dT;
            else dH = b.hMin - H;
        }
    }
    if (W + dW < b.wMin) {
        if (dL != 0) dL = W - b.wMin, dW = -dL;
        else dW = b.wMin - W;
    }
    if (b.vertical) {
        if (T + dT < b.top) dT = b.top - T, dH = -dT;
        if (T + dT + H + dH > b.bottom) {
            if (dT == 0) dH = b.bottom - T - H;
            else dT = dH = b.bottom - T - H;
        }
    }
    if (L + dL < b.left) dL = b.left - L, dW = -dL;
    if (L + dL + W + dW > b.right) {
        if (dL == 0) dW = b.right - L - W;
        else dL = dW = b.right - L - W;
    }
    return {T + dT, L + dL, H + dH, W + dW};
}
}  // namespace

bool ResizeStep(EditElements& e, int handle, float dx, float dy, const MinimumSizes& m)
{
    const int kind = e.editKind, n = e.selectedIndex;
    if (kind == KindNone || n < 1 || n > kElementCapacity || handle < 0 || handle > 7) return false;
    if (std::abs(dx) > 50000 || std::abs(dy) > 50000) return false;
    const size_t i = size_t(n);
    Limits b{m.boxHeight, m.boxWidth, e.frameInTop, e.frameInBottom, e.frameInLeft, e.frameInRight, true};
    switch (kind) {
    case KindPicture: {
        PictureElement& p = e.pictures[i];
        b.hMin = m.picHeight, b.wMin = m.picWidth;
        const float room = float(7 * e.previewScale);
        if (p.titlePos == 1) b.top += room;
        if (p.titlePos == 2) b.bottom -= room;
        p.rect = limited(p.rect, handle, dx, dy, b);
        return true;
    }
    case KindTextBox: {
        TextBoxElement& t = e.textBoxes[i];
        t.rect = limited(t.rect, handle, dx, dy, b);
        // The rows stay as many and become equal.
        std::vector<double>& rows = e.textRows[i];
        double y = 0;
        // The rows hold running lower edges, not heights: three rows in a height of 300 give 100,
        // 200 and 300.
        for (size_t k = 0; k < rows.size(); ++k) rows[k] = (y += double(t.rect.height) / double(rows.size()));
        return true;
    }
    case KindFreeIn:
    case KindFreeOut: {
        FreeTextElement& t = kind == KindFreeIn ? e.freeIn[i] : e.freeOut[i];
        // Handles 3 and 7 move only a horizontal edge, so they drag nothing here, yet the step
        // still returns true.
        b.vertical = false;
        if (kind == KindFreeOut) b.left = float(e.printLeft), b.right = float(e.printRight);
        t.rect = limited(t.rect, handle, dx, dy, b);
        return true;
    }
    case KindSheet: {
        if (n > e.sheetCount()) return false;
        SheetElement& s = e.sheets[i];
        // Taken before left changes, so titleX can be rebuilt from the new left edge.
        const float title = s.titleX - s.left;
        // Narrower than its title column the table would have no body left.
        b.wMin = std::max(b.wMin, title);
        const TwipRect r = limited({s.top, s.left, s.height, s.width}, handle, dx, dy, b);
        float total = 0;
        for (const SheetRowElement& row : s.rows) total += row.rowHeight;
        // Rows of 100 and 300 in a new height of 800 become 200 and 600.
        for (SheetRowElement& row : s.rows)
            row.rowHeight = s.rows.size() == 1 || total <= 0 ? r.height : r.height * (row.rowHeight / total);
        s.top = r.top, s.left = r.left, s.height = r.height, s.width = r.width;
        s.titleX = s.left + title;
        return true;
    }
    default: return false;
    }
}

}  // namespace layoutedit
