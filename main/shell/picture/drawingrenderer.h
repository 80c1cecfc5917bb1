#pragma once
// Pictures of ".fkz" drawings. The drawing format belongs to the maker's drawing control; until
// a renderer of it is registered, a drawing is shown as a white picture with a document icon and
// the file's name, so that a frame that holds one still shows what it holds. UI thread.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

// Renders the drawing at path into a picture of target size (at least 1 x 1). Always 1.
int RenderDrawing(const QString& path, QImage& image, QSize target);
// A real renderer: returns false when it cannot draw the file (the default picture is used).
using DrawingRenderer = std::function<bool(const QString& path, QSize target, QImage& image)>;
void SetDrawingRenderer(DrawingRenderer renderer);  // empty restores the default
// The picture shown for a file whose contents cannot be drawn: icon and name on white.
QImage PlaceholderPicture(const QString& path, QSize target);
