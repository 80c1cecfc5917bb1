/*
 * Changes picture slots and text box rows directly in the EditElements passed in, and tests
 * whether a title has room. Recording an undo level is left to the caller.
 */
#include "picturedata.h"

#include <algorithm>

namespace layoutedit {

bool RenumberPictureSlot(EditElements& e, int s, int t)
{
    auto shown = [&](int n) { return n >= 1 && n <= e.pictureCount && e.pictures[size_t(n)].shown; };
    if (!shown(s) || !shown(t)) return false;
    auto first = e.pictures.begin();
    // Moving slot 4 to 2 turns the order 2, 3, 4 into 4, 2, 3; moving 2 to 4 gives 3, 4, 2.
    if (t < s) std::rotate(first + t, first + s, first + s + 1);
    else if (t > s) std::rotate(first + s, first + s + 1, first + t + 1);
    e.editKind = KindPicture;
    e.selectedIndex = t;
    return true;
}

bool PictureTitleFits(const EditElements& e, int slot, int position)
{
    const TwipRect& r = e.pictures[size_t(slot)].rect;
    const double room = 7 * e.previewScale;
    if (position == 1) return !(r.top - room < e.frameInTop);
    if (position == 2) return !(r.top + r.height + room > e.frameInBottom);
    return true;
}

bool SetTextBoxRows(EditElements& e, int b, int rows)
{
    if (b < 1 || b > kElementCapacity || !e.textBoxes[size_t(b)].shown || rows < 1) return false;
    const double step = double(e.textBoxes[size_t(b)].rect.height) / rows;
    std::vector<double>& edges = e.textRows[size_t(b)];
    edges.assign(size_t(rows), 0);
    double y = 0;
    // Each entry is a row's lower edge measured from the box top: height 3000 in 3 rows gives
    // 1000, 2000, 3000.
    for (double& edge : edges) edge = (y += step);
    return true;
}

}  // namespace layoutedit
