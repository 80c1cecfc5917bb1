/*
 * Posted and sent messages share one event class and differ in ownership: the queue deletes a
 * posted event, while a sent one lives on the sender's stack.
 */
#include "postedmessage.h"

#include <QCoreApplication>

PostedMessageEvent::PostedMessageEvent(unsigned message, qintptr wParam, qintptr lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type PostedMessageEvent::eventType()
{
    // Registered once, on the first call; each further registration would give a different number.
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
    QCoreApplication::sendEvent(receiver, &event);
    return event.result();
}
