// Editing in the editor window: the one conversion between the layout and the editing model, the
// Edit menu, popup and toolbar state, the tools, frame joining and direction, and the clipboard,
// delete and undo commands as they reach the saved layout.
#include "editingfixture.h"

#include "database.h"

#include "frmlayoutmake.h"
#include "layoutelementsbridge.h"
#include "layouttables.h"
#include "messagebox.h"
#include "shotcheck.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

#include <cmath>

using namespace layoutedit;


// Layout to model and back leaves every shipped template as it was; a slot moved in the model
// (twips) moves in the layout by twips / scale millimetres, its title with it, rows and links kept.
TEST_F(Editing, TheModelConversionKeepsTheLayout)
{
    for (qint32 code = 1; code <= 7; ++code) {
        SCOPED_TRACE(code);
        EditLayout e;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(code), e));
        const double scale = FitPaperScale(e.paper.widthMm, e.paper.heightMm);
        EditLayout back = e;
        FromElements(ToElements(e, scale, {5, 5, 5, 5}), back);
        ASSERT_EQ(back.frames.size(), e.frames.size());
        for (size_t i = 0; i < e.frames.size(); ++i) expectNear(back.frames[i], e.frames[i]);
        ASSERT_EQ(back.pictures.size(), e.pictures.size());
        for (size_t i = 0; i < e.pictures.size(); ++i) expectNear(back.pictures[i], e.pictures[i]);
        ASSERT_EQ(back.texts.size(), e.texts.size());
        for (const TextItem& t : e.texts) {
            const auto it = std::find_if(back.texts.begin(), back.texts.end(), [&](const TextItem& b) { return b.index == t.index; });
            ASSERT_NE(it, back.texts.end()) << t.index;
            expectNear(it->rect, t.rect);
            ASSERT_EQ(it->rows.size(), t.rows.size());
            for (size_t r = 0; r < t.rows.size(); ++r) EXPECT_EQ(it->rows[r].xml, t.rows[r].xml);
        }
        EXPECT_EQ(back.literals.size(), e.literals.size());
        EXPECT_EQ(back.sheets.size(), e.sheets.size());
    }

    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    TextItem title;
    title.index = kTitleBase + 1;
    title.rect = {e.pictures[0].left, e.pictures[0].bottom(), e.pictures[0].width, 6};
    title.rows = {{0, 6, 10, 6, 9}};
    e.texts.push_back(title);
    const double scale = 20;
    EditElements m = ToElements(e, scale, {});
    EXPECT_EQ(m.pictures[1].titlePos, 2);
    m.pictures[1].rect.left += 150;
    m.pictures[1].rect.top += 100;
    EditLayout back = e;
    FromElements(m, back);
    EXPECT_NEAR(back.pictures[0].left, e.pictures[0].left + 7.5, 1e-3);
    EXPECT_NEAR(back.pictures[0].top, e.pictures[0].top + 5, 1e-3);
    const auto t = std::find_if(back.texts.begin(), back.texts.end(), [](const TextItem& x) { return x.index == kTitleBase + 1; });
    ASSERT_NE(t, back.texts.end());
    EXPECT_NEAR(t->rect.top, back.pictures[0].bottom() + kTitleGapMm, 1e-3) << "2 mm below the picture";
    EXPECT_NEAR(t->rect.left, back.pictures[0].left, 1e-3);
    ASSERT_EQ(t->rows.size(), 1u);
    EXPECT_EQ(t->rows[0].xml, 9);
}

