// Item definitions of a delivery standard: the shipped editions, and the readers' result codes
// and Null rules on item databases that lack tables, columns or values.
#include "formatcategoryquery.h"
#include "itemdbfixture.h"
#include "itemdefinitiontable.h"
#include "readmefixeditems.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

// The key of an edition is this text with its issue year put straight behind it, so the first
// edition below is loaded under デジタル写真管理情報基準平成28年3月.
const QString kDefinitionStandardName = QStringLiteral("デジタル写真管理情報基準");

// One edition under test: issueYear both picks the shipped folder and completes the standard's
// key, and guideline is the default text its database must hold.
struct Edition {
    QString issueYear;
    QString guideline;  // 適用要領基準
};
const Edition kEditions[] = {
    {QStringLiteral("平成28年3月"), QStringLiteral("土木201603-01")},
    {QStringLiteral("令和5年3月"), QStringLiteral("土木202303-01")},
};

QString shippedFolder(const Edition& e)
{
    return TestEnv::shippedStandardFolder(e.issueYear);
}

}  // namespace

// The expected ids, categories and names come from the README's table instead of a list in the
// test, so an id or name changed in the README or in an edition's database alone fails here.
TEST(ShippedStandards, EveryFixedItemResolvesInEachEdition)
{
    TestEnv::seedProgramFolder();
    const QList<FixedItem> fixed = ReadmeFixedItems(QStringLiteral(RZ_STANDARDS_README));
    // Without this floor, a README whose table is not recognised would give an empty list, and the
    // loop over it would pass without checking anything.
    ASSERT_GT(fixed.size(), 50) << "the README's table of fixed item ids was not found";
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.issueYear.toStdString());
        CItemDefinitionTable table;
        table.SetStandardFolder(shippedFolder(e));
        table.SetStandardKey(kDefinitionStandardName + e.issueYear);
        // An assertion, since the lookups further down dereference what FindItem returns.
        ASSERT_EQ(table.LoadDefinitions(), 0) << table.LastLoadError().toStdString();
        EXPECT_GT(table.GetItemCount(), fixed.size());
        for (const FixedItem& f : fixed) {
            ItemDefinition d;
            // An item is told by its id together with its category, 1 for photo items and 0 for
            // work items; the id alone can stand for one of each.
            ASSERT_EQ(table.FindItem(f.id, f.category, &d), 0) << f.id << " " << f.name.toStdString();
            EXPECT_EQ(d.ItemName, f.name) << f.id;
            EXPECT_FALSE(d.DBTableName.isEmpty()) << f.id;
        }
        // The edition's own guideline text is the default of both 適用要領基準 items.
        EXPECT_EQ(table.FindItem(1094, 1)->DefaultValue, e.guideline);
        EXPECT_EQ(table.FindItem(1088, 0)->DefaultValue, e.guideline);
        EXPECT_EQ(table.FindItem(6, 1)->DataType, 8);  // the shooting date is a Date
        EXPECT_EQ(table.FindItem(1125, 1)->EnableInputCharKind, 5);
        // 1085 is a photo item only.
        ItemDefinition none;
        EXPECT_EQ(table.FindItem(1085, 0, &none), CItemDefinitionTable::kItemNotFound);

        // The changeable photo items (the preference lists) read straight from the file.
        QString name, id;
        // Starts at -1, which is neither of the two values compared below, so an output left
        // unwritten would fail.
        int multi = -1;
        // The return value is the item's group, and the first argument counts the changeable photo
        // items from 1. What comes from the file is then compared with the cached definition of
        // the same id, so both ways of reading must agree.
        const int group = table.ReadCategoryItems(1, &name, &id, &multi);
        const ItemDefinition* first = table.FindItem(id.toInt(), 1);
        ASSERT_NE(first, nullptr) << id.toStdString();
        EXPECT_EQ(first->ItemName, name);
        EXPECT_EQ(group, first->PhotoInfoCategory);
        EXPECT_EQ(multi, first->MultiInput ? 1 : 0);
        EXPECT_EQ(table.CheckStandardDatabase(), 0);

        QStringList kinds;
        CFormatCategoryQuery q;
        EXPECT_EQ(q.ReadColumnList(table.GetStandardDatabasePath(), &kinds), 0);
        EXPECT_TRUE(kinds.contains(QStringLiteral("着手前及び完成写真")));

        // Success is 1 here, whereas LoadDefinitions reports success with 0.
        ASSERT_EQ(table.LoadPhotoCheckSettings(), 1);
        const PhotoCheckSettings* s = table.GetPhotoCheckSettings();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frequentSubmissionFlag, 1);
        ASSERT_EQ(s->entries.size(), 8);
        ASSERT_NE(s->find(QStringLiteral("施工状況写真")), nullptr);
        // One entry holds its own necessity for each level: for this kind of photo the work type
        // is necessary while the sub-kind is optional.
        EXPECT_EQ(s->find(QStringLiteral("施工状況写真"))->workTypeNecessity, DF_NECESSARY);
        EXPECT_EQ(s->find(QStringLiteral("施工状況写真"))->subKindNecessity, DF_OPTIONAL);
        EXPECT_EQ(s->find(QStringLiteral("安全管理写真"))->kindNecessity, DF_OPTIONAL);
    }
}

