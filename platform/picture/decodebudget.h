#pragma once
// One memory budget for the large picture decodes of the whole process. A decode that holds much
// at once (a progressive JPEG gathers its whole picture in coefficients before a row comes out; a
// photo decoded at its own size) takes its share before it allocates and gives it back when done;
// one whose share is not free waits its turn. However many threads decode (a folder import's
// read-ahead on every core), the decodes together hold no more than the budget; a decode needing
// more than the whole budget is refused, unread, and so is one the process's memory limit has no
// room for beside what the process holds once no other decode holds a share.
//
// The window thread's decodes (what the user opened) come first: they never queue behind
// background ones, and background decodes holding what one needs are asked to give their share
// back at their next row (a JPEG's decode then starts again once there is room). Background
// decodes take only what is left, in the order they asked.
//
// Small decodes (a screen's photo, a small image) take no share: they never wait.
//
// Any thread. A share is given back by its destructor, so a decode that jumps out of a library
// (libjpeg's error exit) keeps it in an object outside the jump.
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Below this a decode takes no share.
constexpr qint64 kUnbudgetedDecodeBytes = 32LL * 1024 * 1024;

// What stops a group of background decodes (an import's read-ahead): once set, those not started
// are dropped, those waiting for a share leave the queue and those running end at their next row.
class CDecodeStop {
public:
    void Stop() { m_stopped.store(true); }
    bool Stopped() const { return m_stopped.load(); }

private:
    std::atomic<bool> m_stopped{false};
};

// While it lives, the decodes of its thread are stopped by stop (and by the end of the program).
class CDecodeStopScope {
public:
    explicit CDecodeStopScope(std::shared_ptr<const CDecodeStop> stop);
    ~CDecodeStopScope();
    CDecodeStopScope(const CDecodeStopScope&) = delete;
    CDecodeStopScope& operator=(const CDecodeStopScope&) = delete;

private:
    std::shared_ptr<const CDecodeStop> m_previous;
};

// True when the decodes of this thread are to end: its scope's stop was set, or, off the window
// thread, the program is ending.
bool DecodeStopped();

// The program's end: every background decode stops (those running at their next row, those
// waiting or asked for meanwhile are refused), and every pool of background decodes registered
// is waited for. Called once the event loop has ended, before anything is torn down.
void EndBackgroundDecodes();
// A pool's wait, run by EndBackgroundDecodes.
void OnEndOfBackgroundDecodes(std::function<void()> wait);

class CDecodeBudget {
public:
    // room: under a memory limit, what the limit leaves now for one more share, given what the
    // shares taken hold (counted once: what they already hold is in the group's usage); none
    // where no limit is set.
    explicit CDecodeBudget(qint64 total, std::function<qint64(qint64 sharesTaken)> room = {}) : m_total(total), m_room(std::move(room)) {}
    CDecodeBudget(const CDecodeBudget&) = delete;
    CDecodeBudget& operator=(const CDecodeBudget&) = delete;

    // The process's one budget: a quarter of the machine's memory, 256 MiB at the least and
    // 704 MiB at the most; under a memory limit (the process's control group's) no more than the
    // limit less what the program needs to go on (KeptBesidesDecodes). What the group holds is
    // not judged here but when a share is asked for: a share is taken only while the limit
    // leaves room for it beside what the group holds at that moment.
    static CDecodeBudget& Process();
    static qint64 ProcessTotalFor(qint64 machineBytes, qint64 limitBytes = 0);
    // What a process under a limit keeps free beside its large pictures: what the window, the
    // databases and a screen's small pictures need to go on.
    static qint64 KeptBesidesDecodes() { return 32LL * 1024 * 1024; }
    // What a limit leaves now for one more share: the limit less what its group holds, what is
    // kept, and the part of the shares taken not yet in the group's usage. sharesTaken: what the
    // shares taken hold; grownSince: what the process's own memory grew by since the first of
    // them was taken (what of them is already held, at the most all of them).
    static qint64 RoomUnderLimit(qint64 limitBytes, qint64 groupHeld, qint64 sharesTaken, qint64 grownSince);
    // The memory limit of the process's own control group and of those above it (cgroup v2
    // memory.max, v1 memory.limit_in_bytes), its group named in procCgroup (/proc/self/cgroup),
    // the groups under root (/sys/fs/cgroup). 0 when none is set or none can be read.
    // held: what the group whose limit that is holds now, less the file cache the kernel gives
    // back under pressure (v2 memory.current, v1 memory.usage_in_bytes, less their stat's file
    // pages); -1 when it cannot be read.
    static qint64 MemoryLimit(const QString& procCgroup = QStringLiteral("/proc/self/cgroup"),
                              const QString& root = QStringLiteral("/sys/fs/cgroup"), qint64* held = nullptr);
    // What a large picture refused for want of room is told with: names the memory limit (or,
    // with none, the working area) and what to do.
    static QString RefusalText();

    qint64 Total() const { return m_total; }
    // What the shares taken hold now, and the most they held at once since the budget was made.
    qint64 InUse() const;
    qint64 MostInUse() const;
    // Window-thread decodes waiting for their share now; shares taken since the budget was made.
    int ForegroundWaiting() const;
    quint64 SharesTaken() const;

private:
    friend class CDecodeShare;
    friend void EndBackgroundDecodes();
    enum class Taken { Yes, TooLarge, NoRoom, Stopped };
    Taken take(qint64 bytes, bool foreground, std::atomic<bool>* yield);
    void give(qint64 bytes, std::atomic<bool>* yield);
    void wakeWaiting();

    struct Running {
        std::atomic<bool>* yield;
        qint64 bytes;
    };

    bool fits(qint64 bytes) const;
    qint64 backgroundHeld() const;

    const qint64 m_total;
    const std::function<qint64(qint64)> m_room;
    mutable QMutex m_lock;
    QWaitCondition m_changed;
    qint64 m_used = 0;
    qint64 m_most = 0;
    int m_foregroundWaiting = 0;
    quint64 m_nextTicket = 0;
    quint64 m_taken = 0;
    std::deque<quint64> m_queue;     // background decodes waiting, in the order they asked
    std::vector<Running> m_running;  // background shares held, to be asked back
};

class CDecodeShare {
public:
    explicit CDecodeShare(CDecodeBudget& budget = CDecodeBudget::Process()) : m_budget(budget) {}
    ~CDecodeShare() { Release(); }
    CDecodeShare(const CDecodeShare&) = delete;
    CDecodeShare& operator=(const CDecodeShare&) = delete;

    // Takes bytes of the budget for a decode about to hold them, waiting until they are free; at
    // once for less than kUnbudgetedDecodeBytes. False (nothing taken) when bytes exceed the whole
    // budget or what the memory limit leaves with no other share held (TooLarge()), or the
    // thread's decodes were stopped while it waited (DecodeStopped()).
    // One take at a time.
    bool Take(qint64 bytes);
    void Release();
    qint64 Held() const { return m_held; }
    bool TooLarge() const { return m_tooLarge; }
    // Refused (TooLarge) for the room the memory limit leaves (now, or at all: under a limit the
    // whole budget is what the limit leaves the program), not for a size refused for its own
    // sake (CDecodeBudget::RefusalText).
    bool NoRoom() const { return m_noRoom; }
    // A background share the window thread asked back: its decode gives it back at its next row
    // (Release) and takes it again to start over.
    bool AskedBack() const { return m_yield.load(); }

private:
    CDecodeBudget& m_budget;
    qint64 m_held = 0;
    bool m_tooLarge = false;
    bool m_noRoom = false;
    std::atomic<bool> m_yield{false};
};