// The menus, the popup and the toolbar follow the selection and the armed tool.
TEST_F(Editing, MenusFollowTheSelectionAndTheTool)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    ASSERT_GE(f->elements().pictureCount, 1);
    ASSERT_GE(f->elements().textBoxCount, 1);
    struct Case {
        const char* name;
        int kind, index;
        bool cut, font, picData, rowCount, move;
    } const cases[] = {
        {"frame", KindFrame, 1, false, false, false, false, true},
        {"picture", KindPicture, 1, true, false, true, false, true},
        {"text box", KindTextBox, 1, true, false, false, true, true},
        {"header line", KindHeader, 1, false, true, false, false, true},
        {"nothing", KindNone, 0, false, false, false, false, true},
        {"picture tool", KindPicture, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->SelectElement(c.kind, c.index);
        for (const char* twin : {"mnuE_Cut", "mnuP_Cut", "mnuE_Del", "mnuP_Del", "mnuE_Copy", "mnuP_Copy"})
            EXPECT_EQ(on(*f, twin), c.cut) << twin;
        EXPECT_EQ(on(*f, "mnuE_Font"), c.font);
        EXPECT_EQ(on(*f, "mnuP_Color"), c.font);
        EXPECT_EQ(on(*f, "mnuV_Edit"), c.picData);
        EXPECT_EQ(on(*f, "mnuP_Edit"), c.picData);
        EXPECT_EQ(on(*f, "mnuE_TextEdit"), c.rowCount);
        EXPECT_EQ(checked(*f, "mnuE_Move"), c.move);
        EXPECT_EQ(checked(*f, "tlbAicon"), c.move);
        EXPECT_EQ(checked(*f, "tlbSetPic"), !c.move);
        EXPECT_EQ(checked(*f, "mnuP_Pic"), !c.move);
    }
    // Nothing was changed since opening: there is nothing to undo or paste.
    EXPECT_FALSE(on(*f, "mnuE_Undo"));
    EXPECT_FALSE(on(*f, "mnuE_Past"));
}

