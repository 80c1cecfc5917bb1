#include "processwaitdlg.h"

#include "ownerleash.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {
// QProcess ends its program when it is deleted while the program runs; a program that is let go
// must outlive the object, so the object is told first that nothing runs.
class ReleasableProcess : public QProcess {
public:
    using QProcess::QProcess;
    void letGo() { setProcessState(QProcess::NotRunning); }
};

// Owns the objects of the programs let go while they ran. Each goes when its program ends; the
// rest, whose programs run on or were reaped by someone else (their end never reaches the
// object), go with the application, their programs left running.
class ReleasedPrograms : public QObject {
public:
    using QObject::QObject;
    ~ReleasedPrograms() override
    {
        for (QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) static_cast<ReleasableProcess*>(p)->letGo();
    }
};

QObject* releasedPrograms()
{
    static QPointer<ReleasedPrograms> owner;
    if (!owner && QCoreApplication::instance()) owner = new ReleasedPrograms(QCoreApplication::instance());
    return owner;
}
}  // namespace

CProcessWaitDlg::CProcessWaitDlg(QWidget* owner) : QDialog(owner), m_timer(new QTimer(this))
{
    // Modal for the program's windows and never put on the screen: a window shown only for its
    // modality would stand empty on the desktop (and in a task bar) while the program runs.
    setAttribute(Qt::WA_DontShowOnScreen);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CProcessWaitDlg::onTick);
}

CProcessWaitDlg::~CProcessWaitDlg()
{
    if (m_closeOnDestroy) CloseProgram();
    else ReleaseHandles();
}

bool CProcessWaitDlg::Start(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReleaseHandles();
    m_process = new ReleasableProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    if (!workingFolder.isEmpty()) m_process->setWorkingDirectory(workingFolder);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    if (m_leashed) {
        LeashChildProcess(*m_process);
        // A leashed program is part of this one: it stays out of the desktop session, whose
        // manager speaks to this program for it (a checkpoint, a die or a manager gone ends
        // nothing of it on its own).
        QProcessEnvironment env = m_process->processEnvironment();
        env.remove(QStringLiteral("SESSION_MANAGER"));
        m_process->setProcessEnvironment(env);
    } else {
        m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    }
    connect(m_process, &QProcess::finished, this, &CProcessWaitDlg::onFinished);
    m_process->start();
    const bool started = m_process->waitForStarted();
    if (started) m_processId = m_process->processId();
    else ReleaseHandles();
    QApplication::restoreOverrideCursor();
    return started;
}

void CProcessWaitDlg::Wait()
{
    if (!m_process || m_process->state() == QProcess::NotRunning) return;
    m_timer->start(200);
    exec();
    m_timer->stop();
}

bool CProcessWaitDlg::IsProgramShowing() const { return m_process && m_process->state() == QProcess::Running; }

void CProcessWaitDlg::CloseProgram()
{
    if (m_process && m_process->state() != QProcess::NotRunning) m_process->terminate();
    ReleaseHandles();
}

void CProcessWaitDlg::ReleaseHandles()
{
    if (!m_process) return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        // Let it run on its own: the QProcess object must not kill it when deleted.
        m_process->setParent(releasedPrograms());
        QProcess* orphan = m_process;
        connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
    } else {
        m_process->deleteLater();
    }
    m_process = nullptr;
    m_processId = 0;
}

void CProcessWaitDlg::keyPressEvent(QKeyEvent* e)
{
    // Neither Enter nor Esc may end the wait.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void CProcessWaitDlg::onTick()
{
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_timer->start(200);
        return;
    }
    onFinished(m_process->exitCode(), m_process->exitStatus());
}

void CProcessWaitDlg::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_exitCode = exitCode;
    m_exitStatus = status;
    m_timer->stop();
    if (m_process) {
        m_process->deleteLater();
        m_process = nullptr;
        m_processId = 0;
    }
    if (parentWidget()) parentWidget()->window()->activateWindow();
    if (isVisible()) accept();
    else QMetaObject::invokeMethod(this, [this] { if (isVisible()) accept(); }, Qt::QueuedConnection);
}

#include "moc_processwaitdlg.cpp"
