#include "apptestfixture.h"
#include "aphotoviewex.h"
#include "apreferencemain.h"
#include "apreferencepages.h"
#include "asplittercustom.h"
#include "atreeview.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "explorerlauncher.h"
#include "messagebox.h"
#include "onshown.h"
#include "testenv.h"
#include "worktypesetlistdlg.h"
#include "shotcheck.h"
#include "vidavuframe.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QToolBar>
#include <QMenu>
#include <QPointer>

#include <sys/stat.h>

namespace {
constexpr int kViewBar = CASplitterCustom::kBarSize;

class ViewModes : public StartedApp {
protected:
    void SetUp() override
    {
        StartedApp::SetUp();
        ASSERT_TRUE(start());
        frame()->setWindowState(Qt::WindowNoState);
        frame()->setGeometry(0, 0, 1280, 800);
        doc()->SetAlbumCreated(true);
        // The sorting modes would otherwise open the work-type set list first.
        doc()->SetWorkTypeSetChosen(true);
    }
    int mainWidth() const { return frame()->mainSplitter()->width(); }
    bool menuEnabled(int position) const { return frame()->topMenu(position)->menuAction()->isEnabled(); }
};
}  // namespace

TEST_F(ViewModes, EachModeRebuildsThePanesWithItsWidths)
{
    struct Case {
        int command;
        int mode;
        int rows;
        bool sortingMenu;
        bool albumMenu;
    };
    const Case cases[] = {
        {ID_VIEW_SORT_ONE_TIER, 3, 1, true, false},
        {ID_VIEW_SORT_TWO_TIER, 2, 2, true, false},
        {ID_VIEW_SORT_AND_ALBUM, 4, 1, true, true},
        {ID_VIEW_ALBUM_MODE, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(app->GetRouter()->execute(c.command));
        CASplitterCustom* main = frame()->mainSplitter();
        CASplitterCustom* sorting = frame()->sortingSplitter();
        ASSERT_NE(sorting, nullptr);
        EXPECT_EQ(frame()->GetViewMode(), c.mode);
        EXPECT_EQ(sorting->rowCount(), c.rows);
        EXPECT_EQ(menuEnabled(CMainFrame::MENU_SORTING), c.sortingMenu);
        EXPECT_EQ(menuEnabled(CMainFrame::MENU_ALBUM), c.albumMenu);
        EXPECT_EQ(main->IsLocked(), c.mode != 4);
        EXPECT_EQ(doc()->GetAlbumViewKind(), c.mode);
        ViewState state;
        doc()->GetViewState(state);
        EXPECT_EQ(state.screenMode, c.rows);
        for (int row = 0; row < c.rows; ++row) {
            ASSERT_NE(frame()->treeView(row), nullptr);
            ASSERT_NE(frame()->photoList(row), nullptr);
            EXPECT_EQ(frame()->treeView(row)->GetPaneIndex(), row);
            EXPECT_EQ(frame()->photoList(row)->GetPaneIndex(), row);
        }
        const int w = mainWidth();
        switch (c.mode) {
        case 1:  // album only
            EXPECT_EQ(main->columnWidth(0), 0);
            EXPECT_EQ(main->columnWidth(1), w - kViewBar);
            break;
        case 2:  // two tiers filling the window, rows of equal height
            EXPECT_EQ(main->columnWidth(0), w);
            EXPECT_EQ(main->columnWidth(1), 0);
            EXPECT_EQ(sorting->columnWidth(0), 300);
            EXPECT_NEAR(sorting->rowHeight(0), sorting->rowHeight(1), kViewBar + 1);
            break;
        case 3:  // one tier filling the window: tree 300, the list the rest
            EXPECT_EQ(main->columnWidth(0), w);
            EXPECT_EQ(main->columnWidth(1), 0);
            EXPECT_EQ(sorting->columnWidth(0), 300);
            EXPECT_EQ(sorting->columnWidth(1), w - 300 - kViewBar);
            break;
        case 4: {  // sorting 1.3 : album 1.0, tree 0.5 : list 1.0
            const int left = int((w - 2 * kViewBar + 1) / 2.3 * 1.3);
            EXPECT_EQ(main->columnWidth(0), left);
            EXPECT_EQ(main->columnWidth(1), w - left - kViewBar);
            EXPECT_EQ(sorting->columnWidth(0), int((left - 2 * kViewBar + 1) / 1.5 * 0.5));
            break;
        }
        }
    }
}

TEST_F(ViewModes, SameModeAgainKeepsThePanesUnlessARebuildIsForced)
{
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    QPointer<CASplitterCustom> first = frame()->sortingSplitter();
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    EXPECT_EQ(frame()->sortingSplitter(), first.data());
    frame()->SetModeRebuild(1);
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    frame()->SetModeRebuild(0);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(frame()->sortingSplitter()->rowCount(), 2);

    // Panes built before the work's databases were closed (an album closed and another opened,
    // whose opening posts its mode) are built again: their tables stood on the closed ones.
    QPointer<CASplitterCustom> second = frame()->sortingSplitter();
    ASSERT_TRUE(GetApplicationDatabasePool());
    GetApplicationDatabasePool()->CloseAll();
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    EXPECT_TRUE(second.isNull());
    QPointer<CASplitterCustom> third = frame()->sortingSplitter();
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    EXPECT_EQ(frame()->sortingSplitter(), third.data());
}

TEST_F(ViewModes, MenuChecksFollowTheModeAndThumbnailSizesReachEveryList)
{
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    QMenu* view = frame()->topMenu(CMainFrame::MENU_VIEW);
    emit view->aboutToShow();
    for (QAction* a : view->actions()) EXPECT_EQ(a->isChecked(), CommandRouter::idOf(a) == ID_VIEW_SORT_TWO_TIER);
    // Toolbar buttons of the modes carry no check mark.
    for (QAction* a : app->GetRouter()->actionsOf(ID_VIEW_SORT_TWO_TIER))
        if (!a->property("rzMenuItem").toBool()) EXPECT_FALSE(a->isChecked());

    app->GetRouter()->execute(ID_THUMB_LARGE);
    EXPECT_EQ(doc()->GetThumbnailSizeIndex(), 2);
    EXPECT_EQ(frame()->photoList(0)->thumbnailSize(), QSize(400, 400));
    EXPECT_EQ(frame()->photoList(1)->thumbnailSize(), QSize(400, 400));
    // The next rebuild gives the new lists the document's size.
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    EXPECT_EQ(frame()->photoList(0)->thumbnailSize(), QSize(400, 400));
}

TEST_F(ViewModes, SortingAndAlbumKeepTheirSharesWhenTheWindowGrows)
{
    app->GetRouter()->execute(ID_VIEW_SORT_AND_ALBUM);
    CASplitterCustom* main = frame()->mainSplitter();
    const double before = double(main->columnWidth(0)) / main->columnWidth(1);
    frame()->resize(1800, 900);
    const double after = double(main->columnWidth(0)) / main->columnWidth(1);
    EXPECT_NEAR(after, before, 0.01);
    EXPECT_NEAR(after, 1.3, 0.02);
}

TEST_F(ViewModes, AlbumModeForAWorkWithoutAlbumAsksForTheBatchCreation)
{
    doc()->SetAlbumCreated(false);
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("アルバムの一括作成を行いますか？"));
    EXPECT_EQ(MessageBoxScript::shown()[0].buttons(), unsigned(MB_YESNO));
    // "No" creates the album with the chosen layout only; no layout program gives a layout here,
    // so the album stays as it was and the previous mode comes back.
    EXPECT_FALSE(doc()->IsAlbumCreated());
    EXPECT_NE(frame()->GetViewMode(), 1);
}

