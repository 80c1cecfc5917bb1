#include "frameresize.h"

#include "framereplication.h"

#include <algorithm>

namespace layoutedit {

namespace {
// Which sides a handle moves: -1 the top or left side, 1 the bottom or right side, 0 none.
constexpr int kFrameVertical[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kFrameHorizontal[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
}  // namespace

FrameMinimum FrameMinimumFor(double scale) { return {float(WholeTwips(22 * scale)), float(WholeTwips(32 * scale))}; }

void Frame1Extent(const EditElements& e, float& right, float& bottom)
{
    right = 0, bottom = 0;
    auto take = [&](float r, float b) {
        right = std::max(right, float(WholeTwips(r)));
        bottom = std::max(bottom, float(WholeTwips(b)));
    };
    const float titleRoom = float(7 * e.previewScale);
    for (int n = 1; n <= e.pictureCount; ++n) {
        const PictureElement& p = e.pictures[size_t(n)];
        take(p.rect.right(), p.titlePos == 2 ? p.rect.bottom() + titleRoom : p.rect.bottom());
    }
    for (int n = 1; n <= e.textBoxCount; ++n) take(e.textBoxes[size_t(n)].rect.right(), e.textBoxes[size_t(n)].rect.bottom());
    for (int n = 1; n <= e.sheetCount(); ++n) {
        const SheetElement& s = e.sheets[size_t(n)];
        take(s.left + s.width, s.top + s.height);
    }
}

FrameInterval Frame2Interval(const EditElements& e)
{
    const TwipRect f1 = e.frames[1].rect, f2 = e.frames[2].rect;
    if (!e.frames[2].shown) return {};
    const bool beside = f2.left != f1.left;
    return {true, beside, beside ? f2.left - f1.right() : f2.top - f1.bottom()};
}

void ResizeFrame1Step(EditElements& e, int handle, float dH, float dV, const FrameMinimum& minimum)
{
    if (handle < 0 || handle > 7) return;
    const double dv = WholeTwips(dV), dh = WholeTwips(dH);
    double dT = 0, dHt = 0, dL = 0, dW = 0;
    if (kFrameVertical[handle] < 0) dT = dv, dHt = -dv;
    if (kFrameVertical[handle] > 0) dHt = dv;
    if (kFrameHorizontal[handle] < 0) dL = dh, dW = -dh;
    if (kFrameHorizontal[handle] > 0) dW = dh;

    TwipRect& f = e.frames[1].rect;
    const double T = f.top, L = f.left, H = f.height, W = f.width;
    auto whole = [](double v) { return double(WholeTwips(v)); };
    // Each limit on one axis: the smallest size, then the near and far bounds; a later limit wins.
    auto limit = [&](double& dNear, double& dSize, double start, double size, double least, double nearBound, double farBound) {
        if (size + dSize < least) {
            if (dNear != 0) dNear = whole(size - least), dSize = -dNear;
            else dSize = whole(least - size);
        }
        if (start + dNear < nearBound) dNear = whole(nearBound - start), dSize = -dNear;
        // A handle on the near side never moves the far side, also when that side already lies
        // past the bound (a frame loaded larger than the area).
        if (dNear == 0 && start + size + dSize > farBound) dSize = whole(farBound - start - size);
    };
    limit(dT, dHt, T, H, minimum.height, e.printTop, e.printBottom);
    limit(dL, dW, L, W, minimum.width, e.printLeft, e.printRight);
    // What frame 1 holds comes last and so wins over the minimums and the printable area.
    float R = 0, B = 0;
    Frame1Extent(e, R, B);
    if (W + dW < R) {
        if (dL != 0) dL = W - R, dW = -dL;
        else dW = R - W;
    }
    if (H + dHt < B) {
        if (dT != 0) dT = H - B, dHt = -dT;
        else dHt = B - H;
    }
    // The copies would show the old size until the release.
    for (int n = 2; n <= kFrameCapacity; ++n) e.frames[size_t(n)].shown = false;
    e.frameCount = 1;
    f = WholeTwips(TwipRect{float(T + dT), float(L + dL), float(H + dHt), float(W + dW)});
    e.frameInTop = 0, e.frameInLeft = 0;
    e.frameInBottom = f.height, e.frameInRight = f.width;
}

void EndFrame1Resize(EditElements& e, const FrameInterval& kept, int direction, bool joined)
{
    if (kept.shown) {
        // Replication would take a hidden frame 2 for a gap of half a handle: the user's interval
        // is put back first.
        const TwipRect f1 = e.frames[1].rect;
        TwipRect& f2 = e.frames[2].rect;
        f2 = f1;
        if (kept.beside) f2.left = f1.right() + kept.gap;
        else f2.top = f1.bottom() + kept.gap;
        e.frames[2].shown = true;
    }
    ReplicateFrames(e, direction, joined);
}

}  // namespace layoutedit
