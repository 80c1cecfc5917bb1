/*
 * Keeps one process-wide waiter in a function-local static, built on first use, and hands work to
 * it or calls it directly.
 */
#include "diskwait.h"

#include <QCoreApplication>
#include <QThread>

namespace {
DiskWaiter& waiter()
{
    static DiskWaiter w;
    return w;
}
}  // namespace

void RunDiskWait(const std::function<void()>& work)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (waiter() && app && QThread::currentThread() == app->thread()) waiter()(work);
    else work();
}

void SetDiskWaiter(DiskWaiter w) { waiter() = std::move(w); }
