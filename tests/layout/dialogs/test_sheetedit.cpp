// The table settings dialog: its properties as the callers hand them over and read them back,
// its number fields' checks, the grid's editing events, the row-height buttons and OK's refusals.
#include "frmsheetedit.h"
#include "gridcontrol.h"
#include "messagebox.h"
#include "modalrun.h"
#include "shotcheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QToolBar>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cmath>

namespace {
struct SheetDialog : ::testing::Test {
    void SetUp() override
    {
        MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        MessageBoxScript::clear();
        layoutdialogs::SetModalRunner({});
    }
    static QStringList shown() { return MessageBoxScript::shownTexts(); }
    // Types into a number field and leaves it, as the user does.
    static bool type(frmSheetEdit& d, QLineEdit* field, const QString& text)
    {
        d.numberField_GotFocus(field);
        field->setText(text);
        return d.numberField_LostFocus(field);
    }
    // A table handed over as a layout editor does: 3 rows of 5 mm.
    static void handOver(frmSheetEdit& d, double width = 100, double title = 20, double widthMax = 150, double heightMax = 100)
    {
        d.setSheetHeight(15);
        d.setSheetWidth(width);
        d.setSheetHeight_Max(heightMax);
        d.setSheetWidth_Max(widthMax);
        d.setTitleWidth(title);
        d.setDrawFrame(true);
        d.setFrameColor(0x0000FF);
        d.setFrameStyle(0);
        d.setFrameWidth(1);
        d.setRowNum(3);
        const char* titles[] = {"工種", "種別", "細別"};
        for (int i = 1; i <= 3; ++i) {
            d.setRowHeight(i, 5 * 56.7);
            d.setTitle(i, QString::fromUtf8(titles[i - 1]));
            d.setDspTitle(i, QString::fromUtf8(titles[i - 1]));
            d.setShare(i, qint16(i - 1));
        }
        d.setSheetFontName(QStringLiteral("ＭＳ ゴシック"));
        d.setSheetFontSize(10);
        d.setSheetFontColor(0x008000);
        d.setSheetFontBold(true);
        d.setSheetFontItalic(false);
        d.setLaySheetCommon(false);
    }
};
}  // namespace

// Values in, fields shown, values out, with the width rules applied as each value arrives.
TEST_F(SheetDialog, WidthRulesAsValuesArrive)
{
    struct Step {
        const char* name;
        char property;  // 'w' SheetWidth, 'm' SheetWidth_Max, 't' TitleWidth
        double value;
        double width, title, col2Mm;
        const char* widthShown;
    } const steps[] = {
        {"width on a fresh form", 'w', 80, 80, 0, 80, "100"},
        {"a smaller room lowers it", 'm', 60, 60, 0, 60, "100"},
        {"a title wider than the table: refreshed back into the room", 't', 70, 60, 59, 1, "60"},
    };
    frmSheetEdit d;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.property == 'w') d.setSheetWidth(s.value);
        if (s.property == 'm') d.setSheetWidth_Max(s.value);
        if (s.property == 't') d.setTitleWidth(s.value);
        EXPECT_DOUBLE_EQ(d.SheetWidth(), s.width);
        EXPECT_DOUBLE_EQ(d.TitleWidth(), s.title);
        EXPECT_NEAR(d.ColumnTwips(2), s.col2Mm * 56.7, 1e-6);
        EXPECT_EQ(d.widthBox()->text(), QString::fromUtf8(s.widthShown));
    }
    EXPECT_NEAR(d.ColumnTwips(1), 59 * 56.7, 1e-6);
    EXPECT_EQ(d.titleWidthBox()->text(), QStringLiteral("59"));
}

