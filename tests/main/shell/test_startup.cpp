#include "apptestfixture.h"
#include "commandids.h"
#include "editmodeselectdlg.h"
#include "messagebox.h"
#include "registry.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QFile>
#include <QTimer>
#include <QMenuBar>
#include <QToolBar>

using StartUp = StartedApp;

TEST_F(StartUp, WithoutLaunchPathShowsTheWindowAndPostsNewAlbum)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("デジタルペルシモ"));
    EXPECT_EQ(catcher.commands, (QList<int>{ID_NEW_ALBUM}));
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(frame()->GetViewMode(), 0);
}

TEST_F(StartUp, LaunchPathThatCannotConnectEndsWithItsMessage)
{
    // "/new" and friends are launch paths like any other.
    for (const QString& arg : {QStringLiteral("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\Book1"), QStringLiteral("/new")}) {
        SCOPED_TRACE(arg.toStdString());
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
        catcher.commands.clear();
        MessageBoxScript::clearShown();
        EXPECT_FALSE(start({QStringLiteral("Rovezeru"), arg}));
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("サーバーとの接続に失敗しました。"));
        EXPECT_TRUE(catcher.commands.isEmpty());
        EXPECT_EQ(app->GetLaunchPath(), arg);
        EXPECT_EQ(app->ExitInstance(), 0);
    }
}

TEST_F(StartUp, FoldersFollowTheProgramFolder)
{
    const QString p = TestEnv::programFolder();
    EXPECT_EQ(app->GetTemplateFolder(), p + "/Template");
    EXPECT_EQ(app->GetXmlTreeUserFolder(), p + "/XML/Tree/User");
    EXPECT_EQ(app->GetXmlViewerFolder(), QDir::cleanPath(p + "/../XMLViewer"));
}

namespace {
QStringList TitlesOf(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) list << a->text();
    return list;
}
QAction* ItemWithText(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* found = ItemWithText(a->menu(), text)) return found;
    }
    return nullptr;
}
}  // namespace

TEST_F(StartUp, MenusCarryTheirTextsAndCommandsOfMissingPartsAreGreyed)
{
    ASSERT_TRUE(start());
    QStringList tops;
    for (QAction* a : frame()->menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"ファイル(&F)", "仕分け", "アルバム", "表示", "ツール", "ヘルプ(&H)"}));
    EXPECT_EQ(TitlesOf(frame()->topMenu(CMainFrame::MENU_VIEW)),
              (QStringList{"仕分け１段モード", "仕分け２段モード", "仕分け＋アルバムモード", "アルバムモード"}));

    struct Case {
        int menu;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {CMainFrame::MENU_FILE, "納品物作成(&W)...", false},
        {CMainFrame::MENU_FILE, "終了(&X)", true},
        {CMainFrame::MENU_SORTING, "撮影日付の追加...", false},
        {CMainFrame::MENU_SORTING, "中", true},
        {CMainFrame::MENU_ALBUM, "削除(&D)\tDel", false},
        {CMainFrame::MENU_ALBUM, "日付貼り付け(&D)", true},
        {CMainFrame::MENU_VIEW, "仕分け＋アルバムモード", true},
        {CMainFrame::MENU_TOOLS, "DiskDesigner連動(&D)..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QMenu* menu = frame()->topMenu(c.menu);
        emit menu->aboutToShow();
        QAction* item = ItemWithText(menu, QString::fromUtf8(c.text));
        ASSERT_NE(item, nullptr);
        if (QMenu* parent = qobject_cast<QMenu*>(item->parent()); parent && parent != menu) emit parent->aboutToShow();
        EXPECT_EQ(item->isEnabled(), c.enabled);
    }
    // The zoz link is not installed: neither its menu item nor its button is offered.
    EXPECT_EQ(ItemWithText(frame()->topMenu(CMainFrame::MENU_SORTING), "zoz連携..."), nullptr);
    QStringList buttons;
    for (QAction* a : frame()->mainToolBar()->actions())
        if (!a->isSeparator()) buttons << a->text();
    EXPECT_EQ(buttons, (QStringList{" 保   存", " 印   刷", "電子納品", "画像取込", "仕分け1段", "仕分け2段", "同時編集", "アルバム",
                                    "ｱﾙﾊﾞﾑ切替", " 終   了"}));
}

TEST_F(StartUp, PasteDateOptionToggleIsStoredInTheProfile)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->GetPasteDate(), 0);
    app->GetRouter()->execute(ID_PASTE_DATE);
    EXPECT_EQ(GetProfileSetting("土木ペルシモ設定値", "Vidavu", "日付貼り付け"), "TRUE");
    app->GetRouter()->execute(ID_PASTE_DATE);
    EXPECT_EQ(GetProfileSetting("土木ペルシモ設定値", "Vidavu", "日付貼り付け"), "FALSE");
}

