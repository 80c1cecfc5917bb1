/*
 * Drives the preferences sheet from its controls to the registry and back, and compares its look
 * with what each page must show. Most tests build a Sheet, which pairs a document with a dialog
 * over it, change controls through the page accessors, accept, and then read the stored numbers
 * with pref(). The document takes up stored preferences as it is made new, so anything seeded with
 * setPref() must be written before a Sheet is constructed. Pages that were not activated write
 * nothing on accept, which is why a Sheet by default visits them all. The last test opens the
 * sheet through the menu command of a running application instead.
 */
#include "apptestfixture.h"
#include "apreferencemain.h"
#include "apreferencengstring.h"
#include "apreferencepages.h"
#include "commandids.h"
#include "formatcategoryquery.h"
#include "messagebox.h"
#include "numedit.h"
#include "programfolder.h"
#include "registry.h"
#include "registrysettings.h"
#include "shelltestutil.h"
#include "shotcheck.h"
#include "spreadsheetex.h"
#include "testenv.h"
#include "vidavudoc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {
// An absent key and an absent value both give nullopt. A stored 0 is still a value, so
// EXPECT_TRUE(pref(name)) asks whether something was stored, not whether it is nonzero.
std::optional<quint32> pref(const char* name)
{
    RegistryKey key;
    if (!key.open("HKEY_CURRENT_USER", CRegistrySettings::PreferenceKey(), false)) return std::nullopt;
    const auto v = key.query(QString::fromLatin1(name));
    if (!v) return std::nullopt;
    return v->dword;
}

// A failed open ends only this helper, and the calling test goes on without the seeded value.
void setPref(const char* name, quint32 value)
{
    RegistryKey key;
    ASSERT_TRUE(key.open("HKEY_CURRENT_USER", CRegistrySettings::PreferenceKey(), true));
    key.setDword(QString::fromLatin1(name), value);
}

// A sheet over a freshly loaded document; every page shown once.
struct Sheet {
    // Declared before the sheet so that it is destroyed after it, since the sheet is given a
    // pointer to this document.
    CVidavuDoc doc;
    std::unique_ptr<CAPreferenceMain> sheet;
    // Pass false to choose which pages get activated, or to change the document before a page is
    // first shown.
    explicit Sheet(bool showAll = true)
    {
        doc.OnNewDocument();
        sheet = std::make_unique<CAPreferenceMain>(&doc);
        if (showAll)
            for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    }
};

// The files hold just an "x": the blackboard check box becomes available through their presence,
// not their content.
void makeBlackboardLibraries()
{
    for (const char* name : {"JACIC_CheckHash.dll", "XMP_ElectBoardReader.dll", "XMPCore.dll", "XMPFiles.dll"})
        shelltest::writeFile(QDir(ProgramFolder()).filePath(QString::fromLatin1(name)), "x");
}
}  // namespace

TEST(PreferenceSheet, SixPagesInOrder)
{
    Sheet s(false);
    EXPECT_EQ(s.sheet->windowTitle(), "環境設定");
    QStringList captions;
    for (int i = 0; i < s.sheet->GetPageCount(); ++i) captions << s.sheet->GetPage(i)->caption();
    EXPECT_EQ(captions, (QStringList{"基本設定", "取込設定", "出力設定", "カスタム仕分け", "禁則文字", "自動保存"}));
}

