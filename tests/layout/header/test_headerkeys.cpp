// The keyboard in the header editor and in the frame magnifier it opens, as a user types: the
// keys go to whatever has the focus (as on a real display), the menus' keys act on the elements
// even while a text box has the focus, and typing goes where the user clicked. Run on an X
// display too, where a text box binds Ctrl+U to deleting its line.
#include "frmframemagnify.h"
#include "frmhlayoutmake.h"
#include "frmlayoutmake.h"
#include "headerlibraryfixture.h"
#include "headerpaper.h"
#include "headerstore.h"
#include "magnifierwindowfixture.h"
#include "modalrun.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QFile>
#include <QScreen>
#include <QFileDialog>
#include <QMenu>
#include <QTest>

using namespace headermodel;

#include "headereditingfixture.h"

namespace {

// Keys as the keyboard sends them: to the widget that has the focus.
void typeKeys(const QString& text) { QTest::keyClicks(nullptr, text); }
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(static_cast<QWidget*>(nullptr), key, mods); }

class HeaderKeys : public HeaderEditing {
protected:
    void open(frmHLayoutMake& e)
    {
        userHeader();
        openLibraries();
        loadUserHeader(e);
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    }
    static QLineEdit* box(frmHLayoutMake& e, const char* name) { return e.findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

// A click on a free text puts the keyboard into its box: what is typed is the free text's, and
// the header keeps its name.
TEST_F(HeaderKeys, TypingAfterAClickOnAFreeTextGoesIntoIt)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    QTest::mouseClick(box(e, "txtHName"), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box(e, "txtHName"));
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    ASSERT_EQ(e.selection(), (HeaderSelection{4, 0}));
    EXPECT_EQ(QApplication::focusWidget(), box(e, "txtFreeIn"));
    typeKeys(QStringLiteral("Kensetsu"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("Kensetsu")) << "the whole prompt is replaced";
    EXPECT_EQ(box(e, "txtHName")->text(), QStringLiteral("写真帳"));
    answer(IDYES);
    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->texts[0].text, QStringLiteral("Kensetsu"));
    EXPECT_EQ(ReadHeaderList().back().name, QStringLiteral("写真帳"));
}

// Whenever a free text is made or chosen, its whole text is selected, also while its box still
// has the focus from the free text before: typing replaces the prompt or the old text, and the
// library keeps what was typed.
TEST_F(HeaderKeys, TypingReplacesTheTextOfEachFreeTextMadeOrChosen)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    // The free text tool stays armed: the box keeps the focus from one free text to the next.
    e.action(QStringLiteral("mnuE_Free"))->trigger();
    const struct {
        const char* step;
        std::function<void()> choose;
        const char* typed;
    } steps[] = {
        {"drawn with the tool", [&] { drag(e, {100, 28}, {150, 36}); }, "New"},
        {"drawn again", [&] { drag(e, {100, 37}, {150, 45}); }, "XYZ"},
        {"clicked", [&] { QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40)); }, "Old"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.choose();
        ASSERT_EQ(e.selection().kind, 4);
        ASSERT_EQ(QApplication::focusWidget(), box(e, "txtFreeIn"));
        typeKeys(QString::fromLatin1(s.typed));
        EXPECT_EQ(e.document().texts[size_t(e.selection().index)].text, QString::fromLatin1(s.typed));
    }
    answer(IDYES);
    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    QStringList texts;
    for (const HeaderText& t : saved->texts) texts << t.text;
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("New"), QStringLiteral("Old"), QStringLiteral("XYZ")}));
}

// Handles dragged past an element's smallest size: the new free text keeps the width of its
// prompt (9 characters of 11 points), a table keeps a twip of height; the library keeps both.
TEST_F(HeaderKeys, ResizeHandlesStopAtTheTextWidthAndATwipOfHeight)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    e.action(QStringLiteral("mnuE_Free"))->trigger();
    drag(e, {100, 36}, {170, 42});
    ASSERT_EQ(e.selection().kind, 4);
    const int text = e.selection().index;
    e.action(QStringLiteral("mnuE_Move"))->trigger();
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 110, 37));
    ASSERT_EQ(e.selection(), (HeaderSelection{4, text}));
    MmRect r = SelectionRect(e.document(), e.selection());
    drag(e, {r.right(), r.top + r.height / 2}, {r.left + 2, r.top + r.height / 2});
    const double prompt = 9 * 220 / 56.7;
    EXPECT_NEAR(e.document().texts[size_t(text)].rect.width, prompt, 1e-6);

    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
    ASSERT_EQ(e.selection(), (HeaderSelection{1, 0}));
    r = SelectionRect(e.document(), e.selection());
    drag(e, {r.left + r.width / 2, r.top}, {r.left + r.width / 2, r.bottom() + 5});
    const double twip = 1 / (15 * e.paper()->scale());
    EXPECT_NEAR(e.document().tables[0].rect.height, twip, 1e-6);
    EXPECT_NEAR(e.document().tables[0].rect.bottom(), r.bottom(), 1e-6) << "the bottom edge stays";

    answer(IDYES);
    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->texts.size(), 2u);
    EXPECT_NEAR(saved->texts[1].rect.width, prompt, 1e-4);
    ASSERT_EQ(saved->tables.size(), 1u);
    EXPECT_NEAR(saved->tables[0].rowsHeight(), twip, 1e-4);
}

