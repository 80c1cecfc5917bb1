#include "dialogpump.h"

#include "postedmessage.h"

#include <QApplication>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>

namespace {
class HoldBack : public QObject {
public:
    explicit HoldBack(QWidget* dialog) : m_dialog(dialog) {}

    struct Held {
        QPointer<QObject> receiver;
        bool timer = false;
        int timerId = 0;
        unsigned message = 0;
        qintptr wParam = 0;
        qintptr lParam = 0;
    };
    QList<Held> held;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (belongsToDialog(receiver)) return false;
        const QEvent::Type type = event->type();
        if (type == PostedMessageEvent::eventType()) {
            auto* m = static_cast<PostedMessageEvent*>(event);
            held.append({receiver, false, 0, m->message(), m->wParam(), m->lParam()});
            return true;
        }
        if (type == QEvent::Timer) {
            // One tick per timer is enough: a repeating timer would otherwise pile them up.
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            const bool already = std::any_of(held.cbegin(), held.cend(), [receiver, id](const Held& h) {
                return h.timer && h.timerId == id && h.receiver == receiver;
            });
            if (!already) held.append({receiver, true, id});
            return true;
        }
        switch (type) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel:
        case QEvent::ShortcutOverride: case QEvent::Shortcut:
            // A notice put up beside the work (a refused logout's words) takes its OK meanwhile.
            return receiver->isWidgetType() && !static_cast<QWidget*>(receiver)->window()->property("answersDuringWork").toBool();
        default: return false;
        }
    }

private:
    bool belongsToDialog(QObject* o) const
    {
        for (; o; o = o->parent())
            if (o == m_dialog) return true;
        return false;
    }
    QWidget* m_dialog;
};
}  // namespace

void PumpDialogMessages(QWidget* dialog, QEventLoop::ProcessEventsFlags flags)
{
    if (!dialog) return;
    HoldBack filter(dialog);
    qApp->installEventFilter(&filter);
    QApplication::processEvents(flags);
    qApp->removeEventFilter(&filter);
    for (const HoldBack::Held& h : filter.held) {
        if (!h.receiver) continue;
        if (h.timer) QCoreApplication::postEvent(h.receiver, new QTimerEvent(h.timerId));
        else QCoreApplication::postEvent(h.receiver, new PostedMessageEvent(h.message, h.wParam, h.lParam));
    }
}
