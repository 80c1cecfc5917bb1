// A newcomer's first hour on the started sample work: the trees' top item names the work, the
// status bar follows 工事情報 and 工種選択, and the code choices of 工事情報 (参照 of 工種, 住所
// and 発注者コード) left with 選択 before any entry is clicked change nothing.
#include "roadfixture.h"

#include "codeselectdlg.h"
#include "commandids.h"
#include "gridtyping.h"
#include "mtreectrl.h"
#include "orderercontractorpage.h"
#include "spreadsheetex.h"
#include "workdetailpage.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "worktypeselectdlg.h"
#include "worktypesetlistdlg.h"
#include "checktreectrl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

using namespace road;

namespace {

const QString kSampleWorkName = QStringLiteral("令和6年度 サンプル市道改良工事");

class NewcomerRoad : public StartedSampleWork {
protected:
    // The tab of the sheet that shows the page slot, chosen with a click on its tab.
    static bool showPage(CWorkInfoSheet* sheet, int slot)
    {
        for (int tab = 0; tab < sheet->tabBar()->count(); ++tab)
            if (sheet->GetTabSlot(tab) == slot) {
                QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, sheet->tabBar()->tabRect(tab).center());
                settle();
                return sheet->GetPage(slot) && sheet->GetPage(slot)->isVisible();
            }
        return false;
    }
    // A tree item clicked as the user clicks it.
    static void clickItem(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        settle();
    }
    // Replaces a line edit's text as the user types it: a click, Ctrl+A, the characters as the
    // input method hands them over, Tab.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
    }
    static QPushButton* buttonOf(QWidget* w, const QString& text)
    {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
};

}  // namespace

