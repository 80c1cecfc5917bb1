// The header chooser and the header editor as the user reaches them: the chooser's list, preview
// and commands, the editor's tools on the paper, undo, and leaving with or without saving.
#include "dberror.h"
#include "frmcreatecoord.h"
#include "frmlayoutmake.h"
#include "frmhlayoutmake.h"
#include "headerpictures.h"
#include "registry.h"
#include "frmselecthead.h"
#include "headerlibraryfixture.h"
#include "headerpaper.h"
#include "headerpreview.h"
#include "headerstore.h"
#include "modalrun.h"

#include <QBuffer>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace headermodel;

#include "headereditingfixture.h"

namespace {

class ShippedHeaders : public HeaderEditing {
    bool keepShippedHeaders() const override { return true; }
};

// On a fresh machine the chooser lists the shipped headers and "新規作成", previews the chosen
// one, and offers no delete for it.
TEST_F(ShippedHeaders, ChooserShowsTheShippedHeaders)
{
    openLibraries();
    frmSelectHead w(nullptr, &l);
    w.show();
    EXPECT_EQ(entries(w), (QStringList{QStringLiteral("工事名表題（Ａ４縦）"), QStringLiteral("工事名表題（Ａ４横）"), QStringLiteral("新規作成")}));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblLayoutInfo"))->text(), QStringLiteral("登録数：2"));
    EXPECT_EQ(w.selectedIndex(), 0);
    EXPECT_FALSE(w.action(QStringLiteral("mnuL_Del"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("mnuL_Edit"))->isEnabled());

    // The preview: the title table's lines lie in the upper part of a portrait paper.
    const QImage img = w.preview()->grab().toImage();
    const QRect paper = w.preview()->paperRect().toRect();
    EXPECT_GT(paper.height(), paper.width());
    int dark = 0, lowDark = 0;
    for (int y = paper.top() + 1; y < paper.bottom() - 1; ++y)
        for (int x = paper.left() + 1; x < paper.right() - 1; ++x)
            if (qGray(img.pixel(x, y)) < 100) (y < paper.top() + paper.height() / 4 ? dark : lowDark) += 1;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(lowDark, 0);
    shot(w, "header_chooser_shipped");

    // Down walks to the landscape header, then to "新規作成", then round to the first.
    QTest::keyClick(w.headerList(), Qt::Key_Down);
    EXPECT_GT(w.preview()->paperRect().width(), w.preview()->paperRect().height());
    QTest::keyClick(w.headerList(), Qt::Key_Down);
    EXPECT_EQ(w.selectedIndex(), 2);
    EXPECT_FALSE(w.action(QStringLiteral("mnuL_Edit"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("mnuL_Make"))->isEnabled());
    QTest::keyClick(w.headerList(), Qt::Key_Down);
    EXPECT_EQ(w.selectedIndex(), 0);
}

// A header whose paper the paper-size table lacks is not drawn; the chooser says why.
TEST_F(HeaderEditing, PreviewOfAMissingPaperSaysSo)
{
    put(userFile(), QStringLiteral("ヘッダーライブラリ"),
        QStringList{QStringLiteral("グループ№"), QStringLiteral("ヘッダー名"), QStringLiteral("サイズコード")} + boxColumns(),
        QVariantList{1, QStringLiteral("不明な用紙"), 77} + box(10, 10, 100, 40));
    header(userFile(), 2, QStringLiteral("Ａ４"), 10, 10, 100, 40);
    openLibraries();
    frmSelectHead w(nullptr, &l);
    w.show();
    auto* info = w.findChild<QLabel*>(QStringLiteral("lblDekiInfo"));
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->text(), QStringLiteral("用紙サイズ（コード 77）が用紙サイズ表にありません。"));
    EXPECT_TRUE(w.preview()->paperRect().isEmpty() || w.preview()->message().size() > 0);
    w.choose(1);
    EXPECT_FALSE(info->isVisible());
    EXPECT_GT(w.preview()->paperRect().height(), w.preview()->paperRect().width());
}

// New: the user draws a table and a free text on the paper, names the header and registers it;
// the chooser then lists it and the library holds it.
TEST_F(HeaderEditing, NewHeaderIsDrawnSavedAndListed)
{
    openLibraries();
    SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QStringLiteral("0"));
    frmSelectHead w(nullptr, &l);
    answer(IDYES);
    bool checked = false;
    onEditor([&](frmHLayoutMake& e) {
        EXPECT_EQ(e.Set_GroupNo, -1);
        const MmRect frame = e.document().frame;
        EXPECT_GT(frame.width, 150);
        e.action(QStringLiteral("tlbSetText"))->trigger();
        EXPECT_EQ(e.editState(), 12);
        drag(e, {frame.left + 10, frame.top + 5}, {frame.left + 90, frame.top + 25});
        ASSERT_EQ(e.document().tables.size(), 1u);
        EXPECT_NEAR(e.document().tables[0].rect.width, 80, 1);
        EXPECT_EQ(e.editState(), 12) << "the table tool stays armed";
        e.action(QStringLiteral("tlbInputText"))->trigger();
        drag(e, {frame.left + 100, frame.top + 5}, {frame.left + 150, frame.top + 12});
        ASSERT_EQ(e.document().texts.size(), 1u);
        auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
        ASSERT_TRUE(box->isVisible());
        box->setText(QStringLiteral("施工会社"));
        e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(QStringLiteral("新しい見出し"));
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        EXPECT_FALSE(e.isVisible());
        checked = true;
    });
    w.action(QStringLiteral("mnuL_New"))->trigger();
    ASSERT_TRUE(checked);
    EXPECT_EQ(entries(w), (QStringList{QStringLiteral("新しい見出し"), QStringLiteral("新規作成")}));
    EXPECT_TRUE(l.SaveFlg());
    const auto doc = LoadHeader(1, userFolder());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->texts.size(), 1u);
    EXPECT_EQ(doc->texts[0].text, QStringLiteral("施工会社"));
    EXPECT_EQ(doc->tables.size(), 1u);
    QString counter;
    ZaVEGetRegData(QStringLiteral("グループNo"), counter);
    EXPECT_EQ(counter, QStringLiteral("1"));
}

