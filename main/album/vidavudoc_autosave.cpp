// The album's launcher entry and the main frame's auto-save.
#include "vidavudoc.h"
#include "appcontext.h"
#include "fileutils.h"
#include "messagebox.h"
#include "postedmessage.h"
#include "treepanemessages.h"
#include "zave.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kModeNewEntry = 5;
constexpr int kModeRename = 6;
constexpr int kAnswerCancel = -90;
}  // namespace

int CVidavuDoc::RegisterAlbumIndex(int reRegister)
{
    CAppContext* app = GetAppContext();
    if (!app) return kAnswerCancel;
    int answer = 0;
    m_launcherDialogOpen = true;
    if (m_notYetIndexed) answer = app->AskIndexClose(m_albumItemPath, kModeNewEntry);
    else if (reRegister == 0) answer = app->AskIndexClose(m_albumItemPath, kModeRename);
    m_launcherDialogOpen = false;
    if (answer == kAnswerCancel) return kAnswerCancel;
    const int saved = SaveForLauncher();
    return saved == -16 ? -16 : 0;
}

int CVidavuDoc::AutoSave()
{
    ++m_autoSaves;
    // Nothing to save without a writable album, nor while the launcher's question is open.
    if (m_albumFolder.isEmpty() || m_readOnly || m_launcherDialogOpen) return 0;
    m_autoSaving = true;
    if (m_notYetIndexed) {
        MessageBoxEx(QStringLiteral("自動保存が有効になっています。\n初回保存時にはインデックス名称を入力してください。"),
                     MB_OK | MB_ICONINFORMATION);
        // The save below asks for the index name as an ordinary save does.
        m_autoSaving = false;
    }
    const int saved = OnSaveAlbum();
    m_autoSaving = false;
    return saved;
}
