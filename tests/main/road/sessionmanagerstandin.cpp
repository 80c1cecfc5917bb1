/*
 * Plays an X session manager inside a test program, over real ICE connections served by a thread
 * of its own. A test's call stores one request in m_send, writes a byte to the m_wake pipe and
 * waits until run() has dealt with it. Answers travel the other way: run() feeds incoming messages
 * to libSM, whose callbacks reach the object through g_standIn, set flags under m_mutex and wake
 * the waiting calls through m_changed. Sessions and connections are opened, used and freed on the
 * ICE thread, so tests learn of them through those flags.
 */
#include "sessionmanagerstandin.h"

// X11's headers define macros (Bool, Status) that Qt's names collide with: this file stays out of
// the unity build.
#include <X11/SM/SMlib.h>
#include <X11/ICE/ICEutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
SessionManagerStandIn* g_standIn = nullptr;
// The clients' sessions, each freed (SmsCleanUp) once: when its client closes it, when its
// connection breaks (a client that ends without closing, as a program ending with the desktop's
// session does), or when the stand-in stops. Only the ICE thread touches it.
std::vector<SmsConn> g_sessions;

// Frees the session over `ice`, if one is open.
void endSessionOn(IceConn ice)
{
    const auto it = std::find_if(g_sessions.begin(), g_sessions.end(), [ice](SmsConn s) { return SmsGetIceConnection(s) == ice; });
    // A connection can end before its client has opened a session, so finding none is normal.
    if (it == g_sessions.end()) return;
    SmsCleanUp(*it);
    g_sessions.erase(it);
}

// Serves both as libSM's host check and as that of each listener, so clients need no
// authentication cookie.
Bool acceptAnyHost(char*) { return True; }
// A client gone is a closed connection here; ICE's own handlers would end the test program.
void ignoreIoError(IceConn) {}
void ignoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void ignoreSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

// libSM hands over previousId, to be freed here. The old id isn't looked at: a client that names
// one gets a new id like the others. Returning 0 would refuse the id with an error.
Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    // Comes after the reply, so when waitForClient() returns, the client's registration has been
    // answered.
    g_standIn->onRegistered(conn);
    return 1;
}
// The turn to interact is granted at once, with no queue among clients. The flag is set first, so
// it is already up when the client starts asking its user.
void interactRequest(SmsConn conn, SmPointer, int)
{
    g_standIn->onInteractRequest();
    SmsInteract(conn);
}
void interactDone(SmsConn conn, SmPointer, Bool cancel)
{
    g_standIn->onInteractDone(cancel);
    // The client's cancel calls off the shutdown, which the manager has to confirm to it.
    if (cancel) SmsShutdownCancelled(conn);
}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted without waiting for other clients to finish phase 1. A client that asked for
// it holds back its SaveYourselfDone until this comes.
void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }
void saveYourselfDone(SmsConn conn, SmPointer, Bool success) { g_standIn->onSaveDone(conn, success); }
// The order matters: onClosed() asks the current session for its connection, so it must run before
// endSessionOn() frees that session. With shutdown negotiation off, the connection closes without
// asking the other side. This runs inside IceProcessMessages, which then reports the connection as
// closed to run().
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(conn);
    g_standIn->onClosed(ice);
    endSessionOn(ice);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}
void setProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    // The callback owns the properties and the array that holds them. None are kept, which is why
    // getProperties answers with an empty list.
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char** failure)
{
    *failure = nullptr;
    // Recorded at protocol setup, before the client registers, so a client that breaks off in
    // between still has its session freed.
    g_sessions.push_back(conn);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask | SmsSaveYourselfRequestProcMask |
            SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}
}  // namespace

// A step that fails returns early, with m_address empty and no thread running. The destructor
// copes with that state.
SessionManagerStandIn::SessionManagerStandIn()
{
    g_standIn = this;
    IceSetIOErrorHandler(ignoreIoError);
    IceSetErrorHandler(ignoreIceError);
    SmsSetErrorHandler(ignoreSmsError);
    char error[256] = {};
    // XSMP has to be known to ICE before the first client connects, so this precedes listening.
    if (!SmsInitialize(const_cast<char*>("road"), const_cast<char*>("1.0"), newClient, nullptr, acceptAnyHost, sizeof error, error)) return;
    if (!IceListenForConnections(&m_listenCount, &m_listeners, sizeof error, error)) return;
    for (int i = 0; i < m_listenCount; ++i) IceSetHostBasedAuthProc(m_listeners[i], acceptAnyHost);
    char* ids = IceComposeNetworkIdList(m_listenCount, m_listeners);
    m_address = QString::fromLocal8Bit(ids);
    std::free(ids);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        m_address.clear();
        return;
    }
    // Started last, because run() reads the listeners and the pipe without a lock. They stay
    // unchanged until the destructor has joined the thread.
    m_thread = std::thread([this] { run(); });
}

