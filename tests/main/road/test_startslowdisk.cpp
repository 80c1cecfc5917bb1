// The start of a large work on a slow disk (a USB stick, a network share, another program
// writing): every flush the program makes, on any thread, by any library, waits 150 ms. The main
// window is painted within 2 s of its frame and keeps painting through the start.
#include "roadfixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace road;

namespace {
// The slow disk: the program's own calls, SQLite's and Qt's all reach these before the C library's.
std::atomic<bool> slowDisk = false;
std::atomic<int> windowThreadFlushes = 0;
std::atomic<int> otherFlushes = 0;
std::atomic<Qt::HANDLE> windowThread = nullptr;

void waitForTheDisk(int fd)
{
    if (!slowDisk) return;
    (QThread::currentThreadId() == windowThread.load() ? windowThreadFlushes : otherFlushes)++;
    // Which file each flush was for, when a run is to tell what holds the window.
    if (qEnvironmentVariableIsSet("RZ_TRACE_FLUSHES")) {
        char name[512] = {};
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
        std::fprintf(stderr, "flush %s %s\n", QThread::currentThreadId() == windowThread.load() ? "window" : "other", name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    waitForTheDisk(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    waitForTheDisk(fd);
    return real(fd);
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags)
{
    static const auto real = next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
    waitForTheDisk(fd);
    return real(fd, offset, nbytes, flags);
}

namespace {
class StartOnASlowDisk : public StartedSampleWork {
protected:
    // The flushes of a start do not grow with the photos; 300 keep the making of the work short.
    void makeWork(SampleBook* book) override { MakeSampleBook(300, book, QStringLiteral("Large")); }
    void beforeStart(const SampleBook&) override
    {
        qApp->installEventFilter(&paints);
        windowThread = QThread::currentThreadId();
        QObject::connect(&ticker, &QTimer::timeout, [this] { ticks << paints.clock.elapsed(); });
    }
    // The program ended and started again on the work, as on any later day, every flush of that
    // start waiting for the slow disk; the window thread's turns counted by a tick every 100 ms
    // whenever its event loop runs.
    void startAgainOnASlowDisk()
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        frame()->close();
        settle();
        app->ExitInstance();
        app.reset();
        watchdog.disarm();
        paints.framed = paints.firstPaint = -1;
        windowThreadFlushes = 0;
        otherFlushes = 0;
        slowDisk = true;
        measuring = true;
        ticker.start(100);
        ASSERT_NO_FATAL_FAILURE(startAgain());
    }
    // The start measured to the end of its window thread's work; the copies still on their way
    // (off that thread) are waited for after.
    void settleCopies() override
    {
        if (measuring && startEnded < 0) {
            startEnded = paints.clock.elapsed();
            ticker.stop();
        }
        WaitForSafetyCopies();
    }
    // The longest the window thread left its events waiting from the frame to the start's end.
    qint64 longestStall() const
    {
        qint64 longest = 0, last = paints.framed;
        for (const qint64 t : ticks) {
            if (t <= last) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, startEnded - last);
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        slowDisk = false;
        qApp->removeEventFilter(&paints);
    }
    struct MainWindowPaints : QObject {
        QElapsedTimer clock;
        qint64 framed = -1;
        qint64 firstPaint = -1;
        MainWindowPaints() { clock.start(); }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (!o->isWidgetType()) return false;
            const auto* w = static_cast<QWidget*>(o);
            if (framed < 0 && qobject_cast<const CMainFrame*>(w) && (e->type() == QEvent::Show || e->type() == QEvent::Expose))
                framed = clock.elapsed();
            if (framed >= 0 && firstPaint < 0 && e->type() == QEvent::Paint && qobject_cast<CMainFrame*>(w->window()))
                firstPaint = clock.elapsed();
            return false;
        }
    } paints;
    QTimer ticker;
    bool measuring = false;
    QList<qint64> ticks;
    qint64 startEnded = -1;
};
}  // namespace

TEST_F(StartOnASlowDisk, TheMainWindowIsPaintedWithinTwoSecondsOfItsFrame)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnASlowDisk());
    ASSERT_GE(paints.framed, 0);
    ASSERT_GE(paints.firstPaint, 0) << "the main window was never painted";
    const int onWindowThread = windowThreadFlushes, elsewhere = otherFlushes;
    RecordProperty("FramedToPaintedMs", int(paints.firstPaint - paints.framed));
    RecordProperty("WindowThreadFlushes", onWindowThread);
    RecordProperty("OtherFlushes", elsewhere);
    std::printf("framed %lld ms, painted %lld ms later, start ended %lld ms, longest stall %lld ms; flushes on the window thread %d, elsewhere %d\n",
                qint64(paints.framed), qint64(paints.firstPaint - paints.framed), qint64(startEnded), qint64(longestStall()), onWindowThread,
                elsewhere);
    EXPECT_GT(onWindowThread + elsewhere, 0) << "no flush was held";
    EXPECT_LT(paints.firstPaint - paints.framed, 2000);
    // The window thread turns while the start is still busy with the disk: the window answers and
    // repaints as it fills, never left for long.
    EXPECT_LT(longestStall(), 2000);
}
