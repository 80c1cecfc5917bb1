// The header editor's table settings, frame magnifier exchange, pop-up menu and property panel,
// each reached through its menu item, toolbar button, pop-up item or control.
#include "headereditingfixture.h"

#include "frmframemagnify.h"
#include "frmsheetedit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

class HeaderProperties : public HeaderEditing {
protected:
    void SetUp() override
    {
        HeaderEditing::SetUp();
        userHeader();  // frame 10,5 180x40; table 70,10 110x20, title edge 95, two 10 mm rows
        openLibraries();
    }
    static void rounding(const char* on, const char* grid = "1")
    {
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QString::fromLatin1(on));
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("Header_CreateCoord"),
                           QString::fromLatin1(grid));
    }
    static void rightClick(frmHLayoutMake& e, double x, double y)
    {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, px(e, x, y), e.paper()->mapToGlobal(px(e, x, y)));
        QCoreApplication::sendEvent(e.paper(), &menu);
    }
};

// 表設定 hands the table to the dialog in millimetres (rows in twips of the real size) and takes
// back its rows, width, title column, lines and font with one undo record; a cancelled dialog
// changes nothing; rounding raises width and height to the grid, the last row taking the gain.
TEST_F(HeaderProperties, TableSettingsThroughTheDialog)
{
    const struct {
        const char* name;
        const char* rounding;
        bool confirm;
        std::vector<double> rowsMm;
        double width;
        double wantWidth, wantHeight, wantLastRow;
    } cases[] = {
        {"cancelled", "0", false, {}, 0, 110, 20, 10},
        {"three 10 mm rows, rounding off", "0", true, {10, 10, 10}, 101.5, 101.5, 30, 10},
        {"rows of 16 mm on the 5 mm grid", "1", true, {8, 8}, 101.5, 105, 20, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rounding(c.rounding);
        frmHLayoutMake e(&l, userFolder());
        loadUserHeader(e);
        EXPECT_FALSE(e.action(QStringLiteral("mnuE_SheetEdit"))->isEnabled());
        QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
        ASSERT_EQ(e.selection(), (HeaderSelection{1, 0}));
        ASSERT_TRUE(e.action(QStringLiteral("mnuE_SheetEdit"))->isEnabled());
        const HeaderDocument before = e.document();
        struct {
            double height = 0, width = 0, heightMax = 0, widthMax = 0, title = 0, row1 = 0;
            int rows = 0;
            bool common = true;
        } seen;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            auto& s = dynamic_cast<frmSheetEdit&>(d);
            seen = {s.SheetHeight(), s.SheetWidth(), s.SheetHeight_Max(), s.SheetWidth_Max(), s.TitleWidth(), s.RowHeight(1), s.RowNum(),
                    s.LaySheetCommon()};
            if (!c.confirm) return s.cancel();
            s.setSheetWidth(c.width);
            s.setRowNum(int(c.rowsMm.size()));
            for (int r = 1; r <= int(c.rowsMm.size()); ++r) {
                s.setRowHeight(r, c.rowsMm[size_t(r - 1)] * 56.7);
                s.setTitle(r, QStringLiteral("行%1").arg(r));
                s.setDspTitle(r, QStringLiteral("行%1").arg(r));
            }
            s.setShare(2, frmSheetEdit::ShareAlbum);
            EXPECT_TRUE(s.ok());
        });
        e.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        EXPECT_NEAR(seen.height, 20, 1e-9);
        EXPECT_NEAR(seen.width, 110, 1e-9);
        EXPECT_EQ(seen.heightMax, 35) << "to the frame's bottom";
        EXPECT_EQ(seen.widthMax, 120) << "to the frame's right edge";
        EXPECT_NEAR(seen.title, 25, 1e-9);
        EXPECT_NEAR(seen.row1, 567, 1e-6);
        EXPECT_EQ(seen.rows, 2);
        EXPECT_FALSE(seen.common) << "a header's rows may be shared";
        const HeaderTable& t = e.document().tables[0];
        EXPECT_NEAR(t.rect.width, c.wantWidth, 1e-6);
        EXPECT_NEAR(t.rect.height, c.wantHeight, 1e-6);
        EXPECT_NEAR(t.rows.back().height, c.wantLastRow, 1e-6);
        EXPECT_NEAR(t.rowsHeight(), t.rect.height, 1e-6) << "the rows fill the table";
        EXPECT_EQ(t.rect.left, 70);
        EXPECT_EQ(t.rect.top, 10);
        if (c.confirm) {
            EXPECT_EQ(t.rows.size(), c.rowsMm.size());
            EXPECT_EQ(t.rows[1].share, 2);
            EXPECT_EQ(t.rows[0].dspTitle, QStringLiteral("行1"));
            EXPECT_NEAR(t.titleEdge, 95, 1e-6);
            EXPECT_EQ(e.undoList().size(), 1u);
            e.undo();
        } else {
            EXPECT_EQ(e.undoList().size(), 0u);
        }
        EXPECT_EQ(e.document(), before);
        answer(IDNO);
    }
}

