#pragma once
// Each test runs with its own temporary program folder, settings root and server folder, set up
// before the test body and removed after it.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace TestEnv {
QString root();           // the test's temporary folder
QString programFolder();  // root()/program, with the empty shipped subfolders
QString settingsRoot();   // root()/settings (RZ_SETTINGS_ROOT)
QString serverFolder();   // root()/server (RZ_SERVER_ROOT)
// root()/name/, created; with its trailing "/".
QString makeFolder(const QString& name);
// Copies the built program folder's shipped data (databases, templates) into programFolder().
void seedProgramFolder();
// programFolder()'s layout program replaced by a script that answers as the user's choice
// would: it writes `line` to the user's "LayoutSelect.ini" (UserDataFilePath).
void writeLayoutStandIn(const QByteArray& line);
// The program folder seeded, named by RZ_PROGRAM_DIR, with the layout stand-in above.
void useLayoutStandIn(const QByteArray& line);
// Starts the running test again in a child process of this test program (its environment
// without GTEST_FILTER, so that the child runs this test only): a session a test ends by a kill
// or holds apart.
void startThisTestInChild(QProcess& child, QProcessEnvironment env);
// Writes programFolder()'s "SpecialStandardID.ini" naming these standards as building-works ones
// (the document reads it when it starts).
void listBuildingWorksStandards(const QList<int>& ids);
// The shipped civil-works photo standard of one edition ("平成28年3月", "令和5年3月") in
// programFolder(): the folder of its item database (seedProgramFolder() puts it there).
QString shippedStandardFolder(const QString& issueYear);
// A fixture file of tests/fixtures.
QString fixture(const QString& name);
// A copy of a file or folder of the build or source tree in folder, that any user reads (and runs,
// for a program): the tree itself may lie where only its owner reaches (a clone in mktemp -d),
// while a test runs a program as another user. The copy's path; empty when it could not be made.
QString copyForOtherUsers(const QString& path, const QString& folder);
}  // namespace TestEnv