TEST(PreferenceSheet, RoundTripThroughTheRegistryToTheNextStart)
{
    makeBlackboardLibraries();
    {
        // The inner scope destroys this sheet and its document, so the second half can get the
        // settings only from the registry.
        Sheet s;
        CAPreferenceBasic* basic = s.sheet->basicPage();
        basic->explorerBeside()->setChecked(true);
        basic->thumbnailText()->setCurrentIndex(3);
        // click() also emits clicked(), which setChecked() does not. It is used for the boxes that
        // enable other controls, here the level list set on the next line.
        basic->titleLink()->click();
        basic->titleLevel()->setCurrentIndex(2);
        basic->drawingTitleLink()->setChecked(true);
        CAPreferenceInput* input = s.sheet->inputPage();
        input->noJapaneseNames()->setChecked(true);
        input->dateRadio(2)->setChecked(true);
        input->blackboard()->click();
        input->resultScreen()->setChecked(true);
        s.sheet->outputPage()->omitCategory()->setChecked(true);
        s.sheet->customSortPage()->moveRadio(0)->setChecked(true);
        CAPreferenceAutoSave* autoSave = s.sheet->autoSavePage();
        autoSave->enabled()->click();
        autoSave->confirm()->setChecked(true);
        autoSave->interval()->setText("25");
        s.sheet->accept();
        EXPECT_EQ(s.sheet->result(), QDialog::Accepted);
    }
    // Stored numbers are not always list positions: entry 3 of the thumbnail texts is stored as 6,
    // and entry 2 of the title levels as 3.
    const std::pair<const char*, quint32> stored[] = {
        {"AlbumDispMode", 1}, {"ThumbnailText", 6}, {"PhotoTitleConnected", 1}, {"PTitleConnectedItemID", 3},
        {"SubPhotoTitleConnected", 1}, {"ChangeFileDate", 0}, {"PicJapGetFileName", 1}, {"FileTakeDate", 2},
        {"JACIC_CheckHash", 1}, {"JACIC_CheckResult", 1}, {"EnableOutputKousyuData", 1},
        {"CustomTreePhotoMoveType", 0}, {"AutoSaveEnabled", 1}, {"DisplayAutoSaveConfirm", 1}, {"AutoSaveInterval", 25}};
    // An empty optional never equals a number, so a missing value fails here even where 0 is
    // expected.
    for (const auto& [name, value] : stored) EXPECT_EQ(pref(name), value) << name;

    // The next start loads them, and the sheet shows them.
    Sheet next;
    int level = 0;
    EXPECT_EQ(next.doc.GetPhotoTitleLink(&level), 1);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(next.doc.GetAlbumModeLayout(), 1);
    EXPECT_TRUE(next.doc.IsAutoSaveEnabled());
    EXPECT_EQ(next.doc.GetAutoSaveInterval(), 25);
    EXPECT_TRUE(next.sheet->basicPage()->explorerBeside()->isChecked());
    EXPECT_EQ(next.sheet->basicPage()->thumbnailText()->currentText(), "撮影年月日");
    EXPECT_EQ(next.sheet->basicPage()->titleLevel()->currentText(), "細別");
    EXPECT_TRUE(next.sheet->inputPage()->dateRadio(2)->isChecked());
    EXPECT_TRUE(next.sheet->inputPage()->resultScreen()->isChecked());
    EXPECT_TRUE(next.sheet->customSortPage()->moveRadio(0)->isChecked());
    EXPECT_EQ(next.sheet->autoSavePage()->interval()->text(), "25");
    EXPECT_EQ(next.sheet->autoSavePage()->spin()->value(), 25);
}

TEST(PreferenceSheet, CancelAndUnshownPagesWriteNothing)
{
    {
        Sheet s;
        s.sheet->basicPage()->explorerBeside()->setChecked(true);
        s.sheet->reject();
    }
    EXPECT_FALSE(pref("AlbumDispMode"));
    Sheet s(false);
    // Only the custom sorting page is activated, so accepting stores its value and leaves those of
    // the basic and auto-save pages absent.
    s.sheet->SetActivePage(3);
    s.sheet->accept();
    EXPECT_TRUE(pref("CustomTreePhotoMoveType"));
    EXPECT_FALSE(pref("AlbumDispMode"));
    EXPECT_FALSE(pref("AutoSaveInterval"));
}

TEST(PreferenceSheet, AutoSaveOffShowsTenDisabledAndStoresIt)
{
    setPref("AutoSaveEnabled", 0);
    // While auto-save is off, this 42 is not shown. The page displays 10 instead, and accepting
    // with the box off replaces the stored 42 with 10.
    setPref("AutoSaveInterval", 42);
    Sheet s;
    CAPreferenceAutoSave* page = s.sheet->autoSavePage();
    EXPECT_EQ(page->interval()->text(), "10");
    EXPECT_FALSE(page->interval()->isEnabled());
    EXPECT_FALSE(page->confirm()->isEnabled());
    EXPECT_FALSE(page->spin()->isEnabled());
    // On and off again: the first click shows that the box enables the field, the second returns
    // to the off state that is then accepted.
    page->enabled()->click();
    EXPECT_TRUE(page->interval()->isEnabled());
    page->enabled()->click();
    s.sheet->accept();
    EXPECT_EQ(pref("AutoSaveInterval"), 10u);
}

