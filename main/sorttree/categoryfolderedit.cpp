// Renaming and deleting classification folders. The tree, the folder table and the photos'
// classification values change together: the databases first, each step inside savepoints, and
// the tree only once both databases took the change.
#include "categorytreemode.h"
#include "daoresult.h"
#include "daosavepoint.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photofolderlisting.h"
#include "treecategorytable.h"

#include <QTreeWidgetItem>

namespace {
void collectBranch(QTreeWidgetItem* item, QList<qint32>* ids)
{
    ids->append(item->data(0, Qt::UserRole).toInt());
    for (int i = 0; i < item->childCount(); ++i) collectBranch(item->child(i), ids);
}
}  // namespace

int CCategoryTreeMode::RenameFolder(const QString& name)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || name.isEmpty()) return 0;
    qint32 existing = 0;
    if (m_table->FindNode(QString::fromLatin1(CTreeCategoryTable::kFileName), r.LevelCode, r.ParentFolderNo, name, &existing) == 0) {
        MessageBoxEx(QStringLiteral("同一名称が存在します"), MB_OK);
        return 0;
    }
    CategoryFolderValues path;
    if (!FolderPath(folder, &path)) return 0;
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (m_table->RenameNode(folder, name) != DAO_OK) {
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(UpdateFolderName)"), MB_OK);
        return 0;
    }
    qint32 count = 0;
    QList<qint32> ids;
    if (m_photos->AllUpdateAssortFolderName(&path, name, &count, &ids) != DAO_OK) {
        // The savepoints take the folder's new name back with the photos' values.
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(AllUpdateAssortFolderName)"), MB_OK);
        return 0;
    }
    photoStep.Release();
    treeStep.Release();
    r.hItem->setText(0, name);
    ShowFolderStatus();
    return 1;
}

int CCategoryTreeMode::DeleteFolder(bool ask)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    if (ask && MessageBoxEx(QStringLiteral("「") + r.hItem->text(0) + QStringLiteral("」  を削除してよろしいですか？"),
                            MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    QList<qint32> ids;
    collectBranch(r.hItem, &ids);
    QList<qint32> photos;
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    int rc = m_table->DeleteNodes(ids);
    // The photos of the branch go to 未仕分け with their classification values emptied.
    CPhotoFolderListing listing;
    listing.AttachDatabase(m_photos->GetDatabase());
    for (qsizetype i = 0; rc == DAO_OK && i < ids.size(); ++i) {
        QList<qint32> inFolder;
        rc = listing.ReadFolderPhotoIds(0, ids[i], &inFolder, 0);
        photos += inFolder;
    }
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->MovePhotosToFolderEnd(photos, kUnsortedFolder);
    CategoryFolderValues unsorted;
    unsorted.folder = kUnsortedFolder;
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->AssignCategoryFolder(&unsorted, &photos);
    // Later siblings close the gap.
    QTreeWidgetItem* parent = r.hItem->parent();
    ViewOrderList orders;
    qint32 order = r.ViewOder;
    for (int i = parent->indexOfChild(r.hItem) + 1; i < parent->childCount(); ++i)
        orders.append({parent->child(i)->data(0, Qt::UserRole).toInt(), order++});
    if (rc == DAO_OK && !orders.isEmpty()) rc = m_table->ApplyViewOrder(orders);
    if (rc != DAO_OK) {
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(DEL)"), MB_OK);
        return 0;
    }
    photoStep.Release();
    treeStep.Release();
    for (const auto& [id, viewOrder] : orders)
        if (TreeFolderItem* s = m_map.Find(id)) s->ViewOder = viewOrder;
    for (qint32 id : ids) m_map.DeleteItemData(id);
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    delete r.hItem;
    m_control->SetBusy(busy);
    RefreshAllPhotoCounts();
    return 1;
}
