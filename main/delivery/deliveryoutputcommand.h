#pragma once
// What the delivery output dialogs take of the open work: the writer's context, the album's
// photo order, and whether the work's standard is a building-works standard. UI thread.
#include "deliveryxmlwriter.h"


class CAlbumPageStore;
class CVidavuDoc;

// The writer's context for the open work of the document.
DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions);
// The photos of the album's frames in their list order (the photo of each frame's picture 1 with
// a file; a photo placed in several frames once for each).
QList<qint32> AlbumOrderPhotoIds(CAlbumPageStore* pages);

// True when the standard is a building-works standard: listed in the program folder's
// "SpecialStandardID.ini", section "Process_BuildingTypeData", keys "Count1" to "Count<n>" with n the
// "DataCount" of section "Process_BuildingType" (each value a text of at most 20 characters).
bool IsBuildingWorksStandard(qint32 standardId);
