#include "sessionendwatch.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_oldTerm, g_oldHup;
constexpr int kRetryMs = 500;

void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: the byte is not needed.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

CSessionEndWatch::CSessionEndWatch(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks))
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt's own fallback of closing every window without the program's question is left off.
        connect(gui, &QGuiApplication::commitDataRequest, this, &CSessionEndWatch::onCommitData, Qt::DirectConnection);
    }
    if (g_pipe[0] != -1 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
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
        // A dialog the user is in, or a save on its way, ends first.
        QTimer::singleShot(kRetryMs, this, &CSessionEndWatch::closeWhenFree);
        return;
    }
    // キャンセル keeps the program; a later signal asks again.
    m_closePending = false;
    m_hooks.close();
}

void CSessionEndWatch::onCommitData(QSessionManager& manager)
{
    // Without leave to ask, nothing is saved behind the user's back: the session ends as a kill.
    if (!manager.allowsInteraction()) return;
    // A program that cannot close now (a dialog the user is in, a save under way) or whose user
    // answered キャンセル keeps the session from ending where the desktop allows it.
    const bool closed = m_hooks.canCloseNow() && m_hooks.close();
    if (!closed) manager.cancel();
    manager.release();
}

#include "moc_sessionendwatch.cpp"
