/*
 * Exercises three dialogs for custom sort folders: adding a folder, changing the settings of one,
 * and confirming a photo move. The first two read the selected folder from a FakeEditor and send
 * their changes back to it; the tests then compare the recorded calls, in order, with what was
 * expected. The move dialog is given its folder directly and hands its answer to a callback. Most
 * tests call Prepare() and accept() themselves instead of exec(), so no event loop has to run.
 * Each test sets the editor's level, name and links before it makes the dialog that reads them.
 */
#include "photomoveconfirmdlg.h"
#include "sortfolderadddlg.h"
#include "sortfoldersettingsdlg.h"

#include "messagebox.h"
#include "programfolder.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>

namespace {

// A custom tree mode standing in for the editor side: records what the dialogs ask of it.
class FakeEditor : public ICustomFolderEditor {
public:
    // Level -1 stands for the root. The links array is indexed by level: each entry is the item
    // number linked to that level, or -1 where none is.
    bool SelectedFolder(int* level, CustomLevelLinks* links, QString* name) const override
    {
        if (!selected) return false;
        *level = this->level;
        *links = this->links;
        *name = this->name;
        return true;
    }
    // The call is recorded even when it is refused, so a test can see that the dialog tried. 0
    // means refused, 1 done.
    int AddFolder(const QString& n, const CustomLevelLinks& l, bool) override
    {
        calls << QStringLiteral("add ") + n;
        addedLinks = l;
        return refuseAdd ? 0 : 1;
    }
    int RenameFolder(const QString& n) override
    {
        calls << QStringLiteral("rename ") + n;
        return 1;
    }
    // Keeps the whole array, so a test can check which level received which item.
    int SetLevelLinks(const CustomLevelLinks& l) override
    {
        calls << QStringLiteral("links");
        setLinks = l;
        return 1;
    }
    void ClearCopiedFolder() override { calls << QStringLiteral("clear"); }

    bool selected = true;
    int level = -1;
    CustomLevelLinks links{19, -1, -1, -1, -1, -1, -1, -1, -1};
    QString name;
    bool refuseAdd = false;
    QStringList calls;
    CustomLevelLinks addedLinks{}, setLinks{};
};

class CustomDialogs : public ::testing::Test {
protected:
    void SetUp() override { MessageBoxScript::set(MessageBoxScript::defaultAnswer); }
    void TearDown() override { MessageBoxScript::clear(); }
    // Changed after loading, so a dialog showing its own default names instead of the map it is
    // given would fail the tests that expect this text.
    QMap<qint32, QString> names = [] {
        auto n = CCustomLinkItems::LoadItemNames(nullptr);
        n[1] = QStringLiteral("工種（基準）");  // a standard naming item 1 its own way
        return n;
    }();
};

// With level 0 selected the new folder goes to level 1, which the label counts from one as the
// second tier. Item 19 is already linked, so the eight other items are offered.
TEST_F(CustomDialogs, AddOffersFreeItemsAndAddsWithTheNewLink)
{
    FakeEditor editor;
    editor.links = {19, -1, -1, -1, -1, -1, -1, -1, -1};
    editor.level = 0;
    CSortFolderAddDlg dlg(nullptr, &editor, names);
    ASSERT_TRUE(dlg.Prepare());
    auto* combo = dlg.findChild<QComboBox*>();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("写真区分"), QStringLiteral("工種（基準）"), QStringLiteral("種別"), QStringLiteral("細別"), QStringLiteral("写真タイトル"),
                                    QStringLiteral("撮影箇所"), QStringLiteral("施工管理値"), QStringLiteral("請負者説明文")}));
    bool labelled = false;
    // The flag is gathered over all labels, so it does not matter which one carries the text.
    for (auto* l : dlg.findChildren<QLabel*>()) labelled |= l->text() == QStringLiteral("追加するフォルダのXML連携項目名(2段目):");
    EXPECT_TRUE(labelled);

    auto* edit = dlg.findChild<QLineEdit*>();
    // An ordinary and a full-width space: both count as blank, and the field is emptied when the
    // name is refused.
    edit->setText(QStringLiteral(" 　"));
    dlg.accept();
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("フォルダの名称が入力されていません。"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(editor.calls.isEmpty());

    editor.refuseAdd = true;
    edit->setText(QStringLiteral("橋脚"));
    combo->setCurrentIndex(3);
    dlg.accept();
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("add 橋脚")});  // refused: links untouched, open
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    editor.refuseAdd = false;
    editor.calls.clear();
    dlg.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    // The picture is only for looking at; the result of save() is not checked.
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/sort_folder_add_dialog.png"));
    dlg.accept();
    // The order matters: the link is stored only after the folder was added, so a refused add
    // leaves the links alone.
    EXPECT_EQ(editor.calls, (QStringList{QStringLiteral("add 橋脚"), QStringLiteral("links")}));
    EXPECT_EQ(editor.setLinks[1], 3);  // 細別, the fourth offered
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// With the root selected the next level is 0, already linked to 19, so there is no item to choose.
// exec() would wait in its event loop if the dialog stayed open. Freeing level 0 lets Prepare()
// succeed, and a null editor is rejected like the linked case.
TEST_F(CustomDialogs, AddClosesAtOnceWhenTheNextLevelIsLinked)
{
    FakeEditor editor;  // root selected, level 0 linked to 19
    CSortFolderAddDlg dlg(nullptr, &editor, names);
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    editor.links[0] = -1;
    CSortFolderAddDlg root(nullptr, &editor, names);
    ASSERT_TRUE(root.Prepare());
    bool labelled = false;
    for (auto* l : root.findChildren<QLabel*>()) labelled |= l->text().contains(QStringLiteral("(1段目)"));
    EXPECT_TRUE(labelled);
    CSortFolderAddDlg none(nullptr, nullptr, names);
    EXPECT_EQ(none.exec(), QDialog::Rejected);
}

