/*
 * Streams one header text with its key, font and corners in a fixed order.
 */
#include "headerliteralinfo.h"

void CHeaderLiteralInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(headerNo);
    ar.Exchange(indexNo);
    ar.Exchange(text);
    font.Serialize(ar);
    corners.Serialize(ar);
}
