#pragma once
// The window thread's waiter for work on the disk (diskwait.h): the work runs on a thread of its
// own while the window thread goes on with its events, so its windows are painted and answer the
// window system meanwhile. What the user types or clicks waits in its queue, and so do timers,
// the program's posted messages and the deletions asked for, until the work is done: none of
// them runs in the middle of the step that waits.
#include <functional>

void WaitKeepingWindowsPainted(const std::function<void()>& work);
