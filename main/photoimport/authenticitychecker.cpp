/*
 * Runs the check library on one photo and turns its code into an answer for the import, asking the
 * user where the code calls for it. An answer "to all" stays in the object and settles the later
 * questions, so each run needs an object of its own. The index of the last check is kept too,
 * which ties MarkImported to that photo.
 */
#include "authenticitychecker.h"
#include "argtext.h"

#include "hashcheckconfirmdlg.h"
#include "hashcheckresultdlg.h"
#include "messagebox.h"

CAuthenticityChecker::CAuthenticityChecker() : m_checkTime(QDateTime::currentDateTime()) {}

CAuthenticityChecker::~CAuthenticityChecker() = default;

std::function<int(const QString&, int)>& CAuthenticityChecker::ConfirmScript()
{
    static std::function<int(const QString&, int)> script;
    return script;
}

int CAuthenticityChecker::CheckFile(const QString& path, const QString& readFrom)
{
    const int code = m_library.Check(path, &m_lastIndex, readFrom);
    if (code == 1) return kPassed;
    if (CHashCheckLibrary::IsNotApplicable(code)) return kNotApplicable;
    if (code == 0 || code == -1 || code == -2) {
        // The library check has already run here; the remembered answer replaces only the
        // question.
        if (m_applyToAll) return m_rememberedAnswer;
        int answer;
        if (ConfirmScript()) answer = ConfirmScript()(path, code);
        else {
            CHashCheckConfirmDlg dlg;
            dlg.SetPath(path);
            dlg.SetResult(code);
            answer = dlg.exec();
        }
        // Answers 3 and 4 are translated before they leave, while 0, 1 and 2 already equal kAbort,
        // kImport and kSkip.
        if (answer == 3 || answer == 4) {
            m_rememberedAnswer = answer == 3 ? kImport : kSkip;
            m_applyToAll = true;
            return m_rememberedAnswer;
        }
        return answer;
    }
    MessageBoxEx(QStringLiteral("デジタル工事写真の信憑性チェックでエラーが発生しました。\n\nエラーコード：%1\n\nファイルパス：%2").arg(rz::argText(code), rz::argText(path)),
                 MB_OK | MB_ICONERROR);
    return kError;
}

void CAuthenticityChecker::ShowResults()
{
    CHashCheckResultDlg dlg;
    dlg.SetLibrary(&m_library);
    dlg.SetCheckTime(&m_checkTime);
    dlg.DoModal();
}
