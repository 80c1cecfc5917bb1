// The custom tree's commands of a sorting pane: its folder dialogs, copy and paste, and the
// question asked when photos are dropped on a folder whose next level is linked.
#include "atreeview.h"
#include "customlinkitems.h"
#include "customtreemode.h"
#include "foldernamedlg.h"
#include "itemdefinitiontable.h"
#include "mtreectrl.h"
#include "photomoveconfirmdlg.h"
#include "sortfolderadddlg.h"
#include "sortfoldersettingsdlg.h"
#include "sorttreedocument.h"
#include "treecommandids.h"

#include <QFileInfo>
#include <QTreeWidgetItem>

namespace {
// The link items' names, the work's standard naming them where it has them.
QMap<qint32, QString> customItemNames(const CSortTreeDocument* doc)
{
    if (!doc || doc->GetStandardFolder().isEmpty() || doc->GetStandardDbName().isEmpty())
        return CCustomLinkItems::LoadItemNames(nullptr);
    CItemDefinitionTable table;
    table.SetStandardFolder(doc->GetStandardFolder());
    table.SetStandardKey(QFileInfo(doc->GetStandardDbName()).completeBaseName());
    return CCustomLinkItems::LoadItemNames(&table);
}
}  // namespace

void CmTreeCtrl::InstallCustomDialogs()
{
    m_custom->SetMoveQuestion([this](int level, const CustomLevelLinks& links, int* answer) {
        CPhotoMoveConfirmDlg dlg(this, customItemNames(m_document));
        dlg.SetDropFolder(level, links);
        dlg.SetSavePreference([this](int mode) {
            if (m_document) m_document->SaveCustomPhotoMoveMode(mode);
        });
        dlg.Prepare();
        if (RunDialog(&dlg) != QDialog::Accepted) return false;
        *answer = dlg.GetAnswer();
        return true;
    });
}

void CmTreeCtrl::CustomCommand(int command)
{
    CCustomTreeMode* custom = CustomMode();
    const qint32 selected = custom->SelectedFolderId();
    switch (command) {
    case ID_TREE_COPY:
        custom->CopyFolder();
        return;
    case ID_TREE_PASTE: {
        TreeFolderItem target;
        LookupFolder(selected, target);
        const qint32 below = target.LevelCode < 8 ? target.Property[size_t(target.LevelCode + 1)] : -1;
        custom->PasteFolder([&](const QString& proposed, QString* name) {
            CFolderNameDlg dlg(this);
            dlg.Setup(CFolderNameDlg::ID_PASTE, kCustomMode, true, proposed);
            dlg.SetAcceptFunction([&](QString* n) { return custom->CheckFolderName(selected, n, below); });
            if (RunDialog(&dlg) != QDialog::Accepted) return 0;
            *name = dlg.GetPasteName();
            return 1;
        });
        return;
    }
    default:
        break;
    }
    if (selected < 0) return;
    const QMap<qint32, QString> names = customItemNames(m_document);
    int result = QDialog::Rejected;
    const bool adding = command == ID_TREE_ADD_BELOW;
    const qint32 next = custom->GetNextLevelLinkItem();
    if (adding && next == -2) return;
    if (adding && next == -1) {
        CSortFolderAddDlg dlg(this, custom, names);
        if (!dlg.Prepare()) return;
        result = RunDialog(&dlg);
    } else {
        CSortFolderSettingsDlg dlg(this, custom, names);
        dlg.SetCommand(adding ? CSortFolderSettingsDlg::ID_ADD : command);
        if (!dlg.Prepare()) return;
        result = RunDialog(&dlg);
    }
    if (result != QDialog::Accepted) return;
    if (adding) {
        // The new folder is the last child of the folder it was added to.
        QTreeWidgetItem* parent = ItemOfFolder(selected);
        if (parent && parent->childCount()) {
            const bool busy = m_busy;
            m_busy = true;
            setCurrentItem(parent->child(parent->childCount() - 1));
            custom->SaveSelection();
            m_busy = busy;
        }
        if (auto* view = qobject_cast<CATreeView*>(parentWidget())) view->ReloadPhotoList(1);
    }
    custom->OnSelectFolder();
}
