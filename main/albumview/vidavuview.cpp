#include "vidavuview.h"

#include <QPainter>

CVidavuView::CVidavuView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void CVidavuView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
}