// Toolbar buttons, menu items and popup twins arm the same tools; 移動／変形 disarms; the free
// text tool needs fewer than five outside free texts; ﾌﾚｰﾑ結合 checks its twin.
TEST_F(Editing, ToolsAreArmedFromEveryPlace)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    struct Case {
        const char* trigger;
        int kind;
        const char* button;
    } const cases[] = {
        {"tlbSetPic", KindPicture, "tlbSetPic"},   {"mnuE_Text", KindTextBox, "tlbSetText"},
        {"mnuP_Free", KindFreeOut, "tlbInputText"}, {"tlbSetSheet", KindSheet, "tlbSetSheet"},
        {"mnuP_Move", KindNone, "tlbAicon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        f->action(QLatin1String(c.trigger))->trigger();
        EXPECT_EQ(f->elements().editKind, c.kind);
        EXPECT_EQ(f->elements().selectedIndex, 0);
        for (const char* b : {"tlbAicon", "tlbSetPic", "tlbSetText", "tlbInputText", "tlbSetSheet"})
            EXPECT_EQ(checked(*f, b), QLatin1String(b) == QLatin1String(c.button)) << b;
    }
    f->action(QStringLiteral("tlbSetPic"))->trigger();
    const QImage armed = shot(*f, QStringLiteral("layout_editor_picture_tool.png"));
    QWidget* button = f->toolBar()->widgetForAction(f->action(QStringLiteral("tlbSetPic")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(shot::VisibleInside(button, f.get()));

    f->action(QStringLiteral("mnuP_FraMarge"))->trigger();
    EXPECT_TRUE(checked(*f, "mnuE_FraMarge"));
    EXPECT_TRUE(checked(*f, "mnuP_FraMarge"));
    f->action(QStringLiteral("mnuE_FraMarge"))->trigger();
    EXPECT_FALSE(checked(*f, "mnuP_FraMarge"));
}

// Frame direction lays the copies out again: across puts frame 2 right of frame 1, down below it.
// Joined frames touch.
TEST_F(Editing, FrameDirectionAndJoinLayTheCopiesOut)
{
    userLayout(150, [](EditLayout& e) {
        const RectMm f1 = e.frames.front();
        const RectMm small{f1.left, f1.top, 60, 50};
        shrinkContents(e, std::min(60 / f1.width, 50 / f1.height));
        e.frames = {small, {small.right() + 4, small.top, 60, 50}};
    });
    auto f = open(indexOf(150), QStringLiteral("x"));
    QComboBox* direction = f->findChild<QComboBox*>(QStringLiteral("cmbData06_01"));
    ASSERT_NE(direction, nullptr);
    ASSERT_EQ(direction->currentIndex(), 1);
    EXPECT_TRUE(direction->isEnabled());
    const TwipRect f1 = f->elements().frames[1].rect;

    direction->setCurrentIndex(0);
    emit direction->activated(0);
    EXPECT_EQ(f->FrameDirection(), 0);
    TwipRect f2 = f->elements().frames[2].rect;
    // Copies are placed in whole twips.
    EXPECT_NEAR(f2.left, f1.left, 1);
    EXPECT_GT(f2.top, f1.bottom());
    EXPECT_GT(f->elements().frameCount, 2);
    EXPECT_EQ(int(f->editLayout().frames.size()), f->elements().frameCount);
    EXPECT_FALSE(f->undoStore().canUndo()) << "the direction stores no undo level";

    direction->setCurrentIndex(1);
    emit direction->activated(1);
    f2 = f->elements().frames[2].rect;
    EXPECT_NEAR(f2.top, f1.top, 1);
    EXPECT_GT(f2.left, f1.right());

    f->action(QStringLiteral("mnuE_FraMarge"))->trigger();
    f2 = f->elements().frames[2].rect;
    EXPECT_NEAR(f2.left, f1.right(), 1);
    EXPECT_NEAR(f2.top, f1.top, 1);
    ASSERT_EQ(int(f->editLayout().frames.size()), f->elements().frameCount) << "frame 2 is laid out while its container is hidden";
    EXPECT_NEAR(f->editLayout().frames[1].left, f->editLayout().frames[0].right(), 0.1);
    shot(*f, QStringLiteral("layout_editor_frames_joined.png"));
}

// Copy, paste, cut, delete and undo over the model reach the layout the editor saves.
TEST_F(Editing, ClipboardDeleteAndUndoCommands)
{
    // Frame 1's contents at half size, so that copies of them fit.
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    const int boxes = f->elements().textBoxCount;
    ASSERT_GE(boxes, 1);
    const TwipRect box1 = f->elements().textBoxes[1].rect;
    const size_t rows1 = f->elements().textRows[1].size();

    f->SelectElement(KindTextBox, 1);
    f->action(QStringLiteral("mnuE_Copy"))->trigger();
    EXPECT_TRUE(on(*f, "mnuP_Past"));
    f->action(QStringLiteral("mnuP_Past"))->trigger();
    ASSERT_EQ(f->elements().textBoxCount, boxes + 1);
    const TwipRect pasted = f->elements().textBoxes[size_t(boxes + 1)].rect;
    // Pasted 200 twips right and down, or pulled back to the frame's near edge.
    EXPECT_TRUE(pasted.left == box1.left + 200 || pasted.left == f->elements().frameInLeft);
    EXPECT_EQ(f->elements().textRows[size_t(boxes + 1)].size(), rows1);
    EXPECT_EQ(f->editLayout().textBoxCount(), boxes + 1);
    EXPECT_TRUE(on(*f, "mnuE_Undo"));

    // Delete asks first; No keeps the box.
    f->SelectElement(KindTextBox, boxes + 1);
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    f->action(QStringLiteral("mnuE_Del"))->trigger();
    EXPECT_EQ(f->elements().textBoxCount, boxes + 1);
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("削除します。"));
    EXPECT_EQ(MessageBoxScript::shown().last().caption, QStringLiteral("レイアウト作成"));
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    f->action(QStringLiteral("mnuE_Del"))->trigger();
    EXPECT_EQ(f->elements().textBoxCount, boxes);
    EXPECT_EQ(f->editLayout().textBoxCount(), boxes);
    EXPECT_EQ(f->elements().selectedIndex, 0);

    f->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_EQ(f->elements().textBoxCount, boxes + 1);
    EXPECT_EQ(f->editLayout().textBoxCount(), boxes + 1);

    // Cut of picture 1 takes it off the page and into the clipboard.
    const int pictures = f->elements().pictureCount;
    f->SelectElement(KindPicture, 1);
    f->action(QStringLiteral("mnuE_Cut"))->trigger();
    EXPECT_EQ(f->elements().pictureCount, pictures - 1);
    EXPECT_EQ(int(f->editLayout().pictures.size()), pictures - 1);
    EXPECT_EQ(f->clipboard().clipKind(), KindPicture);
    const QImage cut = shot(*f, QStringLiteral("layout_editor_after_cut.png"));
    // and a paste puts it back, one step right and down or at the frame's near edge.
    f->action(QStringLiteral("mnuE_Past"))->trigger();
    ASSERT_EQ(f->elements().pictureCount, pictures);
    EXPECT_EQ(f->elements().editKind, KindPicture);
    EXPECT_EQ(f->elements().selectedIndex, pictures);
    const QImage afterPaste = shot(*f, QStringLiteral("layout_editor_after_paste.png"));
    EXPECT_NE(cut, afterPaste) << "the pasted picture is drawn";

    // What the editor saves is what it shows.
    MessageBoxScript::set([](const ShownMessage& m) {
        return m.text == QStringLiteral("レイアウトのデータを登録しますか？") ? IDYES : MessageBoxScript::defaultAnswer(m);
    });
    const EditLayout shown = f->editLayout();
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(150), saved));
    EXPECT_EQ(saved.textBoxCount(), shown.textBoxCount());
    ASSERT_EQ(saved.pictures.size(), shown.pictures.size());
    for (size_t i = 0; i < saved.pictures.size(); ++i) expectNear(saved.pictures[i], shown.pictures[i], 0.01);
}

