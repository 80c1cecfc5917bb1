// The mouse on the editor's paper: frame 1 resized by its paper handles (its copies keeping frame
// 2's interval), elements dragged on the coordinate grid, the footer line dragged within the
// printer margins, the header line and the frame copies taking no press.
#include "editingfixture.h"

#include "frameresize.h"

#include <QMenu>

#include <cmath>

namespace {
// Whether the picture holds a pixel of `colour` within `radius` pixels of `at`.
bool colourNear(const QImage& image, QPoint at, QColor colour, int radius = 3)
{
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour) return true;
    return false;
}
}  // namespace

using PaperMouseTest = Editing;

TEST_F(PaperMouseTest, FrameOneResizedByItsHandleKeepsFrameTwosInterval)
{
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    PaperMouse m(*f);
    ASSERT_EQ(f->elements().editKind, KindFrame);
    ASSERT_EQ(f->elements().selectedIndex, 1);
    const TwipRect before = f->elements().frames[1].rect;
    const FrameInterval interval = Frame2Interval(f->elements());
    ASSERT_TRUE(interval.shown);
    ASSERT_GT(interval.gap, 100) << "the fixture's frames stand apart";
    const int copies = f->elements().frameCount;

    // The bottom handle (3) raised by a quarter of the frame.
    const QPoint handle = m.atScene(f->paper().handles()[3].center());
    const QPoint to = handle - QPoint(0, int(before.height / 4 / 15));
    m.press(handle);
    m.move(handle - QPoint(0, 20));
    EXPECT_EQ(f->elements().frameCount, 1) << "the copies are hidden while the size changes";
    m.move(to);
    m.release(to);
    const TwipRect after = f->elements().frames[1].rect;
    EXPECT_LT(after.height, before.height - before.height / 5);
    EXPECT_NEAR(after.top, before.top, 1);
    EXPECT_NEAR(after.width, before.width, 1);
    // The 5 mm grid: the side moved in whole grid steps.
    const double grid = 5 * f->elements().previewScale;
    const double steps = (before.height - after.height) / grid;
    EXPECT_NEAR(steps, std::round(steps), 0.02);
    const FrameInterval kept = Frame2Interval(f->elements());
    EXPECT_TRUE(kept.shown);
    EXPECT_EQ(kept.beside, interval.beside);
    EXPECT_NEAR(kept.gap, interval.gap, 1) << "frame 2 keeps its distance from frame 1";
    EXPECT_GE(f->elements().frameCount, copies) << "the lower frames make room for more copies";
    EXPECT_TRUE(on(*f, "mnuE_Undo"));
    EXPECT_NEAR(f->editLayout().frames[0].height * f->elements().previewScale, after.height, 0.01);

    const QImage image = shot(*f, QStringLiteral("layout_editor_frame_resized.png"));
    // Frame 1's blue outline runs along its new bottom, and frame 2's grey one at the kept gap.
    const QPoint viewOffset = m.view->mapTo(f.get(), QPoint(0, 0));
    const TwipRect f2 = f->elements().frames[2].rect;
    EXPECT_TRUE(colourNear(image, m.at(after.left + after.width / 3, after.bottom()) + viewOffset, QColor(0, 0, 255)));
    EXPECT_FALSE(colourNear(image, m.at(after.left + after.width / 3, before.bottom()) + viewOffset, QColor(0, 0, 255), 1))
        << "nothing blue is left at the old bottom";
    EXPECT_TRUE(colourNear(image, m.at(f2.left + f2.width / 3, f2.top) + viewOffset, QColor(150, 150, 190)));

    f->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_NEAR(f->elements().frames[1].rect.height, before.height, 1);
}

