#pragma once
// CExplorerLauncher: opens the desktop's file manager on a folder beside the album (the album
// layout "エクスプローラとアルバムを表示する"). The folder is handed to the program as an
// argument of its own, never through a shell, so no folder name can change what is run.
//
// The file manager's windows belong to another program that this platform gives no handle to:
// the window is neither looked for nor moved (the version class is -2, as for a system whose
// version is not one of the table's), so Open answers 0 once the program has started and Close
// answers 2. UI thread.
#include <QRect>
#include <QString>
#include <QStringList>

// The classification of the Windows versions the launcher knew (5.0 -> 1 ... 10.0 -> 8); -2 for
// any other version.
int OsVersionClassOf(int major, int minor);
// The running system's class: -2 here (no Windows version to read).
int GetOsVersionClass();

class CExplorerLauncher {
public:
    enum : int { kOpened = 0, kCancelled = 1, kStartFailed = 100, kNoWindow = 101 };
    enum : int { kClosed = 0, kNoWindowRecorded = 2, kWindowGone = 3, kCloseFailed = 100 };

    CExplorerLauncher();
    virtual ~CExplorerLauncher();

    // Closes the previous window, then starts the file manager on folder (the root "/" when
    // folder is not an existing folder). rect, when given, is where the window would be placed.
    int Open(const QString& folder, const QRect* rect = nullptr);
    int Close();

    // The program started and the arguments put before the folder. Default "xdg-open" with none
    // (the desktop's file manager for a folder). For tests and for installations that name one.
    static void SetFileManager(const QString& program, const QStringList& leadingArguments = {});
    static QString FileManagerProgram();

    qint64 StartedProcessId() const { return m_processId; }

private:
    bool m_windowRecorded = false;
    int m_versionClass;
    qint64 m_processId = 0;
};
