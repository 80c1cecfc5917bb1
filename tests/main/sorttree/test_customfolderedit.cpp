// The custom tree's folder commands and photo drops on the hand-filed work, as tables of (command,
// tree after, rows after, photos after); a database that refuses leaves tree, folders and photos
// as they were and says so.
#include "atreeview.h"
#include "categorytreemode.h"
#include "customtreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photomoveconfirmdlg.h"
#include "sortfoldersettingsdlg.h"
#include "sorttreefixture.h"
#include "treecommandids.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <functional>

using namespace sorttest;


namespace {
// The custom folders 現場A (10, items 19, 18, 1 on levels 0-2) and 詳細 (11 below it) with
// photos whose values follow them: 1, 2 and 6 in 現場A, 3 in 詳細, 4 in 未仕分け, 5 in the trash.
class CustomWork : public SortTreeWork {
public:
    CustomWork()
    {
        auto set = [&](int id, const char* column, const char* value) {
            database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 = ? WHERE PhotoID = ?").arg(QLatin1String(column)),
                                {QString::fromUtf8(value), id});
        };
        for (int id : {1, 2, 3, 6}) set(id, "ID_19", "現場A");
        for (int id : {1, 2, 6}) set(id, "ID_18", "");
        set(3, "ID_18", "詳細");
        set(3, "ID_1", "杭工");
        set(4, "ID_1", "杭工");
        set(4, "ID_19", "");
        view.SetDocument(&doc);
        view.OnInitialUpdate();
        view.ChangeTreeMode(kCustomMode);
    }
    CCustomTreeMode* custom() const { return view.Tree()->CustomMode(); }
    void select(qint32 folder)
    {
        TreeFolderItem r;
        ASSERT_TRUE(custom()->Map().Lookup(folder, r)) << folder;
        view.Tree()->setCurrentItem(r.hItem);
    }
    std::string tree() const { return shape(custom()->RootItem()).toStdString(); }
    // "FolderNo:Name:Property1-Property3" of every row below the root, by FolderNo.
    std::string rows() const
    {
        QStringList out;
        auto rs = database(QStringLiteral("CustomTree.mdb"))
                      ->openRecordset(QStringLiteral("SELECT FolderNo, ParentFolderNo, Name, Property1, Property2, Property3 FROM "
                                                     "TBL_PHOTO_MNG_TREE_CUSTOM WHERE FolderNo > 0 ORDER BY FolderNo"),
                                      db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext())
            out << QStringLiteral("%1<%2:%3:%4,%5,%6")
                       .arg(rs->value(0).toInt())
                       .arg(rs->value(1).toInt())
                       .arg(rs->value(2).toString())
                       .arg(rs->value(3).toInt())
                       .arg(rs->value(4).toInt())
                       .arg(rs->value(5).toInt());
        return out.join(u' ').toStdString();
    }
    // "FolderIDCustom/ID_19/ID_18/ID_1" of the photos.
    std::string photos(std::initializer_list<int> ids) const
    {
        QStringList out;
        for (int id : ids) {
            QStringList v;
            for (const char* c : {"FolderIDCustom", "ID_19", "ID_18", "ID_1"})
                v << scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(c)), {id}).toString();
            out << v.join(u'/');
        }
        return out.join(u',').toStdString();
    }
    std::string lastMessage() const
    {
        const QList<ShownMessage> shown = MessageBoxScript::shown();
        return shown.isEmpty() ? std::string() : shown.last().text.toStdString();
    }

    CATreeView view;
};

const char* const kTree = "新規作成[未仕分け,ゴミ箱,現場A[詳細]]";
const char* const kRows = "10<0:現場A:19,18,1 11<10:詳細:19,18,1";
const char* const kPhotos = "10/現場A//,11/現場A/詳細/杭工,-1///杭工";  // photos 1, 3, 4

void dropTable(CustomWork& w, const char* file, const char* table)
{
    w.database(QString::fromLatin1(file))->dropTable(QString::fromLatin1(table));
}

struct MessageScope {
    MessageScope()
    {
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    ~MessageScope() { MessageBoxScript::clear(); }
};
}  // namespace

