#include "elementdrag.h"

#include <cmath>

namespace layoutedit {

bool ElementCorner(const EditElements& e, int kind, int n, float& top, float& left)
{
    if (n < 1 || n > kElementCapacity) return false;
    const size_t i = size_t(n);
    switch (kind) {
    case KindPicture:
        if (!e.pictures[i].shown) return false;
        top = e.pictures[i].rect.top, left = e.pictures[i].rect.left;
        return true;
    case KindTextBox:
        if (!e.textBoxes[i].shown) return false;
        top = e.textBoxes[i].rect.top, left = e.textBoxes[i].rect.left;
        return true;
    case KindFreeIn:
    case KindFreeOut: {
        const FreeTextElement& t = kind == KindFreeIn ? e.freeIn[i] : e.freeOut[i];
        if (!t.shown) return false;
        top = t.rect.top, left = t.rect.left;
        return true;
    }
    case KindSheet:
        if (n > e.sheetCount()) return false;
        top = e.sheets[i].top, left = e.sheets[i].left;
        return true;
    default: return false;
    }
}

bool DragElementTo(EditElements& e, int kind, int n, float top, float left, bool byBody)
{
    float t0 = 0, l0 = 0;
    if (!ElementCorner(e, kind, n, t0, l0)) return false;
    const size_t i = size_t(n);
    // Each bound meets the wanted place exactly; the far bound is tested last and wins.
    auto bound = [](float& v, float size, float nearRoom, float farRoom, float nearBound, float farBound) {
        if (v - nearRoom < nearBound) v = nearBound + nearRoom;
        if (v + size + farRoom > farBound) v = farBound - size - farRoom;
    };
    switch (kind) {
    case KindPicture: {
        PictureElement& p = e.pictures[i];
        const float room = float(7 * e.previewScale);
        bound(top, p.rect.height, p.titlePos == 1 ? room : 0, p.titlePos == 2 ? room : 0, e.frameInTop, e.frameInBottom);
        bound(left, p.rect.width, 0, 0, e.frameInLeft, e.frameInRight);
        p.rect.top = top, p.rect.left = left;
        return true;
    }
    case KindTextBox: {
        TwipRect& r = e.textBoxes[i].rect;
        bound(top, r.height, 0, 0, e.frameInTop, e.frameInBottom);
        bound(left, r.width, 0, 0, e.frameInLeft, e.frameInRight);
        r.top = top, r.left = left;
        return true;
    }
    case KindFreeIn:
        e.freeIn[i].rect.top = top, e.freeIn[i].rect.left = left;
        return true;
    case KindFreeOut: {
        TwipRect& r = e.freeOut[i].rect;
        // Tested in whole twips, as the text box holds its place.
        top = WholeTwips(top), left = WholeTwips(left);
        const float h = WholeTwips(r.height), w = WholeTwips(r.width);
        bound(top, h, 0, 0, float(e.printTop), float(e.printBottom));
        bound(left, w, 0, 0, float(e.printLeft), float(e.printRight));
        r.top = top, r.left = left;
        return true;
    }
    case KindSheet: {
        SheetElement& s = e.sheets[i];
        float height = s.height;
        if (!byBody) {
            height = 0;
            for (const SheetRowElement& row : s.rows) height += row.rowHeight;
        }
        bound(top, height, 0, 0, e.frameInTop, e.frameInBottom);
        bound(left, s.width, 0, 0, e.frameInLeft, e.frameInRight);
        s.titleX = left + (s.titleX - s.left);
        s.top = top, s.left = left;
        return true;
    }
    default: return false;
    }
}

float SnapToGrid(float value, int gridUnit, double scale)
{
    const double g = (gridUnit == 1 ? 1 : gridUnit == 2 ? 5 : 10) * scale;
    if (g <= 0) return value;
    return float(std::nearbyint(double(value) / g) * g);
}

}  // namespace layoutedit
