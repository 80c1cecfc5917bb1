// A new work's second session: the first one (sorting view, the standard, the work-type set)
// ended by a kill, the next start goes through 工事情報 (the standard chosen when it asks) and
// takes a folder tree of photos in with フォルダ取込 from the tree's top item.
#include "roadfixture.h"

#include "atreeview.h"
#include "camerapicture.h"
#include "checktreectrl.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "editmodeselectdlg.h"
#include "imagecomments.h"
#include "killpoint.h"
#include "mtreectrl.h"
#include "programfolder.h"
#include "samplebook.h"
#include "standardselectdlg.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "worktypeselectdlg.h"
#include "worktypesetlistdlg.h"
#include "zavelocalbook.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace road;

namespace {

const char* kFirstSessionRoot = "RZ_ROAD_FIRST_SESSION_ROOT";
const char* kFirstSessionLaunch = "RZ_ROAD_FIRST_SESSION_LAUNCH";
const char* kFirstSessionEnd = "RZ_ROAD_FIRST_SESSION_END";  // "kill", else 終了 with 保存

// 編集モードの選択 answered アルバム: the layout program shows its chooser and 選択 takes its
// first layout (RZ_LAYOUT_CHOOSE).
bool startNewAlbumWork(QDialog* d)
{
    auto* mode = qobject_cast<CEditModeSelectDlg*>(d);
    if (!mode) return false;
    mode->AlbumButton()->click();
    return true;
}

// The layout program of the build in the test's program folder, choosing as a user does.
void installLayoutProgram()
{
    ASSERT_NO_FATAL_FAILURE(installLayoutProgramCopy());
    qputenv("RZ_LAYOUT_CHOOSE", "0");
}

class NewWorkRoad : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (app) endProgram();
        MessageBoxScript::clear();
        for (const char* name : {"RZ_QUIT_AFTER_START", "GTEST_FILTER", "RZ_RUNTIME_DIR", "RZ_LAYOUT_CHOOSE", "RZ_PROGRAM_DIR"}) qunsetenv(name);
    }
    static void settle() { settleEvents(); }
    void prepare(const QString& root)
    {
        qputenv("RZ_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
        qputenv("RZ_QUIT_AFTER_START", "1");
        qputenv("GTEST_FILTER", "-*");
        InstallQtJapaneseTranslations();
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return MessageBoxScript::defaultAnswer(m);
        });
    }
    bool start(const QString& launchPath)
    {
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start"), 90);
        const bool started = app->InitInstance({QStringLiteral("Rovezeru"), launchPath});
        settle();
        watchdog.disarm();
        return started;
    }
    CMainFrame* frame() const { return app->GetMainFrame(); }
    CVidavuDoc* doc() const { return app->GetDocument(); }
    // 終了, its save question answered with the button of that caption.
    // A handler that answers a dialog with its button of that caption.
    static DialogCloser::Handler pressing(const QString& button)
    {
        return [button](QDialog* d) {
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == button) return b->click(), true;
            return false;
        };
    }
    // The menu bar's item of a command (null: none).
    QAction* menuItem(int id) const
    {
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (CommandRouter::idOf(a) == id) return a;
        return nullptr;
    }
    void exitAnswering(const QString& button)
    {
        dialogs.handler = pressing(button);
        endProgram();
        dialogs.handler = {};
    }
    void endProgram()
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        app->ExitInstance();
        app.reset();
        watchdog.disarm();
    }
    void runBothSessions(const QString& bookName, const QString& end, QProcess::ExitStatus status, const QString& pictures);

    Watchdog watchdog;
    DialogCloser dialogs;
    std::unique_ptr<CVidavuApp> app;
    QStringList messages;
};

}  // namespace

// The first session, run as a program of its own by the test below: started on the new work,
// 仕分け, 令和5年3月, the set 道路改良工事 with OK, then killed, or ended with 終了 and 保存.
TEST_F(NewWorkRoad, DISABLED_FirstSession)
{
    const QString root = qEnvironmentVariable(kFirstSessionRoot);
    if (root.isEmpty()) GTEST_SKIP() << "run by NewWorkRoad.SecondSessionTakesAFolderTreeInAfterTheWorkInformation";
    // The work of the test that started this one.
    SetProgramFolder(root + QStringLiteral("/program"));
    qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings")).toLocal8Bit());
    qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
    prepare(root);
    dialogs.handler = startNewWork;
    ASSERT_TRUE(start(qEnvironmentVariable(kFirstSessionLaunch))) << messages.join(u'|').toStdString();
    settle();
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty()) << dialogs.shown.join(u'|').toStdString();
    ASSERT_TRUE(doc()->IsWorkTypeSetChosen()) << dialogs.shown.join(u'|').toStdString();
    std::fflush(stdout);
    if (qEnvironmentVariable(kFirstSessionEnd) == QLatin1String("kill")) ::kill(::getpid(), SIGKILL);
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存(&S)")));
}

