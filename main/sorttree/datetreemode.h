#pragma once
// CDateTreeMode: tree mode 2, years, months and days of "PhotoDate.mdb". A photo's day follows
// from its shooting date; FolderIDDate only tells the trash (-2) from the rest (0), as the photo
// database stores it.
#include "treemodebase.h"
#include "treepanemessages.h"

class CPhotoDateTable;

class CDateTreeMode : public CTreeModeBase {
public:
    CDateTreeMode() : CTreeModeBase(kDateMode) {}
    void SetTable(CPhotoDateTable* table) { m_table = table; }

    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;
    // Hands the document "y/m/d" of a day folder, "65535/255/254" for ゴミ箱, else "".
    int OnSelectFolder() override;
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds) override;

    // Deletes the selected day (after the question when ask): its photos lose their shooting
    // date and go to 未仕分け; a month and then a year left empty go too. 1 done; 0 declined or
    // refused (database failure: message, nothing changed).
    int DeleteFolder(bool ask);
    // The other pane deleted the day: the day, and a month and year left empty, leave the tree.
    int RemoveFolder(qint32 folder) override;
    // One round of the date dialog for a change (ID_TREE_RENAME) or an add (ID_TREE_ADD).
    // 1: show the dialog again; 0: done (*key the new date's key) or cancelled (*cancelled);
    // -1: the databases refused (message shown, nothing changed).
    int EditDate(int command, qint32* key, bool* cancelled);
    // Adds the date, or for a change moves the selected day's photos to it and drops the old
    // day. 1 the date exists already (said); 0 done; -1 the databases refused (message).
    int ApplyDate(int command, qint32 key);

protected:
    QString StatusLabel(const TreeFolderItem& record, QTreeWidgetItem* item) const override;

private:
    CPhotoDateTable* m_table = nullptr;
    SortPaneNotice m_mirrorNotice;
};
