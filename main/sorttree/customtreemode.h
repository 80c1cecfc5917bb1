#pragma once
// CCustomTreeMode: tree mode 3, the custom folders of "CustomTree.mdb" (up to nine levels, each
// linked to a photo item), counted by the photos' FolderIDCustom. Uses the second image list.
//
// A folder of level L stands for the value of its level's item (Property[L]) in the photos filed
// in it, so the folder commands and the photo drops change three stores together: the folder
// table, the photos' values and FolderIDCustom in "Photo.mdb", and (for the classification items
// and the shooting location) the photos' folders of those trees. Every command writes the
// databases first under savepoints; only when all of them took the change does the tree follow.
// A refused write is rolled back whole and said ("データベース更新処理に失敗しました(...)").
#include "customfoldereditor.h"
#include "foldernamecheck.h"
#include "treemodebase.h"

#include <QMap>
#include <array>
#include <functional>

class CTreeCustomTable;

// The photo items a custom level can be linked to; the index chooses the folder icon.
inline constexpr std::array<qint32, 9> kCustomLinkItems = {19, 18, 1, 2, 3, 4, 5, 7, 1042};

// Item id -> the value a folder path gives the photos filed in it.
using CustomPathValues = QMap<qint32, QString>;

class CCustomTreeMode : public CTreeModeBase, public ICustomFolderEditor {
public:
    CCustomTreeMode() : CTreeModeBase(kCustomMode) {}
    void SetTable(CTreeCustomTable* table) { m_table = table; }

    int InitRoot() override;
    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;
    // Also hands the selected folder's path values to the document (the import files new photos
    // with them).
    int OnSelectFolder() override;

    // Image of a folder whose level is linked to item (0 when the item is not linkable).
    static int IconIndex(qint32 item, bool incomplete);
    // The item linked to the level below the selected folder: the root's first link for the
    // root; -2 for 未仕分け, ゴミ箱, a level-8 folder or no selection.
    qint32 GetNextLevelLinkItem() const;

    // --- Folder commands (ICustomFolderEditor for the dialogs) ---
    bool SelectedFolder(int* level, CustomLevelLinks* links, QString* name) const override;
    // Adds a folder as the last child of the selected one (not below 未仕分け or ゴミ箱).
    int AddFolder(const QString& name, const CustomLevelLinks& links, bool replay) override;
    int RenameFolder(const QString& name) override;
    // New links for the selected folder; its branch is built again from the old folder paths
    // and its photos filed again by their values.
    int SetLevelLinks(const CustomLevelLinks& links) override;
    void ClearCopiedFolder() override;
    // Deletes the selected folder with its branch after the question; its photos go to the
    // parent (未仕分け for a first-level folder) with the deleted levels' values emptied.
    // 1 deleted; 0 declined, nothing selected, or refused (message).
    int DeleteFolder(bool ask);
    int CopyFolder();
    // Copies the document's copied folder with its branch (no photos) below the selected folder,
    // merging into a child of the same name. askName(proposed, name out) names the copy pasted
    // into its own parent (0 cancelled). 1 pasted; 0 refused, cancelled or failed (message).
    int PasteFolder(const std::function<int(const QString&, QString*)>& askName);
    // The name rules of the item for a folder under parent. 1 with the converted name; 0 refused
    // (its message shown).
    int CheckFolderName(qint32 parent, QString* name, qint32 item) const;

    // --- Filing photos ---
    // The dialog asking whether photos dropped on a folder whose next level is linked are stored
    // there (answer 0) or distributed below it (1); returns false when the user said no.
    using MoveQuestion = std::function<bool(int level, const CustomLevelLinks& links, int* answer)>;
    void SetMoveQuestion(MoveQuestion ask) { m_askMove = std::move(ask); }
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds) override;
    // The values of the item's folder path; category / location: a classification item or the
    // shooting location is among them.
    void CollectPathValues(QTreeWidgetItem* item, CustomPathValues* values, bool* category = nullptr,
                           bool* location = nullptr) const;

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;
    int StoreAttribute(qint32 attribute, const QList<qint32>& folders) override;

private:
    struct FolderRef {
        qint32 id = 0;
        int level = -1;  // -1 the root
        CustomLevelLinks links{};
    };
    bool folderRef(qint32 folder, FolderRef* ref) const;
    // Files the photos below start by their own nine values (missing folders are created with
    // Attribute 1). 0 or the failing code; *created tells whether a folder was added.
    int distributePhotos(const FolderRef& start, const QList<qint32>& ids, bool* created);
    // The folder the values lead to below start, creating what is missing. 0 or the code.
    int findOrCreateFolderPath(const FolderRef& start, const CustomPathValues& values, qint32 attribute, qint32* folder,
                               bool* created);
    int copyFolderTree(const FolderRef& target, QTreeWidgetItem* source, const QString& name);
    // Re-files the photos in the classification / location / date trees by their values.
    int refileOtherTrees(const QList<qint32>& ids, bool category, bool location, bool date);
    void mirrorRefiled(bool category, bool location, bool date) const;

    CTreeCustomTable* m_table = nullptr;
    MoveQuestion m_askMove;
    QString m_mirrorName;
};
