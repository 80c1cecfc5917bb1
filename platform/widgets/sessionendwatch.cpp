#include "sessionendwatch.h"

#include "messagebox.h"
#include "runningjobs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

// X11's headers define macros (Bool, Status) that Qt's names collide with: they come last and
// this file stays out of the unity build.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_oldTerm, g_oldHup;
constexpr int kRetryMs = 500;
// How long the jobs stopped at a die may wind down before the program ends as a kill ends it.
constexpr auto kDieGrace = std::chrono::seconds(3);
std::atomic<bool> g_windingDownAtDie{false};
// A save of the work's files under way is never cut: the grace waits for it.
std::atomic<bool> g_writingAtDie{false};

// The end that waits for no job: the half files of running jobs removed, nothing else done.
[[noreturn]] void endAsAKill()
{
    RunningJobs::RemoveLeftovers();
    std::_Exit(0);
}

// A job stopped at the manager's die may not come back to the event loop (a job without a 中止,
// a step that takes long): past the grace the program ends as a kill ends it.
void endAfterTheGrace()
{
    if (g_windingDownAtDie.exchange(true)) return;
    std::thread([] {
        std::this_thread::sleep_for(kDieGrace);
        while (g_writingAtDie) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (g_windingDownAtDie) endAsAKill();
    }).detach();
}

// Qt's own session client cannot tell a checkpoint from a logout (it hands both to the program
// as the same commit request), answers die by closing every window (so the close question comes
// up where none may be asked) and leaves libICE's default of ending the process (exit()) when the
// manager's connection breaks. The program speaks to the session manager itself: the manager's
// address is taken from the environment before the toolkit starts, so the toolkit's client never
// connects, and put back for the programs this one starts.
const std::string g_sessionAddress = [] {
    const char* address = std::getenv("SESSION_MANAGER");
    std::string taken = address ? address : "";
    if (!taken.empty()) ::unsetenv("SESSION_MANAGER");
    return taken;
}();

void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: the byte is not needed.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// A manager gone is a closed connection here: libICE's own handlers would end the program.
void keepOnIoError(IceConn) {}
void keepOnIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void keepOnSmcError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

// Runs a call that writes to the manager's socket: a manager gone would end the program with
// SIGPIPE, so the signal is held and dropped while it runs.
template <class Call>
auto withoutBrokenPipe(Call call)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    const auto result = call();
    const timespec none = {0, 0};
    while (::sigtimedwait(&pipeSet, nullptr, &none) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
}

void setSessionProperty(SmcConn session, const char* name, const char* type, std::vector<std::string> values)
{
    std::vector<SmPropValue> vals;
    for (std::string& v : values) vals.push_back({int(v.size()), v.data()});
    SmProp prop{const_cast<char*>(name), const_cast<char*>(type), int(vals.size()), vals.data()};
    SmProp* props[] = {&prop};
    SmcSetProperties(session, 1, props);
}
}  // namespace

// libSM's callbacks, each handing the message to its watch.
struct SessionCallbacks {
    static void saveYourself(SmcConn, SmPointer watch, int, Bool shutdown, int interactStyle, Bool)
    {
        static_cast<CSessionEndWatch*>(watch)->onSaveYourself(shutdown, interactStyle);
    }
    static void interact(SmcConn, SmPointer watch)
    {
        // The question runs from the event loop, not inside libICE's message handling.
        QMetaObject::invokeMethod(static_cast<CSessionEndWatch*>(watch), &CSessionEndWatch::onInteract, Qt::QueuedConnection);
    }
    static void die(SmcConn, SmPointer watch)
    {
        auto* w = static_cast<CSessionEndWatch*>(watch);
        if (w->m_ending) return;
        w->m_ending = true;
        QMetaObject::invokeMethod(w, &CSessionEndWatch::endUnasked, Qt::QueuedConnection);
    }
    static void saveComplete(SmcConn, SmPointer) {}
    static void shutdownCancelled(SmcConn, SmPointer watch) { static_cast<CSessionEndWatch*>(watch)->onShutdownCancelled(); }
};