SessionManagerStandIn::~SessionManagerStandIn()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        // poll() in run() has no timeout, so without this byte the join would not end. The join
        // must precede freeing the listeners and the pipe, which run() uses.
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    if (m_listeners) IceFreeListenObjs(m_listenCount, m_listeners);
    for (const int fd : m_wake)
        if (fd != -1) ::close(fd);
    g_standIn = nullptr;
}

void SessionManagerStandIn::run()
{
    std::vector<IceConn> connections;
    for (;;) {
        // The set is rebuilt each round in a fixed order: the pipe, the listeners, then the
        // connections. With 2 listeners, connections[0] is at fds[3].
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}};
        for (int i = 0; i < m_listenCount; ++i) fds.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
        for (IceConn c : connections) fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(m_wake[0], &byte, 1);
            std::unique_lock lock(m_mutex);
            if (m_stop) {
                lock.unlock();
                for (IceConn c : connections) {
                    endSessionOn(c);
                    IceSetShutdownNegotiation(c, False);
                    IceCloseConnection(c);
                }
                return;
            }
            // Taking the request also empties the slot, so it is sent once. If the client has
            // closed since send() stored it, nothing goes out, yet m_sent is still set: it means
            // dealt with, not delivered.
            const Send what = std::exchange(m_send, Send::Nothing);
            SmsConn client = m_client;
            if (what != Send::Nothing && client) {
                const int style = m_ask == Ask::Any ? SmInteractStyleAny : m_ask == Ask::Errors ? SmInteractStyleErrors : SmInteractStyleNone;
                const bool shutdown = m_shutdown;
                // Cleared before the session is freed below, so m_client doesn't outlive it.
                // m_closed is left alone, as this end isn't the client's doing.
                if (what == Send::Drop) m_client = nullptr;
                // The mutex isn't held while libSM writes to the client. The session can't vanish
                // meanwhile, since only this thread frees sessions.
                lock.unlock();
                switch (what) {
                case Send::SaveYourself: SmsSaveYourself(client, SmSaveBoth, shutdown, style, False); break;
                case Send::ShutdownCancelled: SmsShutdownCancelled(client); break;
                case Send::Die: SmsDie(client); break;
                case Send::Drop: {
                    // Gone without a word, as a manager that crashes goes.
                    IceConn ice = SmsGetIceConnection(client);
                    endSessionOn(ice);
                    IceSetShutdownNegotiation(ice, False);
                    IceCloseConnection(ice);
                    std::erase(connections, ice);
                    break;
                }
                case Send::Nothing: break;
                }
                lock.lock();
            }
            m_sent = true;
            m_changed.notify_all();
            lock.unlock();
            // Drop may have shortened connections, so the indexes in fds no longer hold.
            // Descriptors that are still readable show up again in the next poll().
            continue;
        }
        for (int i = 0; i < m_listenCount; ++i) {
            if (!fds[1 + i].revents) continue;
            IceAcceptStatus status;
            IceConn c = IceAcceptConnection(m_listeners[i], &status);
            if (!c) continue;
            // The connection is accepted while its setup is still pending, so messages are handled
            // here until ICE accepts or rejects it. A break leaves the status pending, and the
            // branch below closes it.
            while (IceConnectionStatus(c) == IceConnectPending)
                if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError) break;
            if (IceConnectionStatus(c) == IceConnectAccepted) {
                connections.push_back(c);
            } else {
                endSessionOn(c);
                IceCloseConnection(c);
            }
        }
        const size_t first = 1 + size_t(m_listenCount);
        std::vector<IceConn> gone;
        // Connections accepted this round were appended, so older ones keep their index. With 2
        // listeners and 1 old connection, fds has 4 entries: i = 3 is connections[0], and a new
        // connections[1] waits for the next poll().
        for (size_t i = first; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            IceConn c = connections[i - first];
            const IceProcessMessagesStatus status = IceProcessMessages(c, nullptr, nullptr);
            if (status == IceProcessMessagesIOError) {
                onClosed(c);
                endSessionOn(c);
                IceSetShutdownNegotiation(c, False);
                IceCloseConnection(c);
                // Removal waits until the loop is over, to keep the indexes matched. The freed
                // pointers are only compared after this, not followed.
                gone.push_back(c);
            } else if (status == IceProcessMessagesConnectionClosed) {
                // Closed by its client's CloseConnection (closeConnection above): ICE freed it.
                gone.push_back(c);
            }
        }
        std::erase_if(connections, [&](IceConn c) { return std::find(gone.begin(), gone.end(), c) != gone.end(); });
    }
}

// The latest client to register becomes the one that requests go to, and the counts start again
// from zero for it.
void SessionManagerStandIn::onRegistered(_SmsConn* conn)
{
    std::lock_guard lock(m_mutex);
    m_client = conn;
    m_closed = false;
    m_saveDones = m_interactDones = 0;
    m_changed.notify_all();
}
void SessionManagerStandIn::onInteractRequest()
{
    std::lock_guard lock(m_mutex);
    m_interacted = true;
    m_changed.notify_all();
}

