// Drawing the magnified frame into the picture box, the rubber band, the in-place text box and
// the mouse on the picture box.
#include "fonttext.h"
#include "frmframemagnify.h"
#include "frmframemagnify_picture.h"
#include "frmtextline.h"
#include "layoututil.h"
#include "messagebox.h"
#include "modalrun.h"
#include "picturefilecheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace magnifier;

namespace {
// Styles outside 1 to 4, 0 and negative values included, fall back to a solid line.
Qt::PenStyle magPenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}
// Red sits in the lowest byte and blue in the third, so 0x0000FF gives red and 0xFF0000 gives
// blue. Bits above the third byte are dropped.
QColor magStored(qint32 v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// Style 1 leaves the inside open and 2 rules it horizontally; any other value, 0 included, fills
// it solid and hides what was drawn there before.
QBrush magFill(int fillStyle, qint32 colour)
{
    if (fillStyle == 1) return Qt::NoBrush;
    if (fillStyle == 2) return QBrush(magStored(colour), Qt::HorPattern);
    return QBrush(magStored(colour));
}
// The height goes over unscaled, so a caller that wants text to follow the zoom must scale the
// record's Height first.
TextStyle magStyleOf(const TextFontRecord& f)
{
    TextStyle s;
    s.color = f.Color, s.opaqueTextColor = f.Color2, s.opaque = f.Opaque, s.angle = f.Escapement, s.alignment = f.Align;
    s.fontName = f.FontName, s.width = f.Width, s.height = f.Height;
    s.bold = f.Bold, s.italic = f.Italic, s.underline = f.Underline, s.strikeout = f.StrikeOut;
    return s;
}
// Height 192 is used as it stands for the names of pictures and text boxes, which therefore stay
// the same size at any zoom. The picture's title strip overrides the height with its own.
TextFontRecord magLabelFont()
{
    TextFontRecord f;
    f.Color = 0, f.Color2 = 0xFFFFFF, f.Align = 6, f.FontName = QStringLiteral("ＭＳ ゴシック"), f.Height = 192;
    return f;
}
constexpr float magTpp = 15;  // twips a pixel of the picture box
QRectF magPixels(float l, float t, float w, float h) { return QRectF(l / magTpp, t / magTpp, w / magTpp, h / magTpp); }
// Position and size are rounded separately. With a one-pixel pen the outline covers one pixel more
// than the width passed, so a box meant to end on the last pixel must be given one pixel less: on
// a 400 pixel canvas, width 399 draws columns 0 to 399.
void magDrawBox(QPainter& p, float l, float t, float w, float h)
{
    // Outline on whole pixels, as the platform's box has it.
    const QRect r(int(std::lround(l / magTpp)), int(std::lround(t / magTpp)), int(std::lround(w / magTpp)), int(std::lround(h / magTpp)));
    p.drawRect(r);
}
// Draws eight squares of 100 twips, about 7 pixels, centred on the corners and the middles of the
// sides. The far edges come from adding the signed width and height, so a box dragged up or to the
// left, with negative sizes, gets its handles in the right places too.
void magDrawHandles(QPainter& p, const ElementBox& b)
{
    const float L = b.Left, T = b.Top, R = b.Left + b.Width, B = b.Top + b.Height, mx = (L + R) / 2, my = (T + B) / 2;
    const PointF points[8] = {{L, T}, {L, my}, {L, B}, {mx, B}, {R, B}, {R, my}, {R, T}, {mx, T}};
    for (const PointF& q : points) magDrawBox(p, q.x - 50, q.y - 50, 100, 100);
}
}  // namespace

// --- picture box widget

MagnifierPicture::MagnifierPicture(frmFrameMagnify* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("picPicture"));
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change as the mouse passes over a handle.
    setMouseTracking(true);
    // A click gives the box the keyboard focus, which keyPressEvent needs to be called.
    setFocusPolicy(Qt::ClickFocus);
    // Qt then skips clearing the background; paintEvent must go on covering the whole widget with
    // the canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MagnifierPicture::paintEvent(QPaintEvent*)
{
    // The canvas is redrawn only when its size no longer fits. Otherwise it is copied as it is, so
    // a rubber band drawn into it survives a repaint in the middle of a drag.
    if (m_owner->m_canvas.size() != size()) m_owner->DrawFrameContents(false);
    QPainter p(this);
    p.drawImage(0, 0, m_owner->m_canvas);
}

void MagnifierPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_owner->DrawFrameContents(false);
}

// The mouse handlers of the form work in twips: pixel 10 arrives as 150.
void MagnifierPicture::mousePressEvent(QMouseEvent* e)
{
    m_owner->picPicture_MouseDown(e->button(), float(e->position().x() * magTpp), float(e->position().y() * magTpp));
}
void MagnifierPicture::mouseMoveEvent(QMouseEvent* e)
{
    m_owner->picPicture_MouseMove(e->buttons(), float(e->position().x() * magTpp), float(e->position().y() * magTpp));
}
void MagnifierPicture::mouseReleaseEvent(QMouseEvent* e)
{
    m_owner->picPicture_MouseUp(e->button(), float(e->position().x() * magTpp), float(e->position().y() * magTpp));
}
void MagnifierPicture::keyPressEvent(QKeyEvent* e)
{
    // A key the form does not use goes to the base class, which lets it travel on to the dialog;
    // Esc gets there this way.
    if (!m_owner->picPicture_KeyDown(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}

bool MagnifierPicture::eventFilter(QObject* watched, QEvent* event)
{
    // The in-place text box passes its mouse on to the picture box at its own place.
    auto* edit = qobject_cast<QWidget*>(watched);
    if (!edit) return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease) return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // The event's position is relative to the text box, so the box's own position is added. This
    // holds as long as the text box is a direct child of the picture box.
    const QPointF at = e->position() + QPointF(edit->pos());
    const float x = float(at.x() * magTpp), y = float(at.y() * magTpp);
    if (t == QEvent::MouseButtonPress) m_owner->picPicture_MouseDown(e->button(), x, y);
    else if (t == QEvent::MouseMove) m_owner->picPicture_MouseMove(e->buttons(), x, y);
    else m_owner->picPicture_MouseUp(e->button(), x, y);
    // The event is not swallowed: the text box handles it as well, so placing the caret and
    // marking text still work during a press or drag.
    return false;
}

// --- drawing

QPoint frmFrameMagnify::toPixels(float x, float y) const { return QPoint(int(std::lround(x / magTpp)), int(std::lround(y / magTpp))); }

// Drawing changes only the image; update() is what brings it to the screen. The widget is tested
// because the form can exist before its picture box does.
void frmFrameMagnify::refresh()
{
    DrawFrameContents(false);
    if (m_picPicture) m_picPicture->update();
}

// Rebuilds the whole canvas from the model, wiping any rubber band. Kinds are painted in a fixed
// order, so tables cover fixed pictures, which cover free texts, then text boxes, then picture
// slots. With skipSelected the selected element is left out.
void frmFrameMagnify::DrawFrameContents(bool skipSelected)
{
    MagnifierModel& m = m_model;
    // Set ahead of RefreshHandleRegions so that the model reckons with the same pixel size as this
    // drawing.
    m.twipsPerPixelX = m.twipsPerPixelY = magTpp;
    m.RefreshHandleRegions(skipSelected);
    const QSize size = m_picPicture ? m_picPicture->size() : QSize(1, 1);
    if (m_canvas.size() != size) {
        // A new image starts with the default resolution, so the dots per metre are set again
        // after each reallocation; 3780 a metre is 96 an inch.
        m_canvas = QImage(size, QImage::Format_RGB32);
        // 96 dots an inch: 15 twips a pixel, as the text drawing reckons.
        m_canvas.setDotsPerMeterX(3780);
        m_canvas.setDotsPerMeterY(3780);
    }
    m_canvas.fill(Qt::white);
    QPainter p(&m_canvas);
    // k turns lengths of the frame into twips of the canvas; dividing by magTpp afterwards gives
    // pixels.
    const float k = float(m.k());
    const float sw = size.width() * magTpp, sh = size.height() * magTpp;
    auto skip = [&](int kind, int i) { return skipSelected && m.SelKind == kind && m.SelIndex == i; };
    auto selected = [&](int kind, int i) { return m.SelKind == kind && m.SelIndex == i; };
    // Sets both pen and brush from the element's look. Code that wants an open box after it must
    // clear the brush itself.
    auto apply = [&](const ElementBox& b, int width = 1) {
        p.setPen(QPen(magStored(b.ForeColor), width, magPenStyle(b.DrawStyle)));
        p.setBrush(magFill(b.FillStyle, b.FillColor));
    };
    // The painter's state is saved around the handles, so the pen and brush of the element carry
    // on unchanged.
    auto handles = [&](const ElementBox& b) {
        p.save();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(128, 128, 128));
        magDrawHandles(p, b);
        p.restore();
    };

    // White area with a blue border, the grid, the border again over the grid.
    p.setPen(QPen(QColor(0, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    magDrawBox(p, 0, 0, sw - magTpp, sh - magTpp);
    const QAction* grid = action(QStringLiteral("mnuV_DrawGrid"));
    // The action is looked up by name and may be absent, which counts as the grid being off.
    if (grid && grid->isChecked() && m.GridMode >= 1 && m.GridMode <= 3) {
        const int s = m.GridMode == 1 ? 1 : m.GridMode == 2 ? 5 : 10;
        const MagnifyRect& f = m.FrameRect;
        p.setPen(QPen(QColor(192, 255, 255), 1));
        // Grid lines lie on multiples of the step in page coordinates, not counted from the
        // frame's edge. With left 12.3, width 40 and step 5, x runs from 10 to 50; the line at 10
        // falls left of the canvas and is cut off, and 15 appears 2.7 units in.
        for (int x = s * int(std::trunc(f.left / s)); x <= s * int(std::trunc((f.left + f.width) / s)); x += s) {
            const float X = (x - f.left) * k;
            p.drawLine(QPointF(X / magTpp, 1), QPointF(X / magTpp, (sh - 2 * magTpp) / magTpp));
        }
        for (int y = s * int(std::trunc(f.top / s)); y <= s * int(std::trunc((f.top + f.height) / s)); y += s) {
            const float Y = (y - f.top) * k;
            p.drawLine(QPointF(1, Y / magTpp), QPointF((sw - 2 * magTpp) / magTpp, Y / magTpp));
        }
    }
    p.setPen(QPen(QColor(0, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    magDrawBox(p, 0, 0, sw - magTpp, sh - magTpp);

    const TextFontRecord label = magLabelFont();
    // Picture slots.
    for (int i = 1; i <= m.count(KindPicture); ++i) {
        // Elements are numbered from 1 and index their vectors directly, so entry 0 is never
        // drawn.
        if (skip(KindPicture, i)) continue;
        const ElementBox b = m.GetElementBox(KindPicture, i, false, false);
        apply(b);
        magDrawBox(p, b.Left, b.Top, b.Width, b.Height);
        // The first slot is the photograph and the numbering of the others lags by one: slot 2 has
        // no number, slot 3 shows 2.
        const QString name = i == 1 ? QStringLiteral("写真") : i == 2 ? QStringLiteral("参考図") : QStringLiteral("参考図 ") + QString::number(i - 1);
        DrawFontText(p, b.Left + b.Width * 0.5, b.Top, magStyleOf(label), name);
        if (selected(KindPicture, i)) handles(b);
        // 0 means no title, 1 puts it above the picture, and any other value below.
        const int title = m.Pictures[size_t(i)].enTitleDspPos;
        if (title != 0) {
            const float th = float(m.Zoom * 288);
            // The strip keeps half its height as a gap to the picture. At Zoom 2 it is 576 twips
            // high, so above the picture it starts 864 twips over the top edge and ends 288 over
            // it.
            const float top = title == 1 ? b.Top - 1.5f * th : b.Top + b.Height + 0.5f * th;
            p.setPen(QPen(QColor(255, 0, 0), 1));
            p.setBrush(Qt::NoBrush);
            magDrawBox(p, b.Left, top, b.Width, th);
            TextFontRecord grey = label;
            grey.Color = 0x808080;
            grey.Height = th;
            DrawFontText(p, b.Left + b.Width * 0.5, top, magStyleOf(grey), QStringLiteral("ﾀｲﾄﾙ"));
        }
    }
    // Text boxes.
    for (int j = 1; j <= m.count(KindText); ++j) {
        if (skip(KindText, j)) continue;
        const ElementBox b = m.GetElementBox(KindText, j, false, false);
        apply(b);
        // Ruled by its rows, one line under each row but the last: a hatch would rule the box
        // every eight pixels whatever its row count.
        p.setBrush(Qt::NoBrush);
        magDrawBox(p, b.Left, b.Top, b.Width - magTpp, b.Height - magTpp);
        const int rows = m.Texts[size_t(j)].iRow;
        // The rules between rows take the element's fill colour, since the box itself is left
        // unfilled.
        p.setPen(QPen(magStored(b.FillColor), 1));
        // With 0 or 1 rows the loop does not run, which also keeps the division by rows from
        // meeting zero.
        for (int r = 1; r < rows; ++r) {
            // Each position is worked out from the top, so rounding errors do not add up. Top 300,
            // Height 915 and 3 rows give lines at 600 and 900 twips, pixels 40 and 60, with the
            // bottom edge at pixel 80.
            const int y = int(std::lround((b.Top + (b.Height - magTpp) * r / rows) / magTpp));
            p.drawLine(int(std::lround(b.Left / magTpp)), y, int(std::lround((b.Left + b.Width - magTpp) / magTpp)), y);
        }
        apply(b);
        p.setBrush(Qt::NoBrush);
        const QString name = QStringLiteral("説明文 ") + QString::number(j) + QStringLiteral("  ") + QString::number(m.Texts[size_t(j)].iRow) +
                             QStringLiteral("行");
        DrawFontText(p, b.Left + b.Width * 0.5, b.Top, magStyleOf(label), name);
        if (selected(KindText, j)) handles(b);
    }
    // Free texts, each clipped to its box.
    for (int j = 1; j <= m.count(KindLiteral); ++j) {
        if (skip(KindLiteral, j)) continue;
        const ElementBox b = m.GetElementBox(KindLiteral, j, false, false);
        apply(b);
        // A copy is scaled, so the height stored in the model stays as it was. The height grows in
        // step with k: at k = 113.4 it is doubled.
        TextFontRecord font = m.Literals[size_t(j)].Font;
        font.Height = float(font.Height / 56.7 * k);
        magDrawBox(p, b.Left, b.Top, b.Width, b.Height);
        p.save();
        // Both edges are rounded and then subtracted, rather than rounding the width. Left 100 and
        // width 100 run from pixel 7 to 13, a clip 6 wide, where rounding the width alone would
        // give 7.
        p.setClipRect(QRect(int(std::lround(b.Left / magTpp)), int(std::lround(b.Top / magTpp)),
                            int(std::lround((b.Left + b.Width) / magTpp)) - int(std::lround(b.Left / magTpp)),
                            int(std::lround((b.Top + b.Height) / magTpp)) - int(std::lround(b.Top / magTpp))));
        DrawFontText(p, b.Left, b.Top, magStyleOf(font), m.Literals[size_t(j)].sString);
        // The clip has to go before the handles are drawn, because they stick out of the box.
        p.restore();
        if (selected(KindLiteral, j)) handles(b);
    }
    // Fixed pictures, stretched to their boxes.
    for (int n = 1; n <= m.count(KindFixedPic); ++n) {
        if (skip(KindFixedPic, n)) continue;
        const ElementBox b = m.GetElementBox(KindFixedPic, n, false, false);
        const auto it = m_fixedImages.find(n);
        // The image is stretched to the box whatever its proportions. When none is loaded for this
        // index, just the outline shows.
        if (it != m_fixedImages.end() && !it->second.isNull()) p.drawImage(magPixels(b.Left, b.Top, b.Width, b.Height), it->second);
        apply(b);
        magDrawBox(p, b.Left, b.Top, b.Width, b.Height);
        if (selected(KindFixedPic, n)) handles(b);
    }
    // Tables: outline, title column, row lines and display titles on their lower lines.
    for (int n = 1; n <= m.count(KindSheet); ++n) {
        if (skip(KindSheet, n)) continue;
        const MagnifySheetRecord& t = m.Sheets[size_t(n)];
        const ElementBox b = m.GetElementBox(KindSheet, n, false, false);
        const int width = std::max<int>(1, t.iDrawWidth);
        apply(b, width);
        magDrawBox(p, b.Left, b.Top, b.Width, b.Height);
        // The pen changes after the outline is drawn, so it affects the inner lines alone. A table
        // without a printed frame still shows its rows and title column in dotted grey.
        if (t.bDrawFrame) p.setPen(QPen(magStored(t.colFrameColor), width, magPenStyle(t.iDrawStyle)));
        else p.setPen(QPen(QColor(128, 128, 128), width, Qt::DotLine));
        TextFontRecord font = t.Font;
        font.Align = 8;
        font.Height = float(font.Height * m.Zoom);
        const float tx = (t.fLeft + t.fTitleWidth) * k;
        p.drawLine(QPointF(tx / magTpp, b.Top / magTpp), QPointF(tx / magTpp, (b.Top + b.Height) / magTpp));
        // y adds up row heights in frame units and is scaled only when drawn. With fTop 10 and
        // rows of 6, 6 and 8, lines fall at 16 and 22; the last row ends at 30, where the outline
        // already lies, but its title is still drawn.
        float y = t.fTop;
        for (int r = 1; r <= t.rowCount(); ++r) {
            y += t.Rows[size_t(r)].fRowHeight;
            if (r != t.rowCount()) p.drawLine(QPointF(b.Left / magTpp, y * k / magTpp), QPointF((b.Left + b.Width) / magTpp, y * k / magTpp));
            DrawFontText(p, b.Left, y * k, magStyleOf(font), t.Rows[size_t(r)].sDspTitle);
        }
        if (selected(KindSheet, n)) handles(b);
    }
}

void frmFrameMagnify::DrawRubberBand(PointF c1, PointF c2, const ElementBox& look)
{
    if (m_canvas.isNull()) return;
    QPainter p(&m_canvas);
    // This mode combines the inverted source with what is there: black flips a pixel and white
    // leaves it alone. The second call must have the same corners and look, with no redraw in
    // between, or traces stay behind.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(magStored(look.ForeColor), 1, magPenStyle(look.DrawStyle)));
    p.setBrush(magFill(look.FillStyle, look.FillColor));
    // The corners may come in any order, so the box is put upright here, while the handles below
    // take the signed sizes.
    const float l = std::min(c1.x, c2.x), t = std::min(c1.y, c2.y);
    magDrawBox(p, l, t, std::abs(c2.x - c1.x), std::abs(c2.y - c1.y));
    ElementBox b;
    b.Left = c1.x, b.Top = c1.y, b.Width = c2.x - c1.x, b.Height = c2.y - c1.y;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(128, 128, 128));
    magDrawHandles(p, b);
    p.end();
    if (m_picPicture) m_picPicture->update();
}

void frmFrameMagnify::ShowLiteralEditor(int index)
{
    // An index outside the free texts leaves the editor as it is.
    if (index < 1 || index > LiteralCnt()) return;
    const MagnifyLiteralRecord& t = m_model.Literals[size_t(index)];
    // setText would otherwise signal a change as if the user had typed; the block lasts until the
    // method returns.
    const QSignalBlocker block(m_txtLiteral);
    m_txtLiteral->setText(t.sString);
    QFont f = LayoutFont(t.Font.FontName, 12, 0, t.Font.Bold, t.Font.Italic);
    // The record holds 24 units a point, so a height of 288 gives 12 points, or 24 at Zoom 2. The
    // floor of 1 keeps the size valid for QFont, which refuses zero and below.
    f.setPointSizeF(std::max(1.0, t.Font.Height / 24 * m_model.Zoom));
    f.setStrikeOut(t.Font.StrikeOut);
    f.setUnderline(t.Font.Underline);
    m_txtLiteral->setFont(f);
    QPalette pal = m_txtLiteral->palette();
    pal.setColor(QPalette::Text, magStored(t.Font.Color));
    m_txtLiteral->setPalette(pal);
    const float k = float(m_model.k());
    // The editor lies inside the element's outline, one pixel in from the left and top, and is 4
    // pixels less high. An element of 300 twips gives a 16 pixel editor; one of 60 or less leaves
    // the editor where it was.
    if (t.fHeight * k - 4 * magTpp > 0)
        m_txtLiteral->setGeometry(QRectF(magPixels(t.fLeft * k + magTpp, t.fTop * k + magTpp, t.fWidth * k - 2 * magTpp, t.fHeight * k - 4 * magTpp)).toRect());
}

// --- mouse and keys

void frmFrameMagnify::setPointer(float x, float y)
{
    // Opposite handles share a cursor: 0 and 7, 1 and 6, 2 and 5, 3 and 4. This numbering differs
    // from the point order in magDrawHandles. Any other result keeps the cursor of the current
    // tool.
    const int r = m_model.RegionAt({x, y});
    Qt::CursorShape shape = m_model.ToolMode == ToolMove ? Qt::ArrowCursor : Qt::CrossCursor;
    if (r == 0 || r == 7) shape = Qt::SizeFDiagCursor;
    else if (r == 1 || r == 6) shape = Qt::SizeVerCursor;
    else if (r == 2 || r == 5) shape = Qt::SizeBDiagCursor;
    else if (r == 3 || r == 4) shape = Qt::SizeHorCursor;
    m_picPicture->setCursor(shape);
}

void frmFrameMagnify::picPicture_MouseDown(Qt::MouseButton button, float x, float y)
{
    MagnifierModel& m = m_model;
    if (button != Qt::LeftButton) {
        // The other buttons select without starting a drag; the menu itself opens when the right
        // button is released.
        if (m.PressOther({x, y})) {
            UpdateEditMenus(m.SelKind, m.SelIndex, false);
            refresh();
        }
        return;
    }
    // Noted before PressLeft, so that the test below goes by the tool with which the press began.
    const int tool = m.ToolMode;
    m.PressLeft({x, y});
    // Handle 0 means that the press took hold of no element, so there is nothing to leave out of
    // the canvas.
    if (m.DragHandle == 0) {
        if (tool != ToolMove) UpdateEditMenus(0, 0, true);
        return;
    }
    UpdateEditMenus(m.SelKind, m.SelIndex, false);
    SetToolMode(ToolMove);
    // The selected element is left out while the rubber band stands for it.
    DrawFrameContents(true);
    m_picPicture->update();
}

void frmFrameMagnify::picPicture_MouseMove(Qt::MouseButtons buttons, float x, float y)
{
    // Done before the button test, so the cursor also follows a mouse that is merely passing over.
    setPointer(x, y);
    if (!(buttons & Qt::LeftButton)) return;
    const MagnifierModel::Band band = m_model.MoveLeft({x, y});
    // The old band must be taken away before the new one is drawn. Both calls use DragBox for the
    // look, which keeps the pair of XOR drawings matched.
    if (band.erase) DrawRubberBand(band.eraseC1, band.eraseC2, m_model.DragBox);
    if (band.draw) {
        // While a free text is dragged, its editor follows the band with the same insets as in
        // ShowLiteralEditor. A band of 4 pixels or less would leave it no height, so it then stays
        // put.
        if (m_model.ToolMode == ToolMove && m_model.SelKind == KindLiteral && std::abs(band.c2.y - band.c1.y) > 4 * magTpp) {
            const float l = std::min(band.c1.x, band.c2.x), t = std::min(band.c1.y, band.c2.y);
            m_txtLiteral->setGeometry(QRectF(magPixels(l + magTpp, t + magTpp, std::abs(band.c2.x - band.c1.x) - 2 * magTpp,
                                                    std::abs(band.c2.y - band.c1.y) - 4 * magTpp)).toRect());
        }
        DrawRubberBand(band.c1, band.c2, m_model.DragBox);
    }
}

void frmFrameMagnify::picPicture_MouseUp(Qt::MouseButton button, float x, float y)
{
    MagnifierModel& m = m_model;
    if (button == Qt::RightButton) {
        m_mnuEdit->popup(m_picPicture->mapToGlobal(toPixels(x, y)));
        return;
    }
    if (button != Qt::LeftButton) return;
    const MagnifierModel::Release r = m.ReleaseLeft({x, y});
    switch (r.what) {
    // A release that changes nothing still redraws, because the press may have left the selected
    // element off the canvas. It returns before the undo action and tool buttons are updated.
    case MagnifierModel::Release::Nothing:
        if (m.ToolMode == ToolMove && m.DragHandle != 0) refresh();
        else if (!m_canvas.isNull()) refresh();
        return;
    case MagnifierModel::Release::Changed:
        if (m.SelKind == KindLiteral) ShowLiteralEditor(m.SelIndex);
        break;
    case MagnifierModel::Release::Created: break;
    case MagnifierModel::Release::PendingText: {
        frmTextLine dialog(this);
        // Suggests one row for every 6 units of height, at least one: height 20 gives 3, and
        // height 4 gives 1.
        dialog.setRowNm(std::max(1, int(r.rect.height / 6)));
        layoutdialogs::RunModal(dialog);
        // Unless the dialog ends with Status 1 the drawn rectangle is dropped, and the refresh at
        // the end clears its band.
        if (dialog.Status() == 1) m.AppendTextBox(r.rect, dialog.RowNm());
        break;
    }
    case MagnifierModel::Release::PendingFixedPic: {
        QString file;
        // Cancelling and failing are treated alike here: no picture is added.
        if (OpenImageDialog(file) != 1) break;
        // A picture cut short or not readable by this user would be copied in and drawn (and
        // printed) grey without a word: it is refused, saying why.
        if (const PictureFileState state = CheckPictureFile(file);
            state == PictureFileState::CutShort || state == PictureFileState::NoPermission) {
            MessageBoxEx(QStringLiteral("画像ファイルを読み込めません。\r\n") + file + QStringLiteral("\r\n") + PictureFileStateLine(state),
                         MB_ICONWARNING, {}, this);
            break;
        }
        QString error;
        if (!m.AppendFixedPicture(r.rect, file, &error) && !error.isEmpty()) MessageBoxEx(error, MB_ICONWARNING, {}, this);
        // The images are kept by index, so they are loaded again after the list may have changed
        // and before the refresh draws them.
        loadFixedPictures();
        break;
    }
    }
    // The name must already be in m_actions: for a missing one, operator[] would insert a null
    // pointer and the call would go through it.
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(m.undoDepth() > 0);
    SyncToolButtons();
    refresh();
}

// Returns true only when the ratio was applied; on false the widget passes the key on.
bool frmFrameMagnify::picPicture_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's 0 gives a fixed picture its image's aspect ratio.
    if (key != Qt::Key_0 || !(modifiers & Qt::KeypadModifier)) return false;
    if (m_model.SelKind != KindFixedPic || m_model.SelIndex < 1) return false;
    const auto it = m_fixedImages.find(m_model.SelIndex);
    // An image that could not be loaded has height 0 and is turned away here, before its size is
    // used as a ratio.
    if (it == m_fixedImages.end() || it->second.height() == 0) return false;
    if (!m_model.RestoreFixedPicRatio(it->second.width(), it->second.height())) return false;
    refresh();
    return true;
}
