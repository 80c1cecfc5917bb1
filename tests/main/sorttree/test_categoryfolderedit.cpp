// Renaming and deleting classification folders as tables of (tree before, command, tree after,
// rows after); a database that refuses leaves tree, folders and photos as they were.
#include "atreeview.h"
#include "categorytreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sorttreefixture.h"
#include "treecommandids.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <functional>

using namespace sorttest;


// Every case builds its own work and view, so a dropped table never reaches the next case. A null
// tree means the tree must still equal kBefore; null folders, photos or message means that part is
// not compared.
TEST(CategoryFolderEdit, RenameAndDelete)
{
    struct Case {
        const char* name;
        qint32 folder;
        std::function<void(SortTreeWork&)> breakIt;  // makes a database refuse
        std::function<int(CATreeView&)> command;
        int result;
        const char* tree;
        const char* folders;  // Name of FolderNo 1, 2, 3 ("-" gone)
        const char* photos;   // FolderIDAssort/ID_18 of photos 1, 2, 3
        const char* message;
    };
    const QString kBefore = QStringLiteral("新規作成[未仕分け,ゴミ箱,工種A[区分X],工種B]");
    // The returned lambda keeps only the pointer, which is fine for the string literals passed
    // here. RenameFolder is called directly, without the name dialog.
    auto rename = [](const char* to) {
        return [to](CATreeView& v) { return v.Tree()->CategoryMode()->RenameFolder(QString::fromUtf8(to)); };
    };
    auto erase = [](CATreeView& v) { return v.Tree()->CategoryMode()->DeleteFolder(true); };
    // The photo table and the folder table are in different databases, so either side can be made
    // to fail while the other still works.
    auto dropPhotos = [](SortTreeWork& w) { w.database()->dropTable(QStringLiteral("TBL_PHOTO_MAIN")); };
    auto dropFolders = [](SortTreeWork& w) {
        w.database(QStringLiteral("TreeFrm.mdb"))->dropTable(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"));
    };
    // Renaming folder 2 also rewrites ID_18 of photos 1 and 2, which are filed in it; photo 3 is
    // in folder 1 and its ID_18 stays empty. Deleting folder 1 takes its child 2 along, and all
    // three photos end with FolderIDAssort -1 and an empty ID_18. When the photo table is gone,
    // the folder rows must be unchanged as well.
    const Case cases[] = {
        {"rename", 2, nullptr, rename("区分Y"), 1, "新規作成[未仕分け,ゴミ箱,工種A[区分Y],工種B]", "工種A,区分Y,工種B",
         "2/区分Y,2/区分Y,1/", nullptr},
        {"same name", 3, nullptr, rename("工種A"), 0, nullptr, "工種A,区分X,工種B", "2/区分X,2/区分X,1/", "同一名称が存在します"},
        {"photos refuse rename", 2, dropPhotos, rename("区分Y"), 0, nullptr, "工種A,区分X,工種B", nullptr,
         "データベース更新処理に失敗しました(AllUpdateAssortFolderName)"},
        {"delete", 1, nullptr, erase, 1, "新規作成[未仕分け,ゴミ箱,工種B]", "-,-,工種B", "-1/,-1/,-1/", nullptr},
        {"folders refuse delete", 1, dropFolders, erase, 0, nullptr, nullptr, "2/区分X,2/区分X,1/",
         "データベース更新処理に失敗しました(DEL)"},
        {"photos refuse delete", 1, dropPhotos, erase, 0, nullptr, "工種A,区分X,工種B", nullptr,
         "データベース更新処理に失敗しました(DEL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SortTreeWork work;
        ASSERT_TRUE(work.ok());
        CATreeView view;
        view.SetDocument(&work.doc);
        view.OnInitialUpdate();
        TreeFolderItem r;
        // Both commands take no folder number and work on the current item, so the folder has to
        // be selected first.
        ASSERT_TRUE(view.Tree()->CategoryMode()->Map().Lookup(c.folder, r));
        view.Tree()->setCurrentItem(r.hItem);
        // The table is dropped only after the tree is built and the folder selected; earlier,
        // there would be no folder to look up.
        if (c.breakIt) c.breakIt(work);
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        EXPECT_EQ(c.command(view), c.result);
        // Taken as a copy, since the script is cleared before the texts are compared.
        const QList<ShownMessage> shown = MessageBoxScript::shown();
        MessageBoxScript::clear();
        EXPECT_EQ(shape(view.Tree()->topLevelItem(0)), c.tree ? QString::fromUtf8(c.tree) : kBefore);
        if (c.message) {
            ASSERT_FALSE(shown.isEmpty());
            // Only the last message is compared; others may come before it.
            EXPECT_EQ(shown.last().text, QString::fromUtf8(c.message));
        }
        if (c.folders) {
            QStringList names;
            for (int no = 1; no <= 3; ++no) {
                const QVariant v = work.scalar(QStringLiteral("SELECT Name FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE FolderNo = ?"), {no},
                                               QStringLiteral("TreeFrm.mdb"));
                // A deleted folder has no row, so its query gives a null value.
                names << (v.isNull() ? QStringLiteral("-") : v.toString());
            }
            EXPECT_EQ(names.join(u','), QString::fromUtf8(c.folders));
        }
        // Left out where the photo table itself was dropped, as there is nothing left to query.
        if (c.photos) {
            QStringList rows;
            for (int id = 1; id <= 3; ++id)
                rows << work.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString() +
                            u'/' + work.scalar(QStringLiteral("SELECT ID_18 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString();
            EXPECT_EQ(rows.join(u','), QString::fromUtf8(c.photos));
        }
    }
}
