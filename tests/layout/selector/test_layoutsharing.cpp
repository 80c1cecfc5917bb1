// The layout library shared by several programs and users: each program a process of its own
// (a child copy of this test program driven through its input), on one program folder or on
// program folders of their own with their own settings, all on one server folder.
#include "layoutfixture.h"
#include "sanitized.h"
#include "frmlayout.h"
#include "lockholderprocess.h"
#include "zaveserver.h"
#include "killpoint.h"
#include "dberror.h"
#include "layoututil.h"
#include "picturestates.h"
#include "layoutselect.h"
#include "messagebox.h"
#include "programfolder.h"
#include "recordset.h"
#include "workspace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <csignal>
#include <sys/resource.h>

namespace {
// libfaketime cannot start inside a program under AddressSanitizer (its clock wrapper is called
// back from the sanitizer's own start before it is ready, and the program hangs): there the
// computer's clock stays true and only what does not need it ahead is tried.
constexpr bool kClockCanBeAhead = !kUnderAddressSanitizer;
const char* const kRootVar = "RZ_LAYOUT_PROGRAM_ROOT";
const char* const kFolderVar = "RZ_LAYOUT_PROGRAM_FOLDER";
const char* const kLaunchVar = "RZ_LAYOUT_PROGRAM_LAUNCH";
// Another computer's program: "user@host".
const char* const kIdentityVar = "RZ_LAYOUT_PROGRAM_IDENTITY";
const QString kStaleCopyRefusal = QStringLiteral(
    "他のユーザーがレイアウト作成中のため、レイアウト作成機能を使用できません。\r"
    "レイアウトを作成する場合には、他のユーザがレイアウト作成を終了したことを\r"
    "ご確認の上、最新の状態に更新するために、一旦レイアウト選択画面を終了し、\r"
    "起動し直して下さい。");

// The names of the user layouts a library file holds, in code order.
QStringList layoutNames(const QString& path)
{
    QStringList names;
    if (!QFileInfo(path).isFile()) return names;
    db::Database file;
    file.open(path, db::Database::ReadOnly);
    auto rs = file.openRecordset(QStringLiteral("SELECT [レイアウト名] FROM [レイアウト] WHERE [レイアウトコード] >= 100 ORDER BY [レイアウトコード]"));
    for (; !rs->isEOF(); rs->moveNext()) names << rs->value(0).toString();
    return names;
}

// Takes the header pictures' file name column out of a library file (a copy another program
// wrote without it).
void dropFileNames(const QString& path)
{
    db::Database file;
    file.open(path);
    const db::TableDef full = file.tableDef(QStringLiteral("固定画像"));
    db::TableDef lacking(full.name());
    for (const db::FieldInfo& f : full.fields())
        if (f.name != QStringLiteral("ファイル名")) lacking.appendField(f);
    file.dropTable(full.name());
    file.createTable(lacking);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

class LayoutPrograms : public LayoutRun {
protected:
    void SetUp() override
    {
        if (const QString root = qEnvironmentVariable(kRootVar); !root.isEmpty()) serve(root, qEnvironmentVariable(kFolderVar));
        LayoutRun::SetUp();
    }

    // One running layout program: its commands and its answers ("prog: ..." lines).
    struct Program {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        // The process under the faked clock: the clock library leaves its shared memory and
        // semaphore, named by that process, in /dev/shm.
        qint64 fakedClockPid = 0;
        ~Program()
        {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
            if (fakedClockPid > 0)
                for (const char* name : {"/dev/shm/faketime_shm_%1", "/dev/shm/sem.faketime_sem_%1"})
                    QFile::remove(QString::fromLatin1(name).arg(fakedClockPid));
        }
        // The answer to one command: its first word, then the messages shown meanwhile.
        QString ask(const QByteArray& command)
        {
            process->write(command + '\n');
            for (;;) {
                while (!process->canReadLine())
                    if (!process->waitForReadyRead(60000)) return QStringLiteral("(no answer)");
                const QString line = QString::fromUtf8(process->readLine()).trimmed();
                if (line.startsWith(QStringLiteral("prog: "))) return line.mid(6);
            }
        }
        // Ends the program through its close; true when it ended normally with code 0.
        bool close(QString* answer = nullptr)
        {
            const QString a = ask("close");
            if (answer) *answer = a;
            process->closeWriteChannel();
            return process->waitForFinished(60000) && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
                   a.startsWith(QStringLiteral("closed"));
        }
    };

    // A program started on the program folder root()/folder ("program" is the test's own).
    std::unique_ptr<Program> start(const QString& folder = QStringLiteral("program"), bool exitsWithTheApplication = false,
                                   const QString& identity = QString(), qint64 clockOffset = 0)
    {
        auto p = std::make_unique<Program>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!identity.isEmpty()) env.insert(QLatin1String(kIdentityVar), identity);
        if (clockOffset != 0 && kClockCanBeAhead) {
            // The computer's own clock ahead, as every call of the program reads it; files the
            // system writes keep the true time, as a server folder's do.
#ifdef FAKETIME_LIBRARY
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAKETIME_LIBRARY));
#else
            ADD_FAILURE() << "libfaketime is not installed (scripts/install-deps.sh)";
#endif
            env.insert(QStringLiteral("FAKETIME"), QStringLiteral("%1%2").arg(clockOffset > 0 ? QStringLiteral("+") : QString()).arg(clockOffset));
            env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        }
        // A program that ends through exit() from inside a test keeps the application object, and
        // the system libraries their caches, to the end: nothing of ours a leak check could judge.
        if (exitsWithTheApplication && env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        env.insert(QLatin1String(kRootVar), TestEnv::root());
        env.insert(QLatin1String(kFolderVar), folder);
        env.insert(QLatin1String(kLaunchVar), launchPath);
        p->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TestEnv::startThisTestInChild(*p->process, env);
        EXPECT_TRUE(p->process->waitForStarted(30000));
        if (env.contains(QStringLiteral("FAKETIME"))) p->fakedClockPid = p->process->processId();
        return p;
    }

