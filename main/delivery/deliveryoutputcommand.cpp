#include "deliveryoutputcommand.h"

#include "albumpagestore.h"
#include "frameframeinfo.h"
#include "photoinfochecker.h"
#include "profileini.h"
#include "programfolder.h"
#include "vidavudoc.h"

#include <QDir>

DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions)
{
    DeliveryContext c;
    FillOpenWorkContext(doc, definitions, &c);
    CAlbumPageStore* pages = doc.GetPageStore();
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

bool IsBuildingWorksStandard(qint32 standardId)
{
    if (standardId < 0) return false;
    const ProfileIni ini(QDir(ProgramFolder()).filePath(QStringLiteral("SpecialStandardID.ini")));
    const int count = ini.intValue(QStringLiteral("Process_BuildingType"), QStringLiteral("DataCount"), 0);
    for (int n = 1; n <= count; ++n) {
        const QString value = ini.value(QStringLiteral("Process_BuildingTypeData"), QStringLiteral("Count") + QString::number(n)).left(20);
        bool ok = false;
        if (value.trimmed().toInt(&ok) == standardId && ok) return true;
    }
    return false;
}
