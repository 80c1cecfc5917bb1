#include "frmlayoutchoice.h"

#include "layout.h"
#include "messagebox.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

frmLayoutChoice::frmLayoutChoice(Layout& layout, QWidget* parent) : QDialog(parent), m_layout(layout)
{
    setWindowTitle(QStringLiteral("レイアウト参照"));
    auto* v = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    v->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmLayoutChoice::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmLayoutChoice::cancel);
}

void frmLayoutChoice::subForm_Fst(int)
{
    QStringList names;
    m_total = m_layout.GetLayoutNM(names, 1);
    m_endCD = qint16(m_layout.Layout_EndCD());
    m_list->clear();
    m_list->addItems(names);
    if (m_total == 0) MessageBoxEx(QStringLiteral("対象のレイアウトデータがありません。"), MB_OK | MB_ICONINFORMATION, windowTitle(), this);
}

void frmLayoutChoice::ok()
{
    m_index = m_list->currentRow();
    hide();
}

void frmLayoutChoice::cancel()
{
    m_index = -1;
    hide();
}