TEST(ItemDefinitionTable, CacheLookupsAndCounts)
{
    itemdb::ItemDb db(QStringLiteral("std"), QStringLiteral("S"));
    // The last three arguments are the group, the changeable flag and the necessity code, where 0
    // is necessary and 11 conditional. The order of the rows matters, as GetItemAt and the
    // collected lists below follow it.
    db.add(itemdb::item(4, 1, QStringLiteral("写真タイトル"), 1, 1, 0));   // necessary
    db.add(itemdb::item(1009, 0, QStringLiteral("工事名称"), 1, 1, 0));    // work item: not counted
    db.add(itemdb::item(5, 1, QStringLiteral("撮影箇所"), 1, 0, 0));       // not changeable
    db.add(itemdb::item(6, 1, QStringLiteral("撮影年月日"), 1, 1, 11));    // conditional
    db.add(itemdb::item(19, 1, QStringLiteral("写真-大分類"), 2, 1, 0));  // necessary
    db.add(itemdb::item(4, 0, QStringLiteral("work 4"), 1, 1, 1));        // same id, work side
    db.close();

    CItemDefinitionTable t;
    ItemDefinition d;
    // -1 means that nothing is loaded; a loaded database without a readable item counts 0 instead.
    EXPECT_EQ(t.GetItemCount(), -1);
    EXPECT_EQ(t.FindItem(4, 1, &d), CItemDefinitionTable::kItemNotFound);
    t.SetStandardFolder(db.folder());
    // SetStandardKey returns the key held before the call: an empty one here, and the database's
    // own key when it is set again further down.
    EXPECT_EQ(t.SetStandardKey(db.key()), QString());
    ASSERT_EQ(t.LoadDefinitions(), 0);
    EXPECT_EQ(t.GetItemCount(), 6);
    EXPECT_EQ(t.FindItem(4, 1, &d), 0);
    EXPECT_EQ(d.ItemName, QStringLiteral("写真タイトル"));
    EXPECT_EQ(t.FindItem(4, 0, &d), 0);
    EXPECT_EQ(d.ItemName, QStringLiteral("work 4"));
    EXPECT_EQ(t.FindItem(1009, 1, &d), CItemDefinitionTable::kItemNotFound);
    // A missing output is refused with 2 even though the item exists.
    EXPECT_EQ(t.FindItem(4, 1, nullptr), 2);

    QString name;
    EXPECT_EQ(t.GetItemName(19, 1, &name), 0);
    EXPECT_EQ(name, QStringLiteral("写真-大分類"));
    EXPECT_EQ(t.GetItemName(7, 1, &name), CItemDefinitionTable::kItemNotFound);

    // Positions count from 1. With six rows, 0 and 7 are out of range, and 6 is the row added
    // last, the work item with id 4.
    EXPECT_EQ(t.GetItemAt(0, &d), 2);
    EXPECT_EQ(t.GetItemAt(7, &d), 2);
    EXPECT_EQ(t.GetItemAt(6, &d), 0);
    EXPECT_EQ(d.ItemID, 4);
    EXPECT_EQ(d.InformationCategory, 0);

    QList<ItemDefinition> found;
    // One match is enough for 0. Of the four ids, 7 does not exist and 1009 is a work item, which
    // leaves 19 and 4; they come in the order asked for, not in that of the rows, where 4 stands
    // before 19.
    EXPECT_EQ(t.FindItems({7, 19, 1009, 4}, 1, &found), 0);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].ItemID, 19);
    EXPECT_EQ(found[1].ItemID, 4);
    EXPECT_EQ(t.FindItems({7, 8}, 1, &found), CItemDefinitionTable::kItemNotFound);
    EXPECT_EQ(found.size(), 2);  // appended to, never cleared

    // Only changeable photo items with necessity 0 count, which leaves ids 4 and 19. Item 5 has
    // necessity 0 too but is not changeable, 6 is conditional, and the other two rows are work
    // items.
    EXPECT_EQ(t.CountNecessaryItems(), 2);
    QList<ItemDefinition> necessary;
    // The first argument is the number the caller expects, as CountNecessaryItems gave it. Success
    // is 1, and the items come in row order, 4 before 19.
    EXPECT_EQ(t.CollectNecessaryItems(2, &necessary), 1);
    ASSERT_EQ(necessary.size(), 2);
    EXPECT_EQ(necessary[0].ItemID, 4);
    EXPECT_EQ(necessary[1].ItemID, 19);
    EXPECT_EQ(t.CollectNecessaryItems(1, &necessary), 0);  // more than the caller expected

    // Loaded once per key: the file may go, the cache stays until the key changes.
    ASSERT_TRUE(QFile::remove(db.path()));
    EXPECT_EQ(t.LoadDefinitions(), 0);
    // Setting the same key again keeps the cache. Had it been dropped, the load on the next line
    // would fail, since the file is gone.
    EXPECT_EQ(t.SetStandardKey(db.key()), db.key());
    EXPECT_EQ(t.LoadDefinitions(), 0);
    EXPECT_EQ(t.GetItemCount(), 6);
    // "s" differs from "S" by case alone and still counts as another key: the cache is dropped at
    // once, the load finds no file, and the count goes back to -1.
    t.SetStandardKey(QStringLiteral("s"));  // case counts
    EXPECT_EQ(t.LoadDefinitions(), 1);
    EXPECT_EQ(t.GetItemCount(), -1);
    EXPECT_EQ(t.FindItem(4, 1, &d), CItemDefinitionTable::kItemNotFound);
    EXPECT_EQ(t.GetItemAt(1, &d), 2);
}

