#pragma once
// One run of the main program inside an existing QApplication: start, the event loop, the end.
// UI thread. Answers the process's exit code: 0 only when a work was opened in the run and the
// loop ended normally; 1 when the start failed or the program ended without opening a work.
// With RZ_QUIT_AFTER_START=1 (smoke run) messages go to stderr with their default answer and the
// loop ends at once; 0 then also needs the window shown, no message and no dialog left open.
#include <QStringList>

int RunMainProgram(const QStringList& arguments);

class CVidavuApp;
// What the run does once its event loop has ended, before the application is torn down: the
// decodes still running behind a stopped import end, then the book is let go.
void EndMainProgram(CVidavuApp& app);