TEST_F(ViewModes, AutoSaveTimerStartsWithTheFirstModeCommand)
{
    doc()->SetAutoSaveEnabled(true);
    doc()->SetAutoSaveInterval(3);
    EXPECT_FALSE(frame()->isAutoSaveTimerRunning());
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    EXPECT_TRUE(frame()->isAutoSaveTimerRunning());
    EXPECT_EQ(frame()->autoSaveTimerInterval(), 180000);
}

TEST_F(ViewModes, ScreenshotOfEachMode)
{
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const std::pair<int, const char*> modes[] = {{ID_VIEW_ALBUM_MODE, "mode1-album"},
                                                 {ID_VIEW_SORT_TWO_TIER, "mode2-sorting-two-tier"},
                                                 {ID_VIEW_SORT_ONE_TIER, "mode3-sorting-one-tier"},
                                                 {ID_VIEW_SORT_AND_ALBUM, "mode4-sorting-and-album"}};
    for (const auto& [command, name] : modes) {
        SCOPED_TRACE(name);
        app->GetRouter()->execute(command);
        app->GetRouter()->updateIdle();
        QCoreApplication::processEvents();
        const QImage shot = frame()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/mainframe-%1.png").arg(QLatin1String(name))));

        const int mode = frame()->GetViewMode();
        EXPECT_TRUE(shot::VisibleInside(frame()->mainToolBar(), frame()));
        // The panes of the mode fill their places inside the window; the others take no room.
        QWidget* album = frame()->mainSplitter()->GetPane(0, 1);
        const bool albumShown = mode == 1 || mode == 4;
        if (albumShown) EXPECT_TRUE(shot::VisibleInside(album, frame()));
        else EXPECT_TRUE(!album || !album->isVisibleTo(frame()) || album->width() == 0);
        const int rows = mode == 2 ? 2 : mode == 1 ? 0 : 1;
        QList<QRect> panes;
        for (int row = 0; row < rows; ++row) {
            for (QWidget* pane : std::initializer_list<QWidget*>{frame()->treeView(row), frame()->photoList(row)}) {
                EXPECT_TRUE(shot::VisibleInside(pane, frame())) << row;
                panes << shot::rectIn(pane, frame());
            }
        }
        if (albumShown) panes << shot::rectIn(album, frame());
        for (int a = 0; a < panes.size(); ++a)
            for (int b = a + 1; b < panes.size(); ++b) EXPECT_FALSE(panes[a].intersects(panes[b])) << a << " " << b;
        // The tree lies left of its list.
        for (int row = 0; row < rows; ++row)
            EXPECT_LT(shot::rectIn(frame()->treeView(row), frame()).right(), shot::rectIn(frame()->photoList(row), frame()).left());
        // The panes are drawn: each shows its own background at its place, not the frame's. The
        // trees and lists are empty, so their middle is the views' base colour; the album pane
        // draws its desk.
        const QColor frameColour = frame()->palette().color(QPalette::Window);
        for (int k = 0; k < panes.size(); ++k) {
            const QRect middle(panes[k].center() - QPoint(10, 10), QSize(20, 20));
            const bool isAlbum = albumShown && k == panes.size() - 1;
            if (!isAlbum) EXPECT_TRUE(shot::HasColour(shot, middle, frame()->palette().color(QPalette::Base), 8, 0.9)) << "pane " << k;
            const QColor inside = shot.pixelColor(middle.center());
            EXPECT_TRUE(shot::HasColour(shot, middle, inside, 8, 0.9)) << "pane " << k;
            EXPECT_GT(shot::distance(inside.rgb(), frameColour), 8) << "pane " << k << " shows the frame's colour";
        }
    }
}

