#include "layoutelementsbridge.h"

#include <algorithm>
#include <cmath>

namespace layoutedit {
namespace {

TwipRect toTwips(const RectMm& r, double s)
{
    return {float(r.top * s), float(r.left * s), float(r.height * s), float(r.width * s)};
}

RectMm toMm(const TwipRect& r, double s) { return {r.left / s, r.top / s, r.width / s, r.height / s}; }

std::vector<double> rowEdges(const TextItem& t, double s)
{
    std::vector<double> edges;
    for (const TextRow& row : t.rows) edges.push_back(std::max(row.startY, row.endY) * s);
    return edges;
}

bool sameEdges(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 0.5) return false;  // half a twip: the rounding of a level
    return true;
}

FreeTextElement toFreeText(const LiteralItem& l, double s)
{
    FreeTextElement f;
    f.rect = toTwips(l.rect, s);
    f.shown = true;
    f.text = l.text;
    f.fontName = l.style.fontName;
    f.fontSize = l.style.fontSize;
    f.bold = l.style.bold;
    f.italic = l.style.italic;
    f.color = l.style.color;
    return f;
}

LiteralItem fromFreeText(const FreeTextElement& f, int index, const LiteralItem* old, double s)
{
    LiteralItem l = old ? *old : LiteralItem{};
    l.index = index;
    l.text = f.text;
    l.style.fontName = f.fontName;
    l.style.fontSize = int(std::lround(f.fontSize));
    l.style.bold = f.bold;
    l.style.italic = f.italic;
    l.style.color = f.color;
    l.rect = toMm(f.rect, s);
    return l;
}

}  // namespace

EditElements ToElements(const EditLayout& layout, double scale, const PaperMargins& margins)
{
    EditElements e;
    e.previewScale = scale;
    const Paper& p = layout.paper;
    e.printTop = int(std::lround(margins.top * scale));
    e.printLeft = int(std::lround(margins.left * scale));
    e.printBottom = int(std::lround((p.heightMm - margins.bottom) * scale));
    e.printRight = int(std::lround((p.widthMm - margins.right) * scale));

    e.frameCount = std::min(int(layout.frames.size()), kFrameCapacity);
    for (int n = 1; n <= e.frameCount; ++n) e.frames[size_t(n)] = {toTwips(layout.frames[size_t(n - 1)], scale), true};
    if (e.frameCount >= 1) {
        e.frameInBottom = e.frames[1].rect.height;
        e.frameInRight = e.frames[1].rect.width;
    }

    e.pictureCount = std::min(int(layout.pictures.size()), kElementCapacity);
    for (int n = 1; n <= e.pictureCount; ++n) {
        PictureElement& pic = e.pictures[size_t(n)];
        pic.rect = toTwips(layout.pictures[size_t(n - 1)], scale);
        pic.shown = true;
        for (const TextItem& t : layout.texts)
            if (t.index == kTitleBase + n) pic.titlePos = t.rect.top < layout.pictures[size_t(n - 1)].top ? 1 : 2;
    }
    for (const TextItem& t : layout.texts) {
        if (t.index < 1 || t.index > kElementCapacity) continue;
        e.textBoxes[size_t(t.index)] = {toTwips(t.rect, scale), true};
        e.textRows[size_t(t.index)] = rowEdges(t, scale);
        e.textBoxCount = std::max(e.textBoxCount, t.index);
    }
    for (const LiteralItem& l : layout.literals) {
        if (l.index > 100 && l.index <= 100 + kElementCapacity) {
            e.freeOut[size_t(l.index - 100)] = toFreeText(l, scale);
            e.freeOutCount = std::max(e.freeOutCount, l.index - 100);
        } else if (l.index > 1000 && l.index <= 1000 + kElementCapacity) {
            e.freeIn[size_t(l.index - 1000)] = toFreeText(l, scale);
            e.freeInCount = std::max(e.freeInCount, l.index - 1000);
        }
    }
    for (const LayoutSheetRecord& r : layout.sheets) {
        SheetElement s;
        s.left = float(r.left * scale), s.top = float(r.top * scale);
        s.width = float(r.width * scale), s.height = float(r.height * scale);
        s.titleX = float((r.left + r.titleWidth) * scale);
        for (const LayoutSheetRowRecord& row : r.rows) s.rows.push_back({float(row.rowHeight * scale), row.title, row.dspTitle, row.share});
        s.drawFrame = r.drawFrame;
        s.fontName = r.fontName, s.fontSize = r.fontSize, s.bold = r.fontBold, s.italic = r.fontItalic;
        s.color = r.fontColor, s.align = r.align;
        s.lineWidth = r.frameWidth, s.lineColor = r.frameColor, s.lineStyle = r.frameStyle;
        // The row labels of all tables form one run, table after table.
        const int rows = int(s.rows.size());
        e.sheets.push_back(std::move(s));
        e.sheetLabels.push_back({qint16(e.sheetLabelCount + 1), qint16(e.sheetLabelCount + rows)});
        e.sheetLabelCount += rows;
    }
    e.editKind = KindFrame;
    e.selectedIndex = e.frameCount >= 1 ? 1 : 0;
    return e;
}

