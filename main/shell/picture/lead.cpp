/*
 * Keeps one picture in m_image, paints it into the widget and changes it on request. Load and
 * SetPicture put new pixels there under a fresh handle; layoutPicture then works out the display
 * rectangle m_dst from the mode, and changed() asks for a repaint unless automatic repainting is
 * off. paintEvent draws the picture directly, or through drawAdjusted when a display adjustment is
 * set, which leaves m_image untouched, while the Invoke calls for contrast, brightness, gamma and
 * rotation alter m_image itself. A crop needs its calls in order: Invoke18D sets the region,
 * SetProp6A copies it, SetProp01 makes the copy the picture.
 */
#include "lead.h"
#include "picturesource.h"

#include "decodebudget.h"
#include "largepicture.h"
#include "picturefile.h"
#include "picturesave.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The counter is shared by all views and starts at 1, which leaves 0 free to mean no picture.
long nextHandle()
{
    static long handle = 0;
    return ++handle;
}

// Tabulating the 256 possible results first means the power function runs 256 times, not once for
// each pixel and channel.
std::array<uchar, 256> lookupTable(int brightness, int contrast, int gamma)
{
    std::array<uchar, 256> lut{};
    for (int v = 0; v < 256; ++v) lut[v] = uchar(CLead::AdjustedValue(v, brightness, contrast, gamma));
    return lut;
}

// Returns a new picture and leaves the source alone. Grey pictures stay at one byte per pixel.
// Others, palette pictures included, become 32-bit, because the table maps colour values and would
// make nonsense of palette indices. Alpha passes through unchanged.
QImage mapped(const QImage& source, const std::array<uchar, 256>& lut)
{
    if (source.isNull()) return source;
    if (source.format() == QImage::Format_Grayscale8) {
        QImage out = source.copy();
        for (int y = 0; y < out.height(); ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) line[x] = lut[line[x]];
        }
        return out;
    }
    QImage out = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(lut[qRed(p)], lut[qGreen(p)], lut[qBlue(p)], qAlpha(p));
        }
    }
    return out;
}

float coord(const QPointF& p, bool x) { return float(x ? p.x() : p.y()); }

}  // namespace

CLead::CLead(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
    // view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and MouseMove would not be
    // emitted on mere hovering.
    setMouseTracking(true);
}

CLead::~CLead() = default;

// Shifts by brightness, stretches around 128 by contrast, then bends by gamma. Value 100 with
// brightness 100, contrast 250 and gamma 100 gives 125.5, then (125.5 - 128) * 2 + 128 = 123.
int CLead::AdjustedValue(int value, int brightness, int contrast, int gamma)
{
    double v = value + brightness * 255.0 / 1000.0;
    // The two sides have different slopes: contrast 1000 multiplies the distance from 128 by 5,
    // and -1000 by 0, which turns every value into 128.
    const double factor = contrast >= 0 ? 1.0 + contrast / 250.0 : 1.0 + contrast / 1000.0;
    v = (v - 128.0) * factor + 128.0;
    // Clamping has to come before the power, which is not a number for a negative base and a
    // fractional exponent.
    v = std::clamp(v, 0.0, 255.0);
    // Gamma above 100 brightens: at 200 the exponent is 0.5, and 64 becomes 128.
    if (gamma > 0 && gamma != 100) v = 255.0 * std::pow(v / 255.0, 100.0 / gamma);
    return std::clamp(int(std::lround(v)), 0, 255);
}

// A handle that is neither 0 nor the second picture's changes nothing. The size, bits and format
// of the loaded file stay as they were, and so does m_reducedFrom, so a crop of a reduced picture
// is still refused by Save.
void CLead::SetProp01(long handle)
{
    if (handle == 0) {
        m_image = QImage();
    } else if (handle == m_secondHandle && !m_second.isNull()) {
        m_image = m_second;
        m_handle = handle;
    } else {
        return;
    }
    m_region = QRectF();
    m_band = QRectF();
    layoutPicture();
    changed();
}

