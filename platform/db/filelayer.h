#pragma once
// The engine's file layer of the whole process: what the engine makes beside a database (its
// journal, a super-journal, a write-ahead log, a new database) takes the group and mode of its
// folder. It is the engine's default from the process's load on (registered before main), and
// every open of the programs and tools names it as well, so no connection goes around it.
#include <functional>

namespace db {
// The layer's name, to pass to every sqlite3_open_v2.
const char* fileLayerName();
}  // namespace db

// A test seam of the same layer: a hook called before it writes, syncs or deletes a file, so a
// test can stop a process at an exact point of a commit (no timing involved), and a write fault.
// Not thread-safe: set it before opening and leave it while the connection is in use.
namespace db::testing {

enum class FileEvent { WriteDatabase, WriteJournal, SyncDatabase, SyncJournal, Delete };

using FileHook = std::function<void(FileEvent event, const char* path)>;

void setFileHook(FileHook hook);  // an empty hook removes it
// A write for which the fault answers true fails as on a full disk (SQLite's "disk full"), and
// nothing of it reaches the file.
using WriteFault = std::function<bool(FileEvent event, const char* path)>;
void setWriteFault(WriteFault fault);  // an empty fault removes it
bool hasFileHook();                    // a hook or a write fault is set
// The file layer's name (the hook and the fault act in it).
const char* hookVfsName();

}  // namespace db::testing
