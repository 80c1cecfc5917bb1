#include "frmtextline.h"

#include "compositionconfirm.h"
#include "enterpressesbutton.h"
#include "layoututil.h"
#include "messagebox.h"
#include "programicon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

frmTextLine::frmTextLine(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("行数設定"));
    SetProgramIcon(this);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(symbol);
    auto* prompt = new QLabel(QStringLiteral("文字枠の行数を指定してください。"), this);
    prompt->setAlignment(Qt::AlignCenter);
    top->addWidget(prompt, 1);
    v->addLayout(top);
    auto* entry = new QHBoxLayout;
    entry->addStretch(1);
    m_txtLineNm = new QLineEdit(this);
    m_txtLineNm->setObjectName(QStringLiteral("txtLineNm"));
    m_txtLineNm->setAlignment(Qt::AlignRight);
    m_txtLineNm->setMaxLength(2);
    m_txtLineNm->setFixedWidth(m_txtLineNm->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    m_txtLineNm->installEventFilter(this);
    MarkNumberField(m_txtLineNm);
    entry->addWidget(m_txtLineNm);
    entry->addWidget(new QLabel(QStringLiteral("行"), this));
    entry->addStretch(1);
    v->addLayout(entry);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setAutoDefault(false);
    m_cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    PressOnEnter(m_cmdOK);
    PressOnEnter(m_cmdCancel);
    v->addLayout(buttons);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmTextLine::cancel);
    CenterForm(this);
}

void frmTextLine::setRowNm(int rows)
{
    m_rows = rows;
    m_txtLineNm->setText(QString::number(rows));
    m_focusText = m_txtLineNm->text();
}

void frmTextLine::txtLineNm_GotFocus()
{
    SelectAllText(m_txtLineNm);
    m_focusText = TrimAtNull(m_txtLineNm->text());
}

bool frmTextLine::txtLineNm_LostFocus()
{
    if (m_checking) return true;
    m_checking = true;
    const QString text = m_txtLineNm->text().trimmed();
    bool number = false;
    const double v = text.toDouble(&number);
    bool accepted = true;
    if (number && !text.isEmpty()) {
        if (v < 1 || v > 50) {
            MessageBoxEx(QStringLiteral("1～50の範囲で行数を入力してください"), MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
            m_txtLineNm->setText(m_focusText);
            accepted = false;
        }
        // The box's number (the new one or the one put back), halves to the even neighbour.
        bool back = false;
        const double shown = m_txtLineNm->text().trimmed().toDouble(&back);
        if (back) m_rows = int(std::nearbyint(shown));
    } else {
        MessageBoxEx(QStringLiteral("行数を入力してください"), MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
        m_txtLineNm->setText(m_focusText);
        accepted = false;
    }
    if (!accepted) {
        m_txtLineNm->selectAll();
        // Back into the box once the focus change under way has ended.
        QTimer::singleShot(0, m_txtLineNm, [box = m_txtLineNm] { box->setFocus(); });
    }
    m_checking = false;
    return accepted;
}

bool frmTextLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtLineNm) {
        switch (event->type()) {
        case QEvent::FocusIn:
            txtLineNm_GotFocus();
            break;
        case QEvent::FocusOut:
            txtLineNm_LostFocus();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FocusNextControl(this, m_txtLineNm);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmTextLine::ok()
{
    // Pressing OK takes the focus from the box, which checks it first.
    if (TrimAtNull(m_txtLineNm->text()) != m_focusText || m_txtLineNm->hasFocus()) {
        if (!txtLineNm_LostFocus()) return false;
        m_focusText = TrimAtNull(m_txtLineNm->text());
    }
    m_status = 1;
    hide();
    return true;
}

void frmTextLine::cancel()
{
    m_status = 2;
    hide();
}

#include "moc_frmtextline.cpp"
