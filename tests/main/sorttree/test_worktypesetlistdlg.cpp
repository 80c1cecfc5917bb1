/*
 * Drives two dialogs against real files in scratch folders: one lists tree definitions from a
 * supplied and a user folder, the other previews one definition and rebuilds an album's tree from
 * it. The fixture lays out the folders and answers message boxes from a queue, so a test decides
 * beforehand what the user would click. Each test then calls the dialog's own methods and looks at
 * three results: the widgets, the files or rows left behind, and the dialog's result code. The
 * second test first builds its definition with the table class, which must close the file before
 * the dialog reads it.
 */
#include "sortfoldercheckdlg.h"
#include "worktypesetlistdlg.h"

#include "daodatabasepool.h"
#include "messagebox.h"
#include "pooledalbum.h"
#include "treecustomtable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The text has to match exactly, including the mnemonic, as in "削除(&D)". Gives nullptr when no
// button carries it.
QPushButton* buttonNamed(QWidget& w, const QString& text)
{
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Opening for writing is enough to create the file, which stays empty; the list test therefore
// depends on file names alone.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// The folders hold one supplied T_ file, one user CT_ file and one user T_ file with a lower-case
// extension, so prefix, folder and extension case are all covered.
class DefinitionList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty queue falls back to the default answer, so a test queues just the answers that
        // differ. The lambda holds this fixture's pointer, which is why TearDown has to clear the
        // script.
        MessageBoxScript::set([this](const ShownMessage& m) { return answers.isEmpty() ? MessageBoxScript::defaultAnswer(m) : answers.takeFirst(); });
        supplied = TestEnv::makeFolder(QStringLiteral("XML/Tree/Template"));
        user = TestEnv::makeFolder(QStringLiteral("XML/Tree/User"));
        touch(supplied + QStringLiteral("T_標準.MDB"));
        touch(user + QStringLiteral("CT_現場A.MDB"));
        touch(user + QStringLiteral("T_自分.mdb"));
    }
    void TearDown() override { MessageBoxScript::clear(); }
    QStringList names(CWorkTypeSetListDlg& dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i) out << dlg.List()->topLevelItem(i)->text(0);
        return out;
    }
    QString supplied, user;
    QList<int> answers;
};

TEST_F(DefinitionList, ListsByKindSuppliedFilesCannotBeDeleted)
{
    CWorkTypeSetListDlg dlg(nullptr, supplied, user);
    dlg.SetTreeKind(0);
    // Kind 0 takes the T_ files, supplied folder first, and shows them without prefix and
    // extension: T_標準.MDB becomes 標準.
    EXPECT_EQ(names(dlg), (QStringList{QStringLiteral("標準"), QStringLiteral("自分")}));
    EXPECT_FALSE(buttonNamed(dlg, QStringLiteral("削除(&D)"))->isEnabled());  // the supplied one is selected
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    EXPECT_TRUE(buttonNamed(dlg, QStringLiteral("削除(&D)"))->isEnabled());
    // One IDNO is queued for two deletions: the first call uses it up and keeps the file, the
    // second gets the default answer and deletes.
    answers = {IDNO};
    dlg.DeleteSelected();
    EXPECT_TRUE(QFile::exists(user + QStringLiteral("T_自分.mdb")));
    dlg.DeleteSelected();
    EXPECT_FALSE(QFile::exists(user + QStringLiteral("T_自分.mdb")));
    EXPECT_EQ(names(dlg), QStringList{QStringLiteral("標準")});

    dlg.SetTreeKind(3);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("仕分けフォルダセット一覧"));
    EXPECT_EQ(names(dlg), QStringList{QStringLiteral("現場A")});
    QStringList opened;
    int answer = QDialog::Rejected;
    // The opener's return value decides whether the list closes. It reads answer by reference, so
    // changing the variable below changes what the next OpenSelected meets.
    dlg.SetOpener([&](const QString& name, const QString& path) {
        opened << name + QLatin1Char('|') + QFileInfo(path).fileName();
        return answer;
    });
    dlg.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/definition_list_dialog.png"));
    dlg.OpenSelected();
    EXPECT_TRUE(dlg.isVisible());  // cancelled: back to the list
    answer = QDialog::Accepted;
    dlg.OpenSelected();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("現場A|CT_現場A.MDB"), QStringLiteral("現場A|CT_現場A.MDB")}));

    // With both folders gone the list has nothing to select, so neither button may be enabled.
    QDir(supplied).removeRecursively();
    QDir(user).removeRecursively();
    CWorkTypeSetListDlg none(nullptr, supplied, user);
    none.SetTreeKind(3);
    EXPECT_FALSE(buttonNamed(none, QStringLiteral("開く(&O)"))->isEnabled());
    EXPECT_FALSE(buttonNamed(none, QStringLiteral("削除(&D)"))->isEnabled());
}

TEST_F(DefinitionList, CheckDialogPreviewsAndRebuilds)
{
    album::PooledAlbum album(album::kIssueYears[1], QStringLiteral("chk"));
    ASSERT_TRUE(album.ok());
    SetApplicationDatabasePool(album.pool());
    CTreeCustomTable t;
    t.SetFolder(user);
    ASSERT_EQ(t.CreateCustomTreeFile(QStringLiteral("CT_現場B.mdb"), true), 0);
    ASSERT_EQ(t.OpenDatabase(user + QStringLiteral("CT_現場B.mdb"), false, false), 0);
    // Nodes 5 and 7 hang under the root (parent 0) and node 6 under 5, so the preview must show
    // two children, with 出来形 inside 施工.
    for (auto [no, parent, name] : {std::tuple{5, 0, "施工"}, {6, 5, "出来形"}, {7, 0, "着手前"}}) {
        CustomNodeRecord n;
        n.FolderNo = no;
        n.ParentFolderNo = parent;
        n.ViewOder = no;
        n.Name = QString::fromUtf8(name);
        n.Properties = CTreeCustomTable::kDefaultProperties;
        ASSERT_EQ(t.AddNode(&n), 0);
    }
    t.CloseDatabase();

    int before = 0;
    CSortFolderCheckDlg dlg(nullptr, album.folder());
    dlg.SetSource(QStringLiteral("現場B"), user + QStringLiteral("CT_現場B.mdb"));
    dlg.SetOnBeforeRebuild([&] { ++before; });
    ASSERT_TRUE(dlg.FillPreview());
    QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("施工"));
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("出来形"));
    dlg.show();
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/sort_folder_check_dialog.png"));
    // The refused accept must stop before the rebuild hook, so the counter stays 0; the second
    // accept gets the default answer and raises it to 1.
    answers = {IDNO};
    dlg.accept();
    EXPECT_EQ(before, 0);
    dlg.accept();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Three added nodes plus the root that the new definition file came with make 4 rows.
    EXPECT_EQ(album.database(QStringLiteral("CustomTree.mdb"))->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MNG_TREE_CUSTOM")).toInt(), 4);

    // A definition with only its root: OK stays disabled.
    ASSERT_EQ(t.CreateCustomTreeFile(QStringLiteral("CT_空.mdb"), true), 0);
    CSortFolderCheckDlg empty(nullptr, album.folder());
    empty.SetSource(QStringLiteral("空"), user + QStringLiteral("CT_空.mdb"));
    ASSERT_TRUE(empty.FillPreview());
    EXPECT_FALSE(buttonNamed(empty, QStringLiteral("OK"))->isEnabled());
    // The album lives in this scope, so the application's pool is unset before the album is
    // destroyed.
    SetApplicationDatabasePool(nullptr);
}

}  // namespace
