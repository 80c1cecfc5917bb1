#include "frmlayoutmake.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

frmLayoutMake::frmLayoutMake(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾚｲｱｳﾄ作成"));
}

void frmLayoutMake::subForm_Set()
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(m_name.isEmpty() ? QStringLiteral("レイアウトの作成はまだできません。")
                                               : QStringLiteral("レイアウト「%1」の修正はまだできません。").arg(m_name),
                              this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    exec();
}
