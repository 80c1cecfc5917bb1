#pragma once
// Locks that another process holds on a database file, read from the system's table of file
// locks (Linux: /proc/locks). No descriptor of the file is opened outside the engine: closing one
// would let go of every lock this process's own connections hold on it (the engine's own files
// share their locks and keep them).
#include <QString>
#include <QStringList>

#include <vector>

namespace db {

enum class OtherLock { None, Reading, Writing };

// The strongest engine lock another process holds on the file now: Reading while it keeps a
// read transaction open (a reader that never lets go, "locking_mode=EXCLUSIVE" after a read,
// keeps this one for good), Writing while it keeps or takes the write lock. None for a missing
// file, or where the system's lock table cannot be read. The table is read only for a file whose
// every lock the engine cannot take at once (nothing written) or that has a journal beside it.
OtherLock otherProcessLock(const QString& path);

// As otherProcessLock, but a lock that another process lets go within the time a statement
// waits for a lock (defaultBusyTimeout) counts as None: only a holder that keeps it is held.
OtherLock heldByOtherProcess(const QString& path);

// Both for several files at once: the table is read once for all that need it.
std::vector<OtherLock> otherProcessLocks(const QStringList& paths);
std::vector<OtherLock> heldByOtherProcess(const QStringList& paths);

// How many times this process read the system's lock table.
quint64 lockTableReadings();

}  // namespace db
