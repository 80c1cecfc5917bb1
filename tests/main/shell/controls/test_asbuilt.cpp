/*
 * Checks the text rows and summary built from measured points, the setting that sizes a paste, the
 * line settings dialog, the controls of the as-built dialog, the SVG browser and two small
 * dialogs. Row functions are compared with literal text; dialogs are driven by clicks and judged
 * by the pixels they draw. Message boxes are answered by a script set beforehand. Stored settings
 * and that script last beyond the statement that sets them, so the order of steps inside a test
 * matters.
 */
#include "appcontext.h"
#include "asbuiltocxdlg.h"
#include "asbuiltrows.h"
#include "cp932.h"
#include "linesettingdlg.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "programfolder.h"
#include "registry.h"
#include "shotcheck.h"
#include "testenv.h"
#include "webbrowser2.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <climits>

#include "qstringprint.h"

using namespace AsBuiltRows;

TEST(AsBuiltRows, RowsNeeded)
{
    EXPECT_EQ(RowsNeeded(0, 3, false), 3);
    // Each bit set in the first argument adds one header row to the points: 31 has five bits, so 5
    // + 3 = 8, and 21 (16 + 4 + 1) has three, so 3 + 3 = 6.
    EXPECT_EQ(RowsNeeded(31, 3, false), 8);
    EXPECT_EQ(RowsNeeded(21, 3, false), 6);
    EXPECT_EQ(RowsNeeded(31, 3, true), 0);
    // This read needs the entry still absent, so it comes before the save.
    EXPECT_EQ(ReadPasteSettings(), 21);
    SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", "31");
    EXPECT_EQ(ReadPasteSettings(), 31);
}

// An absent entry gives 21, an empty one 0. Stored text is read as a leading number: blanks and a
// sign are accepted, reading stops at the first other character (3abc gives 3), text without
// digits gives 0 and too large a value ends at INT_MAX.
TEST(AsBuiltRows, PasteSettingsReadOneWay)
{
    struct Case {
        const char* stored;  // nullptr: no entry
        int value;
    } cases[] = {
        {nullptr, 21}, {"", 0},  {"0", 0},     {"1", 1},      {"2", 2},       {"4", 4},           {"8", 8},
        {"16", 16},    {"21", 21}, {"31", 31}, {" 10", 10},   {"3abc", 3},    {"abc", 0},         {"-", 0},
        {"+5", 5},     {"-1", -1}, {"99999999999999999999", INT_MAX},
    };
    // The case without an entry comes first, while the test's settings are empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", QString::fromUtf8(c.stored));
        EXPECT_EQ(ReadPasteSettings(), c.value);
    }
    // An empty entry asks for no header rows, only the points.
    SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", "");
    EXPECT_EQ(RowsNeeded(ReadPasteSettings(), 3, false), 3);
}

// Columns are 10 bytes of name, then 9, 9 and 4 characters aligned right, parted by 1, 2 and 2
// blanks. The name is cut to its width, but a long number pushes the rest right: the 10 characters
// of 123456.789 move the measured column from offset 22 to 23.
TEST(AsBuiltRows, DataRowsKeepWholeValues)
{
    // Serves ASCII names, as leftJustified counts characters and not CP932 bytes. The double-byte
    // case spells out its name column: 測点１ takes 6 bytes and gets 4 blanks.
    const auto row = [](const char* n, const char* d, const char* m, const char* x) {
        return QString(n).leftJustified(10) + " " + QString(d).rightJustified(9) + "  " + QString(m).rightJustified(9) + "  "
            + QString(x).rightJustified(4);
    };
    struct Case {
        const char* name;
        QString point, design, measured, difference;
        QString expected;
        bool red;
    } cases[] = {
        {"values that fit", "P1", "1.20", "1.25", "0.05", row("P1", "1.20", "1.25", "0.05"), false},
        {"design longer than its column is kept whole", "P1", "123456.789", "1.0", "0", "P1         123456.789        1.0     0", false},
        {"difference longer than its column is kept whole", "P2", "1.000", "0.995", "-0.005", row("P2", "1.000", "0.995", "-0.005"), true},
        {"name cut to 10 bytes, not inside a double-byte character", "ABCDEFGHI" + QStringLiteral("測点"), "1", "1", "0",
         row("ABCDEFGHI", "1", "1", "0"), false},
        {"double-byte name padded by bytes", QStringLiteral("測点１"), "2", "2", "0", QStringLiteral("測点１    ") + row("", "2", "2", "0").mid(10), false},
    };
    // In the cut name, nine letters leave one byte free and 測 needs two, so the name ends before
    // it and a blank fills the tenth byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRow r = FormatDataRow(c.point, c.design, c.measured, c.difference);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(r.differenceRed, c.red);
        // The offsets count QString characters, not bytes: after 測点１ the measured column starts
        // three characters earlier than after an ASCII name.
        EXPECT_EQ(r.text.mid(r.measuredStart, r.measuredLength).trimmed(), c.measured);
        EXPECT_EQ(r.text.mid(r.differenceStart, r.differenceLength).trimmed(), c.difference);
    }
    EXPECT_EQ(TitleRow(), QStringLiteral("検測点名  ") + " " + QString("     ") + QStringLiteral("設計") + "  " + QString("     ")
                              + QStringLiteral("実測") + "  " + QString("  ") + QStringLiteral("差"));
}