TEST_F(ViewModes, AutoSaveTickSavesOnlyWhenNothingCoversTheFrame)
{
    doc()->SetAutoSaveEnabled(true);
    doc()->SetAutoSaveInterval(5);
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    frame()->OnAutoSaveTick();
    EXPECT_EQ(doc()->autoSaveCount(), 1);
    EXPECT_EQ(frame()->autoSaveTimerInterval(), 300000);

    // A window of the program open over the frame: no save, try again in a minute.
    QDialog covering(frame());
    covering.show();
    frame()->OnAutoSaveTick();
    EXPECT_EQ(doc()->autoSaveCount(), 1);
    EXPECT_EQ(frame()->autoSaveTimerInterval(), 60000);
    covering.hide();

    doc()->SetBusy(true);
    frame()->OnAutoSaveTick();
    EXPECT_EQ(doc()->autoSaveCount(), 1);
    EXPECT_TRUE(frame()->isAutoSaveTimerRunning());
    doc()->SetBusy(false);
    frame()->OnAutoSaveTick();
    EXPECT_EQ(doc()->autoSaveCount(), 2);
}

TEST_F(ViewModes, PhotoCountPaneIsEmptyInAlbumModeAndCountsInSortingModes)
{
    EXPECT_EQ(frame()->photoCountText(), QString());
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    EXPECT_EQ(frame()->photoCountText(), QString());
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    EXPECT_EQ(frame()->photoCountText(), QStringLiteral(" 0枚(内 未入力写真 0枚) / 下層フォルダ合計 0枚(内 未入力写真 0枚)"));
}

