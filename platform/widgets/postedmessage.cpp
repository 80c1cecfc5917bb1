#include "postedmessage.h"
#include "sentmessage.h"

#include <QCoreApplication>

#include <vector>

namespace {
// The messages SendMessageTo is delivering on this thread, innermost last.
thread_local std::vector<const QEvent*> t_sending;
}  // namespace

PostedMessageEvent::PostedMessageEvent(unsigned message, qintptr wParam, qintptr lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type PostedMessageEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool PostMessageTo(QObject* receiver, unsigned message, qintptr wParam, qintptr lParam)
{
    if (!receiver) return false;
    QCoreApplication::postEvent(receiver, new PostedMessageEvent(message, wParam, lParam));
    return true;
}

qintptr SendMessageTo(QObject* receiver, unsigned message, qintptr wParam, qintptr lParam)
{
    if (!receiver) return 0;
    PostedMessageEvent event(message, wParam, lParam);
    const struct Sending {
        explicit Sending(const QEvent* e) { t_sending.push_back(e); }
        ~Sending() { t_sending.pop_back(); }
    } sending(&event);
    QCoreApplication::sendEvent(receiver, &event);
    return event.result();
}

bool IsMessageBeingSent(const QEvent* event)
{
    for (const QEvent* e : t_sending)
        if (e == event) return true;
    return false;
}
