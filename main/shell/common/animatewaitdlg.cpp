#include "animatewaitdlg.h"

#include "cp932.h"
#include "dialogpump.h"
#include "programfolder.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kMinimumFrameDelayMs = 20;  // a file saying 0 would spin the UI thread
}

CAnimateWaitDlg::CAnimateWaitDlg(QWidget* parent)
    : QDialog(parent), m_animationPath(QDir(ProgramFolder()).filePath(QStringLiteral("FINDFILE.GIF")))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QHBoxLayout(this);
    m_animation = new QLabel(this);
    m_animation->setFixedSize(48, 48);
    m_animation->setAttribute(Qt::WA_TranslucentBackground);
    m_message = new QLabel(QStringLiteral("Message"), this);
    m_message->setWordWrap(true);
    layout->addWidget(m_animation, 0, Qt::AlignTop);
    layout->addWidget(m_message, 1);
    setMinimumWidth(320);
    // A child of the window, so that PumpMessages counts its ticks as the window's own.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % int(m_frames.size())); });
}

void CAnimateWaitDlg::SetCaption(const QString& text) { setWindowTitle(cp932::cutToBytes(text, 259)); }

void CAnimateWaitDlg::SetMessage(const QString& text) { m_message->setText(cp932::cutToBytes(text, 259)); }

QString CAnimateWaitDlg::messageText() const { return m_message->text(); }

bool CAnimateWaitDlg::isAnimating() const { return m_timer->isActive(); }

void CAnimateWaitDlg::PumpMessages() { PumpDialogMessages(this); }

void CAnimateWaitDlg::loadAnimation()
{
    m_loaded = true;
    // All frames up front: the file is small, and a frame decoded once is shown without a read
    // while the UI thread is busy.
    QImageReader reader(m_animationPath);
    QImage frame;
    while (reader.read(&frame)) {
        m_frames.append(QPixmap::fromImage(frame.scaled(m_animation->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_delays.append(qMax(kMinimumFrameDelayMs, reader.nextImageDelay()));
        if (m_frames.size() >= 1000) break;  // a damaged file that never ends
    }
}

void CAnimateWaitDlg::showFrame(int index)
{
    if (m_frames.isEmpty()) return;
    m_frame = index;
    m_animation->setPixmap(m_frames.at(index));
    // Played from the first to the last frame, repeating without end.
    if (m_frames.size() > 1) m_timer->start(m_delays.at(index));
}

void CAnimateWaitDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) loadAnimation();
    if (!m_timer->isActive()) showFrame(0);
    if (parentWidget()) move(parentWidget()->window()->frameGeometry().center() - rect().center());
}

void CAnimateWaitDlg::hideEvent(QHideEvent* e)
{
    m_timer->stop();
    QDialog::hideEvent(e);
}

#include "moc_animatewaitdlg.cpp"
