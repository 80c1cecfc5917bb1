#include "frmtextline.h"

#include "messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

frmTextLine::frmTextLine(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("行数設定"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("文字枠の行数を指定してください。"), this));
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("txtRow"));
    v->addWidget(m_box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &frmTextLine::cancel);
}

void frmTextLine::setRowNm(int rows)
{
    m_rows = rows;
    m_previous = QString::number(rows);
    m_box->setText(m_previous);
}

bool frmTextLine::ok()
{
    bool number = false;
    const int rows = m_box->text().trimmed().toInt(&number);
    if (!number || rows < 1 || rows > 50) {
        MessageBoxEx(number ? QStringLiteral("1～50の範囲で行数を入力してください") : QStringLiteral("行数を入力してください"),
                     MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
        m_box->setText(m_previous);
        return false;
    }
    m_rows = rows;
    m_status = 1;
    hide();
    return true;
}

void frmTextLine::cancel()
{
    m_status = 2;
    hide();
}
