#pragma once
// A desktop session manager in the test's own process, as a logout talks to the programs of the
// session (X Session Management Protocol over ICE): it listens where SESSION_MANAGER says, takes
// the clients that register, and on request sends each a save-yourself for a shutdown that lets
// them interact; it grants each interaction asked for and records what the clients answered.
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

    // ICE's side (the thread and the library's callbacks).
    void onRegistered(_SmsConn* conn);
    void onInteractRequest();
    void onInteractDone(bool cancel);
    void onSaveDone();
    void onClosed();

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
    bool m_logoutAsked = false;
    bool m_mayAsk = true;
    bool m_saveDone = false;
    bool m_interacted = false;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_stop = false;
};