TEST(CustomFolderEdit, CommandsChangeTableTreeAndPhotosTogether)
{
    struct Case {
        const char* name;
        qint32 folder;
        std::function<void(CustomWork&)> breakIt;
        std::function<int(CCustomTreeMode*)> command;
        int result;
        const char* tree;    // null: unchanged
        const char* rows;    // null: unchanged
        const char* photos;  // photos 1, 3, 4; null: unchanged
        const char* message;
    };
    auto rename = [](const char* to) { return [to](CCustomTreeMode* m) { return m->RenameFolder(QString::fromUtf8(to)); }; };
    auto add = [](const char* name, std::array<qint32, 9> links) {
        return [name, links](CCustomTreeMode* m) { return m->AddFolder(QString::fromUtf8(name), links, true); };
    };
    auto erase = [](CCustomTreeMode* m) { return m->DeleteFolder(false); };
    static const QByteArray kLong(256, 'x');
    const Case cases[] = {
        {"rename writes the photos' values", 11, nullptr, rename("概要"), 1, "新規作成[未仕分け,ゴミ箱,現場A[概要]]",
         "10<0:現場A:19,18,1 11<10:概要:19,18,1", "10/現場A//,11/現場A/概要/杭工,-1///杭工", nullptr},
        {"rename to its own name", 11, nullptr, rename("詳細"), 0, nullptr, nullptr, nullptr, "同一名称が存在します。"},
        {"rename over 255 bytes", 11, nullptr, rename(kLong.constData()), 0, nullptr, nullptr, nullptr,
         "有効文字数を越えています。"},
        // The photos refuse: the folder keeps its old name in the table too.
        {"rename, photos refuse", 11, [](CustomWork& w) { dropTable(w, "Photo.mdb", "TBL_PHOTO_MAIN"); }, rename("概要"), 0, nullptr,
         nullptr, "", "データベース更新処理に失敗しました(AllUpdateCustomFolderName)"},
        {"add below a folder", 11, nullptr, add("第2", {19, 18, 1, -1, -1, -1, -1, -1, -1}), 1,
         "新規作成[未仕分け,ゴミ箱,現場A[詳細[第2]]]", "10<0:現場A:19,18,1 11<10:詳細:19,18,1 12<11:第2:19,18,1", nullptr, nullptr},
        {"add below the root", 0, nullptr, add("現場B", {19, 18, 1, -1, -1, -1, -1, -1, -1}), 1,
         "新規作成[未仕分け,ゴミ箱,現場A[詳細],現場B]", "10<0:現場A:19,18,1 11<10:詳細:19,18,1 12<0:現場B:19,18,1", nullptr, nullptr},
        {"add a sibling's name", 0, nullptr, add("現場A", {19, 18, 1, -1, -1, -1, -1, -1, -1}), 0, nullptr, nullptr, nullptr,
         "同一名称が存在します。"},
        {"add below 未仕分け", -1, nullptr, add("x", {19, 18, 1, -1, -1, -1, -1, -1, -1}), 0, nullptr, nullptr, nullptr, nullptr},
        // Deleting 詳細 moves photo 3 up to 現場A and empties the values of levels 1 and 2.
        {"delete a second-level folder", 11, nullptr, erase, 1, "新規作成[未仕分け,ゴミ箱,現場A]", "10<0:現場A:19,18,1",
         "10/現場A//,10/現場A//,-1///杭工", nullptr},
        {"delete a first-level folder", 10, nullptr, erase, 1, "新規作成[未仕分け,ゴミ箱]", "", "-1///,-1///,-1///杭工", nullptr},
        {"delete, photos refuse", 10, [](CustomWork& w) { dropTable(w, "Photo.mdb", "TBL_PHOTO_MAIN"); }, erase, 0, nullptr, nullptr, "",
         "データベース更新処理に失敗しました(DEL)"},
        {"delete, the classification tree refuses", 11,
         [](CustomWork& w) { dropTable(w, "TreeFrm.mdb", "TBL_PHOTO_MNG_TREE_CATEGORY"); }, erase, 0, nullptr, nullptr, nullptr,
         "データベース更新処理に失敗しました(DEL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomWork work;
        ASSERT_TRUE(work.ok());
        work.select(c.folder);
        if (c.breakIt) c.breakIt(work);
        MessageScope messages;
        EXPECT_EQ(c.command(work.custom()), c.result);
        EXPECT_EQ(work.tree(), std::string(c.tree ? c.tree : kTree));
        EXPECT_EQ(work.rows(), std::string(c.rows ? c.rows : kRows));
        if (!c.photos || *c.photos) EXPECT_EQ(work.photos({1, 3, 4}), std::string(c.photos ? c.photos : kPhotos));
        EXPECT_EQ(work.lastMessage(), std::string(c.message ? c.message : ""));
    }
}

TEST(CustomFolderEdit, DeletedClassificationValuesRefileThePhotos)
{
    CustomWork work;
    ASSERT_TRUE(work.ok());
    work.select(11);
    MessageScope messages;
    ASSERT_EQ(work.custom()->DeleteFolder(false), 1);
    // Photo 3 kept only 現場A: it is filed in the classification folder of that name, made for it.
    const qint32 folder = work.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = 3")).toInt();
    EXPECT_EQ(work.scalar(QStringLiteral("SELECT Name FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE FolderNo = ?"), {folder},
                          QStringLiteral("TreeFrm.mdb"))
                  .toString(),
              QStringLiteral("現場A"));
}

TEST(CustomFolderEdit, NewLinksRebuildTheBranchFromThePhotosValues)
{
    MessageScope messages;
    {
    CustomWork work;
    ASSERT_TRUE(work.ok());
    work.select(10);
    // Level 1 is linked to 工種 (1) instead of 写真区分 (18): 詳細 has no 工種 value and vanishes;
    // photo 3 goes to the new folder 杭工 that its value names; photos 1 and 2 stay in 現場A.
    ASSERT_EQ(work.custom()->SetLevelLinks({19, 1, -1, -1, -1, -1, -1, -1, -1}), 1);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[杭工]]"));
    EXPECT_EQ(work.rows(), std::string("10<0:現場A:19,1,-1 11<10:杭工:19,1,-1"));
    EXPECT_EQ(work.photos({1, 3}), std::string("10/現場A//,11/現場A/詳細/杭工"));

    // The old layout back: the folder of photo 3's 写真区分 is made again below 現場A.
    ASSERT_EQ(work.custom()->SetLevelLinks({19, 18, 1, -1, -1, -1, -1, -1, -1}), 1);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[詳細[杭工]]]"));
    EXPECT_EQ(work.photos({3}), std::string("12/現場A/詳細/杭工"));

    }
    // A refusing photo table leaves everything as it was.
    CustomWork broken;
    broken.select(10);
    dropTable(broken, "Photo.mdb", "TBL_PHOTO_MAIN");
    EXPECT_EQ(broken.custom()->SetLevelLinks({19, 1, -1, -1, -1, -1, -1, -1, -1}), 0);
    EXPECT_EQ(broken.tree(), std::string(kTree));
    EXPECT_EQ(broken.rows(), std::string(kRows));
    EXPECT_EQ(broken.lastMessage(), std::string("データベース更新処理に失敗しました(SetLevelLinks)"));
}