CSessionEndWatch::CSessionEndWatch(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.ask) m_hooks.ask = [] { return true; };
    if (!m_hooks.forget) m_hooks.forget = [] {};
    if (!m_hooks.writing) m_hooks.writing = [] { return false; };
    if (!m_hooks.stop) m_hooks.stop = [] { return false; };
    if (!m_hooks.closeAsAnswered) m_hooks.closeAsAnswered = m_hooks.close;
    if (!m_hooks.whyNotNow) m_hooks.whyNotNow = [] { return QString(); };
    if (!m_hooks.closeAsking) m_hooks.closeAsking = [] { return false; };
    joinSession();
    if (!m_hooks.endSignals || g_pipe[0] != -1 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_oldTerm);
    ::sigaction(SIGHUP, &action, &g_oldHup);
    m_installed = true;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CSessionEndWatch::onSignal);
}

CSessionEndWatch::~CSessionEndWatch()
{
    leaveSession();
    if (!m_installed) return;
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGHUP, &g_oldHup, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CSessionEndWatch::onSignal()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_closePending) return;
    m_closePending = true;
    closeWhenFree();
}

void CSessionEndWatch::closeWhenFree()
{
    if (!m_hooks.canCloseNow()) {
        // A dialog the user is in, or a save on its way, ends first; running work is stopped,
        // every job as its 中止 stops it.
        stopWork(true);
        QTimer::singleShot(kRetryMs, this, &CSessionEndWatch::closeWhenFree);
        return;
    }
    // キャンセル keeps the program; a later signal asks again. What stopped work said meanwhile is
    // told then.
    m_closePending = false;
    releaseMessages();
    if (!m_hooks.close()) ShowHeldNotices();
}

void CSessionEndWatch::joinSession()
{
    if (g_sessionAddress.empty()) return;
    // The programs this one starts join the session as they would have.
    ::setenv("SESSION_MANAGER", g_sessionAddress.c_str(), 0);
    IceSetIOErrorHandler(keepOnIoError);
    IceSetErrorHandler(keepOnIceError);
    SmcSetErrorHandler(keepOnSmcError);
    SmcCallbacks callbacks = {};
    callbacks.save_yourself = {SessionCallbacks::saveYourself, this};
    callbacks.die = {SessionCallbacks::die, this};
    callbacks.save_complete = {SessionCallbacks::saveComplete, this};
    callbacks.shutdown_cancelled = {SessionCallbacks::shutdownCancelled, this};
    char error[256] = {};
    char* clientId = nullptr;
    std::string address = g_sessionAddress;
    m_session = withoutBrokenPipe([&] {
        return SmcOpenConnection(address.data(), this, SmProtoMajor, SmProtoMinor,
                                 SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask, &callbacks,
                                 nullptr, &clientId, sizeof error, error);
    });
    std::free(clientId);
    if (!m_session) return;
    // What the manager needs to start the program again as it was started.
    std::vector<std::string> command;
    for (const QString& argument : QCoreApplication::arguments()) command.push_back(argument.toStdString());
    if (command.empty()) command.push_back(QCoreApplication::applicationFilePath().toStdString());
    std::string user;
    if (const passwd* entry = ::getpwuid(::geteuid())) user = entry->pw_name;
    const char restartIfRunning = SmRestartIfRunning;
    withoutBrokenPipe([&] {
        setSessionProperty(m_session, SmProgram, SmARRAY8, {command.front()});
        setSessionProperty(m_session, SmUserID, SmARRAY8, {user});
        setSessionProperty(m_session, SmRestartCommand, SmLISTofARRAY8, command);
        setSessionProperty(m_session, SmCloneCommand, SmLISTofARRAY8, {command.front()});
        setSessionProperty(m_session, SmRestartStyleHint, SmCARD8, {std::string(1, restartIfRunning)});
        return 0;
    });
    m_sessionNotifier = new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(m_session)), QSocketNotifier::Read, this);
    connect(m_sessionNotifier, &QSocketNotifier::activated, this, &CSessionEndWatch::onSessionMessage);
}

void CSessionEndWatch::leaveSession()
{
    if (!m_session) return;
    // A logout that took the close's question as its own: the program ends by that answer.
    if (std::exchange(m_asking, false)) answerLogout(true);
    m_sessionNotifier->setEnabled(false);
    m_sessionNotifier->deleteLater();
    m_sessionNotifier = nullptr;
    SmcConn session = m_session;
    m_session = nullptr;
    withoutBrokenPipe([&] { return SmcCloseConnection(session, 0, nullptr); });
}

