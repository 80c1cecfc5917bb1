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

// ---- Joining (page drawing): the stand-ins of the view's geometry the drawing reads ----
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <cmath>

namespace {
constexpr double kViewInchPerMm = 0.03937007874015748;
}

bool CVidavuView::IsPrinterDevice(const QPaintDevice* device)
{
    return device && (device->devType() == QInternal::Printer || dynamic_cast<const QPagedPaintDevice*>(device));
}

QSize CVidavuView::MmToDeviceSize(const QPainter& painter, double width, double height) const
{
    const QPaintDevice* d = painter.device();
    int w = int(std::trunc(d->logicalDpiX() * width * kViewInchPerMm));
    int h = int(std::trunc(d->logicalDpiY() * height * kViewInchPerMm));
    if (!IsPrinterDevice(d)) {
        w = w * m_zoom / 100;
        h = h * m_zoom / 100;
    }
    return {w, h};
}

QRect CVidavuView::MmToDeviceRect(const QPainter& painter, double left, double top, double right, double bottom) const
{
    const QSize lt = MmToDeviceSize(painter, left, top);
    const QSize rb = MmToDeviceSize(painter, right, bottom);
    // Left, top, right, bottom as the layout gives them; right and bottom lie outside.
    return QRect(lt.width(), lt.height(), rb.width() - lt.width(), rb.height() - lt.height());
}

// ---- end of joining ----