void CLead::SetProp6A(long handle)
{
    if (handle == 0) {
        m_second = QImage();
        return;
    }
    // A handle from before the last load or crop no longer matches and is ignored.
    if (handle != m_handle || m_image.isNull()) return;
    // The region is widened to whole pixels, then cut to the picture: left 10.4 with width 20.2
    // covers columns 10 to 30, 21 pixels wide. A region wholly outside the picture falls back to
    // the whole picture.
    QRect region = m_region.isValid() ? m_region.toAlignedRect().intersected(m_image.rect()) : m_image.rect();
    if (region.isEmpty()) region = m_image.rect();
    CDecodeShare share;
    // Asked before the copy is made, so a refusal leaves the earlier second picture and its handle
    // in place. Depths below 8 bits are counted as one byte per pixel.
    if (!roomFor(share, qint64(region.width()) * region.height() * std::max(1, m_image.depth() / 8))) return;
    m_second = m_image.copy(region);
    m_secondHandle = nextHandle();
}

// Tries the ordinary reader, then the whole-size reader for large photos, then a reduced picture.
// Only when all of them give nothing is the held picture cleared and -1 returned.
short CLead::Load(const QString& file, short bits, long, long)
{
    const int format = PictureFormatCode(CPictureSource(file).Format());
    QImage image = ReadPictureFile(file);
    // A photo beyond the readers' limit (above about 33 megapixels): whole at its own size within
    // the bound for editing, beyond that shown within a bound for the screen and not edited.
    QSize reducedFrom;
    bool noRoom = false;
    if (image.isNull()) image = ReadLargePictureWhole(file, &noRoom);
    if (image.isNull()) {
        CPictureSource source(file, QFileInfo(file).absolutePath());
        if (source.IsReadable() && !source.IsDrawing()) {
            source.Reader().setAutoTransform(true);
            const QSize stored = source.Reader().size();
            // The Rotate90 bit is also part of Rotate270 and of the mirrored quarter turns, so
            // this catches each orientation that swaps the sides. A photo stored as 6000 x 4000 is
            // then reported as 4000 x 6000.
            const bool turned = source.Reader().transformation() & QImageIOHandler::TransformationRotate90;
            // Only a picture over the size limit is shown reduced; a smaller one that could not be
            // read stays a failure.
            if (IsLargePicture(stored)) {
                image = ReadPictureWithin(file, kReducedPictureSide, QFileInfo(file).absolutePath());
                if (!image.isNull()) reducedFrom = turned ? stored.transposed() : stored;
            }
        }
    }
    if (image.isNull()) {
        SetProp01(0);
        m_fileSize = {};
        m_fileBits = m_fileFormat = 0;
        m_reducedFrom = {};
        m_reducedForRoom = false;
        m_loadFailure = noRoom ? CDecodeBudget::RefusalText() : PictureFailureText(file);
        return -1;
    }
    m_loadFailure.clear();
    m_reducedFrom = reducedFrom;
    m_reducedForRoom = reducedFrom.isValid() && noRoom;
    m_fileSize = reducedFrom.isValid() ? reducedFrom : image.size();
    // Taken before the conversion below, so that GetProp2A reports the depth as read and not the
    // 32 bits of the converted picture.
    m_fileBits = StoredBitDepth(image);
    m_fileFormat = format;
    if (bits == 24) image = image.convertToFormat(QImage::Format_RGB32);
    m_image = std::move(image);
    m_handle = nextHandle();
    m_region = QRectF();
    m_band = QRectF();
    layoutPicture();
    changed();
    return 0;
}

// Clearing the reduced state allows Save again, since the picture given no longer stands for a
// larger photo.
void CLead::SetPicture(const QImage& image, int formatCode, int bits)
{
    m_image = image;
    m_reducedFrom = {};
    m_reducedForRoom = false;
    m_handle = nextHandle();
    m_fileSize = image.size();
    m_fileBits = bits;
    m_fileFormat = formatCode;
    m_region = QRectF();
    m_band = QRectF();
    layoutPicture();
    changed();
}

short CLead::Invoke155(const QImage& image)
{
    SetPicture(image, 0, 24);
    return 0;
}

short CLead::Save(const QString& file, short format, short bits, short quality, short)
{
    // A picture shown reduced is never written in place of the photo it stands for.
    if (m_image.isNull() || m_reducedFrom.isValid()) return -1;
    // SavePictureAs reports success as 1, while callers of this class expect 0.
    return SavePictureAs(m_image, file, format, bits, quality) == 1 ? 0 : -1;
}

