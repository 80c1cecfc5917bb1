#pragma once
// The one conversion between the editor's layout (millimetres, as loaded and saved) and the
// editing model (twips of the paper preview, as the editing commands work on it): a length in
// twips is the length in millimetres times the preview scale. Frames and outside free texts are
// paper coordinates in both; picture slots, text boxes and inside free texts are frame 1's.
//
// ToElements fills the model from the layout; FromElements writes the model's frames, picture
// slots, text boxes, free texts and tables back into the layout, keeping what the model does not
// hold (texts of the rows, XML links, picture options, paper, header and footer). Main thread.
#include "editelements.h"
#include "layouteditmodel.h"

namespace layoutedit {

// Printable area of the paper in millimetres from its edges.
struct PaperMargins {
    double top = 0, bottom = 0, left = 0, right = 0;
};

EditElements ToElements(const EditLayout& layout, double scale, const PaperMargins& margins);
void FromElements(const EditElements& e, EditLayout& layout);

// A picture title's height when the slot gains one (millimetres).
inline constexpr double kTitleHeightMm = 5;
// The gap between a picture and its title box, above or below it.
inline constexpr double kTitleGapMm = 2;

}  // namespace layoutedit
