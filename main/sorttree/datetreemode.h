#pragma once
// CDateTreeMode: tree mode 2, years, months and days of "PhotoDate.mdb". A photo's day follows
// from its shooting date; FolderIDDate only tells the trash (-2) from the rest (0), as the photo
// database stores it.
#include "treemodebase.h"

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

protected:
    QString StatusLabel(const TreeFolderItem& record, QTreeWidgetItem* item) const override;

private:
    CPhotoDateTable* m_table = nullptr;
};