TEST(AsBuiltRows, SummaryOfTheDataRows)
{
    const QStringList rows = {FormatDataRow("P1", "1.20", "1.25", "0.05").text, FormatDataRow("P2", "0.80", "0.78", "-0.02").text};
    // Each row gives its name, design and measured value; the difference is dropped. An entry ends
    // in a blank and the joint is a blank and a comma, hence two blanks before the comma.
    EXPECT_EQ(BuildSummary(rows, 255), "P1, 設計値 1.20, 実測値 1.25  ,P2, 設計値 0.80, 実測値 0.78 ");
    EXPECT_EQ(BuildSummary({"P3"}, 255), "P3, 設計値 -, 実測値 - ");
    EXPECT_EQ(BuildSummary({"A 1 2 x; B 3 4"}, 255), "A, 設計値 1, 実測値 2; B, 設計値 3, 実測値 4 ");
    EXPECT_EQ(BuildSummary({"", "   "}, 255), "");
    bool cut = false;
    const QString first = "P1, 設計値 1.20, 実測値 1.25 ";
    // The limit counts CP932 bytes but cuts at whole entries: five bytes more cannot hold the
    // second, so the first stands alone, without a joint, and cut is set.
    EXPECT_EQ(BuildSummary(rows, cp932::byteLength(first) + 5, &cut), first);
    EXPECT_TRUE(cut);
    // The two 0x08 results fit a size taken without its sign, doubled and held at 255: 40 gives
    // 80, 200 would give 400.
    EXPECT_EQ(SummaryLimit(-40, 0x08), 80);
    EXPECT_EQ(SummaryLimit(200, 0x08), 255);
    EXPECT_EQ(SummaryLimit(30, 0x01), 30);
}

// The constructor takes top, ruled and frame in that order. With ruled and frame both off, the top
// box is cleared and disabled; turning the frame on enables it again.
TEST(LineSettings, TopLineNeedsRuledOrFrameLines)
{
    CLineSettingDlg dlg(1, 1, 0, {});
    EXPECT_TRUE(dlg.topBox()->isEnabled());
    dlg.ruledBox()->click();
    EXPECT_FALSE(dlg.topBox()->isChecked());
    EXPECT_FALSE(dlg.topBox()->isEnabled());
    dlg.frameBox()->click();
    EXPECT_TRUE(dlg.topBox()->isEnabled());
    CLineSettingDlg none(0, 0, 0, {});
    EXPECT_FALSE(none.topBox()->isEnabled());
}