// Copy (参照作成) stores a new header with its own picture files; Edit keeps the group; a user
// header is deleted with its files, and the shipped headers offer no delete.
TEST_F(HeaderEditing, CopyEditAndDeleteUserHeaders)
{
    userHeader();
    header(templateFile(), 30001, QStringLiteral("標準"), 0, 0, 180, 15);
    openLibraries();
    frmSelectHead w(nullptr, &l);
    answer(IDYES);
    w.choose(1);
    onEditor([&](frmHLayoutMake& e) {
        EXPECT_EQ(e.Set_GroupNo, -1);
        ASSERT_EQ(e.document().pictures.size(), 1u);
        EXPECT_EQ(e.document().pictures[0].fileName, QStringLiteral("\\STPIC\\SPH00201.png"));
        e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(QStringLiteral("写真帳"));
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        EXPECT_TRUE(e.isVisible());  // the name is taken
        EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("同じヘッダー名が既にあります\r\nヘッダー名を変更してください")));
        e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(QStringLiteral("写真帳（複製）"));
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        EXPECT_FALSE(e.isVisible());
    });
    w.action(QStringLiteral("mnuL_Make"))->trigger();
    EXPECT_EQ(entries(w), (QStringList{QStringLiteral("標準"), QStringLiteral("写真帳"), QStringLiteral("写真帳（複製）"), QStringLiteral("新規作成")}));
    EXPECT_EQ(w.groupAt(2), 2);
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/STPIC/SPH00201.png")));

    // Edit keeps the header's number and name.
    onEditor([&](frmHLayoutMake& e) {
        EXPECT_EQ(e.Set_GroupNo, 1);
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
    });
    w.choose(1);
    w.action(QStringLiteral("mnuL_Edit"))->trigger();
    EXPECT_EQ(w.groupAt(1), 1);

    w.choose(0);
    EXPECT_FALSE(w.action(QStringLiteral("mnuL_Del"))->isEnabled());
    w.choose(2);
    w.action(QStringLiteral("mnuL_Del"))->trigger();
    EXPECT_EQ(entries(w), (QStringList{QStringLiteral("標準"), QStringLiteral("写真帳"), QStringLiteral("新規作成")}));
    EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("/STPIC/SPH00201.png")));
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/STPIC/SPH00101.png")));
}

// A save that fails is reported, keeps the editor open with its header and stores nothing.
TEST_F(HeaderEditing, FailedSaveKeepsTheEditorOpen)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    answer(IDYES);
    frmHLayoutMake::s_saveFault = [](const QString& table) {
        if (table == QStringLiteral("ヘッダーライブラリセル")) throw db::DbError(db::ErrDiskFull, QStringLiteral("disk full"));
    };
    e.document().texts[0].text = QStringLiteral("変更");
    EXPECT_FALSE(e.ConfirmExit());
    EXPECT_TRUE(e.isVisible());
    // Said in Japanese: the engine's own text is for the log.
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("ＤＢ書き込みエラー\r\nディスクに空きがありません。(エラー番号 3026)")))
        << MessageBoxScript::shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(l.SaveFlg());
    EXPECT_EQ(LoadHeader(1, userFolder())->texts[0].text, QStringLiteral("株式会社"));
    frmHLayoutMake::s_saveFault = {};
    EXPECT_TRUE(e.ConfirmExit());
    EXPECT_EQ(LoadHeader(1, userFolder())->texts[0].text, QStringLiteral("変更"));
}

// Moves with the mouse: a click stores no undo record, rounding snaps the place, the frame carries
// its elements, an element stays inside the frame; undo puts each back.
TEST_F(HeaderEditing, MovesSnapAndUndo)
{
    userHeader();
    openLibraries();
    const struct {
        const char* name;
        const char* rounding;  // "H丸め設定"
        QPointF from, to;      // mm on the paper
        MmRect expected;       // the moved element's rectangle afterwards
        int kind;
        size_t undoRecords;
    } cases[] = {
        {"a click moves nothing", "0", {75, 15}, {75.2, 15.2}, {70, 10, 110, 20}, 1, 0},
        {"rounding off: as dragged", "0", {75, 15}, {78.3, 16.1}, {73.3, 11.1, 110, 20}, 1, 1},
        {"rounding on: to the 5 mm grid", "", {75, 15}, {78.3, 16.1}, {75, 10, 110, 20}, 1, 1},
        {"kept inside the frame", "0", {75, 15}, {175, 15}, {80, 10, 110, 20}, 1, 1},
        {"the frame carries its table", "0", {100, 42}, {100, 52}, {70, 20, 110, 20}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QString::fromLatin1(c.rounding));
        frmHLayoutMake e(&l, userFolder());
        e.Set_Index = 0;
        e.Set_EndIndex = 1;
        e.Set_GroupNo = 1;
        e.Set_Name = QStringLiteral("写真帳");
        e.subHLayoutForm_Set();
        e.show();
        const HeaderDocument before = e.document();
        e.paperPressed(c.from);
        e.paperDragged(c.to);
        e.paperReleased(c.to);
        EXPECT_EQ(e.selection().kind, c.kind);
        const MmRect r = e.document().tables[0].rect;
        EXPECT_NEAR(r.left, c.expected.left, 1e-6);
        EXPECT_NEAR(r.top, c.expected.top, 1e-6);
        EXPECT_NEAR(r.width, c.expected.width, 1e-6);
        EXPECT_EQ(e.undoList().size(), c.undoRecords);
        EXPECT_EQ(e.action(QStringLiteral("mnuE_Undo"))->isEnabled(), c.undoRecords > 0);
        e.undo();
        EXPECT_EQ(e.document(), before);
        answer(IDNO);
        e.ConfirmExit();
    }
}