void FromElements(const EditElements& e, EditLayout& layout)
{
    const double s = e.previewScale > 0 ? e.previewScale : 1;
    layout.frames.clear();
    // Every frame laid out counts, also frame 2 while joined frames hide its container.
    for (int n = 1; n <= e.frameCount; ++n) layout.frames.push_back(toMm(e.frames[size_t(n)].rect, s));

    const std::vector<TextItem> oldTexts = layout.texts;
    auto oldText = [&](int index) -> const TextItem* {
        for (const TextItem& t : oldTexts)
            if (t.index == index) return &t;
        return nullptr;
    };

    layout.pictures.clear();
    layout.texts.clear();
    for (int n = 1; n <= e.pictureCount; ++n) {
        const PictureElement& pic = e.pictures[size_t(n)];
        const RectMm r = toMm(pic.rect, s);
        layout.pictures.push_back(r);
        if (pic.titlePos == 0) continue;
        // A title keeps its own rows and height and follows its slot above or below, 2 mm away.
        // A new one is one row: without it its XML link would have nowhere to be kept.
        TextItem title;
        if (const TextItem* old = oldText(kTitleBase + n)) title = *old;
        else title.rect.height = kTitleHeightMm;
        title.index = kTitleBase + n;
        title.rect.left = r.left;
        title.rect.width = r.width;
        title.rect.top = pic.titlePos == 1 ? r.top - kTitleGapMm - title.rect.height : r.bottom() + kTitleGapMm;
        if (title.rows.empty()) title.rows.push_back({0, title.rect.height, title.rect.width, title.rect.height, 0});
        // Its line runs under the whole title, as wide as the slot is now.
        for (TextRow& row : title.rows) row = {0, title.rect.height, title.rect.width, title.rect.height, row.xml};
        layout.texts.push_back(std::move(title));
    }
    for (int n = 1; n <= e.textBoxCount; ++n) {
        const TextBoxElement& box = e.textBoxes[size_t(n)];
        TextItem t;
        t.index = n;
        t.rect = toMm(box.rect, s);
        const std::vector<double>& edges = e.textRows[size_t(n)];
        // The rows (and their XML links) of the box the model moved here: the same index when its
        // rows still match, else any box whose rows match (a box moved down by a removal).
        const TextItem* source = oldText(n);
        if (!source || !sameEdges(rowEdges(*source, s), edges)) {
            source = nullptr;
            for (const TextItem& o : oldTexts)
                if (o.index <= kElementCapacity && sameEdges(rowEdges(o, s), edges)) source = &o;
        }
        if (source) {
            t.rows = source->rows;
            // A row runs across the box as it is now (a narrowed box keeps no longer rows).
            for (TextRow& row : t.rows) row.startX = 0, row.endX = t.rect.width;
        } else {
            for (double edge : edges) t.rows.push_back({0, edge / s, t.rect.width, edge / s, 0});
        }
        layout.texts.push_back(std::move(t));
    }

    std::vector<LiteralItem> literals;
    const std::vector<LiteralItem> old = layout.literals;
    auto oldLiteral = [&](int index) -> const LiteralItem* {
        for (const LiteralItem& l : old)
            if (l.index == index) return &l;
        return nullptr;
    };
    for (const LiteralItem& l : old)
        if (l.index < 100) literals.push_back(l);  // header and footer lines
    for (int n = 1; n <= e.freeOutCount; ++n) literals.push_back(fromFreeText(e.freeOut[size_t(n)], 100 + n, oldLiteral(100 + n), s));
    for (int n = 1; n <= e.freeInCount; ++n) literals.push_back(fromFreeText(e.freeIn[size_t(n)], 1000 + n, oldLiteral(1000 + n), s));
    layout.literals = std::move(literals);

    layout.sheets.clear();
    for (int n = 1; n <= e.sheetCount(); ++n) {
        const SheetElement& se = e.sheets[size_t(n)];
        LayoutSheetRecord r;
        r.left = se.left / s, r.top = se.top / s, r.width = se.width / s, r.height = se.height / s;
        r.titleWidth = (se.titleX - se.left) / s;
        for (const SheetRowElement& row : se.rows) r.rows.push_back({row.rowHeight / s, row.title, row.dspTitle, row.share});
        r.drawFrame = se.drawFrame;
        r.fontName = se.fontName, r.fontSize = se.fontSize, r.fontBold = se.bold, r.fontItalic = se.italic;
        r.fontColor = se.color, r.align = se.align;
        r.frameWidth = se.lineWidth, r.frameColor = se.lineColor, r.frameStyle = se.lineStyle;
        r.tableNo = n;
        layout.sheets.push_back(std::move(r));
    }
}

}  // namespace layoutedit
