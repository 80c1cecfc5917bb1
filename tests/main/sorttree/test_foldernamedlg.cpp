/*
 * Drives the folder name dialog together with the name check, without a user. The dialog hands the
 * typed text to an accept function, which may rewrite it through the pointer and whose result
 * decides whether the dialog closes. The tests plug the check into that function and compare the
 * message shown, the name passed on and the dialog's result. Message boxes are answered by a
 * script shared by the whole process, so the fixture sets it before each test and clears it
 * afterwards.
 */
#include "foldernamecheck.h"
#include "foldernamedlg.h"

#include "messagebox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* okOf(QDialog& dlg)
{
    // The button is found by its exact caption; null comes back when none matches, and the caller
    // dereferences the result directly.
    for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) return b;
    return nullptr;
}

class FolderName : public ::testing::Test {
protected:
    void SetUp() override { MessageBoxScript::set(MessageBoxScript::defaultAnswer); }
    void TearDown() override { MessageBoxScript::clear(); }
};

TEST_F(FolderName, RefusalsLeaveTheDialogOpenAndWriteNothing)
{
    struct Case {
        int command;
        const char* typed;
        bool fileNameRule;
        const char* message;  // empty: none
        const char* written;  // null: refused, nothing written
    } cases[] = {
        {CFolderNameDlg::ID_ADD, "橋梁下部工", true, "", "橋梁下部工"},
        {CFolderNameDlg::ID_ADD, " 橋梁 下部工 ", true, "", " 橋梁 下部工 "},   // blanks passed on
        {CFolderNameDlg::ID_ADD, "A/B:C", true, "フォルダ名として使用できない文字が含まれています。\n自動変換を行います。", "A／B：C"},
        {CFolderNameDlg::ID_ADD, "A/B", false, "", "A/B"},                 // standard without the rule
        {CFolderNameDlg::ID_ADD, "1234567890", true, "", "1234567890"},    // exactly the limit
        {CFolderNameDlg::ID_ADD, "12345678901", true, "有効文字数を越えています", nullptr},
        {CFolderNameDlg::ID_ADD, "一二三四五六七八九十", true, "", "一二三四五六七八九十"},  // double-byte count once
        {CFolderNameDlg::ID_ADD, "既存", true, "同一名称が存在します      ", nullptr},
        {CFolderNameDlg::ID_RENAME, "既存", true, "同一名称が存在します", nullptr},
        {CFolderNameDlg::ID_ADD, "既存 ", true, "", "既存 "},              // exact comparison
        {CFolderNameDlg::ID_ADD, "　 ", true, "", nullptr},                // blanks only: cleared, open
    };
    for (const Case& c : cases) {
        // The script keeps every message shown, and the case reads entry 0, so messages of the
        // previous case have to go first.
        MessageBoxScript::clearShown();
        QStringList written;
        // The limit is 10 characters, and the lambda stands in for the folder list: 既存 is the one
        // name taken, compared exactly, so "既存 " with a blank passes.
        CFolderNameCheck check(10, c.fileNameRule, [](const QString& n) { return n == QStringLiteral("既存"); });
        CFolderNameDlg dlg;
        dlg.Setup(c.command, 0, true, QStringLiteral("旧名"));
        dlg.SetAcceptFunction([&](QString* name) {
            const int ok = check.Check(c.command == CFolderNameDlg::ID_ADD ? CFolderNameCheck::Add : CFolderNameCheck::Rename, name, &dlg);
            // The name is recorded after the check has run, so a converted one is seen as it would
            // be stored: "A/B:C" arrives here as "A／B：C".
            if (ok) written << *name;
            return ok;
        });
        dlg.findChild<QLineEdit*>()->setText(QString::fromUtf8(c.typed));
        dlg.accept();
        const QString message = QString::fromUtf8(c.message);
        // A null and an empty QString compare equal, so the rows with "" expect that no box was
        // shown.
        EXPECT_EQ(MessageBoxScript::shown().isEmpty() ? QString() : MessageBoxScript::shown()[0].text, message) << c.typed;
        if (c.written) {
            EXPECT_EQ(written, QStringList{QString::fromUtf8(c.written)}) << c.typed;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed;
        } else {
            EXPECT_TRUE(written.isEmpty()) << c.typed;
            EXPECT_NE(dlg.result(), QDialog::Accepted) << c.typed;
        }
    }
}

TEST_F(FolderName, CaptionsTextAndOkState)
{
    struct Case {
        int command, mode;
        bool selected;
        const char* caption;
        const char* text;
    } cases[] = {
        {CFolderNameDlg::ID_RENAME, 0, true, "工種名称の変更", "旧名"},
        {CFolderNameDlg::ID_RENAME, 1, true, "撮影箇所名称の変更", "旧名"},
        {CFolderNameDlg::ID_ADD, 0, true, "工種名称の追加", ""},
        {CFolderNameDlg::ID_ADD, 1, true, "撮影箇所名称の追加", ""},
        {CFolderNameDlg::ID_PASTE, 3, true, "新しいフォルダ名称の入力", "旧名"},
        {CFolderNameDlg::ID_RENAME, 0, false, "工種名称変更", ""},
    };
    for (const Case& c : cases) {
        CFolderNameDlg dlg;
        dlg.Setup(c.command, c.mode, c.selected, QStringLiteral("旧名"));
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dlg.GetName(), QString::fromUtf8(c.text));
        // OK depends on the prefilled text alone: renaming starts with 旧名 and can be confirmed at
        // once, adding starts empty and cannot.
        EXPECT_EQ(okOf(dlg)->isEnabled(), !QString::fromUtf8(c.text).isEmpty()) << c.caption;
    }
    CFolderNameDlg dlg;
    dlg.Setup(CFolderNameDlg::ID_PASTE, 0, true, QStringLiteral("出来形"));
    dlg.SetAcceptFunction([](QString* name) {
        *name = QStringLiteral("出来形２");
        return 1;
    });
    dlg.show();
    // QPixmap::save does not create folders and its result is ignored here, so the folder is made
    // first.
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/folder_name_dialog.png"));
    dlg.accept();
    // The paste name must be the one the accept function wrote back, not the 出来形 the dialog was
    // opened with.
    EXPECT_EQ(dlg.GetPasteName(), QStringLiteral("出来形２"));
}

}  // namespace
