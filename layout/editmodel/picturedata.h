#pragma once
// The picture slot and text box settings of frame 1 that the slot and row count dialogs change:
// a slot's figure number (the slots between the old and the new number shift by one, each keeping
// its rectangle and title position; the captions stay with the numbers), the room a title needs
// and a text box's equal rows.
#include "editelements.h"

namespace layoutedit {

// Slot s takes number t; false (nothing changed) when either is not a shown slot.
bool RenumberPictureSlot(EditElements& e, int s, int t);

// Whether a title at `position` (1 above, 2 below) has its 7 mm inside frame 1; true for 0.
bool PictureTitleFits(const EditElements& e, int slot, int position);

// Text box b divided into `rows` equal rows (1-50); false for a box that is not shown.
bool SetTextBoxRows(EditElements& e, int b, int rows);

}  // namespace layoutedit
