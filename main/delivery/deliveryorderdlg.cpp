/*
 * Offers five creation orders as radio buttons, ticks the stored one on opening and stores the new
 * one on OK. Position, button id and object name run in step, so moving a text to another place
 * would change what the stored values mean. Order holds the stored choice from the constructor on
 * and changes only in accept, so a cancel leaves it and the profile as they were.
 */
#include "deliveryorderdlg.h"

#include "deliveryoutputsettings.h"
#include "messagebox.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CCreateOrderDlg::CCreateOrderDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("215"));
    setWindowTitle(QStringLiteral("作成順"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("作成順"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The buttons are exclusive among themselves only; none ticked is possible until one is.
    auto* exclusive = new QButtonGroup(this);
    static const char* const texts[5] = {"工種順", "測定箇所順", "日付順", "アルバム順", "カスタム仕分け順"};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromUtf8(texts[i]), group);
        // The third button, 日付順, has i = 2 and so the name 1018 and the id 3.
        m_buttons[i]->setObjectName(QString::number(1016 + i));
        exclusive->addButton(m_buttons[i], i + 1);
        groupLayout->addWidget(m_buttons[i]);
    }
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("1"));
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CCreateOrderDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    const QString stored = outputprofile::text(QStringLiteral("作成順")).trimmed();
    // ok starts as true because toInt does not run for an empty text. Both "7" and "abc" end as 1.
    bool ok = true;
    int value = stored.isEmpty() ? 1 : stored.toInt(&ok);
    if (!ok || value < 1 || value > 5) value = 1;
    Order = value;
    m_buttons[value - 1]->setChecked(true);
}

void CCreateOrderDlg::accept()
{
    for (int i = 0; i < 5; ++i) {
        if (!m_buttons[i]->isChecked()) continue;
        Order = i + 1;
        outputprofile::setText(QStringLiteral("作成順"), QString::number(Order));
        QDialog::accept();
        return;
    }
    MessageBoxEx(QStringLiteral("作成順を選択してください。"), MB_OK | MB_ICONWARNING, {}, this);
}

#include "moc_deliveryorderdlg.cpp"
