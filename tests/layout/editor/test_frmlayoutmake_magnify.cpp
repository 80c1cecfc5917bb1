// The frame magnifier exchange: what goes out (millimetres, the photo as entry 1), what comes back
// after OK (the same page when nothing was changed, font sizes kept, a removed slot gone and not
// left selected) and that a cancelled magnifier changes nothing.
#include "editingfixture.h"

#include "frmframemagnify.h"

namespace {
// Three picture slots and an outside free text of 11 points left of frame 1.
void threeSlotsAndAText(EditLayout& e)
{
    shrinkContents(e, 0.5);
    e.pictures = {{5, 20, 30, 25}, {45, 20, 30, 25}, {5, 50, 30, 25}};
    e.texts.erase(std::remove_if(e.texts.begin(), e.texts.end(), [](const TextItem& t) { return t.index > kTitleBase; }), e.texts.end());
    LiteralItem t;
    t.index = 101;
    t.text = QStringLiteral("欄外");
    t.style.fontSize = 11;
    t.rect = {2, 100, 25, 5.5};
    e.literals.push_back(t);
}
}  // namespace

using Magnifier = Editing;

TEST_F(Magnifier, CancelChangesNothingAndOkWithoutChangesKeepsThePage)
{
    userLayout(150, threeSlotsAndAText);
    auto f = open(indexOf(150), QStringLiteral("x"));
    ASSERT_EQ(f->elements().pictureCount, 3);
    ASSERT_EQ(f->elements().freeOutCount, 1);
    // A move first, so that Undo is there to lose.
    f->SelectElement(KindPicture, 3);
    PaperMouse m(*f);
    const TwipRect f1 = f->elements().frames[1].rect;
    const TwipRect p3 = f->elements().pictures[3].rect;
    const QPoint on3 = m.at(f1.left + p3.left + p3.width / 2, f1.top + p3.top + p3.height / 2);
    m.drag(on3, on3 + QPoint(20, 0));
    ASSERT_TRUE(on(*f, "mnuE_Undo"));
    const EditElements before = f->elements();
    const double s = before.previewScale;

    std::vector<MagnifyPicture> out;
    MagnifyLiteral text;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& mag = dynamic_cast<frmFrameMagnify&>(d);
        EXPECT_EQ(mag.EditMode(), 0);
        EXPECT_NEAR(mag.frame().width, std::round(f1.width / s), 1e-3) << "a frame within a twip of whole millimetres";
        for (int i = 1; i <= mag.PictureCnt(); ++i) {
            MagnifyPicture p;
            EXPECT_EQ(mag.PictureInfo(i, p), 2);
            out.push_back(p);
        }
        mag.LiteralInfo(1, text);
        mag.cancel();
    });
    f->action(QStringLiteral("mnuE_FraMagnify"))->trigger();
    ASSERT_EQ(out.size(), 3u);
    // Slot 2, the photo, is entry 1; slot 1 entry 2.
    EXPECT_NEAR(out[0].rect.left, before.pictures[2].rect.left / s, 1e-3);
    EXPECT_NEAR(out[1].rect.left, before.pictures[1].rect.left / s, 1e-3);
    EXPECT_NEAR(out[2].rect.left, before.pictures[3].rect.left / s, 1e-3);
    EXPECT_EQ(text.fontSize, 11);
    EXPECT_LT(text.rect.left, 0) << "left of frame 1";
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(f->elements().pictures[size_t(n)].rect, before.pictures[size_t(n)].rect) << "cancelled";
    EXPECT_EQ(f->elements().freeOut[1], before.freeOut[1]);
    EXPECT_TRUE(on(*f, "mnuE_Undo"));

    layoutdialogs::SetModalRunner([](QDialog& d) { dynamic_cast<frmFrameMagnify&>(d).ok(); });
    f->mnuE_FraMagnify_Click();
    const EditElements& after = f->elements();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NEAR(after.pictures[size_t(n)].rect.left, before.pictures[size_t(n)].rect.left, 0.01) << n;
        EXPECT_NEAR(after.pictures[size_t(n)].rect.top, before.pictures[size_t(n)].rect.top, 0.01) << n;
    }
    EXPECT_NEAR(after.freeOut[1].rect.left, before.freeOut[1].rect.left, 0.01) << "back at the same paper place";
    EXPECT_EQ(after.freeOut[1].fontSize, 11) << "the size survives the round trip";
    EXPECT_EQ(f->editLayout().literal(101, 101)->style.fontSize, 11);
    EXPECT_FALSE(on(*f, "mnuE_Undo")) << "the history starts again";
    const QImage image = shot(*f, QStringLiteral("layout_editor_after_magnifier.png"));
    // Each slot is drawn hatched blue where it came back.
    for (int n = 1; n <= 3; ++n) {
        const QRectF r = f->paper().elementRect(SelKind::Picture, n);
        const QRect px(m.view->mapTo(f.get(), m.atScene(r.topLeft())), m.view->mapTo(f.get(), m.atScene(r.bottomRight())));
        int blue = 0;
        for (int y = px.top() + 2; y < px.bottom() - 1; ++y)
            for (int x = px.left() + 2; x < px.right() - 1; ++x) {
                const QColor c = image.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 80;
            }
        EXPECT_GT(blue, 30) << "slot " << n;
    }
    EXPECT_TRUE(f->action(QStringLiteral("tlbDspFrameMagnify"))->isEnabled());
}

TEST_F(Magnifier, ASlotRemovedThereIsNotLeftSelected)
{
    userLayout(150, threeSlotsAndAText);
    auto f = open(indexOf(150), QStringLiteral("x"));
    f->SelectElement(KindPicture, 3);
    const TwipRect kept2 = f->elements().pictures[2].rect;
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& mag = dynamic_cast<frmFrameMagnify&>(d);
        mag.RemovePicture(3);  // the editor's slot 3
        mag.ok();
    });
    f->mnuE_FraMagnify_Click();
    EXPECT_EQ(f->elements().pictureCount, 2);
    EXPECT_FALSE(f->elements().pictures[3].shown);
    EXPECT_EQ(f->elements().pictures[2].rect, kept2);
    EXPECT_EQ(f->elements().editKind, KindFrame) << "the selection falls back to frame 1";
    EXPECT_EQ(f->elements().selectedIndex, 1);
    EXPECT_EQ(f->editLayout().pictures.size(), 2u);
    // Commands on the selection now act on frame 1, not on a slot that is gone.
    EXPECT_FALSE(on(*f, "mnuE_Del"));
    EXPECT_FALSE(on(*f, "mnuV_Edit"));
}