TEST(LineSettings, PreviewDrawsTheChosenLines)
{
    CLineSettingDlg dlg(0, 1, 0, {});
    const QImage ruled = dlg.preview(QSize(60, 52));
    // Inset rectangle 2..57 x 2..49, height 48: ruled lines at 2 + i * 9.
    EXPECT_EQ(ruled.pixelColor(30, 11), QColor(Qt::black));
    EXPECT_EQ(ruled.pixelColor(30, 12), QColor(Qt::white));
    // Row 30 lies just below the ruled line at 2 + 3 * 9 = 29, so the left edge could be black
    // here through the frame alone.
    EXPECT_EQ(ruled.pixelColor(2, 30), QColor(Qt::white));
    dlg.frameBox()->click();
    EXPECT_EQ(dlg.preview(QSize(60, 52)).pixelColor(2, 30), QColor(Qt::black));
}

// Yes hands the settings over for all frames and closes with 2, No for this one with 1. Cancel
// skips the handler and leaves the dialog open with result 0.
TEST(LineSettings, OkAsksAllFramesOrThisOne)
{
    struct Case {
        int answer;
        int result;
        bool applied, all;
        QString done;
    } cases[] = {{IDYES, 2, true, true, "全てのフレームの設定が完了しました。"},
                 {IDNO, 1, true, false, "設定が完了しました。"},
                 {IDCANCEL, 0, false, false, ""}};
    for (const Case& c : cases) {
        MessageBoxScript::set([&c](const ShownMessage& m) { return m.buttons() == MB_YESNOCANCEL ? c.answer : IDOK; });
        MessageBoxScript::clearShown();
        bool applied = false, all = false;
        CLineSettingDlg dlg(0, 0, 0, [&](bool a, int top, int ruled, int frame) {
            applied = true;
            all = a;
            // One decimal digit for each line, so 111 means all three arrived as 1.
            EXPECT_EQ(top + ruled * 10 + frame * 100, 111);
            return true;
        });
        // Ruled and frame are clicked before top, whose box is disabled while both are off; Qt
        // ignores click() on a disabled button.
        dlg.ruledBox()->click();
        dlg.frameBox()->click();
        dlg.topBox()->click();
        dlg.show();
        dlg.accept();
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(dlg.isVisible(), c.result == 0);
        EXPECT_EQ(MessageBoxScript::shown().first().text, "全てのフレームに対応しますか？");
        if (c.result) EXPECT_EQ(MessageBoxScript::shown().last().text, c.done);
    }
    // The script holds a reference to a case of the finished loop, so it must not stay set.
    MessageBoxScript::clear();
}

TEST(MakerControls, SurveyDictionaryPlacement)
{
    EXPECT_EQ(C_QZSvyDic::CentredTwips(QRect(100, 0, 804, 480)).x(), 4500);
    EXPECT_EQ(C_QZSvyDic::CentredTwips(QRect(100, 0, 804, 480)).y(), 1800);
    // The position is not held at the left edge of a narrow rectangle: the result lies left of its
    // 100 pixels.
    EXPECT_LT(C_QZSvyDic::CentredTwips(QRect(100, 0, 300, 100)).x(), 100 * 15);
}

namespace {
// Takes the user's place: runList notes the words offered and picks the second, or an empty string
// if there are fewer than two.
class ScriptedDictionary : public C_QZSvyDic {
public:
    using C_QZSvyDic::C_QZSvyDic;
    QStringList offered;
protected:
    QString runList(const QStringList& words) override
    {
        offered = words;
        return words.value(1);
    }
};
}  // namespace

