#pragma once
// CCategoryTreeMode: tree mode 0, the work-type classification folders of "TreeFrm.mdb" (five
// levels), counted by the photos' FolderIDAssort.
#include "photofolderquery.h"
#include "treemodebase.h"

class CTreeCategoryTable;

class CCategoryTreeMode : public CTreeModeBase {
public:
    CCategoryTreeMode() : CTreeModeBase(kCategoryMode) {}
    void SetTable(CTreeCategoryTable* table) { m_table = table; }

    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;
    // Publishes the selected folder's classification path (the root files like 未仕分け).
    int OnSelectFolder() override;
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds) override;

    // Renames the selected folder and the value in every photo filed under it. 1 done; 0 refused
    // (same name under the parent, or a database failure: message, tree and databases unchanged).
    int RenameFolder(const QString& name);
    // Deletes the selected folder with its branch (after the question when ask); its photos go
    // to 未仕分け. 1 done; 0 declined or refused (database failure: message, nothing changed).
    int DeleteFolder(bool ask);
    // The path of a folder: its id and the names of the levels down to it. False when a folder
    // on the way is not in the map.
    bool FolderPath(qint32 folder, CategoryFolderValues* path) const;
    static int FolderImage(int level, bool incomplete) { return (incomplete ? 23 : 13) + 2 * level; }

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;

private:
    CTreeCategoryTable* m_table = nullptr;
};
