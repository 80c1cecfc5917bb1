/*
 * Compares layout rows, leaving out the name as well as the code, and passes a row's fields
 * through an archive in one fixed order.
 */
#include "layoutinfo.h"

bool CLayoutInfo::operator==(const CLayoutInfo& o) const
{
    return leftRight == o.leftRight &&
           groupCode == o.groupCode &&
           sizeCode == o.sizeCode &&
           frameCount == o.frameCount &&
           centre == o.centre;
}

void CLayoutInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(groupCode);
    ar.Exchange(sizeCode);
    ar.Exchange(layoutName);
    ar.Exchange(frameCount);
    centre.Serialize(ar);
}