TEST(PreferenceSheet, IntervalOutsideOneToSixtyKeepsTheSheetOpen)
{
    // Scripted answers keep the message boxes from waiting for a user, and the script records
    // which ones were shown.
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    Sheet s;
    // Opening the forbidden-character page without a server says so; only the interval counts.
    MessageBoxScript::clearShown();
    // The interval is checked with auto-save on, so the box is switched on before the bad values
    // are entered.
    s.sheet->autoSavePage()->enabled()->click();
    // The allowed range is 1 to 60, so 0 and 61 are its nearest outside neighbours, and the empty
    // text has no number at all. Each refusal shows one message, which gives the count of 3 below.
    for (const char* bad : {"0", "61", ""}) {
        s.sheet->autoSavePage()->interval()->setText(bad);
        s.sheet->accept();
        EXPECT_NE(s.sheet->result(), QDialog::Accepted) << bad;
        EXPECT_EQ(s.sheet->GetActivePage(), s.sheet->autoSavePage());
    }
    EXPECT_EQ(MessageBoxScript::shown().size(), 3);
    EXPECT_FALSE(pref("AutoSaveInterval"));
    s.sheet->autoSavePage()->interval()->setText("60");
    s.sheet->accept();
    EXPECT_EQ(pref("AutoSaveInterval"), 60u);
    // The script is reached through static calls and would otherwise stay in force for later
    // tests.
    MessageBoxScript::clear();
}

TEST(PreferenceSheet, UnknownThumbnailTextShowsFileNameAndStores1017)
{
    // 7 matches no entry of the list. The sheet falls back to the file name entry, and accepting
    // stores that entry's own number, 1017, over the 7.
    setPref("ThumbnailText", 7);
    Sheet s;
    EXPECT_EQ(s.sheet->basicPage()->thumbnailText()->currentText(), "写真ファイル名");
    s.sheet->accept();
    EXPECT_EQ(pref("ThumbnailText"), 1017u);
}

TEST(PreferenceSheet, TitleLevelFollowsItsCheckBox)
{
    Sheet s;
    CAPreferenceBasic* basic = s.sheet->basicPage();
    EXPECT_FALSE(basic->titleLevel()->isEnabled());
    basic->titleLink()->click();
    EXPECT_TRUE(basic->titleLevel()->isEnabled());
}

TEST(PreferenceSheet, BlackboardBoxesNeedTheLibraries)
{
    // Both settings are on while the libraries are absent. The boxes are then disabled, and
    // accepting turns the stored values to 0.
    setPref("JACIC_CheckHash", 1);
    setPref("JACIC_CheckResult", 1);
    {
        Sheet s;
        EXPECT_FALSE(s.sheet->inputPage()->blackboard()->isEnabled());
        EXPECT_FALSE(s.sheet->inputPage()->blackboard()->isChecked());
        EXPECT_FALSE(s.sheet->inputPage()->resultScreen()->isEnabled());
        s.sheet->accept();
    }
    EXPECT_EQ(pref("JACIC_CheckHash"), 0u);
    EXPECT_EQ(pref("JACIC_CheckResult"), 0u);

    makeBlackboardLibraries();
    setPref("JACIC_CheckHash", 1);
    setPref("JACIC_CheckResult", 1);
    Sheet s;
    CAPreferenceInput* input = s.sheet->inputPage();
    EXPECT_TRUE(input->resultScreen()->isChecked());
    // This switches the blackboard import off. The result screen box keeps its check mark but is
    // disabled, and a disabled box is stored as 0, so the check mark alone does not decide the
    // stored value.
    input->blackboard()->click();
    EXPECT_FALSE(input->resultScreen()->isEnabled());
    EXPECT_TRUE(input->resultScreen()->isChecked());
    s.sheet->accept();
    EXPECT_EQ(pref("JACIC_CheckHash"), 0u);
    EXPECT_EQ(pref("JACIC_CheckResult"), 0u);
}

