/*
 * Loads the category folder rows into the tree widget and the folder map, keeps the photo counts
 * and icons current, and files dropped photos under the target folder's path. LoadTree fills
 * m_map, and the path lookup and the icon refresh read it, so it has to run before them. A drop
 * writes the photos' folder and level values first, then refiles the photos in the other trees,
 * and ends with a full recount.
 */
#include "categorytreemode.h"

#include "daorecordsetex.h"
#include "daoresult.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sorttreedocument.h"
#include "treerefiler.h"
#include "treecategorytable.h"

#include <QTreeWidgetItem>

// Returns 0 only when the table or the root item is not set. A failed open or row read still
// returns 1 and leaves its code in m_lastError; rows read before the failure stay in the tree.
int CCategoryTreeMode::LoadTree()
{
    m_lastError = 0;
    if (!m_table || !m_root) return 0;
    int rc = m_table->OpenAll(QString::fromLatin1(CTreeCategoryTable::kFileName), dbOpenSnapshot, dbReadOnly);
    if (rc != 0) {
        m_lastError = rc;
        return 1;
    }
    if (m_table->GetRecordCount() > 0)
        for (int move = m_table->MoveFirst(); move == 0; move = m_table->MoveNext()) {
            CategoryNodeRecord row;
            if ((rc = m_table->ReadNode(&row)) != 0) {
                m_lastError = rc;
                break;
            }
            QTreeWidgetItem* parent = m_root;
            if (row.LevelCode > 0) {
                // The parent comes from the map that earlier rows filled, so a parent row has to
                // be read before its children.
                TreeFolderItem p;
                // A row whose parent is missing is left out rather than hung at the top.
                if (!m_map.Lookup(row.ParentFolderNo, p) || !p.hItem) continue;
                parent = p.hItem;
            }
            TreeFolderItem r;
            r.FolderNo = row.FolderNo;
            r.LevelCode = row.LevelCode;
            r.ParentFolderNo = row.ParentFolderNo;
            r.hParentItem = parent;
            r.hItem = InsertFolder(parent, row.Name, FolderImage(row.LevelCode, false), FolderImage(row.LevelCode, false) + 1,
                                   row.FolderNo);
            r.ViewOder = row.ViewOder;
            r.Attribute = row.Attribute;
            m_map.SetAt(r.FolderNo, r);
        }
    m_table->CloseRecordset(0);
    // Runs after the loop, when the loaded folders have their child items. Attribute 1 stands for
    // an expanded folder.
    m_map.ForEach([](const TreeFolderItem& r) {
        if (r.hItem && r.FolderNo > 0) r.hItem->setExpanded(r.Attribute == 1);
    });
    return 1;
}

// The order counts: the old numbers are reset, the photo counts are read, the second count is
// applied to them, and the subtree sums follow. The icons come last because they depend on those
// sums.
int CCategoryTreeMode::RefreshAllPhotoCounts()
{
    if (!m_photos) return 0;
    ResetCounts();
    ReadCounts(
        m_photos->OpenCategoryFolderCounts(), [this](qint32* f, qint32* c) { return m_photos->GetCategoryFolderCount(f, c); },
        SetPhotoCount);
    const QList<ItemDefinition>* items = ShownPhotoItems();
    ReadCounts(
        m_photos->OpenNecessaryCounts(items), [this](qint32* f, qint32* c) { return m_photos->GetCategoryFolderCount(f, c); },
        TakeOffComplete);
    SumSubtreeIncomplete();
    m_map.ForEach([this](const TreeFolderItem& r) {
        if (r.FolderNo > 0 && r.hItem) {
            // A level 2 folder gets images 17 and 18, or 27 and 28 when its subtree holds
            // incomplete photos.
            const int image = FolderImage(r.LevelCode, r.SubtreeIncompleteCount > 0);
            SetItemImages(r.hItem, image, image + 1);
        }
    });
    if (Document() && Document()->GetActivePaneIndex() == m_pane) ShowFolderStatus();
    return 1;
}

int CCategoryTreeMode::RefreshFolderPhotoCount(qint32 folder, int refreshLists)
{
    return RecountFolder(
        folder, refreshLists, [this, folder] { return m_photos->OpenCategoryFolderCount(folder); },
        [this](qint32* f, qint32* c) { return m_photos->GetCategoryFolderCount(f, c); });
}

// Climbs from the folder to level 0 and stores each name at its own level: a level 2 folder fills
// entries 2, 1 and 0 and leaves 3 and 4 empty. On false the path may be partly filled.
bool CCategoryTreeMode::FolderPath(qint32 folder, CategoryFolderValues* path) const
{
    *path = CategoryFolderValues{};
    if (folder == kRootFolder) {
        path->folder = kUnsortedFolder;
        return true;
    }
    path->folder = folder;
    // Negative ids have no level names, so the id alone is the complete path.
    if (folder < 0) return true;
    for (qint32 id = folder; id > 0;) {
        TreeFolderItem r;
        if (!m_map.Lookup(id, r) || !r.hItem) return false;
        if (r.LevelCode >= 0 && r.LevelCode < 5) path->levelValues[size_t(r.LevelCode)] = r.hItem->text(0);
        if (r.LevelCode == 0) break;
        id = r.ParentFolderNo;
    }
    return true;
}

int CCategoryTreeMode::OnSelectFolder()
{
    CategoryFolderValues path;
    // No selection is treated like the root, which FolderPath turns into 未仕分け.
    if (!FolderPath(SelectedFolderId() == kNoFolder ? kRootFolder : SelectedFolderId(), &path)) return 0;
    if (CSortTreeDocument* doc = Document()) doc->SetSelectedCategoryPath(path);
    ShowFolderStatus();
    return 1;
}

int CCategoryTreeMode::DropPhotos(QTreeWidgetItem* target, const QString& photoIds)
{
    if (!m_photos || !target) return 0;
    const QList<qint32> ids = SplitPhotoIds(photoIds);
    if (ids.isEmpty()) return 1;
    CategoryFolderValues path;
    if (!FolderPath(target->data(0, Qt::UserRole).toInt(), &path)) {
        MessageBoxEx(QStringLiteral("仕分情報設定：フォルダIDからデータ取得に失敗しました"), MB_OK, QString(), m_control);
        return 0;
    }
    const bool fromTrash = Document() && Document()->GetDragSourceFolder() == kTrashFolder;
    if (m_photos->MovePhotosToFolderEnd(ids, path.folder) != 0) return 0;
    if (m_photos->AssignCategoryFolder(&path, &ids) != 0) return 0;
    if (path.folder != kTrashFolder) {
        CTreeRefiler refiler(m_control, m_photos);
        refiler.RefileToCustomTree(ids);
        // Photos coming out of the trash are also refiled by location and date; other drops leave
        // those two trees alone.
        if (fromTrash) {
            refiler.RefileToLocationTree(ids);
            refiler.RefileToDateTree(ids);
        }
    }
    RefreshAllPhotoCounts();
    return 1;
}

int CCategoryTreeMode::StoreViewOrder(const QList<QPair<qint32, qint32>>& orders)
{
    return m_table ? m_table->ApplyViewOrder(AllViewOrders(orders)) : DAO_NO_DATABASE;
}

int CCategoryTreeMode::StoreAttribute(qint32 attribute, const QList<qint32>& folders)
{
    return m_table ? m_table->SetAttribute(attribute, folders) : DAO_NO_DATABASE;
}
