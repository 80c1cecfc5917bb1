#include "waitprogressdlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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

void CWaitProgressDlg::SetMessage(const QString& text)
{
    m_message->setText(text);
    m_message->repaint();
}

void CWaitProgressDlg::SetRange(int lower, int upper) { m_bar->setRange(lower, upper); }

int CWaitProgressDlg::StepIt()
{
    int next = m_bar->value() + m_step;
    if (m_bar->value() < m_bar->minimum()) next = m_bar->minimum() + m_step;
    if (next > m_bar->maximum()) next = m_bar->minimum() + (next - m_bar->maximum());
    m_bar->setValue(next);
    m_bar->repaint();
    return 1;
}

QString CWaitProgressDlg::messageText() const { return m_message->text(); }
int CWaitProgressDlg::position() const { return m_bar->value(); }

#include "moc_waitprogressdlg.cpp"
