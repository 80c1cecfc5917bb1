// The layout program's start: command lines, the result file, the reference-figure check, the
// chooser window with its previews, and the whole run as the main program starts it.
#include "frmlayout.h"
#include "layoutfixture.h"
#include "layoutselect.h"
#include "programfolder.h"
#include "recordset.h"
#include "shotcheck.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>

namespace {
// The folder is made first because QImage::save does not create missing folders. The result of the
// save is not looked at, so these pictures are for people to view and decide no test.
void saveScreenshot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    image.save(QStringLiteral(SCREENSHOT_DIR) + QLatin1Char('/') + name);
}

// The label that shows the preview picture.
const QLabel* previewBox(const frmLayout& f)
{
    // A label without a picture gives a null pixmap, so the first non-null one is taken. When none
    // has a picture the result is nullptr, and the caller asserts on that before using it.
    for (const QLabel* l : f.findChildren<QLabel*>())
        if (!l->pixmap().isNull()) return l;
    return nullptr;
}

// Fixture for tests of the window itself. SetUp opens the library, a test may then add layouts,
// and open() builds the window on the same Layout object. A choice made in the window can
// therefore be read back from layout.
struct Chooser : LayoutRun {
    void SetUp() override
    {
        LayoutRun::SetUp();
        SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
        ASSERT_TRUE(layout.OpenLayoutDB());
    }
    void TearDown() override
    {
        // The window works on layout, so it goes before the library is closed and before the base
        // fixture takes its folders down.
        form.reset();
        // SetUp may have stopped at its assertion, so the library is closed only when it is open.
        if (layout.isOpen()) layout.CloseLayoutDB();
        LayoutRun::TearDown();
    }
    // Calling this again replaces the window: the new one is built before the old one is
    // destroyed, and a reference from an earlier call is then dangling. It returns a value, so it
    // can only use EXPECT, as a gtest ASSERT needs a void function.
    frmLayout& open()
    {
        form = std::make_unique<frmLayout>(layout);
        EXPECT_TRUE(form->InitForm());
        form->show();
        return *form;
    }
    void addUserLayouts(int n)
    {
        // Codes count from 100 and names from 1: n = 3 gives codes 100 to 102 named 利用者1 to 利用者3.
        // In the list they follow the seven templates, so the first is entry 7. Call this before
        // open(), which fills the list.
        for (int i = 0; i < n; ++i) writeLayout(layout, 100 + i, QStringLiteral("利用者%1").arg(i + 1), 1, 2, 3);
    }
    // The event goes straight to the entry and is handled before sendEvent returns, so the test
    // does not depend on the window being active. The caller names the entry, which need not be
    // the one that has the focus.
    void key(int entryIndex, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(form->entry(entryIndex), &press);
    }
    Layout layout;
    std::unique_ptr<frmLayout> form;
};
}  // namespace

