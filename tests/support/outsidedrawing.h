#pragma once
// Drawings (SVG text) for tests of what a drawing may reach: a plain one of one fill colour that
// holds the given elements, an <image> naming any reference, and a drawing inlined as a data:
// image, so that a reference can be hidden at any depth.
#include <QByteArray>
#include <QImage>

namespace outsidedrawing {

// A w x h drawing filled with `fill`, holding `body` over it.
inline QByteArray Drawing(const QByteArray& body, int w = 400, int h = 300, const QByteArray& fill = "#0000ff")
{
    const QByteArray width = QByteArray::number(w), height = QByteArray::number(h);
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" + width + "' height='" + height +
           "'><rect width='" + width + "' height='" + height + "' fill='" + fill + "'/>" + body + "</svg>";
}

// An image element over the whole w x h drawing that names href.
inline QByteArray ImageOf(const QByteArray& href, int w = 400, int h = 300)
{
    return "<image width='" + QByteArray::number(w) + "' height='" + QByteArray::number(h) + "' xlink:href='" + href + "'/>";
}

// `drawing` as an inline data: image, as the SVG renderer reads one.
inline QByteArray Inlined(const QByteArray& drawing) { return "data:image/svg+xml;base64," + drawing.toBase64(); }

// Pixels of the outside picture the tests name (pure green: a colour neither the screens' own
// marks nor Qt's palette use) in a picture of a window, a page or an output.
inline int OutsidePixels(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            n += qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
        }
    return n;
}

}  // namespace outsidedrawing