// A table's corner handle dragged with the mouse resizes it and spreads its rows; a press on a
// handle without a change stores no undo record.
TEST_F(HeaderEditing, HandleDragResizesATableWithUndo)
{
    userHeader();
    openLibraries();
    SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QStringLiteral("0"));
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 75, 15));
    ASSERT_EQ(e.selection(), (HeaderSelection{1, 0}));
    const MmRect r = e.document().tables[0].rect;  // 70, 10, 110 x 20
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, r.right(), r.bottom()));
    EXPECT_EQ(e.undoList().size(), 0u);
    EXPECT_EQ(e.document().tables[0].rect, r);
    const double step = 1 / e.paper()->scale();  // the drag lands on whole pixels
    drag(e, {r.right(), r.bottom()}, {r.right() - 30, r.bottom() + 10});
    const MmRect now = e.document().tables[0].rect;
    EXPECT_NEAR(now.width, 80, 2 * step);
    EXPECT_NEAR(now.height, 30, 2 * step);
    EXPECT_NEAR(e.document().tables[0].rows[0].height, now.height / 2, 1e-9);
    EXPECT_EQ(e.undoList().size(), 1u);
    e.undo();
    EXPECT_EQ(e.document().tables[0].rect, r);
    EXPECT_EQ(e.document().tables[0].rows[0].height, 10);
    answer(IDNO);
}

// Font and colour of the selected free text and the rounding settings through their dialogs, as
// the Edit menu reaches them; a cancelled dialog changes nothing.
TEST_F(HeaderEditing, FontColourAndRoundingDialogs)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    EXPECT_FALSE(e.action(QStringLiteral("mnuE_Font"))->isEnabled());
    e.paperPressed({30, 40});  // the free text
    e.paperReleased({30, 40});
    ASSERT_EQ(e.selection().kind, 4);
    ASSERT_TRUE(e.action(QStringLiteral("mnuE_Font"))->isEnabled());
    const struct {
        const char* name;
        const char* action;
        std::function<void(QDialog&)> work;
        std::function<void(const HeaderText&, const frmHLayoutMake&)> check;
    } cases[] = {
        {"a cancelled font dialog", "mnuE_Font", [](QDialog& d) { d.reject(); },
         [](const HeaderText& t, const frmHLayoutMake&) { EXPECT_FALSE(t.italic); }},
        {"12 points", "mnuE_Font",
         [](QDialog& d) {
             QFont f = static_cast<QFontDialog&>(d).currentFont();
             f.setPointSize(12);
             static_cast<QFontDialog&>(d).setCurrentFont(f);
             d.accept();
         },
         [](const HeaderText& t, const frmHLayoutMake&) {
             EXPECT_EQ(t.fontSize, 12);
         }},
        {"red", "mnuE_Color",
         [](QDialog& d) {
             static_cast<QColorDialog&>(d).setCurrentColor(Qt::red);
             d.accept();
         },
         [](const HeaderText& t, const frmHLayoutMake&) { EXPECT_EQ(t.fontColor, 0x0000FF); }},
        {"rounding on, 10 mm", "mnuV_CreateCoord",
         [](QDialog& d) {
             auto& c = static_cast<frmCreateCoord&>(d);
             c.roundingBox()->setChecked(true);
             c.unitList()->setCurrentIndex(2);
             c.ok();
         },
         [](const HeaderText&, const frmHLayoutMake& e) { EXPECT_EQ(e.gridMm(), 10); }},
        {"rounding off", "mnuV_CreateCoord",
         [](QDialog& d) {
             auto& c = static_cast<frmCreateCoord&>(d);
             c.roundingBox()->setChecked(false);
             c.ok();
         },
         [](const HeaderText&, const frmHLayoutMake& e) { EXPECT_EQ(e.gridMm(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layoutdialogs::SetModalRunner(c.work);
        e.action(QString::fromLatin1(c.action))->trigger();
        c.check(e.document().texts[0], e);
    }
    layoutdialogs::SetModalRunner({});
    answer(IDNO);
}

// The text typed in place goes into the free text the box was opened on, also when the next
// click selects another one; undo takes it back.
TEST_F(HeaderEditing, TypedTextGoesIntoItsOwnFreeText)
{
    userHeader();
    text(userFile(), 1, 2, QStringLiteral("二つ目"), 120, 30, 170, 38);
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 30, 40));
    ASSERT_EQ(e.selection(), (HeaderSelection{4, 0}));
    auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("株式会社"));
    box->setText(QStringLiteral("施工者"));
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 140, 40));
    ASSERT_EQ(e.selection(), (HeaderSelection{4, 1}));
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("施工者"));
    EXPECT_EQ(e.document().texts[1].text, QStringLiteral("二つ目"));
    EXPECT_EQ(box->text(), QStringLiteral("二つ目"));
    e.undo();
    EXPECT_EQ(e.document().texts[0].text, QStringLiteral("株式会社"));
    answer(IDNO);
}

