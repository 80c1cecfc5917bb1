#pragma once
// Edits of a header on its plain model (millimetres): what lies under a point, moving an element
// or the frame, adding and deleting elements, and an undo list of six whole-header states (so an
// undo restores exactly what it recorded, whatever was deleted since).
#include "headerdocument.h"

#include <deque>

namespace headermodel {

// The selected kind as the editor counts it: 0 nothing, 1 a table, 2 the header frame,
// 3 a fixed picture, 4 a free text; index into its list.
struct HeaderSelection {
    int kind = 0;
    int index = -1;
    bool operator==(const HeaderSelection&) const = default;
};

// Pictures (the later one on top), then tables, then free texts, each list from its first
// element, then the frame; nothing outside the frame's elements.
HeaderSelection HitTest(const HeaderDocument& doc, double x, double y);
MmRect SelectionRect(const HeaderDocument& doc, const HeaderSelection& sel);

// Moves the selection by (dx, dy): the frame carries every element and stays on the paper of
// w x h mm; an element stays inside the frame. Answers whether anything moved.
bool MoveSelection(HeaderDocument& doc, const HeaderSelection& sel, double dx, double dy, double paperWidth, double paperHeight);
// Removes the selected element (the frame is never removed). Answers whether one was removed.
bool DeleteSelection(HeaderDocument& doc, const HeaderSelection& sel);

constexpr int kMaxElementsOfAKind = 10;
constexpr double kTwipsPerMm = 56.7;
constexpr qint16 kNewFreeTextPoints = 11;
// The row heights (mm) a new table of that height gets: as many 9-point lines as fit, the last
// row taking the rest; one row when not even two fit.
std::vector<double> NewTableRows(double height);
// A new table in `rect`: rows by NewTableRows, the title column a fifth of its width. False
// when the kind is full.
bool AddTable(HeaderDocument& doc, const MmRect& rect);
// A free text of `text` in `rect` as it is given.
bool AddText(HeaderDocument& doc, const MmRect& rect, const QString& text);
// A new free text as the free text tool makes it: "入力してください。" in 11 points, one line
// of that size high.
bool AddNewFreeText(HeaderDocument& doc, double left, double top, double width);

// Snaps a length to the rounding grid (1, 5 or 10 mm; 0 leaves it).
double SnapToGrid(double value, double gridMm);
// Raises a length to the next grid line (one already on a line stays; 0 leaves it).
double RoundUpToGrid(double value, double gridMm);

// What the table settings dialog gives back for a table: width and title column in mm, its
// rows (heights in mm), lines and font.
struct TableSettings {
    double width = 0, titleWidth = 0;
    std::vector<HeaderRow> rows;
    bool frameShown = true;
    qint32 frameColor = 0, frameStyle = 0;
    qint16 frameWidth = 1;
    QString fontName;
    qint16 fontSize = 9;
    qint32 fontColor = 0;
    bool bold = false, italic = false;
};
// Gives the table its settings: the height is the sum of the rows, the title column is measured
// from its left edge, the alignment code becomes 0. With a grid, width and height are raised to
// the next grid line and the last row takes the height gained.
void ApplyTableSettings(HeaderTable& table, const TableSettings& s, double gridMm);

// Resizing by one of the eight handles (0 top-left, 1 left, 2 bottom-left, 3 bottom, 4 bottom-right,
// 5 right, 6 top-right, 7 top). BeginResize fixes, at the press, how far each edge may go: every
// element keeps its smallest size (a picture 100 twips at scale 1, a table a twip of height and
// its title column's width, a free text the width of its text, the frame 32 x 22 mm), the frame
// keeps enclosing its elements; an element stays inside the frame, the frame on the paper.
struct ResizeGesture {
    HeaderSelection sel;
    int handle = -1;
    MmRect start;
    double startTitleEdge = 0;
    std::vector<double> shares;  // a table's row heights as parts of its height
    double maxLeft = 0, maxTop = 0, minRight = 0, minBottom = 0;
    MmRect bounds;
};
constexpr double kMinPictureMm = 100 / 56.7;
constexpr double kMinElementWidthMm = 20, kMinElementHeightMm = 6;
constexpr double kMinFrameWidthMm = 32, kMinFrameHeightMm = 22;
// twipMm: the millimetres of one twip of the paper as shown (a table keeps that much height).
ResizeGesture BeginResize(const HeaderDocument& doc, const HeaderSelection& sel, int handle, double paperWidth, double paperHeight,
                          double twipMm = 1 / 56.7);
// The element's rectangle with the handle moved by (dx, dy) from the press, each moved edge
// snapped to the grid (0: none) and kept within the gesture's limits; a free text changes its
// width only, a table spreads its rows over its new height by their shares. Answers whether
// the rectangle differs from the one at the press.
bool ResizeSelection(HeaderDocument& doc, const ResizeGesture& g, double dx, double dy, double gridMm);

class HeaderUndo {
public:
    static constexpr size_t kDepth = 6;
    void record(const HeaderDocument& before);
    bool canUndo() const { return !m_states.empty(); }
    // Puts the newest recorded state into doc and drops it; false when there is none.
    bool undo(HeaderDocument& doc);
    void clear() { m_states.clear(); }
    size_t size() const { return m_states.size(); }

private:
    std::deque<HeaderDocument> m_states;
};

}  // namespace headermodel
