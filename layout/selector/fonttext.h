#pragma once
// Drawing and measuring texts of layouts in a TextStyle, the same on a preview surface, a window
// and a printer page: x and y are twips of the painter's device (1440 twips an inch at the
// device's resolution); whatever transform the painter holds is left aside while drawing.
#include "textstyle.h"

#include <QFont>
#include <QSize>

class QPainter;
class QPaintDevice;

// The installed font that stands in for a stored face name ("ＭＳ ゴシック" and the like), at the
// pixel size; bold weight 800, else 400.
QFont LayoutFont(const QString& faceName, int pixelHeight, int pixelWidth = 0, bool bold = false, bool italic = false);

// Draws text at (x, y). bottomAligned replaces the alignment by left and bottom (the shift of a
// middle alignment stays). A face name longer than 30 bytes (code page 932) is cut there.
void DrawFontText(QPainter& painter, double x, double y, const TextStyle& style, const QString& text, bool bottomAligned = false);
// Width and height of text in the style, in twips of the device; 0 x 0 when it cannot be measured.
QSize MeasureFontText(const QPaintDevice* device, const TextStyle& style, const QString& text);