TEST_F(ViewModes, DisabledMainWindowPartsGreyTheMenusAndComeBackByMode)
{
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    frame()->EnableMainWindowParts(0);
    for (int m = CMainFrame::MENU_FILE; m <= CMainFrame::MENU_TOOLS; ++m) EXPECT_FALSE(menuEnabled(m)) << m;
    EXPECT_FALSE(frame()->mainToolBar()->isEnabled());
    EXPECT_FALSE(frame()->sortingSplitter()->isEnabled());
    frame()->EnableMainWindowParts(1);
    EXPECT_TRUE(menuEnabled(CMainFrame::MENU_FILE));
    EXPECT_TRUE(menuEnabled(CMainFrame::MENU_SORTING));
    EXPECT_FALSE(menuEnabled(CMainFrame::MENU_ALBUM));  // one-tier sorting
    EXPECT_TRUE(frame()->mainToolBar()->isEnabled());
}

namespace {
QAction* EntryOf(QMenu* parent, const QString& text)
{
    for (QAction* a : parent->actions())
        if (a->text() == text) return a;
    return nullptr;
}
}  // namespace

TEST_F(ViewModes, LowerSortingSubmenusFollowTheTwoTierMode)
{
    QMenu* sorting = frame()->topMenu(CMainFrame::MENU_SORTING);
    const QStringList lower = {"仕分け編集（下画面）", "写真編集（下画面）"};
    const QStringList upper = {"仕分け編集（上画面）", "写真編集（上画面）"};
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    emit sorting->aboutToShow();
    for (const QString& t : lower) EXPECT_FALSE(EntryOf(sorting, t)->isEnabled()) << t.toStdString();
    for (const QString& t : upper) EXPECT_TRUE(EntryOf(sorting, t)->isEnabled()) << t.toStdString();
    app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER);
    emit sorting->aboutToShow();
    for (const QString& t : lower) EXPECT_TRUE(EntryOf(sorting, t)->isEnabled()) << t.toStdString();

    // The photo sort items follow the pane's tree mode (once the list can sort).
    for (int row = 0; row < 2; ++row) frame()->photoList(row)->onCommand(ID_PHOTO_SORT_PLACE_UPPER, [] {});
    QMenu* upperPhoto = EntryOf(sorting, "写真編集（上画面）")->menu();
    QMenu* order = EntryOf(upperPhoto, "写真の整列")->menu();
    emit order->aboutToShow();
    EXPECT_TRUE(EntryOf(order, "撮影箇所")->isEnabled());
    doc()->SetPaneTreeMode(0, 1);
    emit order->aboutToShow();
    EXPECT_FALSE(EntryOf(order, "撮影箇所")->isEnabled());
    // Tree items act on the tree of their own row.
    app->GetRouter()->execute(ID_TREE_DATE_ADD_LOWER);
    EXPECT_EQ(frame()->treeView(1)->lastCommand(), 32900);
    EXPECT_EQ(frame()->treeView(0)->lastCommand(), 0);
}

namespace {
// The file manager is a shell that writes its arguments into a pipe the test reads: the read
// waits for the started program without any sleep.
class ExplorerBeside : public ViewModes {
protected:
    void SetUp() override
    {
        ViewModes::SetUp();
        fifo = TestEnv::root() + "/args.fifo";
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        CExplorerLauncher::SetFileManager("/bin/sh", {"-c", "printf '%s\\n' \"$@\" > \"$0\"", fifo});
        takeFolder = TestEnv::makeFolder("撮影 フォルダ").chopped(1);
        doc()->SetLastTakePath(takeFolder);
        doc()->SetAlbumModeLayout(1);
        MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    }
    void TearDown() override
    {
        CExplorerLauncher::SetFileManager({});
        ViewModes::TearDown();
    }
    QStringList argumentsReceived()
    {
        QFile f(fifo);
        if (!f.open(QIODevice::ReadOnly)) return {"<no fifo>"};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString fifo, takeFolder;
};
}  // namespace

TEST_F(ExplorerBeside, AlbumModeOpensTheTakeFolderBesideTheWindowAndSortingTakesTheScreenBack)
{
    const QRect work = frame()->screen()->availableGeometry();
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    EXPECT_FALSE(frame()->isMaximized());  // nothing to end before
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    EXPECT_EQ(argumentsReceived(), QStringList{takeFolder});
    EXPECT_FALSE(frame()->isMaximized());
    // The right half of the work area, title bar and borders included (the offscreen screen is
    // narrower than the window's minimum width, which wins).
    EXPECT_EQ(frame()->frameGeometry().topLeft(), QPoint(work.left() + work.width() / 2, work.top()));
    EXPECT_EQ(frame()->frameGeometry().height(), work.height());
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());

