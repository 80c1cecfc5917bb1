#pragma once
// What the delivery output dialogs take of the open work: the writer's context, the album's
// photo order. UI thread.
#include "deliveryxmlwriter.h"


class CAlbumPageStore;
class CVidavuDoc;

// The writer's context for the open work of the document.
DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions);
// The photos of the album's frames in their list order (the photo of each frame's picture 1 with
// a file; a photo placed in several frames once for each).
QList<qint32> AlbumOrderPhotoIds(CAlbumPageStore* pages);
