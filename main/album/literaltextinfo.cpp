/*
 * Compares two fixed texts field by field and passes one through an archive, where the order of
 * the Exchange calls is the order of the data.
 */
#include "literaltextinfo.h"

bool CLiteralTextInfo::operator==(const CLiteralTextInfo& o) const
{
    return leftRight == o.leftRight &&
           indexNo == o.indexNo &&
           text == o.text &&
           editText == o.editText &&
           font == o.font &&
           corners == o.corners;
}

void CLiteralTextInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(indexNo);
    ar.Exchange(text);
    ar.Exchange(editText);
    font.Serialize(ar);
    corners.Serialize(ar);
}
