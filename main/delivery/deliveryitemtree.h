#pragma once
// CDeliveryItemTree: the item definitions of the active delivery standard as two ordered trees
// that mirror the delivery XML: the work information under "/constdata" and the photo
// information under "/photodata". A node's children are the items whose DeliverCategoryParentID
// names it; the members of a repeat group (an item id above 100000 named by the sub-index item of
// a member's own level) are gathered under one group node (IsItem 0).
//
// Built once per owner (the delivery writer, the data check): construct from the loaded
// definitions, BuildConstructionTree, BuildPhotoTree; building twice appends a second copy.
// The tree owns its nodes; readers keep plain references for the tree's lifetime. Nodes hold
// copies of their definitions, so later edits of the standard do not reach a built tree.
// A recursion deeper than the nine repeat levels allow (a cycle of parent links) stops there.
// UI thread.
#include "itemdefinition.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

class CItemDefinitionTable;

struct DeliveryItemNode {
    ItemDefinition Definition;
    qint32 IsItem = 1;  // 0: a repeat-group node
    std::vector<std::unique_ptr<DeliveryItemNode>> Children;
};
using DeliveryNodeList = std::vector<std::unique_ptr<DeliveryItemNode>>;

class CDeliveryItemTree {
public:
    // definitions: loaded (GetItemCount above 0) or not; read only here.
    explicit CDeliveryItemTree(const CItemDefinitionTable* definitions);
    // From a list of definitions in definition order (tests, tools).
    explicit CDeliveryItemTree(const QList<ItemDefinition>& definitions);
    virtual ~CDeliveryItemTree();
    CDeliveryItemTree(const CDeliveryItemTree&) = delete;
    CDeliveryItemTree& operator=(const CDeliveryItemTree&) = delete;

    void BuildConstructionTree();
    void BuildPhotoTree();

    const DeliveryNodeList& ConstructionRoots() const { return m_constructionRoots; }
    const DeliveryNodeList& PhotoRoots() const { return m_photoRoots; }
    const QStringList& ConstructionTableNames() const { return m_constructionTables; }
    const QStringList& PhotoTableNames() const { return m_photoTables; }
    const QList<ItemDefinition>& ConstructionDefinitions() const { return m_construction; }
    const QList<ItemDefinition>& PhotoDefinitions() const { return m_photo; }

    // The sub-index item of the definition's own level; 0 for a level outside 1 .. 9.
    static qint32 OwnGroupItem(const ItemDefinition& d);

private:
    void LoadDefinitions(const QList<ItemDefinition>& all);
    static void BuildTree(const QList<ItemDefinition>& defs, DeliveryNodeList* roots);
    static void AddChildNodes(const QList<ItemDefinition>& defs, qint32 parentId, DeliveryNodeList* target, int depth);
    static void AddGroupMembers(const QList<ItemDefinition>& defs, qint32 groupId, DeliveryNodeList* target, int depth);

    QList<ItemDefinition> m_construction;
    QList<ItemDefinition> m_photo;
    DeliveryNodeList m_constructionRoots;
    DeliveryNodeList m_photoRoots;
    QStringList m_constructionTables;
    QStringList m_photoTables;
};
