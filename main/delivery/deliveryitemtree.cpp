/*
 * Splits the definitions by information category into two flat lists and turns each list into
 * trees by searching the whole list again for every parent. AddChildNodes and AddGroupMembers call
 * each other: the first places plain items and opens one node per repeat group, the second fills
 * that node and goes back to the first for what hangs under each member. Siblings keep the order
 * of the list. The constructors fill only the lists, so the roots stay empty until the Build
 * methods run.
 */
#include "deliveryitemtree.h"

#include "itemdefinitiontable.h"

namespace {
// Deeper than any standard's delivery hierarchy; only a cycle of links reaches it.
constexpr int kTreeDepthLimit = 64;

std::unique_ptr<DeliveryItemNode> makeTreeNode(const ItemDefinition& d, qint32 isItem)
{
    auto n = std::make_unique<DeliveryItemNode>();
    n->Definition = d;
    n->IsItem = isItem;
    return n;
}
}  // namespace

CDeliveryItemTree::CDeliveryItemTree(const CItemDefinitionTable* definitions)
{
    QList<ItemDefinition> all;
    const int n = definitions ? definitions->GetItemCount() : 0;
    // Positions count from 1. A definition that cannot be read is left out, and a null table gives
    // empty lists.
    for (int i = 1; i <= n; ++i) {
        ItemDefinition d;
        if (definitions->GetItemAt(i, &d) == 0) all.append(d);
    }
    LoadDefinitions(all);
}

CDeliveryItemTree::CDeliveryItemTree(const QList<ItemDefinition>& definitions)
{
    LoadDefinitions(definitions);
}

CDeliveryItemTree::~CDeliveryItemTree() = default;

qint32 CDeliveryItemTree::OwnGroupItem(const ItemDefinition& d)
{
    // Levels count from 1 and the array from 0: level 2 takes SubIndexItem[1].
    return d.Level >= 1 && d.Level <= 9 ? d.SubIndexItem[d.Level - 1] : 0;
}

void CDeliveryItemTree::LoadDefinitions(const QList<ItemDefinition>& all)
{
    for (const ItemDefinition& d : all) {
        if (d.InformationCategory == CItemDefinitionTable::kWorkInformation) {
            m_construction.append(d);
            if (!m_constructionTables.contains(d.DBTableName, Qt::CaseSensitive)) m_constructionTables.append(d.DBTableName);
        } else if (d.InformationCategory == CItemDefinitionTable::kPhotoInformation) {
            m_photo.append(d);
            if (!m_photoTables.contains(d.DBTableName, Qt::CaseSensitive)) m_photoTables.append(d.DBTableName);
        }
    }
}

void CDeliveryItemTree::BuildConstructionTree() { BuildTree(m_construction, &m_constructionRoots); }
void CDeliveryItemTree::BuildPhotoTree() { BuildTree(m_photo, &m_photoRoots); }

void CDeliveryItemTree::BuildTree(const QList<ItemDefinition>& defs, DeliveryNodeList* roots)
{
    for (const ItemDefinition& d : defs) {
        if (d.DeliverCategoryLevel != 1) continue;
        auto node = makeTreeNode(d, 1);
        AddChildNodes(defs, d.ItemID, &node->Children, 1);
        roots->push_back(std::move(node));
    }
}

void CDeliveryItemTree::AddChildNodes(const QList<ItemDefinition>& defs, qint32 parentId, DeliveryNodeList* target, int depth)
{
    // Children of a root start at depth 1, so a call with depth 65 adds nothing and ends the
    // recursion.
    if (depth > kTreeDepthLimit) return;
    for (const ItemDefinition& d : defs) {
        if (d.DeliverCategoryParentID != parentId) continue;
        const qint32 g = OwnGroupItem(d);
        // An item whose own group is the parent being filled becomes a plain child; otherwise the
        // group would be opened again inside itself.
        if (d.Level <= 0 || d.Level > 9 || g <= 100000 || g == parentId) {
            auto node = makeTreeNode(d, 1);
            AddChildNodes(defs, d.ItemID, &node->Children, depth + 1);
            target->push_back(std::move(node));
            continue;
        }
        bool built = false;
        // The first member met opens the group node with all its members, so later members under
        // the same parent must find it and add nothing.
        for (const auto& n : *target)
            if (n->Definition.ItemID == g) built = true;
        if (built) continue;
        for (const ItemDefinition& group : defs) {
            if (group.ItemID != g) continue;
            auto node = makeTreeNode(group, 0);
            AddGroupMembers(defs, g, &node->Children, depth + 1);
            target->push_back(std::move(node));
            break;
        }
    }
}

void CDeliveryItemTree::AddGroupMembers(const QList<ItemDefinition>& defs, qint32 groupId, DeliveryNodeList* target, int depth)
{
    if (depth > kTreeDepthLimit) return;
    for (const ItemDefinition& m : defs) {
        // Members are found by their group alone; their parent id is not looked at here.
        if (m.Level < 1 || m.Level > 9 || OwnGroupItem(m) != groupId) continue;
        if (m.ItemID < 100000 && m.DeliverCategoryName.isEmpty()) continue;
        auto node = makeTreeNode(m, 1);
        AddChildNodes(defs, m.ItemID, &node->Children, depth + 1);
        target->push_back(std::move(node));
    }
}