// Choosing a paper starts the page again on it: its size in whole millimetres, frame 1 selected
// with its copies laid out, the header at its default and no undo. 横 puts the longer side across.
// A paper the size table lacks leaves the paper and the list as they were.
TEST_F(Editing, ChoosingThePaperStartsThePageAgain)
{
    // A library whose size table lacks A5: the list's choice snaps back to the paper it had.
    l.CloseLayoutDB();
    {
        db::Database d;
        d.open(userFile());
        d.execute(QStringLiteral("DELETE FROM [サイズ] WHERE [サイズコード] = ?"), {7});
        d.close();
    }
    ASSERT_TRUE(l.OpenLayoutDB());
    QStringList names;
    auto f = open(l.GetLayoutNM(names), QString());
    QComboBox* paper = f->findChild<QComboBox*>(QStringLiteral("cmbData02_01"));
    QComboBox* direction = f->findChild<QComboBox*>(QStringLiteral("cmbData02_02"));
    QLineEdit* height = f->findChild<QLineEdit*>(QStringLiteral("txtData02_03"));
    QLineEdit* width = f->findChild<QLineEdit*>(QStringLiteral("txtData02_04"));
    ASSERT_TRUE(paper && direction && height && width);
    ASSERT_TRUE(paper->isEnabled());
    const double a4Scale = f->elements().previewScale;
    const int a5 = paper->findText(QStringLiteral("A5"));
    ASSERT_GE(a5, 0);
    paper->setCurrentIndex(a5);
    emit paper->activated(a5);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(height->text(), QStringLiteral(" 297"));

    const int b4 = paper->findText(QStringLiteral("B4"));
    ASSERT_GE(b4, 0);
    paper->setCurrentIndex(b4);
    emit paper->activated(b4);
    EXPECT_EQ(f->editLayout().paper.sizeCode, 8);
    EXPECT_EQ(height->text(), QStringLiteral(" 364"));
    EXPECT_EQ(width->text(), QStringLiteral(" 257"));
    EXPECT_FALSE(height->isEnabled());
    EXPECT_LT(f->elements().previewScale, a4Scale) << "the larger paper is drawn smaller";
    EXPECT_EQ(f->elements().editKind, KindFrame);
    EXPECT_EQ(f->elements().selectedIndex, 1);
    EXPECT_GT(f->elements().frameCount, 1);
    EXPECT_EQ(int(f->editLayout().frames.size()), f->elements().frameCount);
    EXPECT_FALSE(f->undoStore().canUndo());
    EXPECT_EQ(f->headerContentList()->currentText(), QStringLiteral("（なし）"));

    direction->setCurrentIndex(1);
    emit direction->activated(1);
    EXPECT_EQ(height->text(), QStringLiteral(" 257"));
    EXPECT_EQ(width->text(), QStringLiteral(" 364"));
    EXPECT_GT(f->paper().paperRect().width(), f->paper().paperRect().height());
    const QImage across = shot(*f, QStringLiteral("layout_editor_b4_across.png"));
    EXPECT_TRUE(shot::VisibleInside(f->paper().views().front(), f.get()));
    direction->setCurrentIndex(0);
    emit direction->activated(0);
    EXPECT_EQ(height->text(), QStringLiteral(" 364"));
    EXPECT_FALSE(f->undoStore().canUndo());
}


