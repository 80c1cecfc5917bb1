#pragma once
// A small page for the editing models: A4 at 22 twips a millimetre, frame 1 of 3000 x 1800 twips
// at (500, 500), one picture slot, and a description of the elements to compare pages by.
#include "editelements.h"

#include <QStringList>
#include <ostream>

namespace layoutedit::test {

inline EditElements SmallPage()
{
    EditElements e;
    e.previewScale = 22;
    e.printTop = 374, e.printBottom = 6160, e.printLeft = 440, e.printRight = 4400;
    e.frames[1] = {{500, 500, 1800, 3000}, true};
    e.frameCount = 1;
    e.frameInBottom = 1800, e.frameInRight = 3000;
    e.pictures[1] = {{100, 100, 1000, 1200}, true, 0};
    e.pictureCount = 1;
    return e;
}

inline FreeTextElement FreeText(const TwipRect& r, const QString& text)
{
    FreeTextElement t;
    t.rect = r;
    t.shown = true;
    t.text = text;
    return t;
}

// Every shown element with its rectangle, text and font, the counts and the tables.
inline QStringList Describe(const EditElements& e)
{
    QStringList out;
    auto rect = [](const TwipRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.top).arg(r.left).arg(r.height).arg(r.width); };
    out << QStringLiteral("frames %1").arg(e.frameCount);
    for (int n = 1; n <= e.frameCount; ++n) out << QStringLiteral("frame %1 ").arg(n) + rect(e.frames[size_t(n)].rect);
    for (int n = 1; n <= kElementCapacity; ++n) {
        const size_t i = size_t(n);
        if (e.pictures[i].shown) out << QStringLiteral("pic %1 ").arg(n) + rect(e.pictures[i].rect) + QStringLiteral(" t%1").arg(e.pictures[i].titlePos);
        if (e.textBoxes[i].shown) {
            QStringList rows;
            for (double r : e.textRows[i]) rows << QString::number(r);
            out << QStringLiteral("box %1 ").arg(n) + rect(e.textBoxes[i].rect) + QStringLiteral(" rows ") + rows.join(QLatin1Char('/'));
        }
        for (const auto* kind : {&e.freeOut, &e.freeIn}) {
            const FreeTextElement& t = (*kind)[i];
            if (!t.shown) continue;
            out << QStringLiteral("%1 %2 ").arg(kind == &e.freeOut ? QStringLiteral("out") : QStringLiteral("in")).arg(n) + rect(t.rect) +
                       QLatin1Char(' ') + t.text + QLatin1Char(' ') + t.fontName +
                       QStringLiteral(" %1 %2%3 %4").arg(t.fontSize).arg(t.bold).arg(t.italic).arg(t.color);
        }
    }
    out << QStringLiteral("counts %1 %2 %3 %4 %5").arg(e.pictureCount).arg(e.textBoxCount).arg(e.freeOutCount).arg(e.freeInCount).arg(e.sheetCount());
    for (int j = 1; j <= e.sheetCount(); ++j) {
        const SheetElement& s = e.sheets[size_t(j)];
        out << QStringLiteral("sheet %1 %2,%3 %4x%5 title %6 rows %7 labels %8-%9")
                   .arg(j).arg(s.top).arg(s.left).arg(s.height).arg(s.width).arg(s.titleX).arg(s.rows.size())
                   .arg(e.sheetLabels[size_t(j)].first).arg(e.sheetLabels[size_t(j)].second);
    }
    return out;
}

}  // namespace layoutedit::test

namespace layoutedit {
// Rectangles in failure messages as top, left, height x width.
inline void PrintTo(const TwipRect& r, std::ostream* os)
{
    *os << r.top << ',' << r.left << ' ' << r.height << 'x' << r.width;
}
}  // namespace layoutedit