TEST_F(LayoutRun, CommandLinesAreSplitIntoModeCountAndLaunchPath)
{
    // A null path means that no registry path is expected. Only the first two commas separate, so
    // "0,0,a,b" keeps "a,b" as its path. With "2,3" the mode 2 survives but the count stays 0, and
    // it is the only line here that brings up a box; the other malformed ones are only flagged.
    const struct {
        const char* line;
        int mode, count;
        const char* path;
        bool malformed, box;
    } cases[] = {
        {" 0,0,SOFTWARE\\X\\Y", 0, 0, "SOFTWARE\\X\\Y", false, false},
        {" 2,3,P", 2, 3, "P", false, false},
        {"0,0,a,b", 0, 0, "a,b", false, false},
        {"", 0, 0, nullptr, false, false},
        {"2,3", 2, 0, nullptr, true, true},
        {" x,0,P", 0, 0, "P", true, false},
        {" 0,zwei,P", 0, 0, "P", true, false},
        {"abc", 0, 0, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each case, so that the box looked at below belongs to this line and not to
        // an earlier one.
        MessageBoxScript::clearShown();
        const LayoutCommandLine cmd = SetCmdLine(QString::fromUtf8(c.line));
        EXPECT_EQ(GetCmdMode(), c.mode);
        EXPECT_EQ(GetCmdRefFigureCount(), c.count);
        EXPECT_EQ(cmd.hasRegistryPath, c.path != nullptr);
        if (c.path) EXPECT_EQ(cmd.registryPath, QString::fromUtf8(c.path));
        EXPECT_EQ(cmd.malformed, c.malformed);
        EXPECT_EQ(!MessageBoxScript::shown().isEmpty(), c.box);
        if (c.box) EXPECT_EQ(MessageBoxScript::shown().first().caption, QStringLiteral("SetCmdLine"));
    }
}

// Follows one layout from the library to the line in the result file, then puts a folder at the
// file's name to make the write fail.
TEST_F(LayoutRun, TheResultFileIsOneLineWrittenWholeOrNotAtAll)
{
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    writeLayout(l, 101, QStringLiteral("結果"), 1, 1, 1);
    ASSERT_TRUE(l.Output_Pic(101, 1, 1, 2, {1, 1, 1, 2, 2, 2, 2, 1}));
    ASSERT_TRUE(l.Output_Pic(101, 1, 1, 3, {1, 1, 1, 2, 2, 2, 2, 1}));
    QStringList names;
    l.GetLayoutNM(names);
    // SetLayout takes a position in the list, not a layout code, so the position is looked up by
    // name first.
    ASSERT_TRUE(l.SetLayout(int(names.indexOf(QStringLiteral("結果")))));
    l.LoadLayoutData();
    SetProgramFolder(TestEnv::programFolder());
    ASSERT_TRUE(OutPutLayoutInfo(l));
    // The file holds the text of LayoutInfoLine plus a CR LF. The leading 101 is the layout's
    // code, and with pictures 2 and 3 added above the last number is 2.
    EXPECT_EQ(readFile(LayoutSelectFilePath()), QByteArray("101,1,1,2\r\n"));
    // Changed in memory only: the second number of the line follows the current value and not the
    // stored row.
    l.setLRType(-2);
    EXPECT_EQ(LayoutInfoLine(l), QStringLiteral("101,-2,1,2"));

    // A result that cannot be written leaves no file and says so.
    OutPutLayoutInfoKill();
    EXPECT_FALSE(QFileInfo::exists(LayoutSelectFilePath()));
    QDir().mkpath(LayoutSelectFilePath());  // a folder in the way
    MessageBoxScript::clearShown();
    EXPECT_FALSE(OutPutLayoutInfo(l));
    // The folder still stands at that name, so exists() would be true here; isFile() tells whether
    // a result was written.
    EXPECT_FALSE(QFileInfo(LayoutSelectFilePath()).isFile());
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().first().caption, QStringLiteral("OutPutLayoutInfo"));
    QDir().rmdir(LayoutSelectFilePath());
    l.CloseLayoutDB();
}