// Among three or more first-level folders a move or a delete changes the tree, stores the whole
// new order and says nothing.
TEST(CustomFolderEdit, MovesAndDeletesAmongSeveralSiblingsKeepTheOrder)
{
    struct Case {
        const char* name;
        qint32 folder;
        std::function<void(CustomWork&)> command;
        const char* tree;
        const char* order;  // "Name:ViewOder" of the first-level rows, by ViewOder
    };
    auto run = [](int id) { return [id](CustomWork& w) { w.view.RunCommand(id); }; };
    auto erase = [](CustomWork& w) { EXPECT_EQ(w.custom()->DeleteFolder(false), 1); };
    const Case cases[] = {
        {"last one up", 13, run(ID_TREE_MOVE_UP), "新規作成[未仕分け,ゴミ箱,現場A[詳細],現場C,現場B[詳細]]", "現場A:1 現場C:2 現場B:3"},
        {"first one down", 10, run(ID_TREE_MOVE_DOWN), "新規作成[未仕分け,ゴミ箱,現場B[詳細],現場A[詳細],現場C]", "現場B:1 現場A:2 現場C:3"},
        {"middle one up", 12, run(ID_TREE_MOVE_UP), "新規作成[未仕分け,ゴミ箱,現場B[詳細],現場A[詳細],現場C]", "現場B:1 現場A:2 現場C:3"},
        {"delete the first", 10, erase, "新規作成[未仕分け,ゴミ箱,現場B[詳細],現場C]", "現場B:1 現場C:2"},
        {"delete the middle", 12, erase, "新規作成[未仕分け,ゴミ箱,現場A[詳細],現場C]", "現場A:1 現場C:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomWork work;
        ASSERT_TRUE(work.ok());
        MessageScope messages;
        work.select(kRootFolder);
        for (const char* name : {"現場B", "現場C"})
            ASSERT_EQ(work.custom()->AddFolder(QString::fromUtf8(name), {19, 18, 1, -1, -1, -1, -1, -1, -1}, false), 1);
        // The table's last row is no sibling of the moved or deleted folders.
        work.select(12);
        ASSERT_EQ(work.custom()->AddFolder(QStringLiteral("詳細"), {19, 18, 1, -1, -1, -1, -1, -1, -1}, false), 1);
        work.select(c.folder);
        c.command(work);
        EXPECT_EQ(work.lastMessage(), "");
        EXPECT_EQ(work.tree(), c.tree);
        QStringList order;
        auto rs = work.database(QStringLiteral("CustomTree.mdb"))
                      ->openRecordset(QStringLiteral("SELECT Name, ViewOder FROM TBL_PHOTO_MNG_TREE_CUSTOM WHERE ParentFolderNo = 0 AND "
                                                     "FolderNo > 0 ORDER BY ViewOder"),
                                      db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) order << QStringLiteral("%1:%2").arg(rs->value(0).toString()).arg(rs->value(1).toInt());
        EXPECT_EQ(order.join(u' ').toStdString(), c.order);
    }
}

TEST(CustomFolderEdit, CopyAndPasteABranch)
{
    CustomWork work;
    ASSERT_TRUE(work.ok());
    MessageScope messages;
    // A second first-level folder to paste into, linked like 現場A.
    work.select(kRootFolder);
    ASSERT_EQ(work.custom()->AddFolder(QStringLiteral("現場B"), {19, 18, 1, -1, -1, -1, -1, -1, -1}, false), 1);
    work.select(11);
    ASSERT_EQ(work.custom()->CopyFolder(), 1);
    work.select(12);
    EXPECT_EQ(work.custom()->PasteFolder(nullptr), 1);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[詳細],現場B[詳細]]"));
    // The copy is used up; a first-level folder and the root cannot take it.
    EXPECT_EQ(work.custom()->PasteFolder(nullptr), 0);
    work.select(10);
    work.custom()->CopyFolder();
    work.select(12);
    EXPECT_EQ(work.custom()->PasteFolder(nullptr), 0);
    // Into its own parent it needs a new name.
    work.select(11);
    work.custom()->CopyFolder();
    work.select(10);
    EXPECT_EQ(work.custom()->PasteFolder([](const QString&, QString* name) {
        *name = QStringLiteral("詳細2");
        return 1;
    }),
              1);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[詳細,詳細2],現場B[詳細]]"));
    // Photos are not copied.
    EXPECT_EQ(work.photos({3}), std::string("11/現場A/詳細/杭工"));
}