// A new work's first start in album mode, run as a program of its own by the test below: killed
// after 選択 in the layout chooser, once the album's files are made and before its information
// file is written.
TEST_F(NewWorkRoad, DISABLED_NewAlbumKilledBeforeItsInformationFile)
{
    const QString root = qEnvironmentVariable(kFirstSessionRoot);
    if (root.isEmpty()) GTEST_SKIP() << "run by NewWorkRoad.ANewAlbumKilledBeforeItsInformationFileIsMadeAgain";
    SetProgramFolder(root + QStringLiteral("/program"));
    qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings")).toLocal8Bit());
    qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
    prepare(root);
    qputenv("RZ_LAYOUT_CHOOSE", "0");
    qputenv("RZ_PROGRAM_DIR", (root + QStringLiteral("/program")).toLocal8Bit());
    db::testing::setKillPoint(QStringLiteral("new-album-before-info"));
    dialogs.handler = startNewAlbumWork;
    start(qEnvironmentVariable(kFirstSessionLaunch));
    ADD_FAILURE() << "the making of the album never reached its information file: " << messages.join(u'|').toStdString();
}

// The program killed in a new work's first start between 選択 in the layout chooser and the
// album's information file: the next start makes the half-made album again (the same questions)
// and it opens; saved, it opens again at the start after.
TEST_F(NewWorkRoad, ANewAlbumKilledBeforeItsInformationFileIsMadeAgain)
{
    TestEnv::seedProgramFolder();
    ASSERT_NO_FATAL_FAILURE(installLayoutProgram());
    QString launchPath;
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("河川護岸工事"), &launchPath));
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFirstSessionRoot), TestEnv::root());
    env.insert(QString::fromLatin1(kFirstSessionLaunch), launchPath);
    env.remove(QStringLiteral("GTEST_FILTER"));
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NewWorkRoad.DISABLED_NewAlbumKilledBeforeItsInformationFile"),
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(first.waitForFinished(180000));
    const QString firstOutput = QString::fromLocal8Bit(first.readAllStandardOutput());
    ASSERT_EQ(first.exitStatus(), QProcess::CrashExit) << firstOutput.toStdString();
    // What the kill left: an album's files without the information file.
    QStringList halfMade;
    for (QDirIterator it(TestEnv::root(), {QStringLiteral("Velmora")}, QDir::Dirs, QDirIterator::Subdirectories); it.hasNext();) {
        const QString folder = it.next();
        if (!QDir(folder).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty() && !QFileInfo::exists(folder + QStringLiteral(".pex")))
            halfMade << folder;
    }
    ASSERT_EQ(halfMade.size(), 1) << firstOutput.toStdString();

    prepare(TestEnv::root());
    dialogs.handler = startNewAlbumWork;
    ASSERT_TRUE(start(launchPath)) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("新しいアルバムは作成しません")).isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(frame() && frame()->isVisible());
    EXPECT_EQ(QDir::cleanPath(doc()->GetAlbumFolder()), QDir::cleanPath(halfMade.first()));
    EXPECT_EQ(doc()->GetPageCount(), 1);
    EXPECT_TRUE(QFileInfo(halfMade.first() + QStringLiteral(".pex")).isFile());
    dialogs.handler = pressing(QStringLiteral("保存(&S)"));
    ASSERT_TRUE(app->GetRouter()->execute(ID_FILE_SAVE));
    settle();
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存しない(&N)")));

    dialogs.shown.clear();
    ASSERT_TRUE(start(launchPath)) << messages.join(u'|').toStdString();
    EXPECT_EQ(QDir::cleanPath(doc()->GetAlbumFolder()), QDir::cleanPath(halfMade.first()));
    EXPECT_EQ(doc()->GetPageCount(), 1);
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存しない(&N)")));
}

// The first session ends by a kill or by 終了 with 保存; the second one runs 工事情報 (answering
// 基準の選択 when it asks), selects the tree's top item and takes a folder tree of 20 pictures in
// four levels with フォルダ取込: no crash, the pictures are in, and stay after 保存 and a new start.
TEST_F(NewWorkRoad, SecondSessionTakesAFolderTreeInAfterTheWorkInformation)
{
    TestEnv::seedProgramFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("撮影/現場"));
    ASSERT_NO_FATAL_FAILURE(makePictureTree(QDir::cleanPath(pictures), 20));
    const struct {
        const char* end;
        const char* book;
        QProcess::ExitStatus status;
    } cases[] = {{"kill", "市道改良工事", QProcess::CrashExit}, {"exit", "県道改良工事", QProcess::NormalExit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(runBothSessions(QString::fromUtf8(c.book), QString::fromLatin1(c.end), c.status, pictures));
    }
}

