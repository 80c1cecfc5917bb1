// The tree and search-result databases of a work: the files an album gets, their tables,
// columns and indexes, the node operations, the path lookups, and save/rollback through the pool.
#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "findresulttable.h"
#include "photodatetable.h"
#include "photodbtestutil.h"
#include "itemdbfixture.h"
#include "photopointtable.h"
#include "treecategorytable.h"
#include "treecustomtable.h"
#include "treenodelookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pdbtest;

namespace {
struct TreeCol {
    const char* name;
    db::FieldType type;
    bool autoNumber;
    int index;  // 0 none, 1 plain, 2 unique
};

QString albumFolder()
{
    const QString dir = path(QStringLiteral("album/"));
    QDir().mkpath(dir);
    return dir;
}

// Checks one table of a file against the list: every column with its type (text 255), automatic
// numbers, and a one-column index named like the column where the list says so.
void expectTable(const QString& file, const QString& table, const QList<TreeCol>& cols)
{
    SCOPED_TRACE(table.toStdString());
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    const db::TableDef def = d.tableDef(table);
    ASSERT_EQ(def.name(), table);
    ASSERT_EQ(def.fields().size(), cols.size());
    int indexes = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const TreeCol& c = cols[i];
        SCOPED_TRACE(c.name);
        const db::FieldInfo& f = def.fields()[i];
        EXPECT_EQ(f.name, QString::fromLatin1(c.name));
        EXPECT_EQ(f.type, c.type);
        if (c.type == db::FieldType::Text) EXPECT_EQ(f.size, 255);
        EXPECT_EQ(bool(f.attributes & db::AttrAutoIncrement), c.autoNumber);
        const int at = def.indexIndex(QString::fromLatin1(c.name));
        if (c.index) {
            ++indexes;
            ASSERT_GE(at, 0);
            const db::IndexInfo& ix = def.indexes()[at];
            EXPECT_EQ(ix.fields, QStringList{QString::fromLatin1(c.name)});
            EXPECT_EQ(ix.unique || ix.primary, c.index == 2);
        } else {
            EXPECT_LT(at, 0);
        }
    }
    EXPECT_EQ(def.indexes().size(), indexes);
}

QList<QList<QVariant>> treeRows(const QString& file, const QString& sql)
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    auto rs = d.openRecordset(sql, db::RecordsetType::Snapshot);
    QList<QList<QVariant>> out;
    for (; !rs->isEOF(); rs->moveNext()) {
        QList<QVariant> r;
        for (int c = 0; c < rs->fieldCount(); ++c) r << rs->value(c);
        out << r;
    }
    return out;
}
}  // namespace