    // The built layout program started as the main program's layout insertion starts it, in its
    // smoke run choosing list entry `entry`: its result line; empty when it ended otherwise than
    // with the list shown and no message.
    QString chooseWithTheProgram(int entry)
    {
        QProcess plexor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_PROGRAM_DIR"), TestEnv::programFolder());
        env.insert(QStringLiteral("RZ_QUIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("RZ_LAYOUT_CHOOSE"), QString::number(entry));
        plexor.setProcessEnvironment(env);
        plexor.setProcessChannelMode(QProcess::ForwardedChannels);
        plexor.start(QStringLiteral(PLEXOR_PROGRAM), {QStringLiteral("0,0,") + launchPath});
        if (!plexor.waitForFinished(60000) || plexor.exitStatus() != QProcess::NormalExit || plexor.exitCode() != 0) return QString();
        return QString::fromLatin1(readFile(UserDataFilePath(QStringLiteral("LayoutSelect.ini")))).trimmed();
    }

    // The built layout program started on the test's own program folder as a user starts it, on
    // an X server of its own under a window manager, its chooser up: the entry captioned `entry`
    // pressed and the menu command `menu` carried out, each message answered as its default button
    // does, then cancelled. What it said, in order.
    QString plexorRun(const QString& menu, const QString& entry = QString())
    {
        QProcess plexor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_PROGRAM_DIR"), TestEnv::programFolder());
        env.insert(QStringLiteral("RZ_QUIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("RZ_LAYOUT_MENU"), menu);
        if (!entry.isEmpty()) env.insert(QStringLiteral("RZ_LAYOUT_ENTRY"), entry);
        plexor.setProcessEnvironment(env);
        plexor.start(QStringLiteral("bash"), {QStringLiteral(RUN_ON_OPENBOX), QStringLiteral("1366x768"), QStringLiteral(PLEXOR_PROGRAM),
                                              QStringLiteral("0,0,") + launchPath});
        if (!plexor.waitForFinished(60000)) return QStringLiteral("(no end)");
        const QString out = QString::fromUtf8(plexor.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("Plexor: chooser shown"))) << out.toStdString();
        return QString::fromUtf8(plexor.readAllStandardError());
    }

    // The built layout program started on the test's own program folder as a user starts it (its
    // boxes wait for an answer), on an X server of its own under a window manager. The test works it
    // as a user does, with keys typed on that display (xdotool); a copy of this test on the display
    // takes screenshots of what it shows.
    struct RealPlexor {
        QProcess run;
        QString display;
        std::unique_ptr<Program> camera;
        QString failure;
        qint64 pid = 0;  // the program's own
        ~RealPlexor()
        {
            // The program killed, its display then ends with the run.
            if (run.state() != QProcess::NotRunning && pid > 0) ::kill(pid_t(pid), SIGKILL);
            if (run.state() != QProcess::NotRunning && !run.waitForFinished(30000)) {
                run.kill();
                run.waitForFinished(30000);
            }
        }
        // xdotool on the display: true when it ended with 0 (what it printed in `out`).
        bool tool(const QStringList& arguments, QString* out) const
        {
            QProcess x;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            x.setProcessEnvironment(env);
            x.setStandardErrorFile(QProcess::nullDevice());
            x.start(QStringLiteral("xdotool"), arguments);
            if (!x.waitForFinished(60000)) {
                x.kill();
                x.waitForFinished(30000);
                return false;
            }
            if (out) *out = QString::fromUtf8(x.readAllStandardOutput());
            return x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
        }
        QString tool(const QStringList& arguments) const
        {
            QString out;
            return tool(arguments, &out) ? out : QString();
        }
        // The program's windows on screen.
        QList<quint64> windows() const
        {
            QList<quint64> found;
            for (const QString& id : tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("Plexor")})
                                         .split(u'\n', Qt::SkipEmptyParts))
                found << id.toULongLong();
            return found;
        }
        QString name(quint64 window) const { return tool({QStringLiteral("getwindowname"), QString::number(window)}).trimmed(); }
        // The first window with a caption of its own (not a menu's) that comes on screen and is
        // none of `before`; 0 when none came (or the program ended).
        quint64 awaitNew(const QList<quint64>& before)
        {
            for (int i = 0; i < 600 && run.state() == QProcess::Running; ++i) {
                for (const quint64 w : windows())
                    if (!before.contains(w) && name(w) != QLatin1String("Plexor")) return w;
                QThread::msleep(100);
            }
            return 0;
        }
        // Keys typed on the window (made active first, as a click on it would).
        bool type(quint64 window, const QString& keys) const
        {
            return tool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}, nullptr) &&
                   tool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}, nullptr);
        }
        // Keys typed on whatever has the keyboard (an open menu).
        bool press(const QString& keys) const { return tool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}, nullptr); }
        // The screen saved in the build's screenshot folder as `name`.png.
        bool shot(const QString& name)
        {
            QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
            return camera->ask(QStringLiteral("shot " SCREENSHOT_DIR "/%1.png").arg(name).toUtf8()).startsWith(QStringLiteral("shot"));
        }
        // Ended by the user: true when the program ended by itself, with 0.
        bool ended()
        {
            return run.waitForFinished(60000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
        }
    };
    // The real program started (see RealPlexor); null, with a failure said, when it is not up.
    std::unique_ptr<RealPlexor> startRealPlexor()
    {
        auto p = std::make_unique<RealPlexor>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_PROGRAM_DIR"), TestEnv::programFolder());
        p->run.setProcessEnvironment(env);
        p->run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->run.start(QStringLiteral("bash"), {QStringLiteral(RUN_ON_OPENBOX), QStringLiteral("1024x768"), QStringLiteral("sh"), QStringLiteral("-c"),
                                              QStringLiteral("echo \"display $$ $DISPLAY\"; exec \"$0\" \"$@\""), QStringLiteral(PLEXOR_PROGRAM),
                                              QStringLiteral("0,0,") + launchPath});
        QByteArray out;
        while (!out.contains('\n') && p->run.waitForReadyRead(60000)) out += p->run.readAllStandardOutput();
        if (!out.startsWith("display ")) {
            ADD_FAILURE() << "the layout program's display did not start: " << out.constData();
            return nullptr;
        }
        p->pid = out.split(' ').value(1).toLongLong();
        p->display = QString::fromLatin1(out.split(' ').value(2).trimmed());
        auto camera = std::make_unique<Program>();
        QProcessEnvironment cameraEnv = QProcessEnvironment::systemEnvironment();
        cameraEnv.insert(QLatin1String(kRootVar), TestEnv::root());
        cameraEnv.insert(QLatin1String(kFolderVar), QStringLiteral("camera"));
        cameraEnv.insert(QLatin1String(kLaunchVar), launchPath);
        cameraEnv.insert(QStringLiteral("DISPLAY"), p->display);
        cameraEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        camera->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TestEnv::startThisTestInChild(*camera->process, cameraEnv);
        if (!camera->process->waitForStarted(30000)) {
            ADD_FAILURE() << "the camera did not start";
            return nullptr;
        }
        p->camera = std::move(camera);
        return p;
    }

    // A second program folder: the shipped databases as the test's own folder has them.
    static QString secondFolder()
    {
        const QString b = TestEnv::root() + QStringLiteral("/programB");
        if (!QFileInfo::exists(b)) QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), TestEnv::programFolder(), b});
        return b;
    }

    // A third program folder, as secondFolder (made before the test's own folder changes).
    static QString thirdFolder()
    {
        const QString c = TestEnv::root() + QStringLiteral("/programC");
        if (!QFileInfo::exists(c)) QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), TestEnv::programFolder(), c});
        return c;
    }
    // programB's save as a computer still on a build that keeps no note of the entries' identities
    // sends it: the library goes up, the server's note stays as it was, and B has none.
    void saveFromBWithoutIdsNote(const QString& code, const QString& name)
    {
        const QByteArray note = serverFile(QStringLiteral("Layout2.ids"));
        ASSERT_FALSE(note.isEmpty());
        ASSERT_NO_FATAL_FAILURE(saveFromB(code, name));
        const QString kept = TestEnv::root() + QStringLiteral("/stale-ids");
        QFile::remove(kept);
        writeBytes(kept, note);
        ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.ids"), kept));
        QFile::remove(TestEnv::root() + QStringLiteral("/programB/User/Layout2.pho.ids"));
    }
    // The server's library copied here and opened.
    static void openServerLibrary(db::Database& file)
    {
        const QString library = TestEnv::root() + QStringLiteral("/server-library.pho");
        QFile::remove(library);
        writeBytes(library, serverFile(QStringLiteral("Layout2.pho")));
        file.open(library, db::Database::ReadOnly);
    }

    static QStringList serverLayouts()
    {
        const QString to = TestEnv::root() + QStringLiteral("/server-layouts.pho");
        QFile::remove(to);
        writeBytes(to, serverFile(QStringLiteral("Layout2.pho")));
        return layoutNames(to);
    }
    static QStringList serverPictures()
    {
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        QList<ZaVEStoredFile> files;
        ZaVEOpen(db);
        ZaVETblOpen(db, ZAVE_TABLE_FOLDER);
        ZaVEFolderList(db, ZAVE_TABLE_FOLDER, files);
        ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
        QStringList names;
        for (const ZaVEStoredFile& f : files) names << f.name;
        return names;
    }

    // The stored contents of a picture of the server's folder (empty when there is none).
    static QByteArray serverPicture(const QString& name)
    {
        const QString to = TestEnv::root() + QStringLiteral("/server-picture.bin");
        QFile::remove(to);
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        ZaVEOpen(db);
        ZaVETblOpen(db, ZAVE_TABLE_FOLDER);
        const int r = ZaVEFileDownLoad(db, ZAVE_TABLE_FOLDER, name, to);
        ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
        return r == ZAVE_OK ? readFile(to) : QByteArray();
    }
    // One program of programB saving a layout, under the lock, with pictures (name, contents).
    void saveFromB(const QString& code, const QString& name, const QList<std::pair<QString, QString>>& pictures = {})
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        for (const auto& [file, content] : pictures) ASSERT_EQ(b->ask(QStringLiteral("picture %1 %2").arg(file, content).toUtf8()), QStringLiteral("done"));
        ASSERT_EQ(b->ask(QStringLiteral("save %1 %2").arg(code, name).toUtf8()), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    // What the start of the last takeBack said.
    QStringList startTold;
    // The chooser's 未送信から戻す in this process, each question answered by `answer`: the texts shown.
    QStringList takeBack(int answer = IDYES)
    {
        return takeBackAnswering([answer](const QString&) { return answer; });
    }
    // The same, each question (its text) answered by `answer`.
    QStringList takeBackAnswering(const std::function<int(const QString&)>& answer)
    {
        return takeBackAnsweringMessages([&answer](const ShownMessage& m) { return answer(m.text); });
    }
    // The same, each question answered by `answer` from the message as shown (its buttons too).
    QStringList takeBackAnsweringMessages(const std::function<int(const ShownMessage&)>& answer)
    {
        SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
        // What the start says is answered OK (and not counted here).
        MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
        MessageBoxScript::clearShown();
        Layout l;
        if (!l.OpenLayoutDB()) return {QStringLiteral("(not open)")};
        startTold = shownTexts();
        QStringList told;
        {
            frmLayout form(l);
            if (!form.InitForm()) return {QStringLiteral("(no form)")};
            form.show();
            MessageBoxScript::clearShown();
            MessageBoxScript::set([&answer](const ShownMessage& m) { return m.text.contains(QStringLiteral("戻しますか")) ? answer(m) : IDOK; });
            form.menuTakeBack()->trigger();
            told = shownTexts();
            MessageBoxScript::clear();
        }
        l.CloseLayoutDB();
        return told;
    }
    // A's save that could not go up (a picture name no server row holds), then `between` (other
    // users' saves), then A's next start that keeps it aside: the kept set's Layout2.pho.
    QString keptAsideFromA(const QString& code, const QString& name, const std::function<void()>& between)
    {
        const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
        writeBytes(bad, "x");
        {
            auto a = start();
            EXPECT_EQ(a->ask("open"), QStringLiteral("open"));
            EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
            EXPECT_TRUE(a->ask(QStringLiteral("save %1 %2").arg(code, name).toUtf8()).startsWith(QStringLiteral("not-saved")));
            EXPECT_TRUE(a->close());
        }
        between();
        EXPECT_TRUE(QFile::remove(bad));
        {
            auto a = start();
            EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
            EXPECT_TRUE(a->close());
        }
        QStringList kept;
        QDirIterator it(userFile(QStringLiteral("未送信")), {QStringLiteral("Layout2.pho")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) kept << it.next();
        EXPECT_EQ(kept.size(), 1);
        return kept.value(0);
    }
    // keptAsideFromA of A's "Ａの保存" (code) with B's "Ｂの保存" (code + 1) saved between.
    QString keptAsideAfterBsSave(int code)
    {
        secondFolder();
        return keptAsideFromA(QString::number(code), QStringLiteral("Ａの保存"),
                              [this, code] { saveFromB(QString::number(code + 1), QStringLiteral("Ｂの保存")); });
    }
    // The Layout the chooser of lateServerRun works on (for the editor stand-in).
    static inline Layout* editing = nullptr;
    // The entry of the chooser whose caption holds `name`; -1 when none.
    static int entryOf(frmLayout& form, const QString& name)
    {
        for (int i = 0; form.entry(i); ++i)
            if (form.entry(i)->text().remove(u'\n') == name) return i;
        return -1;
    }
    // A run of the test's own program, its window up, whose start finds the server folder away
    // and which finds it there once the window is up; `inWindow` works in the chooser. The texts
    // shown (each message answered OK).
    QStringList lateServerRun(const std::function<void(frmLayout&)>& inWindow, int answer = IDOK)
    {
        const QString away = TestEnv::root() + QStringLiteral("/server-away");
        SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
        MessageBoxScript::clearShown();
        MessageBoxScript::set([answer](const ShownMessage&) { return answer; });
        Layout l;
        editing = &l;
        EXPECT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
        const bool open = l.OpenLayoutDB();
        EXPECT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
        if (open) {
            frmLayout form(l);
            if (form.InitForm()) {
                form.show();
                inWindow(form);
            }
        }
        l.CloseLayoutDB();
        editing = nullptr;
        const QStringList told = shownTexts();
        MessageBoxScript::clear();
        return told;
    }
    // A start and end of the test's own program, reading the server's copies.
    void startAndEnd()
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_TRUE(a->close());
    }

    // The program's side: commands from the input, one answer line each.
    //   open | lock | save <code> <name> | picture <name> | kill-at <point> | close
    [[noreturn]] void serve(const QString& root, const QString& folder)
    {
        qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings-") + folder).toLocal8Bit());
        qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
        const QString programFolder = root + QLatin1Char('/') + folder;
        SetProgramFolder(programFolder);
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(programFolder);
        if (const QString identity = qEnvironmentVariable(kIdentityVar); !identity.isEmpty())
            zave::testing::setIdentity(identity.section(QLatin1Char('@'), 0, 0), identity.section(QLatin1Char('@'), 1));
        ZaVESetMenuRegPath(qEnvironmentVariable(kLaunchVar));
        QTextStream out(stdout);
        auto answer = [&out](const char* word) {
            QString told = shownTexts().join(QLatin1Char('|'));
            told.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out << "prog: " << word << ' ' << told << Qt::endl;
            MessageBoxScript::clearShown();
        };
        MessageBoxScript::clearShown();
        {
            Layout l;
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, stdin)) {
                const QString line = QString::fromUtf8(buffer).trimmed();
                const QString command = line.section(QLatin1Char(' '), 0, 0);
                if (command == QLatin1String("open")) {
                    answer(l.OpenLayoutDB() ? "open" : "failed");
                } else if (command == QLatin1String("lock")) {
                    answer(l.SetLayoutDBLock() ? "locked" : "refused");
                } else if (command == QLatin1String("save")) {
                    const bool written =
                        l.Output_Layout(line.section(QLatin1Char(' '), 1, 1).toInt(), 1, 1, 1, line.section(QLatin1Char(' '), 2), 0, 105, 148.5);
                    l.setSaveFlg(true);
                    answer(l.KeepSaved() && written ? "saved" : "not-saved");
                } else if (command == QLatin1String("clock")) {
                    // How far this program's clock is from the true time (a file's time), in hours.
                    const auto server = ZaVEServerNow(root);
                    answer(server ? QByteArray::number(server->secsTo(QDateTime::currentDateTimeUtc()) / 3600).constData() : "none");
                } else if (command == QLatin1String("drop")) {
                    l.setSaveFlg(true);
                    const bool dropped = l.subDelete_Data(line.section(QLatin1Char(' '), 1, 1).toInt(), 1, 1, 1);
                    answer(l.KeepSaved() && dropped ? "saved" : "not-saved");
                } else if (command == QLatin1String("header")) {
                    // A header-library entry, as ヘッダー作成 saves one: header <group> <name>.
                    bool written = true;
                    try {
                        LayoutQuorlan().database(layoutdb::UserDatabase)->execute(
                            QStringLiteral("INSERT INTO [ヘッダーライブラリ] ([グループ№], [ヘッダー名]) VALUES (?, ?)"),
                            {line.section(QLatin1Char(' '), 1, 1).toInt(), line.section(QLatin1Char(' '), 2)});
                    } catch (const db::DbError&) {
                        written = false;
                    }
                    l.setSaveFlg(true);
                    answer(l.KeepSaved() && written ? "saved" : "not-saved");
                } else if (command == QLatin1String("drop-header")) {
                    // A header-library entry deleted: drop-header <group>.
                    bool dropped = true;
                    try {
                        LayoutQuorlan().database(layoutdb::UserDatabase)->execute(
                            QStringLiteral("DELETE FROM [ヘッダーライブラリ] WHERE [グループ№] = ?"), {line.section(QLatin1Char(' '), 1, 1).toInt()});
                    } catch (const db::DbError&) {
                        dropped = false;
                    }
                    l.setSaveFlg(true);
                    answer(l.KeepSaved() && dropped ? "saved" : "not-saved");
                } else if (command == QLatin1String("shot")) {
                    // The screen of the display this copy runs on, as it is now: shot <file>.
                    const QString file = line.section(QLatin1Char(' '), 1);
                    answer(QGuiApplication::primaryScreen()->grabWindow(0).save(file) ? "shot" : "no-shot");
                } else if (command == QLatin1String("takeback")) {
                    // The chooser's 未送信から戻す, every question answered はい.
                    {
                        frmLayout form(l);
                        form.InitForm();
                        form.show();
                        MessageBoxScript::set([](const ShownMessage& m) { return m.text.contains(QStringLiteral("戻しますか")) ? IDYES : IDOK; });
                        form.menuTakeBack()->trigger();
                        MessageBoxScript::clear();
                    }
                    answer("done");
                } else if (command == QLatin1String("slow-sets")) {
                    // Each kept set's read takes long (a large library, many sets) unless the
                    // program gives it up.
                    layoutkept::testing::setReadHook() = [](const std::atomic<bool>& stop) {
                        QElapsedTimer waited;
                        waited.start();
                        while (!stop.load() && waited.elapsed() < 90000) QThread::yieldCurrentThread();
                    };
                    answer("done");
                } else if (command == QLatin1String("fixed")) {
                    // A layout's header picture row: fixed <code> <file name>.
                    bool written = true;
                    try {
                        LayoutQuorlan().database(layoutdb::UserDatabase)->execute(
                            QStringLiteral("INSERT INTO [固定画像] ([レイアウトコード], [左右タイプ], [ヘッダー№], [インデックス№], [ファイル名]) VALUES (?, 1, 1, 1, ?)"),
                            {line.section(QLatin1Char(' '), 1, 1).toInt(), QStringLiteral("\\STPIC\\") + line.section(QLatin1Char(' '), 2)});
                    } catch (const db::DbError&) {
                        written = false;
                    }
                    l.setSaveFlg(true);
                    answer(l.KeepSaved() && written ? "saved" : "not-saved");
                } else if (command == QLatin1String("picture")) {
                    const QString content = line.section(QLatin1Char(' '), 2);
                    writeBytes(programFolder + QStringLiteral("/User/STPIC/") + line.section(QLatin1Char(' '), 1, 1),
                               content.isEmpty() ? QByteArray("picture") : content.toUtf8());
                    answer("done");
                } else if (command == QLatin1String("file-limit")) {
                    // No file of this program grows past the bytes given (a disk that takes no more).
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlim_t bytes = line.section(QLatin1Char(' '), 1, 1).toULongLong();
                    const rlimit limit{bytes, bytes};
                    answer(setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "done" : "failed");
                } else if (command == QLatin1String("kill-at")) {
                    db::testing::setKillPoint(line.section(QLatin1Char(' '), 1));
                    answer("done");
                } else if (command == QLatin1String("run")) {
                    // The program's own run: the chooser's 終了 with a change of the library not yet
                    // committed; then the program's end, static destructors included.
                    db::setDefaultBusyTimeout(100);
                    const int code = LayoutSelectMain(QStringLiteral(" 0,0,") + qEnvironmentVariable(kLaunchVar), [](frmLayout& form) {
                        Layout& run = TheLayout();
                        if (run.SetLayoutDBLock() && run.Output_Layout(135, 1, 1, 1, QStringLiteral("終了時の変更"), 0, 105, 148.5))
                            run.setSaveFlg(true);
                        form.cmdEnd_Click();
                    });
                    answer(code == 0 ? "ended" : "failed");
                    std::exit(HasFailure() ? 1 : 0);
                } else if (command == QLatin1String("close")) {
                    l.CloseLayoutDB();
                    ResetLayoutQuorlan();
                    answer("closed");
                    break;
                }
            }
        }
        std::_Exit(HasFailure() ? 1 : 0);
    }
};

// A second program on the same folder (started by hand, or by the main program's layout insertion
// while a layout is edited) stays open while the first saves and ends: the first's save is written,
// sent and never said to have failed, and the first ends cleanly.
TEST_F(LayoutPrograms, ASecondProgramOnTheFolderNeverKeepsTheFirstFromSaving)
{
    auto first = start();
    ASSERT_EQ(first->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(first->ask("lock"), QStringLiteral("locked"));
    auto second = start();
    ASSERT_EQ(second->ask("open"), QStringLiteral("open"));

    EXPECT_EQ(first->ask("save 130 一つ目の保存"), QStringLiteral("saved"));
    // Meanwhile the main program's layout insertion starts the layout program, which shows the
    // list with that save and hands it over.
    EXPECT_EQ(chooseWithTheProgram(7), QStringLiteral("130,1,1,-1"));
    QString closed;
    EXPECT_TRUE(first->close(&closed)) << closed.toStdString();
    EXPECT_EQ(closed, QStringLiteral("closed"));
    EXPECT_TRUE(second->ask("lock").startsWith(QStringLiteral("refused このパソコンで起動中の別のプログラム")));
    EXPECT_TRUE(second->close());

    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("一つ目の保存")});
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("一つ目の保存")});
}

// A run killed right after its save's local commit: the next start sends that save and keeps it,
// rather than taking the server's older copy over it.
TEST_F(LayoutPrograms, ASaveKilledRightAfterItsCommitIsSentByTheNextStart)
{
    auto run = start();
    ASSERT_EQ(run->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(run->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(run->ask("save 130 先の保存"), QStringLiteral("saved"));
    ASSERT_EQ(run->ask("kill-at layout-library-committed"), QStringLiteral("done"));
    EXPECT_EQ(run->ask("save 131 殺された保存"), QStringLiteral("(no answer)"));
    ASSERT_TRUE(run->process->state() == QProcess::NotRunning || run->process->waitForFinished(30000));
    ASSERT_EQ(run->process->exitStatus(), QProcess::CrashExit);

    auto next = start();
    EXPECT_EQ(next->ask("open"), QStringLiteral("open"));
    EXPECT_TRUE(next->close());
    const QStringList both{QStringLiteral("先の保存"), QStringLiteral("殺された保存")};
    EXPECT_EQ(layoutNames(userFile()), both);
    EXPECT_EQ(serverLayouts(), both);
}

// User A's save that the server did not take, and user B's saves on another computer meanwhile:
// A's next start leaves B's layout and picture on the server, takes them, and keeps A's save aside
// where A is told to find it.
TEST_F(LayoutPrograms, AnUnsentSaveNeverGoesOverAnotherUsersLaterSave)
{
    const QString aPictures = TestEnv::programFolder() + QStringLiteral("/User/STPIC");
    secondFolder();
    // A picture whose name no server row can hold makes A's uploads fail.
    writeBytes(aPictures + QStringLiteral("/bad\x01name.png"), "x");
    auto a = start();
    ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
    EXPECT_TRUE(a->ask("save 140 Ａの保存").startsWith(QStringLiteral("not-saved レイアウトDBをサーバーへ保存できませんでした。")));
    EXPECT_TRUE(a->close());

    auto b = start(QStringLiteral("programB"));
    ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(b->ask("picture SPL15001.png"), QStringLiteral("done"));
    ASSERT_EQ(b->ask("save 150 Ｂの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(b->close());
    ASSERT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});

    ASSERT_TRUE(QFile::remove(aPictures + QStringLiteral("/bad\x01name.png")));
    auto again = start();
    const QString told = again->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << told.toStdString();
    EXPECT_TRUE(again->close());

    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});
    EXPECT_TRUE(serverPictures().contains(QStringLiteral("SPL15001.png")));
    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("Ｂの保存")});
    EXPECT_TRUE(QFileInfo(aPictures + QStringLiteral("/SPL15001.png")).isFile());
    // A's save is where the message says.
    QStringList aside;
    QDirIterator it(TestEnv::programFolder() + QStringLiteral("/User/未送信"), {QStringLiteral("Layout2.pho")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) aside << it.next();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(QFileInfo(aside[0]).absolutePath())));
    EXPECT_EQ(layoutNames(aside[0]), QStringList{QStringLiteral("Ａの保存")});
}

