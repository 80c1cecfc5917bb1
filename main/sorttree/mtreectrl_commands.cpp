// The tree commands of a sorting pane: what is enabled for the selected folder, the context
// menu, and carrying a command out.
#include "atreeview.h"
#include "categorytreemode.h"
#include "customtreemode.h"
#include "datetreemode.h"
#include "pointtreemode.h"
#include "foldernamedlg.h"
#include "photosearchstore.h"
#include "searchconditiondlg.h"
#include "waitcursor.h"
#include "treepanemessages.h"
#include "mtreectrl.h"
#include "searchtreemode.h"
#include "sorttreedocument.h"
#include "messagebox.h"
#include "treecommandids.h"

#include <QAction>
#include <QMenu>

namespace {
qint32 itemIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : kNoFolder; }

QTreeWidgetItem* sibling(QTreeWidgetItem* item, int step)
{
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (!parent) return nullptr;
    const int i = parent->indexOfChild(item) + step;
    return i >= 0 && i < parent->childCount() ? parent->child(i) : nullptr;
}
}  // namespace

void CmTreeCtrl::ScanSubtreeExpansion(QTreeWidgetItem* item, bool* collapsed, bool* expanded) const
{
    if (!item) return;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (itemIdOf(child) > 0 && child->childCount()) (child->isExpanded() ? *expanded : *collapsed) = true;
        ScanSubtreeExpansion(child, collapsed, expanded);
    }
}

void CmTreeCtrl::ExpansionRule(QTreeWidgetItem* item, int* expand, int* collapse) const
{
    *expand = *collapse = 0;
    if (!item || item->childCount() == 0) return;
    bool collapsedBelow = false, expandedBelow = false;
    ScanSubtreeExpansion(item, &collapsedBelow, &expandedBelow);
    if (item->isExpanded()) {
        *collapse = 1;
        *expand = collapsedBelow ? 1 : 0;
    } else {
        *expand = 1;
        *collapse = expandedBelow ? 1 : 0;
    }
}

