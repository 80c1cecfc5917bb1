// While the layout program is up the main program shows no window of its own and takes no
// input; the layout program ends with the main program that started it; a wait window is
// painted as soon as it is shown.
#include "roadfixture.h"

#include "layoutprogram.h"
#include "ownerleash.h"
#include "processwaitdlg.h"
#include "waitprogressdlg.h"

#include <QDirIterator>
#include <QScreen>
#include <QWindow>

#include <csignal>
#include <unistd.h>

using namespace road;

namespace {
// The running layout programs this process started.
QList<qint64> childPlexors()
{
    QList<qint64> found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const qsizetype open = line.indexOf('(');
        if (open < 0 || close < 0) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == "Plexor" && rest.size() > 1 && rest[1].toLongLong() == ::getpid())
            found << line.left(open).trimmed().toLongLong();
    }
    return found;
}

// Set in a child copy of a test: the parent copy's runtime folder, where the copies meet.
const char* const kParentCopyRun = "RZ_ROAD_PARENT_COPY_RUN";

class LayoutWait : public StartedSampleWork {
protected:
    static bool inOtherCopy() { return !qEnvironmentVariableIsEmpty(kParentCopyRun); }
    // The other copy works on a small work of its own and meets the parent copy.
    void makeWork(SampleBook* book) override
    {
        if (inOtherCopy()) MakeSampleBook(3, book, QStringLiteral("Other"));
        else StartedSampleWork::makeWork(book);
    }
    void beforeStart(const SampleBook&) override
    {
        if (inOtherCopy()) qputenv("RZ_RUNTIME_DIR", qgetenv(kParentCopyRun));
    }
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        ASSERT_NO_FATAL_FAILURE(installLayoutProgramCopy());
        StartedSampleWork::SetUp();
        // The layout program waits for the user.
        qunsetenv("RZ_QUIT_AFTER_START");
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        qunsetenv("RZ_PROGRAM_DIR");
    }
};
}  // namespace

// レイアウト挿入: while the chooser is up, the main program's windows are those it showed before
// (no empty window of the wait, here or in a task bar) and none takes input; the chooser stays
// out of the desktop session the main program is in (the main program speaks for it); the
// chooser closed, nothing was inserted.
TEST_F(LayoutWait, TheWaitForTheChooserShowsNoWindowOfItsOwn)
{
    const auto shownWindows = [] {
        QStringList shown;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible()) shown << QStringLiteral("%1 %2x%3").arg(w->title()).arg(w->width()).arg(w->height());
        shown.sort();
        return shown;
    };
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(selectFirstPage());
    CVidavuView* view = albumView();
    ASSERT_NE(view->GetSelectionType(), 0);
    const QStringList before = shownWindows();
    const int pages = doc()->GetPageIndex()->GetPageCount();
    QStringList during;
    bool blocked = false, waited = false;
    QList<qint64> plexors;
    QObject looking;
    qputenv("SESSION_MANAGER", "local/road:@/road-session-manager");
    bool inSession = false;
    // Runs inside the wait, once the layout program is there.
    std::function<void()> look = [&] {
        plexors = childPlexors();
        if (plexors.isEmpty()) {
            QTimer::singleShot(20, &looking, look);
            return;
        }
        waited = true;
        for (qint64 pid : plexors) {
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly)) inSession = inSession || environ.readAll().split('\0').contains("SESSION_MANAGER=local/road:@/road-session-manager");
        }
        during = shownWindows();
        blocked = QApplication::activeModalWidget() != nullptr;
        for (qint64 pid : plexors) ::kill(pid_t(pid), SIGTERM);
    };
    QTimer::singleShot(0, &looking, look);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
    qunsetenv("SESSION_MANAGER");
    ASSERT_TRUE(waited);
    EXPECT_FALSE(inSession) << "the chooser joins the session on its own";
    EXPECT_EQ(during, before);
    EXPECT_TRUE(blocked) << "the main program takes input while the chooser is up";
    EXPECT_EQ(doc()->GetPageIndex()->GetPageCount(), pages);
}

