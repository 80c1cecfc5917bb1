#pragma once
// The page layout editor's undo store: up to six levels, each a snapshot of the frames, picture
// slots (with their title positions), text boxes (with their rows), outside and inside free texts
// (with text and font), the counts and a copy of the tables. Level 1 mirrors the page after the
// last recorded change; Undo puts level 2 back and drops level 1.
//
// A change is recorded in two steps: markChanged() when something changed, push() when the
// gesture or command ends; push() records only after markChanged(), so a press without a move
// stores nothing. Rectangles are kept as whole twips (halves to even) and font sizes as whole
// points (halves to even). The paper, header, footer, punch holes, picture options and the
// clipboard are not in a level and stay as they are on an undo. Main thread only.
#include "editelements.h"

#include <array>

namespace layoutedit {

struct FreeTextLevel {
    TwipRect rect;
    QString text, fontName;
    qint16 fontSize = 0;  // whole points
    bool bold = false, italic = false;
    qint32 color = 0;
};

struct UndoLevel {
    std::array<TwipRect, kFrameCapacity + 1> frames{};
    int frameCount = 0;
    std::array<TwipRect, kElementCapacity + 1> pictures{};
    std::array<qint16, kElementCapacity + 1> titlePos{};
    int pictureCount = 0;
    std::array<TwipRect, kElementCapacity + 1> textBoxes{};
    std::array<std::vector<double>, kElementCapacity + 1> textRows{};
    int textBoxCount = 0;
    std::array<FreeTextLevel, kElementCapacity + 1> freeOut{};
    int freeOutCount = 0;
    std::array<FreeTextLevel, kElementCapacity + 1> freeIn{};
    int freeInCount = 0;
    std::vector<SheetElement> sheets{SheetElement{}};
};

class LayoutUndoStore {
public:
    static constexpr int kLevels = 6;

    int depth() const { return m_depth; }
    int cursor() const { return m_cursor; }
    bool changed() const { return m_changed; }
    // 元に戻す is offered exactly then.
    bool canUndo() const { return m_depth - m_cursor >= 1; }
    const UndoLevel& level(int n) const { return m_levels[size_t(n)]; }

    // Empties the store (a reset of the editor).
    void reset();
    void markChanged() { m_changed = true; }
    // Records `e` as level 1 when a change was marked; older levels move down, the seventh is lost.
    void push(const EditElements& e);
    // Starts the history again with `e` as its only level (opening, a paper change, an accepted
    // frame magnifier).
    void restart(const EditElements& e);
    // Puts the previous level back into `e`; false when there is none. Restoring the oldest level
    // leaves it as the only one. The selection kind is kept; the selected index becomes 0 when any
    // picture slot, text box or inside free text was placed back.
    bool pop(EditElements& e);

private:
    static UndoLevel snapshot(const EditElements& e);
    static void restore(const UndoLevel& level, EditElements& e);

    std::array<UndoLevel, kLevels + 1> m_levels{};  // 1-6
    int m_depth = 0;
    int m_cursor = 0;
    bool m_changed = false;
};

}  // namespace layoutedit
