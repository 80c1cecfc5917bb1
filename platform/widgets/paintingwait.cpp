/*
 * Runs the work on a second thread while a local event loop keeps the calling thread dispatching;
 * a filter on the application collects posted messages and deletions meanwhile. Once the thread is
 * joined they are queued again, and an exception from the work is rethrown last. Off the
 * application's thread, or without an application, the work simply runs in place.
 */
#include "paintingwait.h"

#include "postedmessage.h"
#include "sentmessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Holds back, while installed on the application, the posted messages and the deletions asked
// for; they are asked for again, in their order, by release().
class HeldEvents : public QObject {
public:
    struct Message {
        // Becomes null if the receiver is destroyed during the wait; release() then skips its
        // message.
        QPointer<QObject> receiver;
        unsigned message;
        qintptr wParam, lParam;
    };
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::DeferredDelete) {
            m_deletions.push_back(receiver);
            return true;
        }
        if (e->type() == PostedMessageEvent::eventType()) {
            const auto* m = static_cast<const PostedMessageEvent*>(e);
            // SendMessageTo's caller is waiting for the result: holding the message back would
            // leave it with 0.
            if (IsMessageBeingSent(m)) return false;
            m_messages.push_back({receiver, m->message(), m->wParam(), m->lParam()});
            return true;
        }
        return false;
    }
    void release()
    {
        for (const Message& m : m_messages)
            if (m.receiver) PostMessageTo(m.receiver, m.message, m.wParam, m.lParam);
        for (const QPointer<QObject>& o : m_deletions)
            if (o) o->deleteLater();
        m_messages.clear();
        m_deletions.clear();
    }

private:
    std::vector<Message> m_messages;
    std::vector<QPointer<QObject>> m_deletions;
};

}  // namespace

void WaitKeepingWindowsPainted(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    HeldEvents held;
    app->installEventFilter(&held);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the quit is queued: work finished early either skips exec() or leaves a quit
        // for it to find.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Timers wait too: a step they start (an automatic save) never runs inside the one waiting.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    // The worker uses loop, done and failure on this stack; failure is read only after the join.
    worker.join();
    app->removeEventFilter(&held);
    held.release();
    if (failure) std::rethrow_exception(failure);
}
