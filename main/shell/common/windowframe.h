#pragma once
// A top-level window placed by its frame: the rectangle a user sees, title bar and borders
// included. A window manager that frames windows tells their size only after a window is
// shown, so the frame's own corner is placed first (its title bar and close box stay on the
// screen) and the window is placed again once the frame's size is known.
#include <QRect>

class QWidget;

// Places window so that its frame covers frame (screen coordinates). Before the window is shown
// or while it is, not after the user moved it: the placement follows the frame's size once, the
// first time a window manager tells it.
void PlaceWindowFrame(QWidget* window, const QRect& frame);
