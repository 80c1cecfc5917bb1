#pragma once
// A colour choice added to Qt's font dialog, where the dialogs these replace show the font's
// colour among the effects: a "色" button showing the colour, which opens the colour dialog
// (through layoutdialogs::RunModal, so a test can answer it). `colour` is read at once and
// written when the user picks a colour; it must outlive the font dialog. Returns the button, or
// null when the dialog has no effects box to hold it (the native dialog). Main thread only.
#include <QColor>

class QFontDialog;
class QPushButton;

QPushButton* AddColourChoice(QFontDialog& dialog, QColor* colour);
