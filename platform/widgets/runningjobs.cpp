/*
 * Keeps the job windows with one stop flag and, apart from them, the leftover paths. Only the
 * paths are behind a mutex; the windows and the flag have no lock, so their callers stay on one
 * thread.
 */
#include "runningjobs.h"

#include <QList>
#include <QObject>

#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
QList<const QObject*> g_windows;
bool g_stopped = false;

std::mutex g_leftoverMutex;
std::vector<std::string>& leftovers()
{
    static std::vector<std::string> paths;
    return paths;
}
}  // namespace

void RunningJobs::Begin(const QObject* window)
{
    // A window begun twice still needs only one End.
    if (!g_windows.contains(window)) g_windows.append(window);
}

void RunningJobs::End(const QObject* window)
{
    g_windows.removeAll(window);
    // With two windows up, the first End leaves the flag set and the second clears it.
    if (g_windows.isEmpty()) g_stopped = false;
}

int RunningJobs::Count() { return int(g_windows.size()); }

bool RunningJobs::IsJobWindow(const QObject* window) { return window && g_windows.contains(window); }

bool RunningJobs::StopForTheEnd()
{
    if (g_windows.isEmpty()) return false;
    g_stopped = true;
    return true;
}

bool RunningJobs::StoppedForTheEnd() { return g_stopped; }

void RunningJobs::NoteLeftover(const QString& path)
{
    const std::lock_guard lock(g_leftoverMutex);
    leftovers().push_back(path.toStdString());
}

void RunningJobs::DropLeftover(const QString& path)
{
    const std::string name = path.toStdString();
    const std::lock_guard lock(g_leftoverMutex);
    // Drops every entry equal to the path, however often it was noted.
    std::erase(leftovers(), name);
}

void RunningJobs::RemoveLeftovers()
{
    const std::lock_guard lock(g_leftoverMutex);
    for (const std::string& path : leftovers()) ::unlink(path.c_str());
    leftovers().clear();
}