// A program that read the server's copy before another user saved is not given the lock on it:
// its change would go over that user's. A restart reads the new copy and may change it.
TEST_F(LayoutPrograms, TheLockIsTakenOnlyOnTheCopyLastRead)
{
    secondFolder();
    auto a = start();
    ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
    auto b = start(QStringLiteral("programB"));
    ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(b->ask("save 160 Ｂの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(b->close());

    QString refusal = kStaleCopyRefusal;
    refusal.replace(QLatin1Char('\r'), QLatin1Char(' '));
    EXPECT_EQ(a->ask("lock"), QStringLiteral("refused ") + refusal);
    EXPECT_EQ(a->ask("lock"), QStringLiteral("refused ") + refusal);
    a->ask("save 170 Ａの保存");
    EXPECT_TRUE(a->close());
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});

    // What the refused run wrote to its own library is kept aside, never taken over silently.
    auto restarted = start();
    const QString told = restarted->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << told.toStdString();
    EXPECT_EQ(restarted->ask("lock"), QStringLiteral("locked"));
    EXPECT_EQ(restarted->ask("save 170 Ａの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(restarted->close());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
}

// A folder under the unsent mark's name is no mark: the start takes the server's copy as any other,
// and a later save goes up.
TEST_F(LayoutPrograms, AFolderUnderTheUnsentMarksNameIsNoMark)
{
    secondFolder();
    auto b = start(QStringLiteral("programB"));
    ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(b->ask("save 180 Ｂの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(b->close());
    ASSERT_TRUE(QDir().mkpath(userFile(QStringLiteral("Layout2.pho.unsent/inside"))));

    auto a = start();
    EXPECT_EQ(a->ask("open"), QStringLiteral("open"));
    EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
    EXPECT_EQ(a->ask("save 190 Ａの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(a->close());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_FALSE(QFileInfo(userFile(QStringLiteral("Layout2.pho.unsent"))).exists());
}

// A server copy whose table lacks a column the local library has would lose that column's values:
// it is refused by name and the local library kept whole.
TEST_F(LayoutRun, AServerCopyLackingAColumnIsRefusedAndTheLocalLibraryKept)
{
    auto fileNames = [](const QString& path) {
        db::Database file;
        file.open(path, db::Database::ReadOnly);
        return file.tableDef(QStringLiteral("固定画像")).fieldIndex(QStringLiteral("ファイル名")) < 0
                   ? QVariant()
                   : file.scalar(QStringLiteral("SELECT [ファイル名] FROM [固定画像]"));
    };
    const QString copy = TestEnv::root() + QStringLiteral("/lacking.pho");
    ASSERT_TRUE(QFile::copy(userFile(), copy));
    ASSERT_NO_FATAL_FAILURE(dropFileNames(copy));
    ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.pho"), copy));
    {
        db::Database file;
        file.open(userFile());
        file.execute(QStringLiteral("INSERT INTO [固定画像] ([レイアウトコード], [左右タイプ], [ヘッダー№], [インデックス№], [ファイル名]) VALUES (130, 1, 1, 1, ?)"),
                     {QStringLiteral("\\STPIC\\SPL13001.png")});
    }
    MessageBoxScript::clearShown();
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        const QString told = shownTexts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("テーブル「固定画像」に列「ファイル名」がありません。"))) << told.toStdString();
        l.CloseLayoutDB();
    }
    EXPECT_EQ(fileNames(userFile()).toString(), QStringLiteral("\\STPIC\\SPL13001.png"));

    // A local library that lost the column before (to such a copy) gets it back at the start, so
    // that the layouts open and save their header pictures; a copy that takes nothing from it is used.
    ASSERT_NO_FATAL_FAILURE(dropFileNames(userFile()));
    MessageBoxScript::clearShown();
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
        l.CloseLayoutDB();
    }
    EXPECT_TRUE(fileNames(userFile()).isNull());
    db::Database file;
    file.open(userFile(), db::Database::ReadOnly);
    EXPECT_GE(file.tableDef(QStringLiteral("固定画像")).fieldIndex(QStringLiteral("ファイル名")), 0);
}

// A failure of the database reaches a message in Japanese, naming what is missing; the engine's
// English text does not.
TEST(LayoutDbErrorText, IsJapaneseAndNamesTheMissingItem)
{
    struct Case {
        db::DbError error;
        QString text;
    };
    const Case cases[] = {
        {db::DbError(db::ErrItemNotFound, QStringLiteral("Item not found in this collection: field \"ファイル名\".")),
         QStringLiteral("レイアウトDBに項目「ファイル名」がありません。(エラー番号 3265)")},
        {db::DbError(db::ErrFileInUse, QStringLiteral("Could not use the file; file already in use.")),
         QStringLiteral("他のプログラムがレイアウトDBを使用中です。(エラー番号 3045)")},
        {db::DbError(db::ErrDiskFull, QStringLiteral("Not enough space on disk.")), QStringLiteral("ディスクに空きがありません。(エラー番号 3026)")},
        {db::DbError(3999, QStringLiteral("Something else.")), QStringLiteral("データベースのエラーです。(エラー番号 3999)")},
    };
    for (const Case& c : cases) EXPECT_EQ(DbErrorText(c.error), c.text);
}

// A save whose commit another program's read keeps from the file is said, naming the file, and
// taken back: the list does not show it; the next save, with the file free, is written.
TEST_F(LayoutRun, ASaveThatCannotBeWrittenIsSaidAndNotListed)
{
    db::setDefaultBusyTimeout(100);
    struct Restore {
        ~Restore() { db::setDefaultBusyTimeout(2000); }
    } restore;
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    ASSERT_TRUE(l.SetLayoutDBLock());
    {
        db::Database reader;
        reader.open(userFile());
        reader.beginTransaction();
        reader.scalar(QStringLiteral("SELECT COUNT(*) FROM [レイアウト]"));
        ASSERT_TRUE(l.Output_Layout(130, 1, 1, 1, QStringLiteral("書けない保存"), 0, 105, 148.5));
        l.setSaveFlg(true);
        MessageBoxScript::clearShown();
        EXPECT_FALSE(l.KeepSaved());
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("レイアウトDB「%1」に保存できませんでした。\r\n他のプログラムがレイアウトDBを使用中です。\r\n"
                                                           "保存しようとした内容は取り消しました。")
                                                .arg(QDir::toNativeSeparators(userFile()))});
        QStringList names;
        l.GetLayoutNM(names);
        EXPECT_FALSE(names.join(u'|').contains(QStringLiteral("書けない保存")));
        reader.rollbackTransaction();
    }
    ASSERT_TRUE(l.Output_Layout(131, 1, 1, 1, QStringLiteral("書ける保存"), 0, 105, 148.5));
    EXPECT_TRUE(l.KeepSaved());
    l.CloseLayoutDB();
    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("書ける保存")});
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile()));
}

// The program's end while another program's read keeps the last change from the library: the
// change is said and let go, and the program ends with code 0 (no second close at its exit).
TEST_F(LayoutPrograms, TheProgramEndsCleanlyWhenItsLastChangeCannotBeWritten)
{
    auto run = start(QStringLiteral("program"), true);
    db::Database reader;
    reader.open(userFile());
    reader.beginTransaction();
    reader.scalar(QStringLiteral("SELECT COUNT(*) FROM [レイアウト]"));
    const QString told = run->ask("run");
    reader.rollbackTransaction();
    EXPECT_TRUE(told.startsWith(QStringLiteral("ended レイアウトDB「%1」に保存できませんでした。").arg(QDir::toNativeSeparators(userFile()))))
        << told.toStdString();
    ASSERT_TRUE(run->process->state() == QProcess::NotRunning || run->process->waitForFinished(30000));
    EXPECT_EQ(run->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->process->exitCode(), 0);
    EXPECT_TRUE(layoutNames(userFile()).isEmpty());
}

// A save not yet sent, and at the next start no server: the message says the server is missing,
// not that the book is carried out; the local library stays.
TEST_F(LayoutRun, AnUnsentSaveWithoutTheServerNamesTheServer)
{
    const QString pictures = TestEnv::programFolder() + QStringLiteral("/User/STPIC");
    writeBytes(pictures + QStringLiteral("/bad\x01name.png"), "x");
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        ASSERT_TRUE(l.SetLayoutDBLock());
        ASSERT_TRUE(l.Output_Layout(130, 1, 1, 1, QStringLiteral("未送信の保存"), 0, 105, 148.5));
        l.setSaveFlg(true);
        EXPECT_FALSE(l.KeepSaved());
        l.CloseLayoutDB();
    }
    ZaVEEnd();
    ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), TestEnv::root() + QStringLiteral("/server-away")));
    ZaVESetMenuRegPath(launchPath);
    MessageBoxScript::clearShown();
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    const QString told = shownTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(told.startsWith(QStringLiteral("前回保存したレイアウトDBは、まだサーバーへ保存されていません。\r\nサーバーのフォルダー「%1」が見つかりません。")
                                    .arg(QDir::toNativeSeparators(TestEnv::serverFolder()))))
        << told.toStdString();
    l.CloseLayoutDB();
    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("未送信の保存")});
}

// A start that could not bring the server's copy here (this computer's disk takes no file that
// large) keeps its old library, but that is not the copy the server now holds: the lock is refused
// as after another user's save, and that user's save stays on the server.
TEST_F(LayoutPrograms, AStartThatCouldNotBringTheServersCopyHereNeverSendsItsOldLibrary)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("200"), QStringLiteral("Ｂの最初")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("201"), QStringLiteral("Ｂの次")));
    auto a = start();
    ASSERT_EQ(a->ask("file-limit 65536"), QStringLiteral("done"));
    const QString told = a->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open サーバーのレイアウトDB(Layout2.pho)をこのパソコンのフォルダー"))) << told.toStdString();
    QString refusal = kStaleCopyRefusal;
    refusal.replace(QLatin1Char('\r'), QLatin1Char(' '));
    EXPECT_EQ(a->ask("lock"), QStringLiteral("refused ") + refusal);
    EXPECT_TRUE(a->close());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの最初"), QStringLiteral("Ｂの次")}));
    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("Ｂの最初")}) << "the old library is kept";

    // Once the copy comes, the lock is given on it.
    auto again = start();
    EXPECT_EQ(again->ask("open"), QStringLiteral("open"));
    EXPECT_EQ(again->ask("lock"), QStringLiteral("locked"));
    EXPECT_TRUE(again->close());
}

// A start whose pictures could not all come here says so, and its next save leaves on the server
// the pictures another user added or replaced: only what this computer changed goes up.
TEST_F(LayoutPrograms, APictureDownloadThatFailedNeverTakesOtherUsersPicturesFromTheServer)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("210"), QStringLiteral("Ｂの最初"), {{QStringLiteral("SPL21001.png"), QStringLiteral("old")}}));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("211"), QStringLiteral("Ｂの次"),
                                      {{QStringLiteral("SPL21001.png"), QStringLiteral("replaced")}, {QStringLiteral("SPL21101.png"), QStringLiteral("added")}}));
    // Something of this computer's where the pictures are brought first.
    writeBytes(userFile(QStringLiteral("STPIC.download")), "in the way");

    auto a = start();
    const QString told = a->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open サーバーの固定画像を、このパソコンのフォルダー「%1」へすべて写すことができませんでした。")
                                    .arg(QDir::toNativeSeparators(userFile(QStringLiteral("STPIC"))))))
        << told.toStdString();
    ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(a->ask("picture SPL21201.png mine"), QStringLiteral("done"));
    EXPECT_EQ(a->ask("save 212 Ａの保存"), QStringLiteral("saved"));
    EXPECT_TRUE(a->close());

    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの最初"), QStringLiteral("Ｂの次"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL21001.png")), QByteArray("replaced"));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL21101.png")), QByteArray("added"));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL21201.png")), QByteArray("mine"));
}

// A computer whose clock is days ahead starts while another upload is staged: the staged copy
// stays and its commit holds it. A commit whose staged copy is gone is refused, not said sent.
TEST_F(LayoutPrograms, AStartWithItsClockAheadNeverRemovesAnUploadBeingSent)
{
    secondFolder();
    const QString staged = TestEnv::root() + QStringLiteral("/staged.pho");
    writeBytes(staged, "the staged library");
    LockHolderProcess uploader;
    ASSERT_TRUE(uploader.start(launchPath, ZAVE_TABLE_FILES));
    ASSERT_EQ(uploader.run(QStringLiteral("open")), ZAVE_OK);
    ASSERT_EQ(uploader.run(QStringLiteral("lock")), ZAVE_OK);
    ASSERT_EQ(uploader.run(QStringLiteral("upload Layout2.pho ") + staged), ZAVE_OK);

    auto ahead = start(QStringLiteral("programB"), false, QStringLiteral("sato@pc-ahead"), 3 * 24 * 3600);
    if (kClockCanBeAhead) ASSERT_EQ(ahead->ask("clock"), QStringLiteral("72"));
    EXPECT_EQ(ahead->ask("open"), QStringLiteral("open"));
    EXPECT_TRUE(ahead->close());
    EXPECT_EQ(uploader.run(QStringLiteral("close 1")), ZAVE_OK);
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), QByteArray("the staged library"));

    // The staged copy taken away before the commit.
    ASSERT_EQ(uploader.run(QStringLiteral("open")), ZAVE_OK);
    writeBytes(staged, "a second library");
    ASSERT_EQ(uploader.run(QStringLiteral("upload Layout2.pho ") + staged), ZAVE_OK);
    ZaVEServer server;
    ASSERT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    const auto book = server.bookByName(QStringLiteral("Book"));
    ASSERT_TRUE(book);
    const auto referenced = server.referencedBlobs(book->id);
    ASSERT_TRUE(referenced);
    int removed = 0;
    for (const QFileInfo& f : QDir(server.commonFolder(*book)).entryInfoList({QStringLiteral("*.dat")}, QDir::Files))
        if (!referenced->contains(f.fileName()) && QFile::remove(f.filePath())) ++removed;
    ASSERT_EQ(removed, 1);
    EXPECT_NE(uploader.run(QStringLiteral("close 1")), ZAVE_OK);
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), QByteArray("the staged library"));
}

// The lock of a program that ended on another computer names its holder, is let go by that
// computer's next start, and is taken over once its holder stopped renewing it.
TEST_F(LayoutPrograms, ALockLeftByAProgramThatEndedElsewhereNeverBlocksForGood)
{
    secondFolder();
    const QString elsewhere = QStringLiteral("suzuki@pc-b");
    auto killedHolder = [&] {
        auto b = start(QStringLiteral("programB"), false, elsewhere);
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        b->process->kill();
        ASSERT_TRUE(b->process->waitForFinished(30000));
    };
    ASSERT_NO_FATAL_FAILURE(killedHolder());
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        const QString refused = a->ask("lock");
        EXPECT_TRUE(refused.startsWith(QStringLiteral("refused 他のユーザーがレイアウト作成中"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QStringLiteral("ユーザー「suzuki」、コンピューター「pc-b」"))) << refused.toStdString();
        EXPECT_TRUE(a->close());
    }
    {
        // That computer's next start lets go of its ended program's lock.
        auto b = start(QStringLiteral("programB"), false, elsewhere);
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        EXPECT_TRUE(b->close());
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
        EXPECT_TRUE(a->close());
    }
    // A holder that no longer renews its lease, by the server folder's clock.
    ASSERT_NO_FATAL_FAILURE(killedHolder());
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"), {TestEnv::serverFolder() + QStringLiteral("/ZaVEServer.sqlite"),
                                                            QStringLiteral("UPDATE common_locks SET renewed = '2000-01-01T00:00:00.000Z';")}),
              0);
    auto a = start();
    ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
    EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
    EXPECT_TRUE(a->close());
}

