/*
 * Starts the application against a launcher server folder prepared by the test, then checks what
 * the start read, showed and posted. Most of the tests arrange books and launcher entries or
 * profile values, call start(), and compare the observed launcher calls, the scripted message
 * boxes and the commands caught at the router. Later tests drive the started main window: its
 * menus, toolbar, read-only state and the chain of dialogs behind a new album. Server state, the
 * command catcher and the message box script outlive a single application object, so loops that
 * start several applications reset them between cases.
 */
#include "albumdatabase.h"
#include "apptestfixture.h"
#include "commandids.h"
#include "standardselectdlg.h"
#include "editmodeselectdlg.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "onshown.h"
#include "registry.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "testenv.h"
#include "worktypesetlistdlg.h"
#include "worktypeselectdlg.h"
#include "checktreectrl.h"
#include "mtreectrl.h"
#include "atreeview.h"
#include "vidavuframe.h"
#include "zave.h"
#include "zavelocalbook.h"
#include "zaveserver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <utility>
#include <QMenu>
#include <QStandardPaths>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <QPushButton>
#include <QComboBox>
#include <QTreeWidgetItemIterator>
#include <QMenuBar>
#include <QToolBar>

using StartUp = StartedApp;

namespace {
// Follows the quoted product name in the conversion question, so a test builds the expected
// beginning as product plus this tail.
const QString kNewAlbumQuestionTail = QStringLiteral("のデータを「デジタルペルシモ」用にコンバートします。\n");

// The launcher-library calls the application makes, by ordinal.
class ZaVECalls {
public:
    // The observer belongs to the application class, not to one object, so recording goes on when
    // a test replaces app after creating this recorder.
    ZaVECalls()
    {
        CVidavuApp::SetZaVECallObserver([this](int ordinal, int) { ordinals.append(ordinal); });
    }
    // The observer holds a pointer to this object, so it must be removed before the object is
    // gone.
    ~ZaVECalls() { CVidavuApp::SetZaVECallObserver({}); }
    // Hands over the calls and empties the list, so each take() covers only what happened since
    // the one before.
    QList<int> take() { return std::exchange(ordinals, {}); }
    QList<int> ordinals;
};

// The test's server folder, opened for arranging its state.
struct Server {
    ZaVEServer server;
    // EXPECT is used because a fatal assertion returns from its function, which a constructor does
    // not allow.
    Server() { EXPECT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok); }
    ZaVEBook book(const QString& name)
    {
        const auto b = server.bookByName(name);
        EXPECT_TRUE(b.has_value()) << name.toStdString();
        // An unknown name yields a default book, so the test is marked as failed but runs on
        // instead of reading an empty optional.
        return b.value_or(ZaVEBook());
    }
    // Answers the id of the book's first launcher entry, or that of a default entry when the book
    // has none.
    qint64 entryOf(const ZaVEBook& b) { return server.entriesOfBook(b.id).value(0).id; }
    QString sharedFolder(const ZaVEBook& b) { return server.absolute(b.folder) + QStringLiteral("/shared"); }
};

// Makes a book with its launcher entry and answers the launch path, the argument the application
// is started with. Unlike entries added by hand through the server, such a book carries the values
// a start reads, so tests of a single failure begin here and spoil one value.
QString MakeBook(const QString& name, qint32 sizeMb = 0)
{
    ZaVELocalBookRequest request;
    request.serverRoot = TestEnv::serverFolder();
    request.bookName = name;
    request.sizeMb = sizeMb;
    const ZaVELocalBookResult made = ZaVEMakeLocalBook(request);
    EXPECT_TRUE(made.ok) << made.error.toStdString();
    return made.launchPath;
}

