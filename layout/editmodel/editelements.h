#pragma once
// The page layout editor's elements as plain data: the 60 frames, frame 1's picture slots, text
// boxes, inside free texts and tables, and the outside free texts of the paper, each kind as
// members 1-12 (1-10 the elements, 11 a spare that is never shown, 12 the clipboard slot), with
// the counts, the selection and the areas elements keep to. Rectangles are twips of the paper
// preview: paper-level elements (frames, outside free texts) in paper coordinates, the rest in
// frame 1's. No widgets; the window mirrors this state. Main thread only.
#include <QString>
#include <QtGlobal>
#include <array>
#include <utility>
#include <vector>

namespace layoutedit {

// Kinds of element, as the selection names them.
enum ElementKind : int {
    KindNone = 0,
    KindHeader = 1,
    KindFooter = 2,
    KindFrame = 3,
    KindFreeOut = 4,
    KindPicture = 11,
    KindTextBox = 12,
    KindFreeIn = 14,
    KindSheet = 15,
};

inline constexpr int kElementCapacity = 10;
inline constexpr int kSpareMember = 11;
inline constexpr int kClipMember = 12;
inline constexpr int kFrameCapacity = 60;
inline constexpr float kPasteStep = 200;  // twips right and down of the clipboard slot

// Top, left, height, width: the editor's order for rectangles.
struct TwipRect {
    float top = 0, left = 0, height = 0, width = 0;
    float bottom() const { return top + height; }
    float right() const { return left + width; }
    bool operator==(const TwipRect&) const = default;
};

// The caption of picture slot `slot` of `count`: with one slot it is the photo, "写真"; with more,
// slot 2 is the photo and the others reference figures, "参考図" and from slot 3 its number.
QString PictureSlotCaption(int slot, int count);

// A twip value as the controls keep it in 16 bits: to the nearest whole twip, a half to even.
qint16 WholeTwips(double value);
TwipRect WholeTwips(const TwipRect& r);

struct FrameElement {
    TwipRect rect;
    bool shown = false;  // frame 1, 2 (while frames are not joined): container; others: outline
};

struct PictureElement {
    TwipRect rect;
    bool shown = false;
    qint16 titlePos = 0;  // 0 none, 1 above, 2 below
};

struct TextBoxElement {
    TwipRect rect;
    bool shown = false;
};

struct FreeTextElement {
    TwipRect rect;
    bool shown = false;
    QString text;
    QString fontName = QStringLiteral("ＭＳ ゴシック");
    double fontSize = 9;  // points
    bool bold = false, italic = false;
    qint32 color = 0;
    bool operator==(const FreeTextElement&) const = default;
};

struct SheetRowElement {
    float rowHeight = 0;
    QString title, dspTitle;
    qint16 share = 0;
    bool operator==(const SheetRowElement&) const = default;
};

// A table of frame 1; titleX is left + the title column's width.
struct SheetElement {
    float left = 0, top = 0, width = 0, height = 0, titleX = 0;
    std::vector<SheetRowElement> rows;
    bool drawFrame = true;
    QString fontName = QStringLiteral("ＭＳ 明朝");
    qint16 fontSize = 9;
    bool bold = false, italic = false;
    qint32 color = 0, align = 0;
    qint16 lineWidth = 1;
    qint32 lineColor = 0, lineStyle = 0;
    bool operator==(const SheetElement&) const = default;
};

using LabelRange = std::pair<qint16, qint16>;  // first and last row-label member of a table

struct EditElements {
    std::array<FrameElement, kFrameCapacity + 1> frames{};  // 1-60
    int frameCount = 0;
    std::array<PictureElement, kClipMember + 1> pictures{};
    int pictureCount = 0;
    std::array<TextBoxElement, kClipMember + 1> textBoxes{};
    int textBoxCount = 0;
    // Per text box (entry 0 unused) the lower edge of each of its rows, twips from the box top.
    std::array<std::vector<double>, kClipMember + 1> textRows{};
    std::array<FreeTextElement, kClipMember + 1> freeOut{};
    int freeOutCount = 0;
    std::array<FreeTextElement, kClipMember + 1> freeIn{};
    int freeInCount = 0;
    std::vector<SheetElement> sheets{SheetElement{}};  // entry 0 unused, tables from 1
    std::vector<LabelRange> sheetLabels{LabelRange{}};
    int sheetLabelCount = 0;

    int editKind = KindNone;
    int selectedIndex = 0;

    // The printable area on the paper and the area inside frame 1 (twips).
    int printTop = 0, printBottom = 0, printLeft = 0, printRight = 0;
    float frameInTop = 0, frameInBottom = 0, frameInLeft = 0, frameInRight = 0;
    double previewScale = 1;  // twips a millimetre

    int sheetCount() const { return int(sheets.size()) - 1; }
    // The count of a kind (0 for a kind without one).
    int count(int kind) const;
    void setCount(int kind, int n);
    // Whether member `m` of a kind is shown; false for kinds without members.
    bool memberShown(int kind, int m) const;
    TwipRect memberRect(int kind, int m) const;
};

}  // namespace layoutedit
