/*
 * Streams a complete layout: the layout and paper records, then thirteen arrays. No call names its
 * array, so the order alone identifies them and must match between writer and reader.
 */
#include "layoutallinfo.h"

void CLayoutAllInfo::Serialize(CAlbumArchive& ar)
{
    layout.Serialize(ar);
    paper.Serialize(ar);
    SerializeArray(ar, frames);
    SerializeArray(ar, fixedTexts);
    SerializeArray(ar, pictureSlots);
    SerializeArray(ar, textSlots);
    SerializeArray(ar, textRows);
    SerializeArray(ar, pictureLines);
    SerializeArray(ar, tableSlots);
    SerializeArray(ar, tableSlotCells);
    SerializeArray(ar, headers);
    SerializeArray(ar, headerTables);
    SerializeArray(ar, headerCells);
    SerializeArray(ar, headerPictures);
    SerializeArray(ar, headerLabels);
}
