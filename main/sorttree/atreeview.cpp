#include "atreeview.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QVBoxLayout>

CATreeView::CATreeView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_mode = new QComboBox(this);
    m_mode->setEnabled(false);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_mode);
    layout->addWidget(m_tree, 1);
}

int CATreeView::GetCommandStates(int states[22]) const
{
    for (int i = 0; i < 22; ++i) states[i] = 0;
    return 0;
}
