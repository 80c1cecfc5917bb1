#pragma once
// The page layout editor's own clipboard (nothing goes to the system clipboard): member 12 of each
// element kind holds the copied element, hidden; a table is held as a record copy. Copy, Cut,
// Delete and Paste work on the selected element of the kinds outside free text, picture slot,
// text box, inside free text and table.
//
// Transfer(kind, dest, src) moves an element's content between members of one kind: into the slot
// (dest 12), out of it (src 12, a paste: the slot first steps 200 twips right and down, so each
// paste lands further on), and between ordinary members (src is then hidden, so the element
// moves; a hidden src, such as the spare member 11, hides dest).
//
// Paste pulls the slot back first wherever the step would carry the element past the far edge of
// its area (the printable area for outside free texts, frame 1 for the others), so that it lands
// on the near edge. A paste the kind or the frame cannot take adds nothing and records no undo
// level. Cut, Delete and an accepted Paste record one level. Main thread only.
#include "editelements.h"
#include "layoutundostore.h"

namespace layoutedit {

class LayoutClipboard {
public:
    int clipKind() const { return m_kind; }
    int clipSource() const { return m_source; }
    const SheetElement& clipSheet() const { return m_sheet; }
    const std::vector<double>& clipTextRows() const { return m_textRows; }

    // Empties the clipboard (a reset of the editor).
    void reset();
    // 貼り付け is offered while the clipboard holds an element and its kind has room.
    bool canPaste(const EditElements& e) const;

    void Transfer(EditElements& e, int kind, int dest, int src);

    // The commands; false when they did nothing (wrong kind, nothing selected, refused paste).
    bool Copy(EditElements& e);
    bool Cut(EditElements& e, LayoutUndoStore& undo);
    // Delete after the user's yes; the clipboard is left as it is.
    bool Delete(EditElements& e, LayoutUndoStore& undo);
    bool Paste(EditElements& e, LayoutUndoStore& undo);

private:
    static bool removable(const EditElements& e);
    void removeSelected(EditElements& e);
    void exchangeFirstPictures(EditElements& e);

    int m_kind = KindNone;
    int m_source = 0;
    SheetElement m_sheet;
    LabelRange m_sheetLabels;
    std::vector<double> m_textRows;
};

}  // namespace layoutedit
