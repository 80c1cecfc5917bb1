#include "textitemeditdlg.h"

#include "appcontext.h"
#include "fontsubstitution.h"
#include "photosaveasidestore.h"
#include "registry.h"
#include "rtftext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTextInchPerMm = 0.03937007874015748;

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
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
    }
    return block.charFormat();
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Line feeds of any form become paragraph breaks of the text.
QString asParagraphs(const QString& text)
{
    if (!text.contains(u'\r')) return text;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

// Selects line index (without its break) on c; false when the text has no such line.
bool selectLine(QTextDocument& document, QTextCursor& c, int index)
{
    const QTextBlock block = index >= 0 ? document.findBlockByNumber(index) : QTextBlock();
    if (!block.isValid()) return false;
    c.setPosition(block.position());
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    return true;
}

}  // namespace

CTextItemEditDlg::CTextItemEditDlg() : m_document(std::make_unique<QTextDocument>()) { m_document->setDocumentMargin(0); }

CTextItemEditDlg::~CTextItemEditDlg() = default;

int CTextItemEditDlg::ScreenDpiX() { return screenDpi(false); }
int CTextItemEditDlg::ScreenDpiY() { return screenDpi(true); }

// ---- Files ----

CTextItemEditDlg::DefaultFont CTextItemEditDlg::ReadDefaultFont()
{
    const auto profile = [](const char* key, const char* def) {
        return GetProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QString::fromUtf8(key), QString::fromUtf8(def));
    };
    DefaultFont font;
    font.face = profile("FONT_名称", "ＭＳ ゴシック");
    if (font.face.isEmpty()) font.face = QStringLiteral("ＭＳ ゴシック");
    // A size no font has (0, negative, text) would give an invisible or huge text.
    font.points = std::clamp(profile("FONT_サイズ", "12").trimmed().toInt(), 1, 73);
    // A Windows colour value: red in the low byte.
    const quint32 colour = profile("FONT_色", "0").trimmed().toUInt();
    font.colour = QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    font.bold = !profile("FONT_太字", "FALSE").startsWith(QLatin1Char('F'));
    font.italic = !profile("FONT_斜体", "FALSE").startsWith(QLatin1Char('F'));
    return font;
}

int CTextItemEditDlg::LoadText(const CPhotoSaveAsideStore* store)
{
    const bool knownMissing = store && store->IsMissingInRun(m_path);
    // The text read (or not) takes the default font the last text had; nothing else of it.
    const QFont font = defaultFont();
    bool loaded = false;
    if (!m_path.isEmpty() && !knownMissing) {
        m_pending.reset();
        if (m_document->defaultFont() != font) m_document->setDefaultFont(font);
        loaded = CRtfText::LoadFile(m_path, m_document.get());
    }
    m_defaultFormat = QTextCharFormat();
    if (!loaded) {
        // Empty: kept as no lines until something needs the document.
        Pending empty;
        empty.emptied = true;
        empty.font = font;
        empty.lines = {CRtfText::Line{}};
        m_pending = std::move(empty);
        return 0;
    }
    m_document->setDocumentMargin(0);
    wrapAtArea();
    return 1;
}

int CTextItemEditDlg::SaveText(CPhotoSaveAsideStore* store)
{
    if (m_path.isEmpty()) return 0;
    // Without the saved state kept, an album closed unsaved could not get its old text back.
    if (store && !store->PreUpdateFile(m_path)) return 0;
    const bool sync = !(store && store->IsFileRunOpen());
    if (m_pending) return CRtfText::SaveLinesFile(m_path, m_pending->lines, m_pending->formats, defaultFont(), sync) ? 1 : 0;
    return CRtfText::SaveFile(m_path, *m_document, sync) ? 1 : 0;
}

void CTextItemEditDlg::ClearText()
{
    // Kept as no lines in the default font: the document is cleared when something needs it.
    Pending cleared;
    cleared.emptied = m_pending && m_pending->emptied;
    cleared.font = m_pending ? m_pending->font : m_document->defaultFont();
    cleared.cleared = takeDefaultFont();
    cleared.lines = {CRtfText::Line{}};
    m_defaultFormat = cleared.cleared->format;
    m_pending = std::move(cleared);
}

void CTextItemEditDlg::clearDocument(const HeldFont& font)
{
    m_document->clear();
    m_document->setDefaultFont(font.font);
    m_defaultFormat = font.format;
    QTextCursor c(m_document.get());
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(left);
    wrapAtArea();
}

QFont CTextItemEditDlg::defaultFont() const
{
    if (m_pending) return m_pending->cleared ? m_pending->cleared->font : m_pending->font;
    return m_document->defaultFont();
}

