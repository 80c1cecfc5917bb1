/*
 * Starts a detached file manager process on a folder. The program and its leading arguments are
 * shared by all launchers, while each launcher keeps its own process id and window record. Open
 * calls Close first, which only resets that record.
 */
#include "explorerlauncher.h"

#include "filepath.h"

#include <QProcess>

namespace {
struct FileManager {
    QString program = QStringLiteral("xdg-open");
    QStringList leading;
};
FileManager& fileManager()
{
    static FileManager f;
    return f;
}
}  // namespace

int OsVersionClassOf(int major, int minor)
{
    static const struct {
        int major, minor, cls;
    } table[] = {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {6, 0, 4}, {6, 1, 5}, {6, 2, 6}, {6, 3, 7}, {10, 0, 8}};
    // Both numbers must match exactly: 6.1 gives 5, while 10.1 gives -2.
    for (const auto& row : table)
        if (row.major == major && row.minor == minor) return row.cls;
    return -2;
}

int GetOsVersionClass() { return -2; }

void CExplorerLauncher::SetFileManager(const QString& program, const QStringList& leadingArguments)
{
    fileManager().program = program.isEmpty() ? QStringLiteral("xdg-open") : program;
    // An empty program drops the leading arguments too, so none meant for another program reach
    // xdg-open.
    fileManager().leading = program.isEmpty() ? QStringList() : leadingArguments;
}

QString CExplorerLauncher::FileManagerProgram() { return fileManager().program; }

CExplorerLauncher::CExplorerLauncher() : m_versionClass(GetOsVersionClass()) {}

// Ends no process: a file manager already started outlives this object.
CExplorerLauncher::~CExplorerLauncher() { Close(); }

int CExplorerLauncher::Open(const QString& folder, const QRect* rect)
{
    Close();
    const QString target = CFilePath(folder).IsDirectory() ? folder : QStringLiteral("/");
    QStringList arguments = fileManager().leading;
    arguments << target;
    qint64 pid = 0;
    // On failure m_processId keeps the id of the last successful start.
    if (!QProcess::startDetached(fileManager().program, arguments, {}, &pid)) return kStartFailed;
    m_processId = pid;
    // Only the versions of classes 1 to 3 had their window searched for and placed; no other
    // class records a window, so rect has nothing to move.
    (void)rect;
    (void)m_versionClass;
    return kOpened;
}

int CExplorerLauncher::Close()
{
    const bool recorded = m_windowRecorded;
    m_windowRecorded = false;
    return recorded ? kWindowGone : kNoWindowRecorded;
}