// The changed table is drawn with its new rows: a line under each row.
TEST_F(HeaderProperties, TableSettingsRedrawThePaper)
{
    rounding("0");
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& s = dynamic_cast<frmSheetEdit&>(d);
        s.setRowNum(3);
        for (int r = 1; r <= 3; ++r) {
            s.setRowHeight(r, 8 * 56.7);
            s.setTitle(r, QStringLiteral("t"));
        }
        s.setDrawFrame(true);
        s.setFrameColor(0x0000FF);
        EXPECT_TRUE(s.ok());
    });
    e.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 150, 60));  // nothing selected: no handles
    shot(e, "header_editor_table_settings");
    const QImage img = e.paper()->grab().toImage();
    auto redAcross = [&](double y) {
        int n = 0;
        for (int d = -2; d <= 2; ++d) n += img.pixelColor(px(e, 140, y).x(), px(e, 140, y).y() + d) == QColor(255, 0, 0);
        return n;
    };
    EXPECT_GT(redAcross(18), 0) << "under row 1";
    EXPECT_GT(redAcross(26), 0) << "under row 2";
    EXPECT_EQ(redAcross(22), 0) << "inside row 2";
    answer(IDNO);
}

// ﾌﾚｰﾑ拡大 from each of its three places: the magnifier gets the frame and the elements relative
// to it in 48-twip units and the header's own group number (else the next one); a cancel changes
// nothing; OK brings the same header back, with what the magnifier added, and empties the undo list.
TEST_F(HeaderProperties, FrameMagnifierExchange)
{
    rounding("0");
    const struct {
        const char* name;
        const char* via;  // the action, or the pop-up item
        qint32 group;     // Set_GroupNo
        bool confirm;
        int wantGroup;
    } cases[] = {
        {"edit menu, cancelled", "mnuE_FraMagnify", 1, false, 1},
        {"toolbar, OK", "tlbDspFrameMagnify", 1, true, 1},
        {"pop-up, a copy without a number: the next one", "mnuP_FraMagnify", -1, true, 2},
    };
    const double unit = 48 / 56.7;  // mm of one magnifier unit
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmHLayoutMake e(&l, userFolder());
        loadUserHeader(e);
        e.Set_GroupNo = c.group;
        e.paperPressed({75, 15});  // a move, so that there is an undo record to lose
        e.paperDragged({77, 15});
        e.paperReleased({77, 15});
        ASSERT_EQ(e.undoList().size(), 1u);
        const HeaderDocument before = e.document();
        int group = 0, texts = 0, pictures = 0, sheets = 0;
        MagnifyRect frame;
        MagnifyLiteral literal;
        MagnifySheet sheet;
        MagnifySheetRow row;
        MagnifyFixedPic pic;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            auto& m = dynamic_cast<frmFrameMagnify&>(d);
            EXPECT_EQ(m.EditMode(), 1);
            group = m.GroupNo(), frame = m.frame();
            texts = m.LiteralCnt(), pictures = m.FixedPicCnt(), sheets = m.SheetCnt();
            m.LiteralInfo(1, literal);
            m.SheetInfo(1, sheet);
            m.Sheet_RowInfo(1, 2, row);
            m.FixedPicInfo(1, pic);
            if (!c.confirm) return m.cancel();
            // a second table of three rows, 5 mm below the frame's top and 10 mm in
            MagnifySheet added{{float(10 / unit), float(5 / unit), float(60 / unit), float(30 / unit)}, float(20 / unit),
                               QStringLiteral("ＭＳ ゴシック"), 10, false, false, 0, true, 0, 0, 1, {}};
            added.rows.resize(3);
            m.SheetInfo(2, added, 0);
            for (int r = 1; r <= 3; ++r) m.Sheet_RowInfo(2, r, {float(10 / unit), QStringLiteral("r"), QStringLiteral("r"), 0}, 0);
            m.ok();
        });
        if (QString::fromLatin1(c.via).startsWith(QStringLiteral("mnuP_"))) {
            rightClick(e, 150, 60);
            ASSERT_TRUE(e.popupMenu()->isVisible());
            e.action(QString::fromLatin1(c.via))->trigger();
            e.popupMenu()->close();
        } else {
            e.action(QString::fromLatin1(c.via))->trigger();
        }
        EXPECT_EQ(group, c.wantGroup);
        EXPECT_NEAR(frame.left * unit, 10, 1e-4);
        EXPECT_NEAR(frame.height * unit, 40, 1e-4);
        EXPECT_EQ(texts, 1);
        EXPECT_EQ(pictures, 1);
        EXPECT_EQ(sheets, 1);
        EXPECT_NEAR(literal.rect.left * unit, 5, 1e-4) << "relative to the frame";
        EXPECT_EQ(literal.text, QStringLiteral("株式会社"));
        EXPECT_NEAR(sheet.rect.left * unit, 72 - 10, 1e-4);
        EXPECT_NEAR(sheet.titleWidth * unit, 25, 1e-4);
        EXPECT_NEAR(row.height * unit, 10, 1e-4);
        EXPECT_EQ(row.title, QStringLiteral("測点"));
        EXPECT_EQ(pic.path.replace(QLatin1Char('\\'), QLatin1Char('/')), QStringLiteral("/STPIC/SPH00101.png"));

        const HeaderDocument& after = e.document();
        EXPECT_EQ(after.frame, before.frame);
        if (!c.confirm) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(e.undoList().size(), 1u);
            answer(IDNO);
            continue;
        }
        EXPECT_EQ(e.undoList().size(), 0u);
        EXPECT_FALSE(e.action(QStringLiteral("mnuE_Undo"))->isEnabled());
        ASSERT_EQ(after.texts.size(), 1u);
        EXPECT_EQ(after.texts[0].text, QStringLiteral("株式会社"));
        EXPECT_EQ(after.texts[0].index, before.texts[0].index);
        ASSERT_EQ(after.pictures.size(), 1u);
        EXPECT_EQ(after.pictures[0].fileName, QStringLiteral("\\STPIC\\SPH00101.png"));
        for (const auto& [a, b] : {std::pair{after.pictures[0].rect, before.pictures[0].rect}, std::pair{after.texts[0].rect, before.texts[0].rect},
                                   std::pair{after.tables[0].rect, before.tables[0].rect}}) {
            EXPECT_NEAR(a.left, b.left, 1e-4);
            EXPECT_NEAR(a.top, b.top, 1e-4);
            EXPECT_NEAR(a.width, b.width, 1e-4);
            EXPECT_NEAR(a.height, b.height, 1e-4);
        }
        ASSERT_EQ(after.tables.size(), 2u);
        EXPECT_NEAR(after.tables[0].titleEdge, before.tables[0].titleEdge, 1e-4);
        EXPECT_EQ(after.tables[0].rows.size(), 2u);
        const HeaderTable& t = after.tables[1];
        EXPECT_NEAR(t.rect.left, 20, 1e-4);
        EXPECT_NEAR(t.rect.top, 10, 1e-4);
        EXPECT_NEAR(t.titleEdge, 40, 1e-4);
        ASSERT_EQ(t.rows.size(), 3u);
        EXPECT_NEAR(t.rows[2].height, 10, 1e-4);
        EXPECT_EQ(t.align, 0);
        EXPECT_EQ(e.selection().kind, 0);
        answer(IDNO);
    }
}