TEST(ItemDefinitionTable, MissingOrDamagedItemDatabaseFailsNamingTheFile)
{
    struct Case {
        const char* what;
        bool createFile;
        bool categoryTable;
        QByteArray bytes;  // written over the file when not empty
        // Text the load error must contain besides the file name, so that the three causes stay
        // distinguishable to whoever reads the message.
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", false, true, {}, "does not exist"},
        {"no TBL_FORMAT_CATEGORY", true, false, {}, "TBL_FORMAT_CATEGORY cannot be read"},
        {"not a database", true, true, QByteArray("this is no database file at all, just text"), "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the array is the index of the case, giving folders bad_0
        // to bad_2, so no case meets a file of another.
        const QString folder = QStringLiteral("bad_%1").arg(&c - cases);
        QString path;
        if (c.createFile) {
            itemdb::ItemDb db(folder, QStringLiteral("Bad"), {}, c.categoryTable);
            // Closed before the file is overwritten, so that the fixture has no open connection to
            // a file whose bytes change underneath it.
            db.close();
            path = db.path();
            if (!c.bytes.isEmpty()) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(c.bytes);
            }
        }
        CItemDefinitionTable t;
        t.SetStandardFolder(TestEnv::root() + QLatin1Char('/') + folder);
        t.SetStandardKey(QStringLiteral("Bad"));
        EXPECT_EQ(t.LoadDefinitions(), 1);
        EXPECT_EQ(t.GetItemCount(), -1);
        EXPECT_TRUE(t.LastLoadError().contains(QStringLiteral("Bad.MDB"))) << t.LastLoadError().toStdString();
        EXPECT_TRUE(t.LastLoadError().contains(QLatin1String(c.reason))) << t.LastLoadError().toStdString();
        EXPECT_EQ(t.CheckStandardDatabase(), -1);
        QString n = QStringLiteral("old"), id = QStringLiteral("old");
        int multi = 7;
        // This reader returns a group, so a failure shows as 0, just like an item without a photo
        // group. ReadCategoryItemNames returns a result code and does tell the failure. The values
        // set beforehand show that neither touches the outputs.
        EXPECT_EQ(t.ReadCategoryItems(1, &n, &id, &multi), 0);
        EXPECT_NE(t.ReadCategoryItemNames(1, &n, &id, &multi), 0);
        EXPECT_EQ(n, QStringLiteral("old"));
        EXPECT_EQ(multi, 7);
    }
}