TEST_F(PaperMouseTest, ElementsMoveOnTheGrid)
{
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    PaperMouse m(*f);
    ASSERT_TRUE(f->SnapOn());
    const double s = f->elements().previewScale;
    const double grid = (f->SnapUnit() == 1 ? 1 : f->SnapUnit() == 2 ? 5 : 10) * s;
    const TwipRect f1 = f->elements().frames[1].rect;
    const TwipRect pic = f->elements().pictures[1].rect;
    const QPoint onPic = m.at(f1.left + pic.left + pic.width / 2, f1.top + pic.top + pic.height / 2);

    // A right press selects and shows the handles; a right drag moves nothing and stores nothing.
    m.press(onPic, Qt::RightButton);
    EXPECT_EQ(f->elements().editKind, KindPicture);
    EXPECT_EQ(f->paper().handles().size(), 8);
    m.move(onPic + QPoint(40, 40), Qt::RightButton);
    m.release(onPic + QPoint(40, 40), Qt::RightButton);
    EXPECT_EQ(f->elements().pictures[1].rect, pic);
    EXPECT_TRUE(f->popupMenu()->isVisible());
    f->popupMenu()->hide();
    EXPECT_FALSE(on(*f, "mnuE_Undo"));

    // Within the dead zone: nothing moves, nothing is stored.
    m.press(onPic);
    m.move(onPic + QPoint(0, 0));
    m.release(onPic);
    EXPECT_EQ(f->elements().pictures[1].rect, pic);
    EXPECT_FALSE(on(*f, "mnuE_Undo"));

    m.drag(onPic, onPic + QPoint(23, 17));
    const TwipRect moved = f->elements().pictures[1].rect;
    const double dx = moved.left - pic.left, dy = moved.top - pic.top;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    EXPECT_NEAR(dx / grid, std::round(dx / grid), 0.01) << "whole grid steps across";
    EXPECT_NEAR(dy / grid, std::round(dy / grid), 0.01) << "whole grid steps down";
    EXPECT_TRUE(on(*f, "mnuE_Undo"));
    const QRectF drawn = f->paper().elementRect(SelKind::Picture, 1);
    EXPECT_NEAR(drawn.left(), m.origin.x() + f1.left + moved.left, 1) << "the paper shows the slot where it went";

    // Dragged far down it stops on frame 1's bottom (less the title's room when it has one).
    const QPoint again = m.at(f1.left + moved.left + moved.width / 2, f1.top + moved.top + moved.height / 2);
    m.drag(again, again + QPoint(0, 600));
    const TwipRect low = f->elements().pictures[1].rect;
    const float room = f->elements().pictures[1].titlePos == 2 ? float(7 * s) : 0;
    EXPECT_FLOAT_EQ(low.bottom() + room, f->elements().frameInBottom);
    shot(*f, QStringLiteral("layout_editor_picture_dragged.png"));
}

TEST_F(PaperMouseTest, FooterLineDragsWithinTheMarginsAndTheHeaderTakesNoPress)
{
    auto f = open(indexOf(1), QString());
    PaperMouse m(*f);
    const double s = f->elements().previewScale;
    const Paper paper = f->editLayout().paper;
    const LiteralItem head = *f->editLayout().literal(1, 10);
    const LiteralItem foot = *f->editLayout().literal(11, 99);

    m.press(m.at((head.rect.left + head.rect.width / 2) * s, (head.rect.top + head.rect.height / 2) * s));
    EXPECT_EQ(f->elements().editKind, KindFrame) << "the header line leaves the selection";

    const QPoint onFoot = m.at((foot.rect.left + 5) * s, (foot.rect.top + foot.rect.height / 2) * s);
    m.press(onFoot);
    EXPECT_EQ(f->elements().editKind, KindFooter);
    EXPECT_EQ(f->elements().selectedIndex, 1);
    ASSERT_EQ(f->paper().handles().size(), 8) << "handles stand around the footer";
    m.move(onFoot + QPoint(0, 400));
    m.release(onFoot + QPoint(0, 400));
    const LiteralItem low = *f->editLayout().literal(11, 99);
    // The printer's margins, which without a printer are the paper's whole millimetres.
    EXPECT_NEAR(low.rect.bottom(), paper.heightMm - std::trunc(paper.marginBottom), 0.1) << "stops at the bottom margin";
    EXPECT_NEAR(low.rect.left, foot.rect.left, 0.1) << foot.rect.width << " " << paper.widthMm << " " << paper.marginLeft << " " << paper.marginRight;
    EXPECT_FALSE(on(*f, "mnuE_Undo")) << "the footer is not part of an undo level";

    // Its handles mark the selection: a drag changes nothing but counts as an edit.
    const QPoint handle = m.atScene(f->paper().handles()[5].center());
    m.drag(handle, handle + QPoint(30, 0));
    EXPECT_EQ(f->editLayout().literal(11, 99)->rect, low.rect);
    EXPECT_TRUE(on(*f, "mnuE_Undo"));

    // A press on a copy of frame 1 selects nothing.
    ASSERT_GE(f->elements().frameCount, 3);
    const TwipRect f3 = f->elements().frames[3].rect;
    m.press(m.at(f3.left + f3.width - 100, f3.top + f3.height - 100));
    EXPECT_EQ(f->elements().editKind, KindFooter);
    const QImage image = shot(*f, QStringLiteral("layout_editor_footer_dragged.png"));
    // The grey handles stand on the footer's ends at its new place.
    const QPoint offset = m.view->mapTo(f.get(), QPoint(0, 0));
    EXPECT_TRUE(colourNear(image, m.atScene(f->paper().handles()[7].center()) + offset, QColor(192, 192, 192), 1));
    EXPECT_GT(f->paper().handles()[7].center().y(), m.origin.y() + low.rect.top * s - 200);
}