// The magnifier opened from the header editor shows the header's contents at a large scale: the
// fixed picture in its own colour, over a larger area than on the editor's paper.
TEST_F(HeaderProperties, MagnifierShowsTheHeadersContents)
{
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    const QColor green(0, 160, 0);
    auto greenIn = [&](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == green;
        return n;
    };
    const int onPaper = greenIn(e.paper()->grab().toImage());
    int magnified = 0;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& m = dynamic_cast<frmFrameMagnify&>(d);
        m.show();
        shot(m, "header_magnifier");
        magnified = greenIn(m.picture()->grab().toImage());
        m.cancel();
    });
    e.action(QStringLiteral("mnuE_FraMagnify"))->trigger();
    EXPECT_GT(onPaper, 100);
    EXPECT_GT(magnified, 2 * onPaper);
    answer(IDNO);
}

// The pop-up menu: its items in order; a right click on a table selects it, elsewhere the
// selection stays; its items follow their edit-menu twins and run them.
TEST_F(HeaderProperties, PopupMenuOfThePaper)
{
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    QStringList items;
    for (QAction* a : e.popupMenu()->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("元に戻す"), QStringLiteral("削除"), QStringLiteral("-"), QStringLiteral("移動／変形"),
                                  QStringLiteral("自由文字(&I)"), QStringLiteral("固定画像"), QStringLiteral("表"), QStringLiteral("-"),
                                  QStringLiteral("ﾌｫﾝﾄ(&F)"), QStringLiteral("色(&L)"), QStringLiteral("表設定"), QStringLiteral("ﾌﾚｰﾑ拡大"),
                                  QStringLiteral("-"), QStringLiteral("座標値丸め設定")}));

    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));  // the free text
    ASSERT_EQ(e.selection().kind, 4);
    rightClick(e, 150, 60);  // empty paper
    EXPECT_TRUE(e.popupMenu()->isVisible());
    EXPECT_EQ(e.selection().kind, 4);
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_Font"))->isEnabled());
    EXPECT_FALSE(e.action(QStringLiteral("mnuP_SheetEdit"))->isEnabled());
    e.popupMenu()->close();

    e.chooseTool(12);
    rightClick(e, 75, 15);  // the table
    EXPECT_EQ(e.selection(), (HeaderSelection{1, 0}));
    EXPECT_EQ(e.editState(), 3);
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_SheetEdit"))->isEnabled());
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_Del"))->isEnabled());
    EXPECT_FALSE(e.action(QStringLiteral("mnuP_Undo"))->isEnabled());
    EXPECT_FALSE(e.action(QStringLiteral("mnuP_Font"))->isEnabled());
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_Move"))->isChecked());
    const QImage shown = e.grab().toImage();
    shot(e, "header_editor_popup");
    e.action(QStringLiteral("mnuP_Sheet"))->trigger();
    e.popupMenu()->close();
    EXPECT_EQ(e.editState(), 12);
    EXPECT_TRUE(e.action(QStringLiteral("mnuE_Sheet"))->isChecked());
    EXPECT_TRUE(e.action(QStringLiteral("mnuP_Sheet"))->isChecked());

    // 削除 of the pop-up deletes the table, 元に戻す brings it back.
    rightClick(e, 75, 15);
    answer(IDYES);
    e.action(QStringLiteral("mnuP_Del"))->trigger();
    EXPECT_TRUE(e.document().tables.empty());
    ASSERT_TRUE(e.action(QStringLiteral("mnuP_Undo"))->isEnabled());
    e.action(QStringLiteral("mnuP_Undo"))->trigger();
    e.popupMenu()->close();
    EXPECT_EQ(e.document().tables.size(), 1u);
    answer(IDNO);
}