// What the user meets of the editor's paper and boxes: Enter in the name box moves on; the
// selection is outlined green round a table, red dash-dot round a free text and blue round a
// picture; the picture's file dialog offers all files beside the picture files, and the band
// drawn for a refused file leaves the screen.
TEST_F(HeaderKeys, NameBoxOutlinesFileDialogAndBand)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    QLineEdit* name = box(e, "txtHName");
    QTest::mouseClick(name, Qt::LeftButton);
    pressKey(Qt::Key_End);
    typeKeys(QStringLiteral("2"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("写真帳2"));
    EXPECT_NE(QApplication::focusWidget(), name) << "Enter moves the focus on";

    const struct {
        const char* kind;
        QPointF at;
        int selected;
        QColor outline;
    } outlines[] = {
        {"table", {75, 15}, 1, QColor(0, 255, 0)},
        {"free text", {30, 40}, 4, QColor(255, 0, 0)},
        {"picture", {20, 15}, 3, QColor(0, 0, 255)},
    };
    for (const auto& o : outlines) {
        SCOPED_TRACE(o.kind);
        QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, o.at.x(), o.at.y()));
        ASSERT_EQ(e.selection().kind, o.selected);
        const QImage paper = e.paper()->grab().toImage();
        const QRect r = e.paper()->toPx(SelectionRect(e.document(), e.selection())).toRect();
        // Along the top side, just outside the element.
        int hits = 0;
        for (int y = r.top() - 3; y <= r.top() - 1; ++y)
            for (int x = r.left() + 4; x < r.right() - 4; ++x) hits += paper.pixelColor(x, y) == o.outline;
        EXPECT_GT(hits, (r.width() - 8) / 3) << "the outline's colour";
    }

    // The file dialog: all files, then the picture files, chosen.
    const QString broken = TestEnv::root() + QStringLiteral("/broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QStringList filters;
    QString chosenFilter;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        chosenFilter = files->selectedNameFilter();
        files->selectFile(broken);
        d.accept();
    });
    answer(IDOK);
    e.action(QStringLiteral("mnuE_Pic"))->trigger();
    const QPointF from(100, 33), to(140, 43);
    QTest::mousePress(e.paper(), Qt::LeftButton, {}, px(e, from.x(), from.y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(px(e, to.x(), to.y())), e.paper()->mapToGlobal(QPointF(px(e, to.x(), to.y()))), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(e.paper(), &move);
    QCoreApplication::processEvents();  // the band is drawn
    QTest::mouseRelease(e.paper(), Qt::LeftButton, {}, px(e, to.x(), to.y()));
    QCoreApplication::processEvents();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("すべてのファイル (*.*)"));
    EXPECT_EQ(chosenFilter, filters[1]);
    EXPECT_TRUE(filters[1].contains(QStringLiteral("*.png")));
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("画像ファイルを読み込めません。\r\n") + broken));
    ASSERT_EQ(e.document().pictures.size(), 1u);
    // What the screen shows of the paper: no band left where it was drawn.
    const QPoint origin = e.paper()->mapTo(&e, QPoint(0, 0));
    const QImage screen = e.screen()->grabWindow(e.winId(), origin.x(), origin.y(), e.paper()->width(), e.paper()->height()).toImage();
    ASSERT_FALSE(screen.isNull());
    const QRect band(px(e, from.x(), from.y()), px(e, to.x(), to.y()));
    int dark = 0;
    for (int x = band.left() + 3; x < band.right() - 3; ++x) dark += screen.pixelColor(x, band.top()).lightness() < 100;
    EXPECT_EQ(dark, 0) << "the band's top edge is still on the screen";
    layoutdialogs::SetModalRunner({});
    answer(IDNO);
}