    app->GetRouter()->execute(ID_VIEW_SORT_AND_ALBUM);
    EXPECT_TRUE(frame()->isMaximized());
}

TEST_F(ExplorerBeside, AFileManagerThatCannotStartIsReportedAndTheWindowStaysWhole)
{
    CExplorerLauncher::SetFileManager(TestEnv::root() + "/no-such-file-manager");
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("エクスプローラの起動に失敗しました。"));
    EXPECT_TRUE(frame()->isMaximized());
    // Back in a sorting mode nothing was beside the window: it is left as it is.
    frame()->showNormal();
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    EXPECT_FALSE(frame()->isMaximized());
}

TEST_F(ExplorerBeside, ThePreferencesTurnItOnAndOffInAlbumMode)
{
    doc()->SetAlbumModeLayout(0);
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    frame()->showMaximized();
    const auto choose = [this](bool beside) {
        QTimer::singleShot(0, [beside] {
            auto* sheet = qobject_cast<CAPreferenceMain*>(QApplication::activeModalWidget());
            if (!sheet) return;
            (beside ? sheet->basicPage()->explorerBeside() : sheet->basicPage()->albumOnly())->setChecked(true);
            sheet->accept();
        });
        app->GetRouter()->execute(ID_PREFERENCES);
    };
    choose(true);
    EXPECT_EQ(doc()->GetAlbumModeLayout(), 1);
    EXPECT_EQ(argumentsReceived(), QStringList{takeFolder});
    EXPECT_FALSE(frame()->isMaximized());
    choose(false);
    EXPECT_EQ(doc()->GetAlbumModeLayout(), 0);
    EXPECT_TRUE(frame()->isMaximized());
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
}

TEST_F(ViewModes, ASortingModeForAWorkWithoutAChosenSetOffersTheSetListFirst)
{
    doc()->SetWorkTypeSetChosen(false);
    QString shown;
    // The list is closed as soon as it is open; the set counts as chosen whatever it returned.
    QTimer::singleShot(0, [&shown] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dlg->windowTitle();
            dlg->reject();
        }
    });
    ASSERT_TRUE(app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER));
    EXPECT_EQ(shown, QStringLiteral("工種セット一覧"));
    EXPECT_TRUE(doc()->IsWorkTypeSetChosen());
    EXPECT_EQ(frame()->GetViewMode(), 3);
    // Chosen: the next switch asks nothing.
    shown.clear();
    QTimer::singleShot(0, [&shown] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dlg->windowTitle();
            dlg->reject();
        }
    });
    ASSERT_TRUE(app->GetRouter()->execute(ID_VIEW_SORT_TWO_TIER));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, QString());
}

namespace {
// The program folder lists the work's standard as a building-works one before the start.
class ViewModesBuildingWorks : public ViewModes {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestEnv::listBuildingWorksStandards({2}));
        ViewModes::SetUp();
    }
};
}  // namespace

// A building-works work files by its own work-type tree: its first sorting view shows that tree
// in both panes and asks for no set; a civil work's standard is not on the list.
TEST_F(ViewModesBuildingWorks, TheFirstSortingViewShowsTheWorkTypeTreeWithoutTheSetList)
{
    doc()->SetWorkTypeSetChosen(false);
    doc()->SetStandardId(2);
    ASSERT_TRUE(doc()->IsKnownStandard());
    OnShown<CWorkTypeSetListDlg> setList([](CWorkTypeSetListDlg* list) { list->reject(); });
    ASSERT_TRUE(app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame()->GetViewMode(), 3);
    EXPECT_EQ(setList.count, 0);
    EXPECT_TRUE(doc()->IsWorkTypeSetChosen());
    EXPECT_EQ(doc()->GetPaneTreeModeOf(0), 3);
    EXPECT_EQ(doc()->GetPaneTreeModeOf(1), 3);

    // Another standard, not listed: the list of sets comes first.
    ASSERT_TRUE(app->GetRouter()->execute(ID_VIEW_ALBUM_MODE));
    doc()->SetWorkTypeSetChosen(false);
    doc()->SetStandardId(1);
    ASSERT_TRUE(app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(setList.count, 1);
}
