// The magnifier's window as a user works it: each tool drawn with the mouse (pictures looked at),
// moving, resizing, copy, paste, delete and undo through the menu's actions and keys, the font
// and colour commands, the sub-dialogs, the rubber band and the zoom.
#include "magnifierwindowfixture.h"

#include "frmlayoutpicdata.h"
#include "frmsheetedit.h"

#include <QCheckBox>
#include <QComboBox>
#include "frmtextline.h"

#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace magnifier;

namespace {
struct MagnifierWindow : ::testing::Test {
    void SetUp() override
    {
        SetRounding(true, QStringLiteral("0"), QStringLiteral("0"));
        layoutdialogs::SetModalRunner([](QDialog& d) {
            if (auto* rows = qobject_cast<frmTextLine*>(&d)) rows->ok();
            else d.hide();
        });
    }
    void TearDown() override
    {
        layoutdialogs::SetModalRunner({});
        frmFrameMagnify::SetColorPaletteRunner({});
        frmFrameMagnify::SetFontDialogRunner({});
        frmFrameMagnify::SetImageDialogRunner({});
    }
    std::unique_ptr<frmFrameMagnify> layoutFrame()
    {
        auto m = std::make_unique<frmFrameMagnify>();
        m->setEditMode(0);
        m->FrameInfo({0, 0, 120, 80}, 2);
        ShowMagnifier(*m);
        return m;
    }
};
}  // namespace

TEST_F(MagnifierWindow, EachToolDrawsItsElement)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    ASSERT_GT(m->Zoom(), 0.5);
    // The frame fills the work area: the governing side keeps 180 twips at each end.
    const QWidget* work = m->findChild<QWidget*>(QStringLiteral("fraFrame"));
    const double k = m->Zoom() * 48;
    EXPECT_TRUE(std::abs(120 * k - (work->width() * 15 - 360)) < 16 || std::abs(80 * k - (work->height() * 15 - 360)) < 16);
    EXPECT_TRUE(m->action(QStringLiteral("tlbSetPic"))->isVisible());
    EXPECT_FALSE(m->action(QStringLiteral("tlbSetFixPic"))->isVisible());

    struct Tool {
        const char* button;
        int kind;
        double x1, y1, x2, y2;
        QColor colour;
        const char* shot;
    };
    const Tool tools[] = {
        {"tlbSetPic", KindPicture, 5, 5, 45, 35, QColor(0, 0, 255), "magnifier_tool_picture.png"},
        {"tlbSetText", KindText, 55, 5, 115, 20, QColor(255, 0, 0), "magnifier_tool_text.png"},
        {"tlbInputText", KindLiteral, 55, 30, 115, 40, QColor(255, 0, 0), "magnifier_tool_freetext.png"},
        {"tlbSetSheet", KindSheet, 5, 45, 75, 75, QColor(0, 255, 0), "magnifier_tool_table.png"},
    };
    for (const Tool& t : tools) {
        m->action(QString::fromLatin1(t.button))->trigger();
        EXPECT_TRUE(m->action(QString::fromLatin1(t.button))->isChecked()) << t.button;
        EXPECT_FALSE(m->action(QStringLiteral("tlbAicon"))->isChecked()) << t.button;
        mouse.drag(t.x1, t.y1, t.x2, t.y2);
        EXPECT_EQ(m->model().count(t.kind), 1) << t.button;
        const MagnifyRect r = m->model().rectOf(t.kind, 1);
        EXPECT_NEAR(r.left, t.x1, 0.5) << t.button;
        EXPECT_NEAR(r.width, t.x2 - t.x1, 0.5) << t.button;
        const QImage shot = MagnifierShot(*m, QString::fromLatin1(t.shot));
        EXPECT_FALSE(shot.isNull());
        // The element's outline is drawn in its colour.
        EXPECT_GT(CountColour(*m, r.left, r.top, r.width, t.kind == KindLiteral ? 5.5 : r.height, t.colour), 20) << t.button;
    }
    EXPECT_FLOAT_EQ(m->model().Literals[1].fHeight, 5.5f) << "a free text is one 11-point line";
    EXPECT_EQ(m->model().Literals[1].sString, QStringLiteral("入力してください。"));
    EXPECT_EQ(m->model().Sheets[1].rowCount(), 5) << "30 units of 6-unit rows";
    EXPECT_EQ(m->model().Texts[1].iRow, 2) << "the row count offered: 15 / 6";
    // Labels: the photo slot is "写真" (ink in its upper middle), text box "説明文 1  2行".
    EXPECT_GT(CountColour(*m, 20, 5, 10, 3, Qt::black, 200), 5);
    EXPECT_GT(CountColour(*m, 75, 5, 20, 3, Qt::black, 200), 5);
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_Undo"))->isEnabled());

    // With the picture tool armed, a press on the text box selects it and arms the move tool.
    m->action(QStringLiteral("mnuE_Pic"))->trigger();
    mouse.drag(60, 10, 62, 10);
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_Move"))->isChecked());
    EXPECT_EQ(m->model().SelKind, KindText);
    EXPECT_NEAR(m->model().Texts[1].fLeft, 57, 0.5);
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_TextEdit"))->isEnabled());
    EXPECT_FALSE(m->action(QStringLiteral("mnuE_Font"))->isEnabled());
    const QImage selected = MagnifierShot(*m, QStringLiteral("magnifier_selected_text.png"));
    // The eight grey handles around the selection.
    EXPECT_GT(CountColour(*m, 56, 4, 2, 2, QColor(128, 128, 128), 20), 4);
}