TEST_F(LayoutRun, TheReferenceFigureCheckAsksOnlyWhenTheLayoutCannotHoldThem)
{
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    writeLayout(l, 101, QStringLiteral("参考図２"), 1, 1, 1);
    // Pictures 2 and 3 come on top of the first, which lets this layout hold two reference
    // figures. That is the limit the cases below are measured against.
    for (qint16 i = 2; i <= 3; ++i) ASSERT_TRUE(l.Output_Pic(101, 1, 1, i, {1, 1, 1, 2, 2, 2, 2, 1}));
    QStringList names;
    l.GetLayoutNM(names);
    // The second number of the line is how many figures the caller has. Two fit the layout made
    // above, while five bring the message that three or more cannot be read. One figure is already
    // too many for the layout at index 0, and twelve get the wording for ten or more.
    const struct {
        const char* line;
        int index;
        bool asks;
        const char* piece;
    } cases[] = {
        {" 2,0,P", 0, false, ""},
        {" 2,2,P", int(names.indexOf(QStringLiteral("参考図２"))), false, ""},
        {" 2,1,P", 0, true, "最大１個の参考図情報が存在します。\r\n選択されたレイアウトでは、参考図情報を読込むことができません。"},
        {" 2,5,P", int(names.indexOf(QStringLiteral("参考図２"))), true, "選択されたレイアウトでは、３個以上の参考図情報を読込むことができ\r\nません。"},
        {" 2,12,P", int(names.indexOf(QStringLiteral("参考図２"))), true, "最大１２個の参考図情報が存在します。\r\n１０個以上の参考図情報は読込むことができません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SetCmdLine(QString::fromUtf8(c.line));
        ASSERT_TRUE(l.SetLayout(c.index));
        l.LoadLayoutData();
        MessageBoxScript::clearShown();
        // Every question is answered with cancel, so the check returns false exactly when it asked
        // and true when it let the layout pass unasked.
        MessageBoxScript::set([](const ShownMessage&) { return IDCANCEL; });
        EXPECT_EQ(CheckRefFigureCount(l, QStringLiteral("題")), !c.asks);
        ASSERT_EQ(MessageBoxScript::shown().size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_TRUE(MessageBoxScript::shown().first().text.contains(QString::fromUtf8(c.piece)))
                << MessageBoxScript::shown().first().text.toStdString();
            EXPECT_TRUE(MessageBoxScript::shown().first().text.endsWith(QStringLiteral("\r\n\r\n処理を続けてもよろしいですか？")));
        }
    }
    l.CloseLayoutDB();
}

TEST_F(Chooser, ListsTheTemplatesWithPreviewsAndSavesScreenshots)
{
    frmLayout& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("デジタルペルシモ ｱﾙﾊﾞﾑﾚｲｱｳﾄ選択"));
    EXPECT_EQ(f.layoutCount(), 7);
    // The entry after the seven templates is 新規作成, so there is always one more entry than there
    // are layouts.
    EXPECT_EQ(f.entryCount(), 8);
    EXPECT_EQ(f.entry(7)->text(), QStringLiteral("新規作成"));
    EXPECT_EQ(f.entry(0)->text(), QStringLiteral("Ａ４縦 写真３枚（説明文付）")) << "entry 0 is never broken";
    EXPECT_EQ(f.entry(1)->text(), QStringLiteral("Ａ４縦 写真２枚\n（説明文下）"));
    EXPECT_FALSE(f.scrollBar()->isEnabled());
    EXPECT_EQ(f.currentIndex(), 0);
    saveScreenshot(f.grab().toImage(), QStringLiteral("layout_chooser.png"));
    for (int i = 0; i < f.entryCount(); ++i) EXPECT_TRUE(shot::VisibleInside(f.entry(i), &f)) << i;
    EXPECT_TRUE(shot::VisibleInside(f.selectButton(), &f));
    EXPECT_TRUE(shot::VisibleInside(f.cancelButton(), &f));
    for (int i = 0; i < 7; ++i) {
        f.entry(i)->click();
        EXPECT_EQ(f.currentIndex(), i);
        EXPECT_FALSE(f.entryHasWarning(i));
        EXPECT_FALSE(f.menuEdit()->isEnabled()) << "templates are read only";
        EXPECT_FALSE(f.menuDelete()->isEnabled());
        EXPECT_TRUE(f.menuMake()->isEnabled());
        const QImage preview = f.preview();
        saveScreenshot(preview, QStringLiteral("layout_preview_template%1.png").arg(i + 1));
        // Every picture slot of every frame is outlined where the layout puts it (twips, 15 a
        // pixel), and the window shows that picture in its preview box.
        ASSERT_GT(layout.FrameNum(), 0) << i;
        ASSERT_GT(layout.PicNum(), 0) << i;
        for (int frame = 1; frame <= layout.FrameNum(); ++frame) {
            // The layout keeps a current frame and a current picture, both counted from 1. They
            // must be set in this order before PicCorners is read.
            ASSERT_TRUE(layout.setFrameCD(frame));
            for (int pic = 1; pic <= layout.PicNum(); ++pic) {
                ASSERT_TRUE(layout.setPicNo(pic));
                const Layout::Corners c = layout.PicCorners();
                // The upper left and lower right corners are turned into pixels, so 1500 twips
                // become 100. normalized() keeps width and height positive if the corners come in
                // the other order.
                const QRectF slot = QRectF(QPointF(c.ulx, c.uly) / 15, QPointF(c.drx, c.dly) / 15).normalized();
                EXPECT_TRUE(shot::FrameDrawn(preview, slot)) << "template " << i + 1 << " frame " << frame << " picture " << pic;
            }
        }
        // The first text box's label is drawn on white: no ruled line of the box runs through
        // its middle.
        if (layout.TextNum() > 0 && layout.setFrameCD(1) && layout.setTextNo(1)) {
            const Layout::Corners t = layout.TextCorners();
            const QPoint centre = (QPointF((t.drx + t.dlx) / 2, (t.uly + t.dly) / 2) / 15).toPoint();
            // Half the height of the label band in pixels: 480 twips times the layout's rate. At a
            // rate of 1 this is 480 / 15 / 2 = 16, so ruled lines more than 15 pixels from the
            // centre are skipped.
            const double half = layout.Rate() * 480 / 15 / 2;
            for (int r = 1; r <= layout.RowNum(); ++r) {
                ASSERT_TRUE(layout.setRowNo(r));
                const int y = qRound(layout.Row_SY() / 15);
                if (std::abs(y - centre.y()) > half - 1) continue;
                int dark = 0;
                // Counts dark pixels in a strip 17 wide. A ruled line would darken the whole
                // strip, while the label's own strokes darken only part of it, hence the limit of
                // 12.
                for (int x = centre.x() - 8; x <= centre.x() + 8; ++x) dark += qGray(preview.pixel(x, y)) < 128;
                EXPECT_LT(dark, 12) << "template " << i + 1 << ": ruled line " << r << " runs through the label";
            }
        }
        const QLabel* box = previewBox(f);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(shot::VisibleInside(box, &f));
        // The window is cropped to the preview box and brought to RGB32, because QImage's
        // comparison also fails when only the formats differ.
        EXPECT_EQ(f.grab().toImage().copy(shot::rectIn(box, &f)).convertToFormat(QImage::Format_RGB32), preview) << i;
    }
    f.entry(7)->click();
    EXPECT_EQ(f.selectedCaption(), QStringLiteral("新規作成"));
    EXPECT_FALSE(f.menuMake()->isEnabled());
    EXPECT_TRUE(f.selectButton()->isEnabled());
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// Enter on an entry or on the scroll bar goes on to 選択, and Return there chooses; on 新規作成
// Enter stays where it is.
TEST_F(Chooser, KeysMoveThroughTheListAndWrapAroundAndEnterGoesOnToSelect)
{
    addUserLayouts(3);  // ten layouts and "新規作成": eleven entries, scroll maximum 2
    frmLayout& f = open();
    ASSERT_EQ(f.entryCount(), 11);
    EXPECT_TRUE(f.scrollBar()->isEnabled());
    EXPECT_EQ(f.scrollBar()->maximum(), 2);
    // Up on the first entry wraps to the last, index 10. Nine entries show at a time, so scroll
    // value 2 shows entries 2 to 10 and hides entry 0.
    key(0, Qt::Key_Up);
    EXPECT_EQ(f.currentIndex(), 10);
    EXPECT_EQ(f.scrollBar()->value(), 2);
    EXPECT_TRUE(f.entry(0)->isHidden());
    EXPECT_EQ(f.focusWidget(), f.entry(10)) << "the keys go on from 新規作成, not from the hidden first entry";
    key(10, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.entry(10)) << "Enter on 新規作成 stays";
    EXPECT_EQ(f.Status(), 2);
    key(10, Qt::Key_Down);
    EXPECT_EQ(f.currentIndex(), 0);
    EXPECT_EQ(f.scrollBar()->value(), 0);
    // Left moves forward like Down, and Right moves back like Up. Nine presses lead from entry 0
    // to entry 9, the first one below the visible 0 to 8, so the list scrolls by just one.
    for (int i = 0; i < 9; ++i) key(i, Qt::Key_Left);
    EXPECT_EQ(f.currentIndex(), 9);
    EXPECT_EQ(f.scrollBar()->value(), 1) << "the next hidden entry scrolls into view";
    EXPECT_TRUE(f.menuEdit()->isEnabled()) << "a user layout can be edited";
    key(9, Qt::Key_Right);
    EXPECT_EQ(f.currentIndex(), 8);
    saveScreenshot(f.grab().toImage(), QStringLiteral("layout_chooser_scrolled.png"));
    key(8, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.selectButton()) << "Enter on an entry goes on to 選択";
    EXPECT_EQ(f.Status(), 2) << "and chooses nothing by itself";
    // Puts the focus back on the entry, so that the next check can only pass through the key sent
    // to the scroll bar.
    f.entry(8)->setFocus();
    // Key_Enter is the key of the numeric keypad, a different code from the Key_Return used above;
    // both have to work.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(f.scrollBar(), &enter);
    EXPECT_EQ(f.focusWidget(), f.selectButton()) << "Enter on the scroll bar goes on to 選択";
    EXPECT_EQ(f.Status(), 2);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.selectButton(), &ret);
    EXPECT_EQ(f.Status(), 1) << "Return on 選択 chooses";
    EXPECT_EQ(f.currentIndex(), 8);
}

