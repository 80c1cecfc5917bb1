#pragma once
// A window message posted between parts of one program: the message number and its two
// arguments travel through the Qt event loop to the receiving object, which handles
// PostedMessageEvent in its event() override. Delivery is asynchronous (posted, never sent).
#include <QEvent>
#include <QtGlobal>

class QObject;

enum : unsigned {
    WM_COMMAND = 0x0111,
    WM_APP = 0x8000,
    WM_USER = 0x0400,
};

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(unsigned message, qintptr wParam, qintptr lParam);
    static QEvent::Type eventType();

    unsigned message() const { return m_message; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    // The receiver's answer to a sent message.
    void setResult(qintptr result) { m_result = result; }
    qintptr result() const { return m_result; }

private:
    unsigned m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};

// Queues the message for the receiver; false when there is no receiver.
bool PostMessageTo(QObject* receiver, unsigned message, qintptr wParam = 0, qintptr lParam = 0);
// Delivers the message at once (the receiver handles it before this returns); the receiver's
// answer is the event's result (0 when it did not set one or there is no receiver).
qintptr SendMessageTo(QObject* receiver, unsigned message, qintptr wParam = 0, qintptr lParam = 0);
