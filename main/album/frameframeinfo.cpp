/*
 * Streams a frame with its contents as one sequence, where position alone tells the lists apart.
 * The two file name lists come last and pair by index with the texts and pictures read before
 * them.
 */
#include "frameframeinfo.h"

void SerializeStrings(CAlbumArchive& ar, QStringList& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(list.size());
        for (QString& s : list) ar.Exchange(s);
        return;
    }
    list.clear();
    const qsizetype n = ar.ReadCount();
    // Checking the archive each round stops a damaged count from running on; a text whose read
    // failed is not appended.
    for (qsizetype i = 0; i < n && ar.ok(); ++i) {
        QString s;
        ar.Exchange(s);
        if (ar.ok()) list.append(s);
    }
}

void CFrameFrameInfo::Serialize(CAlbumArchive& ar)
{
    frame.Serialize(ar);
    SerializeArray(ar, sheets);
    SerializeArray(ar, cells);
    SerializeArray(ar, texts);
    SerializeArray(ar, rows);
    SerializeArray(ar, textExtras);
    SerializeArray(ar, pictures);
    SerializeArray(ar, pictureExtras);
    SerializeStrings(ar, textFiles);
    SerializeStrings(ar, pictureFiles);
}
