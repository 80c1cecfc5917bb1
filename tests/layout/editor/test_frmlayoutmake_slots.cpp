// The row count and picture slot dialogs as the editor uses them.
#include "editingfixture.h"
#include "shotcheck.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Template 1 with four picture slots side by side, each 30 mm high, 30 mm below frame 1's top but
// slot 2, 3 mm below it.
void fourSlots(EditLayout& e)
{
    shrinkContents(e, 0.5);
    e.pictures.clear();
    for (int n = 0; n < 4; ++n) e.pictures.push_back({5.0 + 40 * n, n == 1 ? 3.0 : 30.0, 30, 30});
    e.texts.erase(std::remove_if(e.texts.begin(), e.texts.end(), [](const TextItem& t) { return t.index > kTitleBase; }), e.texts.end());
}
}  // namespace

using SlotDialogs = Editing;

TEST_F(SlotDialogs, RowCount)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    f->SelectElement(KindTextBox, 1);
    const size_t before = f->elements().textRows[1].size();
    std::vector<QString> typed{QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("4")};
    int offered = 0;
    QStringList boxAfterRefusal;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& rows = dynamic_cast<frmTextLine&>(d);
        offered = rows.RowNm();
        for (const QString& t : typed) {
            rows.rowBox()->setText(t);
            if (rows.ok()) return;
            boxAfterRefusal << rows.rowBox()->text();
        }
    });
    MessageBoxScript::clearShown();
    f->action(QStringLiteral("mnuE_TextEdit"))->trigger();
    EXPECT_EQ(offered, int(before));
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("1～50の範囲で行数を入力してください"), QStringLiteral("行数を入力してください")}));
    EXPECT_EQ(boxAfterRefusal, (QStringList{QString::number(before), QString::number(before)}));
    const std::vector<double>& rows = f->elements().textRows[1];
    ASSERT_EQ(rows.size(), 4u);
    const double h = f->elements().textBoxes[1].rect.height;
    EXPECT_NEAR(rows[1], h / 2, 1e-3);
    EXPECT_NEAR(rows[3], h, 1e-3);
    EXPECT_FALSE(on(*f, "mnuE_Undo")) << "no undo level";
    const auto box = std::find_if(f->editLayout().texts.begin(), f->editLayout().texts.end(), [](const TextItem& t) { return t.index == 1; });
    ASSERT_NE(box, f->editLayout().texts.end());
    EXPECT_EQ(box->rows.size(), 4u) << "the layout's rows follow";

    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& rows = dynamic_cast<frmTextLine&>(d);
        rows.rowBox()->setText(QStringLiteral("9"));
        rows.cancel();
    });
    f->mnuE_TextEdit_Click();
    EXPECT_EQ(f->elements().textRows[1].size(), 4u) << "cancelled";
}

