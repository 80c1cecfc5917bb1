#include "sorttreemenu.h"

#include "categorycsvexporter.h"
#include "daodatabasepool.h"
#include "sortfoldercheckdlg.h"
#include "sorttreedocument.h"
#include "treecategorytable.h"
#include "treecustomtable.h"
#include "treepanemessages.h"
#include "treetemplatedlg.h"
#include "worktypeselectdlg.h"
#include "worktypesetlistdlg.h"

namespace {
QString workFolder(const CSortTreeDocument* document)
{
    const QString folder = document ? document->GetAlbumFolder() : QString();
    return folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

db::Database* treeDatabase(const CSortTreeDocument* document, int kind)
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    const QString base = workFolder(document);
    if (!pool || base.isEmpty()) return nullptr;
    return pool->GetDatabase(base + QString::fromLatin1(kind == 0 ? CTreeCategoryTable::kFileName : CTreeCustomTable::kFileName));
}
}  // namespace

namespace SortTreeMenu {

void ExportCategoryCsv(QWidget* parent, CSortTreeDocument* document)
{
    const QString base = workFolder(document);
    if (base.isEmpty()) return;
    CCategoryCsvExporter exporter(base);
    if (exporter.CanExport(parent)) exporter.RunExport(parent);
}

int SaveTreeTemplate(QWidget* parent, CSortTreeDocument* document, int kind, const QString& userFolder)
{
    CTreeTemplateDlg dlg(parent, treeDatabase(document, kind), userFolder);
    dlg.SetTreeKind(kind);
    return dlg.exec();
}

int OpenDefinitionList(QWidget* parent, CSortTreeDocument* document, int kind, const QString& templateFolder,
                       const QString& userFolder)
{
    CWorkTypeSetListDlg list(parent, templateFolder, userFolder);
    list.SetTreeKind(kind);
    list.SetOpener([&](const QString& name, const QString& path) {
        if (kind == 0) {
            CWorkTypeSelectDlg dlg(&list, treeDatabase(document, 0));
            dlg.SetWorkTypeSet(name, path);
            dlg.SetOnAdded([document] { RebuildTreePanes(document, 0); });
            return dlg.exec();
        }
        CSortFolderCheckDlg dlg(&list, workFolder(document));
        dlg.SetSource(name, path);
        dlg.SetOnBeforeRebuild([document] {
            if (document) document->SetTreeClipboard(3, 0);
        });
        const int result = dlg.exec();
        if (result == QDialog::Accepted) RebuildTreePanes(document, 3);
        return result;
    });
    return list.exec();
}

void RebuildTreePanes(CSortTreeDocument* document, int kind)
{
    if (!document) return;
    const SortPaneNotice notice{0, 0, 0, {}};
    for (int pane = 0; pane < 2; ++pane) {
        QObject* view = document->GetTreeViewWindow(pane);
        if (!view) continue;
        if (kind == 0) SendMessageTo(view, UM_TREECATEGORYFILING, 0, reinterpret_cast<qintptr>(&notice));
        else SendMessageTo(view, UM_TREECUSTOMREFRESH, 1, 0);
    }
}

}  // namespace SortTreeMenu
