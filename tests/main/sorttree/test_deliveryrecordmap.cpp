/*
 * Checks a map of item records that can be read both by id and by position, and that fills in
 * path, child list, kind and own level as definitions are added. One test stores finished records
 * and looks at order and bounds. The other adds definitions with each parent ahead of its children
 * and compares what was derived. Each test fills a map of its own, so nothing carries over.
 */
#include "deliveryrecordmap.h"

#include <gtest/gtest.h>

namespace {

ItemDefinition def(qint32 id, const QString& name, qint32 parent, qint32 multi = 0, qint16 necessary = 0)
{
    ItemDefinition d;
    d.ItemID = id;
    d.DeliverCategoryName = name;
    d.DeliverCategoryParentID = parent;
    d.DeliverCategoryMulti = multi;
    d.Necessary = necessary;
    return d;
}

TEST(DeliveryRecordMap, KeepsInsertionOrderAndReplacesInPlace)
{
    CDeliveryRecordMap map;
    DeliveryItemRecord a, b, out;
    a.ItemID = 300;
    b.ItemID = 7;
    map.SetAt(300, a);
    map.SetAt(7, b);
    b.ElementName = QStringLiteral("second");
    // Key 7 is already at index 1, so this overwrites that record: the count stays 2, and 300
    // stays first although it is the larger key.
    map.SetAt(7, b);
    EXPECT_EQ(map.GetCount(), 2);
    ASSERT_TRUE(map.GetAt(0, &out));
    EXPECT_EQ(out.ItemID, 300u);
    ASSERT_TRUE(map.GetAt(1, &out));
    EXPECT_EQ(out.ElementName, QStringLiteral("second"));
    EXPECT_FALSE(map.GetAt(2, &out));
    EXPECT_FALSE(map.GetAt(-1, &out));
    EXPECT_FALSE(map.Lookup(7, nullptr));
    EXPECT_FALSE(map.Lookup(8, &out));
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.GetAt(0, &out));
}

TEST(DeliveryRecordMap, BuildsPathsChildListsAndKinds)
{
    CDeliveryRecordMap map;
    ASSERT_TRUE(map.AddDefinition(def(10, QStringLiteral("写真情報"), 0, 1)));
    ASSERT_TRUE(map.AddDefinition(def(11, QStringLiteral("撮影工種区分"), 10, 0, 2)));
    ASSERT_TRUE(map.AddDefinition(def(12, QStringLiteral("写真区分"), 10, 5)));
    // A refused definition must leave no trace: 13 is absent from the child list of 10 ("11,12")
    // and the final count is 4.
    EXPECT_FALSE(map.AddDefinition(def(13, QString(), 10)));
    ItemDefinition keyed = def(14, QStringLiteral("工種"), 11);
    keyed.Level = 2;
    keyed.SubIndexItem[1] = 100014;
    ASSERT_TRUE(map.AddDefinition(keyed));

    struct Case {
        quint32 id;
        const char* path;
        const char* children;
        int kind;
        int ownLevel;
    } cases[] = {
        {10, "/*/写真情報", "11,12", 3, 1},
        {11, "/*/写真情報/撮影工種区分", "14", 2, 1},
        {12, "/*/写真情報/写真区分", "", 0, 1},
        {14, "/*/写真情報/撮影工種区分/工種", "", 1, 0},
    };
    for (const Case& c : cases) {
        DeliveryItemRecord r;
        ASSERT_TRUE(map.Lookup(c.id, &r)) << c.id;
        EXPECT_EQ(r.ElementPath, QString::fromUtf8(c.path)) << c.id;
        EXPECT_EQ(r.ChildList, QString::fromUtf8(c.children)) << c.id;
        EXPECT_EQ(r.ElementKind, c.kind) << c.id;
        EXPECT_EQ(r.OwnLevel, c.ownLevel) << c.id;
    }
    DeliveryItemRecord first;
    ASSERT_TRUE(map.GetAt(0, &first));
    EXPECT_EQ(first.ItemID, 10u);
    EXPECT_EQ(map.GetCount(), 4);

    // A parent of -1 is no reason to refuse: the record is stored and only its path stays empty.
    ItemDefinition orphan = def(20, QStringLiteral("x"), -1);
    ASSERT_TRUE(map.AddDefinition(orphan));
    DeliveryItemRecord r;
    ASSERT_TRUE(map.Lookup(20, &r));
    EXPECT_TRUE(r.ElementPath.isEmpty());
}

}  // namespace