// A press selects the element under it; a left drag of frame 1 moves it with its copies, and the
// release stores one undo level, which Undo takes back.
TEST_F(Editing, PressSelectsAndDragMovesFrameOne)
{
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    auto* view = f->findChild<QGraphicsView*>(QStringLiteral("fraBack"));
    ASSERT_NE(view, nullptr);
    QWidget* vp = view->viewport();
    const QPointF origin = f->paper().paperRect().topLeft();
    auto at = [&](double x, double y) { return view->mapFromScene(origin + QPointF(x, y)); };

    const TwipRect f1 = f->elements().frames[1].rect;
    const TwipRect pic = f->elements().pictures[1].rect;
    const QPoint onPicture = at(f1.left + pic.left + pic.width / 2, f1.top + pic.top + pic.height / 2);
    sendMouse(vp, QEvent::MouseButtonPress, onPicture, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, onPicture, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f->elements().editKind, KindPicture);
    EXPECT_EQ(f->elements().selectedIndex, 1);
    EXPECT_FALSE(f->undoStore().canUndo()) << "a press without a move stores nothing";

    // The empty lower right of frame 1.
    const QPoint onFrame = at(f1.left + f1.width * 0.9, f1.top + f1.height * 0.9);
    sendMouse(vp, QEvent::MouseButtonPress, onFrame, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(f->elements().editKind, KindFrame);
    EXPECT_EQ(f->elements().selectedIndex, 1);
    sendMouse(vp, QEvent::MouseMove, onFrame + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, onFrame + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, onFrame + QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
    const TwipRect moved = f->elements().frames[1].rect;
    // 20 pixels are 300 twips; frame 1 may stop at the printable area's edge (this one reaches it).
    EXPECT_GE(moved.left, f1.left);
    EXPECT_LE(moved.left, f1.left + 300 + 1);
    EXPECT_GT(moved.top, f1.top);
    EXPECT_NEAR(f->editLayout().frames[0].left * f->elements().previewScale, moved.left, 0.01);
    EXPECT_GT(f->elements().frames[2].rect.top, moved.bottom()) << "the copies follow frame 1";
    shot(*f, QStringLiteral("layout_editor_frame_dragged.png"));
    ASSERT_TRUE(on(*f, "mnuE_Undo"));
    f->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_NEAR(f->elements().frames[1].rect.left, f1.left, 1);
    EXPECT_NEAR(f->elements().frames[1].rect.top, f1.top, 1);
}

// Elements drawn with an armed tool: a text box in frame 1 gets its rows and one undo level; a
// rectangle below the smallest size creates nothing; an outside free text pressed on a frame
// where the printable area leaves no room for it does not start, and the tool is disarmed.
TEST_F(Editing, ArmedToolsDrawElementsWithTheMouse)
{
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    auto* view = f->findChild<QGraphicsView*>(QStringLiteral("fraBack"));
    ASSERT_NE(view, nullptr);
    QWidget* vp = view->viewport();
    const QPointF origin = f->paper().paperRect().topLeft();
    auto at = [&](double x, double y) { return view->mapFromScene(origin + QPointF(x, y)); };
    auto drag = [&](QPoint from, QPoint to) {
        sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        sendMouse(vp, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        sendMouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    const double s = f->elements().previewScale;
    const TwipRect f1 = f->elements().frames[1].rect;
    const int boxes = f->elements().textBoxCount;

    f->action(QStringLiteral("mnuE_Text"))->trigger();
    ASSERT_EQ(f->elements().editKind, KindTextBox);
    // Too narrow: nothing drawn, the tool stays armed.
    const QPointF start(f1.left + f1.width * 0.55, f1.top + f1.height * 0.55);
    drag(at(start.x(), start.y()), at(start.x() + 10 * s, start.y() + 15 * s));
    EXPECT_EQ(f->elements().textBoxCount, boxes);
    EXPECT_EQ(f->elements().editKind, KindTextBox);
    EXPECT_FALSE(f->undoStore().canUndo());
    // 30 x 15 mm: three rows.
    drag(at(start.x(), start.y()), at(start.x() + 30 * s, start.y() + 15 * s));
    ASSERT_EQ(f->elements().textBoxCount, boxes + 1);
    const TwipRect box = f->elements().textBoxes[size_t(boxes + 1)].rect;
    EXPECT_NEAR(box.left + f1.left, start.x(), 20);
    EXPECT_NEAR(box.width, 30 * s, 40);
    EXPECT_EQ(f->elements().textRows[size_t(boxes + 1)].size(), 3u);
    EXPECT_EQ(int(f->editLayout().texts.size()) > 0, true);
    EXPECT_TRUE(f->undoStore().canUndo());
    const QImage drawn = shot(*f, QStringLiteral("layout_editor_text_box_drawn.png"));
    // The new box's outline is drawn where it was dragged.
    const QRectF inScene = f->paper().elementRect(SelKind::TextBox, boxes + 1);
    ASSERT_FALSE(inScene.isEmpty());
    EXPECT_NEAR(inScene.width(), box.width, 1);

    // An outside free text pressed on frame 1 too close to the printable area's right edge.
    f->action(QStringLiteral("mnuE_Free"))->trigger();
    ASSERT_EQ(f->elements().editKind, KindFreeOut);
    const int texts = f->elements().freeOutCount;
    const float right = float(f->elements().printRight);
    const float onFrameX = std::min(right - 5 * float(s), f1.right() - 10);
    ASSERT_GT(onFrameX, f1.left) << "the fixture's frame 1 reaches near the right edge";
    drag(at(onFrameX, f1.top + f1.height * 0.8), at(onFrameX + 40 * s, f1.top + f1.height * 0.8 + 5 * s));
    EXPECT_EQ(f->elements().freeOutCount, texts);
    EXPECT_EQ(f->elements().editKind, KindNone) << "the tool is disarmed";
    // With room on the same frame it starts and is drawn in paper coordinates.
    f->action(QStringLiteral("mnuE_Free"))->trigger();
    const QPointF ok(f1.left + 10 * s, f1.top + f1.height * 0.8);
    drag(at(ok.x(), ok.y()), at(ok.x() + 40 * s, ok.y() + 5 * s));
    ASSERT_EQ(f->elements().freeOutCount, texts + 1);
    EXPECT_NEAR(f->elements().freeOut[size_t(texts + 1)].rect.left, ok.x(), 20);
    EXPECT_EQ(f->elements().editKind, KindFreeOut) << "the tool stays armed";
    shot(*f, QStringLiteral("layout_editor_free_text_drawn.png"));
}

// The lower-right handle of a selected picture slot resizes it; the right edge stops at frame 1's
// and the release stores one undo level.
TEST_F(Editing, HandleResizesTheSelectedPictureWithinFrameOne)
{
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    auto* view = f->findChild<QGraphicsView*>(QStringLiteral("fraBack"));
    ASSERT_NE(view, nullptr);
    QWidget* vp = view->viewport();
    const QPointF origin = f->paper().paperRect().topLeft();
    auto at = [&](double x, double y) { return view->mapFromScene(origin + QPointF(x, y)); };
    const TwipRect f1 = f->elements().frames[1].rect;
    const TwipRect pic = f->elements().pictures[1].rect;
    const QPoint onPicture = at(f1.left + pic.left + pic.width / 2, f1.top + pic.top + pic.height / 2);
    sendMouse(vp, QEvent::MouseButtonPress, onPicture, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, onPicture, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(f->elements().editKind, KindPicture);
    ASSERT_GE(f->paper().handles().size(), 8);

    const QPoint handle = view->mapFromScene(f->paper().handles()[4].center());
    const QPoint far = at(f1.right() + 2000, f1.top + pic.bottom() + 300);
    sendMouse(vp, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, (handle + far) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    const TwipRect after = f->elements().pictures[1].rect;
    EXPECT_EQ(after.left, pic.left);
    EXPECT_FLOAT_EQ(after.right(), f1.width) << "the right edge stops at frame 1's";
    EXPECT_GT(after.height, pic.height);
    EXPECT_TRUE(f->undoStore().canUndo());
    shot(*f, QStringLiteral("layout_editor_picture_resized.png"));
    const QRectF drawn = f->paper().elementRect(SelKind::Picture, 1);
    EXPECT_NEAR(drawn.right(), origin.x() + f1.right(), 1) << "the paper shows the wider slot";
}