// An unsent save of a program folder an earlier build wrote (no note of the copy it came from) is
// not said to be over another user's save: its origin is unknown, and it is kept aside as such.
TEST_F(LayoutPrograms, AnUnsentSaveOfUnknownOriginIsNotBlamedOnAnotherUser)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("220"), QStringLiteral("Ｂの保存")));
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    auto a = start();
    ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
    const QString notSent = a->ask("save 221 Ａの保存");
    EXPECT_TRUE(notSent.startsWith(QStringLiteral("not-saved レイアウトDBをサーバーへ保存できませんでした。"))) << notSent.toStdString();
    // A picture name of this computer's is no reason to look at the server.
    EXPECT_FALSE(notSent.contains(QStringLiteral("サーバーのフォルダー（空き容量"))) << notSent.toStdString();
    EXPECT_TRUE(a->close());
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("Layout2.pho.base"))));

    // Where it is to be kept aside cannot be written: no promise of a send that cannot happen, no
    // word of the server; the save stays here for the next start.
    writeBytes(userFile(QStringLiteral("未送信")), "a file in the way");
    {
        auto blocked = start();
        const QString told = blocked->ask("open");
        EXPECT_TRUE(told.contains(QStringLiteral("前回保存した内容を別のフォルダーに残すことができませんでした。"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("もう一度サーバーへ保存します"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("サーバーのフォルダー（空き容量"))) << told.toStdString();
        EXPECT_TRUE(blocked->close());
        EXPECT_EQ(layoutNames(userFile()), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    }
    ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("未送信"))));

    auto again = start();
    const QString told = again->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、サーバーのどのレイアウトDBから作られたか分からないため"))) << told.toStdString();
    EXPECT_TRUE(again->close());
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});
}

// A server folder that went away while the program was open (an unmounted share) is not made
// again on this computer's disk: the save stays here, unsent.
TEST_F(LayoutRun, AServerFolderThatWentAwayIsNotMadeAgain)
{
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    ASSERT_TRUE(l.SetLayoutDBLock());
    ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), TestEnv::root() + QStringLiteral("/server-away")));
    writeLayout(l, 100, QStringLiteral("送れない保存"), 1);
    l.setSaveFlg(true);
    MessageBoxScript::clearShown();
    EXPECT_FALSE(l.KeepSaved());
    l.CloseLayoutDB();
    EXPECT_FALSE(QFileInfo::exists(TestEnv::serverFolder()));
    EXPECT_TRUE(shownTexts().join(u'|').startsWith(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。"))) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(layoutNames(userFile()), QStringList{QStringLiteral("送れない保存")});
}

// A layout kept aside after another user's save comes back into the library through the chooser's
// command, with its header picture, beside that user's layout of the same code; then it goes to
// the server with the next save, and is not offered again.
TEST_F(LayoutPrograms, AKeptLayoutIsTakenBackBesideTheOtherUsersLayout)
{
    secondFolder();
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(a->ask("picture SPL23001.png mine"), QStringLiteral("done"));
        ASSERT_TRUE(a->ask("save 230 Ａの保存").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("230"), QStringLiteral("Ｂの保存")));
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        ASSERT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    QStringList kept;
    QDirIterator it(userFile(QStringLiteral("未送信")), {QStringLiteral("Layout2.pho")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) kept << it.next();
    ASSERT_EQ(kept.size(), 1);
    const QString set = QFileInfo(QFileInfo(kept[0]).absolutePath()).fileName();
    // Only the picture changed here was kept with it; the layout's header names it.
    EXPECT_EQ(QDir(QFileInfo(kept[0]).absolutePath() + QStringLiteral("/STPIC")).entryList(QDir::Files), QStringList{QStringLiteral("SPL23001.png")});
    {
        db::Database file;
        file.open(kept[0]);
        file.execute(QStringLiteral("INSERT INTO [固定画像] ([レイアウトコード], [左右タイプ], [ヘッダー№], [インデックス№], [ファイル名]) VALUES (230, 1, 1, 1, ?)"),
                     {QStringLiteral("\\STPIC\\SPL23001.png")});
    }
    ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("STPIC/SPL23001.png"))));

    SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    {
        frmLayout form(l);
        ASSERT_TRUE(form.InitForm());
        form.show();
        MessageBoxScript::clearShown();
        MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
        form.menuTakeBack()->trigger();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("「未送信」フォルダー「%1」に残したレイアウトを、レイアウトDBへ戻しますか？\rレイアウト名　Ａの保存").arg(set)});
        MessageBoxScript::clearShown();
        form.menuTakeBack()->trigger();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。")});
        MessageBoxScript::clear();
    }
    l.CloseLayoutDB();
    EXPECT_EQ(layoutNames(userFile()), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPL23001.png"))), QByteArray("mine"));
    EXPECT_TRUE(serverPictures().contains(QStringLiteral("SPL23001.png")));
    db::Database file;
    file.open(userFile(), db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT [ファイル名] FROM [固定画像] WHERE [レイアウトコード] = 231")).toString(), QStringLiteral("\\STPIC\\SPL23001.png"));
}

// The kept set is judged against the library as it came from the server before A's unsent save:
// a layout another user deleted, and the old name of one another user renamed, are theirs and
// not offered; A's own layout is. A set kept by an earlier build (without that library) says
// plainly for each that it cannot tell.
TEST_F(LayoutPrograms, TakingBackOffersOnlyWhatThisComputerChanged)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("300"), QStringLiteral("消される")));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("301"), QStringLiteral("旧名")));
    const QString kept = keptAsideFromA(QStringLiteral("302"), QStringLiteral("Ａの保存"), [this] {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 300"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("drop 301"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("save 301 新名"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    });
    ASSERT_FALSE(kept.isEmpty());
    const QString set = QFileInfo(QFileInfo(kept).absolutePath()).fileName();
    EXPECT_EQ(layoutNames(kept), (QStringList{QStringLiteral("消される"), QStringLiteral("旧名"), QStringLiteral("Ａの保存")}));
    const QString earlier = TestEnv::root() + QStringLiteral("/earlier.pho");
    ASSERT_TRUE(QFile::copy(kept, earlier));

    EXPECT_EQ(takeBack(), QStringList{QStringLiteral("「未送信」フォルダー「%1」に残したレイアウトを、レイアウトDBへ戻しますか？\rレイアウト名　Ａの保存").arg(set)});
    const QStringList after{QStringLiteral("新名"), QStringLiteral("Ａの保存")};
    EXPECT_EQ(serverLayouts(), after);
    EXPECT_EQ(layoutNames(userFile()), after);
    // Nothing is left to offer from the set: it is gone.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(kept).absolutePath()));

    // A set kept by an earlier build, without the library it came from: nothing tells whose change
    // a layout was, which is said for each.
    const QString older = userFile(QStringLiteral("未送信/") + set + QStringLiteral("-2"));
    ASSERT_TRUE(QDir().mkpath(older));
    ASSERT_TRUE(QFile::copy(earlier, older + QStringLiteral("/Layout2.pho")));
    const QString unknown = QStringLiteral("\r（このパソコンで変更したレイアウトか、他のユーザーが削除または変更したレイアウトかは分かりません。）") +
                            QStringLiteral("\r（このパソコンで一度レイアウトDBへ戻した後に削除したレイアウトかどうかも分かりません。削除したレイアウトの場合、「はい」を選ぶともう一度戻ります。）");
    const QString olderSet = set + QStringLiteral("-2");
    EXPECT_EQ(takeBack(IDNO), (QStringList{QStringLiteral("「未送信」フォルダー「%1」に残したレイアウトを、レイアウトDBへ戻しますか？\rレイアウト名　消される").arg(olderSet) + unknown,
                                           QStringLiteral("「未送信」フォルダー「%1」に残したレイアウトを、レイアウトDBへ戻しますか？\rレイアウト名　旧名").arg(olderSet) + unknown}));
    EXPECT_EQ(serverLayouts(), after);
}

// A kept layout once taken back, and one refused, are not offered again from their set: neither
// after another user deleted the one taken back (which stays deleted) nor at any later asking.
TEST_F(LayoutPrograms, AKeptLayoutIsOfferedOnce)
{
    const QString kept = keptAsideAfterBsSave(350);
    ASSERT_FALSE(kept.isEmpty());
    {
        db::Database file;
        file.open(kept);
        file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[グループコード],[サイズコード],[レイアウト名]) VALUES (352, 1, 1, 1, '断る')"));
    }
    QStringList asked;
    const auto answer = [&asked](const QString& text) {
        asked << text.section(QStringLiteral("レイアウト名　"), 1);
        return text.contains(QStringLiteral("断る")) ? IDNO : IDYES;
    };
    // A link at the name of the set's note of answers, to a file outside: the note takes the
    // link's place and the file it led to stays as it was.
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("/kept.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own\n");
    }
    ASSERT_TRUE(QFile::link(outside, kept + QStringLiteral(".answered")));
    takeBackAnswering(answer);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("断る")}));
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ｂの保存")}));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the user's own\n")) << "the note was written through the link";
    }

    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 350"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    asked.clear();
    startAndEnd();
    const QStringList told = takeBackAnswering(answer);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。")});
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});
}

// A take-back whose send failed, another user's save before the next start (which keeps the
// take-back aside in a set of its own): the layout is asked about once, and はい brings it back once.
TEST_F(LayoutPrograms, ALayoutKeptInTwoSetsIsAskedAboutOnce)
{
    const QString kept = keptAsideAfterBsSave(360);
    ASSERT_FALSE(kept.isEmpty());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    EXPECT_TRUE(takeBack().join(u'|').contains(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。")));
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("362"), QStringLiteral("Ｂの二つ目")));
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text.section(QStringLiteral("レイアウト名　"), 1);
        return IDYES;
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ａの保存")});
    EXPECT_EQ(serverLayouts().count(QStringLiteral("Ａの保存")), 1) << serverLayouts().join(u'|').toStdString();
    EXPECT_EQ(layoutNames(userFile()).count(QStringLiteral("Ａの保存")), 1);
}

// What a set-aside save changed outside a layout's rows (a header-library entry made, a header
// picture replaced under its own name, a layout deleted) is offered by name and comes back: into
// the library here and on the server.
TEST_F(LayoutPrograms, HeaderEntriesPicturesAndDeletionsOfAKeptSetComeBack)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("370"), QStringLiteral("消す"), {{QStringLiteral("SPH00501.png"), QStringLiteral("old")}}));
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        EXPECT_TRUE(a->ask("header 7 Ａのヘッダー").startsWith(QStringLiteral("not-saved")));
        ASSERT_EQ(a->ask("picture SPH00501.png mine"), QStringLiteral("done"));
        EXPECT_TRUE(a->ask("drop 370").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("371"), QStringLiteral("Ｂの保存")));
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_EQ(readFile(userFile(QStringLiteral("STPIC/SPH00501.png"))), QByteArray("old"));
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text.section(QStringLiteral("に残した"), 1).section(QStringLiteral("を、"), 0, 0) + QLatin1Char(' ') + text.section(QLatin1Char('\r'), 1);
        return IDYES;
    });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("レイアウトの削除 レイアウト名　消す"), QStringLiteral("ヘッダー ヘッダー名　Ａのヘッダー"),
                                  QStringLiteral("固定画像 ファイル名　SPH00501.png")}));
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});
    EXPECT_EQ(serverPicture(QStringLiteral("SPH00501.png")), QByteArray("mine"));
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPH00501.png"))), QByteArray("mine"));
    const QString library = TestEnv::root() + QStringLiteral("/server-headers.pho");
    QFile::remove(library);
    writeBytes(library, serverFile(QStringLiteral("Layout2.pho")));
    db::Database file;
    file.open(library, db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT [ヘッダー名] FROM [ヘッダーライブラリ] WHERE [グループ№] = 7")).toString(), QStringLiteral("Ａのヘッダー"));
    // Nothing is left to offer: the set is gone.
    EXPECT_TRUE(QDir(userFile(QStringLiteral("未送信"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// A kept layout the library came to hold as it is (another user saved the same) has nothing to take
// back, but the header picture it names, changed here, is offered on its own rather than dropped;
// the other user's picture of that name stays, and this computer's comes back beside it.
TEST_F(LayoutPrograms, APictureOfAHeldLayoutIsStillOffered)
{
    secondFolder();
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(a->ask("picture SPL39001.png mine"), QStringLiteral("done"));
        EXPECT_TRUE(a->ask("save 390 同じ保存").startsWith(QStringLiteral("not-saved")));
        EXPECT_TRUE(a->ask("fixed 390 SPL39001.png").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("picture SPL39001.png theirs"), QStringLiteral("done"));
        ASSERT_EQ(b->ask("save 391 Ｂの保存"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("save 390 同じ保存"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("fixed 390 SPL39001.png"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_EQ(readFile(userFile(QStringLiteral("STPIC/SPL39001.png"))), QByteArray("theirs"));
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text.section(QLatin1Char('\r'), 1);
        return IDYES;
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("ファイル名　SPL39001.png\r（固定画像「SPL39001.png」は、その後に他のユーザーが変更しています。"
                                                "「はい」を選ぶと、他のユーザーの固定画像は残し、このパソコンの固定画像を別の名前で戻します。）")});
    EXPECT_EQ(serverPicture(QStringLiteral("SPL39001.png")), QByteArray("theirs"));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL39001_2.png")), QByteArray("mine"));
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("同じ保存"), QStringLiteral("Ｂの保存")}));
}

// A kept set holds one copy of the library (what the library held before is noted, not copied);
// it is read while the window goes on handling its events; once everything it holds was
// answered, the next reading removes it.
TEST_F(LayoutPrograms, AKeptSetHoldsOneLibraryIsReadBesideTheWindowAndGoesOnceAnswered)
{
    const QString kept = keptAsideAfterBsSave(380);
    ASSERT_FALSE(kept.isEmpty());
    const QString set = QFileInfo(kept).absolutePath();
    QStringList databases;
    for (const QFileInfo& f : QDir(set).entryInfoList(QDir::Files))
        if (readFile(f.filePath()).startsWith("SQLite format 3")) databases << f.fileName();
    EXPECT_EQ(databases, QStringList{QStringLiteral("Layout2.pho")});

    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    QStringList asked;
    takeBackAnswering([&](const QString& text) {
        EXPECT_TRUE(handled) << "the window's events wait until the sets are read";
        asked << text.section(QStringLiteral("レイアウト名　"), 1);
        return IDNO;
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ａの保存")});
    EXPECT_TRUE(QFileInfo::exists(set));
    EXPECT_EQ(takeBack(), QStringList{QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。")});
    EXPECT_FALSE(QFileInfo::exists(set));
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("Ｂの保存")});
}

// A take-back whose rows are in the library but whose send fails keeps its header picture and
// says what a save says (kept here, sent at the next start); the next start sends both.
TEST_F(LayoutPrograms, ATakeBackWhoseSendFailsKeepsItsPicturesAndSaysItGoesLater)
{
    const QString kept = keptAsideAfterBsSave(310);
    ASSERT_FALSE(kept.isEmpty());
    writeBytes(QFileInfo(kept).absolutePath() + QStringLiteral("/STPIC/SPL31001.png"), "mine");
    {
        db::Database file;
        file.open(kept);
        file.execute(QStringLiteral("INSERT INTO [固定画像] ([レイアウトコード], [左右タイプ], [ヘッダー№], [インデックス№], [ファイル名]) VALUES (310, 1, 1, 1, ?)"),
                     {QStringLiteral("\\STPIC\\SPL31001.png")});
    }
    // The server takes nothing for a moment: a picture name no server row holds.
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    const QString told = takeBack().join(u'|');
    EXPECT_FALSE(told.contains(QStringLiteral("戻せませんでした"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("保存した内容はこのパソコンのレイアウトDBに残っています。次にレイアウト作成を起動したときに、サーバーへ保存し直します。")))
        << told.toStdString();
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPL31001.png"))), QByteArray("mine"));
    EXPECT_EQ(layoutNames(userFile()), (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ｂの保存")}));

    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ｂの保存")}));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL31001.png")), QByteArray("mine"));
}

// A server copy that cannot take the local library's place (it lacks a column the local library
// holds values in) but holds layouts other users saved is never thrown away: where it cannot be
// kept aside the lock is refused naming the damage and the copy stays on the server; where it
// can, the user is told where it is before this computer's library goes over it, and its layouts
// can be taken back.
TEST_F(LayoutPrograms, AServerCopyThatCannotBeUsedButHoldsLayoutsIsNeverThrownAway)
{
    const QString copy = TestEnv::root() + QStringLiteral("/lacking.pho");
    ASSERT_TRUE(QFile::copy(userFile(), copy));
    ASSERT_NO_FATAL_FAILURE(dropFileNames(copy));
    {
        db::Database file;
        file.open(copy);
        file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[レイアウト名]) VALUES (320, 1, '他のユーザーの保存')"));
    }
    ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.pho"), copy));
    {
        db::Database file;
        file.open(userFile());
        file.execute(QStringLiteral("INSERT INTO [固定画像] ([レイアウトコード], [左右タイプ], [ヘッダー№], [インデックス№], [ファイル名]) VALUES (130, 1, 1, 1, ?)"),
                     {QStringLiteral("\\STPIC\\SPL13001.png")});
    }
    const QString damage = QStringLiteral("テーブル「固定画像」に列「ファイル名」がありません。");

    writeBytes(userFile(QStringLiteral("未送信")), "a file in the way");
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.contains(damage)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("別のフォルダーに残すことができない"))) << told.toStdString();
        const QString refused = a->ask("lock");
        EXPECT_TRUE(refused.startsWith(QStringLiteral("refused レイアウト作成機能を使用できません。"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(damage)) << refused.toStdString();
        EXPECT_TRUE(a->close());
    }
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("他のユーザーの保存")});
    ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("未送信"))));

    // Kept once, however often it is met before it is replaced.
    for (int run = 0; run < 2; ++run) {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.contains(QStringLiteral("サーバーのレイアウトDBは、次のフォルダーに残しています"))) << told.toStdString();
        if (run == 0) {
            EXPECT_TRUE(a->close());
            continue;
        }
        EXPECT_TRUE(told.contains(damage)) << told.toStdString();
        EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
        EXPECT_TRUE(a->close());
    }
    QStringList aside;
    QDirIterator it(userFile(QStringLiteral("未送信")), {QStringLiteral("Layout2.pho")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) aside << it.next();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(layoutNames(aside[0]), QStringList{QStringLiteral("他のユーザーの保存")});
    const QStringList told = takeBack();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("レイアウト名　他のユーザーの保存"))) << told[0].toStdString();
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("他のユーザーの保存")});
}

