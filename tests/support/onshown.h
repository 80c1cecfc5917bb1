#pragma once
// Runs f on every window of type T once it shows, queued so that the window's own event loop (a
// modal dialog's exec) runs it; counts them. Watches the whole application while it lives.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <functional>

template <typename T>
class OnShown : public QObject {
public:
    explicit OnShown(std::function<void(T*)> f) : m_f(std::move(f)) { qApp->installEventFilter(this); }
    ~OnShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<T*>(o)) {
                ++count;
                QTimer::singleShot(0, d, [this, d] { m_f(d); });
            }
        return false;
    }

private:
    std::function<void(T*)> m_f;
};
