#pragma once
// The delivery output of the main window's command 32772 ("納品物作成(&W)..."), as far as it is
// built: the output dialog with its options, order dialog and data check is not built yet, so the
// command asks only for the destination folder (the folder browser), writes the set in the
// work-type classification order without splitting, and reports the outcome. Only a complete
// set is reported as "納品物の作成が完了しました。". UI thread.
#include "deliveryxmlwriter.h"

#include <functional>

class CAlbumPageStore;
class CVidavuDoc;
class QWidget;

// The writer's context for the open work of the document.
DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions);
// The photos of the album's frames in their list order (the photo of each frame's picture 1 with
// a file; a photo placed in several frames once for each).
QList<qint32> AlbumOrderPhotoIds(CAlbumPageStore* pages);

// chooseFolder: the destination, empty for a cancel (default: the folder browser).
// The writer's result, or Failed when no folder was chosen.
DeliveryRunResult RunDeliveryOutput(CVidavuDoc& doc, CItemDefinitionTable* definitions, QWidget* parent,
                                    const std::function<QString()>& chooseFolder = {});