void WriteFile(const QString& path)
{
    // The parent folders are made first, since opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The file stays empty, as only its presence matters to the tests. A failed open leaves this
    // helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

// Follows the plain successful start from connection to end. It gives the full order of launcher
// calls, which the failure cases further down cut short at one step each.
TEST_F(StartUp, NewBookConnectsReadsTheLaunchValuesAndPostsNewAlbum)
{
    ZaVECalls calls;
    ASSERT_TRUE(start());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("デジタルペルシモ"));
    EXPECT_EQ(catcher.commands, (QList<int>{ID_NEW_ALBUM}));
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(frame()->GetViewMode(), 0);
    // The registry data is read twice: first for BookDBName, which the size query needs, and then
    // for AppLaunchParam. The shared folder is opened last.
    EXPECT_EQ(calls.take(), (QList<int>{ZAVE_ORD_SET_MENU_REG_PATH, ZAVE_ORD_GET_REG_DATA, ZAVE_ORD_GET_BOOK_DB_SIZE,
                                        ZAVE_ORD_GET_REG_DATA, ZAVE_ORD_OPEN_SHARED_FOLDER}));

    Server server;
    const ZaVEBook book = server.book(QStringLiteral("工事A"));
    EXPECT_EQ(app->GetLaunchPath(), launchPath);
    // Checked apart from the comparison below, which two empty names would also satisfy.
    EXPECT_FALSE(app->GetBookDbName().isEmpty());
    EXPECT_EQ(app->GetBookDbName(), book.dbName);
    EXPECT_EQ(app->GetBookDbSize(), 0);
    EXPECT_EQ(app->GetLaunchParam(), QString());
    EXPECT_EQ(app->GetSharedFolder(), server.sharedFolder(book));
    EXPECT_EQ(app->GetWorkFolder(), server.server.absolute(book.folder) + QStringLiteral("/work"));
    EXPECT_TRUE(doc()->GetPathName().isEmpty());

    // The end closes the shared folder that was opened, then the connection.
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(calls.take(), (QList<int>{ZAVE_ORD_CLOSE_SHARED_FOLDER, ZAVE_ORD_END}));
    QString value;
    // After the end there is no connection to read from, so the same value that the start could
    // read now answers 0.
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("BookDBName"), value), 0);
    // A second end has no folder left to close.
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(calls.take(), (QList<int>{ZAVE_ORD_END}));
}

TEST_F(StartUp, TheSharedFoldersDriveKeepsTheFreeSpaceReserveWhileTheBookIsOpen)
{
    ASSERT_TRUE(start());
    const QString shared = app->GetSharedFolder();
    ASSERT_FALSE(shared.isEmpty());
    // Two volumes: the server's, which holds the shared folder, and the system's elsewhere.
    const QString serverRoot = TestEnv::serverFolder();
    // The volume is told by the path alone, so the album and the shared folder count as one drive
    // because both lie below the server folder. Each volume reports the reserve plus 500 bytes
    // free.
    SetDiskSpaceQuery([serverRoot](const QString& path) {
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = path.startsWith(serverRoot) ? QStringLiteral("server") : QStringLiteral("system");
        d.bytesTotal = 4 * kFreeSpaceReserve;
        d.bytesFree = d.bytesAvailable = kFreeSpaceReserve + 500;
        d.clusterSize = 4096;
        return d;
    });
    const CFilePath album(serverRoot + QStringLiteral("/albums/new"));
    // While the book is open the reserve is held back: (reserve + 500) - reserve - 100 = 400.
    EXPECT_EQ(GetUsableFreeSpace(album, 100, false), 400);
    // Once the book is closed no shared folder is open: the whole free space counts.
    app->ExitInstance();
    EXPECT_EQ(GetUsableFreeSpace(album, 100, false), kFreeSpaceReserve + 400);
    // The query is set globally, so the made-up volumes have to be taken away before other tests
    // run.
    SetDiskSpaceQuery({});
}

TEST_F(StartUp, BookSizeIsKeptInBytesAsASigned64BitNumber)
{
    // The library takes megabytes as a 32-bit number while the application keeps bytes. 4096 MB is
    // 4294967296 bytes, one more than 32 bits can hold. The casts widen before multiplying, so the
    // expected figures do not overflow either.
    const struct {
        const char* book;
        qint32 sizeMb;
        qint64 bytes;
    } cases[] = {
        {"小", 1, 1048576},
        {"4GB", 4096, qint64(4096) * 1048576},  // beyond 32 bits
        {"最大", 0x7fffffff, qint64(0x7fffffff) * 1048576},
        {"負", -1, -1048576},                    // the library's figure is signed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        const QString path = MakeBook(QString::fromUtf8(c.book), c.sizeMb);
        // A new application brings a new router, so the catcher has to be installed again for each
        // case. The assignment builds the new object before it destroys the old one.
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
        ASSERT_TRUE(start({QStringLiteral("Rovezeru"), path}));
        EXPECT_EQ(app->GetBookDbSize(), c.bytes);
        app->ExitInstance();
    }
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
}