// The server folder away for a moment while a layout is being made: the save then is said not to
// have reached it; once it is back the same run's saves reach it again, a second absence is said
// again, and the close sends the last save and lets go of the lock.
TEST_F(LayoutPrograms, AServerBackAfterAMomentAwayIsUsedAgainByTheSameRun)
{
    secondFolder();
    const QString away = TestEnv::root() + QStringLiteral("/server-away");
    auto a = start();
    ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
    ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
    ASSERT_EQ(a->ask("save 330 一つ目"), QStringLiteral("saved"));
    for (const QString& name : {QStringLiteral("二つ目"), QStringLiteral("四つ目")}) {
        ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
        const QString told = a->ask(QStringLiteral("save %1 %2").arg(name == QStringLiteral("二つ目") ? 331 : 333).arg(name).toUtf8());
        EXPECT_TRUE(told.startsWith(QStringLiteral("not-saved レイアウトDBをサーバーへ保存できませんでした。"))) << told.toStdString();
        ASSERT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
        if (name != QStringLiteral("二つ目")) continue;
        // 修正 asks for the lock again: the book is not said to be carried out.
        EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
        EXPECT_EQ(a->ask("save 332 三つ目"), QStringLiteral("saved"));
    }
    EXPECT_TRUE(a->close());
    const QStringList all{QStringLiteral("一つ目"), QStringLiteral("二つ目"), QStringLiteral("三つ目"), QStringLiteral("四つ目")};
    EXPECT_EQ(serverLayouts(), all);

    // The lock was let go: another computer's program takes it.
    auto b = start(QStringLiteral("programB"), false, QStringLiteral("suzuki@pc-b"));
    ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
    EXPECT_EQ(b->ask("lock"), QStringLiteral("locked"));
    EXPECT_TRUE(b->close());
}

// A server folder away while the program starts and there a moment later (a share mounted late at
// logon): the start says it could not be reached, and once it is there the same run's 修正 takes
// the lock (the book is never said to be carried out) and its save reaches the server.
TEST_F(LayoutPrograms, AServerThatCameLateIsUsedAtOnce)
{
    const QString away = TestEnv::root() + QStringLiteral("/server-away");
    ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
    auto a = start();
    const QString told = a->ask("open");
    EXPECT_TRUE(told.startsWith(QStringLiteral("open サーバーに接続できないため、サーバーのレイアウトDBを読み込めませんでした。"))) << told.toStdString();
    const QString refused = a->ask("lock");
    EXPECT_TRUE(refused.startsWith(QStringLiteral("refused サーバーに接続できないため、レイアウト作成機能を使用できません。"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("持ち出し"))) << refused.toStdString();
    ASSERT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
    EXPECT_EQ(a->ask("lock"), QStringLiteral("locked"));
    EXPECT_EQ(a->ask("save 340 遅れたサーバー"), QStringLiteral("saved"));
    EXPECT_TRUE(a->close());
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("遅れたサーバー")});
}

// An unsent save of a program folder without its note of the server's pictures (last run by an
// earlier build) that replaced a header picture: the replaced picture goes up with it, and no
// later start takes the server's old one over it.
TEST_F(LayoutPrograms, AnUnsentSaveWithoutItsPictureNoteSendsThePicturesItReplaced)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("400"), QStringLiteral("Ｂの保存"), {{QStringLiteral("SPL40001.png"), QStringLiteral("old")}}));
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(readFile(userFile(QStringLiteral("STPIC/SPL40001.png"))), QByteArray("old"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        ASSERT_EQ(a->ask("picture SPL40001.png replaced"), QStringLiteral("done"));
        ASSERT_TRUE(a->ask("save 401 Ａの保存").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("Layout2.pho.pictures"))));
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(serverPicture(QStringLiteral("SPL40001.png")), QByteArray("replaced"));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPL40001.png"))), QByteArray("replaced"));
}

// A kept change judged against what the library holds now: a layout, a header entry and a header
// picture another user changed since, and a layout another user deleted since, are said so by
// name; はい keeps the other user's work (what comes back comes beside it) and いいえ brings
// nothing back.
TEST_F(LayoutPrograms, ATakeBackSaysWhatAnotherUserChangedSinceAndNeverGoesOverIt)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("500"), QStringLiteral("共有"), {{QStringLiteral("SPH50001.png"), QStringLiteral("old")}}));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("501"), QStringLiteral("共有二")));
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("header 9 元のヘッダー"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        ASSERT_EQ(a->ask("picture SPH50001.png mine"), QStringLiteral("done"));
        for (const char* command : {"drop 500", "save 500 Ａの変更", "drop 501", "save 501 Ａの二", "drop-header 9", "header 9 Ａのヘッダー"})
            EXPECT_TRUE(a->ask(command).startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("picture SPH50001.png theirs"), QStringLiteral("done"));
        for (const char* command : {"drop 500", "save 500 Ｂの変更", "drop 501", "drop-header 9", "header 9 Ｂのヘッダー"})
            ASSERT_EQ(b->ask(command), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text.section(QLatin1Char('\r'), 1);
        return text.contains(QStringLiteral("Ａの二")) ? IDNO : IDYES;
    });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("レイアウト名　Ａの変更\r（レイアウト「Ａの変更」は、その後に他のユーザーが変更しています。"
                                                 "「はい」を選ぶと、他のユーザーのレイアウトは残し、このパソコンのレイアウトを別のレイアウトとして戻します。）"),
                                  QStringLiteral("レイアウト名　Ａの二\r（レイアウト「Ａの二」は、その後に他のユーザーが削除しています。）"),
                                  QStringLiteral("ヘッダー名　Ａのヘッダー\r（ヘッダー「Ａのヘッダー」は、その後に他のユーザーが変更しています。"
                                                 "「はい」を選ぶと、他のユーザーのヘッダーは残し、このパソコンのヘッダーを別のヘッダーとして戻します。）"),
                                  QStringLiteral("ファイル名　SPH50001.png\r（固定画像「SPH50001.png」は、その後に他のユーザーが変更しています。"
                                                 "「はい」を選ぶと、他のユーザーの固定画像は残し、このパソコンの固定画像を別の名前で戻します。）")}));
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの変更"), QStringLiteral("Ａの変更")}));
    EXPECT_EQ(serverPicture(QStringLiteral("SPH50001.png")), QByteArray("theirs"));
    EXPECT_EQ(serverPicture(QStringLiteral("SPH50001_2.png")), QByteArray("mine"));
    const QString library = TestEnv::root() + QStringLiteral("/server-headers.pho");
    QFile::remove(library);
    writeBytes(library, serverFile(QStringLiteral("Layout2.pho")));
    db::Database file;
    file.open(library, db::Database::ReadOnly);
    auto rs = file.openRecordset(QStringLiteral("SELECT [ヘッダー名] FROM [ヘッダーライブラリ] WHERE [グループ№] < 30000 ORDER BY [グループ№]"));
    QStringList headers;
    for (; !rs->isEOF(); rs->moveNext()) headers << rs->value(0).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Ｂのヘッダー"), QStringLiteral("Ａのヘッダー")}));
}

