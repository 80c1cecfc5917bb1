// The layout editor's free text typed with ibus and mozc: a word still being converted when 終了
// is clicked, before Enter, is the free text's, once, in the layout saved and read back.
#include "editingfixture.h"
#include "ibusroadchild.h"
#include "layoututil.h"

#include <QPushButton>

using namespace ibusroad;

namespace {
int yesToEveryQuestion(const ShownMessage&) { return IDYES; }

// Template 1 at half size with a free text below frame 1 and another in it.
void withFreeTexts(EditLayout& e)
{
    shrinkContents(e, 0.5);
    const RectMm& f1 = e.frames.front();
    LiteralItem out;
    out.index = 101;
    out.text = QStringLiteral("見出し");
    out.style.fontSize = 20;
    out.rect = {f1.left + 10, f1.bottom() + 8, 60, 12};
    LiteralItem in = out;
    in.index = 1001;
    in.text = QStringLiteral("注記");
    in.style.fontSize = 10;
    in.rect = {10, f1.height * 0.7, 40, 4};
    e.literals.push_back(out);
    e.literals.push_back(in);
}

struct LayoutIbusRoadChild : Editing {
    void SetUp() override
    {
        if (!inTheMethodsRun()) GTEST_SKIP() << "run by RealInputMethodRoad as the input method's user";
        Editing::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) waitForTheMethod();
    }
};
}  // namespace

// A word still being converted in the free text below the frame when 終了 is clicked, or the
// free text in the frame, before Enter, is the first free text's, once, in the layout saved.
TEST_F(LayoutIbusRoadChild, AWordConvertedInAFreeTextIsItsWhenAButtonOrAnotherFreeTextIsClicked)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const bool otherText : {false, true}) {
        SCOPED_TRACE(otherText ? "the other free text clicked, then 終了" : "終了");
        ASSERT_NO_FATAL_FAILURE(waitForTheMethod());
        userLayout(150, withFreeTexts);
        EditLayout before;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(150), before));
        auto f = open(indexOf(150), QStringLiteral("x"));
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        f->nameBox()->setText(otherText ? QStringLiteral("見出し入力2") : QStringLiteral("見出し入力"));
        MessageBoxScript::set(yesToEveryQuestion);
        PaperMouse m(*f);
        const TwipRect r = f->elements().freeOut[1].rect;
        const QPoint on = m.at(r.left + r.width / 4, r.top + r.height / 2);
        m.press(on);
        m.release(on);
        QLineEdit* box = f->freeTextEditor();
        ASSERT_TRUE(box && box->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() && f->isActiveWindow(); }, 10000));
        ASSERT_EQ(box->selectedText(), QStringLiteral("見出し"));

        MethodEvents events;
        QString word;
        ASSERT_NO_FATAL_FAILURE(typeAndConvert(events, &word));
        if (otherText) {
            const TwipRect f1 = f->elements().frames[1].rect;
            const TwipRect in = f->elements().freeIn[1].rect;
            ASSERT_NO_FATAL_FAILURE(clickAt(m.view->viewport(), m.at(f1.left + in.left + in.width / 4, f1.top + in.top + in.height / 2)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return f->elements().editKind == KindFreeIn; }, 20000)) << "the click reached the free text";
            letTheEngineAnswer(events);
        }
        auto* end = f->findChild<QPushButton*>(QStringLiteral("cmdEnd"));
        ASSERT_TRUE(end);
        ASSERT_NO_FATAL_FAILURE(clickAt(end, end->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->Saved(); }, 20000)) << "the click reached 終了: " << shownTexts().join(u'|').toStdString();
        letTheEngineAnswer(events);
        const int code = TrimAtNull(f->layoutCodeText()).toInt();
        f.reset();

        EditLayout stored;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(code), stored));
        // The free text typed over holds the word once; the others are as they were.
        QStringList want;
        for (const LiteralItem& literal : before.literals) want << (literal.index == 101 ? word : literal.text.trimmed());
        QStringList texts;
        for (const LiteralItem& literal : stored.literals) texts << literal.text.trimmed();
        EXPECT_EQ(texts, want) << "the method committed " << events.commits.join(u'|').toStdString();
    }
}
