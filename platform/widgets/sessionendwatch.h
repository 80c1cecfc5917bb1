#pragma once
// A program's life in the desktop session, the same for both programs. The program speaks to the
// session manager itself (the X session protocol): a checkpoint (a save request without a logout)
// is answered and changes nothing; a logout is answered, and the user is asked what a close asks
// only where the manager gives leave to ask; the program ends only on the manager's die, never at
// its turn to ask (another program may still cancel the logout). A cancelled logout takes back
// the question it put up and what was answered to it. Without leave nothing is saved: the die
// ends the program as a kill does where something would be dropped (the next start names it).
// A manager that goes away leaves the program as it was. A logout the program cannot ask about
// now (a dialog is up, work or another program is waited on) is refused, saying why.
// Where the program asks for it, the signals that end a session's programs (SIGTERM, SIGHUP) ask
// the program to close, its question included; they only write to a pipe the event loop watches.
// A request that comes while a dialog or a save holds the program waits until they are over.
// One per process; UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSocketNotifier;
class QWidget;
struct _SmcConn;

class CSessionEndWatch : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Ends the program as a close of its window does; its question is asked unless ask() was
        // answered for this logout (that answer is kept by the program until forget()). True when
        // the program is ending.
        std::function<bool()> close;
        // A logout's question with leave to ask: asks what a close would ask (nothing where nothing
        // would be lost) and does what the answer says short of ending (a save). False when the
        // program is to be kept (キャンセル, or a save that failed and said so).
        std::function<bool()> ask;
        // The answer ask() was given no longer holds: the logout was cancelled.
        std::function<void()> forget;
        // Whether the program could ask or close now (no dialog the user is in, no work under way).
        std::function<bool()> canCloseNow;
        // Whether ending now would drop something (a change since the last save, a layout being
        // made).
        std::function<bool()> changed;
        // Whether work that writes the work's files is under way (it ends before an unasked end;
        // the jobs behind progress and wait windows are waited for, within a grace, apart).
        std::function<bool()> writing;
        // Stops the work under way as its 中断 stops it, asking nothing, for the session's end (a
        // signal, the turn to ask of a logout with leave, die); what it brought in stays. True
        // while stopped work is still winding down: the end waits for it, and no message put up
        // meanwhile waits for the user (HoldBackMessages).
        std::function<bool()> stop;
        // Ends the program at the manager's die as the answer to ask() said, asking nothing. False
        // when that answer no longer holds (a change since it) or the program did not end; the die
        // then ends it as a kill. By default close().
        std::function<bool()> closeAsAnswered;
        // Why the program cannot ask now (canCloseNow() false), in the words told to the user when
        // a logout is refused for it; empty for the common words.
        std::function<QString()> whyNotNow;
        // Whether the program's own close question is up (a close of its window asks): a logout
        // then takes that question as its own.
        std::function<bool()> closeAsking;
        // Whether SIGTERM and SIGHUP close the program (close(), its question included).
        bool endSignals = true;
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
    void onShutdownCancelled();
    void takeBackQuestion();
    void awaitCloseAnswer();
    void answerLogout(bool go);
    QWidget* bringForward();
    void sayWhyRefused(QWidget* over);
    void endUnasked();
    // Stops the work under way for the session's end (every job behind a progress or wait window
    // too where everyJob); true while it winds down.
    bool stopWork(bool everyJob = false);
    void releaseMessages();
    friend struct SessionCallbacks;

    Hooks m_hooks;
    QSocketNotifier* m_notifier = nullptr;
    bool m_closePending = false;
    bool m_installed = false;
    _SmcConn* m_session = nullptr;
    QSocketNotifier* m_sessionNotifier = nullptr;
    bool m_asking = false;     // a logout's question asked for and not answered yet
    bool m_inQuestion = false; // ask() runs: the question is on screen
    QPointer<QWidget> m_belowQuestion;  // the modal window the question came up over
    bool m_answered = false;   // the question of this logout was answered (not キャンセル)
    bool m_ending = false;
    bool m_holdingMessages = false;  // stopped work winds down for the session's end
};
