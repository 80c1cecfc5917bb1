#include "elementcreation.h"

#include <QLatin1String>
#include <algorithm>
#include <cmath>

namespace layoutedit {

namespace {
TwipRect normalised(float downX, float downY, float grabX, float grabY)
{
    return {std::min(downY, grabY), std::min(downX, grabX), std::abs(grabY - downY), std::abs(grabX - downX)};
}

const QString& defaultText()
{
    static const QString t = QStringLiteral("入力して下さい。");
    return t;
}

void createSheet(EditElements& e, const TwipRect& r, float rowUnit)
{
    SheetElement s;
    s.left = r.left, s.top = r.top, s.width = r.width;
    float height = r.height;
    s.titleX = s.left + 0.2f * s.width;
    if (height == 0) height = rowUnit;
    int first = e.sheetLabelCount + 1;
    if (rowUnit > 0) {
        double f = std::fmod(double(WholeTwips(height)), double(WholeTwips(rowUnit)));
        if (f != 0) f /= rowUnit;
        const int rows = std::max(1, int(height / rowUnit));
        float y = s.top;
        for (int i = 1; i <= rows; ++i) {
            const float h = i == rows ? s.top + height - y : float(rowUnit + f);
            s.rows.push_back({h, {}, {}, 0});
            y += h;
        }
        height = y - s.top;
        e.sheetLabelCount += rows;
    }
    s.height = height;
    e.sheets.push_back(std::move(s));
    e.sheetLabels.push_back({qint16(first), qint16(e.sheetLabelCount)});
}
}  // namespace

MinimumSizes MinimumSizesFor(double scale)
{
    return {float(WholeTwips(20 * scale)), float(WholeTwips(10 * scale)), float(WholeTwips(20 * scale)), float(WholeTwips(6 * scale))};
}

float FreeOutHeight(double points, double scale) { return float(points * scale / 48 * 24); }

bool FreeOutStartAllowed(const EditElements& e, float x, float y, const MinimumSizes& m)
{
    const int n = e.freeOutCount + 1;
    if (n > kElementCapacity) return false;
    const FreeTextElement& t = e.freeOut[size_t(n)];
    const float height = FreeOutHeight(t.shown ? t.fontSize : kFreeOutPoints, e.previewScale);
    return x >= e.printLeft && x + m.boxWidth <= e.printRight && y >= e.printTop && y <= e.printBottom - height;
}

void LimitDrawPoint(const EditElements& e, int kind, float& x, float& y)
{
    if (kind == KindFreeOut) {
        x = std::clamp(x, float(e.printLeft), float(e.printRight));
        y = std::clamp(y, float(e.printTop), float(e.printBottom));
    } else {
        x = std::clamp(x, e.frameInLeft, e.frameInRight);
        y = std::clamp(y, e.frameInTop, e.frameInBottom);
    }
}

bool CreateDrawnElement(EditElements& e, int kind, float downX, float downY, float grabX, float grabY, const MinimumSizes& m,
                        float rowUnit)
{
    const float w = std::abs(downX - grabX), h = std::abs(downY - grabY);
    switch (kind) {
    case KindPicture:
        if (w < m.picWidth || h < m.picHeight) return false;
        break;
    case KindTextBox:
    case KindSheet:
        if (w < m.boxWidth || h < m.boxHeight) return false;
        break;
    case KindFreeIn:
    case KindFreeOut:
        if (w < m.boxWidth) return false;
        break;
    default: return false;
    }
    const int n = e.count(kind) + 1;
    if (n > kElementCapacity) return false;
    const TwipRect r = normalised(downX, downY, grabX, grabY);
    const size_t i = size_t(n);
    switch (kind) {
    case KindPicture:
        // The second slot drawn becomes slot 1, the reference figure; the photo moves to slot 2.
        if (n == 2) {
            e.pictures[2] = e.pictures[1];
            e.pictures[1] = {r, true, 0};
        } else {
            e.pictures[i] = {r, true, 0};
        }
        break;
    case KindTextBox: {
        e.textBoxes[i] = {r, true};
        const double unit = 5 * e.previewScale;
        const int rows = std::clamp(int(std::nearbyint(r.height / unit)), 1, 50);
        std::vector<double> edges;
        for (int k = 1; k <= rows; ++k) edges.push_back(k * (double(r.height) / rows));
        e.textRows[i] = std::move(edges);
        break;
    }
    case KindFreeIn:
    case KindFreeOut: {
        FreeTextElement& t = kind == KindFreeIn ? e.freeIn[i] : e.freeOut[i];
        const bool inside = kind == KindFreeIn;
        t.fontSize = inside ? kFreeInPoints : kFreeOutPoints;
        if (t.text.trimmed().isEmpty()) t.text = defaultText();
        while (t.text.endsWith(QLatin1Char(' '))) t.text.chop(1);
        t.rect = r;
        if (!inside) t.rect.height = FreeOutHeight(t.fontSize, e.previewScale);
        t.shown = true;
        break;
    }
    case KindSheet: createSheet(e, r, rowUnit); break;
    }
    if (kind != KindSheet) e.setCount(kind, n);
    if (n == kElementCapacity) {
        e.editKind = KindNone, e.selectedIndex = 0;
    } else {
        e.editKind = kind;
        e.selectedIndex = kind == KindFreeIn ? n : 0;
    }
    return true;
}

}  // namespace layoutedit
