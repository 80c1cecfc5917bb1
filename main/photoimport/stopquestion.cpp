#include "stopquestion.h"

#include "dialogpump.h"
#include "messagebox.h"
#include "progressdlg.h"

std::function<bool()> StopOnQuestion(CProgressDlg* progress, const QString& question, QWidget* parent, bool* asked)
{
    return [progress, question, parent, asked] {
        if (!*asked && progress) {
            PumpDialogMessages(progress);
            *asked = progress->CheckCancelButton() && MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION, {}, parent) == IDYES;
        }
        return *asked;
    };
}