// The cases run in order on one server folder and get one step further through the start as they
// go, so the expected call list ends with the step that failed. A case that destroys server state
// must stand after those that still need it.
TEST_F(StartUp, EachLauncherFailureShowsItsMessageAndEndsCleanly)
{
    const QString unknown = QStringLiteral("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\NoBook\\Rovezeru");
    // Each case arranges the server and answers the arguments to start with.
    const struct Case {
        const char* name;
        std::function<QStringList()> arrange;
        const char* message;
        // Calls expected up to and including the failing one. A list with the first call alone
        // also marks a failed connection, for which a longer message is expected.
        QList<int> calls;
    } cases[] = {
        {"no launch path", [] { return QStringList{"Rovezeru"}; }, "サーバーとの接続に失敗しました。", {ZAVE_ORD_SET_MENU_REG_PATH}},
        {"a switch is a launch path like any other", [] { return QStringList{"Rovezeru", "/new"}; },
         "サーバーとの接続に失敗しました。", {ZAVE_ORD_SET_MENU_REG_PATH}},
        {"unknown launch path", [&] { return QStringList{"Rovezeru", unknown}; }, "サーバーとの接続に失敗しました。",
         {ZAVE_ORD_SET_MENU_REG_PATH}},
        {"entry without BookDBName",
         [] {
             Server s;
             const auto book = s.server.addBook(QStringLiteral("名前なし"), 10);
             // The entry is added by hand and gets no values, so the connection succeeds and the
             // first read finds no BookDBName.
             const auto entry = s.server.addLauncherEntry(book->id, ZaVEServer::launchPathFor(book->name, "Rovezeru"));
             return QStringList{"Rovezeru", entry->launchPath};
         },
         "BOOK名の取得に失敗しました。", {ZAVE_ORD_SET_MENU_REG_PATH, ZAVE_ORD_GET_REG_DATA}},
        {"BookDBName names no book",
         [] {
             const QString path = MakeBook(QStringLiteral("移された"));
             Server s;
             // The name can still be read but leads to no database, so the failure moves on to the
             // size query.
             s.server.setValue(s.entryOf(s.book(QStringLiteral("移された"))), QStringLiteral("BookDBName"), QStringLiteral("NoSuchBookDB"));
             return QStringList{"Rovezeru", path};
         },
         "DBサイズの取得に失敗しました。", {ZAVE_ORD_SET_MENU_REG_PATH, ZAVE_ORD_GET_REG_DATA, ZAVE_ORD_GET_BOOK_DB_SIZE}},
        {"entry without AppLaunchParam",
         [] {
             Server s;
             const auto book = s.server.addBook(QStringLiteral("引数なし"), 10);
             const auto entry = s.server.addLauncherEntry(book->id, ZaVEServer::launchPathFor(book->name, "Rovezeru"));
             // BookDBName is filled in so that the name and size steps pass and only the second
             // read, for AppLaunchParam, fails.
             s.server.setValue(entry->id, QStringLiteral("BookDBName"), book->dbName);
             return QStringList{"Rovezeru", entry->launchPath};
         },
         "起動パラメータの取得に失敗しました。",
         {ZAVE_ORD_SET_MENU_REG_PATH, ZAVE_ORD_GET_REG_DATA, ZAVE_ORD_GET_BOOK_DB_SIZE, ZAVE_ORD_GET_REG_DATA}},
        {"shared folder gone",
         [this] {
             Server s;
             // Only the folder on disk goes; the entry keeps its values, so every step before the
             // opening still succeeds.
             EXPECT_TRUE(QDir(s.sharedFolder(s.book(QStringLiteral("工事A")))).removeRecursively());
             return QStringList{"Rovezeru", launchPath};
         },
         "共有フォルダのオープンに失敗しました。",
         {ZAVE_ORD_SET_MENU_REG_PATH, ZAVE_ORD_GET_REG_DATA, ZAVE_ORD_GET_BOOK_DB_SIZE, ZAVE_ORD_GET_REG_DATA,
          ZAVE_ORD_OPEN_SHARED_FOLDER}},
        // Last: it takes the whole server away.
        {"no server folder",
         [this] {
             QDir(TestEnv::serverFolder()).removeRecursively();
             return QStringList{"Rovezeru", launchPath};
         },
         "サーバーとの接続に失敗しました。", {ZAVE_ORD_SET_MENU_REG_PATH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arranging comes before the new application is made, so start() already meets the changed
        // server.
        const QStringList args = c.arrange();
        ZaVECalls calls;
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
        // The catcher and the shown messages are shared by all cases; without clearing, the counts
        // below would include those of earlier cases.
        catcher.commands.clear();
        MessageBoxScript::clearShown();
        EXPECT_FALSE(start(args));
        // Fatal, because the first message is read by index right after.
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        const QString shown = MessageBoxScript::shown()[0].text;
        // A start that reached no book also says how the program is started.
        if (c.calls == QList<int>{ZAVE_ORD_SET_MENU_REG_PATH}) {
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.message) + QStringLiteral("\n\n"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("工事の起動パスを引数にして起動します"))) << shown.toStdString();
            // With only the program name in args there is no path to quote, so the text says that
            // none was given; otherwise it repeats the rejected path.
            EXPECT_TRUE(shown.contains(args.size() < 2 ? QStringLiteral("起動パスが指定されていません") : args[1])) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, QString::fromUtf8(c.message));
        }
        EXPECT_EQ(MessageBoxScript::shown()[0].flags, unsigned(MB_OK));
        EXPECT_EQ(calls.take(), c.calls);
        // value(1) is an empty string when no path was passed, so this also covers the first case.
        EXPECT_EQ(app->GetLaunchPath(), args.value(1));
        EXPECT_TRUE(catcher.commands.isEmpty());
        EXPECT_FALSE(frame()->isVisible());
        EXPECT_TRUE(app->GetSharedFolder().isEmpty());
        // Nothing was opened: only the connection ends.
        EXPECT_EQ(app->ExitInstance(), 0);
        // Unlike the end of a successful start, no shared folder is closed here, because none was
        // opened.
        EXPECT_EQ(calls.take(), (QList<int>{ZAVE_ORD_END}));
    }
}