// Each tool shows what it does on the paper while the mouse is held: the rubber band of a new
// element, or the moved outline of the selection; the tool's menu item and button are checked.
TEST_F(HeaderEditing, ToolsShowTheirRubberBand)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    const struct {
        const char* name;
        const char* tool;
        const char* menu;
        QPointF from, to;
        QRectF band;  // mm: where the dashed band is drawn
    } cases[] = {
        {"table", "tlbSetText", "mnuE_Sheet", {100, 32}, {150, 42}, {100, 32, 50, 10}},
        {"free text", "tlbInputText", "mnuE_Free", {120, 12}, {170, 20}, {120, 12, 50, 8}},
        {"picture", "tlbSetPic", "mnuE_Pic", {150, 12}, {180, 40}, {150, 12, 30, 28}},
        {"move", "tlbAicon", "mnuE_Move", {30, 40}, {60, 40}, {45, 35, 50, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.action(QString::fromLatin1(c.tool))->trigger();
        EXPECT_TRUE(e.action(QString::fromLatin1(c.menu))->isChecked());
        EXPECT_TRUE(e.action(QString::fromLatin1(c.tool))->isChecked());
        e.paperPressed(c.from);
        e.paperDragged(c.to);
        const QImage img = e.paper()->grab().toImage();
        shot(e, (QStringLiteral("header_editor_tool_") + QString::fromLatin1(c.tool)).toLatin1().constData());
        // the band's top edge is drawn dashed in black: black and white pixels along it
        const int y = px(e, 0, c.band.top()).y();
        int black = 0, other = 0;
        for (int x = px(e, c.band.left(), 0).x() + 2; x < px(e, c.band.right(), 0).x() - 2; ++x)
            (qGray(img.pixel(x, y)) < 60 ? black : other) += 1;
        EXPECT_GT(black, 5);
        EXPECT_GT(other, 2);
        e.paperReleased(c.from);  // released where pressed: nothing is made or moved
    }
    EXPECT_EQ(e.document().tables.size(), 1u);  // a release at the press makes nothing
    EXPECT_EQ(e.document().texts.size(), 1u);
    answer(IDNO);
}

// The paper follows the model: a paper change keeps the header's millimetres and moves the frame
// with its elements back onto a smaller paper; the printer's offsets are millimetres; a table's
// lines are drawn as wide as set.
TEST_F(HeaderEditing, PaperFollowsTheModel)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    e.Set_Index = 0;
    e.Set_EndIndex = 1;
    e.Set_GroupNo = 1;
    e.Set_Name = QStringLiteral("写真帳");
    e.setPrinterMargins(5, 4);
    e.subHLayoutForm_Set();
    e.show();
    EXPECT_NEAR(e.paper()->width(), (210 - 8) * e.paper()->scale(), 1);
    EXPECT_NEAR(e.paper()->height(), (297 - 10) * e.paper()->scale(), 1);

    e.document().tables[0].frameWidth = 3;
    e.document().tables[0].frameColor = 0x0000FF;
    e.document().tables[0].rows[0].dspTitle = QStringLiteral("工種");
    e.paper()->update();
    QImage img = e.paper()->grab().toImage();
    // drawn after a row's title: the line under the first row and the title column's line
    const QPoint under = px(e, 100, 20), column = px(e, 95, 25);
    int across = 0, down = 0;
    for (int d = -4; d <= 4; ++d) {
        across += img.pixelColor(under.x(), under.y() + d) == QColor(255, 0, 0);
        down += img.pixelColor(column.x() + d, column.y()) == QColor(255, 0, 0);
    }
    EXPECT_EQ(across, 3);
    EXPECT_EQ(down, 3);

    auto* type = e.findChild<QComboBox*>(QStringLiteral("cmbPaperType"));
    const double a4 = e.paper()->scale();
    type->setCurrentIndex(0);  // A3
    EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("txtPaperSizeH"))->text(), QStringLiteral("297"));
    EXPECT_LT(e.paper()->scale(), a4);
    EXPECT_EQ(e.document().frame, (MmRect{10, 5, 180, 40}));
    type->setCurrentIndex(2);  // A5: the frame no longer fits across
    EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("txtPaperSizeH"))->text(), QStringLiteral("148"));
    EXPECT_EQ(e.document().frame.left, 0);
    EXPECT_EQ(e.document().tables[0].rect.left, 60);
    EXPECT_EQ(e.document().sizeCode, 7);
    answer(IDNO);
}