// The stored value counts from 1: "10" selects index 9 and "3" index 2. "11" would be 新規作成 and
// "12" lies past the end, so both fall back to the first entry, as do zero, negative, non-numeric
// and empty values.
TEST_F(Chooser, TheStoredEntryIsPreselected)
{
    addUserLayouts(3);
    const struct {
        const char* stored;
        int index, scroll;
    } cases[] = {{"10", 9, 2}, {"11", 0, 0}, {"12", 0, 0}, {"3", 2, 0}, {"0", 0, 0}, {"-4", 0, 0}, {"abc", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(ZaVESetRegData(QStringLiteral("レイアウトコード"), QString::fromUtf8(c.stored)), ZAVE_OK);
        frmLayout& f = open();
        EXPECT_EQ(f.currentIndex(), c.index);
        EXPECT_EQ(f.scrollBar()->value(), c.scroll);
        EXPECT_TRUE(f.entry(c.index)->isChecked());
    }
}

TEST_F(Chooser, ChoosingStoresTheEntryAndDeletingNeedsTheLock)
{
    addUserLayouts(2);
    frmLayout& f = open();
    f.entry(8)->click();  // 利用者2
    EXPECT_TRUE(f.menuDelete()->isEnabled());
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    f.menuDelete()->trigger();
    // The list of boxes was not cleared after the window opened, so a count of one also shows that
    // opening it said nothing.
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().first().text, QStringLiteral("レイアウトデータを削除します。\rレイアウト名　利用者2"));
    EXPECT_EQ(f.layoutCount(), 8);
    EXPECT_TRUE(layout.SaveFlg());
    EXPECT_TRUE(layout.lockHeld());

    // After the deletion entry 7 is 利用者1, code 100. The setting stores the position counted from
    // 1, here 8, while the result line carries the layout's code.
    f.entry(7)->click();
    f.selectButton()->click();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_FALSE(f.isVisible());
    QString stored;
    ZaVEGetRegData(QStringLiteral("レイアウトコード"), stored);
    EXPECT_EQ(stored, QStringLiteral("8"));
    EXPECT_EQ(LayoutInfoLine(layout), QStringLiteral("100,1,1,0"));
}