QTextDocument* CTextItemEditDlg::document() const
{
    settle();
    return m_document.get();
}

void CTextItemEditDlg::settle() const
{
    if (!m_pending) return;
    const Pending kept = std::move(*m_pending);
    m_pending.reset();
    auto* self = const_cast<CTextItemEditDlg*>(this);
    // The empty text LoadText left, under the font the last text had; ClearText's; then the
    // steps of the lines on it.
    if (kept.emptied) {
        if (m_document->defaultFont() != kept.font) m_document->setDefaultFont(kept.font);
        m_document->clear();
        m_document->setDocumentMargin(0);
        self->wrapAtArea();
    }
    if (kept.cleared) self->clearDocument(*kept.cleared);
    for (const Pending::Step& step : kept.steps) self->replaceLine(step.index, step.text, step.change);
}

int CTextItemEditDlg::ResetText(CPhotoSaveAsideStore* store)
{
    ClearText();
    return SaveText(store);
}

void CTextItemEditDlg::ApplyDefaultFont()
{
    settle();
    const HeldFont held = takeDefaultFont();
    m_document->setDefaultFont(held.font);
    m_defaultFormat = held.format;
}

CTextItemEditDlg::HeldFont CTextItemEditDlg::takeDefaultFont()
{
    if (!m_holdFont || !m_heldFont) {
        const DefaultFont d = ReadDefaultFont();
        HeldFont held;
        held.font = MakeSubstitutedFont(d.face, d.points);
        // The stored name first: the file names the profile's font, the installed stand-in draws.
        held.font.setFamilies({d.face, held.font.family()});
        held.format.setFontWeight(d.bold ? QFont::Bold : QFont::Normal);
        held.format.setFontItalic(d.italic);
        held.format.setForeground(d.colour);
        m_heldFont = std::move(held);
    }
    HeldFont held = *m_heldFont;
    if (!m_holdFont) m_heldFont.reset();
    return held;
}

void CTextItemEditDlg::HoldDefaultFont(bool hold)
{
    m_holdFont = hold;
    m_heldFont.reset();
}

QTextCharFormat CTextItemEditDlg::GetDefaultCharFormat() const
{
    // Made again only when the font or the effects changed: a run of inserted lines asks for it
    // once a line, and setting a whole font on a format costs more than comparing two.
    const QFont font = defaultFont();
    if (!m_charFormat || m_charFormat->font != font || m_charFormat->extra != m_defaultFormat) {
        QTextCharFormat format;
        format.setFont(font);
        format.merge(m_defaultFormat);
        m_charFormat = CharFormatCache{font, m_defaultFormat, format};
        m_changeFormats.clear();
    }
    return m_charFormat->format;
}

void CTextItemEditDlg::SetText(const QTextDocument& text)
{
    m_pending.reset();
    std::unique_ptr<QTextDocument> copy(text.clone());
    m_document.reset(copy.release());
    m_document->setDocumentMargin(0);
    m_defaultFormat = QTextCharFormat();
    wrapAtArea();
}

// ---- Lines ----

QStringList CTextItemEditDlg::GetTextLines() const
{
    QStringList lines;
    if (m_pending) {
        const QList<CRtfText::Line>& kept = m_pending->lines;
        if (kept.size() == 1 && kept.first().text.isEmpty()) return lines;
        lines.reserve(kept.size());
        for (const CRtfText::Line& line : kept) lines << QString(line.text).replace(QChar::LineSeparator, QLatin1Char(' '));
        return lines;
    }
    if (m_document->isEmpty()) return lines;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        text.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << text;
    }
    return lines;
}

int CTextItemEditDlg::GetOrReplaceLine(bool read, int index, QString& text)
{
    settle();
    QTextCursor c(m_document.get());
    if (!selectLine(*m_document, c, index)) {
        c.movePosition(QTextCursor::End);
        c.insertText(asParagraphs(text));
        return 0;
    }
    if (read) {
        text = c.selectedText();
        text.replace(QChar::LineSeparator, u'\n');
    } else {
        c.insertText(asParagraphs(text));
    }
    return 1;
}

void CTextItemEditDlg::addLineBreaks(int count)
{
    QTextCursor c(m_document.get());
    c.movePosition(QTextCursor::End);
    // One edit for all of them: the document tells its changes once.
    c.beginEditBlock();
    for (int i = 0; i < count; ++i) c.insertBlock();
    c.endEditBlock();
}

void CTextItemEditDlg::SetLineText(int index, const QString& text)
{
    if (index < 0) return;
    settle();
    const int lines = m_document->blockCount();
    if (lines < index + 2) addLineBreaks(index - lines + 2);
    QString line = text;
    GetOrReplaceLine(false, index, line);
}

