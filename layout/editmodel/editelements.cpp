#include "editelements.h"

#include <cmath>

namespace layoutedit {

QString PictureSlotCaption(int slot, int count)
{
    if (slot == 1) return count == 1 ? QStringLiteral("写真") : QStringLiteral("参考図");
    if (slot == 2) return QStringLiteral("写真");
    return QStringLiteral("参考図 ") + QString::number(slot - 1);
}

qint16 WholeTwips(double value)
{
    // nearbyint follows the default rounding mode, to nearest with halves to even.
    const double r = std::nearbyint(value);
    return qint16(qBound(-32768.0, r, 32767.0));
}

TwipRect WholeTwips(const TwipRect& r)
{
    return {float(WholeTwips(r.top)), float(WholeTwips(r.left)), float(WholeTwips(r.height)), float(WholeTwips(r.width))};
}

int EditElements::count(int kind) const
{
    switch (kind) {
    case KindFreeOut: return freeOutCount;
    case KindPicture: return pictureCount;
    case KindTextBox: return textBoxCount;
    case KindFreeIn: return freeInCount;
    case KindSheet: return sheetCount();
    case KindFrame: return frameCount;
    default: return 0;
    }
}

void EditElements::setCount(int kind, int n)
{
    switch (kind) {
    case KindFreeOut: freeOutCount = n; break;
    case KindPicture: pictureCount = n; break;
    case KindTextBox: textBoxCount = n; break;
    case KindFreeIn: freeInCount = n; break;
    case KindFrame: frameCount = n; break;
    default: break;
    }
}

bool EditElements::memberShown(int kind, int m) const
{
    if (m < 0 || m > kClipMember) return false;
    switch (kind) {
    case KindFreeOut: return freeOut[size_t(m)].shown;
    case KindPicture: return pictures[size_t(m)].shown;
    case KindTextBox: return textBoxes[size_t(m)].shown;
    case KindFreeIn: return freeIn[size_t(m)].shown;
    default: return false;
    }
}

TwipRect EditElements::memberRect(int kind, int m) const
{
    if (m < 0 || m > kClipMember) return {};
    switch (kind) {
    case KindFreeOut: return freeOut[size_t(m)].rect;
    case KindPicture: return pictures[size_t(m)].rect;
    case KindTextBox: return textBoxes[size_t(m)].rect;
    case KindFreeIn: return freeIn[size_t(m)].rect;
    default: return {};
    }
}

}  // namespace layoutedit
