#include "textcrdinfo.h"

bool CTextCrdInfo::operator==(const CTextCrdInfo& o) const
{
    return leftRight == o.leftRight &&
           frameCode == o.frameCode &&
           indexNo == o.indexNo &&
           rowCount == o.rowCount &&
           corners == o.corners;
}

void CTextCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(indexNo);
    ar.Exchange(rowCount);
    corners.Serialize(ar);
}
