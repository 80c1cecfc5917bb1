// The header editor typed with ibus and mozc: a word still being converted when the edit is ended
// by a click, before Enter, is the field's where it was typed, once, in the header saved and read
// back.
#include "headereditingfixture.h"
#include "ibusroadchild.h"

#include "frmsheetedit.h"
#include "gridtyping.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

using namespace ibusroad;
using namespace gridtyping;

namespace {
struct HeaderIbusRoadChild : HeaderEditing {
    void SetUp() override
    {
        if (!inTheMethodsRun()) GTEST_SKIP() << "run by RealInputMethodRoad as the input method's user";
        HeaderEditing::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) waitForTheMethod();
    }
};

QStringList titles(const HeaderTable& t)
{
    QStringList out;
    for (const HeaderRow& r : t.rows) out << r.title;
    return out;
}
}  // namespace

// 表設定: on a title cell, OK clicked, or another cell first.
TEST_F(HeaderIbusRoadChild, AWordConvertedOnATitleCellWhenOKIsClickedIsTheCellsInTheSavedHeader)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    userHeader();  // a table of two rows, 工種 and 測点
    openLibraries();
    QStringList want{QStringLiteral("工種"), QStringLiteral("測点")};
    const struct {
        const char* name;
        int row;
        int otherRow;  // clicked before OK; 0 none
    } cases[] = {{"OK", 1, 0}, {"another cell, then OK", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(waitForTheMethod());
        answer(IDYES);
        frmHLayoutMake e(&l, userFolder());
        loadUserHeader(e);
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
        ASSERT_EQ(e.selection(), (HeaderSelection{1, 0}));
        MethodEvents events;
        QString word;
        bool worked = false;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            QTimer::singleShot(0, &d, [&] {
                auto& sheet = dynamic_cast<frmSheetEdit&>(d);
                CGridControl* grid = sheet.grid();
                [&] {
                    d.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                    clickUnlessActive(grid, 1, c.row);
                    QTest::keyClick(grid, Qt::Key_F2);
                    QTest::keyClick(focused(grid), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(focused(grid), Qt::Key_Delete);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->IsEditing() && focused(grid) && focused(grid)->hasFocus(); }, 10000));
                    ASSERT_NO_FATAL_FAILURE(typeAndConvert(events, &word));
                    if (c.otherRow) {
                        ASSERT_NO_FATAL_FAILURE(clickAt(grid->viewport(), cellCentre(grid, 1, c.otherRow)));
                        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ActiveRow() == c.otherRow; }, 20000)) << "the click reached the cell";
                        letTheEngineAnswer(events);
                    }
                    ASSERT_NO_FATAL_FAILURE(clickAt(sheet.okButton(), sheet.okButton()->rect().center()));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 20000))
                        << "the click reached OK: " << MessageBoxScript::shownTexts().join(u'|').toStdString();
                    worked = true;
                }();
                if (d.isVisible()) d.reject();
            });
            d.exec();
        });
        e.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        letTheEngineAnswer(events);
        ASSERT_TRUE(worked);
        ASSERT_FALSE(word.isEmpty());
        want[c.row - 1] = word;
        ASSERT_EQ(e.document().tables.size(), 1u);
        EXPECT_EQ(titles(e.document().tables[0]), want) << "the method committed " << events.commits.join(u'|').toStdString();
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        EXPECT_FALSE(e.isVisible());

        const auto stored = LoadHeader(1, userFolder());
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->tables.size(), 1u);
        EXPECT_EQ(titles(stored->tables[0]), want);
    }
}

// A free text typed over: 終了 chosen from the menu with the pointer, or another free text
// clicked first.
TEST_F(HeaderIbusRoadChild, AWordConvertedInAFreeTextIsItsWhenAnotherIsClickedOrEndIsChosen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    userHeader();  // the free text 株式会社
    text(userFile(), 1, 2, QStringLiteral("二つ目"), 120, 30, 170, 38);
    openLibraries();
    for (const bool otherText : {false, true}) {
        SCOPED_TRACE(otherText ? "the other free text clicked, then 終了" : "終了");
        ASSERT_NO_FATAL_FAILURE(waitForTheMethod());
        answer(IDYES);
        frmHLayoutMake e(&l, userFolder());
        loadUserHeader(e);
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
        ASSERT_EQ(e.selection(), (HeaderSelection{4, 0}));
        auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
        ASSERT_TRUE(box && box->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() && e.isActiveWindow(); }, 10000));
        box->selectAll();
        MethodEvents events;
        QString word;
        ASSERT_NO_FATAL_FAILURE(typeAndConvert(events, &word));
        const QStringList want{word, QStringLiteral("二つ目")};
        if (otherText) {
            ASSERT_NO_FATAL_FAILURE(clickAt(e.paper(), px(e, 140, 40)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return e.selection() == HeaderSelection{4, 1}; }, 20000)) << "the click reached the other free text";
            letTheEngineAnswer(events);
            QStringList texts;
            for (const auto& t : e.document().texts) texts << t.text;
            EXPECT_EQ(texts, want) << "the method committed " << events.commits.join(u'|').toStdString();
        }
        auto* bar = e.findChild<QMenuBar*>();
        auto* file = e.findChild<QMenu*>(QStringLiteral("mnuFile"));
        ASSERT_TRUE(bar && file);
        ASSERT_NO_FATAL_FAILURE(clickAt(bar, bar->actionGeometry(file->menuAction()).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 20000)) << "the menu opened";
        ASSERT_NO_FATAL_FAILURE(clickAt(file, file->actionGeometry(e.action(QStringLiteral("mnuF_Quit"))).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e.isVisible(); }, 20000)) << "終了 was chosen";
        letTheEngineAnswer(events);

        const auto stored = LoadHeader(1, userFolder());
        ASSERT_TRUE(stored);
        QStringList texts;
        for (const auto& t : stored->texts) texts << t.text;
        EXPECT_EQ(texts, want) << "the method committed " << events.commits.join(u'|').toStdString();
    }
}