// A table's lines on the paper: the title column's line comes with the rows (none without rows),
// and the frame's width holds until the first display title is drawn; every line after it, the
// green outline too, is one pixel wide.
TEST_F(HeaderEditing, TableLinesFollowItsRowsAndItsFirstTitle)
{
    userHeader();
    openLibraries();
    const struct {
        const char* name;
        int rows;                  // of the header's two, the first `rows` kept
        const char* titles[2];     // display titles of the rows kept
        int underFirst, column;    // pixels across the first row's line and the title column's line
        int outline;               // pixels across the outline's left edge
    } cases[] = {
        {"no display title: all three wide", 2, {"", ""}, 3, 3, 3},
        {"a title in the first row: the rest thin", 2, {"工種", ""}, 3, 3, 1},
        {"a title in the last row only", 2, {"", "種別"}, 3, 3, 1},
        {"a blank title draws nothing and keeps the width", 2, {"  ", ""}, 3, 3, 3},
        {"no rows: no row line, no title column line", 0, {"", ""}, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmHLayoutMake e(&l, userFolder());
        loadUserHeader(e);
        HeaderTable& t = e.document().tables[0];  // 70, 10, 110 x 20, two rows of 10, title column to 95
        ASSERT_EQ(t.rows.size(), 2u);
        t.frameWidth = 3;
        t.frameColor = 0x0000FF;
        t.rows.resize(c.rows);
        for (int i = 0; i < c.rows; ++i) t.rows[i].dspTitle = QString::fromUtf8(c.titles[i]);
        e.paper()->update();
        const QImage img = e.paper()->grab().toImage();
        const QPoint under = px(e, 100, 20), column = px(e, 95, 27), left = px(e, 70, 27);
        int across = 0, down = 0, outline = 0;
        for (int d = -4; d <= 4; ++d) {
            across += img.pixelColor(under.x(), under.y() + d) == QColor(255, 0, 0);
            down += img.pixelColor(column.x() + d, column.y()) == QColor(255, 0, 0);
            outline += img.pixelColor(left.x() + d, left.y()) == QColor(0, 255, 0);
        }
        EXPECT_EQ(across, c.underFirst);
        EXPECT_EQ(down, c.column);
        EXPECT_EQ(outline, c.outline);
        if (QString::fromUtf8(c.titles[0]) == QStringLiteral("工種")) img.save(QStringLiteral(SCREENSHOT_DIR "/header-table-lines.png"));
        answer(IDNO);
        e.ConfirmExit();
    }
}

// Undo of each creation takes exactly the created element away; the header is as before.
TEST_F(HeaderEditing, UndoOfACreationRemovesTheElement)
{
    userHeader();
    openLibraries();
    const QString source = TestEnv::root() + QStringLiteral("/mark.png");
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(source));
    frmHLayoutMake::s_pictureChooser = [source](QWidget*) { return source; };
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    const HeaderDocument loaded = e.document();
    for (int tool : {12, 14, 11}) {
        SCOPED_TRACE(tool);
        e.chooseTool(tool);
        e.paperPressed({100, 32});
        e.paperReleased({140, 42});
        EXPECT_NE(e.document(), loaded);
        EXPECT_EQ(e.editState(), tool == 11 ? 3 : tool) << "the table and free text tools stay armed";
        e.undo();
        EXPECT_EQ(e.document(), loaded);
    }
    answer(IDNO);
}

// Deleting a picture removes its file; undo brings element and file back from the backup, and
// undo after a later deletion restores what it recorded.
TEST_F(HeaderEditing, DeleteAndUndoRestorePictureFiles)
{
    userHeader();
    openLibraries();
    const QString file = userFolder() + QStringLiteral("/STPIC/SPH00101.png");
    const QByteArray bytes = readFile(file);
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    answer(IDYES);
    const HeaderDocument loaded = e.document();
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 20, 15));  // the picture
    ASSERT_EQ(e.selection().kind, 3);
    EXPECT_TRUE(e.action(QStringLiteral("mnuE_Del"))->isEnabled());
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_TRUE(e.document().pictures.empty());
    EXPECT_FALSE(QFile::exists(file));
    e.paperPressed({75, 15});  // the table
    e.paperReleased({75, 15});
    e.deleteSelection();
    EXPECT_TRUE(e.document().tables.empty());
    e.undo();
    EXPECT_EQ(e.document().tables.size(), 1u);
    EXPECT_TRUE(e.document().pictures.empty());
    QTest::keyClick(&e, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(e.document(), loaded);
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_FALSE(e.action(QStringLiteral("mnuE_Undo"))->isEnabled());
    // the header frame is never deleted
    e.paperPressed({100, 42});
    e.paperReleased({100, 42});
    EXPECT_EQ(e.selection().kind, 2);
    EXPECT_FALSE(e.action(QStringLiteral("mnuE_Del"))->isEnabled());
}

// A new picture keeps its own format under a name no other header's file bears; a file that
// cannot be read makes no element.
TEST_F(HeaderEditing, PicturesAreCreatedInTheirOwnFormat)
{
    openLibraries();
    logo(QStringLiteral("SPH00101.bmp"), Qt::red);  // another header's file at the first name
    const QString source = TestEnv::root() + QStringLiteral("/photo.jpg");
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(source, "JPG"));
    const QString broken = TestEnv::root() + QStringLiteral("/broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    frmHLayoutMake e(&l, userFolder());
    e.Set_Index = 0;
    e.Set_EndIndex = 0;
    e.subHLayoutForm_Set();
    e.show();
    answer(IDOK);
    const MmRect frame = e.document().frame;
    for (const QString& chosen : {broken, source}) {
        frmHLayoutMake::s_pictureChooser = [chosen](QWidget*) { return chosen; };
        e.chooseTool(11);
        drag(e, {frame.left + 5, frame.top + 5}, {frame.left + 45, frame.top + 25});
    }
    ASSERT_EQ(e.document().pictures.size(), 1u);
    const HeaderPicture& p = e.document().pictures[0];
    EXPECT_EQ(p.fileName, QStringLiteral("\\STPIC\\SPH00102.jpg"));
    EXPECT_EQ(QImageReader(userFolder() + QStringLiteral("/STPIC/SPH00102.jpg")).format(), QByteArray("jpeg"));
    EXPECT_EQ(readFile(userFolder() + QStringLiteral("/STPIC/SPH00101.bmp")).isEmpty(), false);
    EXPECT_TRUE(MessageBoxScript::shownTexts().join('|').contains(QStringLiteral("画像ファイルを読み込めません。")));
}

