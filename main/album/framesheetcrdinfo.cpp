/*
 * Streams one frame table's layout in either direction; font and corners sit mid-sequence, so the
 * border fields after them depend on both being read completely.
 */
#include "framesheetcrdinfo.h"

void CFrameSheetCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(tableNo);
    ar.Exchange(titleWidth);
    ar.Exchange(rowCount);
    ar.Exchange(border);
    font.Serialize(ar);
    corners.Serialize(ar);
    ar.Exchange(borderWidth);
    ar.Exchange(borderColour);
    ar.Exchange(borderLineStyle);
}
