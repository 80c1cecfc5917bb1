#include "fonttext.h"

#include "cp932.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

struct Substitute {
    const char* face;
    const char* family;
};
// The stored faces and the installed fonts that draw them; names compare without blanks.
constexpr Substitute kSubstitutes[] = {
    {"ＭＳゴシック", "IPAGothic"},  {"ＭＳＰゴシック", "IPAPGothic"}, {"ＭＳ明朝", "IPAMincho"},
    {"ＭＳＰ明朝", "IPAPMincho"},   {"MSゴシック", "IPAGothic"},     {"MSPゴシック", "IPAPGothic"},
    {"MS明朝", "IPAMincho"},        {"MSP明朝", "IPAPMincho"},
};

QString family(const QString& face)
{
    QString key = face;
    key.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    for (const Substitute& s : kSubstitutes)
        if (key == QString::fromUtf8(s.face)) return QString::fromLatin1(s.family);
    return face.isEmpty() ? QStringLiteral("IPAGothic") : face;
}

double twipsPerPixelX(const QPaintDevice* d) { return d && d->logicalDpiX() > 0 ? 1440.0 / d->logicalDpiX() : 15.0; }
double twipsPerPixelY(const QPaintDevice* d) { return d && d->logicalDpiY() > 0 ? 1440.0 / d->logicalDpiY() : 15.0; }

QFont styleFont(const QPaintDevice* device, const TextStyle& style)
{
    const double tx = twipsPerPixelX(device), ty = twipsPerPixelY(device);
    double w = style.width / tx;
    if (w < 1 && style.width != 0) w = 1;
    double h = style.height / ty;
    if (h < 1) h = 1;
    // The face name counts its first 30 bytes.
    const QString face = cp932::cutToBytes(style.fontName, 30);
    QFont f = LayoutFont(face, int(std::lround(h)), int(std::lround(w)), style.bold, style.italic);
    f.setUnderline(style.underline);
    f.setStrikeOut(style.strikeout);
    return f;
}

}  // namespace

QFont LayoutFont(const QString& faceName, int pixelHeight, int pixelWidth, bool bold, bool italic)
{
    QFont f(family(faceName));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, pixelHeight));
    f.setWeight(bold ? QFont::ExtraBold : QFont::Normal);
    f.setItalic(italic);
    if (pixelWidth > 0) {
        // A given character width: Japanese faces are half as wide as high on average.
        const int stretch = int(std::lround(100.0 * pixelWidth / (std::max(1, pixelHeight) / 2.0)));
        f.setStretch(std::clamp(stretch, 1, 4000));
    }
    return f;
}

void DrawFontText(QPainter& painter, double x, double y, const TextStyle& style, const QString& text, bool bottomAligned)
{
    QPaintDevice* device = painter.device();
    const double tx = twipsPerPixelX(device), ty = twipsPerPixelY(device);
    double px = std::nearbyint(x / tx), py = std::nearbyint(y / ty);
    double hpx = style.height / ty;
    if (hpx < 1) hpx = 1;
    int align = style.alignment;
    const double theta = style.angle / 10.0 * 3.14159265358979 / 180.0;
    if (align >= TextStyle::AlignMiddle) {
        align = align - TextStyle::AlignMiddle + TextStyle::AlignBottom;
        px = std::nearbyint(px + hpx / 2 * std::sin(theta));
        py = std::nearbyint(py + hpx / 2 * std::cos(theta));
    }
    if (bottomAligned) align = TextStyle::AlignBottom;

    const QFont font = styleFont(device, style);
    const QFontMetricsF fm(font, device);
    const double width = fm.horizontalAdvance(text);
    double dx = 0;
    switch (align & 6) {
    case TextStyle::AlignRight: dx = -width; break;
    case TextStyle::AlignCenter: dx = -width / 2; break;
    default: break;
    }
    double baseline = fm.ascent();  // top
    if ((align & 24) == TextStyle::AlignBaseline) baseline = 0;
    else if ((align & 24) == TextStyle::AlignBottom) baseline = -fm.descent();

    painter.save();
    painter.resetTransform();
    painter.translate(px, py);
    painter.rotate(-style.angle / 10.0);
    painter.setFont(font);
    if (style.opaque) {
        painter.fillRect(QRectF(dx, baseline - fm.ascent(), width, fm.height()), StoredColor(style.color));
        painter.setPen(StoredColor(style.opaqueTextColor));
    } else {
        painter.setPen(StoredColor(style.color));
    }
    painter.drawText(QPointF(dx, baseline), text);
    painter.restore();
}

QSize MeasureFontText(const QPaintDevice* device, const TextStyle& style, const QString& text)
{
    const QFontMetricsF fm(styleFont(device, style), const_cast<QPaintDevice*>(device));
    const double w = fm.horizontalAdvance(text), h = fm.height();
    return QSize(int(std::lround(w * twipsPerPixelX(device))), int(std::lround(h * twipsPerPixelY(device))));
}
