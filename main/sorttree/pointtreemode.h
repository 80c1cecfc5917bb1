#pragma once
// CPointTreeMode: tree mode 1, the shooting locations of "PhotoPoint.mdb" (one flat level),
// counted by the photos' FolderIDPosition.
#include "foldernamecheck.h"
#include "treemodebase.h"
#include "treepanemessages.h"

class CPhotoPointTable;

class CPointTreeMode : public CTreeModeBase {
public:
    CPointTreeMode() : CTreeModeBase(kPointMode) {}
    void SetTable(CPhotoPointTable* table) { m_table = table; }

    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds) override;
    // Publishes the selected location to the document for the import and the lists.
    int OnSelectFolder() override;

    // Checks and converts a location name: the rules of photo item 5, then no location of the
    // same name anywhere in the list (exact comparison; a rename to the own name is refused
    // too). 1 with the converted name; 0 refused (its message shown).
    int ValidateFolderName(CFolderNameCheck::Operation op, QString* name) const;
    // Adds a location right behind the selected one (at the end with the root selected); the
    // later locations move down by one. The new id; 0 refused (name rules, 未仕分け or ゴミ箱
    // selected) or the table refused (message, nothing written).
    qint32 InsertFolder(const QString& name);
    using CTreeModeBase::InsertFolder;
    // Renames the selected location and the location value of every photo that carried the old
    // name. 1 done; 0 refused (name rules, or a database failure: message, tree and databases
    // unchanged).
    int RenameFolder(const QString& name);
    // Deletes the selected location (after the question when ask); its photos go to 未仕分け
    // without a location value and the later locations close the gap. 1 done; 0 declined or
    // refused (database failure: message, nothing changed).
    int DeleteFolder(bool ask);

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;

private:
    CPhotoPointTable* m_table = nullptr;
    TreePointInsert m_mirrorInsert;
    QString m_mirrorName;
};