TEST_F(CustomDialogs, PhotoMoveListsLowerLinkedLevelsAndSavesTheAnswerOnlyOnYes)
{
    CPhotoMoveConfirmDlg dlg(nullptr, names);
    // Dropping on level 1 lists the items of levels 2 and 3, here 1 and 2. Level 1 itself is left
    // out, and so is item 5, which lies beyond the unlinked level 4.
    dlg.SetDropFolder(1, {19, 18, 1, 2, -1, 5, -1, -1, -1});
    QList<int> saved;
    dlg.SetSavePreference([&](int a) { saved << a; });
    dlg.Prepare();
    EXPECT_EQ(dlg.ListedLevels(), (QStringList{QStringLiteral("工種（基準）"), QStringLiteral("種別")}));
    dlg.show();
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/photo_move_confirm_dialog.png"));

    dlg.findChild<QCheckBox*>()->setChecked(true);
    for (auto* r : dlg.findChildren<QRadioButton*>())
        if (r->text().startsWith(QStringLiteral("XML管理項目を残し"))) r->setChecked(true);
    // Rejected with the box ticked and an option chosen, to show that neither is enough to save;
    // only accept() passes the answer on.
    dlg.reject();
    EXPECT_TRUE(saved.isEmpty());
    dlg.accept();
    EXPECT_EQ(dlg.GetAnswer(), 1);
    EXPECT_EQ(saved, QList<int>{1});
}

// The selected folder is at level 0, so that level is locked: grey background, blue text, not
// selectable. Three of the nine items are linked, which leaves six in the free list.
TEST_F(CustomDialogs, SettingsMoveLinksBetweenGridAndListBelowTheLockedLevel)
{
    FakeEditor editor;
    editor.level = 0;
    editor.name = QStringLiteral("施工");
    editor.links = {19, 18, 1, -1, -1, -1, -1, -1, -1};
    CSortFolderSettingsDlg dlg(nullptr, &editor, names);
    dlg.SetCommand(CSortFolderSettingsDlg::ID_LINKS);
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("仕分けフォルダの設定"));
    EXPECT_EQ(dlg.Grid()->item(0, 0)->background().color(), QColor(192, 192, 192));
    EXPECT_EQ(dlg.Grid()->item(0, 0)->foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(dlg.FreeList()->count(), 6);
    EXPECT_FALSE(dlg.SelectLevel(0));  // locked

    ASSERT_TRUE(dlg.SelectLevel(2));
    // Swaps levels 2 and 1, giving 19, 1, 18. The selection moves along to level 1, which is why
    // the up button is then disabled.
    dlg.MoveLinkUp();
    EXPECT_EQ(dlg.WorkingLinks()[1], 1);
    EXPECT_EQ(dlg.WorkingLinks()[2], 18);
    EXPECT_FALSE(dlg.Button(QStringLiteral("∧"))->isEnabled());  // level 1 cannot go above the locked one
    dlg.FreeList()->setCurrentRow(0);
    // The first free item, 2, goes to the first unlinked level, giving 19, 1, 18, 2.
    dlg.AddLink();
    EXPECT_EQ(dlg.WorkingLinks()[3], 2);
    ASSERT_TRUE(dlg.SelectLevel(1));
    // Removing item 1 from level 1 closes the gap: 18 and 2 each move up one level and level 3
    // becomes unlinked.
    dlg.RemoveLink();
    EXPECT_EQ((QList<qint32>{dlg.WorkingLinks()[0], dlg.WorkingLinks()[1], dlg.WorkingLinks()[2], dlg.WorkingLinks()[3]}),
              (QList<qint32>{19, 18, 2, -1}));
    dlg.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/sort_folder_settings_dialog.png"));

    // Changed links ask first; No changes nothing.
    MessageBoxScript::set([](const ShownMessage&) { return int(IDNO); });
    dlg.accept();
    EXPECT_TRUE(editor.calls.isEmpty());
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::set([](const ShownMessage&) { return int(IDYES); });
    dlg.accept();
    // The copied folder is cleared before the new links are set. The name was not edited, so no
    // rename is sent.
    EXPECT_EQ(editor.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("links")}));
    EXPECT_EQ(editor.setLinks[2], 2);
}