// The property panel: Enter on a blank name brings back the last confirmed one; a paper choice
// starts upright and selects the header frame without an undo record; the punch spacing stays
// hidden at the standard 80; typing in the in-place box changes the free text at once, and a
// press into the box trims its trailing blanks and acts on the paper beneath.
TEST_F(HeaderProperties, PropertyPanel)
{
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    auto* name = e.findChild<QLineEdit*>(QStringLiteral("txtHName"));
    const struct {
        const char* typed;
        const char* after;
    } names[] = {{"  ", ""}, {"見出し", "見出し"}, {" ", "見出し"}, {"別名", "別名"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        name->setText(QString::fromUtf8(n.typed));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(name->text(), QString::fromUtf8(n.after));
        EXPECT_TRUE(e.isVisible()) << "Enter does not end the editor";
    }

    auto* type = e.findChild<QComboBox*>(QStringLiteral("cmbPaperType"));
    auto* direction = e.findChild<QComboBox*>(QStringLiteral("cmbDirection"));
    auto* across = e.findChild<QLineEdit*>(QStringLiteral("txtPaperSizeH"));
    auto* down = e.findChild<QLineEdit*>(QStringLiteral("txtPaperSizeV"));
    direction->setCurrentIndex(1);
    EXPECT_EQ(across->text(), QStringLiteral("297"));
    EXPECT_EQ(down->text(), QStringLiteral("210"));
    EXPECT_EQ(e.selection().kind, 2);
    e.chooseTool(14);
    type->setCurrentIndex(3);  // B4
    EXPECT_EQ(direction->currentIndex(), 0);
    EXPECT_EQ(across->text(), QStringLiteral("257"));
    EXPECT_EQ(e.selection().kind, 2);
    EXPECT_EQ(e.editState(), 3);
    EXPECT_EQ(e.undoList().size(), 0u);
    EXPECT_FALSE(across->isEnabled());
    auto* punch = e.findChild<QComboBox*>(QStringLiteral("cmbData05_01"));
    EXPECT_EQ(punch->currentIndex(), 1);
    EXPECT_FALSE(punch->isVisible());
    EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("txtData05_02"))->text(), QStringLiteral("80"));
    type->setCurrentIndex(1);  // back to A4

    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    box->end(false);
    for (const QChar ch : QStringLiteral("様  ")) {  // typed as the input method hands it over
        QKeyEvent key(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &key);
    }
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社様  ")) << "at once";
    EXPECT_EQ(e.undoList().size(), 1u) << "one record for the typing";
    const QPoint inBox = box->rect().center();
    QTest::mouseClick(box, Qt::LeftButton, {}, inBox);
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社様"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("株式会社様"));
    EXPECT_EQ(e.selection().kind, 4);
    EXPECT_EQ(e.undoList().size(), 1u);
    e.undo();
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社"));

    // A drag that starts in the box moves the free text as a drag on the paper would.
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    ASSERT_TRUE(box->isVisible());
    const MmRect was = e.document().texts[0].rect;
    const QPoint from = box->rect().center();
    const QPoint to = from + QPoint(int(20 * e.paper()->scale()), 0);
    QTest::mousePress(box, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), box->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, to);
    EXPECT_GT(e.document().texts[0].rect.left, was.left + 10);
    answer(IDNO);
}

}  // namespace