TEST_F(MagnifierWindow, MoveResizeCopyPasteDeleteAndUndoThroughTheMenu)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    m->PictureInfo(1, {{10, 10, 30, 20}, false, false, 0, 1.5f}, 2);
    m->TextInfo(1, {{60, 10, 30, 12}, 2}, 2);
    m->Form_Resize();
    // Move the slot by 10, resize it by its right handle (selected now, so its handles are there).
    mouse.drag(20, 20, 30, 25);
    EXPECT_NEAR(m->model().Pictures[1].fLeft, 20, 0.3);
    EXPECT_NEAR(m->model().Pictures[1].fTop, 15, 0.3);
    mouse.drag(50, 25, 60, 25);
    EXPECT_NEAR(m->model().Pictures[1].fWidth, 40, 0.3);
    // A press that does not move records nothing.
    const int depth = m->model().undoDepth();
    mouse.drag(30, 25, 30, 25);
    EXPECT_EQ(m->model().undoDepth(), depth);

    // Copy and paste with the keys of the menu: the copy lands 5 further on.
    QTest::keyClick(m->picture(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_Past"))->isEnabled());
    QTest::keyClick(m->picture(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m->PictureCnt(), 2);
    EXPECT_NEAR(m->model().Pictures[2].fLeft, m->model().Pictures[1].fLeft + 5, 0.01);
    // Delete asks, then takes the slot away; undo brings it back.
    m->action(QStringLiteral("mnuE_Del"))->trigger();
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("削除します。"));
    EXPECT_EQ(m->PictureCnt(), 1);
    QTest::keyClick(m->picture(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(m->PictureCnt(), 2);
    // Undo steps back over paste, resize and move, then the menu item is disabled.
    for (int i = 0; i < 3; ++i) m->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_EQ(m->PictureCnt(), 1);
    EXPECT_EQ(m->model().rectOf(KindPicture, 1), (MagnifyRect{10, 10, 30, 20}));
    EXPECT_FALSE(m->action(QStringLiteral("mnuE_Undo"))->isEnabled());
}

TEST_F(MagnifierWindow, FontColourAndSubDialogs)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    m->LiteralInfo(1, {{10, 10, 40, 5}, QStringLiteral("文字"), QStringLiteral("ＭＳ ゴシック"), 10, false, false, 0}, 2);
    m->TextInfo(1, {{60, 10, 30, 12}, 2}, 2);
    m->SheetInfo(1, {{10, 40, 60, 20}, 12, QStringLiteral("ＭＳ ゴシック"), 9, false, false, 0, false, 0, 0, 1, std::vector<MagnifySheetRow>(3)}, 2);
    for (int r = 1; r <= 3; ++r) m->Sheet_RowInfo(1, r, {r == 3 ? 8.0f : 6.0f, QStringLiteral("T"), QStringLiteral("行"), 0}, 2);
    m->Form_Resize();

    // A right click on the free text selects it and offers font and colour.
    mouse.press(mouse.at(20, 12), Qt::RightButton);
    mouse.release(mouse.at(20, 12), Qt::RightButton);
    EXPECT_EQ(m->model().SelKind, KindLiteral);
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_Font"))->isEnabled());
    EXPECT_TRUE(m->action(QStringLiteral("mnuE_Color"))->isEnabled());
    if (QMenu* popup = m->editMenu(); popup->isVisible()) popup->hide();
    EXPECT_TRUE(m->literalEditor()->isVisible()) << "the in-place editor over the free text";
    EXPECT_EQ(m->literalEditor()->text(), QStringLiteral("文字"));

    // A palette closed without a choice changes nothing and leaves no undo entry.
    frmFrameMagnify::SetColorPaletteRunner([](QPoint, QWidget*) { return std::optional<qint32>(); });
    m->action(QStringLiteral("mnuE_Color"))->trigger();
    EXPECT_EQ(m->model().undoDepth(), 0);
    EXPECT_EQ(m->model().Literals[1].Font.Color, 0);
    frmFrameMagnify::SetColorPaletteRunner([](QPoint, QWidget*) { return std::optional<qint32>(0xFF); });
    m->action(QStringLiteral("mnuE_Color"))->trigger();
    EXPECT_EQ(m->model().Literals[1].Font.Color, 0xFF);
    frmFrameMagnify::SetFontDialogRunner([](frmFrameMagnify::FontChoice& f, QWidget*) {
        f.points = 10.5f;
        f.underline = true;
        return true;
    });
    m->action(QStringLiteral("mnuE_Font"))->trigger();
    EXPECT_FLOAT_EQ(m->model().Literals[1].Font.Height, 252);
    EXPECT_FLOAT_EQ(m->model().Literals[1].fHeight, 5.25f);
    MagnifierShot(*m, QStringLiteral("magnifier_freetext_red.png"));
    EXPECT_GT(CountColour(*m, 10, 10, 40, 5.25, QColor(255, 0, 0), 80), 20) << "red text";
    m->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_FLOAT_EQ(m->model().Literals[1].Font.Height, 240);
    EXPECT_FLOAT_EQ(m->model().Literals[1].fHeight, 5);
    // Typing in the in-place editor changes the text.
    m->literalEditor()->setText(QStringLiteral("新しい文字"));
    EXPECT_EQ(m->model().Literals[1].sString, QStringLiteral("新しい文字"));

    // Row count of the text box through its dialog.
    mouse.drag(70, 15, 70, 15);
    ASSERT_EQ(m->model().SelKind, KindText);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& rows = dynamic_cast<frmTextLine&>(d);
        EXPECT_EQ(rows.RowNm(), 2);
        rows.setRowNm(4);
        rows.ok();
    });
    m->action(QStringLiteral("mnuE_TextEdit"))->trigger();
    EXPECT_EQ(m->model().Texts[1].iRow, 4);

    // Table settings: rows of 480 twips each make a table of 30 units with rows of 10.
    mouse.drag(40, 50, 40, 50);
    ASSERT_EQ(m->model().SelKind, KindSheet);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& s = dynamic_cast<frmSheetEdit&>(d);
        EXPECT_EQ(s.RowNum(), 3);
        EXPECT_NEAR(s.RowHeight(3), 8 * 48, 1e-3);
        EXPECT_EQ(s.Title(1), QStringLiteral("T"));
        for (int r = 1; r <= 3; ++r) s.setRowHeight(r, 480);
        s.setSheetFontSize(12);
        s.setDrawFrame(true);
        s.setFrameColor(0xFF0000);
        EXPECT_TRUE(s.ok());
    });
    m->action(QStringLiteral("mnuE_SheetEdit"))->trigger();
    EXPECT_FLOAT_EQ(m->model().Sheets[1].fHeight, 30);
    EXPECT_FLOAT_EQ(m->model().Sheets[1].Rows[2].fRowHeight, 10);
    EXPECT_FLOAT_EQ(m->model().Sheets[1].Font.Height, 288);
    EXPECT_FLOAT_EQ(m->model().Sheets[1].fLeft, 10) << "the position stays";
    MagnifierShot(*m, QStringLiteral("magnifier_table_settings.png"));
    // Blue frame lines inside the green outline.
    EXPECT_GT(CountColour(*m, 11, 49, 58, 2, QColor(0, 0, 255), 80), 10);
    m->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_FLOAT_EQ(m->model().Sheets[1].fHeight, 20);
}

