#include "windowframe.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

QMargins marginsOf(const QWidget* w) { return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins(); }

// Watches the window until the window manager has told its frame's size, then places it again.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget* window, const QRect& frame)
        : QObject(window), m_window(window), m_frame(frame), m_margins(marginsOf(window))
    {
        window->installEventFilter(this);
        watchHandle();
    }
    void place()
    {
        m_window->setGeometry(m_frame.marginsRemoved(m_margins));
        // The size of the frame is not known yet: its corner is where the frame goes.
        if (m_margins.isNull() && m_window->windowHandle()) m_window->windowHandle()->setFramePosition(m_frame.topLeft());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            watchHandle();
            if (watched == m_window && m_margins.isNull()) place();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            answerFrame();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchHandle()
    {
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
    }
    void answerFrame()
    {
        if (!m_window->isVisible() || m_window->isMaximized() || m_window->isMinimized() || m_window->isFullScreen()) return;
        const QMargins margins = marginsOf(m_window);
        if (margins == m_margins) return;
        m_margins = margins;
        place();
        // Placed once with the window manager's frame: the window is the user's from now on.
        if (!margins.isNull()) {
            if (m_handle) m_handle->removeEventFilter(this);
            m_window->removeEventFilter(this);
            deleteLater();
        }
    }

    QWidget* m_window;
    QRect m_frame;
    QMargins m_margins;
    QPointer<QWindow> m_handle;
};

}  // namespace

void PlaceWindowFrame(QWidget* window, const QRect& frame)
{
    if (!window) return;
    // One placement at a time: a new one replaces the watch of the last.
    for (QObject* child : window->children())
        if (auto* old = dynamic_cast<FramePlacer*>(child)) {
            window->removeEventFilter(old);
            if (window->windowHandle()) window->windowHandle()->removeEventFilter(old);
            delete old;
        }
    auto* placer = new FramePlacer(window, frame);
    placer->place();
}