TEST(TreeDatabases, NewAlbumGetsEveryFileTableColumnAndIndex)
{
    const QString dir = albumFolder();
    ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(dir), 1);
    using T = db::FieldType;
    expectTable(dir + "TreeFrm.mdb", "TBL_PHOTO_MNG_TREE_CATEGORY",
                {{"FolderNo", T::Long, true, 2}, {"LevelCode", T::Long, false, 1}, {"ParentFolderNo", T::Long, false, 1},
                 {"ViewOder", T::Long, false, 1}, {"Name", T::Text, false, 0}, {"Attribute", T::Long, false, 0}});
    QList<TreeCol> custom = {{"FolderNo", T::Long, false, 2}, {"ParentFolderNo", T::Long, false, 1},
                         {"ViewOder", T::Long, false, 1}, {"Name", T::Text, false, 0}, {"Attribute", T::Long, false, 0}};
    static const char* props[10] = {"Property1", "Property2", "Property3", "Property4", "Property5",
                                    "Property6", "Property7", "Property8", "Property9", "Property10"};
    for (const char* p : props) custom.append({p, T::Long, false, 0});
    expectTable(dir + "CustomTree.mdb", "TBL_PHOTO_MNG_TREE_CUSTOM", custom);
    expectTable(dir + "PhotoPoint.mdb", "TBL_MNG_PHOTO_POINT",
                {{"PhotoPointID", T::Long, true, 2}, {"PhotoPointName", T::Text, false, 0}, {"ViewOder", T::Long, false, 1}});
    expectTable(dir + "PhotoDate.mdb", "TBL_MNG_PHOTO_DATE", {{"PhotoDate", T::Date, false, 0}});
    expectTable(dir + "FindResultList.mdb", "TBL_FIND_RESULT_TREE",
                {{"No", T::Long, false, 2}, {"FindDate", T::Date, false, 0}, {"FindSrcData", T::Text, false, 0},
                 {"FindCounter", T::Long, false, 0}, {"FindOption", T::Long, false, 0}});

    // The custom tree's root folder, exactly one row.
    const auto root = treeRows(dir + "CustomTree.mdb", "SELECT * FROM TBL_PHOTO_MNG_TREE_CUSTOM");
    ASSERT_EQ(root.size(), 1);
    const QList<int> expected = {0, -10, 1, -1, 1, 19, 18, 1, 2, 3, -1, -1, -1, -1, -1};
    for (int c = 0; c < expected.size(); ++c)
        if (c == 3) EXPECT_EQ(root[0][c].toString(), QString());
        else EXPECT_EQ(root[0][c].toInt(), expected[c]) << c;

    // A second call changes nothing; a missing custom tree alone is made again with its root.
    {
        CDaoDatabasePool pool;
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        CTreeCategoryTable t;
        t.SetFolder(dir);
        ASSERT_EQ(t.AttachDatabase(pool.GetDatabase(dir + "TreeFrm.mdb")), 0);
        CategoryNodeRecord n;
        n.Name = QStringLiteral("keep");
        ASSERT_EQ(t.AddNode(&n), 0);
        ASSERT_EQ(pool.CommitAll(), 0);
    }
    EXPECT_EQ(CTreeCategoryTable().CreateCategoryTreeFile(dir + "TreeFrm.mdb"), DAO_FILE_EXISTS);
    ASSERT_TRUE(QFile::remove(dir + "CustomTree.mdb"));
    EXPECT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(dir), 1);
    EXPECT_EQ(treeRows(dir + "TreeFrm.mdb", "SELECT Name FROM TBL_PHOTO_MNG_TREE_CATEGORY").size(), 1);
    EXPECT_EQ(treeRows(dir + "CustomTree.mdb", "SELECT * FROM TBL_PHOTO_MNG_TREE_CUSTOM").size(), 1);
}

TEST(TreeDatabases, FailedCreationLeavesNoFile)
{
    // A folder that does not exist: nothing is made, nothing is left.
    CPhotoDateTable t;
    t.SetFolder(path(QStringLiteral("no/such/folder/")));
    EXPECT_EQ(t.CreatePhotoDateFile(), DAO_FAILED);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no/such/folder/PhotoDate.mdb"))));
}

class TreeTablesInPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = albumFolder();
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(dir), 1);
        ASSERT_EQ(pool.OpenWorkspace(), 0);
    }
    template <typename Table>
    void attach(Table& t, const char* file)
    {
        t.SetFolder(dir);
        ASSERT_EQ(t.AttachDatabase(pool.GetDatabase(dir + QLatin1String(file))), 0);
    }
    QString dir;
    CDaoDatabasePool pool;
};

