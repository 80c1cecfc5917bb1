/*
 * Turns an RTF file into rows of positioned characters and paints them, with optional ruling, into
 * a rectangle of any painter. Wrapping comes from a QTextDocument set to the area's width in
 * screen pixels; layout walks its lines and stores one row for each. Layout and drawing share
 * these area pixels, and a single transform maps them to the target, so the device's resolution
 * has no influence on line breaks. The steps build on each other's state: the area must be set
 * before the text is wrapped, and the row height before lines are laid out.
 */
#include "textitemrenderer.h"

#include "rtftext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextInchPerMm = 0.03937007874015748;

// Cuts the fraction off: 100 mm at 96 dpi is 377.95 and gives 377.
int px(int dpi, double mm) { return int(std::trunc(dpi * mm * kTextInchPerMm)); }

int screenDpi(bool vertical)
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const int dpi = qRound(vertical ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX());
        if (dpi > 0) return dpi;
    }
    return 96;
}

// The character format in force at a position of a block.
QTextCharFormat formatAt(const QTextBlock& block, int position)
{
    // Fragment positions count from the start of the document, so position must too, not from the
    // start of the block. A position in no fragment falls back to the block's own format.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
    }
    return block.charFormat();
}

bool isLineEnd(QChar c)
{
    // A forced break inside a paragraph stays in the block's text as a separator character; it
    // ends the row and must not be drawn.
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

CTextItemRenderer::CTextItemRenderer() : m_document(new QTextDocument) {}
CTextItemRenderer::~CTextItemRenderer() { delete m_document; }

int CTextItemRenderer::ScreenDpiX() { return screenDpi(false); }
int CTextItemRenderer::ScreenDpiY() { return screenDpi(true); }

void CTextItemRenderer::SetTextArea(const QRectF& areaMm)
{
    m_areaMm = areaMm;
    const int dx = ScreenDpiX(), dy = ScreenDpiY();
    // The edges are converted first and then subtracted, so areas that share an edge in mm share
    // it in pixels. At 96 dpi, 10 to 60 mm gives 226 - 37 = 189, where converting the 50 mm width
    // would give 188.
    m_areaPx = QSize(px(dx, areaMm.right()) - px(dx, areaMm.left()), px(dy, areaMm.bottom()) - px(dy, areaMm.top()));
    m_document->setDocumentMargin(0);
    // At least 1, because a negative text width would switch wrapping off.
    m_document->setTextWidth(std::max(1, m_areaPx.width()));
}

int CTextItemRenderer::LoadText()
{
    m_loaded = !m_path.isEmpty() && CRtfText::LoadFile(m_path, m_document);
    if (!m_loaded) m_document->clear();
    // Set again after each load, so the wrap width holds whatever loading or clearing did to the
    // document.
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(std::max(1, m_areaPx.width()));
    return m_loaded ? 1 : 0;
}

int CTextItemRenderer::BeginRender(QPainter& painter, const QRect& target)
{
    // Only the pointer is kept, so the painter must live until EndRender.
    m_painter = &painter;
    m_target = target;
    // A box stored with no rows still shows its first line: the rows divide the area's height.
    m_drawRows = std::clamp(m_rows, 1, kMaxRows);
    // Integer division: 100 pixels in 3 rows gives 33 each, and the last pixel stays below the
    // rows.
    m_rowHeight = m_areaPx.height() / m_drawRows;
    m_laidOut.clear();
    return m_drawRows;
}

void CTextItemRenderer::LayoutLines()
{
    // Takes the wrapped lines block by block; row runs on across blocks, so an empty paragraph
    // uses up a row as well. Needs the row count and height from BeginRender.
    m_laidOut.clear();
    const int areaBottom = m_rowHeight * m_drawRows;
    const double areaWidth = m_areaPx.width();
    const int dpiY = ScreenDpiY();
    // Lays the whole document out (QTextDocument lays out lazily).
    (void)m_document->documentLayout()->documentSize();
    int row = 0;
    for (QTextBlock block = m_document->begin(); block.isValid() && row < m_drawRows; block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        const bool centred = (block.blockFormat().alignment() & Qt::AlignHCenter) != 0;
        const QString text = block.text();
        for (int li = 0; li < layout->lineCount() && row < m_drawRows; ++li) {
            // Matters when the row height is 0, as with 40 pixels for 60 rows: 0 >= 0 stops before
            // a row is made.
            if (m_rowHeight * row >= areaBottom) break;
            const QTextLine line = layout->lineAt(li);
            Row r;
            double x = 0;
            int lastKeep = 0;
            double lastKeepX = 0;
            const int end = line.textStart() + line.textLength();
            for (int pos = line.textStart(); pos < end && r.runs.size() < kMaxRuns; ++pos) {
                const QChar c = text.at(pos);
                if (isLineEnd(c)) break;
                QString ch(c);
                // A character outside the basic plane takes two UTF-16 units. Both go into one
                // run, since half a pair cannot be measured or drawn.
                if (c.isHighSurrogate() && pos + 1 < end) ch += text.at(++pos);
                const QTextCharFormat f = formatAt(block, block.position() + pos);
                QFont font = f.font();
                // Measured and drawn in area pixels: a point size at the screen's resolution.
                const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
                // 10.5 points at 96 dpi gives 14 pixels. A font without a point size counts as 12
                // points, and the minimum of 1 is there because QFont rejects a pixel size of 0.
                font.setPixelSize(std::max(1, int(std::lround(points * dpiY / 72.0))));
                const double w = QFontMetricsF(font).horizontalAdvance(ch);
                // The first character that does not fit ends the row; what follows it on this line
                // is dropped, not moved to the next row.
                if (areaWidth - x - w < 0) break;
                Run run;
                run.text = ch;
                run.font = font;
                run.colour = f.foreground().style() != Qt::NoBrush ? f.foreground().color() : QColor(Qt::black);
                run.width = w;
                run.centred = centred;
                r.runs.append(run);
                x += w;
                if (!c.isSpace()) {
                    // Remembers the count and width up to the last character that is not a blank,
                    // for trimming centred lines.
                    lastKeep = int(r.runs.size());
                    lastKeepX = x;
                }
            }
            double width = x;
            // A centred line is centred on its text, without trailing blanks.
            if (centred) {
                r.runs.resize(lastKeep);
                width = lastKeepX;
            }
            r.bottom = m_rowHeight * (row + 1);
            // In an area 300 wide, a text of 40 with 20 of trailing blanks starts at (300 - 40) /
            // 2 = 130.
            r.x = centred ? (areaWidth - width) / 2 : 0;
            m_laidOut.append(r);
            ++row;
        }
    }
}

void CTextItemRenderer::applyTransform()
{
    const double sx = m_areaPx.width() > 0 ? double(m_target.width()) / m_areaPx.width() : 1.0;
    const double sy = m_areaPx.height() > 0 ? double(m_target.height()) / m_areaPx.height() : 1.0;
    // Translate before scale, so that the target's corner stays in device units. An area 377 wide
    // on a target 1508 wide is then scaled by 4.
    m_painter->translate(m_target.left(), m_target.top());
    m_painter->scale(sx, sy);
}

void CTextItemRenderer::DrawRules()
{
    if (!m_painter || m_areaPx.isEmpty()) return;
    QPainter& p = *m_painter;
    p.save();
    applyTransform();
    const int w = m_areaPx.width();
    // The white fill covers the whole area, so the rules must be drawn before the text, never
    // after it.
    p.fillRect(QRect(0, 0, w, m_areaPx.height()), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    if (m_flags.topLine) p.drawLine(QLineF(0, 0, w, 0));
    if (m_flags.rowLines)
        for (int i = 0; i < m_drawRows; ++i) p.drawLine(QLineF(0, m_rowHeight * (i + 1), w, m_rowHeight * (i + 1)));
    if (m_flags.box) p.drawRect(QRectF(0, 0, w, m_rowHeight * m_drawRows));
    p.restore();
}

void CTextItemRenderer::DrawLines()
{
    if (!m_painter || m_areaPx.isEmpty()) return;
    QPainter& p = *m_painter;
    p.save();
    applyTransform();
    p.setBackgroundMode(Qt::TransparentMode);
    for (int i = 0; i < m_laidOut.size() && i < m_drawRows; ++i) {
        const Row& r = m_laidOut[i];
        double x = r.x;
        for (const Run& run : r.runs) {
            p.setFont(run.font);
            // Each run carries its own font and colour, so both are set anew for every character.
            p.setPen(run.colour);
            // Standing on the row's bottom line: the character cell's bottom there.
            p.drawText(QPointF(x, r.bottom - QFontMetricsF(run.font).descent()), run.text);
            x += run.width;
        }
    }
    p.restore();
}

void CTextItemRenderer::EndRender()
{
    // From here on DrawRules and DrawLines return at once, until the next BeginRender.
    m_painter = nullptr;
}

void CTextItemRenderer::Draw(QPainter& painter, const QRect& target, const QRectF& areaMm, int rows, const RuleFlags& flags,
                             const QString& file)
{
    if (AreaChanged(areaMm)) SetTextArea(areaMm);
    SetRows(rows);
    SetRuleFlags(flags);
    SetFilePath(file);
    // The file is read again on every call, even for an unchanged path. When it can't be read, the
    // white area and its rules are still drawn, without text.
    const bool loaded = LoadText() == 1;
    BeginRender(painter, target);
    if (loaded) LayoutLines();
    DrawRules();
    if (loaded) DrawLines();
    EndRender();
}
