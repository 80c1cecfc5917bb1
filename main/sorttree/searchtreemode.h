#pragma once
// CSearchTreeMode: tree mode 4, the stored photo searches of "FindResultList.mdb", oldest first,
// each with its hit count. No 未仕分け, no ゴミ箱, no filing.
#include "treemodebase.h"

class CFindResultTable;

class CSearchTreeMode : public CTreeModeBase {
public:
    CSearchTreeMode() : CTreeModeBase(kSearchMode) {}
    void SetTable(CFindResultTable* table) { m_table = table; }

    int LoadTree() override;
    // Deletes the selected search after asking: its row first; only when the database took it
    // does the item go. 1 deleted; 0 nothing selected, the question not answered OK, or the
    // database refused (message shown).
    int DeleteSelectedSearch();

protected:
    bool HasSpecialFolders() const override { return false; }
    QString StatusLabel(const TreeFolderItem& record, QTreeWidgetItem* item) const override;

private:
    CFindResultTable* m_table = nullptr;
};