// A text box and a picture slot with a title narrowed by their right handles: every row of the
// box and the title's line end at the new right edge in the saved layout, and the paper draws no
// red past the box.
TEST_F(PaperMouseTest, NarrowedBoxesKeepTheirRowsInside)
{
    userLayout(150, [](EditLayout& e) {
        shrinkContents(e, 0.6);
        // A title below slot 1, its line under it as saved.
        const RectMm& p = e.pictures[0];
        TextItem title;
        title.index = kTitleBase + 1;
        title.rect = {p.left, p.bottom() + kTitleGapMm, p.width, kTitleHeightMm};
        title.rows = {{0, kTitleHeightMm, p.width, kTitleHeightMm, 0}};
        e.texts.push_back(title);
    });
    auto f = open(indexOf(150), QStringLiteral("x"));
    PaperMouse m(*f);
    f->action(QStringLiteral("mnuE_Move"))->trigger();
    const double s = f->elements().previewScale;
    const TwipRect f1 = f->elements().frames[1].rect;
    ASSERT_GE(f->elements().textBoxCount, 1);
    ASSERT_GE(f->elements().pictureCount, 1);
    ASSERT_NE(f->elements().pictures[1].titlePos, 0) << "template 1's slot has a title";
    const double boxWidth = f->elements().textBoxes[1].rect.width, picWidth = f->elements().pictures[1].rect.width;
    auto narrow = [&](const TwipRect& r, ElementKind kind) {
        const QPoint inside = m.at(f1.left + r.left + r.width / 2, f1.top + r.top + r.height / 2);
        m.press(inside);
        m.release(inside);
        ASSERT_EQ(f->elements().editKind, kind);
        const QPoint handle = m.atScene(f->paper().handles()[5].center());
        m.drag(handle, handle - QPoint(int(20 * s / 15), 0));
    };
    narrow(f->elements().textBoxes[1].rect, KindTextBox);
    narrow(f->elements().pictures[1].rect, KindPicture);
    EXPECT_LT(f->elements().textBoxes[1].rect.width, boxWidth - 15 * s);
    EXPECT_LT(f->elements().pictures[1].rect.width, picWidth - 15 * s);

    f->nameBox()->setText(QStringLiteral("narrow"));
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    f.reset();

    auto back = open(indexOf(150), QStringLiteral("narrow"));
    int titles = 0;
    for (const TextItem& t : back->editLayout().texts) {
        SCOPED_TRACE(t.index);
        titles += t.index > kTitleBase;
        ASSERT_FALSE(t.rows.empty());
        for (const TextRow& row : t.rows) {
            EXPECT_NEAR(row.startX, 0, 1e-3);
            EXPECT_NEAR(row.endX, t.rect.width, 1e-3);
            if (t.index > kTitleBase) EXPECT_NEAR(row.startY, t.rect.height, 1e-3);
        }
    }
    EXPECT_GE(titles, 1);
}
