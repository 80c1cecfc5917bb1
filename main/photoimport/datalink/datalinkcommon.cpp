/*
 * Gives the data-link importers a common frame around a run: a progress window, a refusal text for
 * bad input data, the findings dialog and the closing message. LoadAndCheck leaves the XML loaded
 * in the reader when it answers an empty text, so the caller goes on reading from it and closes it
 * later. Nothing here keeps state; the folder copy and the tree refresh work only on the paths and
 * the document handed in.
 */
#include "datalinkcommon.h"
#include "regularfile.h"

#include "checkresultlist.h"
#include "datacheckresultdlg.h"
#include "inputdatalinkreader.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "sorttreemenu.h"
#include "vidavudoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace datalink {

std::unique_ptr<CProgressDlg> MakeProgress(int conversion, QWidget* parent)
{
    auto progress = std::make_unique<CProgressDlg>(QStringLiteral("データリンク"));
    if (conversion) progress->SetCancelMode(2);
    progress->Create(parent);
    progress->SetRange(0, 4);
    progress->SetStep(1);
    progress->SetMessage(QStringLiteral("データリンク準備中・・・"));
    return progress;
}

QString LoadAndCheck(CInputDataLinkReader& reader, const QString& xmlPath, const QString& sourceFolder)
{
    if (reader.LoadXml(xmlPath) != 0)
        return QStringLiteral("入力データを読み込めませんでした。\n") + reader.LoadErrorText() + QStringLiteral("\n処理を中断します");
    // One path outside the folder refuses the whole source; the XML is closed so that nothing is
    // read from it afterwards.
    const QString outside = reader.CheckSourcePaths(sourceFolder);
    if (!outside.isEmpty()) {
        reader.CloseXml();
        return QStringLiteral("入力データのファイルパスがデータのフォルダの外を指しています。\n") + outside +
               QStringLiteral("\n処理を中断します");
    }
    return {};
}

void ShowFindings(CCheckResultList& list, QWidget* parent)
{
    CDataCheckResultDlg dlg(parent);
    dlg.SetCheckList(&list);
    dlg.HideJumpToDetail();
    dlg.DoModal();
}

void ShowLastMessage(int conversion, int cancelled, QWidget* parent)
{
    const QString text = cancelled     ? QStringLiteral("データリンクは途中で中断されました。")
                         : conversion ? QStringLiteral("コンバートが完了しました")
                                      : QStringLiteral("データリンクが完了しました");
    MessageBoxEx(text, MB_OK | MB_ICONINFORMATION, {}, parent);
}

bool CopyFolderContents(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink()) continue;
        // QFile::copy does not overwrite, so a file already present under this name counts as a
        // failure.
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            // A failure in a subfolder ends the outer loops too; what was copied until then stays
            // in the target.
            if (!MakeWorkFolder(target) || !CopyFolderContents(entry.filePath(), target)) return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        } else {
            TakeWorkFolderModeAndGroup(target);
        }
    }
    return true;
}

void RebuildTrees(CVidavuDoc* doc)
{
    if (!doc) return;
    SortTreeMenu::RebuildTreePanes(doc, 0);
    SortTreeMenu::RebuildTreePanes(doc, 3);
    doc->RefreshTreePanes();
    doc->RefreshPhotoLists();
}

}  // namespace datalink