void CLead::SetProp9A(short mode)
{
    m_mode = mode;
    layoutPicture();
    changed();
}

// The percentage is kept in every mode, so it can be set just before switching to zoom. A layout
// in fit mode overwrites it with the fitted percentage.
void CLead::SetProp9B(float percent)
{
    if (percent <= 0) return;
    m_zoom = percent;
    if (m_mode == kPaintZoom) layoutPicture();
    changed();
}

// These last only until the next layout in fit and zoom modes, which recomputes m_dst. The cached
// adjusted picture needs no reset here, because drawAdjusted compares the part in view and its
// drawn size itself.
void CLead::SetDstLeft(float v) { m_dst.moveLeft(v), changed(); }
void CLead::SetDstTop(float v) { m_dst.moveTop(v), changed(); }
void CLead::SetDstWidth(float v) { m_dst.setWidth(v), changed(); }
void CLead::SetDstHeight(float v) { m_dst.setHeight(v), changed(); }

// The clip takes effect once its width and height are both positive, so the four calls can come in
// any order. Setting one of the sizes back to 0 lifts it.
void CLead::SetProp19(float v) { m_clipSet = true, m_clip.moveLeft(v), changed(); }
void CLead::SetProp1A(float v) { m_clipSet = true, m_clip.moveTop(v), changed(); }
void CLead::SetProp1B(float v) { m_clipSet = true, m_clip.setWidth(v), changed(); }
void CLead::SetProp1C(float v) { m_clipSet = true, m_clip.setHeight(v), changed(); }

void CLead::SetPropAE(short brightness)
{
    m_brightness = std::clamp<short>(brightness, -1000, 1000);
    // The settings are not among the things drawAdjusted compares, so each of these setters must
    // drop the cached picture or the old adjustment would stay on screen.
    m_adjustedValid = false;
    changed();
}

void CLead::SetPropAC(short contrast)
{
    m_contrast = std::clamp<short>(contrast, -1000, 1000);
    m_adjustedValid = false;
    changed();
}

void CLead::SetPropAD(short gamma)
{
    // The lower limit of 1 matters because gamma is a divisor in AdjustedValue.
    m_gamma = std::clamp<short>(gamma, 1, 500);
    m_adjustedValid = false;
    changed();
}

void CLead::SetProp11F(bool autoRepaint)
{
    m_autoRepaint = autoRepaint;
    // Shows at once whatever changed while repainting was off.
    if (autoRepaint) update();
}

short CLead::ForceRepaint()
{
    update();
    return 0;
}

// Take is asked for the bytes of the copy about to be made, and a refusal is put into words for
// ChangeFailure: either the memory limit has no room, or the picture is too large. The share
// belongs to the caller, which keeps it in scope while copying.
bool CLead::roomFor(CDecodeShare& share, qint64 bytes)
{
    m_changeFailure.clear();
    if (share.Take(bytes)) return true;
    m_changeFailure = share.NoRoom() ? CDecodeBudget::RefusalText() : QStringLiteral("画像が大きすぎるため、変更できません。");
    return false;
}

// Burns the adjustment into the pixels. Results are rounded to 8 bits each time, so a second call
// with the opposite value does not restore the picture.
short CLead::applyToPicture(int brightness, int contrast, int gamma)
{
    m_changeFailure.clear();
    if (m_image.isNull()) return -1;
    const auto lut = lookupTable(brightness, contrast, gamma);
    const QImage::Format f = m_image.format();
    // Writing to pixels shared with another QImage, such as m_second after a crop, would make Qt
    // copy them all without asking the budget. Shared pixels and other formats therefore take the
    // branch below, which asks first.
    if (m_image.isDetached() && (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_Grayscale8)) {
        // The picture's own pixels, changed where they are: no second picture is made.
        for (int y = 0; y < m_image.height(); ++y) {
            uchar* line = m_image.scanLine(y);
            if (f == QImage::Format_Grayscale8) {
                for (int x = 0; x < m_image.width(); ++x) line[x] = lut[line[x]];
                continue;
            }
            auto* px = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < m_image.width(); ++x) px[x] = qRgba(lut[qRed(px[x])], lut[qGreen(px[x])], lut[qBlue(px[x])], qAlpha(px[x]));
        }
    } else {
        CDecodeShare share;
        if (!roomFor(share, qint64(m_image.width()) * m_image.height() * 4)) return -1;
        m_image = mapped(m_image, lut);
    }
    m_adjustedValid = false;
    changed();
    return 0;
}

