/*
 * Checks where the main window and its tool bar open, and what closing the window writes to the
 * registry for the next start. The rectangle fitting is tested directly on CMainFrame, while the
 * fixture tests go through a started application and read the frame's geometry. Stored values have
 * to be in the registry before start(), because the window is placed during it. Tests that reopen
 * the window replace app with a new object and start again, so the registry carries the state from
 * one run to the next.
 */
#include "apptestfixture.h"
#include "registry.h"
#include "registrysettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

namespace {
const QString kKey = QStringLiteral("SOFTWARE\\Duvudivi\\Rovezeru\\Position");

// ASSERT_TRUE returns from this helper only, so a failed open is recorded but the calling test
// runs on. Values not named in the list stay in the key as they were.
void StoreValues(const QList<std::pair<const char*, qint32>>& values)
{
    RegistryKey key;
    ASSERT_TRUE(key.open("HKEY_CURRENT_USER", kKey, true));
    for (const auto& [name, v] : values) key.setDword(QString::fromLatin1(name), quint32(v));
}
}  // namespace

TEST(WindowPlacement, StoredRectangleIsFittedIntoTheWorkArea)
{
    const QRect work(0, 0, 1000, 700);
    struct Case {
        const char* name;
        QRect stored;
        QRect expected;
    };
    // A size larger than the work area is cut to it, and the position is shifted until the edges
    // lie inside. Partly below: 500 + 400 = 900 passes 700, so the top becomes 700 - 400 = 300.
    // Wider and left: the width 1200 becomes 1000, which leaves 0 as the one possible left edge.
    const Case cases[] = {
        {"inside", QRect(10, 20, 500, 400), QRect(10, 20, 500, 400)},
        {"partly below", QRect(10, 500, 500, 400), QRect(10, 300, 500, 400)},
        {"taller than the work area", QRect(10, 100, 500, 900), QRect(10, 0, 500, 700)},
        {"negative left edge", QRect(-50, 20, 500, 400), QRect(0, 20, 500, 400)},
        {"wider and left of it", QRect(-50, 20, 1200, 400), QRect(0, 20, 1000, 400)},
        {"right of it", QRect(900, 20, 500, 400), QRect(500, 20, 500, 400)},
    };
    for (const Case& c : cases) EXPECT_EQ(CMainFrame::FitToWorkArea(c.stored, work), c.expected) << c.name;
    // A work area that does not start at the origin.
    EXPECT_EQ(CMainFrame::FitToWorkArea(QRect(0, 0, 300, 200), QRect(100, 50, 800, 600)), QRect(100, 50, 300, 200));
}

using PlacementAtStart = StartedApp;

TEST_F(PlacementAtStart, FourValuesAreNotAPlacement)
{
    // MainShowCmd is absent, and without it the other four are ignored.
    StoreValues({{"MainPosTop", 10}, {"MainPosLeft", 20}, {"MainPosBottom", 310}, {"MainPosRight", 420}});
    ASSERT_TRUE(start());
    // The window, its title bar and borders included, covers the work area.
    EXPECT_EQ(frame()->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_FALSE(frame()->isMaximized());
}

TEST_F(PlacementAtStart, AllFiveValuesPlaceTheWindow)
{
    // Right and bottom are exclusive edges: 620 - 20 = 600 wide and 560 - 10 = 550 high.
    StoreValues({{"MainPosTop", 10}, {"MainPosLeft", 20}, {"MainPosBottom", 560}, {"MainPosRight", 620}, {"MainShowCmd", 0}});
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->frameGeometry(), QRect(20, 10, 600, 550));
    EXPECT_FALSE(frame()->isMaximized());
}

TEST_F(PlacementAtStart, StoredShowStateOpensMaximised)
{
    StoreValues({{"MainPosTop", 10}, {"MainPosLeft", 20}, {"MainPosBottom", 510}, {"MainPosRight", 620}, {"MainShowCmd", 1}});
    ASSERT_TRUE(start());
    // The window state is a set of flags, so only the maximised bit is tested.
    EXPECT_TRUE(frame()->windowState() & Qt::WindowMaximized);
}

