#pragma once
// Elements drawn with the mouse while a creating tool is armed (kind set, nothing selected): the
// rectangle from the press point (downX, downY) to the last pointer position (grabX, grabY),
// frame-1 coordinates for the kinds of frame 1 and paper coordinates for an outside free text.
// A rectangle below the kind's smallest size creates nothing and changes nothing.
#include "editelements.h"

namespace layoutedit {

// Smallest rectangles kept on release, whole twips: picture slot 20 x 10 mm, text box and table
// 20 x 6 mm; free texts only the width of a text box.
struct MinimumSizes {
    float picWidth = 0, picHeight = 0, boxWidth = 0, boxHeight = 0;
};
MinimumSizes MinimumSizesFor(double scale);

// An outside free text is always its font's height: points x scale / 48 x 24 twips.
float FreeOutHeight(double points, double scale);
inline constexpr double kFreeOutPoints = 12, kFreeInPoints = 10;

// Whether an outside free text may start at paper point (x, y): inside the printable area with
// room for the narrowest text to the right and for the text's height below.
bool FreeOutStartAllowed(const EditElements& e, float x, float y, const MinimumSizes& m);

// The pointer limited while drawing: frame-1 kinds to frame 1, outside free texts to the
// printable area (paper coordinates).
void LimitDrawPoint(const EditElements& e, int kind, float& x, float& y);

// Creates element count + 1 of `kind` from the drawn rectangle; false (nothing changed) when it
// is below the smallest size or the kind is full. After the tenth the tool is disarmed; an inside
// free text stays selected, the other kinds leave the tool armed. `rowUnit` is the preview height
// of a 9-point table row.
bool CreateDrawnElement(EditElements& e, int kind, float downX, float downY, float grabX, float grabY, const MinimumSizes& m,
                        float rowUnit);

}  // namespace layoutedit
