// The first fill of an album's custom tree from its classification tree and the custom folder
// properties, on a real album of each shipped edition through the pool.
#include "customtreesetup.h"
#include "photodatabase.h"
#include "pooledalbum.h"
#include "treecustomtable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sqlite3.h>

namespace {

using album::PooledAlbum;

const QString kCustom = QStringLiteral("CustomTree.mdb");
const QString kCategory = QStringLiteral("TreeFrm.mdb");

// The custom tree as rows "FolderNo ParentFolderNo ViewOder Name Attribute P1..P10".
QStringList customRows(const PooledAlbum& a)
{
    QStringList out;
    auto rs = a.database(kCustom)->openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MNG_TREE_CUSTOM ORDER BY FolderNo"),
                                                 db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) {
        QStringList f;
        for (const char* c : {"FolderNo", "ParentFolderNo", "ViewOder", "Name", "Attribute"}) f << rs->value(QLatin1String(c)).toString();
        for (int k = 1; k <= 10; ++k) f << rs->value(QStringLiteral("Property%1").arg(k)).toString();
        out << f.join(u' ');
    }
    return out;
}

// An album without a custom tree: three classification folders and three photos, saved.
void makeOldAlbum(PooledAlbum& a)
{
    a.reopen();
    ASSERT_TRUE(QFile::remove(a.folder() + kCustom));
    const QList<std::tuple<int, int, int, int, const char*>> folders = {
        {1, 0, 0, 1, "工事"}, {2, 1, 1, 1, "土工"}, {3, 1, 1, 2, "舗装工"}};
    for (const auto& [no, level, parent, view, name] : folders)
        a.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                 {{QStringLiteral("FolderNo"), no}, {QStringLiteral("LevelCode"), level}, {QStringLiteral("ParentFolderNo"), parent},
                  {QStringLiteral("ViewOder"), view}, {QStringLiteral("Name"), QString::fromUtf8(name)}, {QStringLiteral("Attribute"), 1}},
                 kCategory);
    a.addPhoto(1, {{QStringLiteral("FolderIDAssort"), 2}, {QStringLiteral("PrePhotoID"), -1}, {QStringLiteral("NextPhotoID"), 3},
                   {QStringLiteral("FolderIDCustom"), -10}, {QStringLiteral("PrePhotoIDCustom"), -2}, {QStringLiteral("NextPhotoIDCustom"), -2}});
    a.addPhoto(3, {{QStringLiteral("FolderIDAssort"), 2}, {QStringLiteral("PrePhotoID"), 1}, {QStringLiteral("NextPhotoID"), -1},
                   {QStringLiteral("FolderIDCustom"), -10}, {QStringLiteral("PrePhotoIDCustom"), -2}, {QStringLiteral("NextPhotoIDCustom"), -2}});
    a.addPhoto(2, {{QStringLiteral("FolderIDAssort"), 3}, {QStringLiteral("PrePhotoID"), -1}, {QStringLiteral("NextPhotoID"), -1},
                   {QStringLiteral("FolderIDCustom"), -10}, {QStringLiteral("PrePhotoIDCustom"), -2}, {QStringLiteral("NextPhotoIDCustom"), -2}});
    ASSERT_EQ(a.pool()->CommitAll(), 0);
}

const QStringList kFilled = {
    QStringLiteral("0 -10 1  1 19 18 1 2 3 -1 -1 -1 -1 -1"),
    QStringLiteral("1 0 1 工事 1 19 18 1 2 3 -1 -1 -1 -1 -1"),
    QStringLiteral("2 1 1 土工 1 19 18 1 2 3 -1 -1 -1 -1 -1"),
    QStringLiteral("3 1 2 舗装工 1 19 18 1 2 3 -1 -1 -1 -1 -1"),
};

QList<qint32> customColumns(const PooledAlbum& a)
{
    QList<qint32> out;
    auto rs = a.database()->openRecordset(QStringLiteral("SELECT FolderIDCustom, PrePhotoIDCustom, NextPhotoIDCustom FROM "
                                                         "TBL_PHOTO_MAIN ORDER BY PhotoID"),
                                          db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toInt() << rs->value(1).toInt() << rs->value(2).toInt();
    return out;
}

}  // namespace

