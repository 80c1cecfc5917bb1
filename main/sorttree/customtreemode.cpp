/*
 * Builds the custom folder tree from the folder table one level at a time and keeps its counts,
 * icons and stored view state up to date. InitRoot comes first, because LoadTree returns 0 without
 * a root item and hangs the first level below it. LoadTree enters each folder in m_map, and the
 * counting and selection methods then work from those entries. Table and photo query are optional:
 * without them the methods return early or report DAO_NO_DATABASE.
 */
#include "customtreemode.h"

#include "daoresult.h"
#include "mtreectrl.h"
#include "photofolderquery.h"
#include "sorttreedocument.h"
#include "treecustomtable.h"

#include <QTreeWidgetItem>

// Each item owns a pair of images, normal and selected, so callers pass the result and the result
// plus 1. Item 1 is at index 2: 2*2+13 = 17 when complete, 2*2+31 = 35 when incomplete. The
// complete images take 13 to 30 and the incomplete ones 31 to 48, so the ranges do not overlap.
int CCustomTreeMode::IconIndex(qint32 item, bool incomplete)
{
    for (size_t i = 0; i < kCustomLinkItems.size(); ++i)
        if (kCustomLinkItems[i] == item) return int(2 * i) + (incomplete ? 31 : 13);
    return 0;
}

int CCustomTreeMode::InitRoot()
{
    const int rc = CTreeModeBase::InitRoot();
    if (rc != 1 || !m_table) return rc;
    CustomNodeRecord root;
    root.FolderNo = 0;
    // A root row that cannot be read is no failure: the root keeps the links it had and the method
    // still returns 1.
    if (m_table->OpenNode(QString::fromLatin1(CTreeCustomTable::kFileName), &root) == 0) {
        if (TreeFolderItem* r = m_map.Find(kRootFolder))
            for (int i = 0; i < 9; ++i) r->Property[size_t(i)] = root.Properties[size_t(i)];
    }
    m_table->CloseRecordset(0);
    return 1;
}

int CCustomTreeMode::LoadTree()
{
    m_lastError = 0;
    if (!m_table || !m_root) return 0;
    QList<qint32> parents{0};
    // Each pass reads the children of the folders inserted by the pass before, so the pass number
    // is the folder's level and picks its link in Properties. Nine passes cover levels 0 to 8.
    for (int pass = 0; pass < 9 && !parents.isEmpty(); ++pass) {
        QList<CustomNodeRecord> rows;
        if (const int rc = m_table->OpenSubtree(&parents, &rows); rc != 0) {
            m_lastError = rc;
            return 0;
        }
        parents.clear();
        for (const CustomNodeRecord& row : rows) {
            if (row.FolderNo == 0) continue;  // the root row
            TreeFolderItem parent;
            // A row whose parent is not in the tree is skipped; as it never enters parents, its
            // own branch is not read through it either.
            if (!m_map.Lookup(row.ParentFolderNo, parent) || !parent.hItem) continue;
            TreeFolderItem r;
            r.FolderNo = row.FolderNo;
            r.LevelCode = pass;
            r.ParentFolderNo = row.ParentFolderNo;
            r.hParentItem = parent.hItem;
            const int image = IconIndex(row.Properties[size_t(pass)], false);
            r.hItem = InsertFolder(parent.hItem, row.Name, image, image + 1, row.FolderNo);
            r.ViewOder = row.ViewOder;
            r.Attribute = row.Attribute;
            for (int i = 0; i < 9; ++i) r.Property[size_t(i)] = row.Properties[size_t(i)];
            m_map.SetAt(r.FolderNo, r);
            parents << row.FolderNo;
        }
    }
    m_map.ForEach([](const TreeFolderItem& r) {
        if (r.hItem && r.FolderNo > 0) r.hItem->setExpanded(r.Attribute == 1);
    });
    return 1;
}

int CCustomTreeMode::RefreshAllPhotoCounts()
{
    if (!m_photos) return 0;
    ResetCounts();
    ReadCounts(
        m_photos->OpenCustomFolderCounts(), [this](qint32* f, qint32* c) { return m_photos->GetCustomFolderCount(f, c); },
        SetPhotoCount);
    const QList<ItemDefinition>* items = ShownPhotoItems();
    ReadCounts(
        m_photos->OpenCustomNecessaryCounts(items), [this](qint32* f, qint32* c) { return m_photos->GetCustomFolderCount(f, c); },
        TakeOffComplete);
    // The sums need both count queries to be done, and the icons below need the sums: a folder
    // gets the incomplete image when anything in its subtree is incomplete.
    SumSubtreeIncomplete();
    m_map.ForEach([this](const TreeFolderItem& r) {
        if (r.FolderNo > 0 && r.hItem) {
            const int image = IconIndex(r.Property[size_t(qBound(0, r.LevelCode, 8))], r.SubtreeIncompleteCount > 0);
            SetItemImages(r.hItem, image, image + 1);
        }
    });
    if (Document() && Document()->GetActivePaneIndex() == m_pane) ShowFolderStatus();
    return 1;
}

int CCustomTreeMode::RefreshFolderPhotoCount(qint32 folder, int refreshLists)
{
    return RecountFolder(
        folder, refreshLists, [this, folder] { return m_photos->OpenCustomFolderCount(folder); },
        [this](qint32* f, qint32* c) { return m_photos->GetCustomFolderCount(f, c); });
}

int CCustomTreeMode::StoreViewOrder(const QList<QPair<qint32, qint32>>& orders)
{
    return m_table ? m_table->ApplyViewOrder(orders) : DAO_NO_DATABASE;
}

int CCustomTreeMode::StoreAttribute(qint32 attribute, const QList<qint32>& folders)
{
    return m_table ? m_table->SetAttribute(attribute, folders) : DAO_NO_DATABASE;
}

int CCustomTreeMode::OnSelectFolder()
{
    if (!m_control) return 0;
    CustomPathValues values;
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder > 0 && m_map.Lookup(folder, r)) CollectPathValues(r.hItem, &values);
    // Values are handed over even when empty, so selecting the root or a folder with a negative
    // number replaces those of the previous selection.
    if (CSortTreeDocument* doc = Document()) doc->SetSelectedCustomValues(m_pane, values);
    return ShowFolderStatus();
}