// The middle button makes a free text as the left one does, from its press to its release,
// with no band drawn while it is held; the library keeps the text typed into it.
TEST_F(HeaderKeys, TheMiddleButtonPressesAndReleasesAsTheLeft)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    e.action(QStringLiteral("mnuE_Free"))->trigger();
    const QPoint from = px(e, 100, 36), to = px(e, 170, 42);
    QTest::mousePress(e.paper(), Qt::MiddleButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), e.paper()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::MiddleButton, {});
    QCoreApplication::sendEvent(e.paper(), &move);
    const QImage held = e.paper()->grab().toImage();
    int band = 0;
    for (int x = from.x() + 3; x < to.x() - 3; ++x) band += held.pixelColor(x, to.y()).lightness() < 100;
    EXPECT_EQ(band, 0) << "no band while the middle button is held";
    QTest::mouseRelease(e.paper(), Qt::MiddleButton, {}, to);
    ASSERT_EQ(e.document().texts.size(), 2u);
    ASSERT_EQ(e.selection(), (HeaderSelection{4, 1}));
    EXPECT_NEAR(e.document().texts[1].rect.left, 100, 2.5) << "from the press";
    typeKeys(QStringLiteral("Mid"));
    answer(IDYES);
    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->texts.size(), 2u);
    EXPECT_EQ(saved->texts[1].text, QStringLiteral("Mid"));
}

// 元に戻す (Ctrl+U) acts on the header while a text box has the focus; with nothing to undo it
// does nothing at all (X11's line deletion would empty the box). 削除 (Del) is the box's own key
// while the box holds text, and the header's from the paper.
TEST_F(HeaderKeys, MenuKeysActOnTheHeaderWhileABoxHasTheFocus)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    QTest::mouseClick(box(e, "txtHName"), Qt::LeftButton);
    pressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(box(e, "txtHName")->text(), QStringLiteral("写真帳")) << "nothing to undo";

    // A table moved, then Ctrl+U typed in the name box takes the move back.
    const HeaderDocument loaded = e.document();
    drag(e, {75, 15}, {85, 20});
    ASSERT_NE(e.document(), loaded);
    QTest::mouseClick(box(e, "txtHName"), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box(e, "txtHName"));
    pressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(e.document(), loaded);
    EXPECT_EQ(box(e, "txtHName")->text(), QStringLiteral("写真帳"));

    // In the free text's box: typing, then Ctrl+U takes the typing back. Del edits the text the
    // box holds; only from the emptied box does it delete the free text (after its question).
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    ASSERT_EQ(QApplication::focusWidget(), box(e, "txtFreeIn"));
    typeKeys(QStringLiteral("abc"));
    ASSERT_EQ(e.document().texts[0].text, QStringLiteral("abc"));
    pressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社"));
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    ASSERT_EQ(QApplication::focusWidget(), box(e, "txtFreeIn"));
    answer(IDYES);
    pressKey(Qt::Key_Delete);
    EXPECT_FALSE(MessageBoxScript::shownTexts().contains(QStringLiteral("削除します。")));
    EXPECT_EQ(e.document().texts.size(), 1u);
    EXPECT_TRUE(box(e, "txtFreeIn")->text().isEmpty()) << "the selected text is deleted";
    pressKey(Qt::Key_Delete);
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("削除します。")));
    EXPECT_TRUE(e.document().texts.empty());
    EXPECT_FALSE(box(e, "txtFreeIn")->isVisible());

    // With the table selected, Del in the name box edits the name and leaves the table; after a
    // click on the paper Del deletes the table.
    MessageBoxScript::clearShown();
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
    ASSERT_EQ(e.selection().kind, 1);
    QTest::mouseClick(box(e, "txtHName"), Qt::LeftButton);
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(box(e, "txtHName")->text(), QStringLiteral("真帳"));
    EXPECT_FALSE(MessageBoxScript::shownTexts().contains(QStringLiteral("削除します。")));
    EXPECT_EQ(e.document().tables.size(), 1u);
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
    ASSERT_EQ(QApplication::focusWidget(), e.paper());
    pressKey(Qt::Key_Delete);
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("削除します。")));
    EXPECT_TRUE(e.document().tables.empty());
    answer(IDNO);
}

// A right click in the free text's box opens the editor's pop-up menu (with ﾌｫﾝﾄ and 色), not
// the box's own menu.
TEST_F(HeaderKeys, RightClickInTheFreeTextOpensThePopupMenu)
{
    frmHLayoutMake e(&l, userFolder());
    open(e);
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    QLineEdit* text = box(e, "txtFreeIn");
    ASSERT_TRUE(text->isVisible());
    // Through the window, as the display sends it: the press, the context menu event, the release.
    QTest::mouseClick(e.windowHandle(), Qt::RightButton, {}, text->mapTo(&e, text->rect().center()));
    EXPECT_EQ(QApplication::activePopupWidget(), e.popupMenu());
    for (QMenu* menu : text->findChildren<QMenu*>()) EXPECT_FALSE(menu->isVisible()) << "the box's own menu";
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_Font"))->isEnabled());
    e.popupMenu()->hide();
    answer(IDNO);
}