int CmTreeCtrl::GetCommandState(int states[kTreeCommandStateCount]) const
{
    for (int i = 0; i < kTreeCommandStateCount; ++i) states[i] = 0;
    const int mode = PaneMode();
    QTreeWidgetItem* item = currentItem();
    if (mode < 0 || mode >= kTreeModeCount || !item) return 0;
    const qint32 id = itemIdOf(item);
    TreeFolderItem r;
    LookupFolder(id, r);
    QTreeWidgetItem* prev = sibling(item, -1);
    QTreeWidgetItem* next = sibling(item, 1);
    const bool categoryCopied = m_document && m_document->GetTreeClipboard(kCategoryMode) > 0;
    const bool customCopied = m_document && m_document->GetTreeClipboard(kCustomMode) > 0;
    int* s = states;
    switch (mode) {
    case kCategoryMode:
        s[kStateUp] = prev != nullptr;
        s[kStateDown] = next != nullptr;
        ExpansionRule(item, &s[kStateExpand], &s[kStateCollapse]);
        s[kStateDelete] = s[kStateCategoryRename] = s[kStateCategoryAddSameLevel] = s[kStateCategoryAddBelow] = 1;
        s[kStateCategoryCopy] = s[kStateCategoryPaste] = 1;
        if (id <= 0) {
            for (int i = 0; i < kTreeCommandStateCount; ++i) s[i] = 0;
            s[kStateCategoryAddBelow] = id == kRootFolder;
        } else if (r.LevelCode == 0) {
            if (prev && itemIdOf(prev) <= 0) s[kStateUp] = 0;
            s[kStateCategoryCopy] = 0;
            s[kStateCategoryPaste] = categoryCopied;
        } else if (r.LevelCode >= 4) {
            s[kStateCategoryAddBelow] = s[kStateCategoryPaste] = 0;
        } else {
            s[kStateCategoryPaste] = categoryCopied;
        }
        break;
    case kPointMode:
        s[kStateUp] = prev != nullptr;
        s[kStateDown] = next != nullptr;
        ExpansionRule(item, &s[kStateExpand], &s[kStateCollapse]);
        s[kStateDelete] = s[kStatePointRename] = s[kStatePointAddSameLevel] = s[kStatePointAdd] = 1;
        if (id > 0 && prev && itemIdOf(prev) <= 0) s[kStateUp] = 0;
        if (id <= 0) {
            s[kStateUp] = s[kStateDown] = s[kStateExpand] = s[kStateCollapse] = 0;
            s[kStateDelete] = s[kStatePointRename] = s[kStatePointAddSameLevel] = 0;
            s[kStatePointAdd] = id == kRootFolder;
        }
        break;
    case kDateMode:
        ExpansionRule(item, &s[kStateExpand], &s[kStateCollapse]);
        s[kStateDelete] = s[kStateDateChange] = s[kStateDateAdd] = 1;
        if (id <= 0 || DateKeyDay(id) == 0) s[kStateDelete] = s[kStateDateChange] = 0;
        if (id <= 0) {
            s[kStateExpand] = s[kStateCollapse] = 0;
            s[kStateDateAdd] = id == kRootFolder;
        }
        break;
    case kCustomMode:
        ExpansionRule(item, &s[kStateExpand], &s[kStateCollapse]);
        if (id > 0) {
            s[kStateUp] = prev && itemIdOf(prev) > 0;
            s[kStateDown] = next != nullptr;
            s[kStateDelete] = 1;
            s[kStateCustomRename] = s[kStateCustomAdd] = s[kStateCustomXmlLink] = s[kStateCustomCopy] = s[kStateCustomPaste] = 1;
            if (r.LevelCode == 0) s[kStateCustomCopy] = 0;
            if (r.LevelCode >= 8) s[kStateCustomAdd] = s[kStateCustomXmlLink] = s[kStateCustomPaste] = 0;
            if (!customCopied) s[kStateCustomPaste] = 0;
        } else if (id == kRootFolder) {
            s[kStateCustomAdd] = s[kStateCustomXmlLink] = 1;
        }
        break;
    case kSearchMode:
        s[kStateDelete] = s[kStateNewSearch] = s[kStateSearchAgain] = id > 0;
        s[kStateNewSearch] = 1;
        break;
    }
    return 1;
}

int CmTreeCtrl::UpdateToolbar()
{
    QTreeWidgetItem* item = currentItem();
    if (!item) return 0;
    const int mode = PaneMode();
    int up = 0, down = 0, expand = 0, collapse = 0;
    if (mode != kDateMode && mode != kSearchMode) {
        up = sibling(item, -1) != nullptr;
        down = sibling(item, 1) != nullptr;
    }
    ExpansionRule(item, &expand, &collapse);
    const qint32 id = itemIdOf(item);
    TreeFolderItem r;
    if (id > 0 && LookupFolder(id, r) && r.LevelCode == 0 && itemIdOf(sibling(item, -1)) <= 0) up = 0;
    if (id <= 0) up = down = expand = collapse = 0;
    emit toolbarStateChanged(up, down, expand, collapse);
    return 1;
}

void CmTreeCtrl::ExpandSubtree(bool expand)
{
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    setUpdatesEnabled(false);
    std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* i) {
        i->setExpanded(expand);
        for (int c = 0; c < i->childCount(); ++c) apply(i->child(c));
    };
    apply(item);
    setUpdatesEnabled(true);
    if (CTreeModeBase* h = PaneHandler()) h->SaveExpandState();
}

