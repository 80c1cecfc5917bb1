/*
 * Fills the writer's context from the open document and reads the album's photo ids.
 */
#include "deliveryoutputcommand.h"

#include "albumpagestore.h"
#include "frameframeinfo.h"
#include "photoinfochecker.h"
#include "vidavudoc.h"

DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions)
{
    DeliveryContext c;
    FillOpenWorkContext(doc, definitions, &c);
    CAlbumPageStore* pages = doc.GetPageStore();
    // Holds the page store's pointer, not a list: the ids are read at the time of the call, so the
    // store must outlive the context.
    c.albumOrderPhotoIds = [pages] { return AlbumOrderPhotoIds(pages); };
    return c;
}

QList<qint32> AlbumOrderPhotoIds(CAlbumPageStore* pages)
{
    QList<qint32> ids;
    if (!pages) return ids;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        QString file;
        if (!pages->GetPictureFile(frame, 1, file) || file.isEmpty()) continue;
        qint32 photoId = 0;
        if (pages->GetXmlId(frame, photoId) && photoId > 0) ids.append(photoId);
    }
    return ids;
}
