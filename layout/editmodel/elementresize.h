#pragma once
// One step of resizing the selected element of frame 1 (or an outside free text) with one of its
// eight handles, numbered anticlockwise from the upper-left corner: (dx, dy) is the pointer's
// offset from the handle's middle. Each kind keeps its smallest size and its bounds; free texts
// change only their left edge and width. A table keeps at least its title column's width and
// its rows keep their shares of the height.
#include "editelements.h"
#include "elementcreation.h"

namespace layoutedit {

// False when nothing was resized (no element selected, a kind without handles, or a step of more
// than 50000 twips).
bool ResizeStep(EditElements& e, int handle, float dx, float dy, const MinimumSizes& m);

}  // namespace layoutedit