TEST_F(Chooser, ALayoutThatDoesNotFitTogetherIsMarkedAndStillShown)
{
    // Size code 77 is to have no paper behind it, and the tooltip must then speak of the paper
    // size. The next layout gets a second frame reaching to 300,400, which its tooltip must name
    // as lying off the paper.
    ASSERT_TRUE(layout.Output_Layout(100, 1, 1, 77, QStringLiteral("用紙なし"), 1, 0, 0));
    writeLayout(layout, 101, QStringLiteral("はみ出し"), 6, 1, 2);
    ASSERT_TRUE(layout.Output_Frame(101, 1, 2, {150, 250, 150, 400, 300, 400, 300, 250}));
    frmLayout& f = open();
    ASSERT_EQ(f.layoutCount(), 9);
    EXPECT_TRUE(f.entryHasWarning(7));
    EXPECT_TRUE(f.entryHasWarning(8));
    EXPECT_TRUE(f.entry(7)->toolTip().contains(QStringLiteral("用紙サイズ"))) << f.entry(7)->toolTip().toStdString();
    EXPECT_TRUE(f.entry(8)->toolTip().contains(QStringLiteral("フレーム2が用紙の外")));
    f.entry(7)->click();
    saveScreenshot(f.preview(), QStringLiteral("layout_preview_missing_paper.png"));
    f.entry(8)->click();
    saveScreenshot(f.grab().toImage(), QStringLiteral("layout_chooser_warning.png"));
    EXPECT_EQ(f.currentIndex(), 8);
}

TEST_F(LayoutRun, TheRunWritesTheChoiceAndACancelLeavesNoFile)
{
    SetProgramFolder(TestEnv::programFolder());
    // An answer left from an earlier run, which the first run has to replace completely.
    QFile stale(LayoutSelectFilePath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    // The callback stands in for the user once the chooser is up. Entry 2 is the template with
    // code 3, hence the leading 3 in the file.
    EXPECT_EQ(LayoutSelectMain(QStringLiteral(" 0,0,") + launchPath, [](frmLayout& f) {
                  f.entry(2)->click();
                  f.selectButton()->click();
              }),
              0);
    EXPECT_EQ(readFile(LayoutSelectFilePath()), QByteArray("3,1,1,0\r\n"));
    // A cancel is a normal end with code 0, so the caller can tell it from a choice only by the
    // absence of the file.
    EXPECT_EQ(LayoutSelectMain(QStringLiteral(" 0,0,") + launchPath, [](frmLayout& f) { f.cancelButton()->click(); }), 0);
    EXPECT_FALSE(QFileInfo::exists(LayoutSelectFilePath())) << "a cancel leaves no answer, also none from before";

    MessageBoxScript::clearShown();
    // Without a launch path the run ends with code 1 before any chooser exists, so the callback
    // fails the test if it is reached.
    EXPECT_EQ(LayoutSelectMain(QStringLiteral(" 0,0"), [](frmLayout&) { ADD_FAILURE() << "no chooser"; }), 1);
    // The last box is looked at, because the command line's own complaint may come before it.
    EXPECT_EQ(shownTexts().last(), QStringLiteral("エラーが発生しました！ 強制終了します。"));
    EXPECT_EQ(MessageBoxScript::shown().last().caption, QStringLiteral("Plexor"));
}
