/*
 * Streams a text row's keys, then both underline points and the XML link.
 */
#include "rowcrdinfo.h"

void CRowCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(indexNo);
    ar.Exchange(rowNo);
    underlineStart.Serialize(ar);
    underlineEnd.Serialize(ar);
    ar.Exchange(xmlLink);
}
