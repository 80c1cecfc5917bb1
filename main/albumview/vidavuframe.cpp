#include "vidavuframe.h"

#include "vidavuview.h"

#include <QVBoxLayout>

CVidavuFrame::CVidavuFrame(QWidget* parent) : QWidget(parent), m_view(new CVidavuView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void CVidavuFrame::RecalcLayout()
{
    if (layout()) layout()->activate();
}
