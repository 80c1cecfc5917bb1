#pragma once
// The engine's file layer of every connection of the process (made the default on first use):
// what the engine makes beside a database takes the group and mode of its folder (filehook.cpp).
// Besides, a test seam: a hook called by that layer before it writes, syncs or deletes a file, so
// that a test can stop a process at an exact point of a commit (no timing involved).
// Not thread-safe: set it before opening and leave it while the connection is in use.
#include <functional>

namespace db {
// The name of that layer, registered (as the default) on first use.
const char* fileLayerName();
}  // namespace db

namespace db::testing {

enum class FileEvent { WriteDatabase, WriteJournal, SyncDatabase, SyncJournal, Delete };

using FileHook = std::function<void(FileEvent event, const char* path)>;

void setFileHook(FileHook hook);  // an empty hook removes it
// A write for which the fault answers true fails as on a full disk (SQLite's "disk full"), and
// nothing of it reaches the file. Connections opened while it is set go through it.
using WriteFault = std::function<bool(FileEvent event, const char* path)>;
void setWriteFault(WriteFault fault);  // an empty fault removes it
bool hasFileHook();  // a hook or a write fault is set
// The name of the hooking file layer (the same layer), registered on first use.
const char* hookVfsName();

}  // namespace db::testing