// The words are read from SvyDic.txt in the program folder, CP932 text with one word to a line;
// the empty line is skipped. The word picked by runList is read back afterwards.
TEST(MakerControls, SurveyDictionaryOffersTheWordsOfItsFile)
{
    QFile f(QDir(ProgramFolder()).filePath("SvyDic.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(QStringLiteral("測点\r\n追加距離\r\n\r\n幅員\r\n")));
    f.close();
    QWidget parent;
    parent.resize(804, 480);
    ScriptedDictionary dic(&parent);
    dic.Invoke60030005(2);
    EXPECT_EQ(dic.offered, (QStringList{"測点", "追加距離", "幅員"}));
    EXPECT_EQ(dic.GetProp68030004(), "追加距離");
}

TEST(MakerControls, DrawingOfAnUnknownFormatShowsItsName)
{
    CAsBuiltOcxDlg host;
    C_Pictrel* pic = host.pictrel();
    pic->resize(200, 150);
    pic->Invoke60030006();
    C_Drevkin* draw = host.drevkin();
    draw->SetTarget(pic->GetPictureBox());
    draw->SetFileName(TestEnv::root() + "/plan.fkz");
    draw->SetProp02(false);
    draw->SetProp03(true);
    // The test writes no plan.fkz, yet Draw must succeed and leave dark pixels on the picture.
    ASSERT_TRUE(draw->Draw());
    const QImage shot = pic->GetPicture();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);

    // Fitted into 200 x 150, the 40 x 20 picture grows fivefold and covers rows 25 to 124, so the
    // centre is red and row 5 stays white.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = TestEnv::root() + "/drawing.png";
    ASSERT_TRUE(red.save(png));
    pic->Invoke60030006();
    draw->SetFileName(png);
    ASSERT_TRUE(draw->Draw());
    EXPECT_EQ(pic->GetPicture().pixelColor(100, 75), QColor(Qt::red));
    EXPECT_EQ(pic->GetPicture().pixelColor(100, 5), QColor(Qt::white));  // fitted: 200 x 100, centred

    // A chosen drawing (SVG text, whatever its name) is drawn from its own text: the picture it
    // names outside itself, directly or inline, is not.
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='100'>"
                             "<image width='200' height='100' xlink:href='" + QFile::encodeName(png) + "'/></svg>";
    // The first pass names the red PNG directly, the second through an SVG inside a data URI.
    // Either image would cover the whole blue rectangle, so loading it would turn the centre red.
    for (const QByteArray& href : {QFile::encodeName(png), "data:image/svg+xml;base64," + inner.toBase64()}) {
        QFile svg(TestEnv::root() + "/model.JPG");
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='100'>"
                  "<rect width='200' height='100' fill='#0000ff'/><image width='200' height='100' xlink:href='" + href + "'/></svg>");
        svg.close();
        pic->Invoke60030006();
        draw->SetFileName(svg.fileName());
        ASSERT_TRUE(draw->Draw());
        EXPECT_EQ(pic->GetPicture().pixelColor(100, 75), QColor(Qt::blue)) << href.left(20).toStdString();
    }
}

TEST(MakerControls, AsBuiltControlAnswersFromItsPointSet)
{
    CAsBuiltOcxDlg host;
    C_Korbeth* k = host.korbeth();
    int count = 0;
    // Results come back through the pointer and 0 means success; before SetPointSet the call has
    // no points to count and must fail.
    EXPECT_NE(k->Invoke60030007(&count), 0);
    k->SetPointSet("No.10", {"道路土工", "掘削工", "豆図A"}, "/tmp/a.fkz", {{"P1", "1.20", "1.25", "0.05"}});
    EXPECT_EQ(k->Invoke60030007(&count), 0);
    EXPECT_EQ(count, 1);
    QString text;
    EXPECT_EQ(k->Invoke60030003(1, 1, &text), 0);
    EXPECT_EQ(text, "1.25");
    EXPECT_NE(k->Invoke60030003(2, 1, &text), 0);
    // This index counts from 0, so 1 is the second of the three names, while the point index above
    // counts from 1 and refuses 2.
    EXPECT_EQ(k->Invoke6003000B(1, &text), 0);
    EXPECT_EQ(text, "掘削工");
    int pasted = 0;
    host.SetPasteHandler([&pasted] { ++pasted; });
    emit k->pasteRequested();
    EXPECT_EQ(pasted, 1);
}

TEST(WebBrowser, SvgDrawingIsRenderedFitted)
{
    const QString svg = TestEnv::root() + "/d.svg";
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='100' height='50' fill='#0000ff'/></svg>");
    f.close();
    CWebBrowser2 browser;
    EXPECT_EQ(browser.GetReadyState(), 0);
    ASSERT_TRUE(browser.Navigate2(svg));
    // The state reaches 4 before Navigate2 returns, so Render can follow without an event loop.
    EXPECT_EQ(browser.GetReadyState(), 4);
    EXPECT_FALSE(browser.GetBusy());
    // Fitted into 200 x 200, the 100 x 50 drawing covers rows 50 to 149, which leaves row 10
    // white.
    const QImage out = browser.Render(QSize(200, 200));
    EXPECT_EQ(out.pixelColor(100, 100), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(100, 10), QColor(Qt::white));
    EXPECT_FALSE(browser.Navigate2(TestEnv::root() + "/missing.svg"));
}

