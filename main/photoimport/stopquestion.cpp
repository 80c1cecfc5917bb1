/*
 * Lets an import be stopped by the user's answer or by the program's end, over a run count and a
 * flag shared by all functions here. The flag is set only while a run is open, and cleared when
 * the outermost run opens or closes.
 */
#include "stopquestion.h"

#include "dialogpump.h"
#include "messagebox.h"
#include "progressdlg.h"

namespace {
int g_runs = 0;
bool g_stoppedForTheEnd = false;
}  // namespace

CImportRunScope::CImportRunScope()
{
    if (g_runs++ == 0) g_stoppedForTheEnd = false;
}

CImportRunScope::~CImportRunScope()
{
    if (--g_runs == 0) g_stoppedForTheEnd = false;
}

bool StopImportForTheEnd()
{
    if (g_runs == 0) return false;
    g_stoppedForTheEnd = true;
    return true;
}

bool ImportStoppedForTheEnd() { return g_stoppedForTheEnd; }

// asked is kept as a pointer and must outlive the returned function; once true, nothing is pumped
// or asked again.
std::function<bool()> StopOnQuestion(CProgressDlg* progress, const QString& question, QWidget* parent, bool* asked)
{
    return [progress, question, parent, asked] {
        if (!*asked && progress) {
            PumpDialogMessages(progress);
            // The program's end, come while the window's events were handled, asks nothing.
            *asked = ImportStoppedForTheEnd() ||
                     (progress->CheckCancelButton() && (ImportStoppedForTheEnd() || MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION, {}, parent) == IDYES));
        }
        return *asked;
    };
}