// A deletion kept aside that another user made too is taken back on the very entry it deleted or
// not at all: an unchanged copy of it under another key (same name and rows) stays.
TEST_F(LayoutPrograms, ADeletionIsTakenBackOnlyOnTheEntryItDeleted)
{
    secondFolder();
    const struct {
        const char *make, *copy, *drop, *other;
    } cases[] = {{"save 510 同じ", "save 520 同じ", "drop 510", "save 515 Ｂの一"},
                 {"header 11 同じヘッダー", "header 12 同じヘッダー", "drop-header 11", "save 516 Ｂの二"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        QDir(userFile(QStringLiteral("未送信"))).removeRecursively();
        {
            auto b = start(QStringLiteral("programB"));
            ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
            ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
            for (const char* command : {c.make, c.copy}) ASSERT_EQ(b->ask(command), QStringLiteral("saved"));
            ASSERT_TRUE(b->close());
        }
        const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
        {
            auto a = start();
            ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
            ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
            writeBytes(bad, "x");
            EXPECT_TRUE(a->ask(c.drop).startsWith(QStringLiteral("not-saved")));
            ASSERT_TRUE(a->close());
        }
        {
            auto b = start(QStringLiteral("programB"));
            ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
            ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
            for (const char* command : {c.drop, c.other}) ASSERT_EQ(b->ask(command), QStringLiteral("saved"));
            ASSERT_TRUE(b->close());
        }
        ASSERT_TRUE(QFile::remove(bad));
        {
            auto a = start();
            EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
            ASSERT_TRUE(a->close());
        }
        EXPECT_EQ(takeBack(), QStringList{QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。")});
    }
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの一"), QStringLiteral("Ｂの二"), QStringLiteral("同じ")}));
    const QString library = TestEnv::root() + QStringLiteral("/server-headers.pho");
    QFile::remove(library);
    writeBytes(library, serverFile(QStringLiteral("Layout2.pho")));
    db::Database file;
    file.open(library, db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [ヘッダー名] = '同じヘッダー'")).toInt(), 1);
}

// The chooser's 削除 takes every row of the layout with it (its picture slots' ratios too), and a
// kept layout taken back later under a new code finds nothing in the way, not even the rows an
// earlier build's 削除 left behind.
TEST_F(LayoutPrograms, ADeletedLayoutLeavesNoRowsAndATakeBackAfterItWorks)
{
    secondFolder();
    const QString kept = keptAsideFromA(QStringLiteral("530"), QStringLiteral("Ａの保存"), [this] {
        saveFromB(QStringLiteral("530"), QStringLiteral("Ｂの保存"));
        saveFromB(QStringLiteral("532"), QStringLiteral("消す"));
    });
    ASSERT_FALSE(kept.isEmpty());
    const QString ratio = QStringLiteral("INSERT INTO [画像比率] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],[比率指定],[横比率]) VALUES (?, 1, 1, 1, 1, 0.5)");
    auto ratios = [](const QString& path, int code) {
        db::Database file;
        file.open(path, db::Database::ReadOnly);
        return file.scalar(QStringLiteral("SELECT COUNT(*) FROM [画像比率] WHERE [レイアウトコード] = ?"), {code}).toInt();
    };
    // 531: what an earlier build's 削除 left (on the server as everywhere).
    for (const auto& [path, code] : {std::pair{kept, 530}, std::pair{userFile(), 531}, std::pair{userFile(), 532}}) {
        db::Database file;
        file.open(path);
        file.execute(ratio, {code});
    }
    ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.pho"), userFile()));
    SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    {
        frmLayout form(l);
        ASSERT_TRUE(form.InitForm());
        form.show();
        int at = -1;
        for (size_t i = 0; i < l.entries().size(); ++i)
            if (l.entries()[i].LayoutCD == 532) at = int(i);
        ASSERT_GE(at, 0);
        form.entry(at)->click();
        MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
        form.menuDelete()->trigger();
        EXPECT_EQ(ratios(userFile(), 532), 0);
        MessageBoxScript::clearShown();
        form.menuTakeBack()->trigger();
        const QStringList told = shownTexts();
        MessageBoxScript::clear();
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("レイアウト名　Ａの保存"))) << told[0].toStdString();
    }
    l.CloseLayoutDB();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(ratios(userFile(), 532), 1);
}

// Sets as the two earlier builds kept them: one holding a copy of the library it came from (whose
// take-backs were noted nowhere), one noting it without the pictures' states. Neither can tell
// whose change it holds, which each question says; a layout deleted since the set was kept is
// never brought back from the first, and a picture that differs from the library's comes back
// beside it from the second. A layout made here that the first holds, taken back in that build
// and deleted since, leaves no trace: its question says plainly that it may have been, before
// はい brings it back.
// Sets as an earlier build left them: the library and a copy of the library before, no note of
// what was answered. What one holds that was deleted since (by another user, or by this computer
// after a take-back that build noted nowhere) is named at every start with why and asked about,
// いいえ its default: brought back only when the user chooses it, and never dropped unsaid.
TEST_F(LayoutPrograms, SetsOfEarlierBuildsSayTheyCannotTellAndReviveNothingDeleted)
{
    secondFolder();
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("picture SPH54001.png theirs"), QStringLiteral("done"));
        ASSERT_EQ(b->ask("save 540 取り戻して消した"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("header 27 消されたヘッダー"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    // The first: the library before, holding 540 and header 27; the set, 540 and header 27 changed
    // and 541 made here. Since, 540 was taken back and deleted, and header 27 deleted.
    const QString first = userFile(QStringLiteral("未送信/20260101-100000"));
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QFile::copy(userFile(), first + QStringLiteral("/Layout2.pho.origin")));
    ASSERT_TRUE(QFile::copy(userFile(), first + QStringLiteral("/Layout2.pho")));
    {
        db::Database file;
        file.open(first + QStringLiteral("/Layout2.pho"));
        file.execute(QStringLiteral("UPDATE [レイアウト] SET [レイアウト名] = 'ここで変えた' WHERE [レイアウトコード] = 540"));
        file.execute(QStringLiteral("UPDATE [ヘッダーライブラリ] SET [ヘッダー名] = 'ここで変えたヘッダー' WHERE [グループ№] = 27"));
        file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[グループコード],[サイズコード],[レイアウト名]) VALUES (541, 1, 1, 1, 'ここで作った')"));
    }
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 540"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("drop-header 27"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    const QStringList lines{
        QStringLiteral("・レイアウト「ここで変えた」（その後に削除されています。他のユーザーが削除したか、このパソコンで一度戻した後に削除したかは分かりません）"),
        QStringLiteral("・ヘッダー「ここで変えたヘッダー」（その後に削除されています。他のユーザーが削除したか、このパソコンで一度戻した後に削除したかは分かりません）")};
    {
        // 541 taken back by that build, and deleted. The first start that finds the set names it.
        auto a = start();
        const QString told = a->ask("open");
        for (const QString& line : lines) EXPECT_TRUE(told.contains(line)) << told.toStdString();
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(a->ask("save 541 ここで作った"), QStringLiteral("saved"));
        ASSERT_EQ(a->ask("drop 541"), QStringLiteral("saved"));
        ASSERT_TRUE(a->close());
    }
    // The second: its note of the library before, without the pictures; a picture changed here.
    const QString second = userFile(QStringLiteral("未送信/20260102-100000"));
    ASSERT_TRUE(QDir().mkpath(second));
    ASSERT_TRUE(QFile::copy(userFile(), second + QStringLiteral("/Layout2.pho")));
    ASSERT_TRUE(Layout::NoteKeptOrigin(userFile(), second, std::nullopt));
    writeBytes(second + QStringLiteral("/STPIC/SPH54001.png"), "mine");
    {
        auto a = start();
        const QString told = a->ask("open");
        for (const QString& line : lines) EXPECT_TRUE(told.contains(line)) << told.toStdString();
        ASSERT_TRUE(a->close());
    }

    // Each answered by its default: the deleted ones stay deleted; then header 27 chosen (はい).
    const QString deleted = QStringLiteral("は、その後にレイアウトDBから削除されています。他のユーザーが削除したか、このパソコンで一度レイアウトDBへ戻した後に削除したかは分かりません。"
                                           "「はい」を選ぶと、もう一度戻します。「いいえ」を選ぶと、戻しません。）");
    const QString unknown = QStringLiteral("は分かりません。）");
    QStringList asked;
    takeBackAnsweringMessages([&](const ShownMessage& m) {
        asked << m.text.section(QLatin1Char('\r'), 1);
        return m.text.contains(QStringLiteral("ヘッダー名")) ? IDYES : MessageBoxScript::defaultAnswer(m);
    });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("レイアウト名　ここで変えた\r（レイアウト「ここで変えた」") + deleted +
                                      QStringLiteral("\r（このパソコンで変更したレイアウトか、他のユーザーが削除または変更したレイアウトか") + unknown,
                                  QStringLiteral("レイアウト名　ここで作った\r（このパソコンで変更したレイアウトか、他のユーザーが削除または変更したレイアウトかは分かりません。）"
                                                 "\r（このパソコンで一度レイアウトDBへ戻した後に削除したレイアウトかどうかも分かりません。削除したレイアウトの場合、「はい」を選ぶともう一度戻ります。）"),
                                  QStringLiteral("ヘッダー名　ここで変えたヘッダー\r（ヘッダー「ここで変えたヘッダー」") + deleted +
                                      QStringLiteral("\r（このパソコンで変更したヘッダーか、他のユーザーが削除または変更したヘッダーか") + unknown,
                                  QStringLiteral("ファイル名　SPH54001.png\r（このパソコンで変更した固定画像か、他のユーザーが変更した固定画像かは分かりません。"
                                                 "「はい」を選ぶと、レイアウトDBの固定画像は残し、このパソコンの固定画像を別の名前で戻します。）")}));
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("ここで作った")});
    {
        db::Database file;
        openServerLibrary(file);
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [ヘッダー名] = 'ここで変えたヘッダー'")).toInt(), 1);
    }
    EXPECT_EQ(serverPicture(QStringLiteral("SPH54001.png")), QByteArray("theirs"));
    EXPECT_EQ(serverPicture(QStringLiteral("SPH54001_2.png")), QByteArray("mine"));
    // All answered: named no more, and the sets go.
    {
        auto a = start();
        EXPECT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_TRUE(a->close());
    }
    EXPECT_TRUE(QDir(userFile(QStringLiteral("未送信"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The kept sets are read beside the window and never hold the program's end: however long their
// read would take, the chooser's 終了 ends the program at once.
TEST_F(LayoutPrograms, TheProgramsEndNeverWaitsForTheKeptSets)
{
    const QString set = userFile(QStringLiteral("未送信/20260101-100000"));
    ASSERT_TRUE(QDir().mkpath(set));
    ASSERT_TRUE(QFile::copy(userFile(), set + QStringLiteral("/Layout2.pho")));
    // A set of this build's (an earlier build's is read by the start itself, once).
    ASSERT_TRUE(Layout::NoteKeptOrigin(userFile(), set, std::nullopt));
    auto a = start(QStringLiteral("program"), true);
    ASSERT_EQ(a->ask("slow-sets"), QStringLiteral("done"));
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(a->ask("run").startsWith(QStringLiteral("ended")));
    EXPECT_LT(took.elapsed(), 30000) << "the end waited for the kept sets";
    EXPECT_TRUE(a->process->waitForFinished(60000));
    EXPECT_TRUE(QFileInfo::exists(set));
}

// A picture's take-back killed after its save: nothing of its work is in the pictures' folder, so
// nothing of it reaches the server; the picture taken back does.
TEST_F(LayoutPrograms, APicturesTakeBackKilledLeavesNothingThatReachesTheServer)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("550"), QStringLiteral("Ｂの保存"), {{QStringLiteral("SPH55001.png"), QStringLiteral("old")}}));
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        ASSERT_EQ(a->ask("picture SPH55001.png mine"), QStringLiteral("done"));
        EXPECT_TRUE(a->ask("save 551 Ａの保存").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("552"), QStringLiteral("Ｂの二つ目")));
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    {
        auto a = start();
        // What is kept is named at every start until it is answered.
        const QString told = a->ask("open");
        EXPECT_TRUE(told.startsWith(QStringLiteral("open サーバーへ保存できなかった次の変更を"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("・レイアウト「Ａの保存」"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("・固定画像「SPH55001.png」"))) << told.toStdString();
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        // The layout kept with it is taken back first; the picture's save is the second.
        ASSERT_EQ(a->ask("kill-at layout-library-committed@2"), QStringLiteral("done"));
        EXPECT_EQ(a->ask("takeback"), QStringLiteral("(no answer)"));
        a->process->waitForFinished(60000);
        EXPECT_EQ(a->process->exitStatus(), QProcess::CrashExit);
    }
    EXPECT_EQ(QDir(userFile(QStringLiteral("STPIC"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SPH55001.png")});
    // What an earlier build's take-back cut off left there is never sent either.
    writeBytes(userFile(QStringLiteral("STPIC/SPH55001.png.before")), "old");
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    EXPECT_EQ(serverPictures(), QStringList{QStringLiteral("SPH55001.png")});
    EXPECT_EQ(serverPicture(QStringLiteral("SPH55001.png")), QByteArray("mine"));
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPH55001.png"))), QByteArray("mine"));
}

// 修正 in the window of a run whose start found no server and that finds it there later, after
// another user's save: where nobody holds the lock, this computer's unsent save is kept aside and
// the server's copy read then (the list shows the other user's layout), and the layout chosen is
// edited as the server has it; another user holding the lock is named; a layout another user
// deleted meanwhile is said so and not edited.
TEST_F(LayoutPrograms, AServerThatCameLateIsReadWhenTheLockIsTaken)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("560"), QStringLiteral("共有")));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("562"), QStringLiteral("消される")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    // A save of this computer that did not go up (a picture name no server row holds).
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_TRUE(a->ask("save 563 Ａの未送信").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("561"), QStringLiteral("Ｂの保存")));
    QStringList edited;
    SetLayoutEditorRunner([&edited](QWidget*, int&, QString& name) {
        edited << name;
        Layout& l = *editing;
        l.setSaveFlg(true);
        EXPECT_TRUE(l.subDelete_Data(560, 1, 1, 1));
        EXPECT_TRUE(l.Output_Layout(560, 1, 1, 1, QStringLiteral("Ａの修正"), 0, 105, 148.5));
        EXPECT_TRUE(l.KeepSaved());
    });
    const auto edit = [](const QString& name) {
        return [name](frmLayout& form) {
            const int entry = entryOf(form, name);
            ASSERT_GE(entry, 0);
            form.entry(entry)->click();
            form.menuEdit()->trigger();
        };
    };

    // Another user at work: named, nothing edited.
    {
        auto b = start(QStringLiteral("programB"), false, QStringLiteral("suzuki@pc-b"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        const QStringList told = lateServerRun(edit(QStringLiteral("共有")));
        EXPECT_TRUE(told.join(u'|').contains(QStringLiteral("他のユーザーがレイアウト作成中のため"))) << told.join(u'|').toStdString();
        EXPECT_TRUE(told.join(u'|').contains(QStringLiteral("ユーザー「suzuki」"))) << told.join(u'|').toStdString();
        EXPECT_TRUE(edited.isEmpty());
        ASSERT_TRUE(b->close());
    }

    // Nobody at work: the unsent save is kept aside as a start keeps it (never over the other
    // user's), the server's copy is read and the layout edited.
    QStringList listedAfter;
    QStringList told = lateServerRun([&](frmLayout& form) {
        edit(QStringLiteral("共有"))(form);
        for (int i = 0; form.entry(i); ++i) listedAfter << form.entry(i)->text();
    });
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("前回保存したレイアウトDBは、まだサーバーへ保存されていません。"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << told[1].toStdString();
    EXPECT_EQ(edited, QStringList{QStringLiteral("共有")});
    EXPECT_EQ(listedAfter.filter(QStringLiteral("Ｂの保存")).size(), 1) << listedAfter.join(u'|').toStdString();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの修正"), QStringLiteral("Ｂの保存"), QStringLiteral("消される")}));
    QDirIterator kept(userFile(QStringLiteral("未送信")), {QStringLiteral("Layout2.pho")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(kept.hasNext());
    EXPECT_TRUE(layoutNames(kept.next()).contains(QStringLiteral("Ａの未送信")));

    // Deleted by another user while the server was away from this run.
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 562"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    edited.clear();
    told = lateServerRun(edit(QStringLiteral("消される")));
    EXPECT_TRUE(told.contains(QStringLiteral("レイアウト「消される」は、他のユーザーが削除しています。"))) << told.join(u'|').toStdString();
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの修正"), QStringLiteral("Ｂの保存")}));
    SetLayoutEditorRunner({});
}

// A kept set is read once: later runs take what it holds from the note beside it, as long as the
// set's file holds what it held then; a file changed since is read again.
TEST_F(LayoutPrograms, AKeptSetIsReadOnceWhileItStaysAsItWas)
{
    const QString kept = keptAsideAfterBsSave(570);
    ASSERT_FALSE(kept.isEmpty());
    std::atomic<int> reads = 0;
    layoutkept::testing::setReadHook() = [&reads](const std::atomic<bool>&) { ++reads; };
    QStringList asked;
    const auto cancel = [&asked](const QString& text) {
        asked << text.section(QStringLiteral("レイアウト名　"), 1);
        return IDCANCEL;
    };
    // The start that kept it aside read it (to tell whether anything is left in it) and noted it.
    for (int run = 0; run < 2; ++run) takeBackAnswering(cancel);
    EXPECT_EQ(reads.load(), 0);
    {
        db::Database file;
        file.open(kept);
        file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[グループコード],[サイズコード],[レイアウト名]) VALUES (569, 1, 1, 1, 'あとから')"));
    }
    takeBackAnswering(cancel);
    layoutkept::testing::setReadHook() = {};
    EXPECT_EQ(reads.load(), 1);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ａの保存"), QStringLiteral("あとから")}));
}

// 削除, 修正 and 参照作成 chosen on this computer's layout whose save never reached the server, in a
// run that finds the server late, after another user's new layout took the same number there: the
// unsent save goes aside, and the command is not carried out on the other user's layout (nor on
// anything) but says where this computer's layout is.
TEST_F(LayoutPrograms, ACommandChosenOnAnUnsentLayoutNeverActsOnAnotherUsersOfItsNumber)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("600"), QStringLiteral("共有")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    int edits = 0;
    SetLayoutEditorRunner([&edits](QWidget*, int&, QString&) { ++edits; });
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    const struct {
        int code;
        QAction* (frmLayout::*menu)() const;
    } cases[] = {{601, &frmLayout::menuDelete}, {602, &frmLayout::menuEdit}, {603, &frmLayout::menuMake}};
    QStringList expected{QStringLiteral("共有")};
    for (const auto& c : cases) {
        const QString mine = QStringLiteral("Ａの%1").arg(c.code), theirs = QStringLiteral("Ｂの%1").arg(c.code);
        writeBytes(bad, "x");
        {
            auto a = start();
            // The layouts of the cases before are still kept aside, and named.
            const QString told = a->ask("open");
            ASSERT_TRUE(told == QStringLiteral("open") || told.startsWith(QStringLiteral("open サーバーへ保存できなかった次の変更を"))) << told.toStdString();
            ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
            ASSERT_TRUE(a->ask(QStringLiteral("save %1 %2").arg(c.code).arg(mine).toUtf8()).startsWith(QStringLiteral("not-saved")));
            ASSERT_TRUE(a->close());
        }
        ASSERT_TRUE(QFile::remove(bad));
        // The other user's new layout takes the next number, the same as this computer's.
        ASSERT_NO_FATAL_FAILURE(saveFromB(QString::number(c.code), theirs));
        expected << theirs;
        const QStringList told = lateServerRun(
            [&](frmLayout& form) {
                const int entry = entryOf(form, mine);
                ASSERT_GE(entry, 0);
                form.entry(entry)->click();
                (form.*c.menu)()->trigger();
            },
            IDYES);
        const QString all = told.join(u'|');
        EXPECT_TRUE(all.contains(QStringLiteral("レイアウト「%1」は、このパソコンで保存した後にサーバーへ保存されていなかったため、「未送信」フォルダー「").arg(mine)))
            << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("レイアウトデータを削除します。"))) << all.toStdString();
        EXPECT_EQ(edits, 0) << mine.toStdString();
        EXPECT_EQ(serverLayouts(), expected) << mine.toStdString();
    }
    SetLayoutEditorRunner({});
    // What went aside comes back beside the other users' layouts.
    takeBack();
    EXPECT_EQ(serverLayouts(), (expected << QStringLiteral("Ａの601") << QStringLiteral("Ａの602") << QStringLiteral("Ａの603")));
}

// A start killed while it keeps an unsent save aside leaves no half-made set: the next start keeps
// it whole, and a layout another user deletes later is never offered back.
TEST_F(LayoutPrograms, AStartKilledWhileKeepingASaveAsideLeavesNoHalfMadeSet)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("610"), QStringLiteral("Ｂの保存")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_TRUE(a->ask("save 611 Ａの保存").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("612"), QStringLiteral("Ｂの二")));
    {
        auto a = start();
        ASSERT_EQ(a->ask("kill-at layout-kept-set-library"), QStringLiteral("done"));
        EXPECT_EQ(a->ask("open"), QStringLiteral("(no answer)"));
        a->process->waitForFinished(60000);
        EXPECT_EQ(a->process->exitStatus(), QProcess::CrashExit);
    }
    {
        auto a = start();
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        ASSERT_TRUE(a->close());
    }
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 610"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text;
        return IDYES;
    });
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("レイアウト名　Ａの保存"))) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QStringLiteral("分かりません"))) << asked[0].toStdString();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ｂの二")}));
}

