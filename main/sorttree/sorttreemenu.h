#pragma once
// The sorting menu's commands on the work's trees as a whole (not on a pane's folder): the
// classification CSV export, saving a tree as a template, and opening a stored classification
// set or custom sorting definition. The panes showing the changed tree rebuild afterwards.
// UI thread only.
#include <QString>

class QWidget;
class CSortTreeDocument;

namespace SortTreeMenu {
// The classification tree as a CSV file the user names (the exporter asks and reports).
void ExportCategoryCsv(QWidget* parent, CSortTreeDocument* document);
// Dialog "工種雛形ファイル作成" for the classification (kind 0) or custom tree (kind 3), written
// into userFolder. The dialog's result.
int SaveTreeTemplate(QWidget* parent, CSortTreeDocument* document, int kind, const QString& userFolder);
// The list of stored sets (kind 0, opened in the work-type selection) or definitions (kind 3,
// opened in the folder check and rebuild); the panes showing that tree rebuild after a change.
int OpenDefinitionList(QWidget* parent, CSortTreeDocument* document, int kind, const QString& templateFolder,
                       const QString& userFolder);
// Sends the rebuild notice of the tree of kind (0 classification, 3 custom) to both rows' views.
void RebuildTreePanes(CSortTreeDocument* document, int kind);
}  // namespace SortTreeMenu