TEST(LaunchPath, WorkFolderIsReadUnderTheLaunchPathsKey)
{
    RegistryKey key;
    ASSERT_TRUE(key.open("HKEY_CURRENT_USER", "Software\\Duvudivi\\Menu\\Book1", true));
    key.setString("WorkFolderPath", "/home/user/工事/作業");
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\Book1\\\\", "WorkFolderPath"),
              QStringLiteral("/home/user/工事/作業"));
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\Book2", "WorkFolderPath"), QString());
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("/new", "WorkFolderPath"), QString());
}

TEST_F(StartUp, NewAlbumAsksForTheEditModeAndOpensTheChosenMode)
{
    ASSERT_TRUE(start());
    doc()->SetAlbumCreated(true);
    app->GetRouter()->removeEventFilter(&catcher);
    // Answer the edit-mode choice once it is open.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CEditModeSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("編集モードの選択"));
        dlg->done(CEditModeSelectDlg::IDC_START_SORTING);
    });
    app->GetRouter()->execute(ID_NEW_ALBUM);
    EXPECT_EQ(app->IsEditModeChosen(), 0);
    QCoreApplication::sendPostedEvents(app->GetRouter());
    EXPECT_EQ(frame()->GetViewMode(), 3);

    // Cancelled: nothing is opened.
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->reject();
    });
    app->GetRouter()->execute(ID_NEW_ALBUM);
    QCoreApplication::sendPostedEvents(app->GetRouter());
    EXPECT_EQ(frame()->GetViewMode(), 3);
    EXPECT_EQ(app->IsEditModeChosen(), 0);
}

TEST_F(StartUp, ReadOnlyModeSwapsTheToolbarAndGreysTheSortingMenu)
{
    ASSERT_TRUE(start());
    app->SetReadOnlyMode(1);
    QList<int> commands;
    QStringList texts;
    for (QAction* a : frame()->mainToolBar()->actions())
        if (!a->isSeparator()) {
            commands << CommandRouter::idOf(a);
            texts << a->text();
        }
    EXPECT_EQ(commands, (QList<int>{ID_FILE_OPEN, ID_FILE_PRINT, 57634, 32798, 32799, 32794, 32795, ID_ZOOM_MODE, 32797}));
    // Texts go only to the commands they name: the print button keeps its own.
    EXPECT_EQ(texts.value(1), QStringLiteral(" 印   刷"));
    EXPECT_FALSE(frame()->topMenu(CMainFrame::MENU_SORTING)->menuAction()->isEnabled());
    QMenu* album = frame()->topMenu(CMainFrame::MENU_ALBUM);
    emit album->aboutToShow();
    QAction* pasteDate = ItemWithText(album, "日付貼り付け(&D)");
    ASSERT_NE(pasteDate, nullptr);
    emit qobject_cast<QMenu*>(pasteDate->parent())->aboutToShow();
    EXPECT_FALSE(pasteDate->isEnabled());

    app->SetReadOnlyMode(0);
    EXPECT_EQ(CommandRouter::idOf(frame()->mainToolBar()->actions().value(0)), ID_FILE_SAVE);
    EXPECT_TRUE(frame()->topMenu(CMainFrame::MENU_SORTING)->menuAction()->isEnabled());
}

TEST_F(StartUp, LastUsedAlbumsAreSeededOnceAndMissingRecentAlbumsDropOut)
{
    const QString profile = QStringLiteral("土木ペルシモ設定値");
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath1", TestEnv::root() + "/gone1.zaz");
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath2", TestEnv::root() + "/gone2.zaz");
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath3", TestEnv::root() + "/gone3.zaz");
    ASSERT_TRUE(start());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(GetProfileSetting(profile, "LastUsedAlbum", "ZazPath1"), documents);

    // Case does not matter; the entries after it move up.
    app->RemoveFromRecentAlbumList(TestEnv::root() + "/GONE2.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath1"), TestEnv::root() + "/gone1.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath2"), TestEnv::root() + "/gone3.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath3"), QString());
    // An existing file stays listed.
    QFile(TestEnv::root() + "/gone1.zaz").open(QIODevice::WriteOnly);
    app->RemoveFromRecentAlbumList(TestEnv::root() + "/gone1.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath1"), TestEnv::root() + "/gone1.zaz");
}