// What stands at a picture's name and is no file is never sent, received or compared through: a
// link at a picture's name sends none of its target's bytes (the other user's picture stays on the
// server), a folder at a picture's name sends nothing of what it holds, and a link to nothing at a
// picture's name is never written through by the start's download. Each is named.
TEST_F(LayoutPrograms, NoLinkOrFolderAtAPicturesNameIsSentOrWrittenThrough)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("620"), QStringLiteral("Ｂの保存"), {{QStringLiteral("SPH62001.png"), QStringLiteral("theirs")}}));
    const QString outside = TestEnv::root() + QStringLiteral("/outside.png");
    writeBytes(outside, "outside");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(readFile(userFile(QStringLiteral("STPIC/SPH62001.png"))), QByteArray("theirs"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_TRUE(QFile::remove(userFile(QStringLiteral("STPIC/SPH62001.png"))));
        ASSERT_TRUE(QFile::link(outside, userFile(QStringLiteral("STPIC/SPH62001.png"))));
        writeBytes(userFile(QStringLiteral("STPIC/SPH62002.png/inner.png")), "inner");
        ASSERT_EQ(a->ask("picture SPH62003.png mine"), QStringLiteral("done"));
        const QString saved = a->ask("save 621 Ａの保存");
        EXPECT_TRUE(saved.startsWith(QStringLiteral("saved 固定画像のフォルダー"))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("SPH62001.png")) && saved.contains(QStringLiteral("SPH62002.png"))) << saved.toStdString();
        ASSERT_TRUE(a->close());
    }
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの保存"), QStringLiteral("Ａの保存")}));
    EXPECT_EQ(serverPictures(), (QStringList{QStringLiteral("SPH62001.png"), QStringLiteral("SPH62003.png")}));
    EXPECT_EQ(serverPicture(QStringLiteral("SPH62001.png")), QByteArray("theirs"));
    EXPECT_EQ(readFile(outside), QByteArray("outside"));
    // The other computer: a link to nothing where the server's new picture would go.
    const QString nowhere = TestEnv::root() + QStringLiteral("/nowhere.png");
    const QString bPictures = TestEnv::root() + QStringLiteral("/programB/User/STPIC");
    ASSERT_TRUE(QDir().mkpath(bPictures));
    ASSERT_TRUE(QFile::link(nowhere, bPictures + QStringLiteral("/SPH62003.png")));
    {
        auto b = start(QStringLiteral("programB"));
        const QString told = b->ask("open");
        EXPECT_TRUE(told.startsWith(QStringLiteral("open 固定画像のフォルダー"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("SPH62003.png"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("すべて写すことができませんでした"))) << told.toStdString();
        ASSERT_TRUE(b->close());
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(bPictures + QStringLiteral("/SPH62003.png")).isSymLink());
    EXPECT_EQ(serverPicture(QStringLiteral("SPH62003.png")), QByteArray("mine"));
}

// Two sets kept by this computer that changed the same header picture: the picture is asked about
// once, the newest comes back in its place (not beside it under another name), and no question
// says another user changed it.
TEST_F(LayoutPrograms, APictureKeptInTwoSetsComesBackAsTheNewest)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("630"), QStringLiteral("Ｂの保存"), {{QStringLiteral("SPH63001.png"), QStringLiteral("old")}}));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    for (const auto& [code, content] : {std::pair{631, "first"}, std::pair{633, "second"}}) {
        writeBytes(bad, "x");
        {
            auto a = start();
            ASSERT_TRUE(a->ask("open").startsWith(QStringLiteral("open")));
            ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
            ASSERT_EQ(a->ask(QStringLiteral("picture SPH63001.png %1").arg(QLatin1String(content)).toUtf8()), QStringLiteral("done"));
            ASSERT_TRUE(a->ask(QStringLiteral("save %1 Ａの%1").arg(code).toUtf8()).startsWith(QStringLiteral("not-saved")));
            ASSERT_TRUE(a->close());
        }
        ASSERT_TRUE(QFile::remove(bad));
        ASSERT_NO_FATAL_FAILURE(saveFromB(QString::number(code + 1), QStringLiteral("Ｂの%1").arg(code + 1)));
        {
            auto a = start();
            EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
            ASSERT_TRUE(a->close());
        }
    }
    QStringList asked;
    takeBackAnswering([&asked](const QString& text) {
        asked << text.section(QLatin1Char('\r'), 1);
        return IDYES;
    });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("レイアウト名　Ａの631"), QStringLiteral("レイアウト名　Ａの633"), QStringLiteral("ファイル名　SPH63001.png")}));
    EXPECT_EQ(serverPictures(), QStringList{QStringLiteral("SPH63001.png")});
    EXPECT_EQ(serverPicture(QStringLiteral("SPH63001.png")), QByteArray("second"));
    EXPECT_EQ(readFile(userFile(QStringLiteral("STPIC/SPH63001.png"))), QByteArray("second"));
}

// A start that keeps an unsent save aside whose every change the server's copy holds too (another
// user saved the same) names no folder it removes a moment later; what a start says is captioned
// as what it does, not by a procedure's name.
TEST_F(LayoutPrograms, AStartNamesNoKeptFolderThatHoldsNothingLeft)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_TRUE(a->ask("save 645 同じ").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("644"), QStringLiteral("Ｂの保存")));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("645"), QStringLiteral("同じ")));
    SetCmdLine(QStringLiteral(" 0,0,") + launchPath);
    MessageBoxScript::clearShown();
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        l.CloseLayoutDB();
    }
    const QList<ShownMessage> shown = MessageBoxScript::shown();
    MessageBoxScript::clear();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("前回保存した内容は、すべてサーバーのレイアウトDBにあります。"))) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("未送信"))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].caption, QStringLiteral("レイアウトDBの読み込み"));
}

// A deletion kept aside is never taken back on a layout or header entry another user deleted and
// made again since under the same number, with the same name and rows: that is another entry.
TEST_F(LayoutPrograms, AKeptDeletionNeverDeletesAnEntryMadeAgainUnderItsNumber)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("670"), QStringLiteral("同じ")));
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("header 13 同じヘッダー"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    writeBytes(bad, "x");
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        EXPECT_TRUE(a->ask("drop 670").startsWith(QStringLiteral("not-saved")));
        EXPECT_TRUE(a->ask("drop-header 13").startsWith(QStringLiteral("not-saved")));
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    {
        // Deleted, each save sent, and made again as it was.
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        for (const char* command : {"drop 670", "drop-header 13", "save 670 同じ", "header 13 同じヘッダー"})
            ASSERT_EQ(b->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(b->close());
    }
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため")));
        // Not on the server, and said so.
        EXPECT_FALSE(told.contains(QStringLiteral("すべてサーバー"))) << told.toStdString();
        for (const char* line : {"・レイアウト「同じ」の削除（その後に他のユーザーが削除して作り直したため", "・ヘッダー「同じヘッダー」の削除（その後に他のユーザーが削除して作り直したため"})
            EXPECT_TRUE(told.contains(QString::fromUtf8(line))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    // Asked about with why, never deleted unasked; いいえ lets the deletions go.
    const QStringList asked = takeBack(IDNO);
    EXPECT_EQ(asked.filter(QStringLiteral("その後に他のユーザーが削除して作り直したため、削除していません。")).size(), 2) << asked.join(u'|').toStdString();
    EXPECT_EQ(takeBack(IDYES), QStringList{QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。")});
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("同じ")});
    const QString library = TestEnv::root() + QStringLiteral("/server-headers.pho");
    QFile::remove(library);
    writeBytes(library, serverFile(QStringLiteral("Layout2.pho")));
    db::Database file;
    file.open(library, db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [グループ№] = 13")).toInt(), 1);
}

// 削除 chosen in a run that finds the server late, on a layout another user deleted and made again
// meanwhile under the same number with the same name and rows: that is another layout, and it is
// not deleted.
TEST_F(LayoutPrograms, ACommandAfterALateServerNeverActsOnALayoutMadeAgainUnderItsNumber)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("680"), QStringLiteral("同じ")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("drop 680"), QStringLiteral("saved"));
        ASSERT_EQ(b->ask("save 680 同じ"), QStringLiteral("saved"));
        ASSERT_TRUE(b->close());
    }
    const QStringList told = lateServerRun(
        [](frmLayout& form) {
            const int entry = entryOf(form, QStringLiteral("同じ"));
            ASSERT_GE(entry, 0);
            form.entry(entry)->click();
            form.menuDelete()->trigger();
        },
        IDYES);
    EXPECT_TRUE(told.contains(QStringLiteral("レイアウト「同じ」は、他のユーザーが変更しています。\r"
                                             "選んだ操作は行いませんでした。変更後のレイアウトを確かめてから、もう一度操作して下さい。")))
        << told.join(u'|').toStdString();
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("同じ")});
}

// A save committed while this run did not hold the lock (the server away when it was asked) is
// never taken over by the server's copy at the next start: it is kept aside (or sent), never lost.
TEST_F(LayoutPrograms, ASaveMadeWithoutTheLockIsNeverLostToTheServersCopy)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString away = TestEnv::root() + QStringLiteral("/server-away");
    {
        auto a = start();
        ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
        EXPECT_TRUE(a->ask("open").startsWith(QStringLiteral("open サーバーに接続できないため")));
        EXPECT_TRUE(a->ask("lock").startsWith(QStringLiteral("refused")));
        EXPECT_TRUE(a->ask("save 690 Ａの保存").startsWith(QStringLiteral("saved")));
        ASSERT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
        a->process->kill();
        a->process->waitForFinished(10000);
    }
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("691"), QStringLiteral("Ｂの保存")));
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.startsWith(QStringLiteral("open 前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため"))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    takeBack();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ａの保存"), QStringLiteral("Ｂの保存")}));
}

// A save sent without the note of the entries' identities (a computer still on a build that keeps
// none) leaves the server's note describing an earlier state. The next save from this build keeps
// the identity of every entry whose rows are as that note had them: a deletion kept aside on a
// third computer still finds its layout and header entry, is named at the start and is taken back.
TEST_F(LayoutPrograms, AKeptDeletionSurvivesASendThatCarriedNoIdentityNote)
{
    secondFolder();
    thirdFolder();
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        for (const char* command : {"save 700 消す", "header 21 消すヘッダー"}) ASSERT_EQ(b->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(b->close());
    }
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        for (const char* command : {"drop 700", "drop-header 21"}) EXPECT_TRUE(a->ask(command).startsWith(QStringLiteral("not-saved"))) << command;
        ASSERT_TRUE(a->close());
    }
    ASSERT_NO_FATAL_FAILURE(saveFromBWithoutIdsNote(QStringLiteral("701"), QStringLiteral("旧版の保存")));
    {
        auto c = start(QStringLiteral("programC"));
        ASSERT_EQ(c->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(c->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(c->ask("save 702 Ｃの保存"), QStringLiteral("saved"));
        ASSERT_TRUE(c->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.contains(QStringLiteral("次のフォルダーに残しています"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("すべてサーバー"))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    const QStringList asked = takeBack(IDYES);
    EXPECT_EQ(asked.filter(QStringLiteral("戻しますか")).size(), 2) << asked.join(u'|').toStdString();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("旧版の保存"), QStringLiteral("Ｃの保存")}));
    db::Database file;
    ASSERT_NO_FATAL_FAILURE(openServerLibrary(file));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [グループ№] = 21")).toInt(), 0);
}

// 削除 after a late server on a layout nobody changed, after a send that carried no note of the
// identities and a later save that did: the layout is deleted, never refused as another user's.
TEST_F(LayoutPrograms, ACommandAfterALateServerActsOnALayoutASendWithoutItsNoteLeftAsItWas)
{
    secondFolder();
    thirdFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("710"), QStringLiteral("誰も変えない")));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    ASSERT_NO_FATAL_FAILURE(saveFromBWithoutIdsNote(QStringLiteral("711"), QStringLiteral("旧版の保存")));
    {
        auto c = start(QStringLiteral("programC"));
        ASSERT_EQ(c->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(c->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(c->ask("save 712 Ｃの保存"), QStringLiteral("saved"));
        ASSERT_TRUE(c->close());
    }
    const QStringList told = lateServerRun(
        [](frmLayout& form) {
            const int entry = entryOf(form, QStringLiteral("誰も変えない"));
            ASSERT_GE(entry, 0);
            form.entry(entry)->click();
            form.menuDelete()->trigger();
        },
        IDYES);
    EXPECT_TRUE(told.filter(QStringLiteral("他のユーザーが変更しています")).isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("旧版の保存"), QStringLiteral("Ｃの保存")}));
}

// A kept deletion of a layout or header entry another user changed since is not applied, and the
// start says so by name: never that everything is on the server.
TEST_F(LayoutPrograms, AStartNamesAKeptDeletionAnotherUsersChangeKeptFromTheServer)
{
    secondFolder();
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        for (const char* command : {"save 720 消した", "header 23 消したヘッダー"}) ASSERT_EQ(b->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(b->close());
    }
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        for (const char* command : {"drop 720", "drop-header 23"}) EXPECT_TRUE(a->ask(command).startsWith(QStringLiteral("not-saved"))) << command;
        ASSERT_TRUE(a->close());
    }
    {
        // Changed under the same numbers (the names are the rows that change).
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        for (const char* command : {"drop 720", "save 720 変えた", "drop-header 23", "header 23 変えたヘッダー"})
            ASSERT_EQ(b->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(b->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_FALSE(told.contains(QStringLiteral("すべてサーバー"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("前回保存した内容のうち、次の変更はサーバーのレイアウトDBにありません。"))) << told.toStdString();
        for (const char* line : {"・レイアウト「消した」の削除（その後に他のユーザーが変更したため、削除しませんでした）",
                                 "・ヘッダー「消したヘッダー」の削除（その後に他のユーザーが変更したため、削除しませんでした）"})
            EXPECT_TRUE(told.contains(QString::fromUtf8(line))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    EXPECT_EQ(serverLayouts(), QStringList{QStringLiteral("変えた")});
}

// A pipe, a link or a folder at any name the library keeps beside it, at the start or put there
// while the program runs, never holds, refuses or redirects a save: the lock is given, the save
// goes to the server whole, nothing outside is written, and nothing outside is sent.
TEST_F(LayoutPrograms, NoPipeLinkOrFolderAtALibrarySideFileHoldsOrRedirectsASave)
{
    secondFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("730"), QStringLiteral("はじめ")));
    const QString outside = TestEnv::root() + QStringLiteral("/outside.txt");
    writeBytes(outside, "outside");
    const QString user = TestEnv::root() + QStringLiteral("/programB/User/");
    int code = 731;
    for (const QString& name : LibrarySideFiles()) {
        for (const char* kind : {"pipe", "link", "folder"}) {
            SCOPED_TRACE((name + QLatin1Char(' ') + QLatin1String(kind)).toStdString());
            const QString path = user + name;
            const auto place = [&] {
                QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path});
                if (kind == std::string("pipe")) ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
                else if (kind == std::string("link")) ASSERT_TRUE(QFile::link(outside, path));
                else ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
            };
            ASSERT_NO_FATAL_FAILURE(place());
            const QString layout = QStringLiteral("保存%1").arg(code);
            {
                auto b = start(QStringLiteral("programB"));
                ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
                // Put there again while the program runs, over what its start wrote: the lock
                // is still given (nobody else is at work) and the save goes up.
                ASSERT_NO_FATAL_FAILURE(place());
                ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
                const QString answer = b->ask(QStringLiteral("save %1 %2").arg(code).arg(layout).toUtf8());
                EXPECT_EQ(answer, QStringLiteral("saved"));
                ASSERT_TRUE(b->close());
            }
            EXPECT_TRUE(serverLayouts().contains(layout));
            EXPECT_EQ(readFile(outside), QByteArray("outside"));
            EXPECT_NE(serverFile(QStringLiteral("Layout2.ids")), QByteArray("outside"));
            ++code;
        }
    }
}

