#pragma once
// Waiting on the disk. A flush can take seconds while another program loads the disk: work that
// waits on flushes goes through RunDiskWait, and a program whose window thread must keep its
// windows painted meanwhile sets a waiter for that thread (one that runs the work on a thread of
// its own and keeps the window thread's events going until it is done).
#include <functional>

using DiskWaiter = std::function<void(const std::function<void()>& work)>;

// Runs work and returns when it is done: through the waiter set, when called on the
// application's own thread, else at once on the calling thread. work runs on any thread: it
// touches nothing the window thread's events may change meanwhile.
void RunDiskWait(const std::function<void()>& work);

// Sets the waiter of the application's thread (an empty one: work runs where it is called).
void SetDiskWaiter(DiskWaiter waiter);