// Each 参照 of 工事情報 opens its code choice with the mouse; 選択 is clicked before any entry is:
// the row or the fields stay as they were, and no message comes. An entry above the office level
// clicked and chosen is refused in a message titled with the program's title.
TEST_F(NewcomerRoad, CodeChoicesLeftWithoutAnEntryChangeNothing)
{
    struct Shown {
        QString title;
        bool active = false;
        bool treeFocused = false;
        QString current;  // the tree's current row when 選択 was clicked
    };
    QList<Shown> choosers;
    bool clickFirstEntry = false;
    // The chooser as the user meets it: active, its tree with the focus; 選択 clicked.
    const auto chooser = [&](QDialog* d) {
        auto* dlg = qobject_cast<CCodeSelectDlg*>(d);
        if (!dlg) return false;
        Shown s;
        s.title = dlg->windowTitle();
        dlg->activateWindow();
        s.active = QTest::qWaitForWindowActive(dlg);
        // On a real X server the focus reaches the tree a moment after the window is active
        // (whether it came is noted below).
        static_cast<void>(QTest::qWaitFor([dlg] { return dlg->tree()->hasFocus(); }, 5000));
        settle();
        if (clickFirstEntry && dlg->tree()->topLevelItemCount() > 0) clickItem(dlg->tree(), dlg->tree()->topLevelItem(0));
        s.treeFocused = dlg->tree()->hasFocus();
        s.current = dlg->tree()->currentItem() ? dlg->tree()->currentItem()->text(0) : QString();
        choosers << s;
        QPushButton* choose = buttonOf(dlg, QStringLiteral("選択"));
        if (!choose) return false;
        QTest::mouseClick(choose, Qt::LeftButton);
        return true;
    };
    QStringList workTypeRow, addressRow, orderer, ordererAfterTopEntry;
    int messagesAfterEmptyChoice = -1;
    dialogs.handler = [&](QDialog* d) {
        if (chooser(d)) return true;
        auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
        if (!sheet) return false;
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        // 工種 and 住所: an empty second row clicked, then its 参照.
        CWorkDetailPage* detail = nullptr;
        for (int slot = 0; slot < 10 && !detail; ++slot) detail = qobject_cast<CWorkDetailPage*>(sheet->GetPage(slot));
        if (detail) {
            for (int slot = 0; slot < 10; ++slot)
                if (sheet->GetPage(slot) == detail) showPage(sheet, slot);
            const auto chooseInRow2 = [&](CSpreadSheetEx* grid, int button) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, gridtyping::cellCentre(grid, 1, 2));
                settle();
                QTest::mouseClick(qobject_cast<QPushButton*>(detail->item(button)), Qt::LeftButton);
                settle();
                return QStringList{grid->CellText(1, 2), grid->CellText(2, 2)};
            };
            workTypeRow = chooseInRow2(detail->workTypeGrid(), 1055);
            addressRow = chooseInRow2(detail->addressGrid(), 1057);
        }
        // 発注者コード emptied with the keys (its names go with it), then 参照.
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        if (showPage(sheet, 5)) {
            CWorkInfoPage* page = sheet->GetPage(5);
            const auto fields = [page] {
                QStringList texts;
                for (int id : {1102, 1105, 1107, 1109}) texts << qobject_cast<QLineEdit*>(page->item(id))->text();
                return texts;
            };
            typeInto(qobject_cast<QLineEdit*>(page->item(1102)), QString());
            const int before = int(messages.size());
            QTest::mouseClick(qobject_cast<QPushButton*>(page->item(1103)), Qt::LeftButton);
            settle();
            orderer = fields();
            messagesAfterEmptyChoice = int(messages.size()) - before;
            // The top entry clicked and chosen: no office, so no code.
            clickFirstEntry = true;
            QTest::mouseClick(qobject_cast<QPushButton*>(page->item(1103)), Qt::LeftButton);
            settle();
            ordererAfterTopEntry = fields();
        }
        sheet->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORK_INFO, 60));
    dialogs.handler = nullptr;

    ASSERT_EQ(choosers.size(), 4) << dialogs.shown.join(u'|').toStdString();
    for (const Shown& s : choosers.mid(0, 3)) {
        SCOPED_TRACE(s.title.toStdString());
        EXPECT_TRUE(s.active);
        // As a user meets it: the tree has the focus and so a current row that is not chosen.
        EXPECT_TRUE(s.treeFocused);
        EXPECT_FALSE(s.current.isEmpty());
    }
    EXPECT_EQ(choosers[0].title, QStringLiteral("工種-工法型式選択画面"));
    EXPECT_EQ(choosers[1].title, QStringLiteral("住所選択画面"));
    EXPECT_EQ(choosers[2].title, QStringLiteral("発注者情報選択画面"));
    EXPECT_EQ(workTypeRow, (QStringList{QString(), QString()}));
    EXPECT_EQ(addressRow, (QStringList{QString(), QString()}));
    EXPECT_EQ(orderer, (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(messagesAfterEmptyChoice, 0) << messages.join(u'|').toStdString();

    // The top entry chosen is refused; the message carries the program's title, not its file's name.
    EXPECT_EQ(ordererAfterTopEntry, (QStringList{QString(), QString(), QString(), QString()}));
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    const ShownMessage& refusal = MessageBoxScript::shown().last();
    EXPECT_TRUE(refusal.text.contains(QStringLiteral("は発注者コードになりません"))) << refusal.text.toStdString();
    EXPECT_EQ(refusal.caption, QStringLiteral("デジタルペルシモ"));
}

// The sample opens with its trees' top item named after the work; a new 工事名称 typed in
// 工事情報 renames it, and the status bar names the selected top item by its new name at once.
// 工種選択 adding a folder keeps the status bar on the selected folder.
TEST_F(NewcomerRoad, TheTopItemAndTheStatusBarFollowTheWork)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    CmTreeCtrl* tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), kSampleWorkName);
    clickItem(tree, root);
    EXPECT_TRUE(frame()->photoCountText().startsWith(kSampleWorkName + u' ')) << frame()->photoCountText().toStdString();

    const QString renamed = QStringLiteral("令和6年度 サンプル市道改良工事（その2）");
    bool accepted = false;
    dialogs.handler = [&](QDialog* d) {
        auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
        if (!sheet) return false;
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        if (auto* name = sheet->GetPage(0) ? qobject_cast<QLineEdit*>(sheet->GetPage(0)->item(1051)) : nullptr) typeInto(name, renamed);
        if (QPushButton* ok = buttonOf(sheet, QStringLiteral("OK"))) QTest::mouseClick(ok, Qt::LeftButton);
        accepted = !sheet->isVisible();
        if (!accepted) sheet->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORK_INFO, 60));
    dialogs.handler = nullptr;
    settle();
    ASSERT_TRUE(accepted) << messages.join(u'|').toStdString();
    tree = frame()->treeView(0)->Tree();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), renamed);
    EXPECT_TRUE(frame()->photoCountText().startsWith(renamed + u' ')) << frame()->photoCountText().toStdString();

    // A folder with photos selected, then 工種選択 adds 品質管理写真.
    QTreeWidgetItem* folder = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !folder; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("プレキャストU型側溝"))) folder = *it;
    ASSERT_TRUE(folder);
    clickItem(tree, folder);
    const QString folderStatus = frame()->photoCountText();
    ASSERT_TRUE(folderStatus.startsWith(QStringLiteral("プレキャストU型側溝"))) << folderStatus.toStdString();
    int ticked = 0;
    dialogs.handler = [&](QDialog* d) {
        if (auto* list = qobject_cast<CWorkTypeSetListDlg*>(d)) {
            const QList<QTreeWidgetItem*> road = list->List()->findItems(QStringLiteral("道路改良工事"), Qt::MatchExactly);
            if (road.isEmpty()) return false;
            list->List()->setCurrentItem(road.first());
            QPushButton* open = buttonOf(list, QStringLiteral("開く(&O)"));
            if (!open) return false;
            QTest::mouseClick(open, Qt::LeftButton);
            return true;
        }
        if (auto* choice = qobject_cast<CWorkTypeSelectDlg*>(d)) {
            const QList<QTreeWidgetItem*> kind = choice->Tree()->findItems(QStringLiteral("品質管理写真"), Qt::MatchExactly | Qt::MatchRecursive);
            if (kind.size() != 1) return false;
            choice->Tree()->OnStateIconClick(kind.first());
            ticked = choice->TickedCount();
            choice->accept();
            return true;
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORKTYPE_SELECT, 60));
    dialogs.handler = nullptr;
    settle();
    ASSERT_GT(ticked, 0) << dialogs.shown.join(u'|').toStdString();
    ASSERT_TRUE(findFolder(tree, QStringLiteral("品質管理写真")));
    ASSERT_TRUE(tree->currentItem());
    EXPECT_TRUE(tree->currentItem()->text(0).startsWith(QStringLiteral("プレキャストU型側溝"))) << tree->currentItem()->text(0).toStdString();
    EXPECT_EQ(frame()->photoCountText(), folderStatus);
}