void CSessionEndWatch::onSessionMessage()
{
    if (!m_session) return;
    IceConn ice = SmcGetIceConnection(m_session);
    const IceProcessMessagesStatus status = withoutBrokenPipe([&] { return IceProcessMessages(ice, nullptr, nullptr); });
    // The manager went away (it crashed or restarts): the program goes on outside the session.
    if (status != IceProcessMessagesSuccess) leaveSession();
}

void CSessionEndWatch::onSaveYourself(bool shutdown, int interactStyle)
{
    // A checkpoint while a logout's question is asked for or up saves nothing and leaves that
    // question up: the manager holds one save request at a time, and the one done the answer
    // sends answers both.
    if (!shutdown && m_asking) return;
    // What an earlier logout was answered does not hold for this request.
    m_answered = false;
    m_hooks.forget();
    // A checkpoint saves nothing and closes nothing: the session goes on.
    m_asking = shutdown && interactStyle == SmInteractStyleAny && SmcInteractRequest(m_session, SmDialogNormal, SessionCallbacks::interact, this);
    if (m_asking) return;
    // Without leave to ask, nothing is saved behind the user's back: the manager's die ends the
    // program as a kill.
    SmcSaveYourselfDone(m_session, True);
}

void CSessionEndWatch::onInteract()
{
    // A logout cancelled (or a manager gone) before its turn to ask came asks nothing.
    if (!m_session || !m_asking) {
        releaseMessages();
        return;
    }
    if (!m_hooks.canCloseNow() && stopWork()) {
        // Work stopped for the logout winds down first: the question comes once it has, with
        // what the work brought in to be saved.
        QTimer::singleShot(kRetryMs, this, &CSessionEndWatch::onInteract);
        return;
    }
    // A program that cannot ask now (a dialog the user is in, a save under way) says why and
    // keeps the session from ending, as キャンセル does. The program stays either way: it ends
    // on die, once every program has answered and the logout is decided.
    releaseMessages();
    if (!m_hooks.canCloseNow() && m_hooks.closeAsking()) {
        // The close's own question is up: its answer is the logout's. The program ends by it (the
        // manager is told as it ends), or stays on its キャンセル.
        awaitCloseAnswer();
        return;
    }
    if (!m_hooks.canCloseNow()) {
        // The manager is answered at once, and the words come after the answer beside the work,
        // which goes on meanwhile: a box run here would hold the job's loop (and the logout).
        m_asking = false;
        answerLogout(false);
        sayWhyRefused(bringForward());
        return;
    }
    bool go = false;
    m_inQuestion = true;
    m_belowQuestion = QApplication::activeModalWidget();
    bringForward();
    go = m_hooks.ask();
    m_inQuestion = false;
    // The manager may have gone, or cancelled the logout, while the question was up: the
    // question was taken back and its answer holds nothing.
    if (!m_session || !std::exchange(m_asking, false)) {
        m_hooks.forget();
        return;
    }
    m_answered = go;
    withoutBrokenPipe([&] {
        SmcInteractDone(m_session, !go);
        SmcSaveYourselfDone(m_session, go);
        return 0;
    });
    // The program stays: what stopped work said meanwhile is told now, after the answer.
    if (!go) ShowHeldNotices();
}

void CSessionEndWatch::answerLogout(bool go)
{
    withoutBrokenPipe([&] {
        SmcInteractDone(m_session, !go);
        SmcSaveYourselfDone(m_session, go);
        return 0;
    });
}

void CSessionEndWatch::awaitCloseAnswer()
{
    // A logout cancelled meanwhile, or a manager gone, waits for nothing.
    if (!m_session || !m_asking) return;
    if (m_hooks.closeAsking()) {
        QTimer::singleShot(kRetryMs / 5, this, &CSessionEndWatch::awaitCloseAnswer);
        return;
    }
    // The close went on (its answer was kept): the program ends, and tells the manager as it ends
    // (leaveSession). Still here, the question was answered キャンセル (or its save failed and said
    // so): the logout is cancelled as the close was.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible() && w->inherits("QMainWindow"); })) return;
    m_asking = false;
    m_answered = false;
    answerLogout(false);
}