// The other two settings are passed as their neutral values: 0 for brightness and contrast, 100
// for gamma.
short CLead::Invoke12C(short contrast) { return applyToPicture(0, contrast, 100); }

short CLead::Invoke132(short brightness) { return applyToPicture(brightness, 0, 100); }

short CLead::Invoke148(short gamma) { return applyToPicture(0, 0, std::clamp<int>(gamma, 1, 500)); }

short CLead::Invoke141(long angle, short flag, long fill)
{
    m_changeFailure.clear();
    if (m_image.isNull()) return -1;
    const QColor fillColour(int(fill & 0xFF), int((fill >> 8) & 0xFF), int((fill >> 16) & 0xFF));
    // Brings negative and multiple turns into 0 to 35999: -9000 becomes 27000, and 36000 becomes
    // 0.
    const long turn = ((angle % 36000) + 36000) % 36000;
    // The turned picture is made beside the picture it replaces.
    CDecodeShare share;
    // Quarter turns need no canvas, so flag and fill play no part, and the pixel count stays the
    // same. A turn of 0 copies nothing but still drops the region.
    if (turn % 9000 == 0) {
        if (turn && !roomFor(share, qint64(m_image.width()) * m_image.height() * std::max(1, m_image.depth() / 8))) return -1;
        if (turn) m_image = m_image.transformed(QTransform().rotate(turn / 100.0));
    } else {
        const QTransform t = QTransform().rotate(angle / 100.0);
        // With the flag, a 100 x 100 picture turned by 45 degrees gets a 142 x 142 canvas; without
        // it the canvas stays 100 x 100 and the corners are cut off.
        const QSize size = flag ? t.mapRect(QRectF(m_image.rect())).toAlignedRect().size() : m_image.size();
        if (!roomFor(share, qint64(size.width()) * size.height() * 4)) return -1;
        QImage canvas(size, m_image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        canvas.fill(fillColour);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the middle of the canvas and the picture is drawn centred on it, so
        // it turns about its own centre.
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(angle / 100.0);
        p.drawImage(QPointF(-m_image.width() / 2.0, -m_image.height() / 2.0), m_image);
        // Ended before the assignment, because Qt makes a deep copy of an image that is still
        // being painted on.
        p.end();
        m_image = canvas;
    }
    // The region was given in the pixels of the picture before the turn.
    m_region = QRectF();
    m_adjustedValid = false;
    layoutPicture();
    changed();
    return 0;
}

// The rectangle is stored unchecked; SetProp6A cuts it to the picture when it is used.
short CLead::Invoke18D(double left, double top, double width, double height, short)
{
    m_region = QRectF(left, top, width, height);
    return 0;
}

short CLead::Invoke185()
{
    m_region = QRectF();
    return 0;
}

// Repaints even with automatic repainting off. The band is drawn at each paint while its rectangle
// is valid, so an empty rectangle removes it.
short CLead::Invoke1AE(float left, float top, float width, float height)
{
    m_band = QRectF(left, top, width, height);
    update();
    return 0;
}

void CLead::layoutPicture()
{
    m_adjustedValid = false;
    if (m_image.isNull()) {
        m_dst = QRectF();
        return;
    }
    const double w = m_image.width(), h = m_image.height();
    switch (m_mode) {
    // The smaller of the two ratios fits both sides: 1600 x 1000 in a view of 800 x 600 gives 0.5,
    // so 800 x 500 at 50 percent. Small pictures are enlarged in the same way.
    case kPaintFit: {
        const double f = std::min(width() / w, height() / h);
        m_dst = QRectF(0, 0, std::floor(w * f), std::floor(h * f));
        m_zoom = float(f * 100.0);
        break;
    }
    case kPaintZoom: m_dst = QRectF(0, 0, std::floor(w * m_zoom / 100.0), std::floor(h * m_zoom / 100.0)); break;
    default:
        // A rectangle set by the caller is kept; only an empty one is replaced by the picture's
        // own size.
        if (m_dst.isEmpty()) m_dst = QRectF(0, 0, w, h);
        break;
    }
}

void CLead::changed()
{
    if (m_autoRepaint) update();
}

// Adjusts just the pixels in view, at no more than the size they are drawn, and keeps the result
// until the part, the size, the picture or a setting changes.
void CLead::drawAdjusted(QPainter& p) const
{
    // The part of the picture in view and where it is drawn.
    QRectF view = m_dst.intersected(QRectF(rect()));
    if (m_clipSet && m_clip.isValid()) view = view.intersected(m_clip);
    if (view.isEmpty() || m_dst.width() <= 0 || m_dst.height() <= 0) return;
    const double sx = m_image.width() / m_dst.width(), sy = m_image.height() / m_dst.height();
    const QRect from = QRectF((view.left() - m_dst.left()) * sx, (view.top() - m_dst.top()) * sy, view.width() * sx, view.height() * sy)
                           .toAlignedRect()
                           .intersected(m_image.rect());
    if (from.isEmpty()) return;
    // Recomputed from the whole source pixels, so the adjusted part lands exactly where the
    // unadjusted picture would be drawn.
    const QRectF to(m_dst.left() + from.x() / sx, m_dst.top() + from.y() / sy, from.width() / sx, from.height() / sy);
    if (!m_adjustedValid || m_adjustedFrom != from || m_adjusted.size() != to.size().toSize().boundedTo(from.size()).expandedTo(QSize(1, 1))) {
        // A part of 2000 x 1500 drawn at 400 x 300 is shrunk before the table is applied; one of
        // 100 x 75 drawn at 400 x 300 stays small and is enlarged by the painter.
        const QSize size = to.size().toSize().boundedTo(from.size()).expandedTo(QSize(1, 1));
        QImage part;
        // From 8 bits up a pixel starts on a byte boundary, so the part can borrow the rows of
        // m_image. The borrowing ends here, as mapped returns pixels of its own.
        if (m_image.depth() >= 8) {
            // The pixels in view where they are, without a copy of them.
            part = QImage(m_image.constScanLine(from.y()) + qsizetype(from.x()) * (m_image.depth() / 8), from.width(), from.height(),
                          m_image.bytesPerLine(), m_image.format());
            part.setColorTable(m_image.colorTable());
        } else {
            part = m_image.copy(from);
        }
        if (part.size() != size) part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_adjusted = mapped(part, lookupTable(m_brightness, m_contrast, m_gamma));
        m_adjustedFrom = from;
        m_adjustedValid = true;
    }
    p.drawImage(to, m_adjusted, QRectF(m_adjusted.rect()));
}

void CLead::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_image.isNull()) return;
    if (m_clipSet && m_clip.isValid()) p.setClipRect(m_clip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_brightness == 0 && m_contrast == 0 && m_gamma == 100) p.drawImage(m_dst, m_image, QRectF(m_image.rect()));
    else drawAdjusted(p);
    if (m_band.isValid()) {
        // The band is not held back by the clip rectangle. Black dashes over a white line stay
        // visible on light and dark pictures.
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(m_band);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(m_band);
    }
}

void CLead::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the fitted rectangle depends on the size of the view.
    if (m_mode == kPaintFit) layoutPicture();
}

void CLead::mousePressEvent(QMouseEvent* e)
{
    emit MouseDown(int(e->button()), int(e->modifiers()), coord(e->position(), true), coord(e->position(), false));
}

void CLead::mouseMoveEvent(QMouseEvent* e)
{
    // A move has no single button that caused it, so the set of buttons held is sent, unlike on
    // press and release.
    emit MouseMove(int(e->buttons()), int(e->modifiers()), coord(e->position(), true), coord(e->position(), false));
}

void CLead::mouseReleaseEvent(QMouseEvent* e)
{
    emit MouseUp(int(e->button()), int(e->modifiers()), coord(e->position(), true), coord(e->position(), false));
}

void CLead::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

void CLead::wheelEvent(QWheelEvent* e)
{
    // Qt counts in eighths of a degree; a usual wheel notch is 120.
    emit Wheel(e->angleDelta().y(), coord(e->position(), true), coord(e->position(), false));
}

#include "moc_lead.cpp"
