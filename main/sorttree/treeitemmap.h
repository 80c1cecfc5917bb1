#pragma once
// CTreeItemMap: the records of one sorting tree's folders, keyed by folder id. Records go in and
// out by copy: a change is Lookup, change of the copy, SetAt.
#include "treefolderitem.h"

#include <QHash>
#include <functional>

class CTreeItemMap {
public:
    virtual ~CTreeItemMap() = default;

    // TRUE when found (record copied); FALSE leaves record as it was.
    bool Lookup(qint32 folder, TreeFolderItem& record) const;
    bool SetAt(qint32 folder, const TreeFolderItem& record);
    bool DeleteItemData(qint32 folder);
    // Exchanges the ViewOder of two records (and their hItem with flag 1); FALSE when either is
    // missing, changing nothing.
    bool SwapOrder(int flag, qint32 first, qint32 second);
    void RemoveAll() { m_items.clear(); }
    int GetCount() const { return int(m_items.size()); }
    bool Contains(qint32 folder) const { return m_items.contains(folder); }
    // Every record in the map's own order; the function may change the record in place.
    void ForEach(const std::function<void(TreeFolderItem&)>& f);
    void ForEach(const std::function<void(const TreeFolderItem&)>& f) const;
    TreeFolderItem* Find(qint32 folder);

private:
    QHash<qint32, TreeFolderItem> m_items;
};
