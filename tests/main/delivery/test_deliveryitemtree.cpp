// The delivery item tree built from definitions: children by parent link, repeat groups
// gathered under one group node, and the table-name lists.
#include "deliveryitemtree.h"

#include <gtest/gtest.h>

namespace {

// Every definition starts in category 1, the one the photo tree and photo table list draw on. A
// group of 0 stands for no repeat group; level fills Level, which is separate from the category
// level derived from the parent.
ItemDefinition def(qint32 id, qint32 parent, const QString& name, qint16 level = 0, qint32 group = 0, const QString& table = QStringLiteral("T"))
{
    ItemDefinition d;
    d.ItemID = id;
    d.InformationCategory = 1;
    d.DeliverCategoryParentID = parent;
    d.DeliverCategoryName = name;
    d.DeliverCategoryLevel = parent == 0 ? 1 : 2;
    d.Level = level;
    d.SubIndexItem[0] = group;
    d.DBTableName = table;
    return d;
}

// "id" for an item node, "(id)" for a group node, children in brackets.
QString shape(const DeliveryNodeList& list)
{
    QStringList parts;
    for (const auto& n : list) {
        // A group node carries the definition of its group, so one id can show up twice: as
        // "(100001)" for the group and as "100001" for the item inside it.
        QString s = n->IsItem ? QString::number(n->Definition.ItemID) : QStringLiteral("(%1)").arg(n->Definition.ItemID);
        if (!n->Children.empty()) s += QLatin1Char('[') + shape(n->Children) + QLatin1Char(']');
        parts << s;
    }
    return parts.join(u' ');
}

TEST(DeliveryItemTree, ShapesTable)
{
    struct Case {
        const char* name;
        QList<ItemDefinition> defs;
        const char* expected;
    };
    // In the second case 10, 12 and 100001 share sub-index 100001, so they gather under one node
    // standing where 10 was, ahead of 11. The group's own definition is also a member, because its
    // sub-index is its own id. In the fourth case 100002 points to group 100003, which has no
    // definition, so it drops out and takes its child 20 along.
    const Case cases[] = {
        {"no root", {def(2, 1, QStringLiteral("b"))}, ""},
        {"group in the place of its first member, plain item after it",
         {def(1, 0, QStringLiteral("r")), def(10, 1, QStringLiteral("a"), 1, 100001), def(11, 1, QStringLiteral("b")),
          def(12, 1, QStringLiteral("c"), 1, 100001), def(100001, 1, QStringLiteral("g"), 1, 100001)},
         "1[(100001)[10 12 100001] 11]"},
        {"member without name below 100000 is left out",
         {def(1, 0, QStringLiteral("r")), def(10, 1, QStringLiteral("a"), 1, 100001), def(13, 1, QString(), 1, 100001),
          def(100001, 1, QStringLiteral("g"), 1, 100001)},
         "1[(100001)[10 100001]]"},
        {"sub-index equal to the parent is an ordinary child",
         {def(1, 0, QStringLiteral("r")), def(100002, 1, QStringLiteral("g"), 1, 100003), def(20, 100002, QStringLiteral("m"), 1, 100002)},
         "1"},
        {"group without a definition drops its items", {def(1, 0, QStringLiteral("r")), def(10, 1, QStringLiteral("a"), 1, 100009)}, "1"},
    };
    for (const Case& c : cases) {
        CDeliveryItemTree tree(c.defs);
        tree.BuildPhotoTree();
        EXPECT_EQ(shape(tree.PhotoRoots()), QString::fromUtf8(c.expected)) << c.name;
    }

    // A definition that names itself as parent ends at the depth limit instead of recursing on.
    ItemDefinition self = def(5, 5, QStringLiteral("s"));
    // The helper gives level 2 for any nonzero parent; level 1 makes this item a root, which the
    // front() call below relies on.
    self.DeliverCategoryLevel = 1;
    CDeliveryItemTree cyclic({self});
    cyclic.BuildPhotoTree();
    int depth = 0;
    // Following first children is enough, since the only definition can repeat only below itself.
    for (const DeliveryItemNode* n = cyclic.PhotoRoots().front().get(); !n->Children.empty(); n = n->Children.front().get()) ++depth;
    EXPECT_LE(depth, 64);

    // The sub-index case above as the shipped standards write a group: the group's item node
    // holds its members.
    CDeliveryItemTree shipped({def(1, 0, QStringLiteral("r")), def(100002, 1, QStringLiteral("g"), 1, 100002),
                               def(20, 100002, QStringLiteral("m"), 1, 100002)});
    shipped.BuildPhotoTree();
    // Item 20 appears twice: its parent link puts it under item 100002, its sub-index puts it in
    // the group.
    EXPECT_EQ(shape(shipped.PhotoRoots()), QStringLiteral("1[(100002)[100002[20] 20]]"));
}

TEST(DeliveryItemTree, TableNamesOncePerExactName)
{
    QList<ItemDefinition> defs = {def(1, 0, QStringLiteral("r"), 0, 0, QStringLiteral("TBL_A")), def(2, 1, QStringLiteral("a"), 0, 0, QStringLiteral("TBL_A")),
                                  def(3, 1, QStringLiteral("b"), 0, 0, QStringLiteral("tbl_a"))};
    ItemDefinition work = def(4, 0, QStringLiteral("w"), 0, 0, QStringLiteral("TBL_W"));
    // Category 0 moves the table name to the construction list.
    work.InformationCategory = 0;
    defs << work;
    CDeliveryItemTree tree(defs);
    // The comparison covers order too, and names differing only in case stay separate. No build
    // call is needed for the lists, while the roots stay empty without one.
    EXPECT_EQ(tree.PhotoTableNames(), QStringList({QStringLiteral("TBL_A"), QStringLiteral("tbl_a")}));
    EXPECT_EQ(tree.ConstructionTableNames(), QStringList({QStringLiteral("TBL_W")}));
    EXPECT_TRUE(tree.PhotoRoots().empty());
}

}  // namespace
