#pragma once
// Starts another program and waits for it behind a modal dialog that is never put on the
// screen: the owner window stays painted and keeps serving its event loop (the instance
// protocol included) while the user cannot use it. The program and each argument (paths included) are handed over as
// separate arguments; nothing is parsed by a shell.
//
// Use either as a local object: Start, and when it returned true, Wait; or as a long-lived
// object with SetCloseOnDestroy(true) and Start without waiting. UI thread only.
#include <QDialog>
#include <QProcess>
#include <QStringList>

class QTimer;

class CProcessWaitDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProcessWaitDlg(QWidget* owner = nullptr);
    ~CProcessWaitDlg() override;

    // Starts the program with the wait cursor. False when it could not be started (not
    // installed, not executable); the caller reports. An earlier program is let go first.
    bool Start(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {});
    // Runs the invisible modal wait until the started program has ended; returns at once when
    // nothing runs.
    void Wait();
    // True while a started program still runs (on this platform a running program counts as
    // showing, as its windows cannot be looked up).
    bool IsProgramShowing() const;
    void SetCloseOnDestroy(bool on) { m_closeOnDestroy = on; }
    // The next started program ends with this one (ownerleash.h); for helpers that answer only
    // this program.
    void SetLeashed(bool on) { m_leashed = on; }
    // Asks a running program to close (the terminate request); then lets it go.
    void CloseProgram();
    // Forgets the started program without ending it.
    void ReleaseHandles();

    qint64 processId() const { return m_processId; }
    // How the last waited-for program ended.
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }
    int exitCode() const { return m_exitCode; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void onTick();
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess* m_process = nullptr;
    qint64 m_processId = 0;
    QTimer* m_timer;
    bool m_closeOnDestroy = false;
    bool m_leashed = false;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    int m_exitCode = 0;
};
