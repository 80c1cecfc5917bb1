/*
 * Compares and streams one table cell. The archive's direction decides whether Serialize stores or
 * loads, so the order of its calls is the stored format; layoutCode is streamed although equality
 * ignores it.
 */
#include "cellinfo.h"

bool CCellInfo::operator==(const CCellInfo& o) const
{
    return leftRight == o.leftRight &&
           headerNo == o.headerNo &&
           tableNo == o.tableNo &&
           cellNo == o.cellNo &&
           title == o.title &&
           shownTitle == o.shownTitle &&
           rowHeight == o.rowHeight &&
           shared == o.shared;
}

void CCellInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(headerNo);
    ar.Exchange(tableNo);
    ar.Exchange(cellNo);
    ar.Exchange(title);
    ar.Exchange(shownTitle);
    ar.Exchange(rowHeight);
    ar.Exchange(shared);
}
