#include "shootingdateadddlg.h"
#include "argtext.h"

#include "datepickerdlg.h"
#include "treefolderitem.h"

#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CShootingDateAddDlg::CShootingDateAddDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("撮影日追加"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("撮影年月日"), group));
    m_edit = new QLineEdit(group);
    m_edit->setReadOnly(true);
    m_edit->setAlignment(Qt::AlignCenter);
    row->addWidget(m_edit, 1);
    auto* browse = new QPushButton(QStringLiteral("参照"), group);
    browse->setObjectName(QStringLiteral("browse"));
    row->addWidget(browse);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("作成"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &CShootingDateAddDlg::Browse);
    connect(ok, &QPushButton::clicked, this, &CShootingDateAddDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CShootingDateAddDlg::reject);
}

void CShootingDateAddDlg::Setup(int mode, const QString& text, int year, int month, int day)
{
    m_mode = mode;
    m_year = year;
    m_month = month;
    m_day = day;
    m_key = MakeDateKey(year, month, day);
    m_edit->setText(text);
    if (mode == 1) setWindowTitle(QStringLiteral("撮影日変更"));
}

QString CShootingDateAddDlg::GetText() const { return m_edit->text(); }

void CShootingDateAddDlg::Browse()
{
    DatePickerDlg picker(this);
    const QPoint at = QCursor::pos();
    picker.SetPosition(at.x(), at.y());
    if (m_mode == 1 && m_year > 0) picker.SetDate(m_year, m_month, m_day);
    if ((m_run ? m_run(&picker) : picker.exec()) != QDialog::Accepted) return;
    int y = 0, m = 0, d = 0;
    if (!picker.GetDate(&y, &m, &d) || y <= 0) return;
    m_key = MakeDateKey(y, m, d);
    m_edit->setText(QStringLiteral("%1-%2-%3").arg(rz::argText(y, 4, 10, QChar(u'0')), rz::argText(m, 2, 10, QChar(u'0')), rz::argText(d, 2, 10, QChar(u'0'))));
}

void CShootingDateAddDlg::reject()
{
    m_key = 0;
    QDialog::reject();
}

#include "moc_shootingdateadddlg.cpp"