int CmTreeCtrl::OnTreeCommand(int command)
{
    const int mode = PaneMode();
    CTreeModeBase* h = Mode(mode);
    if (!h) return 0;
    m_busy = true;
    bool reloadList = false;
    switch (command) {
    case ID_TREEBAR_UP:
    case ID_TREE_MOVE_UP:
    case ID_TREEBAR_DOWN:
    case ID_TREE_MOVE_DOWN:
        if (mode == kCategoryMode || mode == kPointMode || mode == kCustomMode) {
            const bool up = command == ID_TREEBAR_UP || command == ID_TREE_MOVE_UP;
            // The first folder stays below 未仕分け and ゴミ箱.
            if (!(up && itemIdOf(sibling(currentItem(), -1)) <= 0)) {
                const qint32 folder = h->SelectedFolderId();
                const int rc = h->MoveFolder(up);
                if (rc == 1) MirrorToOtherPane(mode, up ? UM_TREEMIRRORMOVEUP : UM_TREEMIRRORMOVEDOWN, folder, mode);
                else if (rc != 0) MessageBoxForTable(rc);
            }
        }
        break;
    case ID_TREEBAR_EXPAND:
    case ID_TREE_EXPAND:
    case ID_TREEBAR_COLLAPSE:
    case ID_TREE_COLLAPSE:
        ExpandSubtree(command == ID_TREEBAR_EXPAND || command == ID_TREE_EXPAND);
        break;
    case ID_TREE_DELETE: {
        const qint32 folder = h->SelectedFolderId();
        bool deleted = false;
        if (mode == kSearchMode) deleted = SearchMode()->DeleteSelectedSearch();
        if (mode == kCategoryMode) deleted = CategoryMode()->DeleteFolder(true);
        if (mode == kPointMode) deleted = PointMode()->DeleteFolder(true);
        if (mode == kDateMode) deleted = DateMode()->DeleteFolder(true);
        if (mode == kCustomMode) deleted = CustomMode()->DeleteFolder(true);
        if (deleted && mode == kCategoryMode && m_document) m_document->SetTreeClipboard(kCategoryMode, 0);
        if (deleted) {
            if (mode != kSearchMode) MirrorToOtherPane(mode, UM_TREEMIRRORDELETE, folder, mode);
            setCurrentItem(h->RootItem());
            h->SaveSelection();
            reloadList = true;
        }
        break;
    }
    case ID_TREE_RENAME:
    case ID_TREE_ADD_BELOW:
    case ID_TREE_ADD_SAME_LEVEL:
    case ID_TREE_ADD:
        if (mode == kCustomMode && (command == ID_TREE_RENAME || command == ID_TREE_ADD_BELOW)) CustomCommand(command);
        if (mode == kCategoryMode && command != ID_TREE_ADD) {
            // The new folder is the last child of the folder it was added to.
            QTreeWidgetItem* item = currentItem();
            if (command == ID_TREE_ADD_SAME_LEVEL && item) item = item->parent();
            const int before = item ? item->childCount() : 0;
            if (CategoryNameDialog(command) && command != ID_TREE_RENAME && item && item->childCount() > before) {
                setCurrentItem(item->child(item->childCount() - 1));
                h->SaveSelection();
                reloadList = true;
            }
            if (command == ID_TREE_RENAME) ShowFolderStatus();
        } else if (mode == kPointMode && command != ID_TREE_ADD) {
            const qint32 added = PointNameDialog(command);
            if (added > 0) {
                setCurrentItem(ItemOfFolder(added));
                h->SaveSelection();
                reloadList = true;
            }
            if (command == ID_TREE_RENAME) ShowFolderStatus();
        } else if (mode == kDateMode && (command == ID_TREE_RENAME || command == ID_TREE_ADD)) {
            reloadList = DateDialog(command);
        }
        break;
    case ID_TREE_XML_LINK:
        if (mode == kCustomMode && m_openXmlLink) m_openXmlLink(this, h->SelectedFolderId());
        else if (mode == kCustomMode) CustomCommand(command);
        break;
    case ID_TREE_COPY:
        if (mode == kCategoryMode) CategoryMode()->CopyFolder();
        if (mode == kCustomMode) CustomCommand(command);
        break;
    case ID_TREE_PASTE:
        if (mode == kCustomMode) CustomCommand(command);
        if (mode == kCategoryMode) {
            CCategoryTreeMode* category = CategoryMode();
            TreeFolderItem copied;
            LookupFolder(m_document ? m_document->GetTreeClipboard(kCategoryMode) : 0, copied);
            const qint32 destination = h->SelectedFolderId();
            category->PasteFolder([&](const QString& proposed, QString* name) {
                CFolderNameDlg dlg(this);
                dlg.Setup(CFolderNameDlg::ID_PASTE, mode, true, proposed);
                dlg.SetAcceptFunction([&](QString* n) {
                    return category->ValidateFolderName(copied.LevelCode, destination, CFolderNameCheck::Paste, n);
                });
                if (RunDialog(&dlg) != QDialog::Accepted) return 0;
                *name = dlg.GetPasteName();
                return 1;
            });
        }
        break;
    case ID_TREE_NEW_SEARCH:
    case ID_TREE_SEARCH_AGAIN:
        if (mode == kSearchMode) {
            m_busy = false;
            SearchCommand(command == ID_TREE_SEARCH_AGAIN);
            reloadList = true;
        }
        break;
    default:
        break;
    }
    m_busy = false;
    UpdateToolbar();
    viewport()->update();
    if (reloadList)
        if (auto* view = qobject_cast<CATreeView*>(parentWidget())) view->ReloadPhotoList(1);
    return 1;
}

