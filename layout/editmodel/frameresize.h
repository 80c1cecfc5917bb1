#pragma once
// Frame 1 resized with the paper handles around it (numbered anticlockwise from the upper-left
// corner, as the other handles): the sides a handle stands on follow the pointer, frame 1 keeps
// at least 22 x 32 mm of paper, stays inside the printable area and never becomes smaller than
// what it holds (its picture slots, with a title below counted, text boxes and tables). While the
// size changes the copies are hidden; the release lays them out again and frame 2 keeps the
// distance from frame 1 it had when the resize began. Main thread only.
#include "editelements.h"

namespace layoutedit {

// Smallest frame in whole twips: 22 mm high, 32 mm wide.
struct FrameMinimum {
    float height = 0, width = 0;
};
FrameMinimum FrameMinimumFor(double scale);

// The greatest right and bottom edge of frame 1's picture slots (a title below counted), text
// boxes and tables, frame-1 twips, each whole; 0, 0 for an empty frame.
void Frame1Extent(const EditElements& e, float& right, float& bottom);

// Where frame 2 stood when a resize began: beside frame 1 (across) or below it, and how far.
struct FrameInterval {
    bool shown = false;
    bool beside = false;
    float gap = 0;
};
FrameInterval Frame2Interval(const EditElements& e);

// One step of paper handle `handle` with the pointer (dH, dV) twips from its press point inside
// the handle. Hides frames 2-60 and places frame 1 in whole twips; the area inside frame 1
// follows its new size.
void ResizeFrame1Step(EditElements& e, int handle, float dH, float dV, const FrameMinimum& minimum);

// The release: frame 2 is put back at its kept distance (when it was shown) and the copies laid
// out again from frame 1's new size.
void EndFrame1Resize(EditElements& e, const FrameInterval& kept, int direction, bool joined);

}  // namespace layoutedit
