/*
 * Copies, cuts, deletes and pastes the selected element, keeping the numbered members of each kind
 * packed from 1 upwards. Free texts, text boxes and pictures are held in the spare slot
 * kClipMember of the element arrays themselves, so a paste needs the same EditElements the copy
 * was made in; tables and text-box rows are held in the clipboard object. Transfer is the
 * one-member move that the other operations build on, and it also handles the shown flags, the
 * paste step and the selection. Cut, Delete and Paste report to the undo store after the elements
 * have changed.
 */
#include "layoutclipboard.h"

namespace layoutedit {
namespace {

bool isMemberKind(int kind) { return kind == KindFreeOut || kind == KindFreeIn || kind == KindTextBox || kind == KindPicture; }

// A kind other than the two free texts and text boxes falls through to pictures, so callers must
// rule out tables first.
TwipRect& rectOf(EditElements& e, int kind, int m)
{
    const size_t i = size_t(m);
    switch (kind) {
    case KindFreeOut: return e.freeOut[i].rect;
    case KindFreeIn: return e.freeIn[i].rect;
    case KindTextBox: return e.textBoxes[i].rect;
    default: return e.pictures[i].rect;
    }
}

bool& shownOf(EditElements& e, int kind, int m)
{
    const size_t i = size_t(m);
    switch (kind) {
    case KindFreeOut: return e.freeOut[i].shown;
    case KindFreeIn: return e.freeIn[i].shown;
    case KindTextBox: return e.textBoxes[i].shown;
    default: return e.pictures[i].shown;
    }
}

// Leaves the rectangle and the shown flag alone; Transfer sets those itself.
void copyTextAndFont(FreeTextElement& to, const FreeTextElement& from)
{
    to.text = from.text;
    to.bold = from.bold;
    to.italic = from.italic;
    to.color = from.color;
    to.fontSize = from.fontSize;
    to.fontName = from.fontName;
}

bool validMember(int m) { return m >= 1 && m <= kClipMember; }

}  // namespace

// Clears only this object; the kClipMember slots inside EditElements keep their content.
void LayoutClipboard::reset() { *this = LayoutClipboard{}; }

// Checks for content and a free place only; Paste can still refuse an element that is too large
// for the frame.
bool LayoutClipboard::canPaste(const EditElements& e) const
{
    return m_source != 0 && m_kind != KindNone && e.count(m_kind) <= kElementCapacity - 1;
}

// Copies member src to dest, where kClipMember as either one means the clipboard. A transfer
// between ordinary members is a move, as it hides the source; one into the clipboard leaves the
// source shown. Text-box rows are not carried, so callers move them separately.
void LayoutClipboard::Transfer(EditElements& e, int kind, int dest, int src)
{
    if (kind == KindSheet) {
        if (src != kClipMember) {
            if (src < 1 || src > e.sheetCount()) return;
            m_sheet = e.sheets[size_t(src)];
            m_sheetLabels = e.sheetLabels[size_t(src)];
            return;
        }
        if (dest < 1) return;
        // Members count from 1 and index 0 is not used, hence dest + 1 entries.
        if (int(e.sheets.size()) < dest + 1) e.sheets.resize(size_t(dest + 1));
        if (int(e.sheetLabels.size()) < dest + 1) e.sheetLabels.resize(size_t(dest + 1));
        SheetElement s = m_sheet;
        s.top += kPasteStep;
        s.left += kPasteStep;
        s.titleX += kPasteStep;
        e.sheets[size_t(dest)] = std::move(s);
        e.sheetLabels[size_t(dest)] = m_sheetLabels;
        e.editKind = KindSheet;
        e.selectedIndex = dest;
        return;
    }
    if (!isMemberKind(kind) || !validMember(dest) || !validMember(src)) return;

    // Only a transfer out of the clipboard changes the selection.
    if (src == kClipMember) {
        e.editKind = kind;
        e.selectedIndex = dest;
    }
    const bool freeText = kind == KindFreeOut || kind == KindFreeIn;
    auto& texts = kind == KindFreeOut ? e.freeOut : e.freeIn;
    if (src != kClipMember && !shownOf(e, kind, src)) {
        // From a hidden member (the spare behind member 10): the destination is blanked.
        if (freeText) copyTextAndFont(texts[size_t(dest)], texts[size_t(src)]);
        if (kind == KindPicture) e.pictures[size_t(src)].titlePos = 0;
        shownOf(e, kind, dest) = false;
        return;
    }
    if (freeText) copyTextAndFont(texts[size_t(dest)], texts[size_t(src)]);
    if (kind == KindPicture) e.pictures[size_t(dest)].titlePos = e.pictures[size_t(src)].titlePos;
    // The step is added to the clipboard's own rectangle, so repeated pastes land further along
    // each time. A picture going onto a slot already shown gets no step.
    if (src == kClipMember && (kind != KindPicture || !shownOf(e, kind, dest))) {
        TwipRect& slot = rectOf(e, kind, kClipMember);
        slot.top += kPasteStep;
        slot.left += kPasteStep;
    }
    rectOf(e, kind, dest) = rectOf(e, kind, src);
    // The clipboard slot is never shown. Elsewhere the flag travels with the member, which lets
    // removeSelected close a gap by a chain of transfers.
    if (dest == kClipMember) {
        shownOf(e, kind, kClipMember) = false;
    } else {
        shownOf(e, kind, dest) = true;
        shownOf(e, kind, src) = false;
    }
}

bool LayoutClipboard::removable(const EditElements& e)
{
    const int kind = e.editKind;
    if (!isMemberKind(kind) && kind != KindSheet) return false;
    return e.selectedIndex >= 1 && e.selectedIndex <= e.count(kind);
}

bool LayoutClipboard::Copy(EditElements& e)
{
    if (!removable(e)) return false;
    m_kind = e.editKind;
    m_source = e.selectedIndex;
    Transfer(e, m_kind, kClipMember, m_source);
    // Transfer does not carry the rows, so they are kept here for Paste.
    if (m_kind == KindTextBox) m_textRows = e.textRows[size_t(m_source)];
    return true;
}

void LayoutClipboard::exchangeFirstPictures(EditElements& e)
{
    // Through the clipboard's picture member as the spare place; the clipboard keeps its content.
    const PictureElement keep = e.pictures[kClipMember];
    Transfer(e, KindPicture, kClipMember, 2);
    Transfer(e, KindPicture, 2, 1);
    // Slot 1 was hidden by the transfer before, so the next one adds the paste step; taking it off
    // first leaves the picture exactly where it was.
    e.pictures[kClipMember].rect.top -= kPasteStep;
    e.pictures[kClipMember].rect.left -= kPasteStep;
    Transfer(e, KindPicture, 1, kClipMember);
    e.pictures[kClipMember] = keep;
}

void LayoutClipboard::removeSelected(EditElements& e)
{
    const int kind = e.editKind, k = e.selectedIndex;
    if (kind == KindSheet) {
        const LabelRange range = e.sheetLabels[size_t(k)];
        // Label ranges include both ends: 4 to 6 is three labels, and a following table at 7 to 8
        // moves down to 4 to 5. An empty range removes none.
        const int removed = range.second >= range.first && range.first > 0 ? range.second - range.first + 1 : 0;
        e.sheets.erase(e.sheets.begin() + k);
        e.sheetLabels.erase(e.sheetLabels.begin() + k);
        for (size_t j = size_t(k); j < e.sheetLabels.size(); ++j) {
            e.sheetLabels[j].first = qint16(e.sheetLabels[j].first - removed);
            e.sheetLabels[j].second = qint16(e.sheetLabels[j].second - removed);
        }
        e.sheetLabelCount -= removed;
    } else {
        const int before = e.count(kind);
        if (kind == KindTextBox) {
            // Rows move down by one separately from the transfers below, and the last entry is
            // cleared so no stale rows remain.
            for (int m = k; m < kElementCapacity; ++m) e.textRows[size_t(m)] = std::move(e.textRows[size_t(m + 1)]);
            e.textRows[kElementCapacity].clear();
        }
        // Removing 2 of 4 moves 3 to 2 and 4 to 3; the hidden member 5 then blanks 4. The loop
        // runs to the capacity, not to the count.
        for (int m = k; m <= kElementCapacity; ++m) Transfer(e, kind, m, m + 1);
        // The photo stays slot 2 while there are reference figures.
        if (kind == KindPicture && k == 1 && before >= 3) exchangeFirstPictures(e);
        e.setCount(kind, before - 1);
    }
    e.editKind = KindNone;
    e.selectedIndex = 0;
}

bool LayoutClipboard::Cut(EditElements& e, LayoutUndoStore& undo)
{
    if (!Copy(e)) return false;
    removeSelected(e);
    undo.markChanged();
    undo.push(e);
    return true;
}

bool LayoutClipboard::Delete(EditElements& e, LayoutUndoStore& undo)
{
    if (!removable(e)) return false;
    removeSelected(e);
    undo.markChanged();
    undo.push(e);
    return true;
}

// Every refusal comes before a member is added or the undo store is told. The clipboard rectangle
// is adjusted first, and Transfer then adds the step to it.
bool LayoutClipboard::Paste(EditElements& e, LayoutUndoStore& undo)
{
    if (m_kind == KindNone || m_source == 0) return false;
    const int kind = m_kind;
    const int n = e.count(kind);
    if (n >= kElementCapacity) return false;
    const float titleRoom = float(7 * e.previewScale);

    // Pulls a rectangle back so that after the paste step it starts on the near edge.
    auto pullBack = [](float& pos, float extent, float nearEdge, float farEdge) {
        if (pos + kPasteStep + extent > farEdge) pos = nearEdge - kPasteStep;
    };
    if (kind == KindFreeOut) {
        TwipRect& s = e.freeOut[kClipMember].rect;
        pullBack(s.top, s.height, float(e.printTop), float(e.printBottom));
        pullBack(s.left, s.width, float(e.printLeft), float(e.printRight));
    } else if (kind == KindFreeIn || kind == KindTextBox) {
        TwipRect& s = rectOf(e, kind, kClipMember);
        // Strictly smaller on both axes: an element that exactly fills the frame's width or height
        // is not pasted.
        if (!(s.width < e.frameInRight && s.height < e.frameInBottom)) return false;
        pullBack(s.top, s.height, e.frameInTop, e.frameInBottom);
        pullBack(s.left, s.width, e.frameInLeft, e.frameInRight);
    } else if (kind == KindPicture) {
        PictureElement& p = e.pictures[kClipMember];
        TwipRect& s = p.rect;
        // A title on either side counts towards the height, and here an exact fit is accepted.
        const float need = p.titlePos == 0 ? s.height : s.height + titleRoom;
        if (!(s.width < e.frameInRight && need <= e.frameInBottom)) return false;
        if (p.titlePos == 2 && s.top + kPasteStep + s.height + titleRoom > e.frameInBottom)
            s.top = e.frameInTop - kPasteStep;
        else if (s.top + kPasteStep + s.height > e.frameInBottom)
            s.top = (p.titlePos == 1 ? e.frameInTop + titleRoom : e.frameInTop) - kPasteStep;
        pullBack(s.left, s.width, e.frameInLeft, e.frameInRight);
    } else if (kind == KindSheet) {
        SheetElement& s = m_sheet;
        if (!(s.width < e.frameInRight && s.height < e.frameInBottom)) return false;
        pullBack(s.top, s.height, e.frameInTop, e.frameInBottom);
        const float left = s.left;
        pullBack(s.left, s.width, e.frameInLeft, e.frameInRight);
        s.titleX += s.left - left;  // the title column keeps its width
    } else {
        return false;
    }

    const int added = n + 1;
    if (kind == KindSheet) {
        Transfer(e, kind, added, kClipMember);
        // The pasted table's row labels follow the last ones in use.
        const int rows = int(e.sheets[size_t(added)].rows.size());
        // Replaces the range that Transfer copied: with 8 labels in use, a table of three rows
        // gets 9 to 11.
        e.sheetLabels[size_t(added)] = rows ? LabelRange{qint16(e.sheetLabelCount + 1), qint16(e.sheetLabelCount + rows)} : LabelRange{};
        e.sheetLabelCount += rows;
        // Transfer steps only its local copy of a table, so the new position is taken back here
        // for the next paste to step on from.
        m_sheet = e.sheets[size_t(added)];
        m_sheetLabels = e.sheetLabels[size_t(added)];
    } else {
        e.setCount(kind, added);
        Transfer(e, kind, added, kClipMember);
        if (kind == KindTextBox) e.textRows[size_t(added)] = m_textRows;
        if (kind == KindPicture && added == 2) {
            // The pasted picture becomes slot 1 and the photo stays slot 2, which is selected;
            // the clipboard then follows the pasted picture.
            Transfer(e, KindPicture, kClipMember, 1);
            Transfer(e, KindPicture, 1, 2);
            // Slot 2 has just been hidden, so the transfer into it adds the step again; this
            // cancels it and the photo keeps its place.
            e.pictures[kClipMember].rect.top -= kPasteStep;
            e.pictures[kClipMember].rect.left -= kPasteStep;
            Transfer(e, KindPicture, 2, kClipMember);
            Transfer(e, KindPicture, kClipMember, 1);
        }
    }
    undo.markChanged();
    undo.push(e);
    return true;
}

}  // namespace layoutedit
