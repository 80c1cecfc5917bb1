/*
 * Drives the started application through its commands and checks the visible effects: recent
 * albums, document path, dialogs and the layout program. Each test calls start() first, after
 * seeding any settings or files the start should find. Dialogs would block the test, so the open
 * prompt is replaced by a function, and modal ones are closed by a timer queued before the
 * command. The layout program is a shell script that records its arguments and writes a fixed
 * answer.
 */
#include "albumdatabase.h"
#include "programfolder.h"
#include "apptestfixture.h"
#include "commandids.h"
#include "layoutprogram.h"
#include "vidavuview.h"
#include "registry.h"
#include "testenv.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QTimer>

namespace {
class AppCommands : public StartedApp {};

const QString kProfile = QStringLiteral("土木ペルシモ設定値");
}  // namespace

TEST_F(AppCommands, OpenedAlbumsJoinTheRecentAlbumListKeptAcrossRuns)
{
    // Saved before start(), so the list checked below can only have come from the profile.
    SaveProfileSetting(kProfile, "RecentAlbumList", "ZazPath1", "/old/album.zaz");
    ASSERT_TRUE(start());
    EXPECT_EQ(app->GetRecentFileList(), QStringList{"/old/album.zaz"});
    // A real album: its information file and its folder with the master album database.
    const QString album = TestEnv::root() + "/a.pex";
    QDir().mkpath(TestEnv::root() + "/a");
    ASSERT_TRUE(CAlbumDatabase().CreateAlbum(TestEnv::root() + "/a", QStringLiteral("A00.ZAZOREDOZI")));
    // Opening for writing creates an empty file, and the temporary object closes it at once.
    QFile(album).open(QIODevice::WriteOnly);
    app->SetOpenFilePrompt([album] { return album; });
    app->OnFileOpen();
    EXPECT_EQ(doc()->GetPathName(), album);
    // The newest album comes first and the older entry moves down.
    EXPECT_EQ(app->GetRecentFileList(), (QStringList{album, "/old/album.zaz"}));
    app->SetOpenFilePrompt([] { return QString(); });  // cancelled: nothing opens
    app->OnFileOpen();
    EXPECT_EQ(app->GetRecentFileList().size(), 2);
    app->ExitInstance();
    // Read back after ExitInstance, when the list must be in the profile in the same order,
    // numbered from 1.
    EXPECT_EQ(GetProfileSetting(kProfile, "RecentAlbumList", "ZazPath1"), album);
    EXPECT_EQ(GetProfileSetting(kProfile, "RecentAlbumList", "ZazPath2"), "/old/album.zaz");
    app.reset();
}

TEST_F(AppCommands, NewDocumentStartsOver)
{
    ASSERT_TRUE(start());
    doc()->SetPathName("/x/a.zaz");
    app->GetRouter()->execute(ID_FILE_NEW);
    EXPECT_TRUE(doc()->GetPathName().isEmpty());
}

TEST_F(AppCommands, PrintSetupOpensThePageSetup)
{
    ASSERT_TRUE(start());
    bool seen = false;
    // The command runs the dialog's own event loop, so the timer has to be queued first. It fires
    // inside that loop, and reject() lets execute() return.
    QTimer::singleShot(0, [&seen] {
        auto* dlg = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        seen = dlg != nullptr;
        if (dlg) dlg->reject();
    });
    app->GetRouter()->execute(ID_FILE_PRINT_SETUP);
    EXPECT_TRUE(seen);
}

TEST_F(AppCommands, AboutBoxShowsTheIconAndTheNotice)
{
    ASSERT_TRUE(start());
    bool icon = false;
    QString notice;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg) return;
        // Any label with a picture counts as the icon, whereas the notice is found by its object
        // name.
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (!l->pixmap().isNull()) icon = true;
        if (auto* n = dlg->findChild<QLabel*>("notice")) notice = n->text();
        static_cast<QDialog*>(dlg)->reject();
    });
    app->GetRouter()->execute(ID_APP_ABOUT);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(notice.contains("Copyright"));
}

// The layout program is run through the main window: the launch path of the start goes to it
// and the album view is active again afterwards; without the window nothing is started.
TEST_F(AppCommands, TheLayoutProgramRunsWithTheLaunchPathAndReturnsToTheAlbumView)
{
    TestEnv::seedProgramFolder();
    qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
    const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
    const QString args = TestEnv::programFolder() + QStringLiteral("/args.txt");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument on a line of its own to args.txt, then leaves "3,1,1,0"
        // as its answer. It finds the folder through the environment variable set above, which the
        // child process inherits.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RZ_PROGRAM_DIR/args.txt\"\nprintf '3,1,1,0\\r\\n' > '" + UserDataFilePath(QStringLiteral("LayoutSelect.ini")).toUtf8() + "'\n");
        // Closed before the launch, since Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
    }
    ASSERT_TRUE(start());
    QWidget other;
    // Another view is made active first, otherwise the return to the album view could not be told
    // from no change at all.
    frame()->SetActiveView(&other);
    int code = 0;
    EXPECT_EQ(RunLayoutSelection(*doc(), code, 1, 0), 1);
    // The 3 is the first number of the script's answer.
    EXPECT_EQ(code, 3);
    QFile written(args);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A launch path split into several arguments would show up here as extra line breaks.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), QStringLiteral("0,0,") + launchPath);
    written.close();
    if (frame()->GetAlbumView()) EXPECT_EQ(frame()->GetActiveView(), static_cast<QWidget*>(frame()->GetAlbumView()));
    else EXPECT_EQ(frame()->GetActiveView(), &other);

    // A main window that is gone leaves no way to the layout program behind.
    QFile::remove(args);
    {
        // Declared outside the inner block, so document and router outlive the window that was
        // given their addresses.
        CVidavuDoc document;
        CommandRouter router;
        { CMainFrame gone(nullptr, &document, &router); }
        code = 0;
        EXPECT_EQ(RunLayoutSelection(document, code, 1, 0), 0);
    }
    EXPECT_FALSE(QFile::exists(args));
    // The variable belongs to the whole process and would otherwise carry over into later tests.
    qunsetenv("RZ_PROGRAM_DIR");
}
