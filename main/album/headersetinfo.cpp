/*
 * Equality covers four of the five members while the stream carries all five, so a new field needs
 * a separate decision for each.
 */
#include "headersetinfo.h"

bool CHeaderSetInfo::operator==(const CHeaderSetInfo& o) const
{
    return leftRight == o.leftRight &&
           headerNo == o.headerNo &&
           headerName == o.headerName &&
           corners == o.corners;
}

void CHeaderSetInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(headerNo);
    ar.Exchange(headerName);
    corners.Serialize(ar);
}
