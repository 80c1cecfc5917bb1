#pragma once
// Test seam: named points in the work that replaces or commits files (compaction, saves), where a
// test stops the process as a kill would leave the files (SIGKILL: nothing cleaned up, no
// destructor run), or runs an action of its own there. Nothing is set in normal runs; reaching
// a point then costs one test of an empty text.
#include <QString>
#include <functional>

namespace db::testing {

// spec: "name" or "name@n" (the n-th time the point is reached, counting from 1). Without an
// action the process kills itself with SIGKILL at the point. An empty spec clears the point.
// "writing:<file name>" is reached before each write the engine makes to a database file of that
// name (set before the file is opened).
void setKillPoint(const QString& spec, std::function<void()> action = {});
// Called by the work at each point.
void killPoint(const QString& name);

}  // namespace db::testing