TEST(CustomTreeSetup, FirstFillCopiesTheClassificationTreeOnce)
{
    const QList<qint32> filledColumns = {2, -1, 3, 3, -1, -1, 2, 1, -1};
    const QList<qint32> unfilledColumns = {-10, -2, -2, -10, -2, -2, -10, -2, -2};
    for (const QString& edition : album::kIssueYears) {
        SCOPED_TRACE(edition.toStdString());
        PooledAlbum a(edition);
        ASSERT_TRUE(a.ok());
        makeOldAlbum(a);

        EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder()), 1);
        EXPECT_EQ(customRows(a), kFilled);
        EXPECT_EQ(customColumns(a), filledColumns);

        // Filled once: a second opening leaves the user's tree as it is.
        a.database(kCustom)->execute(QStringLiteral("UPDATE TBL_PHOTO_MNG_TREE_CUSTOM SET Name = 'mine' WHERE FolderNo = 3"));
        EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder()), 1);
        EXPECT_EQ(customRows(a).value(3).section(u' ', 3, 3), QStringLiteral("mine"));

        // The fill is part of the unsaved work: a discard takes it back, and the next opening
        // fills again.
        ASSERT_EQ(a.pool()->RollbackAll(), 0);
        EXPECT_TRUE(customRows(a).isEmpty());
        EXPECT_EQ(customColumns(a), unfilledColumns);
        a.reopen();
        EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder()), 1);
        EXPECT_EQ(customRows(a), kFilled);
        EXPECT_EQ(customColumns(a), filledColumns);
        ASSERT_EQ(a.pool()->CommitAll(), 0);
        a.reopen();
        EXPECT_EQ(customRows(a), kFilled);
    }
}

TEST(CustomTreeSetup, FailedFillIsRetried)
{
    PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    makeOldAlbum(a);
    a.reopen();
    // The classification tree cannot be read: nothing is filled, 0.
    const QString tree = a.folder() + kCategory;
    ASSERT_TRUE(QFile::rename(tree, tree + QStringLiteral(".keep")));
    {
        QFile bad(tree);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder()), 0);
    EXPECT_TRUE(QFile::exists(a.folder() + kCustom));
    EXPECT_TRUE(customRows(a).isEmpty());
    // Once it can be read, the next opening fills the tree.
    a.reopen();
    ASSERT_TRUE(QFile::remove(tree));
    ASSERT_TRUE(QFile::rename(tree + QStringLiteral(".keep"), tree));
    EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder()), 1);
    EXPECT_EQ(customRows(a), kFilled);
}

