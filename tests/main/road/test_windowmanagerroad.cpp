// The main window and the detail screen under a reparenting window manager that frames them (run
// by tests/support/run-on-openbox.sh at two screen sizes): at the first start, at a start on the
// stored position and after a close, each frame, title bar and close box included, is whole on the
// screen. Without a window manager there is no frame to check: the suite is skipped.
#include "roadfixture.h"

#include "asplittercustom.h"
#include "registrysettings.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace road;

namespace {
class WindowManagerRoad : public StartedSampleWork {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("RZ_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "needs a window manager (tests/support/run-on-openbox.sh)";
        StartedSampleWork::SetUp();
    }
    // The window once the window manager has framed it (it tells the frame's size after the
    // window is shown) and the placement has answered: its frame inside the work area, within
    // the wait's time.
    static bool framedInside(QWidget* w, const QRect& work)
    {
        if (!QTest::qWaitForWindowExposed(w)) return false;
        return QTest::qWaitFor([&] { return w->windowHandle()->frameMargins().top() > 0 && work.contains(w->frameGeometry()); }, 20000);
    }
    static std::string where(QWidget* w)
    {
        const QRect f = w->frameGeometry();
        const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
        return QStringLiteral("frame %1x%2 at %3,%4, margins %5 %6 %7 %8")
            .arg(f.width())
            .arg(f.height())
            .arg(f.x())
            .arg(f.y())
            .arg(m.left())
            .arg(m.top())
            .arg(m.right())
            .arg(m.bottom())
            .toStdString();
    }
    // The one-tier sorting view once the window manager framed the window: the photo list beside
    // the tree, at least as wide as it, with its first photos drawn (empty: so it is).
    std::string listBesideTree(const QString& shot)
    {
        if (frame()->GetViewMode() != 3) return "the view mode is " + std::to_string(frame()->GetViewMode());
        CATreeView* tree = frame()->treeView(0);
        CAPhotoViewEx* list = frame()->photoList(0);
        if (!tree || !list) return "no sorting pane";
        const auto beside = [&] {
            const QRect t = tree->geometry(), l = list->geometry();
            return tree->isVisible() && list->isVisible() && t.right() < l.left() && l.width() >= t.width() && t.width() >= 100 &&
                   l.right() >= frame()->centralWidget()->width() - 10;
        };
        // The list is drawn once it is shown: wait for its first rows' small images.
        const auto drawn = [&] {
            if (list->count() == 0) return false;
            for (int r = 0; r < qMin(3, list->count()); ++r)
                if (list->GetRowBitmap(r) != 1) return false;
            return true;
        };
        // What did not come is said below, with what stood instead.
        static_cast<void>(QTest::qWaitFor([&] { return beside() && drawn(); }, 20000));
        screenshot(shot);
        const std::string where = QStringLiteral("tree %1 wide, list %2 wide at %3, window %4 wide, %5 photos, the first drawn %6")
                                      .arg(tree->width())
                                      .arg(list->width())
                                      .arg(list->x())
                                      .arg(frame()->width())
                                      .arg(list->count())
                                      .arg(list->count() ? list->GetRowBitmap(0) : 0)
                                      .toStdString();
        if (!beside()) return "not beside: " + where;
        if (!drawn()) return "no photos drawn: " + where;
        return {};
    }
    CASplitterCustom* sortingSplitter() const { return frame()->findChild<CASplitterCustom*>(QStringLiteral("SortingSplitter")); }
    // The program closed with its window's close box and started again, framed on the screen.
    void closeAndStartAgain(const QRect& work)
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        frame()->close();
        settle();
        endProgram();
        ASSERT_NO_FATAL_FAILURE(startAgain());
        ASSERT_TRUE(framedInside(frame(), work)) << where(frame());
    }
    static void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        const QSize size = QGuiApplication::primaryScreen()->size();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(RZ_SCREENSHOT_DIR "/") + name
                                                             + QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height()));
    }
};
}  // namespace