// The magnifier opened by ﾌﾚｰﾑ拡大: with the free text's box holding the focus, Ctrl+U with
// nothing to undo leaves its text, Ctrl+C and Ctrl+V copy the free text, Del empties the copy's
// text and then deletes the copy,
// and a right click offers the 編集 menu; OK brings the header back with its text.
TEST_F(HeaderKeys, MagnifierMenuKeysActOnTheSelectedFreeText)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    bool worked = false;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto* m = qobject_cast<frmFrameMagnify*>(&d);
        if (!m) {
            d.hide();
            return;
        }
        m->show();
        m->resize(900, 640);
        m->Form_Resize();
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
        const magnifier::MagnifyLiteralRecord& t = m->model().Literals[1];
        MagnifierMouse mouse{*m};
        const QPoint centre = mouse.at(t.fLeft + t.fWidth / 2, t.fTop + t.fHeight / 2);
        mouse.press(centre);
        mouse.release(centre);
        ASSERT_EQ(m->model().SelKind, magnifier::KindLiteral);
        ASSERT_EQ(QApplication::focusWidget(), m->literalEditor());
        pressKey(Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(m->model().Literals[1].sString, QStringLiteral("株式会社"));
        EXPECT_EQ(m->literalEditor()->text(), QStringLiteral("株式会社"));
        pressKey(Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(m->action(QStringLiteral("mnuE_Past"))->isEnabled()) << "ｺﾋﾟｰ ran";
        pressKey(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(m->LiteralCnt(), 2);
        EXPECT_EQ(m->model().Literals[2].sString, QStringLiteral("株式会社"));
        // The copy is selected with its box focused: Del deletes the text selected in the box,
        // then, from the empty box, the copy.
        const magnifier::MagnifyLiteralRecord& copy = m->model().Literals[2];
        const QPoint onCopy = mouse.at(copy.fLeft + copy.fWidth / 2, copy.fTop + copy.fHeight / 2);
        mouse.press(onCopy);
        mouse.release(onCopy);
        ASSERT_EQ(m->model().SelIndex, 2);
        ASSERT_EQ(QApplication::focusWidget(), m->literalEditor());
        MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
        pressKey(Qt::Key_Home);
        pressKey(Qt::Key_End, Qt::ShiftModifier);
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(m->LiteralCnt(), 2);
        EXPECT_TRUE(m->literalEditor()->text().isEmpty());
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(m->LiteralCnt(), 1);
        // Right click on the free text's box: the 編集 menu with ﾌｫﾝﾄ and 色.
        mouse.press(centre);
        mouse.release(centre);
        QLineEdit* text = m->literalEditor();
        ASSERT_TRUE(text->isVisible());
        QTest::mouseClick(m->windowHandle(), Qt::RightButton, {}, text->mapTo(m, text->rect().center()));
        EXPECT_EQ(QApplication::activePopupWidget(), m->editMenu());
        for (QMenu* menu : text->findChildren<QMenu*>()) EXPECT_FALSE(menu->isVisible()) << "the box's own menu";
        EXPECT_TRUE(m->action(QStringLiteral("mnuE_Font"))->isEnabled());
        EXPECT_TRUE(m->action(QStringLiteral("mnuE_Color"))->isEnabled());
        m->editMenu()->hide();
        m->ok();
        worked = true;
    });
    e.action(QStringLiteral("mnuE_FraMagnify"))->trigger();
    ASSERT_TRUE(worked);
    ASSERT_EQ(e.document().texts.size(), 1u);
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社"));
    answer(IDNO);
}

// The page layout editor: Ctrl+U typed into its layout name box with nothing to undo leaves
// the name as typed (X11's line deletion does not run under the menu's key).
TEST_F(HeaderKeys, LayoutEditorNameBoxKeepsItsTextUnderCtrlU)
{
    openLibraries();
    QStringList names;
    frmLayoutMake f(l, userFolder());
    f.setSet_Index(l.GetLayoutNM(names));
    f.setSet_Name(QString());
    ASSERT_TRUE(f.BeginLayoutEdit());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* name = f.findChild<QLineEdit*>(QStringLiteral("txtData01_02"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), name);
    typeKeys(QStringLiteral("Road"));
    ASSERT_FALSE(f.findChild<QAction*>(QStringLiteral("mnuE_Undo"))->isEnabled());
    pressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Road"));
    answer(IDNO);
}

}  // namespace
