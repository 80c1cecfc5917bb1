/*
 * Sounds Qt's default alert, counting each call in one process-wide counter.
 */
#include "messagebeep.h"

#include <QApplication>

namespace {
int g_beeps = 0;
}

void MessageBeep()
{
    ++g_beeps;
    QApplication::beep();
}

int MessageBeepCount() { return g_beeps; }
