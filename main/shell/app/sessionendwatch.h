#pragma once
// The end of the desktop session taken as a close of the program: the session manager's request
// to save for a logout or a shutdown and the signals that end a session's programs (SIGTERM,
// SIGHUP) both ask the main window to close, so the user is asked what a close asks. The signals
// only write to a pipe the event loop watches; nothing runs inside their handler. A request that
// comes while a dialog or a save holds the program waits until they are over. Where no question
// may be asked (the session manager allows none) nothing is saved and the manager's die ends the
// program as a kill does: the next start names what was dropped. A checkpoint (a save request
// without a logout) is answered and changes nothing; a session manager that goes away leaves the
// program as it was. One per process; UI thread only.
#include <QObject>
#include <functional>

class QSocketNotifier;
struct _SmcConn;

class CSessionEndWatch : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Asks the main window to close, its question included; true when it closed.
        std::function<bool()> close;
        // Whether a close could run now (no dialog open, no save or other work under way).
        std::function<bool()> canCloseNow;
        // Whether a close would ask its question (a change since the last save).
        std::function<bool()> changed;
        // Whether work that writes the work's files is under way (it ends before an unasked end).
        std::function<bool()> writing;
    };
    explicit CSessionEndWatch(Hooks hooks, QObject* parent = nullptr);
    ~CSessionEndWatch() override;

private:
    void onSignal();
    void closeWhenFree();

    // The session manager's conversation (the X session protocol).
    void joinSession();
    void leaveSession();
    void onSessionMessage();
    void onSaveYourself(bool shutdown, int interactStyle);
    void onInteract();
    void endUnasked();
    friend struct SessionCallbacks;

    Hooks m_hooks;
    QSocketNotifier* m_notifier = nullptr;
    bool m_closePending = false;
    bool m_installed = false;
    _SmcConn* m_session = nullptr;
    QSocketNotifier* m_sessionNotifier = nullptr;
    bool m_asking = false;  // a logout's question asked for and not answered yet
    bool m_ending = false;
};