// Two works open in two copies: while this copy's chooser is up, レイアウト挿入 in the other copy
// starts nothing and tells its user what waits for what; this copy's choice goes on.
TEST_F(LayoutWait, AnotherCopysChooserHoldsTheInsertBackAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(selectFirstPage());
    const int pages = doc()->GetPageIndex()->GetPageCount();
    if (inOtherCopy()) {
        // The other copy: its command, what it was told, one line each.
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
        for (const QString& m : messages) std::printf("road: told %s\n", qPrintable(QString(m).replace(u'\n', u' ').replace(u'\r', u' ')));
        std::printf("road: pages %s\n", doc()->GetPageIndex()->GetPageCount() == pages ? "kept" : "changed");
        EXPECT_TRUE(childPlexors().isEmpty()) << "the other copy started a chooser of its own";
        return;
    }
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    QObject looking;
    bool started = false;
    // Inside this copy's wait, once its chooser is there: the other copy does its command; its
    // end closes the chooser.
    std::function<void()> look = [&] {
        if (childPlexors().isEmpty()) {
            QTimer::singleShot(20, &looking, look);
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kParentCopyRun), qEnvironmentVariable("RZ_RUNTIME_DIR"));
        QObject::connect(&other, &QProcess::finished, &looking, [] {
            for (qint64 pid : childPlexors()) ::kill(pid_t(pid), SIGTERM);
        });
        QObject::connect(&other, &QProcess::errorOccurred, &looking, [] {
            for (qint64 pid : childPlexors()) ::kill(pid_t(pid), SIGTERM);
        });
        started = true;
        TestEnv::startThisTestInChild(other, env);
    };
    QTimer::singleShot(0, &looking, look);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 120));
    ASSERT_TRUE(started);
    other.waitForFinished(30000);
    const QByteArray out = other.readAll();
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(other.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("road: pages kept")) << out.toStdString();
    const QString told = QString::fromUtf8(out);
    EXPECT_TRUE(told.contains(QStringLiteral("road: told 別のウィンドウでレイアウトの選択画面が開いている")) &&
                told.contains(QStringLiteral("選択を終えてから、もう一度操作してください")))
        << out.toStdString();
    EXPECT_EQ(doc()->GetPageIndex()->GetPageCount(), pages);
}

// The chooser started as the main program starts it ends, without an answer, once the main
// program has gone: its end closes the pipe the chooser holds.
TEST_F(LayoutWait, TheChooserEndsWithTheProgramThatStartedIt)
{
    const QString answer = LayoutSelectResultPath();
    QFile::remove(answer);
    QProcess plexor;
    LeashChildProcess(plexor);
    plexor.setProcessChannelMode(QProcess::ForwardedChannels);
    plexor.start(TestEnv::programFolder() + QStringLiteral("/Plexor"), {QStringLiteral("0,0,") + launchPath});
    ASSERT_TRUE(plexor.waitForStarted());
    // What the system does to the pipe when the starter ends, however it ends.
    plexor.closeWriteChannel();
    const bool ended = plexor.waitForFinished(30000);
    if (!ended) {
        plexor.kill();
        plexor.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the chooser stays up alone";
    EXPECT_EQ(plexor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plexor.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(answer));
}

// The wait window shown before a long step is on the screen painted, with its message, when
// show() returns (the step then keeps the program busy).
TEST(WaitWindow, IsPaintedWhenShown)
{
    CWaitProgressDlg wait;
    wait.SetMessage(QStringLiteral("アルバムの作成処理をおこなっています・・・"));
    wait.SetRange(0, 10);
    wait.show();
    const QRect area(wait.mapToGlobal(QPoint(0, 0)), wait.size());
    const QImage onScreen = wait.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = wait.grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(onScreen.size());
    ASSERT_FALSE(onScreen.isNull());
    qint64 same = 0;
    for (int y = 0; y < onScreen.height(); ++y)
        for (int x = 0; x < onScreen.width(); ++x) same += onScreen.pixel(x, y) == drawn.pixel(x, y);
    EXPECT_GT(same, qint64(onScreen.width()) * onScreen.height() * 9 / 10) << "the window stands unpainted";
}
