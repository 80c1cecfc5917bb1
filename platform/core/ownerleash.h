#pragma once
// A helper program that ends with the program that started it. The starter hands the child a
// pipe as its standard input and never writes to it; when the starter ends, however it ends (a
// kill included), the system closes the pipe and the child reads its end.
#include <QProcess>
#include <functional>

// Called on the child's QProcess before its start.
void LeashChildProcess(QProcess& child);
// Called once in the started program: `ownerGone` runs on the UI thread when the starter has
// ended. Nothing happens for a program started otherwise (from a shell, by the user).
void WatchOwnerProgram(std::function<void()> ownerGone);