TEST_F(SheetDialog, MaximaCutToWholeMillimetres)
{
    struct Case {
        double in, out;
    } const cases[] = {{123.9, 123}, {49.99999999999999, 50}, {-3.5, -3}, {150, 150}, {0.4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        frmSheetEdit d;
        d.setSheetWidth_Max(c.in);
        d.setSheetHeight_Max(c.in);
        EXPECT_EQ(d.SheetWidth_Max(), c.out);
        EXPECT_EQ(d.SheetHeight_Max(), c.out);
    }
}

// The whole hand-over of a caller, and what it reads back untouched.
TEST_F(SheetDialog, ProtocolRoundTrip)
{
    frmSheetEdit d;
    EXPECT_EQ(d.Status(), 2);
    EXPECT_EQ(d.RowNum(), 5) << "five rows after loading";
    EXPECT_EQ(d.windowTitle(), QStringLiteral("表設定"));
    handOver(d);
    EXPECT_EQ(d.RowNum(), 3);
    EXPECT_EQ(d.rowNumBox()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.heightBox()->text(), QStringLiteral("15")) << "the rows' sum, not the height handed over";
    EXPECT_EQ(d.SheetHeight(), 15);
    EXPECT_EQ(d.Title(2), QStringLiteral("種別"));
    EXPECT_EQ(d.DspTitle(3), QStringLiteral("細別"));
    EXPECT_EQ(d.Share(3), 2);
    EXPECT_DOUBLE_EQ(d.RowHeight(1), 5 * 56.7);
    EXPECT_EQ(d.SheetFontName(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(d.SheetFontSize(), 10);
    EXPECT_TRUE(d.SheetFontBold());
    EXPECT_EQ(d.SheetFontColor(), 0x008000);
    EXPECT_EQ(d.FrameColor(), 0x0000FF);
    EXPECT_TRUE(d.shareList()->isVisibleTo(&d));
    // Out of range rows: nothing written, empty reads.
    for (int row : {0, 4}) {
        SCOPED_TRACE(row);
        d.setRowHeight(row, 999);
        d.setTitle(row, QStringLiteral("x"));
        EXPECT_EQ(d.RowHeight(row), 0);
        EXPECT_TRUE(d.Title(row).isEmpty());
        EXPECT_EQ(d.Share(row), 0);
    }
    EXPECT_EQ(d.heightBox()->text(), QStringLiteral("15"));
    // Ten rows of 567 twips show 100 mm whatever height was handed over.
    d.setSheetHeight(3);
    d.setRowNum(10);
    for (int i = 1; i <= 10; ++i) d.setRowHeight(i, 567);
    EXPECT_EQ(d.heightBox()->text(), QStringLiteral("100"));
    EXPECT_EQ(d.Share(7), 0) << "an empty share cell reads 0";

    // A layout table: the share choice goes and the active row's share becomes 0.
    d.setLaySheetCommon(true);
    EXPECT_FALSE(d.shareList()->isVisibleTo(&d));
    EXPECT_FALSE(d.shareCaption()->isVisibleTo(&d));
    EXPECT_EQ(d.Share(d.grid()->ActiveRow()), 0);
    EXPECT_EQ(d.Share(3), 2) << "other rows keep theirs";
}

// Each number field with what it takes, what it refuses and the message it gives.
TEST_F(SheetDialog, NumberFieldChecks)
{
    struct Case {
        const char* name;
        int field;  // 0 width, 1 title width, 2 rows, 3 frame width
        const char* text;
        bool taken;
        const char* message;  // empty: none
        const char* shownAfter;
    } const cases[] = {
        {"width 1", 0, "1", false, "表幅が範囲外です\n2～150の範囲で、\nタイトル幅より大きい値を設定してください", "100"},
        {"width equal to the title", 0, "20", false, "表幅が範囲外です\n2～150の範囲で、\nタイトル幅より大きい値を設定してください", "100"},
        {"width 21", 0, "21", true, "", "21"},
        {"width 151", 0, "151", false, "表幅が範囲外です\n2～150の範囲で、\nタイトル幅より大きい値を設定してください", "100"},
        {"width letters", 0, "abc", false, "", "100"},
        {"width with a fraction", 0, "2.5", false, "表幅が範囲外です\n2～150の範囲で、\nタイトル幅より大きい値を設定してください", "100"},
        {"title 0", 1, "0", false, "タイトル幅が範囲外です\n1～149の範囲で、\n表幅より小さい値を設定してください", "20"},
        {"title 99", 1, "99", true, "", "99"},
        {"title 100", 1, "100", false, "タイトル幅が範囲外です\n1～149の範囲で、\n表幅より小さい値を設定してください", "20"},
        {"rows 0", 2, "0", false, "", "3"},
        {"rows 12", 2, "12", true, "", "12"},
        {"frame width empty", 3, "", false, "", "1"},
        {"frame width 3", 3, "3", true, "", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        frmSheetEdit d;
        handOver(d);
        QLineEdit* fields[] = {d.widthBox(), d.titleWidthBox(), d.rowNumBox(), d.frameWidthBox()};
        EXPECT_EQ(type(d, fields[c.field], QString::fromUtf8(c.text)), c.taken);
        EXPECT_EQ(fields[c.field]->text(), QString::fromUtf8(c.shownAfter));
        const QStringList texts = shown();
        if (*c.message) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_EQ(texts[0], QString::fromUtf8(c.message));
            EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
        }
    }
}

// The width field takes a fraction as typed once the title allows it; new rows take share 0 and
// the table's font; a frame width above 1 makes the line solid, a dashed style brings it to 1.
TEST_F(SheetDialog, FieldActions)
{
    frmSheetEdit d;
    handOver(d, 100, 1);
    ASSERT_TRUE(type(d, d.widthBox(), QStringLiteral("2.5")));
    EXPECT_DOUBLE_EQ(d.SheetWidth(), 2.5);
    EXPECT_NEAR(d.ColumnTwips(2), 1.5 * 56.7, 1e-9);

    ASSERT_TRUE(type(d, d.rowNumBox(), QStringLiteral("12")));
    EXPECT_EQ(d.RowNum(), 12);
    EXPECT_EQ(d.Share(12), 0);
    EXPECT_EQ(d.grid()->CellText(4, 12), QStringLiteral("0"));
    EXPECT_EQ(d.grid()->font().pointSize(), 10);
    EXPECT_EQ(d.Title(1), QStringLiteral("工種")) << "rows kept";

    d.frameStyleList()->setCurrentIndex(3);
    EXPECT_EQ(d.FrameStyle(), 3);
    ASSERT_TRUE(type(d, d.frameWidthBox(), QStringLiteral("3")));
    EXPECT_EQ(d.FrameWidth(), 3);
    EXPECT_EQ(d.FrameStyle(), 0);
    EXPECT_EQ(d.frameStyleList()->currentIndex(), 0);
    d.frameStyleList()->setCurrentIndex(2);
    EXPECT_EQ(d.frameWidthBox()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.FrameWidth(), 1);

    d.drawFrameBox()->click();
    EXPECT_FALSE(d.DrawFrame());
    EXPECT_FALSE(d.frameStyleList()->isEnabled());
    EXPECT_FALSE(d.colorButton()->isEnabled());
}

// The height field is computed: a height past 1000 mm neither is put back nor holds the focus.
TEST_F(SheetDialog, ComputedHeightNeverTrapsTheFocus)
{
    frmSheetEdit d;
    handOver(d, 100, 20, 150, 2000);
    d.setRowNum(1);
    d.setRowHeight(1, 1100 * 56.7);
    ASSERT_EQ(d.heightBox()->text(), QStringLiteral("1100"));
    EXPECT_TRUE(d.heightBox()->isReadOnly());
    EXPECT_EQ(d.heightBox()->focusPolicy(), Qt::NoFocus);
    d.numberField_GotFocus(d.heightBox());
    EXPECT_TRUE(d.numberField_LostFocus(d.heightBox()));
    EXPECT_EQ(d.heightBox()->text(), QStringLiteral("1100"));
    EXPECT_TRUE(shown().isEmpty());
}

// Titles typed into the grid: the display title follows an empty one only, a cleared title
// comes back and the grid returns to it.
TEST_F(SheetDialog, TitleEditing)
{
    frmSheetEdit d;
    handOver(d);
    d.setRowNum(4);
    d.grid()->SetActiveGridCell(1, 4);
    d.spdMain_GotFocus();
    d.grid()->SetCellText(1, 4, QStringLiteral("工種"));
    d.spdMain_Change(1, 4);
    EXPECT_EQ(d.DspTitle(4), QStringLiteral("工種"));
    d.spdMain_LeaveCell(1, 4, 1, 3);
    d.grid()->SetActiveGridCell(1, 3);
    d.spdMain_LeaveCell(1, 3, 1, 4);
    d.grid()->SetActiveGridCell(1, 4);
    d.grid()->SetCellText(1, 4, QStringLiteral("種別"));
    d.spdMain_Change(1, 4);
    EXPECT_EQ(d.DspTitle(4), QStringLiteral("工種")) << "an existing display title stays";

    // Cleared: the text it had when it became current comes back; leaving returns to it.
    d.grid()->SetCellText(1, 4, QString());
    d.spdMain_Change(1, 4);
    EXPECT_EQ(d.Title(4), QStringLiteral("工種")) << "the text it had when it became current";
    bool cancel = false;
    emit d.grid()->leaveCell(1, 4, 1, 2, &cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(d.grid()->ActiveRow(), 4);
    EXPECT_EQ(d.grid()->CellBackColor(1, 4), 0x0000FFFFu) << "the highlight is back on the title";
    EXPECT_EQ(d.grid()->CellBackColor(1, 2), 0x00FFFFFFu);
}

TEST_F(SheetDialog, EnterAndShareList)
{
    frmSheetEdit d;
    handOver(d);
    d.setRowNum(5);
    for (int i = 1; i <= 5; ++i) d.setTitle(i, QStringLiteral("t"));
    d.show();
    d.grid()->SetActiveGridCell(1, 2);
    d.spdMain_Enter();
    EXPECT_EQ(d.grid()->ActiveRow(), 3);
    EXPECT_EQ(d.grid()->ActiveCol(), 1);
    d.grid()->SetActiveGridCell(1, 5);
    d.spdMain_Enter();
    EXPECT_EQ(d.grid()->ActiveRow(), 5) << "the last row stays";
    EXPECT_EQ(d.focusWidget(), d.okButton()) << "Enter on the last row goes to OK";

    // Share list: a choice stores into the active row; Enter moves to the next row's title.
    d.spdMain_LeaveCell(1, 5, 1, 2);
    d.grid()->SetActiveGridCell(1, 2);
    EXPECT_EQ(d.ShownRow(), 2);
    d.shareList()->setCurrentIndex(1);
    EXPECT_EQ(d.Share(2), 1);
    d.cmbShare_Enter();
    EXPECT_EQ(d.grid()->ActiveRow(), 3);
    EXPECT_EQ(d.grid()->ActiveCol(), 1);
}

// Column and row drags as the grid reports them.
TEST_F(SheetDialog, DragsOfColumnsAndRows)
{
    struct Case {
        const char* name;
        int col;
        double mm;  // the dragged column's new width
        double width, title;
    } const cases[] = {
        {"title to 0.4 mm", 1, 0.4, 100, 1},
        {"title 20 to 30: the body gives way", 1, 30, 100, 30},
        {"body past the room", 2, 230, 180, 20},
        {"body under 1 mm", 2, 0.5, 20, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSheetEdit d;
        handOver(d, 100, 20, 180);
        QHeaderView* h = d.grid()->horizontalHeader();
        h->resizeSection(c.col - 1, std::max(1, int(std::lround(c.mm * 56.7 / 15))));
        EXPECT_DOUBLE_EQ(d.SheetWidth(), c.width);
        EXPECT_NEAR(d.TitleWidth(), c.title, 0.2);
        EXPECT_EQ(d.widthBox()->text(), QString::number(c.width));
    }
    frmSheetEdit d;
    handOver(d);
    d.grid()->verticalHeader()->resizeSection(0, 10);  // 150 twips: below a 10 point line
    EXPECT_DOUBLE_EQ(d.RowHeight(1), 200);
}

TEST_F(SheetDialog, RowHeightButtons)
{
    struct Case {
        const char* name;
        const char* tag;
        qint16 frameWidth;
        std::vector<int> selected;  // grid rows; empty: none
        double heights[3];
    } const cases[] = {
        {"two lines, 1 point", "2Line", 1, {}, {440, 440, 440}},
        {"two lines, 3 point", "2Line", 3, {}, {520, 520, 520}},
        {"one line of the selection", "1Line", 1, {2, 3}, {200, 220, 220}},
        {"even out the selection", "WholeHeight", 1, {1, 3}, {300, 300, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSheetEdit d;
        handOver(d);
        d.setFrameWidth(c.frameWidth);
        d.setRowHeight(1, 200);
        d.setRowHeight(2, 300);
        d.setRowHeight(3, 400);
        d.grid()->clearSelection();
        if (!c.selected.empty()) d.grid()->SelectGridRows(c.selected.front(), c.selected.back());
        d.formatBar()->findChild<QAction*>(QString::fromUtf8(c.tag))->trigger();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.RowHeight(i + 1), c.heights[i], 1e-9) << "row " << i + 1;
    }
}

// "nLine" asks until the answer is 1 to 99 or empty; typed with the input method on, it comes in
// full width.
TEST_F(SheetDialog, RowHeightInLinesAsked)
{
    frmSheetEdit d;
    handOver(d);
    QStringList answers = {QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("ab"), QStringLiteral("１．５")};
    QString prompt;
    layoutdialogs::SetModalRunner([&](QDialog& dlg) {
        auto& ask = dynamic_cast<QInputDialog&>(dlg);
        prompt = ask.labelText();
        ask.setTextValue(answers.isEmpty() ? QString() : answers.takeFirst());
        ask.accept();
    });
    d.tlbFormat_ButtonClick(QStringLiteral("nLine"));
    EXPECT_EQ(prompt, QStringLiteral("行の高さを指定してください(単位：行数)"));
    EXPECT_EQ(shown(), QStringList(3, QStringLiteral("行の高さは1～99の範囲で入力してください")));
    EXPECT_DOUBLE_EQ(d.RowHeight(2), 1.5 * 220);
    layoutdialogs::SetModalRunner([](QDialog& dlg) { dlg.reject(); });
    d.tlbFormat_ButtonClick(QStringLiteral("nLine"));
    EXPECT_DOUBLE_EQ(d.RowHeight(2), 1.5 * 220) << "cancelled: no change";
}

TEST_F(SheetDialog, OkRefusalsAndCancel)
{
    struct Case {
        const char* name;
        int emptyTitleRow;  // 0: none
        double heightMax;
        const char* message;
        int status;
    } const cases[] = {
        {"title missing in row 3", 3, 100, "タイトルが未入力です\nタイトルを入力してください", 2},
        {"too tall", 0, 10, "表の高さが大きすぎます\n10mm以下になるよう調整してください", 2},
        {"fine", 0, 100, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        frmSheetEdit d;
        handOver(d, 100, 20, 150, c.heightMax);
        if (c.emptyTitleRow) d.setTitle(c.emptyTitleRow, QStringLiteral("  "));
        EXPECT_EQ(d.ok(), c.status == 1);
        EXPECT_EQ(d.Status(), c.status);
        if (*c.message) {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown()[0], QString::fromUtf8(c.message));
        }
        if (c.emptyTitleRow) {
            EXPECT_EQ(d.grid()->ActiveRow(), c.emptyTitleRow);
            EXPECT_EQ(MessageBoxScript::shown()[0].caption, QStringLiteral("表設定"));
        }
    }
    frmSheetEdit d;
    handOver(d);
    d.cancel();
    EXPECT_EQ(d.Status(), 2);
}

// The font dialog: a cancel changes nothing, a chosen font reaches every cell and the height.
TEST_F(SheetDialog, FontAndColourDialogs)
{
    frmSheetEdit d;
    handOver(d);
    layoutdialogs::SetModalRunner([](QDialog& dlg) { dlg.reject(); });
    d.cmdFont_Click();
    EXPECT_EQ(d.SheetFontSize(), 10);
    EXPECT_TRUE(d.SheetFontBold());
    EXPECT_EQ(d.SheetFontName(), QStringLiteral("ＭＳ ゴシック"));
    d.cmdRef_Color_Click();
    EXPECT_EQ(d.FrameColor(), 0x0000FF);

    layoutdialogs::SetModalRunner([](QDialog& dlg) {
        if (auto* f = qobject_cast<QFontDialog*>(&dlg)) {
            QFont font = f->currentFont();
            font.setPointSize(12);
            font.setBold(false);
            font.setUnderline(true);
            f->setCurrentFont(font);
        }
        if (auto* c = qobject_cast<QColorDialog*>(&dlg)) c->setCurrentColor(QColor(0, 128, 255));
        dlg.accept();
    });
    d.cmdFont_Click();
    EXPECT_EQ(d.SheetFontSize(), 12);
    EXPECT_FALSE(d.SheetFontBold());
    EXPECT_FALSE(d.grid()->font().underline());
    d.tlbFormat_ButtonClick(QStringLiteral("1Line"));
    EXPECT_DOUBLE_EQ(d.RowHeight(1), (12 + 1) * 20) << "a line of the new font";
    d.cmdRef_Color_Click();
    EXPECT_EQ(d.FrameColor(), 0xFF8000) << "0x00BBGGRR";
}

// The dialog as the user sees it.
TEST_F(SheetDialog, Screenshot)
{
    frmSheetEdit d;
    handOver(d, 60, 20, 150);
    d.show();
    d.grid()->SetActiveGridCell(1, 2);
    d.spdMain_GotFocus();
    const QImage picture = d.grab().toImage();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    picture.save(QStringLiteral(SCREENSHOT_DIR "/layout_dialog_sheetedit.png"));
    for (const char* caption : {"表情報", "ワク線を描画する", "マウスでタイトル幅と行高さを指定してください", "共有:", "ﾌｫﾝﾄ設定"})
        EXPECT_TRUE(shot::CaptionShown(&d, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::VisibleInside(d.grid(), &d));
    EXPECT_TRUE(shot::VisibleInside(d.okButton(), &d));
    // The current title cell is drawn yellow, the frame-line colour box red.
    const QRect cell = d.grid()->visualRect(d.grid()->model()->index(1, 0));
    const QRect cellInWindow(d.grid()->viewport()->mapTo(&d, cell.topLeft()), cell.size());
    EXPECT_TRUE(shot::HasColour(picture, cellInWindow.adjusted(2, 2, -2, -2), QColor(255, 255, 0), 16, 0.6));
    EXPECT_TRUE(shot::HasColour(picture, shot::rectIn(d.colorBox(), &d).adjusted(3, 3, -3, -3), QColor(255, 0, 0)));
    // The title column is drawn at its real size: 20 mm.
    EXPECT_NEAR(d.grid()->columnWidth(0), 20 * 56.7 / 15, 1.0);
}
