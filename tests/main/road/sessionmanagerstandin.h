#pragma once
// A desktop session manager in the test's own process, as a logout talks to the programs of the
// session (X Session Management Protocol over ICE): it listens where SESSION_MANAGER says, takes
// the clients that register, and on request sends the client a save-yourself (a logout's or a
// checkpoint's, with the leave to interact asked for), the shutdown's cancel or its die, or drops
// the client's connection as a manager that crashes does; it grants each interaction asked for
// and records what the client answered.
// Its ICE runs on a thread of its own; the test asks and waits through the methods below.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

class SessionManagerStandIn {
public:
    SessionManagerStandIn();
    ~SessionManagerStandIn();
    SessionManagerStandIn(const SessionManagerStandIn&) = delete;
    SessionManagerStandIn& operator=(const SessionManagerStandIn&) = delete;

    // The value of SESSION_MANAGER for the programs of the session; empty when it cannot listen.
    QString address() const { return m_address; }
    // Waits until a client has registered (false after `seconds`).
    bool waitForClient(int seconds);
    // A logout: save-yourself for a shutdown to the client, letting it interact (mayAsk) or
    // not; waits until it said it is done or went away. cancelled: whether the client cancelled
    // the shutdown; interacted: whether it asked to interact. False when neither came within
    // `seconds`.
    bool logout(int seconds, bool* interacted, bool* cancelled, bool mayAsk = true);
    // The interact styles of a save-yourself.
    enum class Ask { None, Errors, Any };
    // A save-yourself as above with the style named; shutdown false makes it a checkpoint (the
    // manager answers its done with save-complete).
    bool saveYourself(int seconds, bool* interacted, bool* cancelled, Ask ask, bool shutdown);
    // A logout's save-yourself sent without waiting for its answer (a question left up); false
    // without a client.
    bool beginLogout(bool mayAsk);
    // Waits for the answer to the save-yourself sent last (false when none came within
    // `seconds`); saved: whether the client said its save succeeded.
    bool awaitAnswer(int seconds, bool* interacted, bool* cancelled, bool* saved);
    // What ends a shutdown's conversation: its cancel, or die. Then the connection dropped as a
    // crashed manager drops it. Each is sent when the call returns; false without a client.
    bool cancelShutdown();
    bool die();
    bool dropClient();
    // Waits until the client has said it is done `count` times in all since it registered (false
    // after `seconds`); cancelled: whether it cancelled a shutdown meanwhile.
    bool waitForSaveDones(int count, int seconds, bool* cancelled);
    // A checkpoint's save-yourself sent without waiting for its answer; false without a client.
    bool beginCheckpoint();
    // Waits until the client asked to interact for the save-yourself sent last (false after
    // `seconds`).
    bool waitForInteract(int seconds);
    // How many interactions the client said it ended since it registered.
    int interactDones();

    // ICE's side (the thread and the library's callbacks).
    void onRegistered(_SmsConn* conn);
    void onInteractRequest();
    void onInteractDone(bool cancel);
    void onSaveDone(_SmsConn* conn, bool success = true);
    void onClosed(_IceConn* ice);

private:
    void run();

    QString m_address;
    int m_listenCount = 0;
    _IceListenObj** m_listeners = nullptr;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    _SmsConn* m_client = nullptr;
    enum class Send { Nothing, SaveYourself, ShutdownCancelled, Die, Drop };
    bool send(Send what);
    Send m_send = Send::Nothing;
    Ask m_ask = Ask::Any;
    bool m_shutdown = true;
    bool m_sent = false;
    bool m_saveDone = false;
    bool m_saveSucceeded = false;
    int m_saveDones = 0;
    int m_interactDones = 0;
    bool m_interacted = false;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_stop = false;
};
