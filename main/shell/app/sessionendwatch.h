#pragma once
// The end of the desktop session taken as a close of the program: the session manager's request
// to save (a logout or a shutdown) and the signals that end a session's programs (SIGTERM,
// SIGHUP) both ask the main window to close, so the user is asked what a close asks. The signals
// only write to a pipe the event loop watches; nothing runs inside their handler. A request that
// comes while a dialog or a save holds the program waits until they are over. Where no question
// may be asked (the session manager allows none) nothing is saved and the session ends as a kill
// does: the next start names what was dropped. One per process; UI thread only.
#include <QObject>
#include <functional>

class QSessionManager;
class QSocketNotifier;

class CSessionEndWatch : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Asks the main window to close, its question included; true when it closed.
        std::function<bool()> close;
        // Whether a close could run now (no dialog open, no save or other work under way).
        std::function<bool()> canCloseNow;
    };
    explicit CSessionEndWatch(Hooks hooks, QObject* parent = nullptr);
    ~CSessionEndWatch() override;

private:
    void onSignal();
    void closeWhenFree();
    void onCommitData(QSessionManager& manager);

    Hooks m_hooks;
    QSocketNotifier* m_notifier = nullptr;
    bool m_closePending = false;
    bool m_installed = false;
};
