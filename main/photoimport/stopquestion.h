#pragma once
// What a registration asks while it awaits a small image read ahead (CPhotoRegistrar's
// stopRequested) in an import with a progress window and a question before it stops.
#include <QString>
#include <functional>

class CProgressDlg;
class QWidget;

// Keeps the progress window answering; once its 中断 was pressed asks `question` (parent: the
// question's owner, may be null) and is true from the user's yes on, which *asked keeps.
std::function<bool()> StopOnQuestion(CProgressDlg* progress, const QString& question, QWidget* parent, bool* asked);

// The program's end (the desktop session's end, SIGTERM) while an import runs stops the run as
// its 中断 does, at the file it is on and without asking 中断しますか; the close question comes
// once the run has ended. A run is open while its scope lives. Window thread.
class CImportRunScope {
public:
    CImportRunScope();
    ~CImportRunScope();
    CImportRunScope(const CImportRunScope&) = delete;
    CImportRunScope& operator=(const CImportRunScope&) = delete;
};
// Stops the import running now for the program's end: true when one was running.
bool StopImportForTheEnd();
// Whether the running import was stopped for the program's end.
bool ImportStoppedForTheEnd();
