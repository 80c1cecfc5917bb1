#pragma once
// An element dragged with the mouse to a wanted place (top, left): picture slots, text boxes and
// tables stay inside frame 1 (a picture keeps 7 mm for a title above or below it), an inside free
// text goes anywhere, an outside free text stays in the printable area. A bound is met exactly;
// the bottom (right) bound wins over the top (left) one for an element larger than the area.
// Coordinates are frame 1's for its elements and the paper's for outside free texts.
#include "editelements.h"

namespace layoutedit {

// The top-left corner of element n of `kind` (frame-1 or paper twips); false for a kind that is
// not dragged this way or a member that is not shown.
bool ElementCorner(const EditElements& e, int kind, int n, float& top, float& left);

// Moves element n to (top, left) as far as its bounds let it. A table is bounded with its stored
// height when dragged by its body and with the sum of its rows when dragged by a title cell; its
// title column and rows go with it. False when nothing was moved (see ElementCorner).
bool DragElementTo(EditElements& e, int kind, int n, float top, float left, bool byBody = false);

// Points snapped to the 1, 5 or 10 mm grid (gridUnit 1, 2 or 3 as the rounding setting names it)
// of a preview at `scale` twips a millimetre; halves go to the even line.
float SnapToGrid(float value, int gridUnit, double scale);

}  // namespace layoutedit
