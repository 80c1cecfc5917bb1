#pragma once
// Handles the pending events of one dialog while the UI thread is busy with a long operation:
// its input, painting and timers. Everything else waits until the operation ends: the
// program's posted messages (commands) and timer ticks of other objects are held and queued
// again, in their order, when the pump returns; input meant for other windows is dropped (their
// owner is disabled behind the dialog). UI thread only.
#include <QEventLoop>

class QWidget;

void PumpDialogMessages(QWidget* dialog, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
