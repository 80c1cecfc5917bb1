/*
 * Streams one slot's border setting; one routine serves saving and loading.
 */
#include "picframelineinfo.h"

void CPicFrameLineInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(frameCode);
    ar.Exchange(indexNo);
    ar.Exchange(border);
}