TEST_F(MagnifierWindow, RubberBandDrawnTwiceLeavesThePicture)
{
    auto m = layoutFrame();
    m->PictureInfo(1, {{10, 10, 30, 20}}, 2);
    m->Form_Resize();
    const QImage before = m->canvas();
    for (int kind = KindPicture; kind <= KindSheet; ++kind) {
        const ElementBox look = m->model().GetElementBox(kind, 0, true, false);
        m->DrawRubberBand({300, 300}, {3000, 2000}, look);
        EXPECT_NE(m->canvas(), before) << kind;
        m->DrawRubberBand({300, 300}, {3000, 2000}, look);
        EXPECT_EQ(m->canvas(), before) << kind;
    }
}

TEST_F(MagnifierWindow, GridAndRoundingSettings)
{
    SetRounding(true, QStringLiteral("1"), QStringLiteral("1"));
    auto m = layoutFrame();
    EXPECT_EQ(m->model().GridMode, 2);
    QAction* grid = m->action(QStringLiteral("mnuV_DrawGrid"));
    ASSERT_TRUE(grid->isEnabled());
    grid->trigger();
    MagnifierShot(*m, QStringLiteral("magnifier_grid.png"));
    // Light cyan lines every 5 units.
    EXPECT_GT(CountColour(*m, 24.8, 1, 0.4, 70, QColor(192, 255, 255), 30), 20);
    // The rounding dialog switched off: no grid mode, the item disabled.
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto* box = d.findChild<QWidget*>(QStringLiteral("chkCreateCoord"));
        if (box) QMetaObject::invokeMethod(box, "setChecked", Q_ARG(bool, false));
        d.accept();
    });
    m->action(QStringLiteral("mnuV_CreateCoord"))->trigger();
    EXPECT_EQ(m->model().GridMode, 0);
    EXPECT_FALSE(grid->isEnabled());
}