void CTextItemEditDlg::SetCharFormat(QTextCharFormat& format, const FormatChange& change)
{
    if (change.mask & kMaskColour) format.setForeground(change.colour);
    if ((change.mask & kMaskSize) && change.points > 0) format.setFontPointSize(change.points);
    if ((change.mask & kMaskFace) && !change.face.isEmpty()) {
        const QFont substitute = MakeSubstitutedFont(change.face, 12);
        format.setFontFamilies(QStringList{change.face, substitute.family()});
    }
    format.setFontWeight((change.mask & kMaskBold) && (change.effects & kMaskBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic((change.mask & kMaskItalic) && (change.effects & kMaskItalic));
    format.setFontUnderline((change.mask & kMaskUnderline) && (change.effects & kMaskUnderline));
}

int CTextItemEditDlg::ReplaceLineFormatted(const QString& text, int index, const FormatChange& change, bool append)
{
    settle();
    QTextCursor c(m_document.get());
    if (!selectLine(*m_document, c, index)) {
        c.movePosition(QTextCursor::End);
        c.insertText(asParagraphs(text));
        return 0;
    }
    if (append) c.clearSelection();
    QTextCharFormat format = GetDefaultCharFormat();
    SetCharFormat(format, change);
    c.insertText(asParagraphs(text), format);
    return 1;
}

void CTextItemEditDlg::SetLineTextFormatted(int index, const QString& text, const FormatChange& change)
{
    if (index < 0) return;
    if (m_pending && keepLine(index, text, change)) return;
    settle();
    replaceLine(index, text, change);
}

void CTextItemEditDlg::replaceLine(int index, const QString& text, const FormatChange& change)
{
    const int lines = m_document->blockCount();
    if (lines < index + 1) addLineBreaks(index - lines + 1);
    ReplaceLineFormatted(text, index, change, false);
}

bool CTextItemEditDlg::keepLine(int index, const QString& text, const FormatChange& change)
{
    const QString paragraphs = asParagraphs(text);
    // The kept lines split a text at line feeds only: one with the document's other breaks
    // (frame marks, paragraph separators) goes through the document.
    for (const QChar c : paragraphs)
        if (c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) return false;
    Pending& p = *m_pending;
    auto same = [&change](const FormatChange& c) {
        return c.mask == change.mask && c.colour == change.colour && c.points == change.points && c.face == change.face &&
               c.effects == change.effects;
    };
    int format = -1;
    for (const auto& [c, f] : std::as_const(p.changes))
        if (same(c)) {
            format = f;
            break;
        }
    if (format < 0) {
        // The merged formats are kept from text to text while the default format stays.
        const QTextCharFormat base = GetDefaultCharFormat();
        auto known = std::find_if(m_changeFormats.cbegin(), m_changeFormats.cend(), [&same](const auto& c) { return same(c.first); });
        if (known == m_changeFormats.cend()) {
            QTextCharFormat merged = base;
            SetCharFormat(merged, change);
            m_changeFormats.append({change, merged});
            known = m_changeFormats.cend() - 1;
        }
        format = int(p.formats.size());
        p.formats.append(known->second);
        p.changes.append({change, format});
    }
    if (p.lines.size() < index + 1) {
        p.lines.reserve(index + 1);
        while (p.lines.size() < index + 1) p.lines.append(CRtfText::Line{});
    }
    // The line takes the text's first paragraph; the others follow it as lines of their own.
    qsizetype at = index, start = 0;
    for (qsizetype k = 0; k <= paragraphs.size(); ++k) {
        if (k < paragraphs.size() && paragraphs.at(k) != u'\n') continue;
        CRtfText::Line line{paragraphs.mid(start, k - start), format};
        if (at == index) p.lines[at] = std::move(line);
        else p.lines.insert(at, std::move(line));
        ++at;
        start = k + 1;
    }
    p.steps.append({index, text, change});
    return true;
}

int CTextItemEditDlg::GetLineStart(int index) const
{
    settle();
    const QTextBlock block = index >= 0 ? m_document->findBlockByNumber(index) : QTextBlock();
    return block.isValid() ? block.position() : 0;
}

int CTextItemEditDlg::GetTextLength() const
{
    settle();
    // Each paragraph break is a character of the document and "\r\n" in the window text.
    return m_document->characterCount() - 1 + (m_document->blockCount() - 1);
}

// ---- Drawing ----

void CTextItemEditDlg::wrapAtArea()
{
    // Before any area is set (the line operations' use) the text is not laid out at all.
    if (m_areaPx.isValid()) m_document->setTextWidth(std::max(1, m_areaPx.width()));
}

void CTextItemEditDlg::SetTextArea(const QRectF& areaMm)
{
    m_areaMm = areaMm;
    const int dx = ScreenDpiX(), dy = ScreenDpiY();
    m_areaPx = QSize(px(dx, areaMm.right()) - px(dx, areaMm.left()), px(dy, areaMm.bottom()) - px(dy, areaMm.top()));
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(std::max(1, m_areaPx.width()));
}

int CTextItemEditDlg::BeginRender(QPainter& painter, const QRect& target)
{
    m_painter = &painter;
    m_target = target;
    // A box stored with no rows still shows its first line: the rows divide the area's height.
    m_drawRows = std::clamp(m_rows, 1, kMaxRows);
    m_rowHeight = m_areaPx.height() / m_drawRows;
    m_laidOut.clear();
    return m_drawRows;
}

void CTextItemEditDlg::LayoutLines()
{
    settle();
    m_laidOut.clear();
    m_lineCut = false;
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
                if (c.isHighSurrogate() && pos + 1 < end) ch += text.at(++pos);
                const QTextCharFormat f = formatAt(block, block.position() + pos);
                QFont font = f.font();
                // Measured and drawn in area pixels: a point size at the screen's resolution.
                const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
                font.setPixelSize(std::max(1, int(std::lround(points * dpiY / 72.0))));
                const double w = QFontMetricsF(font).horizontalAdvance(ch);
                if (areaWidth - x - w < 0) {
                    m_lineCut = m_lineCut || !c.isSpace();
                    break;
                }
                Run run;
                run.text = ch;
                run.font = font;
                run.colour = f.foreground().style() != Qt::NoBrush ? f.foreground().color() : QColor(Qt::black);
                run.width = w;
                run.centred = centred;
                r.runs.append(run);
                x += w;
                if (!c.isSpace()) {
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
            r.x = centred ? (areaWidth - width) / 2 : 0;
            m_laidOut.append(r);
            ++row;
        }
    }
}

int CTextItemEditDlg::RowsTaken(bool* cut)
{
    const int rows = m_drawRows, height = m_rowHeight;
    // Room for every line: one pixel a row.
    m_drawRows = std::numeric_limits<int>::max() / 2;
    m_rowHeight = 1;
    LayoutLines();
    const int taken = int(m_laidOut.size());
    *cut = m_lineCut;
    m_laidOut.clear();
    m_drawRows = rows;
    m_rowHeight = height;
    return taken;
}

void CTextItemEditDlg::applyTransform()
{
    const double sx = m_areaPx.width() > 0 ? double(m_target.width()) / m_areaPx.width() : 1.0;
    const double sy = m_areaPx.height() > 0 ? double(m_target.height()) / m_areaPx.height() : 1.0;
    m_painter->translate(m_target.left(), m_target.top());
    m_painter->scale(sx, sy);
}

void CTextItemEditDlg::DrawRules()
{
    if (!m_painter || m_areaPx.isEmpty()) return;
    QPainter& p = *m_painter;
    p.save();
    applyTransform();
    const int w = m_areaPx.width();
    p.fillRect(QRect(0, 0, w, m_areaPx.height()), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    if (m_flags.topLine) p.drawLine(QLineF(0, 0, w, 0));
    if (m_flags.rowLines)
        for (int i = 0; i < m_drawRows; ++i) p.drawLine(QLineF(0, m_rowHeight * (i + 1), w, m_rowHeight * (i + 1)));
    if (m_flags.box) p.drawRect(QRectF(0, 0, w, m_rowHeight * m_drawRows));
    p.restore();
}

void CTextItemEditDlg::DrawLines()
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
            p.setPen(run.colour);
            // Standing on the row's bottom line: the character cell's bottom there.
            p.drawText(QPointF(x, r.bottom - QFontMetricsF(run.font).descent()), run.text);
            x += run.width;
        }
    }
    p.restore();
}

void CTextItemEditDlg::EndRender() { m_painter = nullptr; }

void CTextItemEditDlg::Draw(QPainter& painter, const QRect& target, const QRectF& areaMm, int rows, const RuleFlags& flags,
                            const QString& file)
{
    if (AreaChanged(areaMm)) SetTextArea(areaMm);
    SetRows(rows);
    SetRuleFlags(flags);
    SetFilePath(file);
    const bool loaded = LoadText() == 1;
    BeginRender(painter, target);
    if (loaded) LayoutLines();
    DrawRules();
    if (loaded) DrawLines();
    EndRender();
}
