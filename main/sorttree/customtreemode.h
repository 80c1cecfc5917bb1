#pragma once
// CCustomTreeMode: tree mode 3, the custom folders of "CustomTree.mdb" (up to nine levels, each
// linked to a photo item), counted by the photos' FolderIDCustom. Uses the second image list.
#include "treemodebase.h"

#include <array>

class CTreeCustomTable;

// The photo items a custom level can be linked to; the index chooses the folder icon.
inline constexpr std::array<qint32, 9> kCustomLinkItems = {19, 18, 1, 2, 3, 4, 5, 7, 1042};

class CCustomTreeMode : public CTreeModeBase {
public:
    CCustomTreeMode() : CTreeModeBase(kCustomMode) {}
    void SetTable(CTreeCustomTable* table) { m_table = table; }

    int InitRoot() override;
    int LoadTree() override;
    int RefreshAllPhotoCounts() override;
    int RefreshFolderPhotoCount(qint32 folder, int refreshLists) override;

    // Image of a folder whose level is linked to item (0 when the item is not linkable).
    static int IconIndex(qint32 item, bool incomplete);

protected:
    int StoreViewOrder(const QList<QPair<qint32, qint32>>& orders) override;
    int StoreAttribute(qint32 attribute, const QList<qint32>& folders) override;

private:
    CTreeCustomTable* m_table = nullptr;
};