TEST(PreferenceSheet, PhotoKindsOfTheStandardFillTheGrid)
{
    TestEnv::seedProgramFolder();
    const QString folder = TestEnv::shippedStandardFolder(QStringLiteral("平成28年3月"));
    const QString dbName = QStringLiteral("デジタル写真管理情報基準平成28年3月");
    QStringList values;
    ASSERT_EQ(CFormatCategoryQuery().ReadColumnList(QDir(folder).filePath(dbName + ".MDB"), &values), 0);
    // Blank entries of the database column get no row in the grid, so they are dropped before
    // comparing. QString() also equals an empty string, so both kinds are removed.
    values.removeAll(QString());
    ASSERT_FALSE(values.isEmpty());

    // A document without a standard gives the reference grid: no rows, only the header in row 0.
    // It stays alive to the end because its column width is compared there.
    Sheet plain(false);
    plain.sheet->SetActivePage(2);
    CSpreadSheetEx* empty = plain.sheet->outputPage()->kindGrid();
    EXPECT_EQ(empty->GetMaxRows(), 0);
    EXPECT_EQ(empty->CellText(1, 0), "写真区分");

    Sheet s(false);
    // The standard is set before the output page is first activated, so that the page finds the
    // photo kinds when it fills its grid.
    s.doc.SetStandard(folder, dbName);
    s.sheet->SetActivePage(2);
    CSpreadSheetEx* grid = s.sheet->outputPage()->kindGrid();
    ASSERT_EQ(grid->GetMaxRows(), values.size());
    // Grid rows count from 1 below header row 0, while the list counts from 0, hence r - 1.
    for (int r = 1; r <= grid->GetMaxRows(); ++r) {
        EXPECT_EQ(grid->CellText(1, r), values[r - 1]);
        EXPECT_EQ(grid->CellTypeAt(1, r), CGridControl::CellStatic);
    }
    if (values.size() > 3) EXPECT_LT(grid->GetColWidth(1), empty->GetColWidth(1));
}

TEST(PreferenceSheet, ScreenshotOfEachPage)
{
    TestEnv::seedProgramFolder();
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    Sheet s(false);
    s.doc.SetStandard(TestEnv::shippedStandardFolder(QStringLiteral("平成28年3月")), QStringLiteral("デジタル写真管理情報基準平成28年3月"));
    s.sheet->show();
    const QStringList captions = {"基本設定", "取込設定", "出力設定", "カスタム仕分け", "禁則文字", "自動保存"};
    // (Hidden as the sheet was made, and so left out: the EXIF group, the start-up settings and
    // "show every photo below the folder".)
    const QList<QStringList> mustShow = {
        {"アルバム表示設定", "アルバムだけ表示する", "エクスプローラとアルバムを表示する", "写真サムネイル", "サムネイル表示時のテキスト内容　：",
         "連携設定", "写真タイトルを仕分け項目に連携して設定する", "参考図タイトルを写真タイトルに連携して設定する"},
        {"自動取得", "写真ファイル日本語名及び参考図ファイル日本語名を自動取得しない", "取込ファイル日付設定", "ファイルの更新日付を設定する",
         "EXIF情報の撮影日付を設定する", "設定しない", "電子小黒板情報取込設定", "電子小黒板情報を取り込む", "信憑性チェック結果画面を表示する"},
        {"工種設定", "写真区分の値に応じて、工種、種別、細別を出力しない"},
        {"写真ファイル移動", "移動先フォルダの下段にXML連携設定がされていた場合の動作 ：",
         "下段に連携されているXML管理項目を消去し 移動先フォルダに写真を格納する",
         "XML管理項目を残し 移動先フォルダの下段フォルダに写真を自動的に振り分ける", "移動方法を毎回尋ねる"},
        {"禁則文字", "固定（編集不可）", "ユーザー定義（編集可）"},
        {"自動保存", "自動保存を有効にする", "保存時に確認画面を表示する", "保存間隔", "分"},
    };
    // The loop below indexes both lists by page number, so a page added to the sheet needs an
    // entry in each. A mismatch stops the test here instead of reading past the end.
    ASSERT_EQ(mustShow.size(), captions.size());
    ASSERT_EQ(s.sheet->GetPageCount(), captions.size());
    auto* tabs = s.sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < s.sheet->GetPageCount(); ++i) {
        SCOPED_TRACE(captions[i].toStdString());
        s.sheet->SetActivePage(i);
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage shot = s.sheet->grab().toImage();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/preferences-page%1.png").arg(i + 1)));
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_TRUE(shot::VisibleInside(tabs->tabBar(), s.sheet.get()));
        // tabRect() is relative to the tab bar, but the picture is of the whole sheet, so the
        // rectangle is moved by the bar's position in it.
        const QRect tab = tabs->tabBar()->tabRect(i).translated(shot::rectIn(tabs->tabBar(), s.sheet.get()).topLeft());
        // The search area is pulled in by 3 pixels so that the tab's border does not count as ink.
        // The background colour is sampled at the top centre of that area, above the text.
        EXPECT_TRUE(shot::HasInk(shot, tab.adjusted(3, 3, -3, -3), shot.pixelColor(tab.center().x(), tab.top() + 3), 10))
            << "the tab's caption";
        CPropertyPage* page = s.sheet->GetPage(i);
        EXPECT_TRUE(shot::VisibleInside(page, s.sheet.get()));
        EXPECT_TRUE(shot::ControlsShown(page, s.sheet.get(), shot));
        for (const char* button : {"OK", "ｷｬﾝｾﾙ"}) EXPECT_TRUE(shot::CaptionShown(s.sheet.get(), QString::fromUtf8(button)));
        // What each page must hold: a control that went missing fails here, not only one drawn wrong.
        for (const QString& caption : mustShow[i]) EXPECT_TRUE(shot::CaptionShown(s.sheet.get(), caption)) << "on page " << i + 1;
    }
    // The photo kinds of the standard fill the output page's grid below its drawn header.
    s.sheet->SetActivePage(2);
    CSpreadSheetEx* grid = s.sheet->outputPage()->kindGrid();
    // A new picture is needed, since those of the loop were local to it and the last one showed
    // another page.
    const QImage shot = s.sheet->grab().toImage();
    ASSERT_GT(grid->GetMaxRows(), 0);
    QHeaderView* header = grid->horizontalHeader();
    // The section position is relative to the header, so it is mapped into the sheet before it can
    // select pixels of the picture.
    const QRect title(header->mapTo(s.sheet.get(), QPoint(header->sectionViewportPosition(0), 0)), QSize(header->sectionSize(0), header->height()));
    EXPECT_TRUE(shot::VisibleInside(grid, s.sheet.get()));
    // Here the background is sampled near the bottom right corner, away from the start of the
    // title.
    EXPECT_TRUE(shot::HasInk(shot, title.adjusted(2, 2, -2, -2), shot.pixelColor(title.right() - 2, title.bottom() - 2), 10))
        << "the column title " << grid->CellText(1, 0).toStdString();
    // Model index (0, 0) is the cell that CellText(1, 1) names, because the model counts from 0.
    // visualRect() answers in viewport coordinates and is moved into those of the sheet.
    const QRect first = grid->visualRect(grid->model()->index(0, 0)).translated(shot::rectIn(grid->viewport(), s.sheet.get()).topLeft());
    EXPECT_TRUE(shot::HasInk(shot, first.adjusted(1, 1, -1, -1), shot.pixelColor(first.right() - 2, first.bottom() - 2), 10))
        << "the first kind " << grid->CellText(1, 1).toStdString();
}

