#pragma once
// The jobs a user waits for behind a progress or wait window, known to the program's end by the
// window every job shows (a job is registered while its window is up), not by what it does. The
// end of the program (a signal, a session manager's die) stops every one of them as its 中止
// stops it: its next poll of the button finds it pressed, and the question its 中止 asks is
// answered yes (messagebox.h). What a job writes aside and puts in place only whole is noted
// here, so that an end that cannot wait for the job (a kill's way) removes it first.
// UI thread, except RemoveLeftovers (any thread).
#include <QString>

class QObject;

namespace RunningJobs {
// A job's window is up / gone.
void Begin(const QObject* window);
void End(const QObject* window);
int Count();
// Whether a window is a job's.
bool IsJobWindow(const QObject* window);
// Stops every running job for the program's end; true while one runs (it winds down).
bool StopForTheEnd();
// Whether the running jobs were stopped for the program's end (until none runs).
bool StoppedForTheEnd();

// A half-written file of a job (its whole copy is put in place when done); Drop once it is
// placed or removed.
void NoteLeftover(const QString& path);
void DropLeftover(const QString& path);
// Removes the half-written files noted: the program ends without waiting for their jobs.
void RemoveLeftovers();
}  // namespace RunningJobs
