/*
 * Streams a frame's three key fields, then its corners, in either direction.
 */
#include "framecrdinfo.h"

void CFrameCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    corners.Serialize(ar);
}