namespace {
// An empty subclass gives these tests a suite name of their own while keeping the fixture's
// start-up.
class PreferenceCommand : public StartedApp {};
}

TEST_F(PreferenceCommand, MenuOpensTheSheetAndRestartsTheAutoSaveTimer)
{
    ASSERT_TRUE(start());
    doc()->SetAutoSaveEnabled(true);
    doc()->SetAutoSaveInterval(3);
    bool sawSheet = false;
    bool timerStopped = false;
    // Queued before the command runs, because execute() does not return until the modal sheet
    // closes. The sheet's own event loop then calls this, while the captured locals are still
    // alive.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CAPreferenceMain*>(QApplication::activeModalWidget());
        sawSheet = sheet != nullptr;
        timerStopped = !frame()->isAutoSaveTimerRunning();
        // The ASSERT macros would end only the lambda, so the outcome is kept in flags and checked
        // after execute() returns.
        if (!sheet) return;
        // The auto-save page has to be activated, or accepting would not store its interval.
        sheet->SetActivePage(5);
        sheet->autoSavePage()->interval()->setText("7");
        sheet->accept();
    });
    app->GetRouter()->execute(ID_PREFERENCES);
    EXPECT_TRUE(sawSheet);
    EXPECT_TRUE(timerStopped);
    EXPECT_EQ(doc()->GetAutoSaveInterval(), 7);
    EXPECT_TRUE(frame()->isAutoSaveTimerRunning());
    // The interval is kept in minutes and the timer runs in milliseconds: 7 * 60000 = 420000.
    EXPECT_EQ(frame()->autoSaveTimerInterval(), 7 * 60000);
}
