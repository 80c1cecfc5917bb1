#include "framemoves.h"

#include "framereplication.h"

namespace layoutedit {

void DragFrame1(EditElements& e, float x, float y, float grabX, float grabY, int direction, bool joined)
{
    TwipRect& f = e.frames[1].rect;
    const float T = f.top, L = f.left;
    const float H = WholeTwips(f.height), W = WholeTwips(f.width);
    const float nt = WholeTwips(double(y) - grabY + T), nl = WholeTwips(double(x) - grabX + L);
    // Each test is made on the first new place; a later limit replaces an earlier one.
    if (nt < float(e.printTop)) y = float(e.printTop) - T + grabY;
    if (nt + H > float(e.printBottom)) y = float(e.printBottom) - T + grabY - H;
    if (nl < float(e.printLeft)) x = float(e.printLeft) - L + grabX;
    if (nl + W > float(e.printRight)) x = float(e.printRight) - L + grabX - W;
    if (e.frames[2].shown) {
        e.frames[2].rect.top += y - grabY;
        e.frames[2].rect.left += x - grabX;
    }
    f = {float(WholeTwips(double(y) - grabY + T)), float(WholeTwips(double(x) - grabX + L)), H, W};
    ReplicateFrames(e, direction, joined);
}

bool DragFrame2(EditElements& e, float x, float y, float& grabX, float& grabY, float footerTop, float footerRight, int direction,
                bool joined)
{
    const TwipRect f1 = e.frames[1].rect;
    TwipRect& f2 = e.frames[2].rect;
    if (f2.left != f1.left) {
        y = 0, grabY = 0;  // beside frame 1: across only
    } else {
        x = 0, grabX = 0;  // below frame 1: up and down only
    }
    const float newTop = y - grabY + f2.top, newLeft = x - grabX + f2.left;
    const bool down = newTop > f1.bottom() && newTop + f2.height < footerTop && f2.left == f1.left;
    const bool across = !down && newLeft > f1.right() && footerRight > newLeft + f2.width && f2.top == f1.top;
    if (!down && !across) return false;
    f2 = {float(WholeTwips(newTop)), float(WholeTwips(newLeft)), float(WholeTwips(f2.height)), float(WholeTwips(f2.width))};
    ReplicateFrames(e, direction, joined);
    return true;
}

TwipRect DragFooterLine(const TwipRect& label, float x, float y, float grabX, float grabY, float paperHeight, float paperWidth,
                        const PrinterMargins& margins, double scale)
{
    auto limit = [](double wanted, double present, double nearLimit, double farLimit) {
        // A line longer than the room between the margins (a footer across the whole paper)
        // keeps its place on that axis instead of being pushed off the paper's near edge.
        if (farLimit < nearLimit) return present;
        if (wanted >= farLimit) return farLimit;
        if (wanted < nearLimit) return nearLimit;
        return wanted;
    };
    const double top = limit(double(y) - grabY + label.top, label.top, margins.top * scale, paperHeight - label.height - margins.bottom * scale);
    const double left = limit(double(x) - grabX + label.left, label.left, margins.left * scale, paperWidth - label.width - margins.right * scale);
    return {float(WholeTwips(top)), float(WholeTwips(left)), float(WholeTwips(label.height)), float(WholeTwips(label.width))};
}

}  // namespace layoutedit
