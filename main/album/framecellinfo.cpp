/*
 * One Exchange sequence serves both saving and loading, so moving a line changes the stream
 * format.
 */
#include "framecellinfo.h"

void CFrameCellInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(tableNo);
    ar.Exchange(cellNo);
    ar.Exchange(title);
    ar.Exchange(shownTitle);
    ar.Exchange(rowHeight);
    ar.Exchange(shared);
}
