/*
 * Compares and streams one picture slot. The integer keys are tested first, so corners are
 * compared only when those agree.
 */
#include "picturecrdinfo.h"

bool CPictureCrdInfo::operator==(const CPictureCrdInfo& o) const
{
    return leftRight == o.leftRight &&
           frameCode == o.frameCode &&
           indexNo == o.indexNo &&
           corners == o.corners;
}

void CPictureCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(indexNo);
    corners.Serialize(ar);
}
