/*
 * Draws a layout as a preview: millimetres from the model become scene twips through the scale and
 * paper rectangle that Rebuild works out first. Callers set the layout, user folder and selection,
 * then call Rebuild; the setters alone redraw nothing, and elementRect answers with the scale of
 * the last Rebuild. Items are added from back to front: paper, punch holes, frames with their
 * contents, lines and outside texts, header copy, handles. Inside elements are stored relative to
 * their frame, so the same list is drawn once for each frame.
 */
#include "layoutpaperscene.h"
#include "argtext.h"
#include "layoututil.h"

#include "editelements.h"
#include "fontsubstitution.h"
#include "notfoundpicture.h"

#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QPen>
#include <QTextOption>

namespace layoutedit {
namespace {
const QColor kFrameBlue(0, 0, 255);
const QColor kTextRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kHandleGrey(192, 192, 192);
const QColor kCopyGrey(150, 150, 190);

// A hatch drawn at the screen's density whatever the scene's scale (twips to pixels).
QBrush hatch(const QColor& c, Qt::BrushStyle style)
{
    QBrush b(c, style);
    b.setTransform(QTransform::fromScale(15, 15));
    return b;
}

// The lowest byte is red and the third is blue, the reverse of RRGGBB: 0x0000FF gives pure red and
// 0xFF0000 pure blue.
QColor windowsColor(qint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QPen pen(const QColor& c, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(c, 0, style);  // cosmetic: one pixel whatever the scale
    p.setCosmetic(true);
    return p;
}

// A border style of the header copy (0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot,
// 5 dash-dot-dot).
Qt::PenStyle borderStyle(qint32 code)
{
    switch (code) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}
}  // namespace

double FitPaperScale(double widthMm, double heightMm)
{
    // A zero or negative size gives scale 1 instead of a division by zero.
    if (widthMm <= 0 || heightMm <= 0) return 1;
    // The 200 twips taken off leave at least 100 on each side of the centred paper, which is the
    // room the shadow in Rebuild needs. A4 upright, 210 x 297 mm, gives 7375 / 210 = 35.1 and 6565
    // / 297 = 22.1, so 22.1 is used.
    const double across = (kBackWidth - 200) / widthMm, down = (kBackHeight - 200) / heightMm;
    return across < down ? across : down;
}

QString HeadFootCaption(const LiteralItem& line)
{
    const QString format = line.format.trimmed();
    // A blank content is a header of the header library, which the header copy shows.
    if (format.isEmpty() || format == QStringLiteral("（なし）")) return {};
    if (format == QStringLiteral("ユーザー指定")) return line.text.trimmed();
    static const QStringList fixed{QStringLiteral("n/m"), QStringLiteral("n"), QStringLiteral("日付"), QStringLiteral("会社名"),
                                   QStringLiteral("工事名")};
    // These contents show their own name even when the line carries a text. For a format outside
    // the list the stored text wins, and the format is shown only when that text is blank.
    if (fixed.contains(format)) return format;
    return line.text.trimmed().isEmpty() ? format : line.text.trimmed();
}

QFont FreeTextFont(const TextStyle& style, double scale)
{
    QFont font = MakeSubstitutedFont(style.fontName, 1);
    // Points times 20 are twips, and 56.7 twips make a millimetre, so the size becomes paper
    // millimetres and is then scaled: 9 points at scale 22.1 give 180 * 22.1 / 56.7, cut to 70
    // pixels. The floor of 1 is there because QFont refuses a pixel size of 0 or less. The other
    // drawing methods repeat this formula and must stay in step with it.
    font.setPixelSize(qMax(1, int(style.fontSize * 20 * scale / 56.7)));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QFont FreeTextFont(const EditLayout& layout, SelKind kind, int index, double scale)
{
    // Free texts share the literals list and are told apart by index: outside text 3 is 103,
    // inside text 3 is 1003. When none matches, the default style still yields a usable font.
    const int wanted = (kind == SelKind::FreeIn ? 1000 : 100) + index;
    for (const LiteralItem& l : layout.literals)
        if (l.index == wanted) return FreeTextFont(l.style, scale);
    return FreeTextFont(TextStyle{}, scale);
}

LayoutPaperScene::LayoutPaperScene(QObject* parent) : QGraphicsScene(parent) {}

QRectF LayoutPaperScene::toScene(const RectMm& r, double dx, double dy) const
{
    // The offset is the frame's place in millimetres, so it is added before scaling; it moves the
    // corner and leaves the size alone. Elements placed on the paper itself leave it at 0.
    return QRectF(m_paper.left() + (r.left + dx) * m_scale, m_paper.top() + (r.top + dy) * m_scale, r.width * m_scale,
                  r.height * m_scale);
}

// Frames, pictures and sheets are found by position, 1 being the first, but text boxes and free
// texts by their stored index, so their numbering may have gaps. Inside kinds are moved by the
// corner of the chosen frame. An index that matches nothing gives an empty rectangle, which
// Rebuild takes as nothing to mark.
QRectF LayoutPaperScene::elementRect(SelKind kind, int index, int frame) const
{
    const auto& L = m_layout;
    // A frame number out of range falls back to a default RectMm instead of reading past the list.
    const RectMm f = frame >= 1 && frame <= int(L.frames.size()) ? L.frames[size_t(frame - 1)] : RectMm{};
    auto nth = [&](auto& v) { return index >= 1 && index <= int(v.size()); };
    switch (kind) {
    case SelKind::Frame: return nth(L.frames) ? toScene(L.frames[size_t(index - 1)]) : QRectF();
    case SelKind::Picture: return nth(L.pictures) ? toScene(L.pictures[size_t(index - 1)], f.left, f.top) : QRectF();
    case SelKind::TextBox:
        for (const TextItem& t : L.texts)
            if (t.index == index) return toScene(t.rect, f.left, f.top);
        return {};
    case SelKind::Sheet:
        if (!nth(L.sheets)) return {};
        {
            const LayoutSheetRecord& s = L.sheets[size_t(index - 1)];
            return toScene({s.left, s.top, s.width, s.height}, f.left, f.top);
        }
    case SelKind::FreeOut:
    case SelKind::FreeIn: {
        const int base = kind == SelKind::FreeOut ? 100 : 1000;
        for (const LiteralItem& l : L.literals)
            if (l.index == base + index) return kind == SelKind::FreeOut ? toScene(l.rect) : toScene(l.rect, f.left, f.top);
        return {};
    }
    case SelKind::Header:
    case SelKind::Footer: {
        const LiteralItem* line = kind == SelKind::Header ? L.literal(1, 10) : L.literal(11, 99);
        return line ? toScene(line->rect) : QRectF();
    }
    case SelKind::None: break;
    }
    return {};
}

void LayoutPaperScene::Rebuild()
{
    // This deletes the scene's items, so no item pointer may be kept across a Rebuild. The scale
    // and the paper rectangle must then be set before the first toScene call, which reads both.
    clear();
    m_handles.clear();
    const Paper& p = m_layout.paper;
    m_scale = FitPaperScale(p.widthMm, p.heightMm);
    const double w = p.widthMm * m_scale, h = p.heightMm * m_scale;
    m_paper = QRectF((kBackWidth - w) / 2, (kBackHeight - h) / 2, w, h);
    setSceneRect(0, 0, kBackWidth, kBackHeight);
    // The shadow goes in before the white paper, because items with the same z value stack in the
    // order they are added.
    addRect(m_paper.translated(100, 100), Qt::NoPen, QBrush(Qt::black));
    addRect(m_paper, Qt::NoPen, QBrush(Qt::white));

    // Punch holes: circles of the punch size around their stored centres.
    for (const auto& [x, y] : m_layout.punches) {
        const double d = kPunchSize * m_scale;
        addEllipse(m_paper.left() + x * m_scale - d / 2, m_paper.top() + y * m_scale - d / 2, d, d, pen(Qt::black), QBrush(Qt::white));
    }

    int n = 0;
    for (const RectMm& f : m_layout.frames) {
        ++n;
        const QRectF r = toScene(f);
        // 75 * 5 / 16 is about 23 twips; the outline stands that far outside the frame, apart from
        // boxes that touch the frame's edge.
        const double o = kHandle * 5 / 16;
        addRect(r.adjusted(-o, -o, o, o), pen(n == 1 ? kFrameBlue : kCopyGrey, n == 1 ? Qt::SolidLine : Qt::DashDotDotLine));
        drawFrameContents(f, n == 1);
        QFont font = MakeSubstitutedFont(QStringLiteral("ＭＳ ゴシック"), 1);
        font.setPixelSize(qMax(1, int(8 * 20 * m_scale / 56.7)));
        // Frame 2 is the interval frame: its distance from frame 1 gives the gap of the copies.
        const QString name = n == 1   ? QStringLiteral("フレーム(ﾒｲﾝ）")
                             : n == 2 ? QStringLiteral("間隔設定ﾌﾚｰﾑ")
                                      : QStringLiteral("フレームのコピー %1").arg(n - 1);
        auto* caption = addSimpleText(name, font);
        caption->setBrush(n == 1 ? kFrameBlue : kCopyGrey);
        // setPos places the upper-left corner of the text, so its height is taken off to rest it
        // on the frame's lower edge.
        caption->setPos(r.left(), r.bottom() - caption->boundingRect().height());
        caption->setOpacity(0.6);
    }

    for (const LiteralItem& l : m_layout.literals) {
        // Literals are split by index: 1 to 99 are header and footer lines, 100 to 999 outside
        // texts, and those from 1000 on are inside texts, which drawFrameContents draws in each
        // frame.
        if (l.index >= 1 && l.index <= 99) {
            drawLine(l);
        } else if (l.index >= 100 && l.index < 1000) {
            const QRectF r = toScene(l.rect);
            const double o = kHandle * 5 / 16;
            addRect(r.adjusted(-o, -o, o, o), pen(kDarkRed, Qt::DashDotDotLine));
            auto* t = addText(l.text, FreeTextFont(l.style, m_scale));
            t->setDefaultTextColor(windowsColor(l.style.color));
            t->setPos(r.topLeft());
        }
    }
    drawHeaderCopy();

    // No frame is passed, so an inside element is marked in frame 1. A selection left over from a
    // layout with more elements gives an empty rectangle and no handles. Elements on the paper get
    // their handles outside, those within a frame get them centred on the edge.
    const QRectF sel = elementRect(m_selKind, m_selIndex);
    if (!sel.isEmpty()) drawHandles(sel, m_selKind == SelKind::Frame || m_selKind == SelKind::FreeOut || m_selKind == SelKind::Header ||
                                             m_selKind == SelKind::Footer);
}

// Runs once per frame over the same elements. `edited` is true for frame 1 alone and picks the
// colours; the copies are drawn in one grey and without the hatch.
void LayoutPaperScene::drawFrameContents(const RectMm& frame, bool edited)
{
    const QColor blue = edited ? kFrameBlue : kCopyGrey, red = edited ? kTextRed : kCopyGrey;
    // Captions of slots and boxes are read on the screen: 11 pixels whatever the paper.
    QFont labelFont = MakeSubstitutedFont(QStringLiteral("ＭＳ ゴシック"), 1);
    // A screen pixel counts as 15 twips here, so the font is 165 scene units high.
    labelFont.setPixelSize(11 * 15);
    const int slotCount = int(m_layout.pictures.size());
    int m = 0;
    for (const RectMm& pic : m_layout.pictures) {
        ++m;
        const QRectF r = toScene(pic, frame.left, frame.top);
        addRect(r, pen(blue), hatch(blue, edited ? Qt::BDiagPattern : Qt::NoBrush));
        const QString caption = PictureSlotCaption(m, slotCount);
        auto* t = addSimpleText(caption, labelFont);
        t->setBrush(blue);
        // Centring needs the size the text takes in its font, so the item is made first and moved
        // afterwards.
        t->setPos(r.center() - QPointF(t->boundingRect().width() / 2, t->boundingRect().height() / 2));
    }
    for (const TextItem& text : m_layout.texts) {
        const QRectF r = toScene(text.rect, frame.left, frame.top);
        // An index above kTitleBase marks a title box, which gets a short label instead of its
        // number and row count.
        const bool title = text.index > kTitleBase;
        // Rows are one line each, as the album prints them; a hatch would add a second line a row.
        addRect(r, pen(red));
        // A row's line runs across its box, whatever a stored row says of its ends.
        for (const TextRow& row : text.rows) addLine(r.left(), r.top() + row.startY * m_scale, r.right(), r.top() + row.endY * m_scale, pen(red));
        if (!title) {
            auto* t = addSimpleText(QStringLiteral("説明文 %1  %2行").arg(rz::argText(text.index), rz::argText(text.rows.size())), labelFont);
            t->setBrush(red);
            t->setPos(r.topLeft() + QPointF(kHandle, kHandle));
        } else {
            // The title's label is a disabled one: grey.
            auto* t = addSimpleText(QStringLiteral("ﾀｲﾄﾙ"), labelFont);
            t->setBrush(edited ? QColor(Qt::gray) : kCopyGrey);
            t->setPos(r.topLeft() + QPointF(kHandle, 0));
        }
    }
    for (const LiteralItem& l : m_layout.literals) {
        if (l.index < 1000) continue;
        const QRectF r = toScene(l.rect, frame.left, frame.top);
        addRect(r.adjusted(-kHandle / 4, -kHandle / 4, kHandle / 4, kHandle / 4), pen(edited ? kDarkRed : kCopyGrey));
        // In its own font, as the font command sets it and as it is typed in.
        auto* t = addSimpleText(l.text, FreeTextFont(l.style, m_scale));
        t->setBrush(edited ? windowsColor(l.style.color) : kCopyGrey);
        t->setPos(r.topLeft());
    }
    for (const LayoutSheetRecord& s : m_layout.sheets) {
        const QRectF r = toScene({s.left, s.top, s.width, s.height}, frame.left, frame.top);
        // A table without borders is still outlined in grey dots, so its place can be seen. The
        // same pen draws the box, the title divider and the row lines.
        const QPen line = s.drawFrame ? QPen(pen(edited ? windowsColor(s.frameColor) : kCopyGrey, StoredLineStyle(s.frameStyle)))
                                      : pen(kCopyGrey, Qt::DotLine);
        addRect(r, line);
        const double titleX = r.left() + s.titleWidth * m_scale;
        addLine(titleX, r.top(), titleX, r.bottom(), line);
        QFont font = MakeSubstitutedFont(s.fontName, 1);
        font.setPixelSize(qMax(1, int(s.fontSize * 20 * m_scale / 56.7)));
        double y = r.top();
        for (size_t i = 0; i < s.rows.size(); ++i) {
            const double rowH = s.rows[i].rowHeight * m_scale;
            // The last row gets no line, since the lower edge of the box closes it. Row heights
            // add up from the top and are not fitted to the box: rows of 10 and 15 mm put the one
            // divider at 10 mm.
            if (i + 1 < s.rows.size()) addLine(r.left(), y + rowH, r.right(), y + rowH, line);
            auto* t = addSimpleText(s.rows[i].dspTitle.isEmpty() ? s.rows[i].title : s.rows[i].dspTitle, font);
            t->setBrush(edited ? windowsColor(s.fontColor) : kCopyGrey);
            t->setPos(r.left() + kHandle / 2, y + (rowH - t->boundingRect().height()) / 2);
            y += rowH;
        }
    }
}

void LayoutPaperScene::drawLine(const LiteralItem& l)
{
    const QString caption = HeadFootCaption(l);
    const QRectF r = toScene(l.rect);
    // The outline is drawn even when the caption is empty, so a line without content still has a
    // visible place.
    addRect(r, pen(Qt::lightGray, Qt::DotLine));
    if (caption.isEmpty()) return;
    QFont font = MakeSubstitutedFont(l.style.fontName, 1);
    font.setPixelSize(qMax(1, int(l.style.fontSize * 20 * m_scale / 56.7)));
    font.setBold(l.style.bold);
    font.setItalic(l.style.italic);
    auto* t = addSimpleText(caption, font);
    t->setBrush(windowsColor(l.style.color));
    const int pos = l.index % 10;  // 1 left, 2 centre, 3 right
    const double tw = t->boundingRect().width();
    // Index 13 gives 3, so the text's width is taken off the right edge; a last digit other than 1
    // or 3 is centred.
    const double x = pos == 1 ? r.left() : pos == 3 ? r.right() - tw : r.center().x() - tw / 2;
    t->setPos(x, r.center().y() - t->boundingRect().height() / 2);
}

void LayoutPaperScene::drawHeaderCopy()
{
    const LayoutHeaderCopy& h = m_layout.header;
    if (!h.present) return;
    // The copy stores corners where toScene wants sizes, hence the subtractions here and in
    // `inArea`. No frame offset is added, and the copy is drawn once rather than for each frame.
    const QRectF area = toScene({h.left, h.top, h.right - h.left, h.bottom - h.top});
    addRect(area, pen(Qt::darkGray, Qt::DotLine));
    // the copy's elements stand at paper positions
    auto inArea = [&](double l, double t, double r, double b) { return toScene({l, t, r - l, b - t}); };
    for (const LayoutHeaderTableRecord& t : h.tables) {
        const QRectF r = inArea(t.left, t.top, t.right, t.bottom);
        const QPen line = t.drawFrame ? pen(windowsColor(t.lineColor), borderStyle(t.lineStyle)) : pen(Qt::lightGray, Qt::DotLine);
        addRect(r, line);
        addLine(r.left() + t.titleWidth * m_scale, r.top(), r.left() + t.titleWidth * m_scale, r.bottom(), line);
        QFont font = MakeSubstitutedFont(t.fontName, 1);
        font.setPixelSize(qMax(1, int(t.fontSize * 20 * m_scale / 56.7)));
        double y = r.top();
        for (const LayoutHeaderRowRecord& row : h.rows) {
            // The rows of all tables share one list, so each table picks its own by number and
            // takes them in list order.
            if (row.tableNo != t.tableNo) continue;
            const double rowH = row.height * m_scale;
            // A divider is drawn only when it lies more than one twip above the lower edge, which
            // keeps the last row's line off the border despite rounding. At scale 20, two 10 mm
            // rows in a 20 mm table end 200 and 400 twips below its top, and only the first gets a
            // line.
            if (y + rowH < r.bottom() - 1) addLine(r.left(), y + rowH, r.right(), y + rowH, line);
            auto* text = addSimpleText(row.dspTitle.isEmpty() ? row.title : row.dspTitle, font);
            text->setBrush(windowsColor(t.color));
            text->setPos(r.left() + kHandle / 2, y + (rowH - text->boundingRect().height()) / 2);
            y += rowH;
        }
    }
    for (const LayoutHeaderPicRecord& p : h.pictures) {
        const QRectF r = inArea(p.left, p.top, p.right, p.bottom);
        QString rel = p.fileName;
        // Stored names may use backslashes and begin with one: "\STPIC\SPL..." becomes
        // "STPIC/SPL...", which joins to the user folder without a double slash.
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
        const QString path = m_userFolder + QLatin1Char('/') + rel;
        // a copy whose file is missing shows the stand-in
        const QImage image = ScreenPicture(path, m_userFolder);
        // A picture that cannot be shown leaves a hatched box in its place. Skipping the rest also
        // keeps the scaling below from dividing by a width of 0.
        if (image.isNull()) {
            addRect(r, pen(Qt::darkGray), QBrush(Qt::lightGray, Qt::DiagCrossPattern));
            continue;
        }
        auto* item = addPixmap(QPixmap::fromImage(image));
        item->setTransformationMode(Qt::SmoothTransformation);
        // Scaled by width alone, so the picture keeps its proportions and its drawn height can
        // differ from the stored one.
        item->setScale(r.width() / image.width());
        item->setPos(r.topLeft());
    }
    for (const LayoutHeaderTextRecord& t : h.texts) {
        const QRectF r = inArea(t.left, t.top, t.right, t.bottom);
        QFont font = MakeSubstitutedFont(t.fontName, 1);
        font.setPixelSize(qMax(1, int(t.fontSize * 20 * m_scale / 56.7)));
        font.setBold(t.bold);
        font.setItalic(t.italic);
        auto* text = addSimpleText(t.text, font);
        text->setBrush(windowsColor(t.color));
        text->setPos(r.left(), r.center().y() - text->boundingRect().height() / 2);
    }
}

void LayoutPaperScene::drawHandles(const QRectF& r, bool outside)
{
    const double h = kHandle, w = kHandle;
    const double T = r.top(), L = r.left(), H = r.height(), W = r.width();
    // Anticlockwise from the upper-left corner; paper handles lie outside the element, frame
    // handles are centred on its edge.
    const double top0 = outside ? T - h : T - h / 2, topMid = T + H / 2 - h / 2, topEnd = outside ? T + H : T + H - h / 2;
    const double left0 = outside ? L - w : L - w / 2, leftMid = L + W / 2 - w / 2, leftEnd = outside ? L + W : L + W - w / 2;
    // This order is the numbering of handles(): 0 upper left, 2 lower left, 4 lower right, 6 upper
    // right, with the edge middles at the odd places. A caller that goes by handle number depends
    // on it.
    const QPointF at[8] = {{left0, top0},     {left0, topMid},  {left0, topEnd},  {leftMid, topEnd},
                           {leftEnd, topEnd}, {leftEnd, topMid}, {leftEnd, top0}, {leftMid, top0}};
    for (const QPointF& p : at) {
        const QRectF handle(p, QSizeF(w, h));
        addRect(handle, pen(Qt::black), QBrush(kHandleGrey));
        m_handles << handle;
    }
}

}  // namespace layoutedit

#include "moc_layoutpaperscene.cpp"
