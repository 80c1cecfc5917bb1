/*
 * Streams a paper size: code, name and orientation, then the dimensions and margins.
 */
#include "sizeinfo.h"

void CSizeInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(sizeCode);
    ar.Exchange(sizeName);
    ar.Exchange(orientation);
    ar.Exchange(height);
    ar.Exchange(width);
    ar.Exchange(topMargin);
    ar.Exchange(bottomMargin);
    ar.Exchange(leftMargin);
    ar.Exchange(rightMargin);
}
