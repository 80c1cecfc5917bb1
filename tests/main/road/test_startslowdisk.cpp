// The start of a large work on a slow disk (a USB stick, a network share, another program
// writing): every flush the program makes, on any thread, by any library, waits 150 ms. The main
// window is painted within 2 s of the slow disk's time after its frame and keeps painting through
// the start: the window thread waits for the disk no more than 13 times (13 x 150 ms) from its
// frame to its first paint, nor that many times between two turns of its event loop. Counted in
// the waits themselves, never in the clock, so a machine busy with other work changes nothing.
#include "registry.h"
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
// A wait for the slow disk, and the most of the disk's time the window may be left unpainted for.
constexpr int kHeldMs = 150;
constexpr int kUnpaintedMs = 2000;
constexpr int kFewWaits = kUnpaintedMs / kHeldMs;
// The slow disk: the program's own calls, SQLite's and Qt's all reach these before the C library's.
std::atomic<bool> slowDisk = false;
std::atomic<bool> countFlushes = false;  // counted without holding them
std::atomic<int> windowThreadFlushes = 0;
std::atomic<int> otherFlushes = 0;
std::atomic<int> windowThreadSettingsFlushes = 0;  // of the settings store's files
std::atomic<Qt::HANDLE> windowThread = nullptr;

void waitForTheDisk(int fd)
{
    if (!slowDisk && !countFlushes) return;
    const bool onWindowThread = QThread::currentThreadId() == windowThread.load();
    (onWindowThread ? windowThreadFlushes : otherFlushes)++;
    char name[512] = {};
    ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
    if (onWindowThread && QString::fromLocal8Bit(name).startsWith(SettingsRoot() + u'/')) windowThreadSettingsFlushes++;
    // Which file each flush was for, when a run is to tell what holds the window.
    if (qEnvironmentVariableIsSet("RZ_TRACE_FLUSHES")) std::fprintf(stderr, "flush %s %s\n", onWindowThread ? "window" : "other", name);
    if (slowDisk) std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMs));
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
        // A tick is a turn of the window thread's event loop: a wait for the disk holds it longer
        // than the tick's interval, so a tick is due after each one and comes at the next turn.
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            ticks << paints.clock.elapsed();
            if (paints.framed < 0) return;
            longestRun = std::max(longestRun, windowThreadFlushes - paints.flushesAtTurn);
            paints.flushesAtTurn = windowThreadFlushes;
        });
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
        paints.flushesAtFrame = paints.flushesAtPaint = paints.flushesAtTurn = 0;
        longestRun = 0;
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
            if (paints.framed >= 0) longestRun = std::max(longestRun, windowThreadFlushes - paints.flushesAtTurn);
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
            if (framed < 0 && qobject_cast<const CMainFrame*>(w) && (e->type() == QEvent::Show || e->type() == QEvent::Expose)) {
                framed = clock.elapsed();
                flushesAtFrame = flushesAtTurn = windowThreadFlushes;
            }
            if (framed >= 0 && firstPaint < 0 && e->type() == QEvent::Paint && qobject_cast<CMainFrame*>(w->window())) {
                firstPaint = clock.elapsed();
                flushesAtPaint = windowThreadFlushes;
            }
            return false;
        }
        // The window thread's waits for the disk counted when it was framed, first painted, and
        // at its event loop's last turn.
        int flushesAtFrame = 0, flushesAtPaint = 0, flushesAtTurn = 0;
    } paints;
    int longestRun = 0;  // the most waits for the disk on the window thread between two turns
    QTimer ticker;
    bool measuring = false;
    QList<qint64> ticks;
    qint64 startEnded = -1;
};
}  // namespace

TEST_F(StartOnASlowDisk, TheMainWindowIsPaintedWithinTwoSecondsOfTheDisk)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnASlowDisk());
    ASSERT_GE(paints.framed, 0);
    ASSERT_GE(paints.firstPaint, 0) << "the main window was never painted";
    const int onWindowThread = windowThreadFlushes, elsewhere = otherFlushes;
    const int beforePaint = paints.flushesAtPaint - paints.flushesAtFrame;
    RecordProperty("FlushesFramedToPainted", beforePaint);
    RecordProperty("LongestRunOfFlushes", longestRun);
    RecordProperty("WindowThreadFlushes", onWindowThread);
    RecordProperty("OtherFlushes", elsewhere);
    // The times only tell a reader of the log how it went: a busy machine stretches them.
    std::printf("framed %lld ms, painted %lld ms later, start ended %lld ms, longest stall %lld ms; flushes on the window thread %d "
                "(%d from the frame to the paint, at most %d between two turns), elsewhere %d\n",
                qint64(paints.framed), qint64(paints.firstPaint - paints.framed), qint64(startEnded), qint64(longestStall()), onWindowThread,
                beforePaint, longestRun, elsewhere);
    EXPECT_GT(onWindowThread + elsewhere, 0) << "no flush was held";
    EXPECT_LE(beforePaint, kFewWaits) << "the window waited for the disk too often before its first paint";
    // The window thread turns while the start is still busy with the disk: the window answers and
    // repaints as it fills, never left waiting on the disk for long.
    EXPECT_LE(longestRun, kFewWaits) << "the window thread waited for the disk too often without turning";
}

// What the window thread flushes on a first start (no settings kept yet: the program's lists and
// the launcher's names are written) and at a close (the placements and the last folder): the
// settings go to their file once on each, so the window waits for the disk a few times, not once
// for every value.
class WindowThreadFlushes : public StartedSampleWork {
protected:
    void beforeStart(const SampleBook&) override
    {
        windowThread = QThread::currentThreadId();
        count();
        countFlushes = true;
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        countFlushes = false;
    }
    // The flushes on the window thread since the last count, and those of the settings' files.
    static std::pair<int, int> count() { return {windowThreadFlushes.exchange(0), windowThreadSettingsFlushes.exchange(0)}; }
};

TEST_F(WindowThreadFlushes, AFirstStartAndACloseWriteTheSettingsOnce)
{
    const auto [firstStart, firstStartSettings] = count();
    // The program ended by closing its window (nothing changed: no save), then started again on
    // the same settings, which it finds as it left them.
    watchdog.arm(QStringLiteral("close"), 60);
    frame()->close();
    settle();
    app->ExitInstance();
    app.reset();
    watchdog.disarm();
    const auto [close, closeSettings] = count();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    const auto [laterStart, laterStartSettings] = count();
    RecordProperty("FirstStartWindowThreadFlushes", firstStart);
    RecordProperty("CloseWindowThreadFlushes", close);
    std::printf("window thread flushes (of the settings): first start %d (%d), later start %d (%d), close %d (%d)\n", firstStart,
                firstStartSettings, laterStart, laterStartSettings, close, closeSettings);
    // One write of the settings file: the file and its lock file.
    EXPECT_GT(firstStartSettings, 0) << "the first start wrote no settings";
    EXPECT_LE(firstStartSettings, 2);
    EXPECT_GT(closeSettings, 0) << "the close wrote no settings";
    EXPECT_LE(closeSettings, 2);
    EXPECT_LE(laterStartSettings, 2);
    EXPECT_LE(close, 6);
}