namespace {
// Files are opened as another user's while it lives, when the test runs as root (whom no
// permission stops): the file-system identity is changed, which drops root's override.
struct AsOtherUser {
    AsOtherUser()
    {
        if (::geteuid() == 0) ::setfsgid(65534), ::setfsuid(65534);
    }
    ~AsOtherUser()
    {
        if (::geteuid() == 0) ::setfsuid(0), ::setfsgid(0);
    }
};

// A PNG file whose header states another size and pixel format than the small picture it holds:
// what a decompression bomb looks like to a reader before it decodes.
QByteArray statedPng(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    small.save(&buffer, "PNG");
    // IHDR: after the 8-byte signature, length (4) and type (4): width, height, depth, colour type.
    auto put32 = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, width);
    put32(20, height);
    bytes[24] = char(bitDepth);
    bytes[25] = char(colourType);
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    put32(29, ~crc);
    return bytes;
}
}  // namespace

// A camera-sized picture (8000 x 6000) is placed, drawn and kept by the library; files that state
// a picture past the bounds are refused before they are decoded, the message naming the bound.
TEST_F(HeaderEditing, LargePicturesArePlacedAndOversizedOnesRefusedByTheirBound)
{
    userHeader();
    openLibraries();
    const QString camera = TestEnv::root() + QStringLiteral("/camera.png");
    {
        QImage big(8000, 6000, QImage::Format_RGB32);
        big.fill(QColor(0, 0, 200));
        ASSERT_TRUE(big.save(camera, "PNG"));
    }
    const struct {
        const char* name;
        QByteArray bytes;
        const char* bound;
    } oversized[] = {
        {"pixels", statedPng(100000, 100000, 8, 2), "画素数 100000×100000 が上限の 268435456 画素を超えています。"},
        {"decoded size", statedPng(16000, 16000, 16, 6), "展開した大きさ 1954 MB が上限の 1024 MB を超えています。"},
    };
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    answer(IDOK);
    const MmRect frame = e.document().frame;
    auto place = [&](const QString& file) {
        frmHLayoutMake::s_pictureChooser = [file](QWidget*) { return file; };
        e.action(QStringLiteral("mnuE_Pic"))->trigger();
        drag(e, {frame.left + 100, frame.top + 25}, {frame.left + 140, frame.top + 38});
    };
    for (const auto& o : oversized) {
        SCOPED_TRACE(o.name);
        const QString file = TestEnv::root() + QStringLiteral("/stated.png");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(o.bytes);
        f.close();
        MessageBoxScript::clearShown();
        place(file);
        EXPECT_EQ(e.document().pictures.size(), 1u);
        const QString shown = MessageBoxScript::shownTexts().join('|');
        EXPECT_TRUE(shown.contains(QStringLiteral("画像ファイルを読み込めません。"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(o.bound))) << shown.toStdString();
    }
    MessageBoxScript::clearShown();
    QSignalSpy read(&e, &frmHLayoutMake::pictureRead);
    place(camera);
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
    ASSERT_EQ(e.document().pictures.size(), 2u);
    // Placed at once and read in the background: an empty box meanwhile, and the window answers
    // the keyboard.
    EXPECT_EQ(e.picturesBeingRead(), 1);
    EXPECT_EQ(e.paper()->grab().toImage().pixelColor(px(e, frame.left + 120, frame.top + 31)), QColor(0xE0, 0xE0, 0xE0));
    auto* name = e.findChild<QLineEdit*>(QStringLiteral("txtHName"));
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, QStringLiteral("logo"));
    EXPECT_EQ(name->text(), QStringLiteral("logo"));
    ASSERT_TRUE(read.wait(60000));
    EXPECT_EQ(e.picturesBeingRead(), 0);
    const QImage paper = e.paper()->grab().toImage();
    EXPECT_EQ(paper.pixelColor(px(e, frame.left + 120, frame.top + 31)), QColor(0, 0, 200)) << "the picture is drawn";

    answer(IDYES);
    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->pictures.size(), 2u);
    EXPECT_EQ(QImageReader(PicturePath(userFolder(), saved->pictures[1].fileName)).size(), QSize(8000, 6000));
}