// A send whose computer has no note of the identities of its own (lost, or never brought here)
// takes them from the server's note: an entry whose rows are as that note had them keeps its
// identity, one changed since gets a new one.
TEST_F(LayoutRun, ASendWithoutANoteHereKeepsTheIdentitiesTheServersNoteGives)
{
    const QString library = TestEnv::root() + QStringLiteral("/ids.pho");
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(userFile(), library));
    auto execute = [&library](const QString& sql) {
        db::Database file;
        file.open(library);
        file.execute(sql);
    };
    execute(QStringLiteral("INSERT INTO [ヘッダーライブラリ] ([グループ№], [ヘッダー名]) VALUES (31, '一')"));
    execute(QStringLiteral("INSERT INTO [ヘッダーライブラリ] ([グループ№], [ヘッダー名]) VALUES (32, '二')"));
    ASSERT_TRUE(Layout::NoteEntryIds(library));
    const QByteArray server = readFile(library + QStringLiteral(".ids"));
    const PictureStates before = ParsePictureStates(server);
    ASSERT_TRUE(QFile::remove(library + QStringLiteral(".ids")));
    execute(QStringLiteral("UPDATE [ヘッダーライブラリ] SET [ヘッダー名] = '二改' WHERE [グループ№] = 32"));
    ASSERT_TRUE(Layout::NoteEntryIds(library, server));
    const PictureStates after = ParsePictureStates(readFile(library + QStringLiteral(".ids")));
    auto id = [](const PictureStates& note, const char* key) { return note.value(QString::fromLatin1(key)).section(u' ', 0, 0); };
    ASSERT_FALSE(id(before, "H 31").isEmpty());
    EXPECT_EQ(id(after, "H 31"), id(before, "H 31"));
    EXPECT_NE(id(after, "H 32"), id(before, "H 32"));
    EXPECT_FALSE(id(after, "H 32").isEmpty());
}

// A send that cannot write its note of the identities (a folder at the note's name that cannot be
// moved aside) says so, not only "saved", and leaves the server's note as it was: the next save
// from another computer keeps the identities of the entries it did not change.
TEST_F(LayoutPrograms, ASendThatCannotWriteItsIdentityNoteSaysSoAndTheNextKeepsTheIdentities)
{
    secondFolder();
    thirdFolder();
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("740"), QStringLiteral("残る")));
    const QByteArray before = serverFile(QStringLiteral("Layout2.ids"));
    const QString note = TestEnv::root() + QStringLiteral("/programB/User/Layout2.pho.ids");
    ASSERT_TRUE(QFile::remove(note));
    ASSERT_TRUE(QDir().mkpath(note));
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), note}) != 0) GTEST_SKIP() << "no immutable folders here";
    QString answer;
    {
        auto b = start(QStringLiteral("programB"));
        answer = b->ask("open");
        if (answer == QStringLiteral("open")) answer = b->ask("lock");
        if (answer == QStringLiteral("locked")) answer = b->ask("save 741 Ｂの次");
        b->close();
    }
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), note});
    QDir().rmdir(note);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("saved レイアウトDBはサーバーへ保存しましたが、レイアウトとヘッダーを見分ける記録は保存できませんでした。")))
        << answer.toStdString();
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.ids")), before);
    {
        auto c = start(QStringLiteral("programC"));
        ASSERT_EQ(c->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(c->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(c->ask("save 742 Ｃの保存"), QStringLiteral("saved"));
        ASSERT_TRUE(c->close());
    }
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("残る"), QStringLiteral("Ｂの次"), QStringLiteral("Ｃの保存")}));
    auto id = [](const QByteArray& text) { return ParsePictureStates(text).value(QStringLiteral("L 740")).section(u' ', 0, 0); };
    ASSERT_FALSE(id(before).isEmpty());
    EXPECT_EQ(id(serverFile(QStringLiteral("Layout2.ids"))), id(before));
}

// A deletion kept aside is named at the start that keeps it and offered; another user then changes
// that layout and that header, and replaces the header picture of another layout it deleted: every
// start names each with why (the real program's too), and the real program's 未送信から戻す asks
// about each with why until the user answers (はい deletes the entry as it now is). Only then is
// the set named no more and removed.
TEST_F(LayoutPrograms, AKeptDeletionIsNamedAtEveryStartUntilTheUserAnswersIt)
{
    secondFolder();
    thirdFolder();
    {
        auto b = start(QStringLiteral("programB"));
        ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(b->ask("picture SPL76301.png old"), QStringLiteral("done"));
        for (const char* command : {"save 760 消す", "save 763 絵のある", "fixed 763 SPL76301.png", "header 26 消すヘッダー"})
            ASSERT_EQ(b->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(b->close());
    }
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const QString bad = userFile(QStringLiteral("STPIC/bad\x01name.png"));
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        writeBytes(bad, "x");
        for (const char* command : {"drop 760", "drop 763", "drop-header 26"})
            EXPECT_TRUE(a->ask(command).startsWith(QStringLiteral("not-saved"))) << command;
        ASSERT_TRUE(a->close());
    }
    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(saveFromB(QStringLiteral("761"), QStringLiteral("Ｂの別")));
    {
        auto a = start();
        const QString told = a->ask("open");
        EXPECT_TRUE(told.contains(QStringLiteral("次のフォルダーに残しています（「未送信から戻す」でレイアウトDBへ戻せます）"))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    {
        auto c = start(QStringLiteral("programC"));
        ASSERT_EQ(c->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(c->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(c->ask("picture SPL76301.png replaced"), QStringLiteral("done"));
        for (const char* command : {"drop 760", "save 760 変えた", "drop-header 26", "header 26 変えたヘッダー", "save 764 Ｃの保存"})
            ASSERT_EQ(c->ask(command), QStringLiteral("saved")) << command;
        ASSERT_TRUE(c->close());
    }
    const QStringList lines{QStringLiteral("・レイアウト「消す」の削除（その後に他のユーザーが変更したため、削除していません）"),
                            QStringLiteral("・レイアウト「絵のある」の削除（固定画像「SPL76301.png」は、その後に他のユーザーが変更しています）"),
                            QStringLiteral("・ヘッダー「消すヘッダー」の削除（その後に他のユーザーが変更したため、削除していません）")};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto a = start();
        const QString told = a->ask("open");
        for (const QString& line : lines) EXPECT_TRUE(told.contains(line)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("「未送信から戻す」で、レイアウトDBへ戻すか、戻さないかを選んで下さい。"))) << told.toStdString();
        ASSERT_TRUE(a->close());
    }
    // The real program as a user works it: its start names each with why; 未送信から戻す, chosen
    // from its menu by keys, asks about each with why, one box at a time, and はい (typed on each
    // box) deletes each as it now is.
    {
        auto plexor = startRealPlexor();
        ASSERT_TRUE(plexor);
        const quint64 started = plexor->awaitNew({});
        ASSERT_NE(started, 0u);
        EXPECT_EQ(plexor->name(started), QStringLiteral("レイアウトDBの読み込み"));
        EXPECT_TRUE(plexor->shot(QStringLiteral("LayoutPrograms-kept-deletion-start")));
        ASSERT_TRUE(plexor->type(started, QStringLiteral("Return")));
        const quint64 chooser = plexor->awaitNew({started});
        ASSERT_NE(chooser, 0u);
        ASSERT_TRUE(plexor->type(chooser, QStringLiteral("alt+l")));
        ASSERT_TRUE(plexor->press(QStringLiteral("r")));
        QList<quint64> seen{started, chooser};
        for (int question = 0; question < 3; ++question) {
            const quint64 box = plexor->awaitNew(seen);
            ASSERT_NE(box, 0u) << "question " << question;
            seen << box;
            EXPECT_TRUE(plexor->shot(QStringLiteral("LayoutPrograms-kept-deletion-question-%1").arg(question)));
            ASSERT_TRUE(plexor->type(box, QStringLiteral("alt+y")));
        }
        // Nothing else is asked: the chooser's キャンセル (Escape) ends the program.
        ASSERT_TRUE(plexor->type(chooser, QStringLiteral("Escape")));
        EXPECT_TRUE(plexor->ended());
    }
    EXPECT_EQ(serverLayouts(), (QStringList{QStringLiteral("Ｂの別"), QStringLiteral("Ｃの保存")}));
    {
        db::Database file;
        openServerLibrary(file);
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [グループ№] = 26")).toInt(), 0);
    }
    // Answered: named no more, and the set goes.
    {
        auto a = start();
        EXPECT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_TRUE(a->close());
    }
    EXPECT_TRUE(QDir(userFile(QStringLiteral("未送信"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The server's copy another computer saved cannot be read (its stored file emptied, as a copy cut
// short on a full disk leaves it, removed, a folder or a pipe at its name): a computer whose library
// is older says so at its start and is refused the lock, saying why, on every road that would send
// its library (a third computer that never read it too); nothing goes over the copy. The computer
// whose library that copy is takes the lock and puts it back, and the others read it again: no
// layout or header another computer saved is lost.
TEST_F(LayoutPrograms, AServerCopyThatCannotBeReadIsNeverReplacedByAnOlderLibrary)
{
    secondFolder();
    thirdFolder();
    {
        auto a = start();
        ASSERT_EQ(a->ask("open"), QStringLiteral("open"));
        ASSERT_EQ(a->ask("lock"), QStringLiteral("locked"));
        ASSERT_EQ(a->ask("save 805 Ａの保存"), QStringLiteral("saved"));
        ASSERT_TRUE(a->close());
    }
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
    };
    const Case cases[] = {
        {"emptied", [](const QString& stored) { writeBytes(stored, QByteArray()); }},
        {"removed", [](const QString& stored) { ASSERT_TRUE(QFile::remove(stored)); }},
        {"a folder", [](const QString& stored) {
             ASSERT_TRUE(QFile::remove(stored));
             ASSERT_TRUE(QDir().mkpath(stored + QStringLiteral("/inside")));
         }},
        {"a pipe", [](const QString& stored) {
             ASSERT_TRUE(QFile::remove(stored));
             ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {stored}), 0);
         }},
    };
    // Which stored version of the library the server holds.
    const auto storedStamp = [] {
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        QString stamp;
        ZaVEOpen(db);
        ZaVETblOpen(db, ZAVE_TABLE_FILES);
        ZaVEFileStamp(db, ZAVE_TABLE_FILES, QStringLiteral("Layout2.pho"), stamp);
        ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
        return stamp;
    };
    int code = 810;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString layout = QStringLiteral("Ｂの保存%1").arg(code), header = QStringLiteral("Ｂのヘッダー%1").arg(code);
        {
            auto b = start(QStringLiteral("programB"));
            ASSERT_EQ(b->ask("open"), QStringLiteral("open"));
            ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
            ASSERT_EQ(b->ask(QStringLiteral("save %1 %2").arg(code).arg(layout).toUtf8()), QStringLiteral("saved"));
            ASSERT_EQ(b->ask(QStringLiteral("header %1 %2").arg(code - 800).arg(header).toUtf8()), QStringLiteral("saved"));
            ASSERT_TRUE(b->close());
        }
        QString blob;
        {
            ZaVEServer server;
            ASSERT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
            const auto book = server.bookByName(QStringLiteral("Book"));
            ASSERT_TRUE(book);
            const auto stored = server.commonFileBlob(book->id, ZAVE_TABLE_FILES, QStringLiteral("Layout2.pho"));
            ASSERT_TRUE(stored);
            blob = *stored;
            ASSERT_NO_FATAL_FAILURE(c.spoil(server.commonFolder(*book) + QLatin1Char('/') + blob));
            server.close();
        }
        for (const QString& folder : {QStringLiteral("program"), QStringLiteral("programC")}) {
            SCOPED_TRACE(folder.toStdString());
            auto a = start(folder);
            const QString told = a->ask("open");
            EXPECT_TRUE(told.startsWith(QStringLiteral("open サーバーのレイアウトDB(Layout2.pho)が壊れているため、使用できません。  "
                                                       "このパソコンのレイアウトDB(Layout2.pho)をそのまま使います。")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("読み込めるようになるまで、このパソコンからレイアウトDBを変更することはできません。"))) << told.toStdString();
            for (int ask = 0; ask < 2; ++ask) {
                const QString refused = a->ask("lock");
                EXPECT_TRUE(refused.startsWith(QStringLiteral("refused レイアウト作成機能を使用できません。 サーバーのレイアウトDB(Layout2.pho)が壊れているため")))
                    << refused.toStdString();
                EXPECT_FALSE(refused.contains(QStringLiteral("他のユーザーがレイアウト作成中"))) << refused.toStdString();
            }
            ASSERT_TRUE(a->close());
            EXPECT_EQ(storedStamp(), blob) << "nothing went over the copy that could not be read";
        }
        if (&c == &cases[0]) {
            // The real program as a user works it: its start says the server's copy cannot be
            // used; 削除 on this computer's own layout, the last of the list (Up from the first
            // entry goes to 新規作成, then to it; the command from the menu by keys), is refused
            // with the lock's box, never
            // asked; the chooser's キャンセル then ends it.
            auto plexor = startRealPlexor();
            ASSERT_TRUE(plexor);
            const quint64 started = plexor->awaitNew({});
            ASSERT_NE(started, 0u);
            EXPECT_EQ(plexor->name(started), QStringLiteral("レイアウトDBの読み込み"));
            EXPECT_TRUE(plexor->shot(QStringLiteral("LayoutPrograms-unread-server-copy-start")));
            ASSERT_TRUE(plexor->type(started, QStringLiteral("Return")));
            const quint64 chooser = plexor->awaitNew({started});
            ASSERT_NE(chooser, 0u);
            ASSERT_TRUE(plexor->type(chooser, QStringLiteral("Up")));
            ASSERT_TRUE(plexor->press(QStringLiteral("Up")));
            EXPECT_TRUE(plexor->shot(QStringLiteral("LayoutPrograms-unread-server-copy-chosen")));
            ASSERT_TRUE(plexor->press(QStringLiteral("alt+l")));
            ASSERT_TRUE(plexor->press(QStringLiteral("d")));
            const quint64 box = plexor->awaitNew({started, chooser});
            ASSERT_NE(box, 0u);
            EXPECT_TRUE(plexor->shot(QStringLiteral("LayoutPrograms-unread-server-copy-refused")));
            EXPECT_EQ(plexor->name(box), QStringLiteral("レイアウト作成")) << "the lock's refusal, not 削除's question";
            ASSERT_TRUE(plexor->type(box, QStringLiteral("Return")));
            ASSERT_TRUE(plexor->type(chooser, QStringLiteral("Escape")));
            EXPECT_TRUE(plexor->ended());
            EXPECT_EQ(storedStamp(), blob) << "nothing went over the copy that could not be read";
        } else {
            // The real program's 削除 on this computer's own layout: refused, saying why, unasked.
            const QString told = plexorRun(QStringLiteral("削除(&D)"), QStringLiteral("Ａの保存"));
            EXPECT_TRUE(told.contains(QStringLiteral("Plexor: message: レイアウト作成機能を使用できません。\rサーバーのレイアウトDB(Layout2.pho)が壊れているため")))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("レイアウトデータを削除します。"))) << told.toStdString();
            EXPECT_EQ(storedStamp(), blob) << "nothing went over the copy that could not be read";
        }
        {
            auto b = start(QStringLiteral("programB"));
            EXPECT_TRUE(b->ask("open").startsWith(QStringLiteral("open サーバーのレイアウトDB(Layout2.pho)が壊れているため")));
            ASSERT_EQ(b->ask("lock"), QStringLiteral("locked"));
            ASSERT_TRUE(b->close());
        }
        EXPECT_TRUE(serverLayouts().contains(layout)) << serverLayouts().join(u'|').toStdString();
        {
            db::Database file;
            openServerLibrary(file);
            EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [ヘッダー名] = ?"), {header}).toInt(), 1);
        }
        for (const QString& folder : {QStringLiteral("program"), QStringLiteral("programC"), QStringLiteral("programB")}) {
            auto a = start(folder);
            EXPECT_EQ(a->ask("open"), QStringLiteral("open"));
            ASSERT_TRUE(a->close());
            EXPECT_TRUE(layoutNames(TestEnv::root() + QLatin1Char('/') + folder + QStringLiteral("/User/Layout2.pho")).contains(layout)) << folder.toStdString();
        }
        ++code;
    }
}
