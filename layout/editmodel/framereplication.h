#pragma once
// Frame replication: frames 2-60 laid out from frame 1 and the interval frame 2, at frame 1's
// size, one gap apart, across (direction 1, row by row) or down (direction 0, column by column)
// within the printable area (a far edge on its edge fits, within two twips of rounding); frames
// that no longer fit are hidden. The gap is frame 2's present
// distance from frame 1, at least half a handle, half a handle while frame 2 is not shown, and 0
// while the frames are joined. Placed frames are whole twips. Afterwards frameCount is the number
// of frames laid out, a selection that names no shown frame becomes frame 1, and the frame named
// by the selection is placed again at its own rectangle in whole twips, which sets the area
// inside frame 1 that elements keep to.
#include "editelements.h"

namespace layoutedit {

inline constexpr float kHandleSize = 75;  // twips

enum FrameDirection : int { FramesDown = 0, FramesAcross = 1 };

void ReplicateFrames(EditElements& e, int direction, bool joined, float handleHeight = kHandleSize);

}  // namespace layoutedit
