#pragma once
// One memory budget for the large picture decodes of the whole process. A decode that holds much
// at once (a progressive JPEG gathers its whole picture in coefficients before a row comes out; a
// photo decoded at its own size) takes its share before it allocates and gives it back when done;
// one whose share is not free waits its turn, in the order they asked. However many threads
// decode (a folder import's read-ahead on every core), the decodes together hold no more than
// the budget; a decode needing more than the whole budget is refused, unread.
//
// Small decodes (a screen's photo, a small image) take no share: they never wait.
//
// Any thread. A share is given back by its destructor, so a decode that jumps out of a library
// (libjpeg's error exit) keeps it in an object outside the jump.
#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

// Below this a decode takes no share.
constexpr qint64 kUnbudgetedDecodeBytes = 32LL * 1024 * 1024;

class CDecodeBudget {
public:
    explicit CDecodeBudget(qint64 total) : m_total(total) {}
    CDecodeBudget(const CDecodeBudget&) = delete;
    CDecodeBudget& operator=(const CDecodeBudget&) = delete;

    // The process's one budget: a quarter of the machine's memory, 704 MiB at the most and 256 MiB
    // at the least.
    static CDecodeBudget& Process();
    static qint64 ProcessTotalFor(qint64 machineBytes);

    qint64 Total() const { return m_total; }
    // What the shares taken hold now, and the most they held at once since the budget was made.
    qint64 InUse() const;
    qint64 MostInUse() const;

private:
    friend class CDecodeShare;
    bool take(qint64 bytes);
    void give(qint64 bytes);

    const qint64 m_total;
    mutable QMutex m_lock;
    QWaitCondition m_changed;
    qint64 m_used = 0;
    qint64 m_most = 0;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

class CDecodeShare {
public:
    explicit CDecodeShare(CDecodeBudget& budget = CDecodeBudget::Process()) : m_budget(budget) {}
    ~CDecodeShare() { Release(); }
    CDecodeShare(const CDecodeShare&) = delete;
    CDecodeShare& operator=(const CDecodeShare&) = delete;

    // Takes bytes of the budget for a decode about to hold them, waiting until they are free; at
    // once for less than kUnbudgetedDecodeBytes. False (nothing taken) when bytes exceed the whole
    // budget. One take a share.
    bool Take(qint64 bytes);
    void Release();
    qint64 Held() const { return m_held; }

private:
    CDecodeBudget& m_budget;
    qint64 m_held = 0;
};