TEST_F(TreeTablesInPool, CategoryNodes)
{
    CTreeCategoryTable t;
    attach(t, "TreeFrm.mdb");
    // Orders 1, 2, 5 under one parent: the next is 6; numbers are automatic.
    QList<qint32> numbers;
    for (int order : {1, 2, 5, -1}) {
        CategoryNodeRecord n;
        n.LevelCode = 1;
        n.ParentFolderNo = 9;
        n.ViewOder = order;
        n.Name = QStringLiteral("n%1").arg(order);
        ASSERT_EQ(t.AddNode(&n), 0);
        numbers << n.FolderNo;
        if (order == -1) EXPECT_EQ(n.ViewOder, 6);
    }
    EXPECT_EQ(numbers, (QList<qint32>{1, 2, 3, 4}));

    // Names are compared exactly; a name with quotes and bars is stored and found as it is.
    const QString odd = QStringLiteral("a\"b'|c ｶ");
    ASSERT_EQ(t.RenameNode(2, odd), 0);
    qint32 found = 0;
    EXPECT_EQ(t.FindNode(QString(), 1, 9, odd, &found), 0);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(t.FindNode(QString(), 1, 9, QStringLiteral("N1"), &found), DAO_FAILED);
    CategoryNodeRecord read;
    read.FolderNo = 2;
    ASSERT_EQ(t.OpenNode(QString(), &read), 0);
    EXPECT_EQ(read, (CategoryNodeRecord{2, 1, 9, 2, odd, 0}));
    read.FolderNo = 99;
    EXPECT_EQ(t.OpenNode(QString(), &read), DAO_NO_ROW);

    QList<qint32> children;
    ASSERT_EQ(t.ApplyViewOrder({{1, 4}, {2, 3}, {3, 2}, {4, 1}}), 0);
    ASSERT_EQ(t.ListChildren(9, &children), 0);
    EXPECT_EQ(children, (QList<qint32>{4, 3, 2, 1}));
    EXPECT_EQ(t.ApplyViewOrder({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), DAO_NULL_ARGUMENT);

    ASSERT_EQ(t.SetAttribute(7, {1, 3}), 0);
    EXPECT_EQ(t.SetAttribute(7, {}), DAO_SQL_REFUSED);
    EXPECT_EQ(t.DeleteNodes({}), DAO_SQL_REFUSED);
    // 120 numbers run as three statements; all of them take effect.
    QList<qint32> many;
    for (int i = 1; i <= 120; ++i) many << (i == 120 ? 3 : 1000 + i);
    many[60] = 1;
    ASSERT_EQ(t.DeleteNodes(many), 0);
    ASSERT_EQ(t.ListChildren(9, &children), 0);
    EXPECT_EQ(children, (QList<qint32>{4, 2}));
}

TEST_F(TreeTablesInPool, CustomNodes)
{
    CTreeCustomTable t;
    attach(t, "CustomTree.mdb");
    CustomNodeRecord a;
    a.FolderNo = -1;
    a.ViewOder = -1;
    a.Name = QStringLiteral("A");
    a.Properties = CTreeCustomTable::kDefaultProperties;
    ASSERT_EQ(t.AddNode(&a), 0);
    EXPECT_EQ(a.FolderNo, 1);
    EXPECT_EQ(a.ViewOder, 1);
    CustomNodeRecord b = a;
    b.FolderNo = -1;
    b.ViewOder = 0;
    b.Name = QStringLiteral("B");
    ASSERT_EQ(t.AddNode(&b), 0);
    EXPECT_EQ(b.FolderNo, 2);
    EXPECT_EQ(b.ViewOder, 2);

    ASSERT_EQ(t.SwapViewOrder(1, 2), 0);
    EXPECT_EQ(t.SwapViewOrder(1, 1), DAO_NULL_ARGUMENT);
    EXPECT_EQ(t.SwapViewOrder(1, 77), DAO_NO_ROW);
    QList<qint32> children;
    ASSERT_EQ(t.ListChildren(0, &children), 0);
    EXPECT_EQ(children, (QList<qint32>{2, 1}));

    ASSERT_EQ(t.SetProperties(2, {5, 6}), 0);
    EXPECT_EQ(t.SetProperties(2, {}), DAO_NULL_ARGUMENT);
    ASSERT_EQ(t.RenameNode(2, QStringLiteral("B'")), 0);
    CustomNodeRecord got;
    ASSERT_EQ(t.FindChild(QString(), 0, QStringLiteral("B'"), &got), 0);
    EXPECT_EQ(got.FolderNo, 2);
    EXPECT_EQ(got.Properties, (std::array<qint32, 10>{5, 6, 1, 2, 3, -1, -1, -1, -1, -1}));

    QList<CustomNodeRecord> subtree;
    const QList<qint32> parents = {0};
    ASSERT_EQ(t.OpenSubtree(&parents, &subtree), 0);
    ASSERT_EQ(subtree.size(), 2);  // the root hangs under -10, not under itself
    EXPECT_EQ(t.SetAttribute(3, {}), 0);
    EXPECT_EQ(t.DeleteNodes({}), 0);
    ASSERT_EQ(t.DeleteNodes({1, 2}), 0);
    ASSERT_EQ(t.ListChildren(0, &children), 0);
    EXPECT_TRUE(children.isEmpty());
}

TEST_F(TreeTablesInPool, PointsDatesAndSearches)
{
    CPhotoPointTable points;
    attach(points, "PhotoPoint.mdb");
    CategoryNodeRecord p;
    p.Name = QStringLiteral("橋台A");
    p.ViewOder = -1;
    ASSERT_EQ(points.AddPoint(&p), 0);
    EXPECT_EQ(p.FolderNo, 1);
    EXPECT_EQ(p.ViewOder, 1);
    p.ViewOder = 0;
    p.Name = QStringLiteral("橋台B");
    ASSERT_EQ(points.AddPoint(&p), 0);
    EXPECT_EQ(p.ViewOder, 2);
    qint32 id = 0;
    ASSERT_EQ(points.FindByName(QStringLiteral("橋台B"), &id), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(points.FindByName(QStringLiteral("橋台b"), &id), DAO_FAILED);
    ASSERT_EQ(points.RenamePoint(2, QStringLiteral("x\"y")), 0);
    CategoryNodeRecord q;
    q.FolderNo = 2;
    ASSERT_EQ(points.OpenPoint(&q), 0);
    EXPECT_EQ(q.Name, QStringLiteral("x\"y"));
    EXPECT_EQ(points.ApplyViewOrder({{1, 1}, {2, 2}, {3, 3}}), 0);  // more pairs than rows: nothing
    EXPECT_EQ(points.DeletePoints({}), DAO_SQL_REFUSED);
    ASSERT_EQ(points.DeletePoints({1}), 0);

    CPhotoDateTable dates;
    attach(dates, "PhotoDate.mdb");
    const DbDateTime d1{2005, 3, 1, 10, 2, 3}, d2{2005, 3, 2, 0, 0, 0};
    ASSERT_EQ(dates.AddDate(d1), 0);
    ASSERT_EQ(dates.AddDate(d2), 0);
    EXPECT_EQ(dates.AddDate(DbDateTime{2005, 2, 30, 0, 0, 0}), DAO_NULL_ARGUMENT);
    EXPECT_FALSE(dates.IsDateMissing(2005, 3, 1, 10, 2, 3));
    EXPECT_TRUE(dates.IsDateMissing(2005, 3, 1, 10, 2, 4));
    EXPECT_EQ(dates.DeleteDates({}), DAO_SQL_REFUSED);
    ASSERT_EQ(dates.DeleteDates({d1}), 0);
    EXPECT_TRUE(dates.IsDateMissing(2005, 3, 1, 10, 2, 3));
    ASSERT_EQ(dates.OpenDatesSorted(dbOpenSnapshot, dbReadOnly), 0);
    ASSERT_EQ(dates.GetRecordCount(), 1);
    DbDateTime read;
    ASSERT_EQ(dates.ReadDate(&read), 0);
    EXPECT_EQ(read, d2);
    dates.CloseRecordset(0);

    CFindResultTable searches;
    attach(searches, "FindResultList.mdb");
    SearchRecord s{0, DbDateTime{2024, 5, 6, 7, 8, 9}, QStringLiteral("条件'1"), 3, 4};
    ASSERT_EQ(searches.AddSearch(&s), 0);
    EXPECT_EQ(s.No, 1);
    SearchRecord seven = s;
    seven.No = 7;
    ASSERT_EQ(searches.AddSearch(&seven), 0);
    EXPECT_EQ(seven.No, 7);
    EXPECT_TRUE(searches.TableExists(QStringLiteral("TBL_FIND_RESULT_NO1")));
    const QList<qint32> ids = {30, 10, 20};
    ASSERT_EQ(searches.StoreResultIds(7, &ids), 0);
    ASSERT_EQ(searches.StoreResultIds(7, &ids), 0);  // emptied before it is filled again
    EXPECT_EQ(searches.StoreResultIds(8, &ids), DAO_TABLE_NOT_FOUND);
    ASSERT_EQ(searches.DeleteSearches({7}), 0);
    EXPECT_EQ(searches.DeleteSearches({}), DAO_SQL_REFUSED);
    ASSERT_EQ(searches.AddSearch(&seven), 0);  // the table left by the deleted search is reused, empty
    ASSERT_EQ(pool.CommitAll(), 0);
    EXPECT_EQ(treeRows(dir + "FindResultList.mdb", "SELECT PhotoID FROM TBL_FIND_RESULT_NO7").size(), 0);
    ASSERT_EQ(searches.OpenSearchesByDate(dbOpenSnapshot, dbReadOnly), 0);
    SearchRecord back;
    ASSERT_EQ(searches.ReadSearch(&back), 0);
    EXPECT_EQ(back, (SearchRecord{1, DbDateTime{2024, 5, 6, 7, 8, 9}, QStringLiteral("条件'1"), 3, 4}));
}

TEST_F(TreeTablesInPool, LookupsFindOrAddPaths)
{
    CTreeNodeLookup lookup(1, dir.chopped(1), &pool);

    const QString names[5] = {QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("X"), QString()};
    qint32 levelNos[5] = {-5, -5, -5, -5, -5};
    qint32 added = 0;
    QList<CategoryNodeRecord> addedNodes;
    ASSERT_EQ(lookup.FindCategoryNode(names, levelNos, &added, &addedNodes), 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(QList<qint32>(levelNos, levelNos + 5), (QList<qint32>{1, 2, -5, -5, -5}));
    ASSERT_EQ(addedNodes.size(), 2);
    EXPECT_EQ(addedNodes[1], (CategoryNodeRecord{2, 1, 1, 1, QStringLiteral("B"), 1}));
    added = 0;
    addedNodes.clear();
    ASSERT_EQ(lookup.FindCategoryNode(names, levelNos, &added, &addedNodes), 1);  // found now, nothing added
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(addedNodes.isEmpty());
    const QString none[5];
    EXPECT_EQ(lookup.FindCategoryNode(none, levelNos), 0);

    qint32 id = 0;
    EXPECT_TRUE(lookup.FindPhotoPoint(QString(), &id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(pool.GetDatabaseCount(), 1);  // the empty name touched no database
    ASSERT_TRUE(lookup.FindPhotoPoint(QStringLiteral("P1"), &id, &added));
    EXPECT_EQ(id, 1);
    qint32 again = 0;
    ASSERT_TRUE(lookup.FindPhotoPoint(QStringLiteral("P1"), &again));
    EXPECT_EQ(again, 1);

    // The custom tree's levels are items 19, 18, 1, 2, 3.
    CustomNodePath path;
    ASSERT_EQ(lookup.FindCustomNode({{19, QStringLiteral("工種")}}, &path, &added), 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(path.deepestLevel, 0);
    EXPECT_EQ(path.levels[0], (CustomNodePath::Level{1, 19}));
    EXPECT_EQ(path.levels[1], (CustomNodePath::Level{-1, -1}));
    QList<CustomNodeRecord> customAdded;
    const QMap<qint32, QString> values = {{19, QStringLiteral("工種")}, {18, QStringLiteral("種別")}, {1, QString()}, {3, "z"}};
    ASSERT_EQ(lookup.FindCustomNode(values, &path, &added, &customAdded), 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(path.deepestLevel, 2);  // no value for item 2 ends the path at item 1
    EXPECT_EQ(path.levels[1], (CustomNodePath::Level{2, 18}));
    EXPECT_EQ(path.levels[2], (CustomNodePath::Level{3, 1}));
    ASSERT_EQ(customAdded.size(), 2);
    EXPECT_EQ(customAdded[0].ParentFolderNo, 1);
    EXPECT_EQ(customAdded[1].Properties, CTreeCustomTable::kDefaultProperties);
    ASSERT_EQ(lookup.FindCustomNode(values, &path, &added), 1);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(path.levels[2], (CustomNodePath::Level{3, 1}));
    ASSERT_EQ(lookup.FindCustomNode({{18, "x"}}, &path, &added), 1);
    EXPECT_EQ(path.deepestLevel, 0);
    EXPECT_EQ(path.levels[0], (CustomNodePath::Level{-1, -1}));
}

// A classification table that cannot be searched is a failure: no folder number is handed on
// and nothing is added in its place.
TEST_F(TreeTablesInPool, CategoryLookupFailsOnAnUnreadableTable)
{
    struct Case {
        const char* name;
        bool keepNumberColumn;  // the table is made again with FolderNo alone
    };
    const Case cases[] = {
        {"table missing", false},
        {"table with its columns missing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("damaged%1/").arg(int(&c - cases)));
        QDir().mkpath(folder);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(folder), 1);
        {
            db::Database d;
            d.open(folder + QStringLiteral("TreeFrm.mdb"));
            d.dropTable(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"));
            if (c.keepNumberColumn) {
                db::TableDef t(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"));
                t.appendField({QStringLiteral("FolderNo"), db::FieldType::Long});
                d.createTable(t);
            }
        }
        CDaoDatabasePool own;
        ASSERT_EQ(own.OpenWorkspace(), 0);
        CTreeNodeLookup lookup(1, folder, &own);
        const QString names[5] = {QStringLiteral("A"), QStringLiteral("B")};
        qint32 numbers[5] = {-5, -5, -5, -5, -5};
        qint32 added = 0;
        EXPECT_EQ(lookup.FindCategoryNode(names, numbers, &added), 0);
        EXPECT_EQ(QList<qint32>(numbers, numbers + 5), (QList<qint32>{-5, -5, -5, -5, -5}));
        EXPECT_EQ(added, 0);
    }
}

TEST_F(TreeTablesInPool, SaveReopenAndRollback)
{
    {
        CTreeCategoryTable t;
        attach(t, "TreeFrm.mdb");
        CategoryNodeRecord n{0, 0, 0, -1, QStringLiteral("saved"), 1};
        ASSERT_EQ(t.AddNode(&n), 0);
        ASSERT_EQ(pool.CommitAll(), 0);
        CategoryNodeRecord m{0, 0, 0, -1, QStringLiteral("dropped"), 1};
        ASSERT_EQ(t.AddNode(&m), 0);
        ASSERT_EQ(t.RenameNode(n.FolderNo, QStringLiteral("renamed")), 0);
        ASSERT_EQ(pool.RollbackAll(), 0);
        CategoryNodeRecord back;
        back.FolderNo = n.FolderNo;
        ASSERT_EQ(t.OpenNode(QString(), &back), 0);
        EXPECT_EQ(back, n);  // exactly the last save
        QList<qint32> top;
        ASSERT_EQ(t.ListChildren(0, &top), 0);
        EXPECT_EQ(top, QList<qint32>{n.FolderNo});
    }
    ASSERT_EQ(pool.CloseAll(), 0);
    const auto saved = treeRows(dir + "TreeFrm.mdb", "SELECT * FROM TBL_PHOTO_MNG_TREE_CATEGORY");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], (QList<QVariant>{1, 0, 0, 1, QStringLiteral("saved"), 1}));
}

TEST(TreeDatabases, PhotoDatabaseGetsTheStandardsNewItemColumns)
{
    const QString dir = albumFolder();
    itemdb::ItemDb first(QStringLiteral("stdA"), QStringLiteral("A"));
    first.add(itemdb::item(4, 1, QStringLiteral("写真タイトル")));
    first.close();
    ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, first.folder(), QStringLiteral("A")), 1);
    itemdb::ItemDb second(QStringLiteral("stdB"), QStringLiteral("B"));
    second.add(itemdb::item(4, 1, QStringLiteral("写真タイトル")));
    second.add(itemdb::item(1017, 1, QStringLiteral("新しい項目")));
    second.close();
    ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, second.folder(), QStringLiteral("B")), 1);
    db::Database d;
    d.open(dir + "Photo.mdb", db::Database::ReadOnly);
    const db::TableDef main = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
    EXPECT_GE(main.fieldIndex(QStringLiteral("ID_4")), 0);
    EXPECT_GE(main.fieldIndex(QStringLiteral("ID_1017")), 0);
    d.close();
    // A standard whose item database is missing: 0, and the file stays.
    EXPECT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, first.folder(), QStringLiteral("Missing")), 0);
    EXPECT_TRUE(QFile::exists(dir + "Photo.mdb"));
}

#include "programfolder.h"

// Every shipped standard edition: a new album gets all seven work databases' photo and tree
// files, and Photo.mdb gets a column for each of the standard's photo items in TBL_PHOTO_MAIN.
TEST(TreeDatabases, NewAlbumForEachShippedEdition)
{
    TestEnv::seedProgramFolder();
    const QString rel = QStringLiteral("XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/");
    for (const QString year : {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")}) {
        SCOPED_TRACE(year.toStdString());
        QString base = ProgramFolder();
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        const QString standardFolder = base + rel + year;
        const QString name = QStringLiteral("デジタル写真管理情報基準") + year;
        const QString dir = path(QStringLiteral("album-") + year + QLatin1Char('/'));
        QDir().mkpath(dir);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(dir, standardFolder, name), 1);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(dir), 1);
        const auto items = treeRows(standardFolder + QLatin1Char('/') + name + QStringLiteral(".MDB"),
                                "SELECT ItemID FROM TBL_FORMAT_CATEGORY WHERE InformationCategory = 1 AND "
                                "DBTableName = 'TBL_PHOTO_MAIN'");
        ASSERT_FALSE(items.isEmpty());
        db::Database d;
        d.open(dir + "Photo.mdb", db::Database::ReadOnly);
        const db::TableDef main = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
        for (const auto& r : items) EXPECT_GE(main.fieldIndex(QStringLiteral("ID_%1").arg(r[0].toInt())), 0) << r[0].toInt();
    }
}
