// The first keys a new user types: into 工事情報入力 as soon as it opens, and Return in 提出データ作成
// and in the layout chooser, each typed into the window as the keyboard sends it.
#include "roadfixture.h"

#include "buildingworksdlg.h"
#include "frmlayout.h"
#include "layoutfixture.h"
#include "layoutselect.h"

#include <QWindow>

#include <memory>

using namespace road;

namespace {
// Keys sent to the window as the window system hands them over: they go where its focus is.
void typeIntoWindow(QWidget* window, const QString& text)
{
    for (QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
    QCoreApplication::processEvents();
}
void keyIntoWindow(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window->windowHandle(), key);
    QCoreApplication::processEvents();
}

class FirstKeys : public StartedSampleWork {};
}  // namespace

// "2026" typed at once lands in the first field of the first page (発注年度), and Tab from there
// goes on through the page's fields before the sheet's buttons.
TEST_F(FirstKeys, TheWorkInformationTakesWhatIsTypedAtOnceInItsFirstField)
{
    QString typedInto, typed, tabbedTo;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = sheet.GetPage(sheet.GetTabSlot(0));
        ASSERT_TRUE(page && page->isVisible());
        // The window's focus: where the keys sent to it go.
        QWidget* focus = sheet.focusWidget();
        ASSERT_TRUE(focus && page->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "no focus");
        auto* year = qobject_cast<QComboBox*>(focus);
        ASSERT_TRUE(year && year->isEditable()) << focus->metaObject()->className();
        year->lineEdit()->clear();
        typeIntoWindow(&sheet, QStringLiteral("2026"));
        typed = year->currentText();
        typedInto = year->objectName();
        keyIntoWindow(&sheet, Qt::Key_Tab);
        QWidget* next = sheet.focusWidget();
        tabbedTo = next && page->isAncestorOf(next) ? QStringLiteral("page")
                   : next                           ? QString::fromLatin1(next->metaObject()->className()) + u':' + next->objectName()
                                                    : QString();
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
    // 発注年度, the page's first field.
    EXPECT_EQ(typedInto, QStringLiteral("1048"));
    EXPECT_EQ(typed, QStringLiteral("2026"));
    EXPECT_EQ(tabbedTo, QStringLiteral("page"));
}

namespace {
// Return typed from where `dialog` has its focus until the focus is on `target`: each Return on
// the way goes on to the next control and presses no button. Gives the number of Returns.
int returnOnTo(QDialog* dialog, const QWidget* target, int& buttonsPressed)
{
    int steps = 0;
    for (; steps < 40 && dialog->focusWidget() != target; ++steps) {
        QWidget* before = dialog->focusWidget();
        const QString where = before ? QString::fromLatin1(before->metaObject()->className()) + u':' + before->objectName() : QString();
        keyIntoWindow(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "Return in " << where.toStdString() << " closed the dialog";
        EXPECT_EQ(buttonsPressed, 0) << "Return in " << where.toStdString() << " pressed a button";
        EXPECT_NE(dialog->focusWidget(), before) << "Return in " << where.toStdString() << " stayed";
        if (!dialog->isVisible() || buttonsPressed || dialog->focusWidget() == before) return -1;
    }
    EXPECT_EQ(dialog->focusWidget(), target);
    return steps;
}
void countPresses(QPushButton* ok, QPushButton* cancel, int& count)
{
    for (QPushButton* b : {ok, cancel}) QObject::connect(b, &QPushButton::pressed, b, [&count] { ++count; });
}
}  // namespace

// Return typed at once in 提出データ作成 goes on from control to control, and Return on OK (drawn
// as the default) answers it: its checks pass and the creation order is asked.
TEST_F(FirstKeys, ReturnGoesOnThroughTheDeliveryOutputDialogAndAnswersOkThere)
{
    bool opened = false;
    int steps = -1, pressed = 0;
    dialogs.handler = [&](QDialog* d) {
        auto* out = takeActive<CXmlOutputDlg>(d, opened);
        if (!out) return false;
        countPresses(out->okButton(), out->findChild<QPushButton*>(QStringLiteral("2")), pressed);
        steps = returnOnTo(out, out->okButton(), pressed);
        if (steps < 0) {
            out->reject();
            return true;
        }
        keyIntoWindow(out, Qt::Key_Return);
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_DELIVERY_OUTPUT, 60));
    dialogs.handler = {};
    ASSERT_TRUE(opened);
    EXPECT_GT(steps, 0) << "the dialog opens in a field, not on OK";
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(dialogs.shown.filter(QStringLiteral("CCreateOrderDlg")).size(), 1) << dialogs.shown.join(u'|').toStdString();
}

