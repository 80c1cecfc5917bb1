#pragma once
// Locks that another process holds on a database file, read from the system's table of file
// locks (Linux: /proc/locks). No descriptor of the file is opened: closing one would let go of
// every lock this process's own connections hold on it.
#include <QString>

namespace db {

enum class OtherLock { None, Reading, Writing };

// The strongest engine lock another process holds on the file now: Reading while it keeps a
// read transaction open (a reader that never lets go, "locking_mode=EXCLUSIVE" after a read,
// keeps this one for good), Writing while it keeps or takes the write lock. None for a missing
// file, or where the system's lock table cannot be read.
OtherLock otherProcessLock(const QString& path);

// As otherProcessLock, but a lock that another process lets go within the time a statement
// waits for a lock (defaultBusyTimeout) counts as None: only a holder that keeps it is held.
OtherLock heldByOtherProcess(const QString& path);

}  // namespace db