void CmTreeCtrl::PrepareContextMenu(QMenu* menu) const
{
    menu->clear();
    const int mode = PaneMode();
    int s[kTreeCommandStateCount];
    GetCommandState(s);
    struct Entry {
        int command;
        const char* text;
        int state;
    };
    auto add = [&](std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) {
            if (e.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(e.text));
            a->setData(e.command);
            a->setEnabled(s[e.state] != 0);
        }
    };
    switch (mode) {
    case kCategoryMode:
        add({{ID_TREE_MOVE_UP, "上へ移動", kStateUp}, {ID_TREE_MOVE_DOWN, "下へ移動", kStateDown}, {0, "", 0},
             {ID_TREE_RENAME, "工種名称の変更...", kStateCategoryRename}, {ID_TREE_ADD_BELOW, "工種の追加...", kStateCategoryAddBelow},
             {0, "", 0}, {ID_TREE_COPY, "工種のコピー", kStateCategoryCopy}, {ID_TREE_PASTE, "工種の貼り付け", kStateCategoryPaste},
             {0, "", 0}, {ID_TREE_DELETE, "削除", kStateDelete}});
        break;
    case kPointMode:
        add({{ID_TREE_MOVE_UP, "上へ移動", kStateUp}, {ID_TREE_MOVE_DOWN, "下へ移動", kStateDown}, {0, "", 0},
             {ID_TREE_RENAME, "撮影箇所名称の変更...", kStatePointRename}, {ID_TREE_ADD_BELOW, "撮影箇所の追加...", kStatePointAdd},
             {0, "", 0}, {ID_TREE_DELETE, "削除", kStateDelete}});
        break;
    case kDateMode:
        add({{ID_TREE_RENAME, "撮影日付の変更...", kStateDateChange}, {ID_TREE_ADD, "撮影日付の追加...", kStateDateAdd}, {0, "", 0},
             {ID_TREE_DELETE, "削除", kStateDelete}});
        break;
    case kCustomMode:
        add({{ID_TREE_MOVE_UP, "上へ移動", kStateUp}, {ID_TREE_MOVE_DOWN, "下へ移動", kStateDown}, {0, "", 0},
             {ID_TREE_RENAME, "仕分けフォルダ名称の変更...", kStateCustomRename},
             {ID_TREE_ADD_BELOW, "仕分けフォルダの追加...", kStateCustomAdd}, {ID_TREE_XML_LINK, "XML連携設定", kStateCustomXmlLink},
             {0, "", 0}, {ID_TREE_COPY, "仕分けフォルダのコピー", kStateCustomCopy},
             {ID_TREE_PASTE, "仕分けフォルダの貼り付け", kStateCustomPaste}, {0, "", 0}, {ID_TREE_DELETE, "削除", kStateDelete}});
        break;
    case kSearchMode:
        add({{ID_TREE_NEW_SEARCH, "新規検索...", kStateNewSearch}, {ID_TREE_SEARCH_AGAIN, "再検索", kStateSearchAgain}, {0, "", 0},
             {ID_TREE_DELETE, "削除", kStateDelete}});
        break;
    }
}

int CmTreeCtrl::RunDialog(QDialog* dialog) const { return m_runDialog ? m_runDialog(dialog) : dialog->exec(); }

