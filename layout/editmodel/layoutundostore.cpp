/*
 * Copies the editable parts of the page into levels and writes them back. What snapshot() stores
 * and restore() reads must match, so a new element property needs both. Levels run from 1: push()
 * shifts them towards 6 and stores the page at 1, while pop() restores level 2 and shifts the rest
 * back. The depth decides which slots still count.
 */
#include "layoutundostore.h"

#include <algorithm>
#include <cmath>

namespace layoutedit {
namespace {

FreeTextLevel freeTextLevel(const FreeTextElement& t)
{
    // Halves go to the even point size: 10.5 is stored as 10, 11.5 as 12. The cast is needed
    // because braces refuse a narrowing conversion.
    return {WholeTwips(t.rect), t.text, t.fontName, qint16(std::nearbyint(t.fontSize)), t.bold, t.italic, t.color};
}

// Properties come back also for members that stay hidden.
void restoreFreeTexts(const std::array<FreeTextLevel, kElementCapacity + 1>& level, int count,
                      std::array<FreeTextElement, kClipMember + 1>& members)
{
    // Stops at kElementCapacity, so the members above it, the clipboard's included, keep their
    // content.
    for (int n = 1; n <= kElementCapacity; ++n) {
        const FreeTextLevel& l = level[size_t(n)];
        FreeTextElement& t = members[size_t(n)];
        t.text = l.text;
        t.fontName = l.fontName;
        t.fontSize = l.fontSize;
        t.bold = l.bold;
        t.italic = l.italic;
        t.color = l.color;
        if (n > count) {
            t.shown = false;
        } else {
            t.rect = l.rect;
            t.shown = true;
        }
    }
}

}  // namespace

void LayoutUndoStore::reset()
{
    m_levels = {};
    m_depth = 0;
    m_cursor = 0;
    m_changed = false;
}

UndoLevel LayoutUndoStore::snapshot(const EditElements& e)
{
    UndoLevel l;
    for (int n = 1; n <= kFrameCapacity; ++n) l.frames[size_t(n)] = WholeTwips(e.frames[size_t(n)].rect);
    l.frameCount = e.frameCount;
    for (int n = 1; n <= kElementCapacity; ++n) {
        const size_t i = size_t(n);
        l.pictures[i] = WholeTwips(e.pictures[i].rect);
        l.titlePos[i] = e.pictures[i].titlePos;
        l.textBoxes[i] = WholeTwips(e.textBoxes[i].rect);
        l.textRows[i] = e.textRows[i];
        l.freeOut[i] = freeTextLevel(e.freeOut[i]);
        l.freeIn[i] = freeTextLevel(e.freeIn[i]);
    }
    l.pictureCount = e.pictureCount;
    l.textBoxCount = e.textBoxCount;
    l.freeOutCount = e.freeOutCount;
    l.freeInCount = e.freeInCount;
    l.sheets = e.sheets;
    return l;
}

void LayoutUndoStore::restore(const UndoLevel& l, EditElements& e)
{
    for (int n = 1; n <= kFrameCapacity; ++n) {
        FrameElement& f = e.frames[size_t(n)];
        if (n > l.frameCount) {
            f.shown = false;
        } else {
            f.rect = l.frames[size_t(n)];
            f.shown = true;
        }
    }
    e.frameCount = l.frameCount;

    bool placed = false;
    for (int n = 1; n <= kElementCapacity; ++n) {
        const size_t i = size_t(n);
        PictureElement& p = e.pictures[i];
        p.titlePos = l.titlePos[i];
        p.shown = n <= l.pictureCount;
        // The comma keeps both assignments under the if; a hidden slot keeps its old rectangle.
        if (p.shown) p.rect = l.pictures[i], placed = true;

        // Rows come back as they were: the level keeps each box's whole row list.
        e.textRows[i] = l.textRows[i];
        TextBoxElement& t = e.textBoxes[i];
        t.shown = n <= l.textBoxCount;
        if (t.shown) t.rect = l.textBoxes[i], placed = true;
    }
    e.pictureCount = l.pictureCount;
    e.textBoxCount = l.textBoxCount;
    restoreFreeTexts(l.freeOut, l.freeOutCount, e.freeOut);
    e.freeOutCount = l.freeOutCount;
    restoreFreeTexts(l.freeIn, l.freeInCount, e.freeIn);
    e.freeInCount = l.freeInCount;
    placed = placed || l.freeInCount > 0;

    // Tables, with their row labels numbered 1 up through the tables in order.
    e.sheets = l.sheets.empty() ? std::vector<SheetElement>{SheetElement{}} : l.sheets;
    e.sheetLabels.assign(e.sheets.size(), LabelRange{});
    e.sheetLabelCount = 0;
    for (size_t j = 1; j < e.sheets.size(); ++j) {
        const int rows = int(e.sheets[j].rows.size());
        if (rows == 0) continue;
        // Tables of 3, 0 and 2 rows get labels 1-3, an empty range and 4-5, and the count ends at
        // 5.
        e.sheetLabels[j] = {qint16(e.sheetLabelCount + 1), qint16(e.sheetLabelCount + rows)};
        e.sheetLabelCount += rows;
    }
    if (placed) e.selectedIndex = 0;
}

void LayoutUndoStore::push(const EditElements& e)
{
    if (!m_changed) return;
    m_changed = false;
    m_depth = std::min(m_depth + 1, kLevels);
    m_cursor = 1;
    // Starts at the oldest slot; the other direction would carry level 1 down through all of them.
    for (int n = kLevels; n >= 2; --n) m_levels[size_t(n)] = std::move(m_levels[size_t(n - 1)]);
    m_levels[1] = snapshot(e);
}

void LayoutUndoStore::restart(const EditElements& e)
{
    m_cursor = 0;
    m_depth = 0;
    // push() returns early without this mark. Snapshots it shifts down now lie beyond the depth,
    // so pop() cannot reach them.
    m_changed = true;
    push(e);
}

bool LayoutUndoStore::pop(EditElements& e)
{
    const int held = m_depth;
    const int t = ++m_cursor;
    // With only the current page held, t is 2 against a depth of 1 and nothing is restored.
    if (t > m_depth) return false;
    restore(m_levels[size_t(t)], e);
    for (int n = 1; n < kLevels; ++n) m_levels[size_t(n)] = std::move(m_levels[size_t(n + 1)]);
    m_levels[kLevels] = UndoLevel{};
    // With two levels held, the restored page becomes the only one; with three, the depth drops to
    // 2 and one more undo remains.
    if (t >= held) {
        restart(e);
    } else {
        m_depth -= 1;
        m_cursor = 1;
    }
    return true;
}

}  // namespace layoutedit
