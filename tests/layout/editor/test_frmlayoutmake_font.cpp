// Font and colour of free texts and of the header and footer lines: the size offered in points,
// the height that follows the size, the footer keeping its lower edge, no undo level, and a
// colour palette closed without a choice changing nothing.
#include "editingfixture.h"

#include <cmath>
#include <optional>

namespace {
struct FontScripts : Editing {
    void TearDown() override
    {
        frmLayoutMake::SetFontDialogRunner({});
        frmLayoutMake::SetColorPaletteRunner({});
        Editing::TearDown();
    }
    std::unique_ptr<frmLayoutMake> openWithFreeText()
    {
        userLayout(150, [](EditLayout& e) {
            LiteralItem t;
            t.index = 101;
            t.text = QStringLiteral("自由文字");
            t.style.fontSize = 9;
            t.style.color = 255;  // red
            t.rect = {30, 260, 60, 4.5};
            e.literals.push_back(t);
        });
        return open(indexOf(150), QStringLiteral("x"));
    }
};
}  // namespace

TEST_F(FontScripts, FontOfAFreeTextAndOfTheLines)
{
    auto f = openWithFreeText();
    const double s = f->elements().previewScale;
    ASSERT_EQ(f->elements().freeOutCount, 1);
    f->SelectElement(KindFreeOut, 1);
    ASSERT_TRUE(on(*f, "mnuE_Font"));

    std::vector<int> offered;
    frmLayoutMake::SetFontDialogRunner([&](frmLayoutMake::FontChoice& font, QWidget*) {
        offered.push_back(font.points);
        font.points = 12;
        font.bold = true;
        return true;
    });
    f->action(QStringLiteral("mnuE_Font"))->trigger();
    ASSERT_EQ(offered, std::vector<int>{9});
    const FreeTextElement& text = f->elements().freeOut[1];
    EXPECT_EQ(text.fontSize, 12);
    EXPECT_TRUE(text.bold);
    EXPECT_NEAR(text.rect.height, 12 * s / 48 * 24, 0.01) << "display size x 24 twips";
    const LiteralItem* stored = f->editLayout().literal(101, 101);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->style.fontSize, 12);
    EXPECT_TRUE(stored->style.bold);
    EXPECT_FALSE(on(*f, "mnuE_Undo")) << "no undo level";

    // Cancelled: nothing changes.
    frmLayoutMake::SetFontDialogRunner([](frmLayoutMake::FontChoice& font, QWidget*) {
        font.points = 40;
        return false;
    });
    f->mnuE_Font_Click();
    EXPECT_EQ(f->elements().freeOut[1].fontSize, 12);

    // The footer's button: a larger font keeps its lower edge; the header's keeps its upper one.
    frmLayoutMake::SetFontDialogRunner([](frmLayoutMake::FontChoice& font, QWidget*) {
        font.points = 20;
        return true;
    });
    const RectMm foot = f->editLayout().literal(11, 99)->rect;
    const RectMm head = f->editLayout().literal(1, 10)->rect;
    f->cmdHeadFoot_Click(3);
    const RectMm footAfter = f->editLayout().literal(11, 99)->rect;
    EXPECT_NEAR(footAfter.height, 10, 1e-9);
    EXPECT_NEAR(footAfter.bottom(), foot.bottom(), 1e-9);
    EXPECT_EQ(f->editLayout().literal(11, 99)->style.fontSize, 20);
    EXPECT_EQ(f->elements().editKind, KindFooter);
    EXPECT_TRUE(f->paper().handles().isEmpty()) << "the line is placed again without handles";
    f->cmdHeadFoot_Click(1);
    const RectMm headAfter = f->editLayout().literal(1, 10)->rect;
    EXPECT_NEAR(headAfter.top, head.top, 1e-9);
    EXPECT_NEAR(headAfter.height, 10, 1e-9);

    // Nothing suitable selected: the dialog is not even shown.
    offered.clear();
    frmLayoutMake::SetFontDialogRunner([&](frmLayoutMake::FontChoice& font, QWidget*) {
        offered.push_back(font.points);
        return true;
    });
    f->SelectElement(KindPicture, 1);
    f->mnuE_Font_Click();
    EXPECT_TRUE(offered.empty());
}

TEST_F(FontScripts, ColourCancelledChangesNothing)
{
    auto f = openWithFreeText();
    f->SelectElement(KindFreeOut, 1);
    std::optional<qint32> answer;
    QPoint openedAt;
    frmLayoutMake::SetColorPaletteRunner([&](QPoint at, QWidget*) {
        openedAt = at;
        return answer;
    });
    f->action(QStringLiteral("mnuE_Color"))->trigger();
    EXPECT_EQ(f->elements().freeOut[1].color, 255) << "closed without a choice";
    EXPECT_EQ(f->editLayout().literal(101, 101)->style.color, 255);
    // The palette opens at the text's lower right corner.
    const QRectF r = f->paper().elementRect(SelKind::FreeOut, 1);
    PaperMouse m(*f);
    EXPECT_EQ(openedAt, m.view->viewport()->mapToGlobal(m.atScene(r.bottomRight())));

    answer = 0x00C000;  // green
    f->mnuE_Color_Click();
    EXPECT_EQ(f->elements().freeOut[1].color, 0x00C000);
    EXPECT_FALSE(on(*f, "mnuE_Undo"));
    const QImage image = shot(*f, QStringLiteral("layout_editor_free_text_coloured.png"));
    const QRect inWindow(m.view->mapTo(f.get(), m.atScene(r.topLeft())), m.view->mapTo(f.get(), m.atScene(r.bottomRight())));
    int green = 0, red = 0;
    for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
        for (int x = inWindow.left(); x <= inWindow.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            green += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            red += c.red() > c.green() + 40 && c.red() > c.blue() + 40;
        }
    EXPECT_GT(green, 3) << "the text is drawn green";
    EXPECT_EQ(red, 0);

    // The footer's colour button.
    answer = std::nullopt;
    const qint32 before = f->editLayout().literal(11, 99)->style.color;
    f->cmdHeadFoot_Click(4);
    EXPECT_EQ(f->editLayout().literal(11, 99)->style.color, before);
    answer = 0xFF0000;
    f->cmdHeadFoot_Click(4);
    EXPECT_EQ(f->editLayout().literal(11, 99)->style.color, 0xFF0000);
}