// An album is made of an information file and a folder of the same name beside it that holds the
// database. Both must exist before start(), which finds the file through the launch parameter.
TEST_F(StartUp, AlbumOfTheLaunchParameterIsOpenedFromTheSharedFolder)
{
    Server s;
    const ZaVEBook book = s.book(QStringLiteral("工事A"));
    const QString shared = s.sharedFolder(book);
    WriteFile(shared + "/Velmora.pex");
    QDir().mkpath(shared + "/Velmora");
    // Real current data is needed: the next test has a Velmora.pex without it, and there the start
    // reports old data of kind 1.
    ASSERT_TRUE(CAlbumDatabase().CreateAlbum(shared + "/Velmora", QStringLiteral("Album00.ZAZOREDOZI")));
    ASSERT_TRUE(s.server.setValue(s.entryOf(book), "AppLaunchParam", shared + "/Velmora.pex"));

    ASSERT_TRUE(start());
    EXPECT_EQ(app->GetLaunchParam(), shared + "/Velmora.pex");
    // Zero means that nothing old was found; the conversion test below sees 1 to 3.
    EXPECT_EQ(app->GetOldDataKind(), 0);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    // The opened album shows its saved view mode (the default one-tier sorting).
    EXPECT_EQ(catcher.commands, QList<int>{ID_VIEW_SORT_ONE_TIER});
    EXPECT_EQ(doc()->GetPathName(), shared + "/Velmora.pex");
    EXPECT_EQ(doc()->GetAlbumItemPath(), QStringLiteral("Album00"));
    EXPECT_TRUE(frame()->isVisible());
}

