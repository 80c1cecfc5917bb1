// The tools that leave the program: the layout exchange program (album menu "ツール(&T)"),
// the panorama editor and the data link (menu "ツール").
#include "mainframe.h"

#include "cmdui.h"
#include "commandids.h"
#include "asbuiltpastesettingsdlg.h"
#include "datalinkdlg.h"
#include "makercontrols.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "vidavuapp.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

CMainFrame::PanoramaEditorFactory& CMainFrame::PanoramaEditorMaker()
{
    static PanoramaEditorFactory maker;
    return maker;
}

void CMainFrame::registerToolCommands()
{
    onCommand(ID_LAYOUT_IMPORT, [this] { RunLayoutExchange(0); });
    onCommand(ID_LAYOUT_EXPORT, [this] { RunLayoutExchange(1); });
    onCommand(ID_PANORAMA, [this] { OnPanorama(); });
    onCommand(ID_DATA_LINK, [this] { OnDataLink(); });
    onCommand(ID_ASBUILT_LINK, [this] { OnAsBuiltLink(); });
    onCommand(ID_ASBUILT_SETTINGS, [this] {
        // Offered by the detail screen, which keeps this window disabled while it is open.
        CAsBuiltPasteSettingsDlg dlg(CommandDialogParent());
        dlg.exec();
    });
}

QWidget* CMainFrame::CommandDialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return this;
}

void CMainFrame::OnAsBuiltLink()
{
    C_Korbeth* control = GetKorbethControl();
    if (!control) return;
    if (m_asBuiltFirstUse) {
        control->Invoke60030016();
        const int status = control->Invoke60030000(m_app ? m_app->GetLaunchPath() : QString(), m_doc ? m_doc->GetAlbumItemPath() : QString());
        if (status != 0) {
            // The flag stays: the next link prepares again.
            MessageBoxEx(QStringLiteral("出来形データの初期設定に失敗しました。"), MB_OK, {}, CommandDialogParent());
            return;
        }
        m_asBuiltFirstUse = 0;
    }
    // The link's window belongs to the control; the main window takes no input meanwhile and
    // comes back as it was (the detail screen that offered the command keeps it disabled).
    const bool wasEnabled = IsMainWindowEnabled();
    EnableMainWindowParts(0);
    control->Invoke60030013(CommandDialogParent());
    EnableMainWindowParts(wasEnabled ? 1 : 0);
    m_asBuiltLinkUsed = 1;
}

void CMainFrame::OnDataLink()
{
    if (!m_doc || m_doc->GetAlbumFolder().isEmpty()) return;
    DataLinkDlg dlg(m_doc, GetWorkPhotoStore(), m_app ? m_app->GetSharedFolder() : QString(), this);
    if (m_app) dlg.convertOldAlbum = [app = m_app](const QString& folder, const QString& name) { return app->ConvertOldAlbumData(folder, name); };
    dlg.DoModal();
}

bool CMainFrame::RunLayoutExchange(int mode)
{
    if (mode == 0 && m_doc && !m_doc->GetAlbumFolder().isEmpty() &&
        GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) <= 0)
        return false;
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("Brenvik.exe"));
    // The program's command line: its mode and the launch path after a comma each.
    const QString arguments = QStringLiteral(",%1,%2").arg(QString::number(mode), m_app ? m_app->GetLaunchPath() : QString());
    CProcessWaitDlg wait(this);
    // A program that cannot be started shows nothing (the exchange is an optional program).
    if (!wait.Start(program, {arguments})) return false;
    wait.Wait();
    return true;
}

void CMainFrame::OnPanorama()
{
    if (!m_doc) return;
    const QString folder = m_doc->GetAlbumFolder();
    if (m_panoramaRunning) return;
    std::unique_ptr<IPanoramaEditor> editor = PanoramaEditorMaker() ? PanoramaEditorMaker()() : nullptr;
    if (!editor) {
        m_doc->SetPanoramaPath(-1, {});
        MessageBoxEx(QStringLiteral("パノラマ編集が見つからないため、パノラマ写真を作成できません。"), MB_OK | MB_ICONWARNING, {}, this);
        return;
    }
    QString text;
    for (int k = 0; k < 2; ++k) {
        const QString source = m_doc->GetPanoramaPath(k);
        text += source.isEmpty() ? QStringLiteral(",") : CombinePath(CFilePath(folder), CFilePath(source)).text() + QLatin1Char(',');
    }
    const QString output = CombinePath(CFilePath(folder), CFilePath(QStringLiteral("Panorama.jpg"))).text();
    text += output;
    if (QFileInfo::exists(output)) QFile::remove(output);

    m_panoramaRunning = true;
    setEnabled(false);
    const int result = editor->Run(text);
    editor.reset();
    m_doc->SetPanoramaPath(-1, {});
    repaint();
    setEnabled(true);
    m_panoramaRunning = false;
    if (result == 0) return;
    if (!QFileInfo::exists(output)) {
        MessageBoxEx(QStringLiteral("パノラマ編集にて生成した写真ファイルが\n存在しません。"), MB_OK | MB_ICONWARNING, {}, this);
        return;
    }
    if (!ImportPhotoFiles({output}))
        MessageBoxEx(QStringLiteral("パノラマ編集にて生成した写真の\n取り込みに失敗しました。"), MB_OK | MB_ICONWARNING, {}, this);
}