TEST(CustomTreeSetup, AFolderThatWillNotCopyIsLeftOutAndReportedOnce)
{
    PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    makeOldAlbum(a);
    // A damaged classification tree without its key: folder number 2 twice. The custom tree
    // keeps its folder numbers unique, so the second one cannot be copied; its photos are in
    // the first.
    CDaoDatabase* trees = a.database(kCategory);
    const QString table = QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY");
    db::TableDef plain(table);
    // fields() is a member of the definition: it must outlive the loop.
    const db::TableDef keyed = trees->tableDef(table);
    for (db::FieldInfo f : keyed.fields()) {
        f.attributes = db::AttrUpdatable;
        plain.appendField(f);
    }
    trees->dropTable(table);
    trees->createTable(plain);
    const QList<std::tuple<int, int, int, int, const char*>> folders = {
        {1, 0, 0, 1, "工事"}, {2, 1, 1, 1, "土工"}, {3, 1, 1, 2, "舗装工"}, {2, 1, 1, 3, "重複"}, {4, 1, 1, 4, "基礎工"}, {5, 2, 4, 1, "下"}};
    for (const auto& [no, level, parent, view, name] : folders)
        a.insert(table,
                 {{QStringLiteral("FolderNo"), no}, {QStringLiteral("LevelCode"), level}, {QStringLiteral("ParentFolderNo"), parent},
                  {QStringLiteral("ViewOder"), view}, {QStringLiteral("Name"), QString::fromUtf8(name)}, {QStringLiteral("Attribute"), 1}},
                 kCategory);
    // Photos 4 and 5 in folder 4, 6 in folder 5 below it, 7 hidden from folder 4.
    const QList<std::tuple<int, int, int, int>> photos = {{4, 4, -1, 5}, {5, 4, 4, -1}, {6, 5, -1, -1}, {7, 4 | 0x40000000, -2, -2}};
    for (const auto& [id, folder, pre, next] : photos)
        a.addPhoto(id, {{QStringLiteral("FolderIDAssort"), folder}, {QStringLiteral("PrePhotoID"), pre}, {QStringLiteral("NextPhotoID"), next},
                        {QStringLiteral("FolderIDCustom"), -10}, {QStringLiteral("PrePhotoIDCustom"), -2}, {QStringLiteral("NextPhotoIDCustom"), -2}});
    ASSERT_EQ(a.pool()->CommitAll(), 0);
    // An earlier fill left the custom tree without its root, in a file that refuses folder 4.
    {
        CTreeCustomTable tree;
        tree.SetFolder(a.folder());
        ASSERT_EQ(tree.CreateCustomTreeFile(kCustom, false), 0);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((a.folder() + kCustom).toUtf8().constData(), &raw), SQLITE_OK);
    for (const char* when : {"INSERT", "UPDATE"})
        ASSERT_EQ(sqlite3_exec(raw,
                               QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON TBL_PHOTO_MNG_TREE_CUSTOM WHEN NEW.FolderNo = 4 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                   .arg(QLatin1String(when))
                                   .toUtf8()
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    sqlite3_close(raw);

    QList<CategoryNodeRecord> skipped;
    QList<qint32> unsorted;
    EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder(), &skipped, &unsorted), 1);
    QStringList left;
    for (const CategoryNodeRecord& r : std::as_const(skipped)) left << QString::number(r.FolderNo) + u' ' + r.Name;
    EXPECT_EQ(left, (QStringList{QStringLiteral("2 重複"), QStringLiteral("4 基礎工")}));
    EXPECT_EQ(unsorted, (QList<qint32>{4, 5, 6, 7}));
    EXPECT_EQ(customRows(a), kFilled + QStringList{QStringLiteral("5 4 1 下 1 19 18 1 2 3 -1 -1 -1 -1 -1")})
        << "folder 5 is copied but not shown below the missing folder";
    // Photos 4 to 6 follow each other in 未仕分け; 7 is hidden from it.
    EXPECT_EQ(customColumns(a), (QList<qint32>{2, -1, 3, 3, -1, -1, 2, 1, -1, -1, -1, 5, -1, 4, 6, -1, 5, -1,
                                               CPhotoDataBase::HiddenFolderValue(-1), -2, -2}));
    // The tree is there: the next opening neither fills again nor reports again.
    EXPECT_EQ(CCustomTreeSetup::EnsureCustomTree(a.folder(), &skipped, &unsorted), 1);
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_TRUE(unsorted.isEmpty());
    EXPECT_EQ(customColumns(a).mid(9, 9), (QList<qint32>{-1, -1, 5, -1, 4, 6, -1, 5, -1}));
}

TEST(CustomTreeSetup, FolderPropertiesOfEveryFolder)
{
    PooledAlbum a(album::kIssueYears.first());
    ASSERT_TRUE(a.ok());
    a.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM"),
             {{QStringLiteral("FolderNo"), 5}, {QStringLiteral("ParentFolderNo"), 0}, {QStringLiteral("ViewOder"), 1},
              {QStringLiteral("Name"), QStringLiteral("F")}, {QStringLiteral("Property10"), 77}},
             kCustom);
    EXPECT_EQ(CCustomTreeSetup::SetCustomFolderProperties(a.folder(), {19, 18, 1, 2, 3, 5, -1, -1, -1}), 0);
    EXPECT_EQ(customRows(a), (QStringList{QStringLiteral("0 -10 1  1 19 18 1 2 3 5 -1 -1 -1 -1"),
                                          QStringLiteral("5 0 1 F  19 18 1 2 3 5 -1 -1 -1 77")}));
    EXPECT_EQ(CCustomTreeSetup::SetCustomFolderProperties(a.folder(), {}), DAO_NULL_ARGUMENT);
    EXPECT_EQ(CCustomTreeSetup::SetCustomFolderProperties(TestEnv::root() + QStringLiteral("/none"), {1}), DAO_OPEN_FAILED);
}
