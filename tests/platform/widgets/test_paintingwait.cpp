// Work that waits on the disk through the window thread's waiter: windows are painted while it
// waits, timers, the program's posted messages and asked deletions wait for its end, and a
// failure of the work comes back to the step that waited.
#include "diskwait.h"
#include "paintingwait.h"
#include "postedmessage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <stdexcept>

namespace {

class PaintedWindow : public QWidget {
public:
    QSemaphore painted;

protected:
    void paintEvent(QPaintEvent*) override { painted.release(); }
};

class MessageTaker : public QObject {
public:
    std::atomic<int> taken = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        ++taken;
        return true;
    }
};

}  // namespace

TEST(PaintingWait, WindowsArePaintedWhileTheWorkWaitsAndPostedStepsWaitForItsEnd)
{
    SetDiskWaiter(WaitKeepingWindowsPainted);
    PaintedWindow window;
    window.resize(120, 80);
    window.show();
    QSemaphore ticked;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticked.release(); });
    timer.start(1);
    MessageTaker taker;
    PostMessageTo(&taker, WM_COMMAND, 7);
    std::atomic<bool> deleted = false;
    auto* doomed = new QObject;
    QObject::connect(doomed, &QObject::destroyed, [&] { deleted = true; });
    doomed->deleteLater();

    // A flush that ends only once the window was painted (bounded: without the waiter nothing is
    // painted while it waits).
    bool paintedMeanwhile = false, tickedMeanwhile = true;
    int takenMeanwhile = -1;
    bool deletedMeanwhile = true;
    RunDiskWait([&] {
        paintedMeanwhile = window.painted.tryAcquire(1, 30000);
        tickedMeanwhile = ticked.available() > 0;
        takenMeanwhile = taker.taken;
        deletedMeanwhile = deleted;
    });
    EXPECT_TRUE(paintedMeanwhile);
    EXPECT_FALSE(tickedMeanwhile);
    EXPECT_EQ(takenMeanwhile, 0);
    EXPECT_FALSE(deletedMeanwhile);
    // They come once the work is done, each once.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(taker.taken, 1);
    EXPECT_TRUE(deleted);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_GT(ticked.available(), 0);
    timer.stop();

    EXPECT_THROW(RunDiskWait([] { throw std::runtime_error("flush failed"); }), std::runtime_error);
    SetDiskWaiter({});
}