TEST_F(SlotDialogs, FigureNumberTitleAndRatio)
{
    userLayout(150, fourSlots);
    auto f = open(indexOf(150), QStringLiteral("x"));
    ASSERT_EQ(f->elements().pictureCount, 4);
    const double s = f->elements().previewScale;
    EditElements before = f->elements();

    // Cancelled after its check boxes were changed: nothing changes, no undo level.
    f->SelectElement(KindPicture, 4);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& pic = dynamic_cast<frmLayoutPicData&>(d);
        pic.fixedBox()->setChecked(true);
        pic.frameBox()->setChecked(true);
        pic.cancel();
    });
    f->action(QStringLiteral("mnuV_Edit"))->trigger();
    EXPECT_FALSE(f->editLayout().picOptions[4].fixedRatio);
    EXPECT_FALSE(f->editLayout().picOptions[4].frameLine);
    EXPECT_FALSE(on(*f, "mnuE_Undo"));

    // Slot 4 (参考図 3) made 参考図: the former 1, 2, 3 become 2, 3, 4; a title below; ratio 1.33.
    QStringList figures;
    float rateMax = 0;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& pic = dynamic_cast<frmLayoutPicData&>(d);
        for (int i = 0; i < pic.figureList()->count(); ++i) figures << pic.figureList()->itemText(i);
        EXPECT_EQ(pic.figureList()->currentIndex(), 3);
        rateMax = pic.H_Rate_Max();
        pic.figureList()->setCurrentIndex(1);
        pic.titleList()->setCurrentIndex(2);
        pic.fixedBox()->setChecked(true);
        pic.setH_Rate(1.33f);
        pic.ok();
    });
    f->mnuV_Edit_Click();
    EXPECT_EQ(figures, (QStringList{QStringLiteral("写真"), QStringLiteral("参考図"), QStringLiteral("参考図 2"), QStringLiteral("参考図 3")}));
    EXPECT_NEAR(rateMax, std::min(99.99, double(before.frameInRight - before.pictures[4].rect.left) / before.pictures[4].rect.height), 0.01);
    const EditElements& e = f->elements();
    EXPECT_EQ(e.selectedIndex, 1);
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(e.pictures[size_t(n)].rect, before.pictures[size_t(n - 1)].rect) << n;
    EXPECT_EQ(e.pictures[1].rect.left, before.pictures[4].rect.left);
    EXPECT_NEAR(e.pictures[1].rect.width, 39.9 * s, 0.5) << "30 mm high at 1.33";
    EXPECT_EQ(e.pictures[1].titlePos, 2);
    EXPECT_TRUE(f->editLayout().picOptions[1].fixedRatio);
    EXPECT_TRUE(on(*f, "mnuE_Undo"));
    const QImage image = shot(*f, QStringLiteral("layout_editor_slot_renumbered.png"));
    // The title is drawn below the slot: red within the 7 mm under its bottom edge.
    PaperMouse m(*f);
    const QRectF slot = f->paper().elementRect(SelKind::Picture, 1);
    const QPoint under = m.view->mapTo(f.get(), m.atScene(QPointF(slot.center().x(), slot.bottom() + 3 * s)));
    EXPECT_GT(shot::redPixels(image, QRect(under - QPoint(30, 8), under + QPoint(30, 8))), 10) << "the title's outline below the slot";

    // A title above the former slot 2, now 3, 3 mm below frame 1's top: refused with the message.
    f->SelectElement(KindPicture, 3);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& pic = dynamic_cast<frmLayoutPicData&>(d);
        pic.titleList()->setCurrentIndex(1);
        pic.ok();
    });
    MessageBoxScript::clearShown();
    f->mnuV_Edit_Click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("写真ﾀｲﾄﾙの表示が出来ません。")});
    EXPECT_EQ(f->elements().pictures[3].titlePos, 0);
    EXPECT_EQ(f->elements().pictures[3].rect, before.pictures[2].rect) << "the other choices apply";
}

// Fixing the ratio of a slot of a 参照作成 copy of a template keeps the slot: the template
// library ships each slot's own ratio, and the dialog offers it.
TEST_F(SlotDialogs, AFixedRatioOfATemplateCopyKeepsTheSlot)
{
    auto f = open(indexOf(1), QString());
    f->SelectElement(KindPicture, 1);
    const TwipRect before = f->elements().pictures[1].rect;
    ASSERT_GT(before.width, 0);
    float offered = -1;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& pic = dynamic_cast<frmLayoutPicData&>(d);
        offered = pic.H_Rate();
        pic.fixedBox()->setChecked(true);
        pic.ok();
    });
    f->mnuV_Edit_Click();
    EXPECT_NEAR(offered, before.width / before.height, 0.01) << "the slot's own ratio is offered";
    EXPECT_NEAR(f->elements().pictures[1].rect.width, before.width, before.width * 0.01) << "the slot became a hairline";
    EXPECT_EQ(f->elements().pictures[1].rect.height, before.height);
}