// The classification tree and the custom tree each keep their own copied folder: a 工種 copied
// after a custom folder leaves the custom copy to be pasted.
TEST(CustomFolderEdit, ACopiedClassificationFolderKeepsTheCopiedCustomFolder)
{
    CustomWork work;
    ASSERT_TRUE(work.ok());
    MessageScope messages;
    work.select(kRootFolder);
    ASSERT_EQ(work.custom()->AddFolder(QStringLiteral("現場B"), {19, 18, 1, -1, -1, -1, -1, -1, -1}, false), 1);
    work.select(11);
    ASSERT_EQ(work.custom()->CopyFolder(), 1);

    work.view.ChangeTreeMode(kCategoryMode);
    TreeFolderItem category;
    ASSERT_TRUE(work.view.Tree()->CategoryMode()->Map().Lookup(2, category));
    work.view.Tree()->setCurrentItem(category.hItem);
    ASSERT_EQ(work.view.Tree()->CategoryMode()->CopyFolder(), 1);

    work.view.ChangeTreeMode(kCustomMode);
    work.select(12);
    EXPECT_EQ(work.custom()->PasteFolder(nullptr), 1);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[詳細],現場B[詳細]]"));
    EXPECT_EQ(work.doc.GetTreeClipboard(kCategoryMode), 2) << "the classification copy went with the custom paste";
}