bool CmTreeCtrl::CategoryNameDialog(int command)
{
    CCategoryTreeMode* category = CategoryMode();
    const qint32 folder = category->SelectedFolderId();
    TreeFolderItem r;
    if (folder == kNoFolder || !LookupFolder(folder, r) || (command != ID_TREE_ADD_BELOW && folder <= 0)) return false;
    CFolderNameDlg dlg(this);
    dlg.Setup(command, kCategoryMode, true, r.hItem ? r.hItem->text(0) : QString());
    if (command == ID_TREE_RENAME)
        dlg.SetAcceptFunction([&](QString* name) {
            return category->ValidateFolderName(r.LevelCode, r.ParentFolderNo, CFolderNameCheck::Rename, name) &&
                           category->RenameFolder(*name)
                       ? 1
                       : 0;
        });
    else if (command == ID_TREE_ADD_SAME_LEVEL)
        dlg.SetAcceptFunction([&](QString* name) { return category->InsertFolder(*name, r.ParentFolderNo) > 0 ? 1 : 0; });
    else
        dlg.SetAcceptFunction([&](QString* name) { return category->InsertFolder(*name) > 0 ? 1 : 0; });
    return RunDialog(&dlg) == QDialog::Accepted;
}

qint32 CmTreeCtrl::PointNameDialog(int command)
{
    CPointTreeMode* point = PointMode();
    const qint32 folder = point->SelectedFolderId();
    TreeFolderItem r;
    if (!LookupFolder(folder, r) || (command == ID_TREE_ADD_BELOW ? folder < 0 : folder <= 0)) return 0;
    qint32 added = 0;
    point->SaveSelection();
    CFolderNameDlg dlg(this);
    dlg.Setup(command, kPointMode, true, r.hItem ? r.hItem->text(0) : QString());
    if (command == ID_TREE_RENAME)
        dlg.SetAcceptFunction([&](QString* name) { return point->RenameFolder(*name); });
    else
        dlg.SetAcceptFunction([&](QString* name) { return (added = point->InsertFolder(*name)) > 0 ? 1 : 0; });
    RunDialog(&dlg);
    point->RestoreSelection();
    return added;
}

bool CmTreeCtrl::DateDialog(int command)
{
    CDateTreeMode* date = DateMode();
    for (;;) {
        qint32 key = 0;
        bool cancelled = false;
        const int rc = date->EditDate(command, &key, &cancelled);
        if (rc == 1 && !cancelled) continue;
        if (rc != 0 || cancelled || key <= 0) return false;
        // The tree is built anew with the new day selected.
        date->SetSelectedFolder(key);
        m_busy = false;
        BuildTree(kDateMode, 1);
        return true;
    }
}

void CmTreeCtrl::SearchCommand(bool again)
{
    if (!m_document) return;
    const QString base = m_document->GetAlbumFolder().endsWith(u'/') ? m_document->GetAlbumFolder() : m_document->GetAlbumFolder() + u'/';
    const qint32 selected = SearchMode()->SelectedFolderId();
    qint32 shown = 0;
    if (again) {
        if (selected <= 0) return;
        CPhotoSearchStore store(base, m_document->GetStandardFolder(), m_document->GetStandardDbName());
        if (!store.IsOpen()) return;
        CWaitCursor wait;
        store.RunSearch(selected);
        shown = selected;
    } else {
        CSearchConditionDlg dlg(this, nullptr, base, m_document->GetStandardFolder(), m_document->GetStandardDbName());
        dlg.LoadSearch(selected > 0 ? selected : 0);
        if (RunDialog(&dlg) != QDialog::Accepted || dlg.GetSearchNo() <= 0) return;
        shown = dlg.GetSearchNo();
    }
    setUpdatesEnabled(false);
    BuildTree(kSearchMode, 0);
    m_busy = true;
    if (QTreeWidgetItem* item = ItemOfFolder(shown)) setCurrentItem(item);
    SearchMode()->SaveSelection();
    m_busy = false;
    setUpdatesEnabled(true);
}

void CmTreeCtrl::MessageBoxForTable(int code)
{
    MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(%1)").arg(code), MB_OK | MB_ICONERROR);
}
