// Free texts typed in place: a press on a free text puts its text box over it with the text
// selected, typing changes the free text at once, presses on the text box still move it, and the
// editing ends when the focus goes elsewhere.
#include "editingfixture.h"

#include "shotcheck.h"

#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>

namespace {
// Template 1 at half size with an outside free text below frame 1 and an inside one in it.
void withFreeTexts(EditLayout& e)
{
    shrinkContents(e, 0.5);
    const RectMm& f1 = e.frames.front();
    LiteralItem out;
    out.index = 101;
    out.text = QStringLiteral("見出し  ");
    out.style.fontSize = 28;  // large enough to read on the screenshot
    out.style.color = 0x0000C0;
    out.rect = {f1.left + 10, f1.bottom() + 8, 60, 12};
    LiteralItem in = out;
    in.index = 1001;
    in.text = QStringLiteral("注記");
    in.style.fontSize = 10;
    in.style.color = 0;
    in.rect = {10, f1.height * 0.7, 40, 4};
    e.literals.push_back(out);
    e.literals.push_back(in);
}

// Typing as a keyboard does, one character a key press (also characters no key of QTest names).
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

const LiteralItem* literal(const frmLayoutMake& f, int index)
{
    for (const LiteralItem& l : f.editLayout().literals)
        if (l.index == index) return &l;
    return nullptr;
}
}  // namespace

using FreeTextEditing = Editing;

TEST_F(FreeTextEditing, PressedOutsideFreeTextIsTypedOverInPlace)
{
    userLayout(150, withFreeTexts);
    auto f = open(indexOf(150), QStringLiteral("x"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    PaperMouse m(*f);
    ASSERT_EQ(f->elements().freeOutCount, 1);
    QLineEdit* box = f->freeTextEditor();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());

    const TwipRect r = f->elements().freeOut[1].rect;
    const QPoint on = m.at(r.left + r.width / 4, r.top + r.height / 2);
    m.press(on);
    m.release(on);
    EXPECT_EQ(f->elements().editKind, KindFreeOut);
    EXPECT_EQ(f->elements().selectedIndex, 1);
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("見出し")) << "trailing blanks are removed";
    EXPECT_EQ(box->selectedText(), QStringLiteral("見出し")) << "the whole text is selected";
    EXPECT_EQ(f->elements().freeOut[1].text, QStringLiteral("見出し"));
    // The text box lies over the free text.
    const QRect over = m.view->mapFromScene(f->paper().elementRect(SelKind::FreeOut, 1)).boundingRect();
    EXPECT_EQ(box->geometry().topLeft(), over.topLeft());
    EXPECT_EQ(box->width(), over.width());

    type(box, QStringLiteral("工事写真"));
    EXPECT_EQ(f->elements().freeOut[1].text, QStringLiteral("工事写真")) << "typed over the selection";
    ASSERT_NE(literal(*f, 101), nullptr);
    EXPECT_EQ(literal(*f, 101)->text, QStringLiteral("工事写真")) << "the layout follows at once";
    EXPECT_EQ(box->maxLength(), 50);

    const QImage picture = shot(*f, QStringLiteral("layout_editor_free_text_typed.png"));
    const QRect inWindow = shot::rectIn(box, f.get());
    EXPECT_TRUE(shot::VisibleInside(box, f.get()));
    EXPECT_TRUE(shot::HasInk(picture, inWindow, box->palette().color(QPalette::Base), 20)) << "the typed text is drawn";
    int red = 0;  // in the free text's own colour
    for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
        for (int x = inWindow.left(); x <= inWindow.right(); ++x) red += shot::distance(picture.pixel(x, y), QColor(192, 0, 0)) < 60;
    EXPECT_GE(red, 20);
    // The text box covers the free text only: its handles stand outside it.
    ASSERT_EQ(f->paper().handles().size(), 8);
    for (const QRectF& h : f->paper().handles())
        EXPECT_FALSE(box->geometry().contains(m.view->mapFromScene(h.center())));

    // A press on the empty paper ends the editing; the text stays. The right button, and any but
    // the left while an outside free text is selected, leave the selection.
    const QPoint empty = m.at(2, 2);
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        m.press(empty, b);
        m.release(empty, b);
        EXPECT_EQ(f->elements().selectedIndex, 1) << b;
    }
    m.press(empty);
    m.release(empty);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("cmdEnd"))->hasFocus());
    EXPECT_EQ(f->elements().freeOut[1].text, QStringLiteral("工事写真"));
    // Another selection is cleared by the middle button too.
    f->action(QStringLiteral("mnuE_Frame"))->trigger();
    m.press(empty, Qt::MiddleButton);
    m.release(empty, Qt::MiddleButton);
    EXPECT_EQ(f->elements().selectedIndex, 0);
}