TEST_F(WindowManagerRoad, TheMainWindowAndTheDetailScreenAreWholeOnTheScreen)
{
    const QRect work = frame()->screen()->availableGeometry();
    // The first start: the whole work area.
    ASSERT_TRUE(framedInside(frame(), work)) << where(frame());
    EXPECT_EQ(frame()->frameGeometry(), work) << where(frame());
    screenshot(QStringLiteral("wm-first-start"));

    // The detail screen of the first photo, opened by a double click on it.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    bool inside = false;
    std::string detail;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        inside = framedInside(&screen, work);
        detail = where(&screen);
        screenshot(QStringLiteral("wm-detail-screen"));
    }));
    EXPECT_TRUE(inside) << detail;

    // A close stores the frame on the screen, and the next start puts it there.
    watchdog.arm(QStringLiteral("exit"), 60);
    frame()->close();
    settle();
    endProgram();
    QRect stored;
    bool maximized = false;
    ASSERT_TRUE(CRegistrySettings().LoadMainWindowPosition(&stored, &maximized));
    EXPECT_TRUE(work.contains(stored)) << stored.x() << "," << stored.y() << " " << stored.width() << "x" << stored.height();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(framedInside(frame(), work)) << where(frame());
    EXPECT_EQ(frame()->frameGeometry(), work) << where(frame());

    // A stored position inside the screen is kept, frame and all.
    watchdog.arm(QStringLiteral("exit"), 60);
    frame()->close();
    settle();
    endProgram();
    const QRect smaller(work.left() + 20, work.top() + 10, work.width() * 3 / 4, work.height() * 3 / 4);
    CRegistrySettings().SaveMainWindowPosition(smaller, false);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(framedInside(frame(), work)) << where(frame());
    EXPECT_EQ(frame()->frameGeometry(), smaller) << where(frame());
    screenshot(QStringLiteral("wm-stored-position"));
}

// 出来形貼り付け設定, opened from the detail screen's 出来形 menu: framed on the screen, its title bar
// wide enough for the whole caption beside the bar's icon and buttons.
TEST_F(WindowManagerRoad, TheAsBuiltPasteSettingsAreFramedWide)
{
    const QRect work = frame()->screen()->availableGeometry();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    bool framed = false, wide = false;
    std::string at;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QPushButton* asBuilt = nullptr;
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("出来形")) asBuilt = b;
        ASSERT_TRUE(asBuilt);
        QTest::mouseClick(asBuilt, Qt::LeftButton);
        QMenu* menu = screen.findChild<QMenu*>(QStringLiteral("156"));
        ASSERT_TRUE(menu);
        QAction* settings = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("出来形貼り付け設定(&S)...")) settings = a;
        ASSERT_TRUE(settings);
        dialogs.handler = [&](QDialog* d) {
            if (d->windowTitle() != QStringLiteral("出来形貼り付け設定")) return false;
            framed = framedInside(d, work);
            at = where(d);
            wide = d->frameGeometry().width() >= captionRoom(d->windowTitle());
            const QRect f = d->frameGeometry();
            QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
            QGuiApplication::primaryScreen()
                ->grabWindow(0, f.x(), f.y(), f.width(), f.height())
                .save(QStringLiteral(RZ_SCREENSHOT_DIR "/wm-asbuilt-paste-settings.png"));
            d->reject();
            return true;
        };
        menu->hide();
        settings->trigger();
        settle();
        dialogs.handler = {};
    }));
    EXPECT_TRUE(framed) << at;
    EXPECT_TRUE(wide) << at;
}

// The README's first start on the sample (fresh settings) under the window manager: the one-tier
// sorting view shows the photo list beside the tree, its photos drawn; so does a start after the
// two-tier view was shown, and a bar the user dragged between tree and list stays where it was
// put across starts.
TEST_F(WindowManagerRoad, TheSortingViewShowsThePhotosBesideTheTreeAtEveryStart)
{
    const QRect work = frame()->screen()->availableGeometry();
    ASSERT_TRUE(framedInside(frame(), work)) << where(frame());
    EXPECT_EQ(listBesideTree(QStringLiteral("wm-sorting-first-start")), "");

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_TWO_TIER));
    ASSERT_NO_FATAL_FAILURE(closeAndStartAgain(work));
    if (frame()->GetViewMode() != 3) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    EXPECT_EQ(listBesideTree(QStringLiteral("wm-sorting-after-two-tier")), "");
    ASSERT_NO_FATAL_FAILURE(closeAndStartAgain(work));
    EXPECT_EQ(listBesideTree(QStringLiteral("wm-sorting-second-start")), "");

    // The bar between tree and list dragged with the mouse to a place of the user's.
    CASplitterCustom* splitter = sortingSplitter();
    ASSERT_TRUE(splitter);
    QWidget* bar = splitter->childAt(splitter->columnWidth(0) + CASplitterCustom::kBarSize / 2, splitter->height() / 2);
    ASSERT_TRUE(bar && bar != frame()->treeView(0) && bar != frame()->photoList(0));
    const int wanted = splitter->width() * 2 / 5;
    const QPoint grip(CASplitterCustom::kBarSize / 2, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint((wanted - splitter->columnWidth(0)) / 2, 0));
    QTest::mouseMove(bar, grip + QPoint(wanted - splitter->columnWidth(0), 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(wanted - splitter->columnWidth(0), 0));
    settle();
    ASSERT_NEAR(splitter->columnWidth(0), wanted, 4);
    ASSERT_NO_FATAL_FAILURE(closeAndStartAgain(work));
    EXPECT_EQ(listBesideTree(QStringLiteral("wm-sorting-user-bar")), "");
    ASSERT_TRUE(sortingSplitter());
    EXPECT_NEAR(sortingSplitter()->columnWidth(0), wanted, 8);
}