void CSessionEndWatch::onShutdownCancelled()
{
    releaseMessages();
    m_answered = false;
    m_hooks.forget();
    // The program stays: what stopped work said meanwhile is told, from the event loop.
    QMetaObject::invokeMethod(this, [] { ShowHeldNotices(); }, Qt::QueuedConnection);
    if (!std::exchange(m_asking, false) || !m_inQuestion) return;
    takeBackQuestion();
}

QWidget* CSessionEndWatch::bringForward()
{
    // The user may be at another program's window: the question comes up over it, not behind it
    // where it would hold the logout unseen. The window the question opens over is raised and
    // activated first; the question, its own, then opens in front of it.
    QWidget* front = QApplication::activeModalWidget();
    while (front && !front->isVisible()) front = front->parentWidget() ? front->parentWidget()->window() : nullptr;
    if (!front) front = QApplication::activeWindow();
    if (!front) {
        // The program's main window, else any window of it on screen.
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = [](const QWidget* w) { return w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog); };
        auto it = std::find_if(windows.begin(), windows.end(), [&](const QWidget* w) { return shown(w) && w->inherits("QMainWindow"); });
        if (it == windows.end()) it = std::find_if(windows.begin(), windows.end(), shown);
        front = it == windows.end() ? nullptr : *it;
    }
    if (!front) return nullptr;
    if (front->isMinimized()) front->showNormal();
    front->raise();
    front->activateWindow();
    return front;
}

void CSessionEndWatch::sayWhyRefused(QWidget* over)
{
    // A refused logout says why: the user ends what holds the program and logs out again.
    QString why = m_hooks.whyNotNow();
    if (why.isEmpty() && RunningJobs::Count() > 0)
        why = QStringLiteral("処理の途中のため、ログアウトできません。\n処理が終わってから、もう一度ログアウトしてください。");
    if (why.isEmpty()) why = QStringLiteral("開いている画面があるため、ログアウトできません。\n画面を閉じてから、もう一度ログアウトしてください。");
    MessageBoxAside(why, MB_OK | MB_ICONINFORMATION, {}, over);
}

void CSessionEndWatch::takeBackQuestion()
{
    // Every window the question put up, the last first, answered as its キャンセル answers: the
    // program goes on as before the logout.
    for (QWidget* top = QApplication::activeModalWidget(); top && top != m_belowQuestion;) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog) return;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->escapeButton()) box->escapeButton()->click();
        else dialog->reject();
        QWidget* next = QApplication::activeModalWidget();
        if (next == top) return;
        top = next;
    }
}

void CSessionEndWatch::endUnasked()
{
    // Running work is stopped as its 中断 stops it, every job as its 中止 does, the boxes of each
    // closed; what writes the work's files (a save, the import's photo on its way) finishes whole
    // first. A job that does not wind down within the grace is ended as a kill ends it.
    g_writingAtDie = m_hooks.writing();
    if (stopWork(true)) endAfterTheGrace();
    if (g_writingAtDie || RunningJobs::Count() > 0) {
        QTimer::singleShot(kRetryMs, this, &CSessionEndWatch::endUnasked);
        return;
    }
    g_windingDownAtDie = false;
    releaseMessages();
    // Without a change, or with the question of this logout answered, the close asks nothing
    // and ends the program as usual.
    if (m_hooks.canCloseNow() && (!m_hooks.changed() ? m_hooks.close() : m_answered && m_hooks.closeAsAnswered())) return;
    // A change nobody may be asked about is dropped as a kill drops it: nothing is written, the
    // next start names the session.
    endAsAKill();
}

bool CSessionEndWatch::stopWork(bool everyJob)
{
    // Held only while the stopped work winds down: a dialog the user is in after it speaks again.
    const bool importStopped = m_hooks.stop();
    const bool windingDown = (everyJob && RunningJobs::StopForTheEnd()) || importStopped;
    if (!windingDown) releaseMessages();
    else if (!std::exchange(m_holdingMessages, true)) HoldBackMessages(true);
    return windingDown;
}

void CSessionEndWatch::releaseMessages()
{
    if (std::exchange(m_holdingMessages, false)) HoldBackMessages(false);
}

#include "moc_sessionendwatch.cpp"
