#pragma once
// CPointTreeMode: tree mode 1, the shooting locations of "PhotoPoint.mdb" (one flat level),
// counted by the photos' FolderIDPosition.
#include "treemodebase.h"

class CPhotoPointTable;

class CPointTreeMode : public CTreeModeBase {
public:
    CPointTreeMode() : CTreeModeBase(kPointMode) {}
    void SetTable(CPhotoPointTable* table) { m_table = table; }

    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds) override;

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;

private:
    CPhotoPointTable* m_table = nullptr;
};
