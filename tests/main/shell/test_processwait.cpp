/*
 * Exercises two ways of running another program: a dialog that starts a program and waits for its
 * end, and the application's conversion of old albums through an external converter. The wait
 * tests start a peer program with a mode argument, then check the dialog's exit state or ask the
 * kernel about the process by its id. The conversion tests put a shell script in the program
 * folder as the converter, convert a made-up album folder, and compare the files, arguments and
 * recorded message boxes that result. A last table test checks the kind number given for various
 * folder contents.
 */
#include "messagebox.h"
#include "processwaitdlg.h"
#include "resourcestrings.h"
#include "testenv.h"
#include "vidavuapp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <csignal>

TEST(ProcessWait, WaitsForAProgramThatEnds)
{
    CProcessWaitDlg dlg;
    ASSERT_TRUE(dlg.Start(QStringLiteral(RZ_SHELL_PEER), {"exit", "3"}));
    dlg.Wait();
    EXPECT_EQ(dlg.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dlg.exitCode(), 3);
    EXPECT_FALSE(dlg.IsProgramShowing());
    EXPECT_FALSE(dlg.isVisible());
}

TEST(ProcessWait, WaitsForAProgramThatIsKilled)
{
    CProcessWaitDlg dlg;
    ASSERT_TRUE(dlg.Start(QStringLiteral(RZ_SHELL_PEER), {"block"}));
    EXPECT_TRUE(dlg.IsProgramShowing());
    const qint64 pid = dlg.processId();
    // The id goes to kill() below, where 0 or a negative number would signal a whole process group
    // instead of one program.
    ASSERT_GT(pid, 0);
    // Killed from outside once the wait runs.
    QTimer::singleShot(0, [pid] { ::kill(pid_t(pid), SIGKILL); });
    dlg.Wait();
    EXPECT_EQ(dlg.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(dlg.IsProgramShowing());
}

TEST(ProcessWait, AProgramThatIsNotInstalledFailsToStartAtOnce)
{
    CProcessWaitDlg dlg;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(dlg.Start(TestEnv::programFolder() + QStringLiteral("/NotInstalled")));
    dlg.Wait();  // nothing to wait for
    // Five seconds is only a ceiling that tells an immediate failure from a hang.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(dlg.IsProgramShowing());
}

TEST(ProcessWait, CloseOnDestroyEndsTheProgram)
{
    qint64 pid = 0;
    {
        CProcessWaitDlg dlg;
        dlg.SetCloseOnDestroy(true);
        ASSERT_TRUE(dlg.Start(QStringLiteral(RZ_SHELL_PEER), {"block"}));
        pid = dlg.processId();
    }
    // The terminate request ends the blocked peer; reap it through the kernel.
    int status = 0;
    // Without WNOHANG this blocks until the peer ends, and it returns the id only if nothing else
    // in this process has reaped the child already.
    ASSERT_EQ(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(ProcessWait, AProgramLetGoRunsOnAndItsObjectStaysOwned)
{
    qint64 pid = 0;
    {
        CProcessWaitDlg dlg;
        ASSERT_TRUE(dlg.Start(QStringLiteral(RZ_SHELL_PEER), {"block"}));
        pid = dlg.processId();
    }
    // A failed check must not leave the blocking program behind: it holds the test's output open.
    struct KillOnExit {
        qint64 pid;
        ~KillOnExit()
        {
            if (pid > 0) ::kill(pid_t(pid), SIGKILL);
        }
    } guard{pid};
    // The object that watched the program belongs to the application: it is not lost when the
    // program's end never reaches it.
    QProcess* watcher = nullptr;
    for (QProcess* p : qApp->findChildren<QProcess*>())
        if (p->processId() == pid) watcher = p;
    ASSERT_NE(watcher, nullptr);
    // The application going takes the objects along and leaves the programs running.
    delete watcher->parent();
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not ended; its id would mean it had ended,
    // and -1 that there is no such child.
    EXPECT_EQ(::waitpid(pid_t(pid), &status, WNOHANG), 0);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_EQ(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    // Once reaped, the id may be given to another process, so the guard must not signal it any
    // more.
    guard.pid = 0;
}

namespace {
// The old-album converter stand-in: records its arguments, and writes its success marker
// unless told to fail.
void InstallConverter(bool succeeds)
{
    const QString path = TestEnv::programFolder() + QStringLiteral("/Morvane");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One argument goes on each line, so a path with a space still reads back as a single entry.
    f.write("#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n");
    if (succeeds) f.write("echo done > \"$dir/Morvok.ini\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Creates an empty main file in the album folder Velmora and returns the folder above it, whose
// name holds a space. An existing album folder is reused with its contents.
QString MakeOldAlbum(const QString& fileName)
{
    const QString shared = TestEnv::root() + QStringLiteral("/shared folder");
    QDir().mkpath(shared + QStringLiteral("/Velmora"));
    QFile f(shared + QStringLiteral("/Velmora/") + fileName);
    f.open(QIODevice::WriteOnly);
    return shared;
}

QStringList ShownTexts()
{
    QStringList texts;
    for (const ShownMessage& m : MessageBoxScript::shown()) texts << m.text;
    return texts;
}

class OldAlbumConversion : public ::testing::Test {
protected:
    void SetUp() override { RegisterMainProgramStrings(); }
    CVidavuApp app;
};
}  // namespace

TEST_F(OldAlbumConversion, RenamesTheMainFileRunsTheConverterWithSeparateArgumentsAndWritesTheInfoFiles)
{
    InstallConverter(true);
    const QString shared = MakeOldAlbum(QStringLiteral("工事 A00.pho"));
    ASSERT_EQ(app.ConvertOldAlbumData(shared, QStringLiteral("Velmora")), 1);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(shared + "/Velmora/工事 A00.ZAZOREDOZI"));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Velmora/工事 A00.pho"));
    QFile args(TestEnv::programFolder() + "/args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{shared + "/Velmora", "工事 A00.ZAZOREDOZI", "Control_Velmora.xml"}));
    EXPECT_TRUE(QFileInfo::exists(shared + "/Velmora/album.pck"));
    EXPECT_TRUE(QFileInfo::exists(shared + "/Velmora/album.chk"));
    EXPECT_TRUE(QFileInfo::exists(shared + "/Velmora.pex"));
}

TEST_F(OldAlbumConversion, AStaleSuccessMarkerDoesNotCountAsSuccess)
{
    InstallConverter(false);
    // This marker exists before the run and the script writes none, so a conversion that merely
    // looked for the file would report success.
    QFile stale(TestEnv::programFolder() + "/Morvok.ini");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QString shared = MakeOldAlbum(QStringLiteral("A00.ZAZOREDOZI"));
    EXPECT_EQ(app.ConvertOldAlbumData(shared, QStringLiteral("Velmora")), 0);
    EXPECT_EQ(ShownTexts(), QStringList{"アルバムの変換に失敗しました。"});
    EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Velmora.pex"));
}

TEST_F(OldAlbumConversion, FailuresEndWithTheirMessages)
{
    // No converter installed: reported as a failed conversion, no hang.
    QString shared = MakeOldAlbum(QStringLiteral("A00.pha"));
    EXPECT_EQ(app.ConvertOldAlbumData(shared, QStringLiteral("Velmora")), 0);
    EXPECT_EQ(ShownTexts(), QStringList{"アルバムの変換に失敗しました。"});
    MessageBoxScript::clearShown();
    // No main file whose title ends in "00".
    InstallConverter(true);
    // Clears out the main file of the first half, whose title ends in 00 and would be found again.
    QDir(shared + "/Velmora").removeRecursively();
    shared = MakeOldAlbum(QStringLiteral("A01.pho"));
    EXPECT_EQ(app.ConvertOldAlbumData(shared, QStringLiteral("Velmora")), 0);
    EXPECT_EQ(ShownTexts(), QStringList{"アルバムが見つかりません。"});
    // The script writes this file on each run, so its absence shows that the converter was not
    // started.
    EXPECT_FALSE(QFileInfo::exists(TestEnv::programFolder() + "/args.txt"));
}

TEST(OldData, KindOfDataInTheSharedFolder)
{
    struct Case {
        const char* name;
        QStringList files;
        int kind;
    };
    // Kind 0 is expected for both spellings of the extension, zazoredozi and ZAZOREDOZI. The last
    // two rows differ only in A00.pha, which turns 0 into 3.
    const Case cases[] = {
        {"current album", {"Velmora.pex", "Velmora/a.zazoredozi"}, 0},
        {"info file without current album", {"Velmora.pex", "Velmora/a.pho"}, 1},
        {"XML edition", {"Quistal.pxm"}, 2},
        {"nothing", {}, 3},
        {"current album without its info file", {"Velmora/ALBUM00.ZAZOREDOZI"}, 0},
        {"older album without an info file", {"Velmora/ALBUM00.ZAZOREDOZI", "Velmora/A00.pha"}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString shared = TestEnv::root() + QStringLiteral("/share%1").arg(++n);
        // The album folder exists in every case, so the row without files tests an empty one.
        QDir().mkpath(shared + "/Velmora");
        for (const QString& f : c.files) QFile(shared + "/" + f).open(QIODevice::WriteOnly);
        EXPECT_EQ(CVidavuApp::DetectOldDataIn(shared), c.kind) << c.name;
    }
}