TEST_F(MagnifierWindow, PointerFollowsTheHandles)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    m->PictureInfo(1, {{20, 20, 40, 30}}, 2);
    m->Form_Resize();
    mouse.drag(30, 30, 30, 30);
    ASSERT_EQ(m->model().SelKind, KindPicture);
    struct Case {
        double x, y;
        Qt::CursorShape shape;
    };
    const Case cases[] = {{20, 50, Qt::SizeBDiagCursor}, {20, 20, Qt::SizeFDiagCursor}, {40, 20, Qt::SizeVerCursor},
                          {60, 35, Qt::SizeHorCursor},   {60, 50, Qt::SizeFDiagCursor}, {30, 30, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        mouse.move(mouse.at(c.x, c.y), Qt::NoButton);
        EXPECT_EQ(m->picture()->cursor().shape(), c.shape) << c.x << "," << c.y;
    }
    m->action(QStringLiteral("mnuE_Sheet"))->trigger();
    mouse.move(mouse.at(100, 70), Qt::NoButton);
    EXPECT_EQ(m->picture()->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MagnifierWindow, PlacementIsKeptBetweenUses)
{
    {
        frmFrameMagnify m;
        m.setEditMode(0);
        m.FrameInfo({0, 0, 100, 50}, 2);
        m.show();
        EXPECT_TRUE(m.isMaximized()) << "no stored placement: maximised";
        m.showNormal();
        m.setGeometry(40, 30, 700, 500);
        m.cancel();
    }
    const QString app = QStringLiteral("Plexor-FrameMagnify"), env = QStringLiteral("Environment");
    EXPECT_EQ(GetProfileSetting(app, env, QStringLiteral("WINState")), QStringLiteral("0"));
    EXPECT_EQ(GetProfileSetting(app, env, QStringLiteral("WINWidth")), QStringLiteral("10500"));
    {
        frmFrameMagnify m;
        m.show();
        EXPECT_FALSE(m.isMaximized());
        EXPECT_EQ(m.width(), 700);
        m.showMaximized();
        m.ok();
    }
    EXPECT_EQ(GetProfileSetting(app, env, QStringLiteral("WINState")), QStringLiteral("2"));
    EXPECT_EQ(GetProfileSetting(app, env, QStringLiteral("WINWidth")), QStringLiteral("10500")) << "the normal rectangle stays";
}

TEST_F(MagnifierWindow, PictureSlotDataThroughItsDialog)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    m->PictureInfo(1, {{10, 5, 30, 20}, false, false, 0, 1.5f}, 2);
    m->PictureInfo(2, {{50, 20, 30, 20}, false, false, 0, 1.5f}, 2);
    m->PictureInfo(3, {{10, 50, 30, 20}, false, false, 0, 1.5f}, 2);
    m->Form_Resize();

    // The photo slot 5 units below the frame's top: a title above is refused, the frame line kept.
    mouse.drag(20, 15, 20, 15);
    ASSERT_EQ(m->model().SelIndex, 1);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& p = dynamic_cast<frmLayoutPicData&>(d);
        EXPECT_EQ(p.figureList()->currentText(), QStringLiteral("写真"));
        p.titleList()->setCurrentIndex(1);
        p.frameBox()->setChecked(true);
        p.okButton()->click();
    });
    m->action(QStringLiteral("mnuE_Edit_PicInfo"))->trigger();
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_TRUE(MessageBoxScript::shown().back().text.startsWith(QStringLiteral("タイトル表示は無効になりました\n指定された図の上部")));
    EXPECT_EQ(m->model().Pictures[1].enTitleDspPos, 0);
    EXPECT_TRUE(m->model().Pictures[1].bDrawFrame);

    // Slot 2 takes a title above and becomes 参考図 2, slot 3.
    mouse.drag(60, 30, 60, 30);
    ASSERT_EQ(m->model().SelIndex, 2);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& p = dynamic_cast<frmLayoutPicData&>(d);
        EXPECT_EQ(p.figureList()->currentText(), QStringLiteral("参考図"));
        p.titleList()->setCurrentIndex(1);
        p.figureList()->setCurrentIndex(2);
        p.okButton()->click();
    });
    m->action(QStringLiteral("mnuE_Edit_PicInfo"))->trigger();
    EXPECT_EQ(m->model().SelIndex, 3);
    EXPECT_EQ(m->model().Pictures[3].enTitleDspPos, 1);
    EXPECT_FLOAT_EQ(m->model().Pictures[3].fLeft, 50);
    EXPECT_FLOAT_EQ(m->model().Pictures[2].fTop, 50) << "the third slot moved down to 2";
    MagnifierShot(*m, QStringLiteral("magnifier_picture_title.png"));
    // The red title box 1.5 title heights above the slot (six units high).
    EXPECT_GT(CountColour(*m, 50, 11, 30, 6, QColor(255, 0, 0), 60), 20);
    m->action(QStringLiteral("mnuE_Undo"))->trigger();
    EXPECT_FLOAT_EQ(m->model().Pictures[2].fLeft, 50);
    EXPECT_EQ(m->model().Pictures[2].enTitleDspPos, 0);
    EXPECT_FLOAT_EQ(m->model().Pictures[3].fTop, 50);
}