// The launch parameter is the same in every case, so the kind of old data follows from what lies
// in the shared folder: nothing gives 3, Quistal.pxm gives 2, and Velmora.pex without current data
// gives 1.
TEST_F(StartUp, OldDataIsOfferedForConversionAndNoEndsTheStart)
{
    Server s;
    const ZaVEBook book = s.book(QStringLiteral("工事A"));
    const QString shared = s.sharedFolder(book);
    ASSERT_TRUE(s.server.setValue(s.entryOf(book), "AppLaunchParam", QStringLiteral("C:/old/album.zaz")));
    const struct {
        const char* name;
        const char* file;  // left in the shared folder
        int kind;
        const char* product;
        int answer;
    } cases[] = {
        {"older product, declined", nullptr, 3, "「土木ペルシモ」", IDNO},
        {"its XML edition, declined", "Quistal.pxm", 2, "「土木ペルシモXML」", IDNO},
        {"album info without current data, accepted", "Velmora.pex", 1, "「土木ペルシモ」", IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, or a file from the case before would help decide
        // the kind.
        QDir(shared).removeRecursively();
        QDir().mkpath(shared);
        if (c.file) WriteFile(shared + '/' + c.file);
        // The older product's album in the album folder: there is something to convert.
        if (c.kind == 1) WriteFile(shared + QStringLiteral("/Velmora/ALBUM00.pho"));
        ZaVECalls calls;
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
        MessageBoxScript::clearShown();
        const int answer = c.answer;
        // The one answer goes to every box, so in the accepted case the failure message that
        // follows the question is also answered with IDYES.
        MessageBoxScript::set([answer](const ShownMessage&) { return answer; });
        // Declined, the start ends; accepted, the conversion runs: the launcher's value names
        // no album file here, so no album is made, the old data is put back and the start goes on.
        EXPECT_EQ(start(), c.answer == IDYES);
        EXPECT_EQ(app->GetOldDataKind(), c.kind);
        // Accepting shows the question and then the failure message; declining shows the question
        // alone.
        ASSERT_EQ(MessageBoxScript::shown().size(), c.answer == IDYES ? 2 : 1);
        if (c.answer == IDYES) {
            EXPECT_EQ(MessageBoxScript::shown()[1].text, StringTable::text(IDS_ALBUM_CREATE_FAILED));
            EXPECT_TRUE(QFileInfo(shared + "/Velmora.pex").isFile());
            EXPECT_TRUE(QFileInfo(shared + "/Velmora/ALBUM00.pho").isFile());
        }
        const ShownMessage& m = MessageBoxScript::shown()[0];
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(c.product) + kNewAlbumQuestionTail)) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("(「いいえ」を選択するとBook画面に戻ります。)")));
        // The second button is the default, so pressing Enter without reading means No and
        // converts nothing.
        EXPECT_EQ(m.flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(catcher.commands, c.answer == IDYES ? QList<int>{ID_VIEW_ALBUM_MODE} : QList<int>{});
        // The catcher lives through the whole loop, so its commands are dropped before the next
        // case compares them.
        catcher.commands.clear();
        EXPECT_TRUE(doc()->GetPathName().isEmpty());
        // The shared folder was opened in either case, so the end closes it.
        calls.take();
        // The calls of the start were just discarded, so the comparison below sees only those of
        // the end.
        app->ExitInstance();
        EXPECT_EQ(calls.take(), (QList<int>{ZAVE_ORD_CLOSE_SHARED_FOLDER, ZAVE_ORD_END}));
    }
}

// The folders are known without start(): they derive from the program folder alone. The viewer
// folder lies beside the program folder, and its path is cleaned of the \"..\" step before
// comparing.
TEST_F(StartUp, FoldersFollowTheProgramFolder)
{
    const QString p = TestEnv::programFolder();
    EXPECT_EQ(app->GetTemplateFolder(), p + "/Template");
    EXPECT_EQ(app->GetXmlTreeUserFolder(), p + "/XML/Tree/User");
    EXPECT_EQ(app->GetXmlViewerFolder(), QDir::cleanPath(p + "/../XMLViewer"));
}