// A chosen picture cut short, one this user may not read, or a link to a device, is not placed: the
// message names the file and says why (not merely that it is no picture). A whole one beside them
// is placed, and so is a link to it, as the picture it leads to.
TEST_F(HeaderEditing, APictureCutShortOrNotReadableIsRefusedSayingWhy)
{
    openLibraries();
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray jpeg, png;
    {
        QBuffer b(&jpeg), c(&png);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly) && img.save(&b, "JPG"));
        ASSERT_TRUE(c.open(QIODevice::WriteOnly) && img.save(&c, "PNG"));
    }
    // Readable by its owner only when the test runs as root (see asOtherUser).
    ASSERT_TRUE(QFile::setPermissions(TestEnv::root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Cut halfway through its scan's data, an end marker written after the cut.
    const auto cutInScan = [](const QByteArray& bytes) {
        int pos = 2;
        while (pos + 4 <= bytes.size() && uchar(bytes[pos + 1]) != 0xDA) pos += 2 + ((uchar(bytes[pos + 2]) << 8) | uchar(bytes[pos + 3]));
        const int data = pos + 2 + ((uchar(bytes[pos + 2]) << 8) | uchar(bytes[pos + 3]));
        QByteArray cut = bytes.left(data + (bytes.size() - data) / 2);
        while (cut.endsWith('\xFF')) cut.chop(1);
        return cut + QByteArray("\xFF\xD9", 2);
    };
    const QString whole = TestEnv::root() + QStringLiteral("/whole.png");
    write(whole, png);
    QFile::setPermissions(whole, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const struct {
        const char* what;
        QString file;
        QByteArray bytes;
        QFileDevice::Permissions mode;
        const char* why;
        bool linkOut = false;  // a link to a device, out of its own folder
    } cases[] = {
        {"jpeg cut short", TestEnv::root() + QStringLiteral("/cut.jpg"), jpeg.left(jpeg.size() * 2 / 3),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, "ファイルが途中で切れています。"},
        // Its markers walk whole: only the decode tells it.
        {"jpeg cut in its scan, an end marker after the cut", TestEnv::root() + QStringLiteral("/cutscan.jpg"), cutInScan(jpeg),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, "ファイルが途中で切れています。"},
        {"png cut short", TestEnv::root() + QStringLiteral("/cut.png"), png.left(png.size() / 2),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, "ファイルが途中で切れています。"},
        {"not readable", TestEnv::root() + QStringLiteral("/locked.png"), png, QFileDevice::WriteOwner, "読み取りの権限がありません。"},
        {"a link to a device", TestEnv::root() + QStringLiteral("/links/zero.png"), {}, {}, "ファイルではありません。", true},
    };
    frmHLayoutMake e(&l, userFolder());
    e.Set_Index = 0;
    e.Set_EndIndex = 0;
    e.subHLayoutForm_Set();
    e.show();
    answer(IDOK);
    const MmRect frame = e.document().frame;
    const auto place = [&](const QString& chosen) {
        frmHLayoutMake::s_pictureChooser = [chosen](QWidget*) { return chosen; };
        e.chooseTool(11);
        drag(e, {frame.left + 5, frame.top + 5}, {frame.left + 45, frame.top + 25});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linkOut) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(c.file).absolutePath()));
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), c.file));
        } else {
            write(c.file, c.bytes);
            ASSERT_TRUE(QFile::setPermissions(c.file, c.mode));
        }
        MessageBoxScript::clearShown();
        {
            const AsOtherUser other;  // root reads any file
            place(c.file);
        }
        place(whole);
        EXPECT_EQ(MessageBoxScript::shownTexts(),
                  QStringList{QStringLiteral("画像ファイルを読み込めません。\r\n") + c.file + QStringLiteral("\r\n") + QString::fromUtf8(c.why)})
            << MessageBoxScript::shownTexts().join('|').toStdString();
        EXPECT_EQ(e.document().pictures.size(), size_t(&c - cases + 1)) << "only the whole picture was placed";
    }
    // A link the user made to a picture of their own, picked by hand, is the picture it leads to.
    const QString linked = TestEnv::root() + QStringLiteral("/links/mine.png");
    ASSERT_TRUE(QFile::link(whole, linked));
    const size_t before = e.document().pictures.size();
    MessageBoxScript::clearShown();
    place(linked);
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
    ASSERT_EQ(e.document().pictures.size(), before + 1);
    QFile placed(PicturePath(userFolder(), e.document().pictures.back().fileName));
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly)) << placed.fileName().toStdString();
    EXPECT_EQ(placed.readAll(), png);
    EXPECT_FALSE(QFileInfo(placed.fileName()).isSymLink());
}

// A large picture whose ends are whole but whose inside is damaged: placed and read in the
// background, then taken away again once the reading fails, its copy removed and the user told.
TEST_F(HeaderEditing, ALargePictureThatDoesNotDecodeIsTakenAwayOnceRead)
{
    openLibraries();
    QImage noise(3000, 2000, QImage::Format_Mono);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int i = 0; i < noise.bytesPerLine() / 4; ++i) line[i] = random.generate();
    }
    QByteArray png;
    {
        QBuffer b(&png);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly) && noise.save(&b, "PNG"));
    }
    png.replace(png.size() / 2, 4096, QByteArray(4096, 'x'));  // inside the picture data; the end stays
    const QString damaged = TestEnv::root() + QStringLiteral("/damaged.png");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    frmHLayoutMake e(&l, userFolder());
    e.Set_Index = 0;
    e.Set_EndIndex = 0;
    e.subHLayoutForm_Set();
    e.show();
    answer(IDOK);
    const MmRect frame = e.document().frame;
    QSignalSpy read(&e, &frmHLayoutMake::pictureRead);
    frmHLayoutMake::s_pictureChooser = [damaged](QWidget*) { return damaged; };
    e.chooseTool(11);
    drag(e, {frame.left + 5, frame.top + 5}, {frame.left + 45, frame.top + 25});
    ASSERT_EQ(e.document().pictures.size(), 1u);
    const QString copy = PicturePath(userFolder(), e.document().pictures[0].fileName);
    EXPECT_TRUE(QFileInfo(copy).isFile());
    ASSERT_TRUE(read.wait(30000));
    EXPECT_TRUE(e.document().pictures.empty());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{QStringLiteral("画像ファイルを読み込めません。\r\n") + damaged});
}