void NewWorkRoad::runBothSessions(const QString& bookName, const QString& end, QProcess::ExitStatus status, const QString& pictures)
{
    SampleBook book;
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(bookName, &book.launchPath));

    // The first session in a process of its own.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFirstSessionRoot), TestEnv::root());
    env.insert(QString::fromLatin1(kFirstSessionLaunch), book.launchPath);
    env.insert(QString::fromLatin1(kFirstSessionEnd), end);
    env.remove(QStringLiteral("GTEST_FILTER"));
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NewWorkRoad.DISABLED_FirstSession"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(first.waitForFinished(180000));
    const QString firstOutput = QString::fromLocal8Bit(first.readAllStandardOutput());
    ASSERT_EQ(first.exitStatus(), status) << "the first session did not end as asked:\n" << firstOutput.toStdString();
    ASSERT_FALSE(firstOutput.contains(QStringLiteral("[  FAILED  ]"))) << firstOutput.toStdString();
    if (status == QProcess::NormalExit) ASSERT_TRUE(firstOutput.contains(QStringLiteral("[  PASSED  ] 1 test"))) << firstOutput.toStdString();

    // The second session: the set chooser (OK), ファイル > 工事情報 (基準の選択 when it asks,
    // the sheet closed), the tree's top item, フォルダ取込, はい.
    prepare(TestEnv::root());
    const int staleBefore = db::staleUseCount();
    const int holdsBefore = StaleDatabaseHolds();
    dialogs.handler = startNewWork;
    ASSERT_TRUE(start(book.launchPath)) << messages.join(u'|').toStdString();
    ASSERT_TRUE(frame() && frame()->isVisible());
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty()) << dialogs.shown.join(u'|').toStdString();

    QAction* workInfo = menuItem(ID_WORK_INFO);
    ASSERT_TRUE(workInfo);
    // The sheet: 工事番号 and 工事名称 typed, OK.
    bool accepted = false;
    dialogs.handler = [&](QDialog* d) {
        auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
        if (!sheet) return chooseStandard(d);
        for (const auto& [control, text] : {std::pair{1049, QStringLiteral("R8-0123")}, std::pair{1051, QStringLiteral("市道改良工事")}}) {
            auto* field = sheet->GetPage(0) ? qobject_cast<QLineEdit*>(sheet->GetPage(0)->item(control)) : nullptr;
            if (!field) continue;
            QTest::mouseClick(field, Qt::LeftButton);
            // Each character as the input method hands it over.
            for (const QChar c : text) {
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            QTest::keyClick(field, Qt::Key_Tab);
        }
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
        accepted = !sheet->isVisible();
        if (!accepted) sheet->reject();
        return true;
    };
    watchdog.arm(QStringLiteral("工事情報"), 120);
    workInfo->trigger();
    settle();
    watchdog.disarm();
    EXPECT_TRUE(accepted) << dialogs.shown.join(u'|').toStdString() << messages.join(u'|').toStdString();

    QAction* import = menuItem(ID_IMPORT_FOLDER);
    ASSERT_TRUE(import);
    EXPECT_TRUE(importFolderAtTheTreesTop(frame(), dialogs, watchdog, import, pictures));
    EXPECT_EQ(db::staleUseCount(), staleBefore) << "a pane or store used a database of the closed pool";
    EXPECT_EQ(StaleDatabaseHolds(), holdsBefore) << "a pane or store still held a database of the closed pool";

    RecordProperty("dialogs", dialogs.shown.join(u'|').toStdString());
    RecordProperty("messages", messages.join(u'|').toStdString());
    // Every picture is in the album folder, each filed under the folders it came from.
    CmTreeCtrl* tree = nullptr;
    int taken = 0;
    for (QDirIterator it(doc()->GetAlbumFolder(), {QStringLiteral("*.JPG")}, QDir::Files); it.hasNext(); it.next()) ++taken;
    EXPECT_EQ(taken, 20) << messages.join(u'|').toStdString();
    tree = frame()->treeView(0)->Tree();
    EXPECT_EQ(tree->findItems(QStringLiteral("level4"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);

    // 保存, 終了 with 保存しない, a new start: the imported folders are there.
    dialogs.handler = pressing(QStringLiteral("保存(&S)"));
    ASSERT_TRUE(app->GetRouter()->execute(ID_FILE_SAVE));
    settle();
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存しない(&N)")));
    ASSERT_TRUE(start(book.launchPath)) << messages.join(u'|').toStdString();
    tree = showTreeMode(frame(), 0, 0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->findItems(QStringLiteral("level4"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1)
        << "the imported folders were not kept";
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存しない(&N)")));
}