// In both 提出データ作成 dialogs Return on キャンセル cancels, and in the building works' one
// Return reached on OK presses OK.
TEST_F(FirstKeys, ReturnOnEachButtonOfTheDeliveryOutputDialogsPressesThatButton)
{
    const struct {
        const char* name;
        bool building;
        bool onOk;
    } cases[] = {{"提出データ作成 キャンセル", false, false}, {"提出データの作成 キャンセル", true, false}, {"提出データの作成 OK", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog;
        QPushButton* ok = nullptr;
        if (c.building) {
            auto* d = new CSubmissionOutputDlg(frame());
            ok = d->okButton();
            dialog.reset(d);
        } else {
            auto* d = new CXmlOutputDlg(frame());
            ok = d->okButton();
            dialog.reset(d);
        }
        QPushButton* cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"));
        ASSERT_TRUE(ok && cancel);
        int pressed = 0, okPressed = 0;
        QObject::connect(ok, &QPushButton::pressed, ok, [&] {
            ++pressed;
            ++okPressed;
        });
        QObject::connect(cancel, &QPushButton::pressed, cancel, [&] { ++pressed; });
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        settleEvents();
        EXPECT_GT(returnOnTo(dialog.get(), ok, pressed), 0);
        if (!c.onOk) {
            keyIntoWindow(dialog.get(), Qt::Key_Tab);
            EXPECT_EQ(dialog->focusWidget(), cancel);
        }
        keyIntoWindow(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(okPressed, c.onOk ? 1 : 0);
        if (!c.onOk) {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
        if (dialog->isVisible()) dialog->reject();
    }
}

namespace {
struct ChooserKeys : LayoutRun {
    void SetUp() override
    {
        LayoutRun::SetUp();
        SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
        ASSERT_TRUE(layout.OpenLayoutDB());
    }
    void TearDown() override
    {
        if (layout.isOpen()) layout.CloseLayoutDB();
        LayoutRun::TearDown();
    }
    Layout layout;
};
}  // namespace

// The chooser as the layout program shows it: Return on the list goes on to 選択 (the default)
// and Return there chooses, at once and after the arrow keys moved on; on 新規作成 Return stays.
TEST_F(ChooserKeys, ReturnGoesOnToSelectAndReturnThereChooses)
{
    enum Move { AtOnce, Down, UpToNew };
    for (const Move move : {AtOnce, Down, UpToNew}) {
        SCOPED_TRACE(move == AtOnce ? "at once" : move == Down ? "after Down" : "on 新規作成");
        frmLayout form(layout);
        ASSERT_TRUE(form.InitForm());
        int start = -1, chosen = -1, statusAfterFirst = -1;
        QWidget *focusBefore = nullptr, *focusAfterFirst = nullptr;
        bool openAfterFirst = false;
        QTimer::singleShot(0, &form, [&] {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            start = form.currentIndex();
            if (move == Down) keyIntoWindow(&form, Qt::Key_Down);
            // Up from the preselected entry wraps round to 新規作成, the last.
            for (int n = 0; move == UpToNew && n < form.entryCount() && form.currentIndex() != form.entryCount() - 1; ++n)
                keyIntoWindow(&form, Qt::Key_Up);
            chosen = form.currentIndex();
            focusBefore = form.focusWidget();
            keyIntoWindow(&form, Qt::Key_Return);
            openAfterFirst = form.isVisible();
            statusAfterFirst = form.Status();
            focusAfterFirst = form.focusWidget();
            if (openAfterFirst && move != UpToNew) keyIntoWindow(&form, Qt::Key_Return);
            // Nothing else ends it: a Return that chose nothing leaves it open.
            if (form.isVisible()) form.reject();
        });
        form.exec();
        EXPECT_TRUE(openAfterFirst) << "Return on an entry chose at once";
        EXPECT_EQ(statusAfterFirst, 2);
        if (move == UpToNew) {
            EXPECT_EQ(chosen, form.entryCount() - 1);
            EXPECT_EQ(focusAfterFirst, focusBefore) << "Return on 新規作成 went on";
            EXPECT_EQ(form.Status(), 2);
        } else {
            EXPECT_EQ(chosen, move == Down ? start + 1 : start);
            EXPECT_EQ(focusAfterFirst, form.selectButton());
            EXPECT_EQ(form.Status(), 1) << "Return on 選択 chose nothing";
        }
    }
}