// A text box is ruled by its rows: a box of four rows shows three lines inside its outline.
TEST_F(MagnifierWindow, TextBoxIsRuledByItsRows)
{
    auto m = layoutFrame();
    m->TextInfo(1, {{10, 10, 60, 40}, 4}, 2);
    m->Form_Resize();
    MagnifierShot(*m, QStringLiteral("magnifier_text_rows.png"));
    const QImage c = m->canvas();
    const double k = m->Zoom() * 48 / 15;
    const int x = int(65 * k), top = int(10 * k) + 3, bottom = int(50 * k) - 3;
    int lines = 0;
    bool dark = false;
    for (int y = top; y <= bottom; ++y) {
        const bool d = qGray(c.pixel(x, y)) < 128;
        lines += d && !dark;
        dark = d;
    }
    EXPECT_EQ(lines, 3);
}

// The font dialog starts from the free text's face and keeps it when only the size changes.
TEST_F(MagnifierWindow, FontDialogKeepsTheFaceWhenOnlyTheSizeChanges)
{
    auto m = layoutFrame();
    MagnifierMouse mouse{*m};
    m->LiteralInfo(1, {{10, 10, 60, 8}, QStringLiteral("文字"), QStringLiteral("ＭＳ ゴシック"), 10, false, false, 0}, 2);
    m->Form_Resize();
    mouse.drag(20, 12, 20, 12);
    ASSERT_EQ(m->model().SelKind, KindLiteral);
    QString offered;
    layoutdialogs::SetModalRunner([&offered](QDialog& d) {
        auto& dialog = dynamic_cast<QFontDialog&>(d);
        offered = dialog.currentFont().family();
        QFont f = dialog.currentFont();
        f.setPointSize(20);
        dialog.setCurrentFont(f);
        d.accept();
    });
    m->action(QStringLiteral("mnuE_Font"))->trigger();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(m->model().Literals[1].Font.FontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_FLOAT_EQ(m->model().Literals[1].Font.Height, 20 * 24);
}