namespace {
// Lists the direct items of one menu in order; a submenu appears by its title and its contents are
// not entered.
QStringList TitlesOf(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) list << a->text();
    return list;
}
// Searches depth first and answers the first item whose whole text matches, including the & mark
// and any shortcut after a tab, or null when there is none.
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
        // The book has no work yet: what works on one is greyed.
        {CMainFrame::MENU_SORTING, "中", false},
        {CMainFrame::MENU_ALBUM, "削除(&D)\tDel", false},
        {CMainFrame::MENU_ALBUM, "日付貼り付け(&D)", false},
        {CMainFrame::MENU_VIEW, "仕分け＋アルバムモード", false},
        {CMainFrame::MENU_TOOLS, "環境設定(&S)...", true},
        {CMainFrame::MENU_TOOLS, "DiskDesigner連動(&D)..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QMenu* menu = frame()->topMenu(c.menu);
        // Item states are brought up to date when a menu is about to open, so the signal is sent
        // by hand before isEnabled() is read.
        emit menu->aboutToShow();
        QAction* item = ItemWithText(menu, QString::fromUtf8(c.text));
        ASSERT_NE(item, nullptr);
        // An item found in a submenu belongs to that submenu, which has to be refreshed by its own
        // signal as well.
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

// The option starts at 0, so the first command stores TRUE and the second FALSE; the profile is
// read after each to show that the change is written at once.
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
    // The key was written as Book1 and is read with two backslashes after it, so trailing
    // separators must not change which key is meant.
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\Book1\\\\", "WorkFolderPath"),
              QStringLiteral("/home/user/工事/作業"));
    // An absent key, and below it a path that names no registry key at all, both give an empty
    // string instead of an error.
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\Book2", "WorkFolderPath"), QString());
    EXPECT_EQ(CVidavuApp::ReadLaunchRegistryValue("/new", "WorkFolderPath"), QString());
}