// The flag stays up until saveYourself() or beginLogout() clears it, so a request that came before
// this call counts too.
bool SessionManagerStandIn::waitForInteract(int seconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_interacted; });
}
void SessionManagerStandIn::onInteractDone(bool cancel)
{
    std::lock_guard lock(m_mutex);
    // One cancel sticks until the next save clears it: answers of false, true, false leave it
    // true.
    m_cancelled = m_cancelled || cancel;
    ++m_interactDones;
}
void SessionManagerStandIn::onSaveDone(_SmsConn* conn, bool success)
{
    std::unique_lock lock(m_mutex);
    m_saveDone = true;
    m_saveSucceeded = success;
    ++m_saveDones;
    // A save without shutdown is ended by SaveComplete. After a shutdown save the client waits for
    // Die or ShutdownCancelled instead, which the test sends.
    const bool checkpoint = !m_shutdown;
    m_changed.notify_all();
    lock.unlock();
    if (checkpoint) SmsSaveComplete(conn);
}
void SessionManagerStandIn::onClosed(_IceConn* ice)
{
    std::lock_guard lock(m_mutex);
    // An earlier client's end is not the present one's.
    if (!m_client || SmsGetIceConnection(m_client) != ice) return;
    m_closed = true;
    m_client = nullptr;
    m_changed.notify_all();
}

bool SessionManagerStandIn::waitForClient(int seconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_client != nullptr; });
}

bool SessionManagerStandIn::logout(int seconds, bool* interacted, bool* cancelled, bool mayAsk)
{
    return saveYourself(seconds, interacted, cancelled, mayAsk ? Ask::Any : Ask::None, true);
}

// True means the client answered or closed its connection; false means no client, no sending or no
// answer in time. With no client, the two results are not written.
bool SessionManagerStandIn::saveYourself(int seconds, bool* interacted, bool* cancelled, Ask ask, bool shutdown)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_client) return false;
        m_ask = ask;
        m_shutdown = shutdown;
        // Cleared before sending, because the answer can arrive before send() returns.
        m_saveDone = m_interacted = m_cancelled = false;
    }
    if (!send(Send::SaveYourself)) return false;
    std::unique_lock lock(m_mutex);
    const bool answered = m_changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_saveDone || m_closed; });
    *interacted = m_interacted;
    *cancelled = m_cancelled;
    return answered;
}

// The count runs from the client's registration, not from the last request. A close ends the wait
// early: asked for 2 with 1 done, it returns false.
bool SessionManagerStandIn::waitForSaveDones(int count, int seconds, bool* cancelled)
{
    std::unique_lock lock(m_mutex);
    const bool done = m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_saveDones >= count || m_closed; }) && m_saveDones >= count;
    *cancelled = m_cancelled;
    return done;
}

// Returns once the request is sent, leaving the test free to act while the client saves.
// awaitAnswer() or waitForSaveDones() picks up the outcome.
bool SessionManagerStandIn::beginCheckpoint()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_client) return false;
        m_ask = Ask::Any;
        m_shutdown = false;
        m_saveDone = false;
    }
    return send(Send::SaveYourself);
}

int SessionManagerStandIn::interactDones()
{
    std::lock_guard lock(m_mutex);
    return m_interactDones;
}

bool SessionManagerStandIn::beginLogout(bool mayAsk)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_client) return false;
        m_ask = mayAsk ? Ask::Any : Ask::None;
        m_shutdown = true;
        m_saveDone = m_interacted = m_cancelled = false;
    }
    return send(Send::SaveYourself);
}

// A client that closes without a SaveYourselfDone gives true here with *saved false.
// m_saveSucceeded may date from an earlier save, so it counts only together with m_saveDone.
bool SessionManagerStandIn::awaitAnswer(int seconds, bool* interacted, bool* cancelled, bool* saved)
{
    std::unique_lock lock(m_mutex);
    const bool answered = m_changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_saveDone || m_closed; });
    *interacted = m_interacted;
    *cancelled = m_cancelled;
    *saved = m_saveDone && m_saveSucceeded;
    return answered;
}

bool SessionManagerStandIn::cancelShutdown() { return send(Send::ShutdownCancelled); }
bool SessionManagerStandIn::die() { return send(Send::Die); }
bool SessionManagerStandIn::dropClient() { return send(Send::Drop); }

// Must not be called from the ICE thread, as in a callback: run() is what sets m_sent, so the wait
// would last its full 30 seconds. The request is stored before the byte is written, so that run()
// finds it on waking.
bool SessionManagerStandIn::send(Send what)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_client) return false;
        m_send = what;
        m_sent = false;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_sent; });
}