#include "datepickerdlg.h"
#include "nameinputdialog.h"

TEST(SmallDialogs, Screenshots)
{
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    // Line settings: top and ruled lines on, the frame off; the text image draws just those.
    CLineSettingDlg lines(1, 1, 0, {});
    lines.show();
    const QImage linesShot = lines.grab().toImage();
    EXPECT_TRUE(linesShot.save(folder + "/dialog-linesettings.png"));
    for (const char* caption : {"線描画", "テキストイメージ", "上線", "罫線", "枠線", "OK", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&lines, QString::fromUtf8(caption)));
    EXPECT_TRUE(lines.topBox()->isChecked() && lines.ruledBox()->isChecked() && !lines.frameBox()->isChecked());
    QWidget* image = shot::captioned(&lines, QStringLiteral("テキストイメージ"))->findChild<QWidget*>();
    ASSERT_TRUE(shot::VisibleInside(image, &lines));
    const QRect at = shot::rectIn(image, &lines);
    // The lines are drawn 2 pixels inside the widget. The checks of horizontal lines leave out the
    // outer columns, where a frame would run.
    const QRect inner = QRect(at.topLeft(), at.size()).adjusted(2, 2, -2, -2);
    EXPECT_TRUE(shot::HasColour(linesShot, QRect(inner.left() + 1, inner.top(), inner.width() - 2, 1), Qt::black, 40))
        << "the top line";
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(shot::HasColour(linesShot, QRect(inner.left() + 1, inner.top() + i * (inner.height() / 5), inner.width() - 2, 1),
                                    Qt::black, 40))
            << "ruled line " << i;
    // Samples the left column between the top line and the first ruled line, where nothing but a
    // frame would be black.
    EXPECT_TRUE(shot::HasColour(linesShot, QRect(inner.left(), inner.top() + 3, 1, inner.height() / 5 - 4), Qt::white, 8))
        << "no frame on the left";

    DatePickerDlg date;
    date.SetDate(2024, 1, 31);
    date.show();
    const QImage dateShot = date.grab().toImage();
    EXPECT_TRUE(dateShot.save(folder + "/dialog-datepicker.png"));
    EXPECT_TRUE(shot::VisibleInside(date.calendar(), &date));
    EXPECT_EQ(date.calendar()->selectedDate(), QDate(2024, 1, 31));
    for (const char* caption : {"OK", "ｷｬﾝｾﾙ", "2024"}) EXPECT_TRUE(shot::CaptionShown(&date, QString::fromUtf8(caption)));

    NameInputDialog name;
    name.setName("新しいアルバム");
    // Green is the same number in red-first and blue-first order, so the sample's check does not
    // depend on that order.
    name.setColour(0x00FF00);
    name.show();
    const QImage nameShot = name.grab().toImage();
    EXPECT_TRUE(nameShot.save(folder + "/dialog-nameinput.png"));
    for (const char* caption : {"色変更", "OK", "ｷｬﾝｾﾙ"}) EXPECT_TRUE(shot::CaptionShown(&name, QString::fromUtf8(caption)));
    EXPECT_TRUE(shot::VisibleInside(name.nameEdit(), &name));
    EXPECT_EQ(name.nameEdit()->text(), QStringLiteral("新しいアルバム"));
    // The colour sample left of the name, inside its box.
    const QFrame* sample = name.findChild<QFrame*>();
    ASSERT_TRUE(shot::VisibleInside(sample, &name));
    EXPECT_LE(sample->geometry().right(), name.nameEdit()->geometry().left()) << "the sample lies left of the name";
    EXPECT_TRUE(shot::HasColour(nameShot, shot::rectIn(sample, &name).adjusted(2, 2, -2, -2), QColor(0, 255, 0), 8));
}
