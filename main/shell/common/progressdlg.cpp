#include "progressdlg.h"

#include "dialogpump.h"

#include "messagebox.h"
#include "resourcestrings.h"
#include "runningjobs.h"
#include "stringtable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QWidget* MainWindowOf(QWidget* parent)
{
    if (parent) return parent->window();
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow")) return w;
    return nullptr;
}
}  // namespace

CProgressDlg::CProgressDlg(const QString& caption) : QDialog(nullptr), m_caption(caption)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_percent = new QLabel(QStringLiteral(" 0 %"), this);
    m_percent->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_cancelButton = new QPushButton(this);
    layout->addWidget(m_message);
    layout->addWidget(m_percent);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_cancelMode != 2) m_cancel = 1;
    });
    setMinimumWidth(330);
}

CProgressDlg::~CProgressDlg() { DestroyProgress(); }

void CProgressDlg::SetCancelMode(int mode) { m_cancelMode = (mode == 1 || mode == 2) ? mode : 0; }

int CProgressDlg::Create(QWidget* parent)
{
    m_owner = MainWindowOf(parent);
    if (m_owner && m_owner->isEnabled()) {
        m_owner->setEnabled(false);
        m_ownerDisabled = true;
    }
    if (m_owner) setParent(m_owner, windowFlags());
    setWindowTitle(m_caption);
    m_bar->setRange(qBound(0, m_lower, 65535), qBound(0, m_upper, 65535));
    m_bar->setValue(m_lower);
    m_position = m_lower;
    if (m_cancelMode == 2) m_cancelButton->hide();
    else m_cancelButton->setText(StringTable::text(m_cancelMode == 1 ? IDS_INTERRUPT_BUTTON : IDS_CANCEL_BUTTON));
    // The dialog stays usable although its owner is disabled.
    setEnabled(true);
    // Every job with a progress window is known to the program's end by it, from its first show.
    RunningJobs::Begin(this);
    m_created = true;
    show();
    pumpMessages(true);
    return 1;
}

void CProgressDlg::SetMessage(const QString& text) { m_message->setText(text); }

void CProgressDlg::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_bar->setRange(qBound(0, lower, 65535), qBound(0, upper, 65535));
}

void CProgressDlg::SetStep(int step) { m_step = step; }

int CProgressDlg::SetPos(int position)
{
    NextQuestionStopsAJob(false);
    const int previous = m_position;
    m_position = position;
    updatePercent(position);
    pumpMessages(true);
    return previous;
}

int CProgressDlg::StepIt()
{
    NextQuestionStopsAJob(false);
    const int previous = m_position;
    m_position = previous + m_step;
    updatePercent(previous + m_step);
    pumpMessages();
    return previous;
}

int CProgressDlg::CheckCancelButton()
{
    pumpMessages();
    // The program's end stops the job as its 中止 does, the question it asks answered yes.
    const int flag = m_cancel || (m_created && m_cancelMode != 2 && RunningJobs::StoppedForTheEnd()) ? 1 : 0;
    m_cancel = 0;
    NextQuestionStopsAJob(flag == 1);
    return flag;
}

void CProgressDlg::DestroyProgress()
{
    if (!m_created) return;
    NextQuestionStopsAJob(false);
    // What the last steps left is handled before the dialog goes.
    pumpMessages(true);
    m_created = false;
    RunningJobs::End(this);
    if (m_ownerDisabled && m_owner) m_owner->setEnabled(true);
    m_ownerDisabled = false;
    hide();
}

QString CProgressDlg::percentText() const { return m_percent->text(); }
QString CProgressDlg::messageText() const { return m_message->text(); }
bool CProgressDlg::isCancelButtonShown() const { return !m_cancelButton->isHidden(); }
QString CProgressDlg::cancelButtonText() const { return m_cancelButton->text(); }

void CProgressDlg::pumpMessages(bool always)
{
    if (!always && m_sincePump.isValid() && m_sincePump.elapsed() < kPumpInterval) return;
    // The bar follows here: it repaints at once whenever its value moves it by a pixel.
    m_bar->setValue(qBound(m_bar->minimum(), m_position, m_bar->maximum()));
    // Only this dialog's own events: the program's commands and other timers wait for the end of
    // the operation.
    PumpDialogMessages(this);
    m_sincePump.start();
}

void CProgressDlg::updatePercent(int position)
{
    if (m_upper == m_lower) return;
    const int p = int(qint64(position - m_lower) * 100 / (m_upper - m_lower));
    const QString text = QStringLiteral("%1%").arg(p == 100 ? 100 : p % 100);
    if (m_percent->text() != text) m_percent->setText(text);
}

void CProgressDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (m_cancelMode != 2) m_cancel = 1;
        return;
    }
    QDialog::keyPressEvent(e);
}

void CProgressDlg::closeEvent(QCloseEvent* e) { e->ignore(); }

void CProgressDlg::reject()
{
    // The dialog never closes itself; Esc and the button only set the flag.
    if (m_cancelMode != 2) m_cancel = 1;
}

#include "moc_progressdlg.cpp"