TEST(FormatCategoryTable, NullValuesAndMissingColumns)
{
    // Nulls: the record keeps what it held (the callers clear it first), the read goes on.
    {
        itemdb::ItemDb db(QStringLiteral("nulls"), QStringLiteral("N"));
        QVariantMap row = itemdb::item(18, 1, QStringLiteral("写真区分"));
        row[QStringLiteral("ItemName")] = QVariant();
        row[QStringLiteral("DeliverCategoryRepetCount")] = QVariant();
        row[QStringLiteral("Necessary")] = QVariant();
        row[QStringLiteral("SubIndex3Item")] = QVariant();
        row[QStringLiteral("DeliverCategoryName")] = QStringLiteral("写真区分");
        db.add(row);
        db.close();

        CFormatCategoryTable t;
        // The second open on the same object is refused, and the first recordset stays usable, as
        // the reads below show.
        ASSERT_EQ(t.OpenCategories(db.path(), dbOpenSnapshot, dbReadOnly), 0);
        EXPECT_EQ(t.OpenCategories(db.path(), dbOpenSnapshot, dbReadOnly), DAO_RECORDSET_EXISTS);
        ItemDefinition d;
        EXPECT_EQ(t.ReadCategory(&d), 0);
        EXPECT_EQ(d.ItemID, 18);
        EXPECT_TRUE(d.ItemName.isEmpty());
        EXPECT_EQ(d.DeliverCategoryRepetCount, 0);
        EXPECT_EQ(d.DeliverCategoryName, QStringLiteral("写真区分"));
        // Filled with 11 and 42 because a fresh record holds 0, which could not tell a skipped
        // Null from one written as 0. The array counts from 0, so the column SubIndex3Item belongs
        // to index 2. The table has a single row and this is its second read, so ReadCategory does
        // not move on.
        ItemDefinition kept;
        kept.Necessary = 11;
        kept.SubIndexItem[2] = 42;
        EXPECT_EQ(t.ReadCategory(&kept), 0);
        EXPECT_EQ(kept.Necessary, 11);
        EXPECT_EQ(kept.SubIndexItem[2], 42);
        EXPECT_EQ(t.ReadCategory(nullptr), DAO_NULL_ARGUMENT);
        t.CloseRecordset(1);
        EXPECT_EQ(t.ReadCategory(&d), DAO_NO_RECORDSET);
        QString table;
        EXPECT_EQ(t.GetDBTableName(&table), DAO_NO_RECORDSET);
    }
    // An older item database without DeliverCategoryRepetCount reads; one without another
    // column fails at that column with the fields before it filled.
    {
        // The third argument names the columns the fixture leaves out of the table.
        itemdb::ItemDb old(QStringLiteral("old"), QStringLiteral("O"), {QStringLiteral("DeliverCategoryRepetCount")});
        old.add(itemdb::item(1, 1, QStringLiteral("工種")));
        old.close();
        CItemDefinitionTable t;
        t.SetStandardFolder(old.folder());
        t.SetStandardKey(old.key());
        ASSERT_EQ(t.LoadDefinitions(), 0);
        EXPECT_EQ(t.GetItemCount(), 1);
        EXPECT_EQ(t.FindItem(1, 1)->DeliverCategoryRepetCount, 0);
    }
    {
        itemdb::ItemDb broken(QStringLiteral("broken"), QStringLiteral("B"), {QStringLiteral("Necessary")});
        broken.add(itemdb::item(2, 1, QStringLiteral("種別")));
        broken.add(itemdb::item(3, 1, QStringLiteral("細別")));
        broken.close();
        CFormatCategoryTable t;
        ASSERT_EQ(t.OpenCategories(broken.path(), dbOpenSnapshot, dbReadOnly), 0);
        ItemDefinition d;
        // The read stops at the missing Necessary column: ItemID was filled before it, while the
        // two numbers checked below still hold their initial 0.
        EXPECT_EQ(t.ReadCategory(&d), DAO_READ_FAILED);
        EXPECT_EQ(d.ItemID, 2);
        EXPECT_EQ(d.EnableInputCharCount, 0);
        EXPECT_EQ(d.Level, 0);
        t.CloseRecordset(1);

        // The cache keeps zeroed slots for rows it cannot read, so nothing matches.
        CItemDefinitionTable cache;
        cache.SetStandardFolder(broken.folder());
        cache.SetStandardKey(broken.key());
        // The load returns 0 although neither of the two rows could be read, so its result alone
        // does not promise any items; the count of 0 shows it.
        EXPECT_EQ(cache.LoadDefinitions(), 0);
        EXPECT_EQ(cache.GetItemCount(), 0);
        EXPECT_EQ(cache.FindItem(2, 1), nullptr);
    }
}

