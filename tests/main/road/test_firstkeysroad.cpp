// The first keys a new user types: into 工事情報入力 as soon as it opens, and Return in 提出データ作成
// and in the layout chooser, each typed into the window as the keyboard sends it.
#include "roadfixture.h"

#include "frmlayout.h"
#include "layoutfixture.h"
#include "layoutselect.h"

#include <QWindow>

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

// Return pressed at once in 提出データ作成 answers OK (drawn as the default): its checks pass and
// the creation order is asked.
TEST_F(FirstKeys, ReturnInTheDeliveryOutputDialogAnswersOk)
{
    bool opened = false;
    QString focusAtReturn;
    dialogs.handler = [&](QDialog* d) {
        auto* out = takeActive<CXmlOutputDlg>(d, opened);
        if (!out) return false;
        QWidget* f = out->focusWidget();
        focusAtReturn = f ? QString::fromLatin1(f->metaObject()->className()) : QString();
        keyIntoWindow(out, Qt::Key_Return);
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_DELIVERY_OUTPUT, 60));
    dialogs.handler = {};
    ASSERT_TRUE(opened);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QStringList after = dialogs.shown.filter(QStringLiteral("CCreateOrderDlg"));
    EXPECT_EQ(after.size(), 1) << "focus " << focusAtReturn.toStdString() << ": " << dialogs.shown.join(u'|').toStdString();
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

// The chooser as the layout program shows it: Return at once chooses the preselected layout
// (選択 is the default), and so does Return after the arrow keys moved on.
TEST_F(ChooserKeys, ReturnChoosesAtOnceAndAfterTheArrows)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "after Down" : "at once");
        frmLayout form(layout);
        ASSERT_TRUE(form.InitForm());
        int status = -1, chosen = -1;
        QTimer::singleShot(0, &form, [&] {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            if (moved) keyIntoWindow(&form, Qt::Key_Down);
            chosen = form.currentIndex();
            keyIntoWindow(&form, Qt::Key_Return);
            // Nothing else ends it: a Return that chose nothing leaves it open.
            if (form.isVisible()) form.reject();
        });
        form.exec();
        status = form.Status();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(chosen, moved ? 1 : 0);
    }
}