// Creating an album runs through several modal dialogs, each of which blocks execute() until it
// closes. Every answer must therefore be scheduled before the command is executed, and every
// handler has to close its dialog on each path.
TEST_F(StartUp, NewAlbumAsksForTheEditModeAndOpensTheChosenMode)
{
    TestEnv::seedProgramFolder();
    ASSERT_TRUE(start());
    // From here on commands must reach the router unfiltered, since the test depends on what they
    // do and not merely on their being posted.
    app->GetRouter()->removeEventFilter(&catcher);
    // Answer the edit-mode choice once it is open, then the standard chooser of the sorting mode.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CEditModeSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("編集モードの選択"));
        // Queued before done() closes the first dialog, so it fires in the event loop of the
        // chooser that opens next.
        QTimer::singleShot(0, [] {
            auto* chooser = qobject_cast<CStandardSelectDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            // Only leaves stand for standards. The loop does not stop at a match, so the last leaf
            // with id 1 would be the one selected.
            for (QTreeWidgetItemIterator it(chooser->tree()); *it; ++it)
                if ((*it)->childCount() == 0 && (*it)->data(0, CStandardSelectDlg::kStandardIdRole).toInt() == 1)
                    chooser->tree()->setCurrentItem(*it);
            chooser->OnSelect();
        });
        dlg->done(CEditModeSelectDlg::ResultSorting);
    });
    // A new civil work has no work-type set yet: its first sorting view offers the list of sets.
    // The user opens the supplied one, ticks "施工状況写真" and takes it.
    QStringList listed;
    // Stays at -1 if the choice dialog never opens, which sets that apart from a dialog with
    // nothing ticked.
    int ticked = -1;
    OnShown<CWorkTypeSetListDlg> setList([&](CWorkTypeSetListDlg* list) {
        for (int i = 0; i < list->List()->topLevelItemCount(); ++i) listed << list->List()->topLevelItem(i)->text(0);
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        list->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/new-album-worktype-sets.png"));
        const QList<QTreeWidgetItem*> road = list->List()->findItems(QStringLiteral("道路改良工事"), Qt::MatchExactly);
        // Without the expected set the dialog is rejected, so the test fails on its counts instead
        // of waiting in the modal loop.
        if (road.isEmpty()) return list->reject();
        list->List()->setCurrentItem(road.first());
        for (QPushButton* b : list->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("開く(&O)")) b->click();
    });
    OnShown<CWorkTypeSelectDlg> choice([&](CWorkTypeSelectDlg* dlg) {
        const QList<QTreeWidgetItem*> kind = dlg->Tree()->findItems(QStringLiteral("施工状況写真"), Qt::MatchExactly | Qt::MatchRecursive);
        if (kind.size() == 1) dlg->Tree()->OnStateIconClick(kind.first());  // the click on its box
        // Counted after the click, and before accept() closes the dialog.
        ticked = dlg->TickedCount();
        dlg->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/new-album-worktype-choice.png"));
        dlg->accept();
    });
    app->GetRouter()->execute(ID_NEW_ALBUM);
    EXPECT_EQ(app->IsEditModeChosen(), 1);
    // Commands posted to the router while the album was made are delivered here, before the
    // resulting state is checked.
    QCoreApplication::sendPostedEvents(app->GetRouter());
    EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
    EXPECT_EQ(frame()->GetViewMode(), 3);
    EXPECT_EQ(setList.count, 1);
    EXPECT_EQ(listed, QStringList{QStringLiteral("道路改良工事")});
    EXPECT_EQ(choice.count, 1);
    // "工事" above it, the photo kind, its three work types, their six kinds and nine details.
    EXPECT_EQ(ticked, 1 + 1 + 3 + 6 + 9);
    EXPECT_TRUE(doc()->IsWorkTypeSetChosen());
    // The pane shows the work's classification with the folders taken over.
    auto* modes = frame()->treeView(0)->findChild<QComboBox*>();
    ASSERT_NE(modes, nullptr);
    modes->setCurrentIndex(0);
    // Changing the index from code does not emit activated(), which Qt reserves for a choice by
    // the user, so it is sent by hand.
    emit modes->activated(0);
    QCoreApplication::sendPostedEvents();
    CmTreeCtrl* tree = frame()->treeView(0)->Tree();
    // An item from below the ticked kind must be present exactly once, while a photo kind that was
    // not ticked must be absent.
    EXPECT_EQ(tree->findItems(QStringLiteral("プレキャストU型側溝"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    EXPECT_EQ(tree->findItems(QStringLiteral("出来形管理写真"), Qt::MatchExactly | Qt::MatchRecursive).size(), 0);
}

// Switches read-only mode on and off again in a running window, so it covers the change in both
// directions and not only the state at start.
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
    // The first button tells the two sets apart: Save in normal mode, Open in read-only mode.
    EXPECT_EQ(CommandRouter::idOf(frame()->mainToolBar()->actions().value(0)), ID_FILE_SAVE);
    EXPECT_TRUE(frame()->topMenu(CMainFrame::MENU_SORTING)->menuAction()->isEnabled());
}

TEST_F(StartUp, LastUsedAlbumsAreSeededOnceAndMissingRecentAlbumsDropOut)
{
    const QString profile = QStringLiteral("土木ペルシモ設定値");
    // The recent list is written before start() and names files that do not exist; starting must
    // not tidy it, as the checks below still find the entries.
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath1", TestEnv::root() + "/gone1.zaz");
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath2", TestEnv::root() + "/gone2.zaz");
    SaveProfileSetting(profile, "RecentAlbumList", "ZazPath3", TestEnv::root() + "/gone3.zaz");
    ASSERT_TRUE(start());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(GetProfileSetting(profile, "LastUsedAlbum", "ZazPath1"), documents);

    // Case does not matter; the entries after it move up.
    app->RemoveFromRecentAlbumList(TestEnv::root() + "/GONE2.zaz");
    // The first entry is just as absent from disk but stays, because only the album named in the
    // call is considered. The third moves into the second place and its old place becomes empty.
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath1"), TestEnv::root() + "/gone1.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath2"), TestEnv::root() + "/gone3.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath3"), QString());
    // An existing file stays listed.
    QFile(TestEnv::root() + "/gone1.zaz").open(QIODevice::WriteOnly);
    // The file now exists, so the call that would otherwise drop the entry leaves it in place.
    app->RemoveFromRecentAlbumList(TestEnv::root() + "/gone1.zaz");
    EXPECT_EQ(GetProfileSetting(profile, "RecentAlbumList", "ZazPath1"), TestEnv::root() + "/gone1.zaz");
}