// Row order matters here, since the readers pick an item by its place among the rows that pass the
// filter. The work side is 1006, 1009 and 1017, in that order.
TEST(FormatCategoryQuery, FilteredReads)
{
    itemdb::ItemDb db(QStringLiteral("q"), QStringLiteral("Q"));
    db.add(itemdb::item(19, 1, QStringLiteral("写真-大分類"), 1));
    db.add(itemdb::item(1006, 0, QStringLiteral("発注年度"), 2));
    db.add(itemdb::item(12600, 1, QStringLiteral("写真情報"), 0));         // no photo group
    db.add(itemdb::item(5, 1, QStringLiteral("撮影箇所"), 1, 0));          // not changeable
    QVariantMap multi = itemdb::item(1136, 1, QStringLiteral("参考図ファイル"), 2);
    multi[QStringLiteral("MultiInput")] = 1;
    db.add(multi);
    db.add(itemdb::item(1009, 0, QStringLiteral("工事名称"), 0));
    db.add(itemdb::item(9, 1, QStringLiteral("参考図タイトル"), 3));
    QVariantMap unnamed = itemdb::item(1017, 0, QString());
    unnamed[QStringLiteral("ItemName")] = QVariant();
    unnamed[QStringLiteral("ConstructionInfoCategory")] = QVariant();
    db.add(unnamed);
    // Three entries with a Null in the middle: it must come back as an empty string in its place,
    // not shift the entry after it.
    db.addKubun(QStringLiteral("施工状況写真"));
    db.addKubun(QVariant());
    db.addKubun(QStringLiteral("その他"));
    db.close();

    CFormatCategoryQuery q;
    ItemDefinition d;
    d.ItemID = -5;
    // An id without a row also returns 0. A caller learns that nothing was found only by
    // presetting ItemID and seeing it unchanged.
    EXPECT_EQ(q.OpenByItemId(db.path(), 777, &d), 0);
    EXPECT_EQ(d.ItemID, -5);  // untouched
    EXPECT_EQ(q.OpenByItemId(db.path(), 1136, &d), 0);
    EXPECT_EQ(d.ItemName, QStringLiteral("参考図ファイル"));
    EXPECT_EQ(q.OpenByItemId(QString(), 1136, &d), DAO_NULL_ARGUMENT);
    EXPECT_EQ(q.OpenByItemId(db.path(), 1136, nullptr), DAO_NULL_ARGUMENT);
    EXPECT_FALSE(q.IsDatabaseOpen());

    // Photo list: 19, 1136, 9 (12600 has no group, 5 is not changeable).
    struct Row { qint16 n; int rc; QString id; int multi; qint16 group; };
    // The -9 values are those the loop presets, so they stand for outputs left untouched. Places
    // run from 1 to 3; 0 and 4 lie outside and give -1.
    const Row photo[] = {{1, 0, QStringLiteral("19"), 0, 1}, {2, 0, QStringLiteral("1136"), 1, 2},
                         {3, 0, QStringLiteral("9"), 0, 3}, {4, -1, QString(), -9, -9}, {0, -1, QString(), -9, -9}};
    for (const Row& r : photo) {
        QString id, name;
        int m = -9;
        qint16 g = -9;
        EXPECT_EQ(q.OpenByInformationCategory(r.n, db.path(), 1, &id, &name, &m, &g), r.rc) << r.n;
        EXPECT_EQ(id, r.id) << r.n;
        EXPECT_EQ(m, r.multi) << r.n;
        EXPECT_EQ(g, r.group) << r.n;
    }
    QString id, name;
    int m = 0;
    qint16 g = 0;
    // The group filter holds for the photo side only: 1009 has group 0 and is still second in the
    // work list.
    EXPECT_EQ(q.OpenByInformationCategory(2, db.path(), 0, &id, &name, &m, &g), 0);
    EXPECT_EQ(id, QStringLiteral("1009"));
    EXPECT_EQ(g, 0);
    // A Null name and a Null group leave their outputs as they were.
    name = QStringLiteral("kept");
    g = 9;
    EXPECT_EQ(q.OpenByInformationCategory(3, db.path(), 0, &id, &name, &m, &g), 0);
    EXPECT_EQ(id, QStringLiteral("1017"));
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(g, 9);
    EXPECT_EQ(q.OpenByInformationCategory(4, db.path(), 0, &id, &name, &m, &g), -1);
    // The group output may be left out, as here, but a null id output is refused.
    EXPECT_EQ(q.OpenByInformationCategory(1, db.path(), 0, nullptr, &name, &m), DAO_NULL_ARGUMENT);

    CItemDefinitionTable t;
    t.SetStandardFolder(db.folder());
    t.SetStandardKey(db.key());
    // Mind the order of the outputs: name comes before id here, while OpenByInformationCategory
    // takes id first. Both are QString pointers, so the compiler does not notice a swap.
    EXPECT_EQ(t.ReadCategoryItems(2, &name, &id, &m), 2);
    EXPECT_EQ(name, QStringLiteral("参考図ファイル"));
    // The outputs are filled with item 9 although the result is 0. Place 4, past the end, returns
    // 0 as well, so the result does not tell whether an item was read.
    EXPECT_EQ(t.ReadCategoryItems(3, &name, &id, &m), 0);  // group 3 is not a photo group
    EXPECT_EQ(id, QStringLiteral("9"));
    EXPECT_EQ(t.ReadCategoryItems(4, &name, &id, &m), 0);
    EXPECT_EQ(t.ReadWorkItemWithCategory(1, &name, &id, &m), 2);
    EXPECT_EQ(name, QStringLiteral("発注年度"));
    EXPECT_EQ(t.ReadCategoryItemNames(4, &name, &id, &m), -1);
    EXPECT_EQ(name, QStringLiteral("発注年度"));  // kept on failure

    // The stale entry shows that the list is replaced, unlike that of FindItems, which is appended
    // to.
    QStringList kinds{QStringLiteral("stale")};
    EXPECT_EQ(q.ReadColumnList(db.path(), &kinds), 0);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("施工状況写真"), QString(), QStringLiteral("その他")}));

    itemdb::ItemDb empty(QStringLiteral("e"), QStringLiteral("E"));
    empty.close();
    // An empty table is a success that clears the list; a missing table, below, is an error.
    EXPECT_EQ(q.ReadColumnList(empty.path(), &kinds), 0);
    EXPECT_TRUE(kinds.isEmpty());
    itemdb::ItemDb noKubun(QStringLiteral("nk"), QStringLiteral("NK"), {}, true, false);
    noKubun.close();
    EXPECT_NE(q.ReadColumnList(noKubun.path(), &kinds), 0);
    EXPECT_FALSE(q.IsDatabaseOpen());
}