TEST(CustomFilingDrop, PhotosTakeTheFolderPathAsTheirValues)
{
    struct Case {
        const char* name;
        qint32 target;
        int moveMode;     // the preference; 2 asks
        int dialogAnswer; // -1 the question is declined
        qint32 dragSource;
        std::function<void(CustomWork&)> breakIt;
        const char* tree;
        const char* photos;  // photos 4 and 5
        const char* message;
    };
    const Case cases[] = {
        // Stored in 詳細: the linked level below it (工種) is emptied.
        {"store", 11, 0, -1, 10, nullptr, kTree, "11/現場A/詳細/,-2///", nullptr},
        // Distributed below 詳細 by its own 工種 value: the folder 杭工 is made.
        {"distribute", 11, 1, -1, 10, nullptr, "新規作成[未仕分け,ゴミ箱,現場A[詳細[杭工]]]", "12/現場A/詳細/杭工,-2///", nullptr},
        {"asked, distribute", 11, 2, 1, 10, nullptr, "新規作成[未仕分け,ゴミ箱,現場A[詳細[杭工]]]", "12/現場A/詳細/杭工,-2///", nullptr},
        {"asked, declined", 11, 2, -1, 10, nullptr, kTree, "-1///杭工,-2///", nullptr},
        {"root files into 未仕分け", kRootFolder, 2, -1, 10, nullptr, kTree, "-1///,-2///", nullptr},
        // A failing re-filing of the classification tree takes the whole drop back.
        {"classification refuses", 11, 0, -1, 10, [](CustomWork& w) { dropTable(w, "TreeFrm.mdb", "TBL_PHOTO_MNG_TREE_CATEGORY"); }, kTree,
         "-1///杭工,-2///", "データベース更新処理に失敗しました(DropPhotos)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomWork work;
        ASSERT_TRUE(work.ok());
        work.doc.SetPhotoMoveMode(c.moveMode);
        work.doc.SetDragSourceFolder(c.dragSource);
        int asked = 0;
        work.view.Tree()->SetDialogRunner([&](QDialog* d) {
            ++asked;
            if (c.dialogAnswer < 0) return int(QDialog::Rejected);
            auto* dlg = qobject_cast<CPhotoMoveConfirmDlg*>(d);
            const auto radios = dlg->findChildren<QRadioButton*>();
            radios.value(c.dialogAnswer)->setChecked(true);
            dlg->accept();
            return dlg->result();
        });
        if (c.breakIt) c.breakIt(work);
        MessageScope messages;
        TreeFolderItem r;
        ASSERT_TRUE(work.custom()->Map().Lookup(c.target, r));
        EXPECT_EQ(work.view.Tree()->DropPhotos(r.hItem, QStringLiteral("4,"), 0), c.message ? 0 : 1);
        EXPECT_EQ(asked, c.moveMode == 2 && c.target > 0 ? 1 : 0);
        EXPECT_EQ(work.tree(), std::string(c.tree));
        EXPECT_EQ(work.photos({4, 5}), std::string(c.photos));
        EXPECT_EQ(work.lastMessage(), std::string(c.message ? c.message : ""));
    }
}

TEST(CustomFilingDrop, TrashAndBackAgain)
{
    CustomWork work;
    ASSERT_TRUE(work.ok());
    MessageScope messages;
    TreeFolderItem trash, folder;
    ASSERT_TRUE(work.custom()->Map().Lookup(kTrashFolder, trash));
    ASSERT_TRUE(work.custom()->Map().Lookup(10, folder));
    ASSERT_EQ(work.view.Tree()->DropPhotos(trash.hItem, QStringLiteral("1,"), 0), 1);
    auto columns = [&](int id) {
        QStringList out;
        for (const char* c : {"FolderIDCustom", "FolderIDAssort", "FolderIDPosition", "FolderIDDate"})
            out << work.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(c)), {id}).toString();
        return out;
    };
    EXPECT_EQ(columns(1).join(u'/'), QStringLiteral("-2/-2/-2/-2"));
    EXPECT_EQ(work.custom()->Map().Find(kTrashFolder)->PhotoCount, 2);
    // Out of the trash onto 現場A: filed again in the classification, location and date trees.
    work.doc.SetDragSourceFolder(kTrashFolder);
    work.doc.SetPhotoMoveMode(0);
    ASSERT_EQ(work.view.Tree()->DropPhotos(folder.hItem, QStringLiteral("5,"), 0), 1);
    const QStringList back = columns(5);
    EXPECT_EQ(back.value(0), QStringLiteral("10"));
    EXPECT_GT(back.value(1).toInt(), 0);  // the classification folder 現場A
    EXPECT_EQ(back.value(2), QStringLiteral("-1"));
    EXPECT_EQ(back.value(3), QStringLiteral("0"));
}