// The sheet lies on its shadow (dark, 100 twips right of and below it), with the two
// punch-hole marks 12.5 mm from its left edge, 80 mm apart about its middle.
TEST_F(HeaderEditing, TheSheetHasItsShadowAndPunchHoleMarks)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    const QImage window = e.grab().toImage();
    shot(e, "header_editor_sheet");
    auto* sheet = e.findChild<QWidget*>(QStringLiteral("fraSpace"));
    ASSERT_TRUE(sheet);
    const QRect r(sheet->mapTo(&e, QPoint(0, 0)), sheet->size());
    const auto dark = [&](QPoint p) { return window.pixelColor(p).lightness() < 80; };
    EXPECT_TRUE(dark(QPoint(r.right() + 4, r.center().y()))) << "the shadow right of the sheet";
    EXPECT_TRUE(dark(QPoint(r.center().x(), r.bottom() + 4))) << "and below it";
    EXPECT_FALSE(dark(QPoint(r.left() - 3, r.center().y()))) << "none left of it";
    EXPECT_EQ(window.pixelColor(r.left() + 2, r.top() + 2), QColor(Qt::white));

    const QImage paper = e.paper()->grab().toImage();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MmRect m = e.paper()->punchMark(i);
        EXPECT_NEAR(m.left, 12.5, 1e-9) << "no printer margins here";
        EXPECT_NEAR(m.top + 1.5, 297.0 / 2 + (i == 0 ? -40 : 40), 1.5);
        const QRect c = e.paper()->toPx(m).toRect().adjusted(-1, -1, 1, 1);
        int ring = 0;
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x) ring += paper.pixelColor(x, y).lightness() < 100;
        EXPECT_GE(ring, 4) << "the mark is drawn";
    }
    answer(IDNO);
}

// A picture whose file is missing shows the program's NotFound.bmp on the editor's paper and in
// the chooser's preview, and a layout that takes the header gets that picture as its copy.
TEST_F(HeaderEditing, AMissingPictureShowsNotFound)
{
    userHeader();
    openLibraries();
    QFile::remove(userFolder() + QStringLiteral("/STPIC/SPH00101.png"));
    const QImage notFound(TestEnv::programFolder() + QStringLiteral("/NotFound.bmp"));
    ASSERT_FALSE(notFound.isNull()) << "the program folder has its stand-in";
    const QColor cross = notFound.pixelColor(notFound.width() / 2, notFound.height() / 2);
    ASSERT_GT(cross.red(), 150);
    ASSERT_LT(cross.green(), 80);
    const auto crossed = [&](const QImage& image, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    const QRect pic = e.paper()->toPx(e.document().pictures[0].rect).toRect();
    EXPECT_GT(crossed(e.paper()->grab().toImage(), pic), 10) << "the stand-in's cross on the paper";
    answer(IDNO);
    e.ConfirmExit();

    frmSelectHead chooser(nullptr, &l);
    chooser.show();
    QListWidget* list = chooser.headerList();
    const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("写真帳"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    auto* preview = chooser.findChild<HeaderPreview*>();
    ASSERT_TRUE(preview);
    EXPECT_GT(crossed(preview->grab().toImage(), preview->rect()), 3) << "the stand-in in the preview";
}

// The editor with a loaded header: frame, table, picture and free text where the model has them.
TEST_F(HeaderEditing, EditorScreenshotShowsTheLoadedHeader)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    shot(e, "header_editor_loaded");
    const QImage img = e.paper()->grab().toImage();
    const auto at = [&](double x, double y) { return img.pixelColor(px(e, x, y)); };
    EXPECT_EQ(at(20, 15), QColor(0, 160, 0));          // the picture
    EXPECT_EQ(at(100, 5), QColor(0, 0, 255));           // the header frame's top edge, blue
    EXPECT_EQ(at(30, 60), QColor(Qt::white));           // below the frame: nothing
    EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->text(), QStringLiteral("写真帳"));
    EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("txtPaperSizeH"))->text(), QStringLiteral("210"));
    answer(IDNO);
}

}  // namespace

namespace {

// The user's road: "ヘッダー編集（&H）" of the page layout editor opens the chooser, "新規作成"
// the header editor; the stored header is then offered in the layout's header list.
TEST_F(HeaderEditing, PageLayoutEditorReachesTheHeaderEditor)
{
    openLibraries();
    QStringList names;
    frmLayoutMake f(l, userFolder());
    f.setSet_Index(l.GetLayoutNM(names));
    f.setSet_Name(QString());
    ASSERT_TRUE(f.BeginLayoutEdit());
    f.show();
    answer(IDYES);
    QStringList seen;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        if (auto* chooser = qobject_cast<frmSelectHead*>(&d)) {
            seen << QStringLiteral("chooser");
            chooser->action(QStringLiteral("mnuL_New"))->trigger();
            chooser->findChild<QPushButton*>(QStringLiteral("cmdEnd"))->click();
        } else if (auto* e = qobject_cast<frmHLayoutMake*>(&d)) {
            seen << QStringLiteral("editor");
            e->show();
            const MmRect frame = e->document().frame;
            e->chooseTool(12);
            e->paperPressed({frame.left + 5, frame.top + 5});
            e->paperReleased({frame.left + 60, frame.top + 20});
            e->findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(QStringLiteral("道路の見出し"));
            e->action(QStringLiteral("mnuF_Quit"))->trigger();
        }
    });
    f.findChild<QAction*>(QStringLiteral("mnuF_Header"))->trigger();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("chooser"), QStringLiteral("editor")}));
    QComboBox* list = f.headerContentList();
    EXPECT_GE(list->findText(QStringLiteral("道路の見出し")), 0);
    EXPECT_EQ(list->itemData(list->findText(QStringLiteral("道路の見出し"))).toInt(), 101);
    answer(IDNO);
}

}  // namespace
