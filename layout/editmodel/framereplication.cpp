#include "framereplication.h"

namespace layoutedit {
namespace {
constexpr float kEdgeSlop = 2;  // twips
}  // namespace

void ReplicateFrames(EditElements& e, int direction, bool joined, float handleHeight)
{
    auto& frames = e.frames;
    // The copies follow frame 1 as it is kept, in whole twips: laid out from its unrounded place
    // they would stand a twip off where a reopened layout lays them out again.
    const TwipRect laid = frames[1].rect, f1 = WholeTwips(laid), f2 = frames[2].rect;
    e.frameCount = 1;

    int gap = f2.left != laid.left ? WholeTwips(double(f2.left) - laid.left - laid.width) : WholeTwips(double(f2.top) - laid.top - laid.height);
    const float half = handleHeight / 2;
    if (half > float(gap) || !frames[2].shown) gap = WholeTwips(half);
    const float step = joined ? 0 : float(gap);

    // A frame whose far edge lies on the printable area's edge fits there, in either direction:
    // wrapping it would leave a template's last column (or row) out of its copies. Left, width
    // and gap are whole twips each, so an edge up to two twips past the limit is the limit.
    const float right = float(e.printRight) + kEdgeSlop, bottom = float(e.printBottom) + kEdgeSlop;
    TwipRect prev = f1;
    bool placing = true;
    for (int n = 2; n <= kFrameCapacity; ++n) {
        FrameElement& f = frames[size_t(n)];
        if (!placing) {
            f.shown = false;
            continue;
        }
        TwipRect r = prev;
        bool fits;
        if (direction == FramesAcross) {
            r.left = prev.left + prev.width + step;
            if (r.left + r.width > right) {
                r.left = f1.left;
                r.top = prev.top + prev.height + step;
            }
            fits = !(r.top + r.height > bottom);
        } else {
            r.top = prev.top + prev.height + step;
            if (r.top + r.height > bottom) {
                r.top = f1.top;
                r.left = prev.left + prev.width + step;
            }
            fits = !(r.left + r.width > right);
        }
        if (!fits) {
            // The first frame that does not fit keeps its computed place, hidden.
            f.rect = r;
            f.shown = false;
            placing = false;
            continue;
        }
        f.rect = WholeTwips(r);
        // Frame 2's container is not shown while the frames are joined.
        f.shown = n != 2 || !joined;
        e.frameCount = n;
        prev = f.rect;
    }

    const int sel = e.selectedIndex;
    if (sel < 1 || sel > kFrameCapacity || !frames[size_t(sel)].shown) {
        e.editKind = KindFrame;
        e.selectedIndex = 1;
    }
    FrameElement& selected = frames[size_t(e.selectedIndex)];
    selected.rect = WholeTwips(selected.rect);
    selected.shown = true;
    e.frameInTop = 0;
    e.frameInLeft = 0;
    e.frameInBottom = selected.rect.height;
    e.frameInRight = selected.rect.width;
}

}  // namespace layoutedit
