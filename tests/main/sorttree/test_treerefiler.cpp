// Photos filed again in the other sorting trees: photos taken out of the trash by a drop on a
// location, and the custom-tree grouping by the nine key values; the other pane takes the new
// folders at once.
#include "atreeview.h"
#include "categorytreemode.h"
#include "customtreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "pointtreemode.h"
#include "sorttreefixture.h"
#include "treerefiler.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItem>

using namespace sorttest;

namespace {

class Refiling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.ok());
        // The custom tree's root row: level 0 follows item 19, level 1 item 18.
        work.database(QStringLiteral("CustomTree.mdb"))
            ->execute(QStringLiteral("UPDATE TBL_PHOTO_MNG_TREE_CUSTOM SET Property1 = 19, Property2 = 18, Property3 = -1 WHERE FolderNo = 0"));
        work.doc.SetScreenMode(2);
        work.doc.SetShownSortRows(2);
        const int modes[2] = {kPointMode, kCategoryMode};
        for (int pane = 0; pane < 2; ++pane) {
            work.doc.SetPaneTreeModeOf(pane, modes[pane]);
            views[pane].SetDocument(&work.doc);
            views[pane].SetPaneIndex(pane);
            work.doc.SetSortPaneWindows(pane, &views[pane], nullptr);
            views[pane].OnInitialUpdate();
        }
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    void TearDown() override { MessageBoxScript::clear(); }
    void setValues(qint32 photo, const QVariantMap& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 = ? WHERE PhotoID = ?").arg(it.key()), {it.value(), photo});
    }
    QVariant column(qint32 photo, const char* name)
    {
        return work.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(name)), {photo});
    }
    // The custom folder a photo is filed in, as the path of names from the top.
    QString customPath(qint32 photo)
    {
        QStringList names;
        for (qint32 id = column(photo, "FolderIDCustom").toInt(); id > 0;) {
            names.prepend(work.scalar(QStringLiteral("SELECT Name FROM TBL_PHOTO_MNG_TREE_CUSTOM WHERE FolderNo = ?"), {id},
                                      QStringLiteral("CustomTree.mdb"))
                              .toString());
            id = work.scalar(QStringLiteral("SELECT ParentFolderNo FROM TBL_PHOTO_MNG_TREE_CUSTOM WHERE FolderNo = ?"), {id},
                             QStringLiteral("CustomTree.mdb"))
                     .toInt();
        }
        return names.join(u'/');
    }

    SortTreeWork work;
    CATreeView views[2];
};
}  // namespace

TEST_F(Refiling, APhotoOutOfTheTrashIsFiledInEveryTree)
{
    // The photo in the trash names a classification and a location that have no folders yet.
    setValues(5, {{"ID_19", QStringLiteral("工種B")}, {"ID_18", QStringLiteral("区分Q")}, {"ID_5", QStringLiteral("P7")}});
    work.doc.SetDragSourceFolder(kTrashFolder);
    TreeFolderItem p1;
    ASSERT_TRUE(views[0].Tree()->PointMode()->Map().Lookup(1, p1));
    EXPECT_EQ(views[0].Tree()->DropPhotos(p1.hItem, QStringLiteral("5,"), 0), 1);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    // The location is the drop's; the classification folder is made and shown in the other pane at once.
    EXPECT_EQ(column(5, "FolderIDPosition").toInt(), 1);
    EXPECT_EQ(column(5, "ID_5").toString(), QStringLiteral("P1"));
    const qint32 category = column(5, "FolderIDAssort").toInt();
    EXPECT_GT(category, 3);
    EXPECT_EQ(shape(views[1].Tree()->CategoryMode()->RootItem()), QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X],工種B[区分Q]]"));
    TreeFolderItem made;
    ASSERT_TRUE(views[1].Tree()->CategoryMode()->Map().Lookup(category, made));
    EXPECT_EQ(made.PhotoCount, 1);
    EXPECT_EQ(column(5, "FolderIDDate").toInt(), 0);
    EXPECT_EQ(customPath(5), QStringLiteral("工種B/区分Q"));
}

TEST_F(Refiling, CustomGroupsKeepValuesWithCommasApart)
{
    // Joined without their lengths, "A,B" + "" and "A" + "B," would read alike.
    setValues(1, {{"ID_19", QStringLiteral("A,B")}, {"ID_18", QString()}});
    setValues(2, {{"ID_19", QStringLiteral("A")}, {"ID_18", QStringLiteral("B,")}});
    setValues(3, {{"ID_19", QStringLiteral("A")}, {"ID_18", QStringLiteral("B,")}});
    // Photo 6 has no classification: it belongs to 未仕分け of the custom tree.
    setValues(6, {{"ID_19", QString()}, {"ID_18", QString()}});
    CTreeRefiler refiler(views[0].Tree(), views[0].Tree()->Photos());
    EXPECT_EQ(refiler.RefileToCustomTree({1, 2, 3, 6}), 1);
    EXPECT_EQ(customPath(1), QStringLiteral("A,B"));
    EXPECT_EQ(customPath(2), QStringLiteral("A/B,"));
    EXPECT_EQ(column(3, "FolderIDCustom"), column(2, "FolderIDCustom"));
    EXPECT_EQ(column(6, "FolderIDCustom").toInt(), -1);
    // Renaming a location re-files the photos that carried it, but not those in the trash.
    setValues(5, {{"ID_5", QStringLiteral("P1")}, {"ID_19", QStringLiteral("Z")}});
    setValues(1, {{"ID_5", QStringLiteral("P1")}, {"ID_19", QStringLiteral("Y")}});
    TreeFolderItem p1;
    ASSERT_TRUE(views[0].Tree()->PointMode()->Map().Lookup(1, p1));
    views[0].Tree()->setCurrentItem(p1.hItem);
    EXPECT_EQ(views[0].Tree()->PointMode()->RenameFolder(QStringLiteral("P8")), 1);
    EXPECT_EQ(customPath(1), QStringLiteral("Y"));
    EXPECT_EQ(column(5, "FolderIDCustom").toInt(), -2);
    EXPECT_EQ(column(5, "ID_5").toString(), QStringLiteral("P8"));
}
