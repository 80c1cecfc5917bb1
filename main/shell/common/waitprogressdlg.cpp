#include "waitprogressdlg.h"

#include "dialogpump.h"
#include "runningjobs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

CWaitProgressDlg::CWaitProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("しばらくお待ちください"));
    auto* layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_message = new QLabel(QStringLiteral("XML情報貼り付け中・・・"), this);
    layout->addWidget(m_bar);
    layout->addWidget(m_message);
    setMinimumWidth(330);
}

CWaitProgressDlg::~CWaitProgressDlg() { RunningJobs::End(this); }

void CWaitProgressDlg::setVisible(bool visible)
{
    // Every job with a wait window is known to the program's end by it, from its first show.
    if (visible) RunningJobs::Begin(this);
    QDialog::setVisible(visible);
    if (!visible) {
        RunningJobs::End(this);
        return;
    }
    // A window the window system has not shown yet takes no painting: its own events are handled
    // until it is (a short while at most), so that it never stands empty during the work.
    QElapsedTimer waited;
    waited.start();
    QTimer wake(this);
    wake.callOnTimeout([] {});
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000) {
        wake.start(50);
        PumpDialogMessages(this, QEventLoop::WaitForMoreEvents);
    }
    pump(true);
    repaint();
}

void CWaitProgressDlg::closeEvent(QCloseEvent* e) { e->ignore(); }

void CWaitProgressDlg::pump(bool always)
{
    if (!isVisible() || (!always && m_sincePump.isValid() && m_sincePump.elapsed() < 100)) return;
    PumpDialogMessages(this);
    m_sincePump.start();
}

void CWaitProgressDlg::SetMessage(const QString& text)
{
    m_message->setText(text);
    m_message->repaint();
    pump(false);
}

void CWaitProgressDlg::SetRange(int lower, int upper) { m_bar->setRange(lower, upper); }

int CWaitProgressDlg::StepIt()
{
    int next = m_bar->value() + m_step;
    if (m_bar->value() < m_bar->minimum()) next = m_bar->minimum() + m_step;
    if (next > m_bar->maximum()) next = m_bar->minimum() + (next - m_bar->maximum());
    m_bar->setValue(next);
    m_bar->repaint();
    pump(false);
    return 1;
}

QString CWaitProgressDlg::messageText() const { return m_message->text(); }
int CWaitProgressDlg::position() const { return m_bar->value(); }

#include "moc_waitprogressdlg.cpp"