// Presses on the text box act on the free text: a drag moves it with the text box; selecting
// another kind (here frame 1 from the menu) ends the editing.
TEST_F(FreeTextEditing, InsideFreeTextMovesByItsTextBox)
{
    userLayout(150, withFreeTexts);
    auto f = open(indexOf(150), QStringLiteral("x"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    PaperMouse m(*f);
    ASSERT_EQ(f->elements().freeInCount, 1);
    const TwipRect f1 = f->elements().frames[1].rect;
    const TwipRect r = f->elements().freeIn[1].rect;
    // A quarter along: the handles stand at the corners and the middles of the sides.
    const QPoint on = m.at(f1.left + r.left + r.width / 4, f1.top + r.top + r.height / 2);
    m.press(on);
    m.release(on);
    QLineEdit* box = f->freeTextEditor();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(f->elements().editKind, KindFreeIn);
    EXPECT_EQ(box->selectedText(), QStringLiteral("注記"));

    // The drag goes to the text box, which now lies under the pointer.
    const QPoint inBox = box->mapFrom(m.view->viewport(), on);
    ASSERT_TRUE(box->rect().contains(inBox));
    const QPoint by(20, 10);  // pixels
    // The text box moves with the free text: each event is given where the pointer then is in it.
    auto inBoxAt = [&](QPoint viewportPoint) { return box->mapFrom(m.view->viewport(), viewportPoint); };
    sendMouse(box, QEvent::MouseButtonPress, inBox, Qt::LeftButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseMove, inBoxAt(on + by / 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseMove, inBoxAt(on + by), Qt::NoButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseButtonRelease, inBoxAt(on + by), Qt::LeftButton, Qt::NoButton);
    const TwipRect moved = f->elements().freeIn[1].rect;
    // An inside free text follows the pointer freely (no grid): 15 twips a pixel.
    EXPECT_NEAR(moved.left - r.left, by.x() * 15, 15);
    EXPECT_NEAR(moved.top - r.top, by.y() * 15, 15);
    EXPECT_TRUE(f->undoStore().canUndo());
    ASSERT_TRUE(box->isVisible());
    const QRect over = m.view->mapFromScene(f->paper().elementRect(SelKind::FreeIn, 1)).boundingRect();
    EXPECT_EQ(box->geometry().topLeft(), over.topLeft()) << "the text box follows its free text";
    EXPECT_EQ(box->text(), QStringLiteral("注記"));

    type(box, QStringLiteral("X"));
    EXPECT_EQ(f->elements().freeIn[1].text, QStringLiteral("X")) << "typed over the selection";
    // Ctrl+U in the text box is the editor's Undo: the move is taken
    // back with the text of that level, and the elements come back unselected.
    QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);
    EXPECT_NEAR(f->elements().freeIn[1].rect.left, r.left, 1);
    EXPECT_NEAR(f->elements().freeIn[1].rect.top, r.top, 1);
    EXPECT_EQ(f->elements().freeIn[1].text, QStringLiteral("注記"));
    EXPECT_FALSE(f->undoStore().canUndo());
    EXPECT_FALSE(box->isVisible());
    // Without an undo level the key leaves the text alone.
    m.press(on);
    m.release(on);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClick(box, Qt::Key_End);
    type(box, QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("注記1"));
    EXPECT_EQ(f->elements().freeIn[1].text, QStringLiteral("注記1"));
    f->action(QStringLiteral("mnuE_Frame"))->trigger();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(f->elements().freeIn[1].text, QStringLiteral("注記1"));
    ASSERT_NE(literal(*f, 1001), nullptr);
    EXPECT_EQ(literal(*f, 1001)->text, QStringLiteral("注記1"));
}
