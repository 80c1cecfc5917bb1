// The font and colour commands of free texts and of the header and footer lines, and the panel's
// buttons that run them on the lines. Sizes are points in the layout; an element is drawn at its
// points x PreviewScale / 48 and is that display size x 24 twips high.
#include "frmlayoutmake.h"

#include "elementcreation.h"
#include "fontsubstitution.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGraphicsView>
#include <QToolBar>

using namespace layoutedit;

namespace {
frmLayoutMake::FontDialogRunner& fontRunner()
{
    static frmLayoutMake::FontDialogRunner runner;
    return runner;
}
frmLayoutMake::ColorPaletteRunner& paletteRunner()
{
    static frmLayoutMake::ColorPaletteRunner runner;
    return runner;
}

bool runFontDialog(frmLayoutMake::FontChoice& font, QWidget* owner)
{
    if (fontRunner()) return fontRunner()(font, owner);
    QFont start = MakeSubstitutedFont(font.name, font.points);
    start.setBold(font.bold);
    start.setItalic(font.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner);
    if (!ok) return false;
    font.name = chosen.family();
    // The dialog offers 4 to 72 points.
    font.points = std::clamp(chosen.pointSize(), 4, 72);
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    return true;
}

std::optional<qint32> runPalette(QPoint at, QWidget* owner)
{
    if (paletteRunner()) return paletteRunner()(at, owner);
    QColorDialog dialog(owner);
    dialog.move(at);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

bool fontKind(int kind) { return kind == KindFreeOut || kind == KindFreeIn || kind == KindHeader || kind == KindFooter; }
}  // namespace

void frmLayoutMake::SetFontDialogRunner(FontDialogRunner runner) { fontRunner() = std::move(runner); }
void frmLayoutMake::SetColorPaletteRunner(ColorPaletteRunner runner) { paletteRunner() = std::move(runner); }

void frmLayoutMake::mnuE_Font_Click()
{
    EditElements& e = m_elements;
    const int kind = e.editKind, n = e.selectedIndex;
    if (n < 1 || !fontKind(kind)) return;
    const double s = e.previewScale;
    FontChoice font;
    FreeTextElement* text = nullptr;
    LiteralItem* line = nullptr;
    if (kind == KindFreeOut || kind == KindFreeIn) {
        if (n > kElementCapacity) return;
        text = &(kind == KindFreeOut ? e.freeOut : e.freeIn)[size_t(n)];
        font = {text->fontName, int(std::nearbyint(text->fontSize)), text->bold, text->italic};
    } else {
        line = &headFootLine(kind == KindHeader);
        font = {line->style.fontName, line->style.fontSize, line->style.bold, line->style.italic};
    }
    if (!runFontDialog(font, this)) return;
    // The element is its display size x 24 twips high.
    const double heightTwips = font.points * s / 48 * 24;
    if (text) {
        text->fontName = font.name, text->fontSize = font.points, text->bold = font.bold, text->italic = font.italic;
        text->rect.height = float(heightTwips);
        applyElements();
        return;
    }
    line->style.fontName = font.name, line->style.fontSize = font.points, line->style.bold = font.bold, line->style.italic = font.italic;
    const double height = heightTwips / s;
    // The footer keeps its lower edge, the header its upper one.
    if (kind == KindFooter) line->rect.top -= height - line->rect.height;
    line->rect.height = height;
    RefreshPaper();
}

void frmLayoutMake::mnuE_Color_Click()
{
    EditElements& e = m_elements;
    const int kind = e.editKind, n = e.selectedIndex;
    if (n < 1 || !fontKind(kind)) return;
    // Near the element: below the line's settings frame, or at the free text's lower right corner.
    QPoint at;
    if (kind == KindHeader || kind == KindFooter) {
        const QWidget* frame = kind == KindHeader ? m_tlbHead->parentWidget() : m_tlbFoot->parentWidget();
        at = frame->mapToGlobal(QPoint(frame->width() / 2, frame->height()));
    } else {
        const QRectF r = m_scene->elementRect(kind == KindFreeOut ? SelKind::FreeOut : SelKind::FreeIn, n);
        at = m_view->viewport()->mapToGlobal(m_view->mapFromScene(r.bottomRight()));
    }
    const std::optional<qint32> colour = runPalette(at, this);
    // A palette closed without a choice leaves the colour as it was.
    if (!colour) return;
    if (kind == KindFreeOut || kind == KindFreeIn) {
        if (n > kElementCapacity) return;
        (kind == KindFreeOut ? e.freeOut : e.freeIn)[size_t(n)].color = *colour;
        applyElements();
        return;
    }
    headFootLine(kind == KindHeader).style.color = *colour;
    RefreshPaper();
}

void frmLayoutMake::cmdHeadFoot_Click(int index)
{
    if (index < 1 || index > 4) return;
    const bool header = index <= 2;
    m_elements.editKind = header ? KindHeader : KindFooter;
    m_elements.selectedIndex = 1;
    if (index == 1 || index == 3) {
        mnuE_Font_Click();
        // The line is placed again with its handles hidden.
        m_scene->select(SelKind::None, 0);
        RefreshPaper();
    } else {
        mnuE_Color_Click();
    }
}
