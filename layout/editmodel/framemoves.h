#pragma once
// Frames 1 and 2 dragged with the mouse. (x, y) is the pointer and (grabX, grabY) the press
// point, both in the dragged frame's own coordinates (already on the grid when rounding is on),
// so the frame moves by (x - grabX, y - grabY). Positions are placed in whole twips; afterwards
// the copies are laid out again (ReplicateFrames).
#include "editelements.h"

namespace layoutedit {

// Frame 1 stays whole inside the printable area (a frame larger than it ends on its bottom or
// right limit); frame 2, while shown, moves by the same offset.
void DragFrame1(EditElements& e, float x, float y, float grabX, float grabY, int direction, bool joined);

// Frame 2 moves only along its side of frame 1: across while it stands beside frame 1, up and
// down while it stands below; it stays clear of frame 1 and ends before the footer line (top
// `footerTop`, right end `footerRight`). The axis it may not move on is locked for the rest of the
// drag by zeroing that coordinate of the press point. False when the step was not allowed (a
// frame 2 off both sides cannot be dragged).
bool DragFrame2(EditElements& e, float x, float y, float& grabX, float& grabY, float footerTop, float footerRight, int direction,
                bool joined);

// The footer line dragged: the label follows the pointer anywhere within the printer margins
// (millimetres, in the order top, bottom, left, right) of a paper of paperHeight x paperWidth
// twips at `scale` twips a millimetre; no grid. Returns the label's new rectangle in whole twips.
struct PrinterMargins {
    int top = 0, bottom = 0, left = 0, right = 0;
};
TwipRect DragFooterLine(const TwipRect& label, float x, float y, float grabX, float grabY, float paperHeight, float paperWidth,
                        const PrinterMargins& margins, double scale);

}  // namespace layoutedit
