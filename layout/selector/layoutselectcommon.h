#pragma once
// Shared bits of the layout program's start.
#include <QString>

// The name of the result file the layout chooser writes into its own folder.
inline QString LayoutSelectFileName() { return QStringLiteral("LayoutSelect.ini"); }
