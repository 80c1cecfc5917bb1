// The folder map, the summary label and the tree's answers to folders that are not there.
#include "treeitemmap.h"
#include "treemodebase.h"

#include <gtest/gtest.h>

#include "cp932.h"

TEST(TreeItemMap, LookupSetSwapAndDelete)
{
    CTreeItemMap map;
    TreeFolderItem r;
    // A mark to recognise: if a failed lookup wrote to its output, the 99 would be gone.
    r.FolderNo = 99;
    EXPECT_FALSE(map.Lookup(5, r));
    EXPECT_EQ(r.FolderNo, 99);  // untouched

    TreeFolderItem a, b;
    a.FolderNo = 1;
    a.ViewOder = 1;
    b.FolderNo = 2;
    b.ViewOder = 2;
    map.SetAt(1, a);
    map.SetAt(2, b);
    // Folder 7 does not exist, so the swap must fail as a whole; folder 1 keeping its order 1
    // shows that no half of it was done.
    EXPECT_FALSE(map.SwapOrder(0, 1, 7));
    ASSERT_TRUE(map.Lookup(1, r));
    EXPECT_EQ(r.ViewOder, 1);
    EXPECT_TRUE(map.SwapOrder(0, 1, 2));
    ASSERT_TRUE(map.Lookup(1, r));
    EXPECT_EQ(r.ViewOder, 2);
    EXPECT_TRUE(map.DeleteItemData(1));
    EXPECT_FALSE(map.DeleteItemData(1));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(TreeFolders, DateKeys)
{
    const qint32 key = MakeDateKey(2005, 4, 12);
    // Year, month and day sit in separate bit ranges: 2005 * 65536 + 4 * 256 + 12 = 131400716.
    EXPECT_EQ(key, (2005 << 16) | (4 << 8) | 12);
    EXPECT_EQ(DateKeyYear(key), 2005);
    EXPECT_EQ(DateKeyMonth(key), 4);
    EXPECT_EQ(DateKeyDay(key), 12);
}

TEST(TreeFolders, SummaryLabelIsCutAt68BytesWithoutSplittingACharacter)
{
    // 67 single bytes plus the two of 工 make 69, one too many. The cut drops the whole character
    // and leaves 67 bytes before the dots.
    const QString a67 = QString(67, u'a');
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QString(68, u'a'), QString(68, u'a')},                             // fits: nothing cut, no dots
        {QString(69, u'a'), QString(68, u'a') + QStringLiteral("....")},    // cut
        {QString(34, u'工'), QString(34, u'工')},                          // 68 bytes of double-byte characters
        {a67 + QStringLiteral("工"), a67 + QStringLiteral("....")},        // the 68th byte would split 工
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        const QString label = FolderSummaryLabel(c.name);
        EXPECT_EQ(label, c.expected) << c.name.toStdString();
        // The limit covers the name without the dots, so they are taken off before measuring.
        EXPECT_LE(cp932::byteLength(label.endsWith(QStringLiteral("....")) ? label.chopped(4) : label), 68);
    }
}
