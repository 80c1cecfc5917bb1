#include "treeitemmap.h"

bool CTreeItemMap::Lookup(qint32 folder, TreeFolderItem& record) const
{
    const auto it = m_items.constFind(folder);
    if (it == m_items.constEnd()) return false;
    record = *it;
    return true;
}

bool CTreeItemMap::SetAt(qint32 folder, const TreeFolderItem& record)
{
    m_items.insert(folder, record);
    return true;
}

bool CTreeItemMap::DeleteItemData(qint32 folder) { return m_items.remove(folder) > 0; }

bool CTreeItemMap::SwapOrder(int flag, qint32 first, qint32 second)
{
    const auto a = m_items.find(first);
    const auto b = m_items.find(second);
    if (a == m_items.end() || b == m_items.end()) return false;
    std::swap(a->ViewOder, b->ViewOder);
    if (flag == 1) std::swap(a->hItem, b->hItem);
    return true;
}

void CTreeItemMap::ForEach(const std::function<void(TreeFolderItem&)>& f)
{
    for (auto& r : m_items) f(r);
}

void CTreeItemMap::ForEach(const std::function<void(const TreeFolderItem&)>& f) const
{
    for (const auto& r : m_items) f(r);
}

TreeFolderItem* CTreeItemMap::Find(qint32 folder)
{
    const auto it = m_items.find(folder);
    return it == m_items.end() ? nullptr : &*it;
}