TEST_F(PlacementAtStart, ClosingStoresThePlacementForTheNextStart)
{
    ASSERT_TRUE(start());
    // The window rectangle is stored, title bar and borders included.
    frame()->move(30, 40);
    // move() places the outer frame but resize() sets the inner size, so the margins are taken off
    // to make the frame 500 by 520.
    frame()->resize(QSize(500, 520).shrunkBy(frame()->windowFrameMargins()));
    ASSERT_EQ(frame()->frameGeometry(), QRect(30, 40, 500, 520));
    ASSERT_TRUE(frame()->close());
    RegistryKey key;
    ASSERT_TRUE(key.open("HKEY_CURRENT_USER", kKey, false));
    EXPECT_EQ(key.query("MainPosLeft")->dword, 30u);
    EXPECT_EQ(key.query("MainPosTop")->dword, 40u);
    // 30 + 500 = 530, one more than QRect::right() would give.
    EXPECT_EQ(key.query("MainPosRight")->dword, 530u);
    EXPECT_EQ(key.query("MainPosBottom")->dword, 560u);
    EXPECT_EQ(key.query("MainShowCmd")->dword, 0u);

    app = std::make_unique<CVidavuApp>();
    app->GetRouter()->installEventFilter(&catcher);
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->frameGeometry(), QRect(30, 40, 500, 520));
}

TEST_F(PlacementAtStart, CloseIsIgnoredWhileTheMainWindowPartsAreDisabled)
{
    ASSERT_TRUE(start());
    frame()->EnableMainWindowParts(0);
    EXPECT_FALSE(frame()->close());
    RegistryKey key;
    // Opened without the create flag, a missing key makes open() fail, which shows that the
    // refused close stored nothing.
    EXPECT_FALSE(key.open("HKEY_CURRENT_USER", kKey, false));
    frame()->EnableMainWindowParts(1);
    EXPECT_TRUE(frame()->close());
}

TEST_F(PlacementAtStart, ClosingStoresTheToolBarAndLastTakeFolderForTheNextStart)
{
    ASSERT_TRUE(start());
    frame()->addToolBar(Qt::LeftToolBarArea, frame()->mainToolBar());
    doc()->SetLastTakePath(QStringLiteral("/現場/写真"));
    ASSERT_TRUE(frame()->close());

    // These start values differ from the expected ones, so a load that returns 1 without filling
    // them in is noticed.
    bool floating = true;
    quint32 style = 0;
    QRect rect;
    ASSERT_EQ(CRegistrySettings().LoadToolBarPosition(&floating, &style, &rect), 1);
    EXPECT_FALSE(floating);
    EXPECT_EQ(style, quint32(CMainFrame::TOOLBAR_ALIGN_LEFT));
    EXPECT_FALSE(rect.isEmpty());
    EXPECT_EQ(CRegistrySettings().LoadLastTakePath(), QStringLiteral("/現場/写真"));

    app->ExitInstance();
    app = std::make_unique<CVidavuApp>();
    app->GetRouter()->installEventFilter(&catcher);
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->toolBarArea(frame()->mainToolBar()), Qt::LeftToolBarArea);
    EXPECT_EQ(doc()->GetLastTakePath(), QStringLiteral("/現場/写真"));
}

TEST_F(PlacementAtStart, ToolBarPlacementCountsOnlyWithAllSixValues)
{
    const struct {
        const char* name;
        QList<std::pair<const char*, qint32>> values;
        Qt::ToolBarArea area;
    } cases[] = {
        {"all six, bottom", {{"ToolFloatFlg", 0}, {"ToolStyle", 0x8000}, {"ToolPosTop", 700}, {"ToolPosLeft", 0},
                             {"ToolPosBottom", 760}, {"ToolPosRight", 900}}, Qt::BottomToolBarArea},
        {"left floating docks again on its side", {{"ToolFloatFlg", 1}, {"ToolStyle", 0x1000}, {"ToolPosTop", 300},
                                                   {"ToolPosLeft", 400}, {"ToolPosBottom", 900}, {"ToolPosRight", 460}},
         Qt::LeftToolBarArea},
        {"five of six", {{"ToolFloatFlg", 0}, {"ToolStyle", 0x4000}, {"ToolPosTop", 0}, {"ToolPosLeft", 0},
                         {"ToolPosBottom", 700}}, Qt::TopToolBarArea},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryKey key;
        ASSERT_TRUE(key.open("HKEY_CURRENT_USER", kKey, true));
        // Values of the previous round must go first. Otherwise the last case would find the
        // ToolPosRight of 460 left by the case before it and count as complete.
        for (const char* name : {"ToolFloatFlg", "ToolStyle", "ToolPosTop", "ToolPosLeft", "ToolPosBottom", "ToolPosRight"})
            key.remove(QString::fromLatin1(name));
        StoreValues(c.values);
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
        ASSERT_TRUE(start());
        EXPECT_EQ(frame()->toolBarArea(frame()->mainToolBar()), c.area);
        EXPECT_FALSE(frame()->mainToolBar()->isFloating());
        app->ExitInstance();
    }
}
