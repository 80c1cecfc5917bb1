/*
 * Loads the flat list of locations into tree and map, counts photos per location, and files
 * dropped photos under one. LoadTree has to fill the map before counts or edits can find a folder.
 * Database access goes through the location table and the photo query object, and each count opens
 * a recordset there that a callback then reads row by row.
 */
#include "pointtreemode.h"

#include "daorecordsetex.h"
#include "daoresult.h"
#include "mtreectrl.h"
#include "photofolderquery.h"
#include "photopointtable.h"
#include "sorttreedocument.h"
#include "treerefiler.h"

#include <QTreeWidgetItem>

// Returns 0 only without a table or root. A database failure still returns 1 and is reported
// through m_lastError; rows read before it stay in the tree.
int CPointTreeMode::LoadTree()
{
    m_lastError = 0;
    if (!m_table || !m_root) return 0;
    int rc = m_table->OpenPointsSorted(dbOpenSnapshot, dbReadOnly);
    if (rc != 0) {
        m_lastError = rc;
        return 1;
    }
    if (m_table->GetRecordCount() > 0)
        for (int move = m_table->MoveFirst(); move == 0; move = m_table->MoveNext()) {
            CategoryNodeRecord row;
            if ((rc = m_table->ReadPoint(&row)) != 0) {
                m_lastError = rc;
                break;
            }
            TreeFolderItem r;
            r.FolderNo = row.FolderNo;
            r.hParentItem = m_root;
            r.hItem = InsertFolder(m_root, row.Name, 9, 10, row.FolderNo);
            r.ViewOder = row.ViewOder;
            m_map.SetAt(r.FolderNo, r);
        }
    // Reached after a failed read too, since the loop is left by break and not by return.
    m_table->CloseRecordset(0);
    return 1;
}

int CPointTreeMode::RefreshAllPhotoCounts()
{
    if (!m_photos) return 0;
    // The order is fixed: old numbers are reset, the first pass sets the totals, and the second
    // applies TakeOffComplete to them.
    ResetCounts();
    ReadCounts(
        m_photos->OpenPositionFolderCounts(), [this](qint32* f, qint32* c) { return m_photos->GetPositionFolderCount(f, c); },
        SetPhotoCount);
    const QList<ItemDefinition>* items = ShownPhotoItems();
    ReadCounts(
        m_photos->OpenPositionNecessaryCounts(items),
        [this](qint32* f, qint32* c) { return m_photos->GetPositionFolderCount(f, c); },
        TakeOffComplete);
    if (Document() && Document()->GetActivePaneIndex() == m_pane) ShowFolderStatus();
    return 1;
}

int CPointTreeMode::RefreshFolderPhotoCount(qint32 folder, int refreshLists)
{
    return RecountFolder(
        folder, refreshLists, [this, folder] { return m_photos->OpenPositionFolderCount(folder); },
        [this](qint32* f, qint32* c) { return m_photos->GetPositionFolderCount(f, c); });
}

int CPointTreeMode::DropPhotos(QTreeWidgetItem* target, const QString& photoIds)
{
    if (!m_photos || !target) return 0;
    const QList<qint32> ids = SplitPhotoIds(photoIds);
    if (ids.isEmpty()) return 1;
    qint32 folder = target->data(0, Qt::UserRole).toInt();
    // Dropping on the root means unsorted, which like the trash carries an empty location text.
    if (folder == kRootFolder) folder = kUnsortedFolder;
    const QString location = folder > 0 ? target->text(0) : QString();
    const bool fromTrash = Document() && Document()->GetDragSourceFolder() == kTrashFolder;
    if (m_photos->AssignPositionFolder(folder, location, &ids) != 0) return 0;
    // Photos sent to the trash are not refiled; those coming out of it must also find their place
    // again in the category and date trees.
    if (folder != kTrashFolder) {
        CTreeRefiler refiler(m_control, m_photos);
        refiler.RefileToCustomTree(ids);
        if (fromTrash) {
            refiler.RefileToCategoryTree(ids);
            refiler.RefileToDateTree(ids);
        }
    }
    RefreshAllPhotoCounts();
    return 1;
}

int CPointTreeMode::StoreViewOrder(const QList<QPair<qint32, qint32>>& orders)
{
    return m_table ? m_table->ApplyViewOrder(AllViewOrders(orders)) : DAO_NO_DATABASE;
}

int CPointTreeMode::OnSelectFolder()
{
    const qint32 id = SelectedFolderId();
    QTreeWidgetItem* item = m_control ? m_control->currentItem() : nullptr;
    const bool location = id > 0 || id == kTrashFolder;
    // The root and the unsorted folder are published as -1 with an empty name, so neither passes
    // for a location.
    if (CSortTreeDocument* doc = Document()) doc->SetSelectedPointFolder(location ? id : -1, location && item ? item->text(0) : QString());
    ShowFolderStatus();
    return 1;
}