TEST(CustomFolderEdit, DialogsThroughTheTreeCommandsAndTheOtherPane)
{
    CustomWork work;
    ASSERT_TRUE(work.ok());
    work.doc.SetScreenMode(2);
    work.doc.SetShownSortRows(2);
    CATreeView other;
    other.SetDocument(&work.doc);
    other.SetPaneIndex(1);
    work.doc.SetSortPaneWindows(0, &work.view, nullptr);
    work.doc.SetSortPaneWindows(1, &other, nullptr);
    other.OnInitialUpdate();
    other.ChangeTreeMode(kCustomMode);
    if (work.doc.GetPaneTreeModeOf(0) != kCustomMode) work.view.ChangeTreeMode(kCustomMode);
    MessageScope messages;
    QString typed;
    int runs = 0;
    work.view.Tree()->SetDialogRunner([&](QDialog* d) {
        ++runs;
        d->findChild<QLineEdit*>()->setText(typed);
        d->accept();
        return d->result();
    });
    auto otherTree = [&] { return shape(other.Tree()->CustomMode()->RootItem()).toStdString(); };

    work.select(11);
    typed = QStringLiteral("概要");
    work.view.RunCommand(ID_TREE_RENAME);
    EXPECT_EQ(work.lastMessage(), std::string());
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[概要]]"));
    EXPECT_EQ(otherTree(), work.tree());
    EXPECT_EQ(runs, 1);

    // 概要's next level is linked (工種): the settings dialog adds in its add mode.
    typed = QStringLiteral("杭工");
    work.view.RunCommand(ID_TREE_ADD_BELOW);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱,現場A[概要[杭工]]]"));
    EXPECT_EQ(otherTree(), work.tree());
    EXPECT_EQ(work.custom()->SelectedFolderId(), 12);
    EXPECT_EQ(work.doc.GetSelectedCustomValues(0),
              (QMap<qint32, QString>{{19, QStringLiteral("現場A")}, {18, QStringLiteral("概要")}, {1, QStringLiteral("杭工")}}));

    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    work.select(10);
    work.view.RunCommand(ID_TREE_DELETE);
    EXPECT_EQ(work.tree(), std::string("新規作成[未仕分け,ゴミ箱]"));
    EXPECT_EQ(otherTree(), work.tree());
}
