#include "animatewaitdlg.h"

#include "cp932.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>

CAnimateWaitDlg::CAnimateWaitDlg(QWidget* parent)
    : QDialog(parent), m_animationPath(QDir(ProgramFolder()).filePath(QStringLiteral("FINDFILE.AVI")))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QHBoxLayout(this);
    m_animation = new QLabel(this);
    m_animation->setFixedSize(48, 48);
    m_message = new QLabel(QStringLiteral("Message"), this);
    m_message->setWordWrap(true);
    layout->addWidget(m_animation);
    layout->addWidget(m_message, 1);
    setMinimumWidth(320);
}

void CAnimateWaitDlg::SetCaption(const QString& text) { setWindowTitle(cp932::cutToBytes(text, 259)); }

void CAnimateWaitDlg::SetMessage(const QString& text) { m_message->setText(cp932::cutToBytes(text, 259)); }

QString CAnimateWaitDlg::messageText() const { return m_message->text(); }

void CAnimateWaitDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_movie && QFileInfo::exists(m_animationPath)) {
        m_movie = new QMovie(m_animationPath, QByteArray(), this);
        if (m_movie->isValid()) {
            m_animation->setMovie(m_movie);
            m_movie->start();  // loops as the file says
        }
    }
    if (parentWidget()) move(parentWidget()->window()->frameGeometry().center() - rect().center());
}
