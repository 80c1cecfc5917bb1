/*
 * Compares and streams one fixed header picture. The picture is represented by its file name; no
 * image data is compared or written.
 */
#include "staticpicinfo.h"

bool CStaticPicInfo::operator==(const CStaticPicInfo& o) const
{
    return leftRight == o.leftRight &&
           headerNo == o.headerNo &&
           indexNo == o.indexNo &&
           fileName == o.fileName &&
           corners == o.corners;
}

void CStaticPicInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(headerNo);
    ar.Exchange(indexNo);
    ar.Exchange(fileName);
    corners.Serialize(ar);
}
