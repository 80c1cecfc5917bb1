#pragma once
// CCategoryTreeMode: tree mode 0, the work-type classification folders of "TreeFrm.mdb" (five
// levels), counted by the photos' FolderIDAssort.
#include "foldernamecheck.h"
#include "photofolderquery.h"
#include "treemodebase.h"
#include "treepanemessages.h"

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
    // Checks and converts a name for a folder of level under parent (the name rules of the
    // level's photo item, then a sibling of the same name; self is the renamed folder). 1 with
    // the converted name; 0 refused (its message shown).
    int ValidateFolderName(int level, qint32 parent, CFolderNameCheck::Operation op, QString* name) const;
    // Adds a folder as the last child of parent (kNoFolder: the selected folder; the root
    // gives a level-0 folder). The new folder id; 0 refused (name rules) or the table refused.
    qint32 InsertFolder(const QString& name, qint32 parent = kNoFolder);
    using CTreeModeBase::InsertFolder;
    // The selected folder becomes the document's copied classification folder. 0 without one.
    int CopyFolder();
    // Copies the document's copied folder with its branch (no photos) below the selected
    // folder, merging into folders of the same name. askName(proposed, name out) names the copy
    // when pasted into its own parent (0: cancelled). 1 pasted; 0 refused or cancelled.
    int PasteFolder(const std::function<int(const QString&, QString*)>& askName);
    // The level item ids of levels 0-4.
    static constexpr qint32 kLevelItems[5] = {19, 18, 1, 2, 3};
    // The path of a folder: its id and the names of the levels down to it. False when a folder
    // on the way is not in the map.
    bool FolderPath(qint32 folder, CategoryFolderValues* path) const;
    static int FolderImage(int level, bool incomplete) { return (incomplete ? 23 : 13) + 2 * level; }

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;
    int StoreAttribute(qint32 attribute, const QList<qint32>& folders) override;

private:
    // Copies source's branch under destination in the table; the new or merged folder in *target.
    int CopyFolderTree(QTreeWidgetItem* source, qint32 destination, int destinationLevel, const QString& name);
    // After a rename changed photos' values: their necessary-items flags anew, a recount of
    // every shown pane, and the folder's photos' incomplete marks to the photo lists.
    void RecheckRenamedPhotos(qint32 folder);
    // Tells the other pane to take the changed tree (rebuild).
    void MirrorRebuild(qint32 folder);

    CTreeCategoryTable* m_table = nullptr;
    SortPaneNotice m_mirrorNotice;
    QString m_mirrorName;
};