// The same editor serves all four dialogs. Its RenameFolder() does not change the name it reports,
// so each dialog starts from the values set here.
TEST_F(CustomDialogs, SettingsWithoutChangesTouchNothingAndRenameAsksNothing)
{
    FakeEditor editor;
    editor.level = 1;
    editor.name = QStringLiteral("出来形");
    editor.links = {19, 18, 1, -1, -1, -1, -1, -1, -1};
    CSortFolderSettingsDlg same(nullptr, &editor, names);
    ASSERT_TRUE(same.Prepare());
    same.accept();
    EXPECT_EQ(same.result(), QDialog::Accepted);
    EXPECT_TRUE(editor.calls.isEmpty());

    CSortFolderSettingsDlg rename(nullptr, &editor, names);
    ASSERT_TRUE(rename.Prepare());
    rename.findChild<QLineEdit*>()->setText(QStringLiteral("品質"));
    rename.accept();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("rename 品質")});

    // The root's name cannot be edited; adding below a folder names the new one.
    editor.level = -1;
    CSortFolderSettingsDlg root(nullptr, &editor, names);
    ASSERT_TRUE(root.Prepare());
    EXPECT_FALSE(root.findChild<QLineEdit*>()->isEnabled());
    // The earlier rename is still recorded and would spoil the comparison below.
    editor.calls.clear();
    editor.level = 1;
    CSortFolderSettingsDlg add(nullptr, &editor, names);
    add.SetCommand(CSortFolderSettingsDlg::ID_ADD);
    ASSERT_TRUE(add.Prepare());
    EXPECT_EQ(add.windowTitle(), QStringLiteral("仕分けフォルダの追加"));
    EXPECT_TRUE(add.findChild<QLineEdit*>()->text().isEmpty());
    add.findChild<QLineEdit*>()->setText(QStringLiteral("舗装"));
    add.accept();
    // Level 2, where the new folder goes, is already linked to item 1, so the add is not followed
    // by a links call.
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("add 舗装")});
}

}  // namespace

// Only custom_explain1.png is put in the program folder, so the add mode finds its picture and the
// settings mode does not. The source folder comes from RZ_SHIPPED_PROGRAM_DIR, and the test fails
// at the copy if the picture is not there.
TEST_F(CustomDialogs, TheExplanationPictureFollowsTheMode)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("explain"));
    const QString shipped = qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR");
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/custom_explain1.png"), folder + QStringLiteral("/custom_explain1.png")));
    SetProgramFolder(folder);
    FakeEditor editor;
    editor.level = 0;
    editor.name = QStringLiteral("施工");
    editor.links = {19, 18, 1, -1, -1, -1, -1, -1, -1};
    CSortFolderSettingsDlg add(nullptr, &editor, names);
    add.SetCommand(CSortFolderSettingsDlg::ID_ADD);
    ASSERT_TRUE(add.Prepare());
    EXPECT_EQ(add.Picture()->pixmap().size(), QImage(folder + QStringLiteral("/custom_explain1.png")).size());
    // Two empty pictures would also have equal sizes, so this check is needed to show that one was
    // really loaded.
    EXPECT_FALSE(add.Picture()->pixmap().isNull());
    add.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    add.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/sort_folder_add_mode_dialog.png"));
    // The settings mode's picture is not there: its place stays empty.
    CSortFolderSettingsDlg settings(nullptr, &editor, names);
    settings.SetCommand(CSortFolderSettingsDlg::ID_RENAME);
    ASSERT_TRUE(settings.Prepare());
    EXPECT_TRUE(settings.Picture()->pixmap().isNull());
    // The program folder is set outside the fixture and would otherwise stay in force for later
    // tests.
    SetProgramFolder(QString());
}
